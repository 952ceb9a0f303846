#!/usr/bin/env bash
# Sets up and builds Qelvo, writes a starter ledger beside the program if
# there is none, and starts qlv in the program's folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cd build/app
[[ -e qlv.dll ]] || ../tools/qlv-newdb .
exec ./qlv

#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds
# Qelvo in Release into build/. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ pkg-config
  qt6-base-dev libgl-dev
  libsqlcipher-dev libsodium-dev mdbtools mdbtools-dev sqlite3 sqlcipher
  fonts-noto-cjk qt6-translations-l10n
  xvfb xauth xdotool imagemagick
  qt6-charts-dev python3
)
# Reports: a CJK font whose glyphs read back as written, and pdftotext for their tests.
packages+=(fonts-droid-fallback poppler-utils)
# The icon sizes, the Debian package and the checks of what it installs (lintian among them).
packages+=(librsvg2-bin dpkg-dev desktop-file-utils appstream lintian)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"

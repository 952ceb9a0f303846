#!/usr/bin/env bash
# Sets up and builds Qelvo, then runs every test on the offscreen platform;
# then builds again with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs every QtTest suite there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/qlv-runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The end-to-end runs drive a real window under Xvfb and wait for what they
# check, so one try each. e2e_notices alone measures the notice bar's timer
# against the wall clock (a notice within 3 s of login, the third tick at
# about 6 s), which a machine busy with other work can delay: it gets up to
# three tries.
(cd build && ctest --output-on-failure --no-tests=error -j2 -E '^e2e_' \
   && ctest --output-on-failure --no-tests=error -R '^e2e_' -E '^e2e_notices$' \
   && ctest --output-on-failure --no-tests=error -R '^e2e_notices$' --repeat until-pass:3)

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build build-asan -j"$(nproc)"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd build-asan
ctest --output-on-failure --no-tests=error -j2 -E '^e2e_'

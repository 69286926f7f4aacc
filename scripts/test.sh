#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#
#   scripts/test.sh              the normal build, in build/
#   scripts/test.sh --sanitize   the same under ASan + UBSan, in build-asan/
#   scripts/test.sh --release    the optimised build (-O3), in build-release/
#                                (GCC warns at -O3 of what it does not see
#                                at -O2)
# Warnings are errors in each.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

build_dir=build
cmake_args=(-DDRAVIX_WERROR=ON)
case "${1:-}" in
  --sanitize)
    build_dir=build-asan
    cmake_args+=(-DDRAVIX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
    ;;
  --release)
    build_dir=build-release
    cmake_args+=(-DCMAKE_BUILD_TYPE=Release)
    ;;
esac
jobs=$(nproc)

cmake -S . -B "$build_dir" "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"

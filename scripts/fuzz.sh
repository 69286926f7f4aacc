#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in build-fuzz/ and
# runs them.
#
#   scripts/fuzz.sh TARGET [SECONDS]   fuzzes TARGET for SECONDS (default 60);
#                                      new inputs go to build-fuzz/corpus/TARGET
#   scripts/fuzz.sh --replay [FLAGS]   runs every target once over its seeds in
#                                      fuzz/corpus/TARGET and stops, passing
#                                      FLAGS on (CI: -timeout=5, so a slow
#                                      input fails)
#   scripts/fuzz.sh --list             names the targets
#
# Targets are the folders of fuzz/corpus/. Fuzzing runs with a 5-second
# timeout per input and the dictionary of the target NAME_fuzz:
# fuzz/NAME.dict when there is one (fuzz/drawfile.dict), else the ZIP
# signatures of fuzz/zip.dict.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --fuzz

targets=()
for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi

cmake -S . -B build-fuzz -DDRAVIX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

if [ "${1:-}" = "--replay" ]; then
  shift
  cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"
  for target in "${targets[@]}"; do
    echo "fuzz.sh: replaying the seeds of $target"
    "build-fuzz/fuzz/$target" -runs=0 "$@" "fuzz/corpus/$target"
  done
  exit 0
fi

target=${1:?"usage: scripts/fuzz.sh TARGET [SECONDS] | --replay | --list"}
seconds=${2:-60}
cmake --build build-fuzz -j "$(nproc)" --target "$target"
mkdir -p "build-fuzz/corpus/$target"
dict=fuzz/${target%_fuzz}.dict
[ -f "$dict" ] || dict=fuzz/zip.dict
exec "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=5 -dict="$dict" \
  "build-fuzz/corpus/$target" "fuzz/corpus/$target"

#!/usr/bin/env bash
# What adding one measure changes. A measure is one row of the table of
# measures (MakeMeasures in analyzer/core/measures.cpp) and its rule; the
# grids, the State windows and their layout, the state file's lines, the run
# board, the charts and the filters are read off the table. This builds the
# program and its tests with one more row, the test measure "Threes" (how
# many numbers are multiples of 3, a measure of "Table" and of the filters;
# -DDRAVIX_TEST_MEASURE=ON), runs every test, and passes when each test that
# fails names "Threes" in what it printed: the tests whose expected texts
# list the measures (the "Table" grid and its export, the filter measures,
# the state file's lines) change, and no test that counts or places
# measures does.
#
#   scripts/check-measure-row.sh [BUILD_DIR]   (default build-measure)
#
# It takes a build of its own (a few minutes), so CI does not run it.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-measure}
jobs=${JOBS:-$(nproc)}

cmake -S . -B "$build_dir" -DDRAVIX_WERROR=ON -DDRAVIX_TEST_MEASURE=ON >/dev/null
cmake --build "$build_dir" -j "$jobs" >/dev/null

runtime=$(mktemp -d)
chmod 700 "$runtime"
log=$(mktemp)
trap 'rm -rf "$runtime" "$log"' EXIT
export XDG_RUNTIME_DIR=$runtime
export QT_QPA_PLATFORM=offscreen

ctest --test-dir "$build_dir" -j "$jobs" >"$log" 2>&1 || true
mapfile -t failed < <(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (Failed)$/\1/p' "$log")
if ! grep -q "tests passed" "$log"; then
  cat "$log"
  echo "check-measure-row: the tests did not run" >&2
  exit 1
fi

silent=0
for name in "${failed[@]}"; do
  output=$(ctest --test-dir "$build_dir" -R "^${name//./\\.}\$" --output-on-failure 2>&1 || true)
  if grep -q "Threes" <<<"$output"; then
    echo "changes, names the measure: $name"
  else
    echo "changes, never names the measure: $name"
    silent=$((silent + 1))
  fi
done
echo "check-measure-row: ${#failed[@]} tests change with the row \"Threes\", $silent without naming it"
[ "$silent" -eq 0 ]

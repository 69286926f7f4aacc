#!/usr/bin/env bash
# Fails when a C++ file of the repository is not formatted as the checked-in
# .clang-format says (lists the files and the first differences), or includes
# a header of the project without its folder.
#
#   scripts/check-format.sh          check
#   scripts/check-format.sh --fix    format them in place
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --format
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
clang-format --dry-run --Werror "${files[@]}"
# Every include of the project's own carries its folder ("zip/unzip.h"):
# the project root is the one include path.
if bare=$(git grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"/]+"' -- '*.cpp' '*.h'); then
  echo "check-format: includes without their folder:"
  echo "$bare"
  exit 1
fi
echo "check-format: ${#files[@]} files formatted as .clang-format says"

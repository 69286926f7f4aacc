#!/usr/bin/env bash
# Installs what is missing, builds the analyzer and opens it on the sample
# history (build/bin/6x52.txt, put there by the build unless a file of that
# name is already there). Arguments are passed on to dravix.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target dravix
exec build/bin/dravix "$@"

#!/usr/bin/env bash
# Serves the sample operator site (this folder) on 127.0.0.1, so that the
# updater can be tried without the operator:
#
#   samples/operator/serve.sh [PORT]            PORT defaults to 8000
#   build/bin/dravix-updater http://127.0.0.1:PORT/main/
#
# Stop it with Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")"
port=${1:-8000}
echo "Sample operator site: run  updater http://127.0.0.1:$port/main/"
exec python3 -m http.server --bind 127.0.0.1 "$port"

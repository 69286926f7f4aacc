#!/usr/bin/env bash
# Builds the sample operator site's archives (main/*.zip) from the generated
# sample results. The archives are checked in; a test keeps them and the
# generator in agreement.
#
#   samples/operator/make-site.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build >/dev/null
cmake --build build --target make_operator_site >/dev/null
build/samples/make_operator_site samples/operator/main

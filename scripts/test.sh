#!/usr/bin/env bash
# Builds everything and runs every test: the core's unit tests natively (with AddressSanitizer
# and UBSan), the core's fuzz targets for a bounded time, then the programs cross-compiled for
# Windows with their platform and end-to-end tests under Wine in a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/prereqs.sh

cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native
scripts/fuzz.sh

cmake --preset windows >/dev/null
cmake --build --preset windows
source scripts/wine-session.sh
ctest --preset windows

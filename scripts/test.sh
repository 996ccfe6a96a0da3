#!/usr/bin/env bash
# Builds everything and runs every test: the core's unit tests natively (with AddressSanitizer
# and UBSan), the core's fuzz targets for a bounded time, then the programs cross-compiled for
# Windows with their platform and end-to-end tests under Wine in a virtual display: the host's
# Wine, then Wine 10 in the Debian 13 environment of scripts/wine10.sh (made once, then reused).
# The programs and tests are built once, for both.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/prereqs.sh

cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native
scripts/fuzz.sh

cmake --preset windows >/dev/null
cmake --build --preset windows
# The Windows-side tests in a session of their own under the Wine that "$@" runs them with.
windows_tests() {
  local start=$SECONDS rc=0
  "$@" bash -c 'source scripts/wine-session.sh
    echo "Windows-side tests under $(wine --version 2>/dev/null)"
    ctest --preset windows' || rc=$?
  echo "($((SECONDS - start)) s)"
  return $rc
}
failed=()
windows_tests env || failed+=("the host's Wine")
# The second Wine is skipped, with the line saying why, only where it cannot be made here.
prepared=0
scripts/wine10.sh prepare || prepared=$?
if [ "$prepared" -eq 0 ]; then
  windows_tests scripts/wine10.sh || failed+=("Wine 10")
elif [ "$prepared" -ne 3 ]; then
  failed+=("Wine 10 (its environment)")
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "Windows-side tests failed under: ${failed[*]}" >&2
  exit 1
fi

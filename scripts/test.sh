#!/usr/bin/env bash
# Builds everything and runs every test: the core's unit tests natively (with AddressSanitizer
# and UBSan), the core's fuzz targets for a bounded time, then the programs cross-compiled for
# Windows with their platform and end-to-end tests under Wine in a virtual display: the host's
# Wine and Wine 10 in the Debian 13 environment of scripts/wine10.sh (made once, then reused).
# The programs and tests are built once, for both. The fuzz targets run beside the Windows build,
# and the two Wine lanes beside each other, each with its own prefix, display and log, printed
# whole when both are done.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
scripts/prereqs.sh
scripts/prereqs.sh fuzz

cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native

logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
scripts/fuzz.sh >"$logs/fuzz.log" 2>&1 &
fuzz_pid=$!
# The second Wine's environment is made (once) while the programs build.
scripts/wine10.sh prepare >"$logs/wine10-prepare.log" 2>&1 &
prepare_pid=$!

cmake --preset windows >/dev/null
cmake --build --preset windows

# The Windows-side tests in a session of their own under the Wine that "${@:2}" runs them with,
# their output in the log $1.
windows_tests() {
  local log=$1 start=$SECONDS rc=0
  shift
  "$@" bash -c 'source scripts/wine-session.sh
    echo "Windows-side tests under $(wine --version 2>/dev/null)"
    ctest --preset windows' >"$log" 2>&1 || rc=$?
  echo "($((SECONDS - start)) s)" >>"$log"
  return $rc
}
windows_tests "$logs/wine-host.log" env STAMP_TEST_LANE=host &
host_pid=$!
# The second Wine is skipped, with the line saying why, only where it cannot be made here.
prepared=0
wait "$prepare_pid" || prepared=$?
cat "$logs/wine10-prepare.log"
wine10_pid=""
if [ "$prepared" -eq 0 ]; then
  windows_tests "$logs/wine10.log" env STAMP_TEST_LANE=wine10 scripts/wine10.sh &
  wine10_pid=$!
fi

failed=()
fuzz_rc=0
wait "$fuzz_pid" || fuzz_rc=$?
cat "$logs/fuzz.log"
[ "$fuzz_rc" -eq 0 ] || failed+=("the fuzz targets")
host_rc=0
wait "$host_pid" || host_rc=$?
echo
cat "$logs/wine-host.log"
[ "$host_rc" -eq 0 ] || failed+=("the host's Wine")
if [ -n "$wine10_pid" ]; then
  wine10_rc=0
  wait "$wine10_pid" || wine10_rc=$?
  echo
  cat "$logs/wine10.log"
  [ "$wine10_rc" -eq 0 ] || failed+=("Wine 10")
elif [ "$prepared" -ne 3 ]; then
  failed+=("Wine 10 (its environment)")
fi
echo
echo "The test command took $((SECONDS - started)) s."
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]}" >&2
  exit 1
fi

#!/usr/bin/env bash
# Fuzzes the portable core with libFuzzer for a bounded time: builds the preset 'fuzz' (clang++,
# AddressSanitizer, UBSan), then runs every target in tests/fuzz over a scratch copy of its
# committed corpus, so that the committed one never grows. Prints, for each target, the inputs
# run and every property it checked; ends non-zero when any target breaks a property or crashes.
# FUZZ_SECONDS sets each target's time (15 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-15}"
targets=(cmdline_fuzz settings_fuzz date_fuzz stamp_fuzz)
started=$SECONDS

# clang++ and its fuzzer runtime, tried on a program of one line; CMake, Ninja, and the
# GoogleTest headers that the native part of the configuration looks for.
fuzzer_links() {
  command -v clang++ >/dev/null || return 1
  local probe
  probe="$(mktemp -d)"
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/probe.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1
  local rc=$?
  rm -rf "$probe"
  return $rc
}
packages=()
fuzzer_links || packages+=(clang libclang-rt-14-dev)
command -v cmake >/dev/null || packages+=(cmake)
command -v ninja >/dev/null || packages+=(ninja-build)
[ -f /usr/include/gtest/gtest.h ] || packages+=(libgtest-dev)
if [ ${#packages[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${packages[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
  fuzzer_links || { echo "clang++ still cannot link a libFuzzer target" >&2; exit 1; }
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

failed=()
for target in "${targets[@]}"; do
  run="build/fuzz/runs/$target"
  rm -rf "$run"
  mkdir -p "$run/corpus" "$run/artifacts"
  cp -R "tests/fuzz/corpus/$target/." "$run/corpus/"
  rc=0
  target_started=$SECONDS
  "build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$run/artifacts/" "$run/corpus" >"$run/log" 2>&1 || rc=$?
  executions="$(awk '/^stat::number_of_executed_units:/ { print $2 }' "$run/log")"
  echo
  echo "== $target: ${executions:-?} inputs run in $((SECONDS - target_started)) s"
  grep '^property: ' "$run/log" | sed 's/^property: /   /' || true
  artifacts=("$run"/artifacts/*)
  if [ "$rc" -ne 0 ] || [ -e "${artifacts[0]}" ]; then
    failed+=("$target")
    echo "   FAILED (exit code $rc):"
    grep -E '^(property broken|input|path|stamp text|folder|date-time|pattern|written)|ERROR|SUMMARY' "$run/log" | sed 's/^/   /' || true
    for artifact in "${artifacts[@]}"; do
      [ -e "$artifact" ] && echo "   input kept in $artifact; again with: build/fuzz/$target $artifact"
    done
    echo "   whole log: $run/log"
  fi
done

echo
echo "Fuzzing took $((SECONDS - started)) s in all."
if [ ${#failed[@]} -gt 0 ]; then
  echo "Broken: ${failed[*]}" >&2
  exit 1
fi
echo "Every property held."

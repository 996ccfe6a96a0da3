#!/usr/bin/env bash
# Fuzzes the portable core with libFuzzer for a bounded time: builds the preset 'fuzz' (clang++,
# AddressSanitizer, UBSan), then runs every target that cmake/fuzz.cmake lists over a scratch
# copy of its committed corpus, so that the committed one never grows. Prints, for each target,
# the inputs run and every property it checked; ends non-zero when any target breaks a property
# or crashes. FUZZ_SECONDS sets each target's time (15 by default); the targets run side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-15}"
started=$SECONDS

scripts/prereqs.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
# The targets as cmake/fuzz.cmake lists them.
mapfile -t targets <build/fuzz/fuzz_targets.txt

# Each target runs beside the others, for its own bounded time, into its own log; the report
# below reads the logs in the list's order once all are done.
run_target() {
  local target=$1 run="build/fuzz/runs/$1" rc=0 target_started=$SECONDS
  rm -rf "$run"
  mkdir -p "$run/corpus" "$run/artifacts"
  cp -R "tests/fuzz/corpus/$target/." "$run/corpus/"
  "build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$run/artifacts/" "$run/corpus" >"$run/log" 2>&1 || rc=$?
  echo "$rc $((SECONDS - target_started))" >"$run/result"
}
for target in "${targets[@]}"; do run_target "$target" & done
wait

failed=()
for target in "${targets[@]}"; do
  run="build/fuzz/runs/$target"
  read -r rc took <"$run/result"
  executions="$(awk '/^stat::number_of_executed_units:/ { print $2 }' "$run/log")"
  echo
  echo "== $target: ${executions:-?} inputs run in $took s"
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

#!/bin/bash
# CI's fuzz leg: every target of tests/fuzz/ runs for a bounded time, side by
# side, from its kept inputs (corpus/<name>/ and the inputs of faults found
# before, crashes/<name>/), with AddressSanitizer and UBSan. A finding fails
# the leg; its input is left in build-fuzz/findings/<name>/ to be kept as
# tests/fuzz/crashes/<name>/<file> once the fault is mended.
#   FUZZ_SECONDS (default 30): the time each target runs.
#   FUZZ_PARALLEL (default: the number of processors): targets at a time.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-30}
parallel=${FUZZ_PARALLEL:-$(nproc)}
# Built in batches, as the ordinary build: a finding's stack still names the
# unit's file and line, and the build takes a fraction of the time.
FUZZ_UNITY=${FUZZ_UNITY:-ON} JOBS=${JOBS:-$(nproc)} bash scripts/fuzz.sh --build

targets=$(ls tests/fuzz/fuzz_*.cpp | sed 's|.*/fuzz_||; s|\.cpp$||')
logs=build-fuzz/ci-logs
rm -rf "$logs"
mkdir -p "$logs"
run_one() {
  local target=$1
  # A fresh corpus each time: the leg checks the kept inputs and what grows
  # from them in its time, the same on every run.
  rm -rf "build-fuzz/corpus/$target"
  if FUZZ_NO_BUILD=1 FUZZ_SECONDS="$seconds" FUZZ_ARGS="-seed=1" bash scripts/fuzz.sh "$target" 1 \
      >"build-fuzz/ci-logs/$target.log" 2>&1; then
    echo "fuzz $target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/ci-logs/$target.log" | grep -o '[0-9]*$') runs, no finding"
  else
    echo "fuzz $target: FINDING (build-fuzz/ci-logs/$target.log)"
    tail -40 "build-fuzz/ci-logs/$target.log"
    return 1
  fi
}
export -f run_one
export seconds
status=0
# shellcheck disable=SC2086
printf '%s\n' $targets | xargs -P "$parallel" -I{} bash -c 'run_one {}' | tee "$logs/summary" || status=1
passed=$(grep -c 'no finding$' "$logs/summary" || true)
total=$(echo $targets | wc -w)
echo "fuzz: $passed passed, $((total - passed)) failed"
[ "$passed" -eq "$total" ] || status=1
exit $status

#!/bin/bash
# Runs one fuzz target of tests/fuzz/ with libFuzzer for a while.
#   scripts/fuzz.sh TARGET MINUTES   e.g. scripts/fuzz.sh version_text 10
#   scripts/fuzz.sh --build          builds every target and stops
# The targets are built with clang (AddressSanitizer, UndefinedBehaviorSanitizer
# and libFuzzer's coverage) in build-fuzz/; the ordinary build needs none of it.
# Units are compiled one by one there, not in the ordinary build's batches:
# a finding's stack then names its unit's own lines.
# Each run starts from the target's kept inputs and grows its own corpus in
# build-fuzz/corpus/TARGET/; a finding is written to build-fuzz/findings/TARGET/
# and the run stops with libFuzzer's report. Keep a finding as
# tests/fuzz/crashes/TARGET/<name> once it is fixed: the suite replays it.
# JOBS (default 4) sets the build's parallelism; FUZZ_NO_BUILD=1 runs the
# target as last built; FUZZ_SECONDS runs it that many seconds instead of
# MINUTES; FUZZ_ARGS adds libFuzzer options; FUZZ_UNITY=ON builds in
# batches, quicker where a finding's exact unit matters less (CI).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: scripts/fuzz.sh TARGET MINUTES | --build" >&2; exit 2; }
[ $# -ge 1 ] || usage
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

build=build-fuzz
jobs=${JOBS:-4}
configure() {
  local launcher=""
  command -v ccache >/dev/null && launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
  local flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  # Without NDEBUG: the model's invariants are asserts, which a finding should trip.
  # Line tables are all a finding's stack needs.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DCMAKE_UNITY_BUILD="${FUZZ_UNITY:-OFF}" -DVARLO_FUZZ=ON -DVARLO_BUILD_BENCH=OFF $launcher >/dev/null
}

if [ "$1" = "--build" ]; then
  configure
  targets=$(ls tests/fuzz/fuzz_*.cpp | sed 's|.*/||; s|\.cpp$||')
  # shellcheck disable=SC2086
  cmake --build "$build" -j "$jobs" --target $targets
  exit 0
fi

[ $# -eq 2 ] || usage
target=$1
minutes=$2
[ -f "tests/fuzz/fuzz_$target.cpp" ] || { echo "fuzz: no target \"$target\" in tests/fuzz/" >&2; exit 2; }
if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  configure
  cmake --build "$build" -j "$jobs" --target "fuzz_$target"
fi

corpus=$build/corpus/$target
findings=$build/findings/$target
mkdir -p "$corpus" "$findings"
seeds=(tests/fuzz/corpus/$target)
[ -d "tests/fuzz/crashes/$target" ] && seeds+=("tests/fuzz/crashes/$target")

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:allocator_may_return_null=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
# A single input that takes 30 s or 2 GiB is a finding as well.
# shellcheck disable=SC2086
exec "$build/bin/fuzz_$target" "$corpus" "${seeds[@]}" \
  -max_total_time="${FUZZ_SECONDS:-$((minutes * 60))}" -timeout=30 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$findings/" -print_final_stats=1 ${FUZZ_ARGS:-}

#!/bin/bash
# Installs what the project needs, builds it and runs every test.
#   ./test.sh              plain build in build/
#   ./test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build (clang) in build-sanitize/
#   ./test.sh --whole      plain build, each test program run whole as one test
#                          (fewer processes: how CI runs it on few cores)
# Extra arguments after the options go to ctest (for example -R Encoding).
set -euo pipefail
cd "$(dirname "$0")"

sanitize=0
whole=OFF
if [ "${1:-}" = "--sanitize" ]; then sanitize=1; shift; fi
if [ "${1:-}" = "--whole" ]; then whole=ON; shift; fi

bash scripts/install-deps.sh

jobs=$(nproc)
if [ $sanitize -eq 1 ]; then
  build=build-sanitize
  # clang: it compiles the instrumented build in about half of gcc's time,
  # and a second compiler sees what the first lets pass.
  extra=(-DVARLO_SANITIZE=ON -DVARLO_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
  # A request no allocator can serve answers null, as without the sanitizer:
  # the image code must report it, not the sanitizer abort it.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:allocator_may_return_null=1"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
  build=build
  extra=(-DVARLO_TEST_WHOLE_PROGRAMS=$whole)
fi

# The package corpus: real schemas that Debian and npm packages ship, fetched
# into the plain build folder (never into the sources), which every build
# tree reads, and checked by sha256. What cannot be fetched is named; its
# tests skip, or fail under CI=true. The download waits on the network, so it
# runs while the build compiles.
export VARLO_PACKAGE_CORPUS="${VARLO_PACKAGE_CORPUS:-$PWD/build/package-corpus}"
mkdir -p "$VARLO_PACKAGE_CORPUS"
fetch_log="$VARLO_PACKAGE_CORPUS/fetch.log"
bash scripts/fetch-package-corpus.sh "$VARLO_PACKAGE_CORPUS" >"$fetch_log" 2>&1 &
fetch=$!
# The engines' own regression suites, the same way (tests/corpus/peer-suites.txt).
export VARLO_PEER_SUITES="${VARLO_PEER_SUITES:-$PWD/build/peer-suites}"
mkdir -p "$VARLO_PEER_SUITES"
peer_log="$VARLO_PEER_SUITES/fetch.log"
bash scripts/fetch-peer-suites.sh "$VARLO_PEER_SUITES" >"$peer_log" 2>&1 &
peer_fetch=$!
trap 'kill "$fetch" "$peer_fetch" 2>/dev/null || true' EXIT

source scripts/compiler-cache.sh
if [ $sanitize -eq 1 ]; then forget_other_compiler "$build" clang++; fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
cmake --build "$build" -j "$jobs"

fetched=0
wait "$fetch" || fetched=$?
peer_fetched=0
wait "$peer_fetch" || peer_fetched=$?
trap - EXIT
cat "$fetch_log" "$peer_log" >&2
[ "$fetched" -eq 0 ] || echo "package corpus: not every file was fetched" >&2
[ "$peer_fetched" -eq 0 ] || echo "peer suites: not every suite was fetched" >&2

cd "$build"
# The live driver tests need their servers, started and stopped around ctest.
status=0
bash ../tests/with-db-servers.sh ctest --output-on-failure -j "$jobs" "$@" || status=$?
# Every case that skipped itself, by name and reason: CTest shows the output
# of failed tests only.
if [ -f Testing/Temporary/LastTest.log ]; then
  skips=$(grep -a '^\[  SKIPPED \] [A-Za-z_][^ ]*: ' Testing/Temporary/LastTest.log | sort -u || true)
  echo "Skipped cases: $(printf '%s' "$skips" | grep -c . || true)"
  if [ -n "$skips" ]; then printf '%s\n' "$skips"; fi
fi
exit "$status"

#!/bin/bash
# ThreadSanitizer over the code that shares work among threads: the tag
# index's parallel scan and the parallel read of a project. The shared path
# is taken from two items (or bytes) on, so every small text of the tests
# goes through it too; the element tests also index a text over 1 MiB.
# Only the programs that reach that code are built, in build-tsan/.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-tsan
jobs=${JOBS:-$(nproc)}
# clang, as the other sanitized build: it compiles these programs in two thirds
# of gcc's time.
source scripts/compiler-cache.sh
forget_other_compiler "$build" clang++
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARLO_TSAN=ON -DVARLO_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$jobs" --target varlo_data test_utils test_elements test_model test_project

export VARLO_PARALLEL_FROM=2
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:history_size=4"
cd "$build"
# This leg starts no database server: the live tests of these programs run
# in the plain and sanitized legs, which start theirs.
live='-GenerationOnPostgreSQL.*'
# The model's tests, the longest, run beside the others.
./bin/test_model --gtest_brief=1 --gtest_filter="$live" >test_model.tsan.log 2>&1 &
model=$!
status=0
./bin/test_utils --gtest_filter='WorkShare.*' --gtest_brief=1 || status=1
for program in test_elements test_project; do
  [ $status -eq 0 ] || break
  ./bin/$program --gtest_brief=1 --gtest_filter="$live" || status=1
done
wait $model || status=1
cat test_model.tsan.log
if [ $status -ne 0 ]; then
  echo "tsan: a program failed or found a race (its output is above)"
  exit 1
fi
echo "ThreadSanitizer found no race"
echo "tsan: 4 passed, 0 failed"

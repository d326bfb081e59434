#!/bin/sh
# Builds one test program with ThreadSanitizer and runs the given tests.
#   scripts/tsan_test.sh [target [gtest filter]]
# e.g. scripts/tsan_test.sh test_layers 'Compositing.*'
# OpenMP's runtime is not instrumented: its teams run with one thread here,
# and the tests' own threads are what is checked.
set -eu
target=${1:-test_layers}
filter=${2:-Compositing.*}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/tsan
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DVELLORA_TSAN=ON -DVELLORA_TESTS=ON >/dev/null
cmake --build "$build" -j "${JOBS:-6}" --target "$target"
program=$(find "$build/tests" -type f -name "$target" -perm -u+x | head -n 1)
QT_QPA_PLATFORM=offscreen OMP_NUM_THREADS=1 TSAN_OPTIONS="halt_on_error=1 exitcode=66" \
  "$program" --gtest_filter="$filter"

#!/bin/sh
# Builds test programs with ThreadSanitizer and runs their tests; fails on
# any report.
#   scripts/tsan_test.sh                    the tests of the programs whose
#                                           code runs on several threads, a
#                                           few processes per program (CTest),
#                                           checked to have run every test;
#                                           a slow one only with TSAN_SLOW=1
#   scripts/tsan_test.sh target [filter]    one program in one process, the
#                                           tests the gtest filter names
# e.g. scripts/tsan_test.sh test_layers 'Compositing.*'
# QtCore's and the OpenMP runtime's hand-offs are told to the sanitizer by
# tests/tsan_qt_sync.cpp and, for gcc's runtime, tests/tsan_openmp_sync.cpp
# (clang's runtime tells them through its own tool); accesses inside the
# uninstrumented libraries are not checked. OpenMP teams have two threads
# unless OMP_NUM_THREADS says otherwise (tests that ask for more get them).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/tsan
jobs=${JOBS:-6}
# Ninja builds several targets in one run safely; make runs one sub-make per
# named target, and those race on the libraries they share.
generator=
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  generator="-G Ninja"
fi
# Clang where it is installed, as for the sanitizer build (the instrumented
# code compiles faster); TSAN_COMPILER=gcc for gcc. A build folder keeps the
# compiler it was made with.
compiler=
if [ ! -f "$build/CMakeCache.txt" ] && [ "${TSAN_COMPILER:-clang}" != gcc ]; then
  for v in -14 -15 -16 -17 -18 -19 ""; do
    if command -v "clang++$v" >/dev/null 2>&1; then
      compiler="-DCMAKE_C_COMPILER=clang$v -DCMAKE_CXX_COMPILER=clang++$v"
      break
    fi
  done
fi
cmake -S "$root" -B "$build" $generator $compiler -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DVELLORA_TSAN=ON -DVELLORA_TESTS=ON >/dev/null
build_targets() {
  if grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja' "$build/CMakeCache.txt"; then
    cmake --build "$build" -j "$jobs" --target "$@"
  else
    for target in "$@"; do
      cmake --build "$build" -j "$jobs" --target "$target"
    done
  fi
}
export TSAN_OPTIONS="halt_on_error=0 exitcode=66 ignore_noninstrumented_modules=1"
export QT_QPA_PLATFORM=offscreen OMP_NUM_THREADS=${OMP_NUM_THREADS:-2}
# Clang's OpenMP runtime tells the sanitizer its hand-offs through its tool
# (the CTest tests set it themselves; this is for the one-program run).
tool=$(sed -n 's/^VELLORA_TSAN_OPENMP_TOOL:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ -n "$tool" ]; then
  export OMP_TOOL_LIBRARIES="$tool"
fi
if [ $# -eq 0 ]; then
  targets="test_painter test_app test_undo test_fluid test_viewport"
  build_targets $targets
  labels=$(echo $targets | sed 's/ /|/g')
  # Minutes under the sanitizer, where the others take seconds; the same row
  # loops on several threads run in the other fluid tests. TSAN_SLOW=1 runs
  # it too.
  slow=FluidSimdMPTransport.RatioSumsOnAnyTeamAreTheSerialSums
  if [ "${TSAN_SLOW:-0}" = 1 ]; then unset GTEST_FILTER; else export GTEST_FILTER="-$slow"; fi
  # Each program runs in a few processes, each a share of its tests
  # (vellora_tsan_shards); they write what they ran here.
  results=$build/tsan-results
  rm -rf "$results"
  mkdir -p "$results"
  cd "$build"
  status=0
  ctest -L "^($labels)\$" -j "$jobs" --timeout 900 --output-on-failure || status=$?
  # Every test the programs list (under the same filter) ran in one share;
  # disabled tests are listed but never run.
  for target in $targets; do
    program=$(find "$build/tests" -type f -name "$target" -perm -u+x | head -n 1)
    "$program" --gtest_list_tests |
      awk '/^[^ ]/ { suite = $1; sub(/[.]$/, "", suite); next } /^  / && suite !~ /^DISABLED_/ && $1 !~ /^DISABLED_/ { print suite "." $1 }' |
      sort >"$results/$target.listed"
    cat "$results/$target".*.xml 2>/dev/null |
      sed -n 's/.*<testcase name="\([^"]*\)".* status="run".* classname="\([^"]*\)".*/\2.\1/p' |
      sort >"$results/$target.ran"
    if ! cmp -s "$results/$target.listed" "$results/$target.ran"; then
      echo "$target: the tests listed and the tests run differ (< listed only, > run only):"
      diff "$results/$target.listed" "$results/$target.ran" | grep '^[<>]' | head -n 20
      status=1
    fi
    echo "$target: $(wc -l <"$results/$target.ran") tests run"
  done
  exit $status
fi
target=$1
build_targets "$target"
program=$(find "$build/tests" -type f -name "$target" -perm -u+x | head -n 1)
"$program" --gtest_filter="${2:-*}"

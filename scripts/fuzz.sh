#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer and runs each for a bounded
# time (FUZZ_SECONDS, default 60), keeping a corpus per target in
# build/fuzz/corpus/<target>. Fails when a target finds a crash; the input is
# left in build/fuzz/crashes. FUZZ_OPT (e.g. -O1) builds at that level
# instead of -O2.
#   scripts/fuzz.sh [target...]      (default: every fuzz_* target)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
seconds=${FUZZ_SECONDS:-60}
# Ninja builds several targets in one run safely; make runs one sub-make per
# named target, and those race on the libraries they share.
generator=
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  generator="-G Ninja"
fi
cmake -S "$root" -B "$build" $generator -DCMAKE_C_COMPILER="${CC:-clang-14}" -DCMAKE_CXX_COMPILER="${CXX:-clang++-14}" \
  -DCMAKE_BUILD_TYPE=Release -DVELLORA_FUZZ=ON -DVELLORA_FUZZ_OPT="${FUZZ_OPT:-}" -DVELLORA_TESTS=OFF >/dev/null
if [ $# -eq 0 ]; then
  set -- $(sed -n 's/^vellora_fuzz_target(\([a-z_0-9]*\) .*/fuzz_\1/p' "$root/fuzz/CMakeLists.txt")
fi
if grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja' "$build/CMakeCache.txt"; then
  cmake --build "$build" -j "${JOBS:-6}" --target "$@"
else
  for target in "$@"; do
    cmake --build "$build" -j "${JOBS:-6}" --target "$target"
  done
fi
mkdir -p "$build/crashes"
export QT_QPA_PLATFORM=offscreen
# What Qt and its font helpers keep until exit, as in the tests.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
status=0
for target in "$@"; do
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  echo "== $target for ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=4096 -timeout=10 \
    -artifact_prefix="$build/crashes/$target-" "$corpus" >"$build/$target.log" 2>&1; then
    echo "$target failed; see $build/$target.log and $build/crashes"
    status=1
  fi
  tail -n 1 "$build/$target.log"
done
exit $status

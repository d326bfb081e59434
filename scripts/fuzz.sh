#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer and runs each for a bounded
# time (FUZZ_SECONDS, default 60), keeping a corpus per target in
# build/fuzz/corpus/<target>, starting also from the files in
# fuzz/seeds/<name> where there are some. Fails when a target finds a crash; the input is
# left in build/fuzz/crashes. Inputs are capped at 64 KB, the XML readers'
# and the service text's at 256 KB. FUZZ_OPT (e.g. -O1) builds at that level
# instead of -O2.
#   scripts/fuzz.sh [target...]      (default: every fuzz_* target), JOBS of
#                                    them at a time (default 6)
# FUZZ_BUILD=DIR runs the targets of that configured build instead (the
# sanitizer test build made with clang has them; `make fuzz-check`), building
# what is missing there (its corpus, crashes and logs in DIR/fuzz-check); a
# build made with gcc has none and is skipped.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
seconds=${FUZZ_SECONDS:-60}
out=$build
if [ -n "${FUZZ_BUILD:-}" ]; then
  [ -f "$FUZZ_BUILD/CMakeCache.txt" ] || { echo "no configured build in $FUZZ_BUILD" >&2; exit 1; }
  build=$(cd "$FUZZ_BUILD" && pwd)
  if ! grep -q '^VELLORA_FUZZ_TARGETS_BUILT:INTERNAL=ON' "$build/CMakeCache.txt"; then
    echo "fuzz targets skipped: $build was not made with clang, and libFuzzer needs it"
    exit 0
  fi
  # The corpus, crashes and logs in a folder of their own there.
  out=$build/fuzz-check
fi
# Ninja builds several targets in one run safely; make runs one sub-make per
# named target, and those race on the libraries they share.
generator=
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  generator="-G Ninja"
fi
[ -n "${FUZZ_BUILD:-}" ] || cmake -S "$root" -B "$build" $generator -DCMAKE_C_COMPILER="${CC:-clang-14}" -DCMAKE_CXX_COMPILER="${CXX:-clang++-14}" \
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
mkdir -p "$out/crashes"
export QT_QPA_PLATFORM=offscreen
# What Qt and its font helpers keep until exit, as in the tests.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Each target runs on one processor: JOBS of them at a time.
run_target() {
  target=$1
  corpus=$out/corpus/$target
  mkdir -p "$corpus"
  # Real files of the kind the target reads, where the fuzzer would not find
  # its way past the format's checks alone; read, never written.
  seeds=$root/fuzz/seeds/${target#fuzz_}
  [ -d "$seeds" ] || seeds=
  # The XML readers take text that nests past their limit in plain form
  # (seven bytes a level, tens of thousands of levels), and the service
  # text thousands of nested tables; the others stay at 64 KB.
  case $target in
    fuzz_artwork_loader|fuzz_tindra_document|fuzz_corona_document|fuzz_keyboard_set|fuzz_service_text)
      max_len=262144 ;;
    *) max_len=65536 ;;
  esac
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -max_len=$max_len -rss_limit_mb=4096 -timeout=10 \
    -artifact_prefix="$out/crashes/$target-" "$corpus" ${seeds:+"$seeds"} >"$out/$target.log" 2>&1; then
    echo "== $target for ${seconds}s: failed; see $out/$target.log and $out/crashes"
    return 1
  fi
  echo "== $target for ${seconds}s: $(tail -n 1 "$out/$target.log")"
}
status=0
batch=
count=0
for target in "$@"; do
  batch="$batch $target"
  count=$((count + 1))
  if [ "$count" -ge "${JOBS:-6}" ]; then
    pids=
    for t in $batch; do run_target "$t" & pids="$pids $!"; done
    for pid in $pids; do wait "$pid" || status=1; done
    batch=
    count=0
  fi
done
pids=
for t in $batch; do run_target "$t" & pids="$pids $!"; done
for pid in $pids; do wait "$pid" || status=1; done
exit $status

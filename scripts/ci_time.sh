#!/usr/bin/env bash
# Times what CI runs: a fresh clone of a revision (HEAD by default), then
# `CI=true bash .ci/run` pinned to the given processors with an empty ccache
# of its own (the shared cache is left alone). Prints the wall time of the
# configure step, the build, the tests and the further checks (the fuzz
# targets) apart, the sum of the tests' own times and the ten slowest tests.
#   scripts/ci_time.sh [REV]
#   CI_TIME_CPUS=0,1   processors to pin to (taskset -c); "all" for every one
#   CI_TIME_CCACHE=DIR a ccache directory to use instead of a new empty one
#   CI_TIME_DIR=DIR    where the clone and the results go (default: a new
#                      folder under /tmp, kept so the results can be compared)
#   CI_TIME_BUSY=N     N busy processes beside the run on the same processors,
#                      from before the clone to the end, ended by the script
#                      (a machine others use, e.g. 6 on fifteen cores)
# The results folder holds run.log (timestamped output), tests.txt (every test
# run: name, result, seconds), ctest-N.txt (the tests CTest knows) and
# load.txt (the load average every 10 s: seconds since the start, 1-minute
# load); the summary gives the load the run saw.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rev=${1:-HEAD}
cpus=${CI_TIME_CPUS:-0,1}
work=${CI_TIME_DIR:-$(mktemp -d /tmp/vellora-ci-time.XXXXXX)}
mkdir -p "$work"
clone=$work/vellora
results=$work/results
rm -rf "$clone" "$results"
mkdir -p "$results"

pin=()
if [ "$cpus" != all ]; then
  pin=(taskset -c "$cpus")
fi

# The busy processes and the load sampler end with the script, by their ids.
busy=${CI_TIME_BUSY:-0}
[[ $busy =~ ^[0-9]+$ ]] || { echo "CI_TIME_BUSY must be a number of processes, not \"$busy\"" >&2; exit 2; }
helpers=()
end_helpers() {
  local pid
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${helpers[@]}"; do wait "$pid" 2>/dev/null || true; done
  helpers=()
}
trap end_helpers EXIT
trap 'exit 130' INT TERM
for ((i = 0; i < busy; i++)); do
  "${pin[@]}" sh -c 'while :; do :; done' &
  helpers+=($!)
done
load_start=$SECONDS
while :; do
  read -r load _ </proc/loadavg
  echo "$((SECONDS - load_start)) $load"
  sleep 10
done >"$results/load.txt" &
helpers+=($!)

git clone --quiet --no-local "$root" "$clone"
git -C "$clone" checkout --quiet --detach "$(git -C "$root" rev-parse "$rev")"

export CCACHE_DIR=${CI_TIME_CCACHE:-$work/ccache}
if [ -z "${CI_TIME_CCACHE:-}" ]; then
  rm -rf "$CCACHE_DIR"
fi
mkdir -p "$CCACHE_DIR"
ccache -z >/dev/null

echo "revision $(git -C "$clone" rev-parse --short HEAD), processors $cpus ($("${pin[@]}" nproc) seen), ccache $CCACHE_DIR, $busy busy processes beside"
echo "load before: $(uptime)"

# Every line stamped with the seconds since the start; the tests begin at
# CTest's "Test project" line. The processor time is the whole run's.
start=${EPOCHREALTIME/./}
stamped() {
  local line t
  while IFS= read -r line; do
    t=$((${EPOCHREALTIME/./} - start))
    printf '%d.%d %s\n' $((t / 1000000)) $((t % 1000000 / 100000)) "$line"
  done
}
TIMEFORMAT='%R %U %S'
set +e
{ time (
  cd "$clone" && CI=true "${pin[@]}" bash .ci/run </dev/null 2>&1 | stamped >"$results/run.log"
  exit "${PIPESTATUS[0]}"
); } 2>"$results/time.txt"
status=$?
set -e
read -r end user sys <"$results/time.txt"
echo "load after: $(uptime)"
end_helpers

tests_start=$(awk '$2 == "Test" && $3 == "project" { print $1; exit }' "$results/run.log")
# The configure step ends at CMake's "Generating done"; the tests at CTest's
# first "Total Test time" line, after which the further checks (the fuzz
# targets, then the thread checks with a CTest run of their own) run.
configured=$(awk '$2 == "--" && $3 == "Generating" && $4 == "done" { print $1; exit }' "$results/run.log")
tests_end=$(awk '$2 == "Total" && $3 == "Test" && $4 == "time" { print $1; exit }' "$results/run.log")
if [ -z "$tests_start" ]; then
  tail -n 30 "$results/run.log"
  echo "no test ran; .ci/run exited with $status"
  exit 1
fi

# "  12/520 Test  #34: Suite.Name ......   Passed    1.23 sec", the suite's
awk -v end="${tests_end:-$end}" '$1 + 0 <= end + 0 && $2 ~ /^[0-9]+\/[0-9]+$/ && $3 == "Test" && $4 ~ /^#[0-9]+:$/ && $NF == "sec" {
    rest = $0; sub(/^.*#[0-9]+: /, "", rest)
    name = rest; sub(/ .*$/, "", name)
    # The result follows the dots after the name (and after a parameter note).
    result = rest; sub(/ +[0-9.]+ sec$/, "", result); sub(/^.*[.]/, "", result)
    sub(/^[ *]+/, "", result)
    printf "%s\t%s\t%s\n", name, result, $(NF - 1)
  }' "$results/run.log" >"$results/tests.txt"
(cd "$clone/build/test" && ctest -N) >"$results/ctest-N.txt"

awk -F'\t' -v configured="${configured:-0}" -v build="$tests_start" -v tests_end="${tests_end:-$end}" -v all="$end" \
  -v status="$status" -v cpu="$(awk -v u="$user" -v s="$sys" "BEGIN { print u + s }")" '
  { n++; sum += $3; if ($2 != "Passed") other[$2]++ }
  END {
    printf "configure:                 %7.0f s (%.1f min)\n", configured, configured / 60
    printf "build (to the first test): %7.0f s (%.1f min)\n", build, build / 60
    printf "tests (wall):              %7.0f s (%.1f min)\n", tests_end - build, (tests_end - build) / 60
    printf "further checks (fuzz, tsan): %5.0f s (%.1f min)\n", all - tests_end, (all - tests_end) / 60
    printf "whole run:                 %7.0f s (%.1f min), exit %d, processor time %.0f s\n", all, all / 60, status, cpu
    printf "tests run: %d, their own times add up to %.0f s\n", n, sum
    for (r in other) printf "  not passed: %d %s\n", other[r], r
  }' "$results/tests.txt"
# The load the run saw: the 1-minute load average sampled every 10 s, from
# the first minute on (before it, the average still holds the time before).
awk -v busy="$busy" '$1 >= 60 { n++; sum += $2; if (n == 1 || $2 < low) low = $2; if ($2 > high) high = $2 }
  END {
    if (n) printf "load average (1 min) during the run, %d busy processes beside: min %.1f, mean %.1f, max %.1f (%d samples)\n", busy, low, sum / n, high, n
    else print "load average: the run was too short to sample"
  }' "$results/load.txt"
# The compiler CMake found for the sanitizer build (clang where installed).
awk '$2 == "--" && $4 == "CXX" && $5 == "compiler" && $6 == "identification" { print "compiler (sanitizer build): " $8, $9; exit }' "$results/run.log"
echo "ten slowest:"
sort -t$'\t' -k3,3 -g -r "$results/tests.txt" |
  awk -F'\t' 'NR <= 10 { printf "  %7.1f s  %s\n", $3, $1 }'
ccache -s | grep -E -i 'hits|misses' | head -n 3 || true
echo "results in $results"
exit "$status"

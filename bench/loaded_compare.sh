#!/usr/bin/env bash
# The thread tables twice: on the quiet machine, and with busy processes
# (spinning, as other programs beside the painter) on the same cores. For
# every row it prints the one-thread and the many-thread figure of both runs
# and flags a row slower on many threads than on one by more than SPREAD
# (default 0.05, how far two runs of the same thing differ), and a target
# figure more than 1.5 times its quiet one under load. The target figures
# are ratios to a bound measured in the same run (the full steps' bytes at
# the copy bandwidth of as many threads, the composite's read bound, the
# view's copy), so that the six busy processes weigh on both sides; a pass
# the program runs on the threads its pace chooses counts as it runs. The
# peer rows (a copy in a step's number of passes and in one) show what the
# busy processes cost passes that short on any code, and are not judged.
#
#   bench/loaded_compare.sh [build folder of the benchmarks, build/bench by default]
#
# CPUS (default 7-14) are the cores the benchmarks and the busy processes
# share; the team is as many threads as CPUS names. BUSY (default 6) is the
# number of busy processes; OUT (default a new temporary folder) keeps the
# benchmarks' own output. ONLY=view,mix,composite,fluid picks tables;
# REPORT=1 prints the table again from the output in OUT without running.

set -euo pipefail

build=${1:-build/bench}
cpus=${CPUS:-7-14}
busy=${BUSY:-6}
only=${ONLY:-view,mix,composite,fluid}
spread=${SPREAD:-0.05}
out=${OUT:-$(mktemp -d /tmp/loaded_compare.XXXXXX)}
mkdir -p "$out"

# The number of cores in a list such as 7-14 or 0,2,4-6.
count_cpus() {
    local n=0 part
    IFS=, read -ra parts <<<"$1"
    for part in "${parts[@]}"; do
        if [[ $part == *-* ]]; then
            n=$((n + ${part#*-} - ${part%-*} + 1))
        else
            n=$((n + 1))
        fi
    done
    echo "$n"
}
threads=$(count_cpus "$cpus")

for b in viewport_render image_mix layer_composite fluid_step; do
    if [[ ! -x $build/bench/bench_$b ]]; then
        echo "No $build/bench/bench_$b: build the benchmarks first (make bench)." >&2
        exit 1
    fi
done

busy_pids=()
stop_busy() {
    local pid
    for pid in "${busy_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${busy_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    busy_pids=()
}
trap stop_busy EXIT
trap 'stop_busy; exit 130' INT TERM

start_busy() {
    local i
    for ((i = 0; i < busy; ++i)); do
        taskset -c "$cpus" bash -c 'while :; do :; done' &
        busy_pids+=("$!")
    done
}

wanted() { [[ ,$only, == *,$1,* ]]; }

# Runs one benchmark pinned to the cores; a filter that matches nothing
# leaves only the tables a benchmark makes by itself.
run() {
    local phase=$1 name=$2
    shift 2
    echo "  $name ($phase)" >&2
    OMP_NUM_THREADS=$threads taskset -c "$cpus" "$build/bench/bench_$name" "$@" >"$out/$phase.$name.txt" 2>&1
}

run_phase() {
    local phase=$1
    if wanted view; then run "$phase" viewport_render; fi
    if wanted mix; then run "$phase" image_mix --benchmark_filter='^none$'; fi
    if wanted composite; then run "$phase" layer_composite --benchmark_filter='^none$'; fi
    # The tables, and the full steps of both engines on one thread and the team.
    if wanted fluid; then run "$phase" fluid_step --benchmark_filter="^(plain|simdmp)_step_cycle/threads:(1|$threads)/"; fi
}

# Rows as "table|row|one thread|many threads|unit", unit ms (less is
# better), a rate (more is better), ratio (to a bound, less is better) or
# target: a ratio to a bound measured in the same run that has a target on
# the quiet machine, judged under load against its quiet figure.
rows() {
    local phase=$1 f
    f=$out/$phase.viewport_render.txt
    wanted view && [[ -f $f ]] && awk '
        /^scale +fps all threads/ { on = 1; next }
        on && /^\(/ { on = 0 }
        on && NF >= 4 { label = $1; for (i = 2; i <= NF - 3; ++i) label = label " " $i
                        printf "view render|scale %s|%s|%s|fps\n", label, $(NF - 1), $(NF - 2)
                        printf "view render|scale %s, render / copy|%s|%s|target\n", label, "", $NF }' "$f"
    f=$out/$phase.image_mix.txt
    wanted mix && [[ -f $f ]] && awk '
        /^Mixing 2048 x 2048/ { on = 1; next }
        on && /^mode/ { next }
        on && NF == 0 { on = 0 }
        on && NF >= 3 { printf "blend mixing 2048|%s|%s|%s|Mpixel/s\n", $1, $2, $3 }' "$f"
    f=$out/$phase.layer_composite.txt
    wanted composite && [[ -f $f ]] && awk -v many="$threads" '
        /^[0-9]+ threads?: best ms/ { t = $1; on = 1; next }
        on && /^layers/ { next }
        on && NF == 0 { on = 0 }
        on && $1 ~ /^[0-9]+$/ && NF >= 5 { key = $1 " " $2; full[t, key] = $4; ratio[t, key] = $5; keys[key] = 1 }
        on && $1 !~ /^[0-9]+$/ { on = 0 }
        END { for (k in keys) {
                  printf "composite|%s full|%s|%s|ms\n", k, full[1, k], full[many, k]
                  printf "composite|%s x read bound|%s|%s|%s\n", k, ratio[1, k], ratio[many, k], k == "20 NORMAL" ? "target" : "ratio" } }' "$f" | sort
    f=$out/$phase.fluid_step.txt
    wanted fluid && [[ -f $f ]] && awk -v many="$threads" '
        / on the wet sheet: the cell loop beside/ { title = $0; sub(/ on the wet sheet.*/, "", title); next }
        # Columns of 20 characters after the 7 of "threads": a name of 12, its ratio of 6.
        /^ *threads / && title != "" { n = 0
            for (c = 8; c + 13 <= length($0); c += 20) { nm = substr($0, c + 1, 12); gsub(/^ +| +$/, "", nm); name[++n] = nm }
            on = 1; next }
        # A table ends with its rows, then a blank line or a note. A row
        # "N paced" is the pass as the program runs it on a team of N: the
        # many-thread figure where there is one.
        on && $1 ~ /^[0-9]+$/ && $2 == "paced" { if ($1 == many) for (i = 1; i <= n; ++i) p[i] = $(2 * i + 1); paced = $1 == many; next }
        on && $1 ~ /^[0-9]+$/ { for (i = 1; i <= n; ++i) v[$1, i] = $(2 * i); next }
        on { for (i = 1; i <= n; ++i)
                 if (paced) printf "fluid row loops|%s, %s (paced)|%s|%s|ms\n", title, name[i], v[1, i], p[i]
                 else printf "fluid row loops|%s, %s|%s|%s|ms\n", title, name[i], v[1, i], v[many, i]
             on = 0; paced = 0; title = ""; next }
        /^ *reach +window +threads +gather/ { sums = 1; next }
        sums && NF == 0 { sums = 0 }
        sums && NF >= 6 { g[$1, $3] = $4; sc[$1, $3] = $5
                          if ($3 == many && (($1, 1) in g))
                              printf "second engine|ratio sums reach %s, gathered|%s|%s|ms\nsecond engine|ratio sums reach %s, scattered|%s|%s|ms\n", \
                                  $1, g[$1, 1], $4, $1, sc[$1, 1], $5 }
        # The full steps: engine, threads, ms per step, ..., the ratio to the
        # bound in the tenth column.
        /^engine +threads +ms\/step/ { steps = 1; next }
        steps && NF == 0 { steps = 0 }
        steps && ($1 == "plain" || $1 == "simdmp") && $2 ~ /^[0-9]+$/ { step[$1, $2] = $3; bound[$1, $2] = $10
            if (($1, 1) in step && ($1, many) in step)
                printf "full step|%s, ms per step|%s|%s|ms\nfull step|%s, x bound|%s|%s|target\n", \
                    $1, step[$1, 1], step[$1, many], $1, bound[$1, 1], bound[$1, many] }
        # The peer of the full steps: a copy in as many passes as a step
        # has and in one; best of rounds.
        /^Pass ends: a copy of [0-9]+ planes/ { peer = 1; peerPasses = $6; next }
        peer && NF == 0 { peer = 0 }
        peer && $1 ~ /^[0-9]+$/ && NF == 5 { mb[$1] = $2; ob[$1] = $4
            if ((1 in mb) && (many in mb))
                printf "pass ends peer|copy in %s passes, best ms|%s|%s|peer\npass ends peer|the same copy in one pass, best ms|%s|%s|peer\n", \
                    peerPasses, mb[1], mb[many], ob[1], ob[many] }
        /^pass +1 thread +team +paced/ { passes = 1; next }
        passes && NF == 0 { passes = 0 }
        # The pass name fills 22 characters; then 1 thread, team, paced.
        passes { label = substr($0, 1, 22); gsub(/^ +| +$/, "", label); split(substr($0, 23), f, " ")
                 printf "second engine|%s (paced)|%s|%s|ms\n", label, f[1], f[3] }' "$f"
    return 0
}

if [[ -z ${REPORT:-} ]]; then
    echo "Quiet run on cores $cpus, $threads threads; output in $out" >&2
    cat /proc/loadavg >"$out/quiet.load"
    run_phase quiet
    echo "Loaded run: $busy busy processes on the same cores" >&2
    start_busy
    sleep 1
    cat /proc/loadavg >"$out/loaded.load"
    run_phase loaded
    stop_busy
fi

rows quiet >"$out/quiet.rows"
rows loaded >"$out/loaded.rows"

echo
echo "Load average at the start of each run: quiet $(cut -d' ' -f1-3 "$out/quiet.load"), loaded $(cut -d' ' -f1-3 "$out/loaded.load")"
printf '%-18s %-44s %10s %10s %10s %10s %8s  %s\n' table row "quiet 1" "quiet $threads" "loaded 1" "loaded $threads" \
    "load x" unit
awk -F'|' -v many="$threads" -v spread="$spread" '
    function less_better(unit) { return unit == "ms" || unit == "ratio" || unit == "target" || unit == "peer" }
    # Many threads slower than one by more than two runs of the same thing
    # differ.
    function worse(many, one, unit) {
        if (many == "" || one == "") return 0
        return less_better(unit) ? many > one * (1 + spread) : many * (1 + spread) < one }
    # How many times slower the loaded figure is than the quiet one.
    function slowdown(q, l, unit) { if (q == 0 || l == 0) return 0; return less_better(unit) ? l / q : q / l }
    NR == FNR { key = $1 "|" $2; q1[key] = $3; qn[key] = $4; order[++n] = key; unit[key] = $5; next }
    { key = $1 "|" $2; l1[key] = $3; ln[key] = $4; if (!(key in unit)) { order[++n] = key; unit[key] = $5 } }
    END {
        slower = 0; loaded = 0
        for (i = 1; i <= n; ++i) {
            k = order[i]; split(k, part, "|"); u = unit[k]
            flag = ""
            if (u != "ratio" && u != "target" && u != "peer" && ((k in q1) && worse(qn[k], q1[k], u) || (k in l1) && worse(ln[k], l1[k], u))) {
                flag = flag " slower on " many; ++slower
            }
            s = (k in q1) && (k in l1) ? slowdown(qn[k], ln[k], u) : 0
            if (u == "target" && s > 1.5) { flag = flag " loaded > 1.5 x quiet"; ++loaded }
            printf "%-18s %-44s %10s %10s %10s %10s %8.2f  %s%s\n", part[1], part[2], q1[k], qn[k], l1[k], ln[k], s, u, flag
        }
        printf "\nRows slower on %d threads than on one (by more than %d %%): %d; target figures over 1.5 x quiet under load: %d\n",
            many, spread * 100 + 0.5, slower, loaded
    }' "$out/quiet.rows" "$out/loaded.rows"

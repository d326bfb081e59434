#!/usr/bin/env bash
# Drives the real program from outside on a virtual X display: File > New at
# 2048 x 2048, water over the whole sheet with the Water tool, then
# watercolour strokes across it, about a second each and 0.3 s apart, past
# the undo history's length. The program's resident memory is read every
# five strokes; once the history is full it must stay flat: within 5 % of
# what it was at the stroke the history filled, to the last stroke.
#
# Usage: memory_full_history.sh [--strokes N] [--full-at N] [--tool NAME]
#                                [--reading COMMAND] PROGRAM [WORK_DIR]
# WORK_DIR as for paint_save_reopen.sh. --strokes (default 50) and --full-at
# (the history's length, default 30; both multiples of five) shorten the run;
# --tool draws the strokes with another tool of the Tools panel (Water: the
# same strokes with no pigment); --reading runs COMMAND with the program's
# process id after every reading and logs what it prints.
# Needs Xvfb, xdotool and ImageMagick.
set -euo pipefail

STROKES=50
FULL_AT=30
TOOL=Watercolor
READING=""
while [ $# -gt 0 ]; do
  case "$1" in
  --strokes) STROKES=$2; shift 2 ;;
  --full-at) FULL_AT=$2; shift 2 ;;
  --tool) TOOL=$2; shift 2 ;;
  --reading) READING=$2; shift 2 ;;
  *) break ;;
  esac
done

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=300

SCRIPT=$(readlink -f "$0")
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [WORK_DIR]" >&2
  exit 2
fi
# shellcheck source=../tests/e2e/e2e_helpers.sh
source "$(dirname "$SCRIPT")/../tests/e2e/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"

# The square sheet fills the view from top to bottom: every helper rests
# the pointer beside it, not above it.
rest_pointer() { rest_pointer_beside_square_sheet; }

step "starting the program with a fresh home"
start_program first.log "| VelloraArtwork.vel |"

new_washed_sheet_2048

step "$STROKES strokes of the $TOOL tool across the sheet, resident memory every five"
select_tool "$TOOL"
resident_mb() { awk '/^VmRSS:/ { printf "%d\n", $2 / 1024 }' "/proc/$PID/status"; }
START_MB=$(resident_mb)
log "resident memory before the strokes: $START_MB MB"
FULL_MB=""
PEAK_MB=0
for stroke in $(seq 1 "$STROKES"); do
  # Rows down the sheet and back, each stroke across most of its width in
  # about a second.
  y=$((100 + (stroke * 37) % 800))
  paper_point 80 "$y"
  moves=(mousemove "$PX" "$PY" sleep 0.05 mousedown 1)
  for k in $(seq 1 50); do
    paper_point $((80 + k * 17)) $((y + (k % 10) * 4))
    moves+=(sleep 0.018 mousemove "$PX" "$PY")
  done
  moves+=(sleep 0.05 mouseup 1 sleep 0.3)
  timeout 30 xdotool "${moves[@]}" || fail "could not drag the pointer"
  kill -0 "$PID" 2>/dev/null || fail "the program ended at stroke $stroke"
  if ((stroke % 5 == 0)); then
    mb=$(resident_mb)
    log "  after stroke $stroke: resident $mb MB (+$((mb - START_MB)) MB)"
    [ -z "$READING" ] || log "    $($READING "$PID" 2>&1 | tr '\n' ' ')"
    ((stroke == FULL_AT)) && FULL_MB=$mb
    ((stroke > FULL_AT && mb > PEAK_MB)) && PEAK_MB=$mb
  fi
done
[ -n "$FULL_MB" ] || fail "no reading at stroke $FULL_AT"
growth=$(awk -v a="$FULL_MB" -v b="$PEAK_MB" 'BEGIN { printf "%.1f", (b - a) * 100 / a }')
log "from stroke $FULL_AT to $STROKES: at most $PEAK_MB MB against $FULL_MB MB ($growth %)"
awk -v a="$FULL_MB" -v b="$PEAK_MB" 'BEGIN { exit !(b <= a * 1.05) }' ||
  fail "resident memory grew $growth % once the history was full ($FULL_MB MB at stroke $FULL_AT, $PEAK_MB MB later)"

log "PASS in $((SECONDS - START_SECONDS)) s"
[ -z "$TEMPORARY_WORK" ] || rm -rf "$TEMPORARY_WORK"

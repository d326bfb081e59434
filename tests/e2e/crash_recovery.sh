#!/usr/bin/env bash
# Drives the real program from outside, as a user would, on a virtual X
# display: paints three strokes, waits until the safety copy of the artwork
# appears in the data folder (its interval shortened through
# VELLORA_AUTOSAVE_SECONDS), kills the program with SIGKILL, starts it again
# with the same home, answers the recovery question with Yes and compares the
# canvas on screen with the one before the kill. A save by hand then removes
# the copy.
#
# Usage: crash_recovery.sh PROGRAM [WORK_DIR]
# WORK_DIR (default: a new temporary folder, removed after a pass) holds the
# program's fresh home, the screenshots and the program's output; it is kept
# when a step fails. Needs Xvfb, xdotool and ImageMagick.
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=300
# Short enough for a test, long enough that the strokes are painted before
# the copy is taken.
COPY_SECONDS=20

SCRIPT=$(readlink -f "$0")
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [WORK_DIR]" >&2
  exit 2
fi
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"
export VELLORA_AUTOSAVE_SECONDS=$COPY_SECONDS

# COPY: the safety copy under the home, empty when there is none.
find_copy() {
  COPY=$(find "$HOME" -name AutoSave.vel -type f 2>/dev/null | head -n 1)
}

step "starting the program with a fresh home"
start_program first.log "pixels"
find_copy
[ -z "$COPY" ] || fail "a safety copy exists before anything was painted: $COPY"

step "painting three strokes"
# Media that settle within seconds, so the copy taken after the interval
# holds the paint as it stays.
select_tool Pencil
stroke Pencil 100 200 300 150 500 220
select_tool "Ink Pen"
stroke "Ink Pen" 150 500 400 480 700 520
select_tool Marker
stroke Marker 500 800 700 850 900 780
select_tool Pencil

step "waiting for the paint to settle"
wait_until_still "$WORK/settled.png" 60 2

step "waiting for the safety copy"
deadline=$(deadline_after $((COPY_SECONDS + 90)))
find_copy
while [ -z "$COPY" ]; do
  ((SECONDS < deadline)) || fail "no safety copy under $HOME within $((COPY_SECONDS + 90)) s of the first stroke"
  sleep 0.5
  find_copy
done
log "the copy appeared at $COPY ($(stat -c %s "$COPY") bytes)"
case "$COPY" in
  "$HOME"/*/AutoSave/AutoSave.vel) ;;
  *) fail "the copy is not in an AutoSave folder of the data folder: $COPY" ;;
esac

step "screenshot before the kill"
redraw_canvas
wait_until_still "$WORK/before.png" 30
BEFORE_PAPER=$PAPER
count_painted "$WORK/before.png"
((PAINTED >= 1000)) || fail "only $PAINTED pixels of the paper show paint before the kill"

step "killing the program with SIGKILL"
kill -KILL "$PID"
wait "$PID" 2>/dev/null || true
PID=""
find_copy
[ -n "$COPY" ] || fail "the safety copy went with the killed program"

step "starting again with the same home; the recovery question is answered with Yes"
start_program second.log "pixels" >"$WORK/second_start.out"
cat "$WORK/second_start.out"
grep -q 'answering the dialog "Vellora" with Return' "$WORK/second_start.out" ||
  fail "no question titled \"Vellora\" was asked at the start after the kill"
# The view fits the recovered artwork once it is loaded: the paper moves
# from where the start showed it, to the place it keeps.
deadline=$(deadline_after 30)
last=""
while :; do
  numbered_shot "recovered paper"
  find_paper "$SHOT"
  [ -n "$PAPER" ] && [ "$PAPER" = "$last" ] && break
  ((SECONDS < deadline)) || fail "the paper did not come to rest within 30 s of the start (last at \"$PAPER\")"
  last=$PAPER
  sleep 1
done
LAST_SHOT=$SHOT
select_tool Pencil
# Closing the question can leave the keyboard in the Navigator's zoom box,
# where Tab moves on to the next box instead of hiding the panels: a click
# in the margin above the paper, where nothing is painted, gives it back to
# the canvas.
rest_pointer
x click 1 || fail "could not click the canvas margin"
sleep 0.3
redraw_canvas
wait_until_still "$WORK/after.png" 30
log "title after the recovery: \"$(window_title "$MAIN")\""

step "comparing the recovered canvas with the one before the kill"
[ "${PAPER%%+*}" = "${BEFORE_PAPER%%+*}" ] || fail "the paper shows at another size: $PAPER, before $BEFORE_PAPER"
# As after a save and reopen: the wet layer's pixels are worked out again
# from its planes, 1% off in each channel at most.
count_differing "$WORK/before.png" "$BEFORE_PAPER" "$WORK/after.png" "$PAPER" 1
if ((DIFF != 0)); then
  compare "$WORK/before.png[$BEFORE_PAPER]" "$WORK/after.png[$PAPER]" "$WORK/paper_difference.png" 2>/dev/null || true
  fail "the recovered canvas differs from the one before the kill in $DIFF pixels by more than 1% (see paper_difference.png)"
fi
count_differing "$WORK/before.png" "$BEFORE_PAPER" "$WORK/after.png" "$PAPER"
log "the canvas matches: $DIFF pixels a little off, none by more than 1%"

step "a save by hand removes the copy"
ARTWORK="$WORK/recovered.vel"
press_keys "$MAIN" ctrl+s
save_as_dialog_types "$ARTWORK"
wait_saved "$ARTWORK" "| recovered.vel |"
deadline=$(deadline_after 20)
find_copy
while [ -n "$COPY" ]; do
  ((SECONDS < deadline)) || fail "the safety copy is still there 20 s after the save: $COPY"
  sleep 0.3
  find_copy
done

step "quitting with Ctrl+W"
press_keys "$MAIN" ctrl+w
wait_for_exit 30 "Ctrl+W"

log "PASS in $((SECONDS - START_SECONDS)) s"
[ -z "$TEMPORARY_WORK" ] || rm -rf "$TEMPORARY_WORK"

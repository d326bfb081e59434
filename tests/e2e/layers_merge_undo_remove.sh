#!/usr/bin/env bash
# Drives the real program from outside on a virtual X display: a pencil
# stroke on the first layer at the left of the paper, Add, a stroke on the new layer at
# the right, Duplicate, the copy chosen in the list, Merge, Ctrl+Z,
# Ctrl+Shift+Z, then Remove. The merged layer, chosen in the list, is the one
# removed: the paper's colours where the right stroke was are the bare
# paper's again, and the left stroke still shows in its own.
#
# Usage: layers_merge_undo_remove.sh PROGRAM [WORK_DIR]
# WORK_DIR as in paint_save_reopen.sh. Needs Xvfb, xdotool and ImageMagick.
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=240

SCRIPT=$(readlink -f "$0")
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [WORK_DIR]" >&2
  exit 2
fi
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"

# ROW_Y: the screen height of the middle of the selected row of the layer
# list: the first run of 20 pixels or more of the selection's blue down a
# column of the list (the Color dock's selector above it shows other blues),
# tried at a few places across the row (a long name's letters can break the
# run); empty when there is none.
find_selected_row() {
  local offset
  ROW_Y=""
  for offset in 70 150 40; do
    ROW_Y=$(convert "$1" -crop "1x${WIN_H}+$((RIGHT - offset))+${WIN_Y}" +repage -depth 8 txt:- |
      sed -n 's/^0,\([0-9]*\): (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
      awk '!found { if ($2 == 51 && $3 == 138 && $4 == 205) { if (run == 0) top = $1; run++ } else { if (run >= 20) { print top + int(run / 2); found = 1 } run = 0 } }') || true
    if [ -n "$ROW_Y" ]; then
      ROW_Y=$((ROW_Y + WIN_Y))
      return 0
    fi
  done
}

# Runs the step, then waits up to 30 s for the dock to look different (the
# work goes through the painter thread first).
dock_step() {
  local what=$1
  shift
  "$@"
  x mousemove $((WIN_X + 600)) $((WIN_Y + 40)) || true
  local deadline=$(deadline_after 30)
  while :; do
    sleep 0.4
    numbered_shot "$what"
    count_differing "$LAST_SHOT" "$DOCK" "$SHOT" "$DOCK"
    ((DIFF >= 30)) && break
    ((SECONDS < deadline)) || fail "$what changed only $DIFF pixels of the Layers dock"
  done
  sleep 0.4
  numbered_shot "$what settled"
  log "  $what: $DIFF pixels of the dock changed"
  LAST_SHOT=$SHOT
}
click_at() { x mousemove "$1" "$2" sleep 0.1 click 1 || fail "could not click at $1,$2"; }

# Waits up to 30 s for the list to show its top row selected.
wait_top_row_selected() {
  local deadline=$(deadline_after 30)
  while :; do
    numbered_shot "$1"
    find_selected_row "$SHOT"
    [ "${ROW_Y:-}" = "$TOP_ROW_Y" ] && break
    ((SECONDS < deadline)) || fail "$1: the list's top row is not selected (selected row at ${ROW_Y:-none})"
    sleep 0.4
  done
  LAST_SHOT=$SHOT
}

step "starting the program with a fresh home"
start_program first.log "| VelloraArtwork.vel |"
BARE="$WORK/bare.png"
wait_until_still "$BARE" 60
RIGHT=$((WIN_X + WIN_W))
find_selected_row "$BARE"
[ -n "${ROW_Y:-}" ] || fail "no selected row in the layer list"
TOP_ROW_Y=$ROW_Y
DOCK="330x$((WIN_Y + WIN_H - ROW_Y + 170))+$((RIGHT - 330))+$((ROW_Y - 160))"
BUTTONS_Y=$((WIN_Y + WIN_H - 14))
ADD_X=$((RIGHT - 88)) DUPLICATE_X=$((RIGHT - 64)) MERGE_X=$((RIGHT - 40)) REMOVE_X=$((RIGHT - 16))
log "top row at $ROW_Y, dock at $DOCK"

# The two strokes' places on the paper, in thousandths, and on the screen.
paper_point 100 250
LEFT_AREA_X=$PX LEFT_AREA_Y=$PY
paper_point 400 750
LEFT_AREA="$((PX - LEFT_AREA_X))x$((PY - LEFT_AREA_Y))+$LEFT_AREA_X+$LEFT_AREA_Y"
paper_point 600 250
RIGHT_AREA_X=$PX RIGHT_AREA_Y=$PY
paper_point 900 750
RIGHT_AREA="$((PX - RIGHT_AREA_X))x$((PY - RIGHT_AREA_Y))+$RIGHT_AREA_X+$RIGHT_AREA_Y"

step "a stroke on the first layer, Add, a stroke on the new layer"
# A pencil's paint does not flow on: the paper holds still soon after.
select_tool Pencil
stroke "the first layer's paint" 150 300 350 300 350 700
wait_until_still "$WORK/left.png" 90 2
dock_step "add" click_at "$ADD_X" "$BUTTONS_Y"
stroke "the new layer's paint" 650 300 850 300 850 700
wait_until_still "$WORK/both.png" 90 2
count_differing "$BARE" "$RIGHT_AREA" "$WORK/both.png" "$RIGHT_AREA" 3
PAINTED=$DIFF
((PAINTED >= 500)) || fail "the right stroke changed only $PAINTED pixels of its area"
log "the right stroke painted $PAINTED pixels of its area"

step "Duplicate, the copy chosen, Merge, Ctrl+Z, Ctrl+Shift+Z, Remove"
LAST_SHOT="$WORK/both.png"
dock_step "duplicate" click_at "$DUPLICATE_X" "$BUTTONS_Y"
# The copy stands at the top of the list.
click_at $((RIGHT - 70)) "$TOP_ROW_Y"
wait_top_row_selected "copy chosen"
dock_step "merge" click_at "$MERGE_X" "$BUTTONS_Y"
dock_step "undo merge" press_keys "$MAIN" ctrl+z
dock_step "redo merge" press_keys "$MAIN" ctrl+shift+z
wait_top_row_selected "merged layer shown chosen"
dock_step "remove" click_at "$REMOVE_X" "$BUTTONS_Y"
wait_until_still "$WORK/after.png" 90 2

step "the merged layer is gone and the first layer's paint stays"
count_differing "$BARE" "$RIGHT_AREA" "$WORK/after.png" "$RIGHT_AREA" 3
((DIFF * 20 <= PAINTED)) || fail "where the removed layer's paint was, $DIFF of $PAINTED painted pixels still differ from the bare paper"
log "the right stroke's area is bare paper again ($DIFF pixels differ)"
count_differing "$WORK/both.png" "$LEFT_AREA" "$WORK/after.png" "$LEFT_AREA" 3
LEFT_CHANGED=$DIFF
count_differing "$BARE" "$LEFT_AREA" "$WORK/after.png" "$LEFT_AREA" 3
((DIFF >= 500 && LEFT_CHANGED * 20 <= DIFF)) ||
  fail "the first layer's paint changed: $LEFT_CHANGED pixels differ from before, $DIFF from the bare paper"
log "the first layer's stroke shows as before ($DIFF painted pixels, $LEFT_CHANGED changed)"

# The artwork is not kept: the program is ended, not asked to close.
stop_program
log "PASS in $((SECONDS - START_SECONDS)) s"
[ -n "$TEMPORARY_WORK" ] && rm -rf "$TEMPORARY_WORK"
exit 0

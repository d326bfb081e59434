#!/usr/bin/env bash
# Drives the real program from outside on a virtual X display: on the Layers
# dock adds two layers, duplicates one, types 35 into the opacity box, picks
# "Multiply" in the blend list, locks the layer and hides it with its eye,
# each step changing the dock on screen; saves with Ctrl+S and reads the
# layers back from the file's artwork.xml; then undoes the undoable steps
# one Ctrl+Z at a time and saves again: the file holds the first file's
# layers.
#
# Usage: layers_dock_save_undo.sh PROGRAM [WORK_DIR]
# WORK_DIR as in paint_save_reopen.sh. Needs Xvfb, xdotool, ImageMagick and
# unzip.
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=150

SCRIPT=$(readlink -f "$0")
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [WORK_DIR]" >&2
  exit 2
fi
E2E_TOOLS=unzip
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"

# ROW_Y: the screen height of the middle of the selected row of the layer
# list: the first run of 20 pixels or more of the selection's blue down the
# list's name column (the Color dock's selector above it shows other blues
# in that column).
find_selected_row() {
  ROW_Y=$(convert "$1" -crop "1x${WIN_H}+$((RIGHT - 70))+${WIN_Y}" +repage -depth 8 txt:- |
    sed -n 's/^0,\([0-9]*\): (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
    awk '!found { if ($2 == 51 && $3 == 138 && $4 == 205) { if (run == 0) top = $1; run++ } else { if (run >= 20) { print top + int(run / 2); found = 1 } run = 0 } }') || true
  [ -n "$ROW_Y" ] || fail "no selected row in the layer list"
  ROW_Y=$((ROW_Y + WIN_Y))
}

# Runs the step, then waits up to 30 s for the dock to look different (the
# work goes through the painter thread first, which a save before can keep
# busy for a while on a loaded machine).
dock_step() {
  local what=$1
  shift
  "$@"
  x mousemove $((WIN_X + 600)) $((WIN_Y + 40)) || true
  local since=$SECONDS
  wait_for_screen 30 "$what" region_differs "$DOCK" "$LAST_SHOT" "$DOCK" more 29
  local changed=$DIFF
  # Settled, the dock the same in two screenshots in a row: what shows next
  # is compared with this.
  cp "$SHOT" "$WORK/dock-previous.png"
  POLL=0.4 wait_for_screen 10 "$what settled" dock_holds_still
  log "  $what: $changed pixels of the dock changed within $((SECONDS - since)) s"
  LAST_SHOT=$SHOT
}
# A text caret blinking in the box just typed into (one pixel wide, 17 high)
# is no change of the dock: a slow screenshot on a busy machine sees it in
# nearly every pair.
dock_holds_still() {
  count_differing "$WORK/dock-previous.png" "$DOCK" "$1" "$DOCK"
  SEEN="the Layers dock still changing ($DIFF pixels between two screenshots)"
  cp "$1" "$WORK/dock-previous.png"
  ((DIFF <= 20))
}
click_at() { x mousemove "$1" "$2" sleep 0.1 click 1 || fail "could not click at $1,$2"; }
type_opacity() {
  click_at "$OPACITY_X" "$OPACITY_Y"
  sleep 0.2
  x key --clearmodifiers ctrl+a || true
  x type --delay 30 35 || fail "could not type 35"
  x key --clearmodifiers Return || true
}
choose_multiply() {
  open_menu_at "$BLEND_X" "$BLEND_Y" "the blend list"
  # Normal, then Darken (the separator is passed over), then Multiply.
  x key --clearmodifiers Down Down Return || fail "could not choose in the blend list"
}

# LAYERS: the layer rows of the artwork's artwork.xml, one a line.
read_layers() {
  unzip -p "$1" artwork.xml >"$WORK/artwork.xml" 2>/dev/null || fail "no artwork.xml in $1"
  LAYERS=$(grep "<layer " "$WORK/artwork.xml" | sed "s/filename='[^']*'//") || true
  [ -n "$LAYERS" ] || fail "no layer rows in the artwork.xml of $1"
}

# Saves with Ctrl+S; the first time through the Save-as dialog.
save() {
  local before
  # The time of the last change to the nanosecond: a save within the same
  # second still shows.
  before=$(stat -c '%y %s' "$ARTWORK" 2>/dev/null || echo none)
  press_keys "$MAIN" ctrl+s
  if [ "$before" = none ]; then
    save_as_dialog_types "$ARTWORK"
  fi
  wait_saved "$ARTWORK" "| layers.vel |" "$before"
  close_popups
}

step "starting the program with a fresh home"
start_program first.log "| VelloraArtwork.vel |"
ARTWORK="$WORK/layers.vel"
save
read_layers "$ARTWORK"
FIRST_LAYERS=$LAYERS
log "first file: $(echo "$FIRST_LAYERS" | wc -l) layer(s)"

# The dock's controls, placed from the selected row of its list and the
# window's right and bottom edges the same at every fresh start.
RIGHT=$((WIN_X + WIN_W))
shot "$WORK/layers_start.png"
LAST_SHOT="$WORK/layers_start.png"
find_selected_row "$LAST_SHOT"
DOCK="330x$((WIN_Y + WIN_H - ROW_Y + 170))+$((RIGHT - 330))+$((ROW_Y - 160))"
EYE_X=$((RIGHT - 198))
LOCK_X=$((RIGHT - 146)) LOCK_Y=$((ROW_Y - 31))
OPACITY_X=$((RIGHT - 18)) OPACITY_Y=$((ROW_Y - 52))
BLEND_X=$((RIGHT - 80)) BLEND_Y=$((ROW_Y - 73))
BUTTONS_Y=$((WIN_Y + WIN_H - 14))
ADD_X=$((RIGHT - 88)) DUPLICATE_X=$((RIGHT - 64))
log "selected row at $ROW_Y, dock at $DOCK"

step "Add twice, Duplicate, opacity 35, Multiply, lock and eye on the Layers dock"
dock_step "add" click_at "$ADD_X" "$BUTTONS_Y"
dock_step "add again" click_at "$ADD_X" "$BUTTONS_Y"
dock_step "duplicate" click_at "$DUPLICATE_X" "$BUTTONS_Y"
dock_step "opacity 35" type_opacity
dock_step "multiply" choose_multiply
dock_step "lock" click_at "$LOCK_X" "$LOCK_Y"
dock_step "eye" click_at "$EYE_X" "$ROW_Y"

step "saving with Ctrl+S and reading the layers back"
save
read_layers "$ARTWORK"
echo "$LAYERS" >"$WORK/changed_layers.txt"
(($(echo "$LAYERS" | wc -l) == 4)) || fail "the file holds $(echo "$LAYERS" | wc -l) layers, not 4: $LAYERS"
for want in "name='Layer [0-9]*'" "name='[^']* copy (1)'" "opacity='0.35'" "blending_mode='MULTIPLY'" "locked='1'" "visibility='0'"; do
  grep -q "$want" <<<"$LAYERS" || fail "no layer row with $want in artwork.xml: $LAYERS"
done
(($(grep -c "name='Layer [0-9]*'" <<<"$LAYERS") >= 3)) || fail "not three \"Layer n\" rows: $LAYERS"
log "artwork.xml has the new rows, the copy, 0.35, MULTIPLY, locked and hidden"

step "Ctrl+Z for each undoable step, then saving again"
for what in multiply opacity duplicate add add; do
  dock_step "undo $what" press_keys "$MAIN" ctrl+z
done
save
read_layers "$ARTWORK"
[ "$LAYERS" = "$FIRST_LAYERS" ] || fail "after undoing, the layers differ from the first file's: $LAYERS (first: $FIRST_LAYERS)"
log "after undoing the file holds the first file's layers"

press_keys "$MAIN" ctrl+w
wait_for_exit 30 "Ctrl+W"
log "PASS in $((SECONDS - START_SECONDS)) s"
[ -n "$TEMPORARY_WORK" ] && rm -rf "$TEMPORARY_WORK"
exit 0

#!/usr/bin/env bash
# Drives the Tools and Properties panels of the real program from outside on
# a virtual display: each of the fifteen tool buttons checks its tool and
# shows its frame; the Tools dock at about 190, 300 and 430 pixels wide
# stacks its buttons in a column, keeps two rows, then lays one row; a Size
# doubled in Properties makes the next stroke wider in the saved canvas.png;
# Reset to Default puts the Size back; a click on a texture tile chooses it;
# quitting stores the tool and the tile in the settings.
#
# Usage: tools_properties.sh PROGRAM [WORK_DIR]
# Needs Xvfb, xdotool, ImageMagick and unzip.
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=200

SCRIPT=$(readlink -f "$0")
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [WORK_DIR]" >&2
  exit 2
fi
E2E_TOOLS=unzip
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"

# Places of the Properties panel at a fresh start, from the window's corner:
# its title bar's menu button, the Size box of the paint media's frames and
# the first row of texture tiles below the rows of the watercolour frame.
MENU_X=185 MENU_Y=203
SIZE_X=182 SIZE_Y=239
# The fifth tile (the user's picture) starts the second row of three.
TILE_X=76 TILE_Y=432

# The Tools panel's buttons, and the title of Properties.
TOOLS_REGION() { echo "200x130+$((WIN_X + 2))+$((WIN_Y + 50))"; }
TITLE_REGION() { echo "120x18+$((WIN_X + 30))+$((WIN_Y + 194))"; }

step "starting the program with a fresh home"
start_program first.log "| VelloraArtwork.vel |"

step "a picture of the user's among the brush textures"
BRUSHES=$(dirname "$(find "$HOME" -name brush_texture_01.png -path "*Brushes*" | head -n 1)")
[ -d "$BRUSHES" ] || fail "no Brushes folder in the fresh home"
convert -size 96x96 pattern:checkerboard "$BRUSHES/zz_user_grain.png" || fail "could not make a picture"

step "each tool button checks its tool and shows its frame"
numbered_shot "before tools"
LAST_SHOT=$SHOT
for name in Acrylic Pastel Pencil "Ink Pen" Marker Airbrush Eraser Blend Smudge Water Dry Blow "Pick Color" Transform Watercolor; do
  before=$LAST_SHOT
  select_tool "$name"
  # The title of Properties names the tool: the title bar changes with it
  # (Pick Color and Transform have frames of their own).
  wait_for_screen 20 "Properties titled $name" region_differs "$(TITLE_REGION)" "$before" "$(TITLE_REGION)" more 19
  LAST_SHOT=$SHOT
  if [ "$name" = Transform ]; then
    # The layer's transform box opened on the canvas: closed unchanged
    # (the program takes the key before the next click).
    press_keys "$MAIN" Escape
  fi
done
log "all fifteen buttons checked their tools"

step "a texture tile chosen in Properties"
numbered_shot "tiles before"
tiles_before=$SHOT
TILE="46x46+$((WIN_X + TILE_X - 23))+$((WIN_Y + TILE_Y - 23))"
x mousemove $((WIN_X + TILE_X)) $((WIN_Y + TILE_Y)) sleep 0.1 click 1 || fail "could not click the tile"
rest_pointer
wait_for_screen 20 "tile chosen" region_differs "$TILE" "$tiles_before" "$TILE" more 29
LAST_SHOT=$SHOT

step "a stroke, the Size doubled, a second stroke, Reset to Default"
select_tool Pastel
numbered_shot "size before"
size_before=$SHOT
SIZE_BOX="34x18+$((WIN_X + SIZE_X - 17))+$((WIN_Y + SIZE_Y - 9))"
stroke "Pastel at its size" 150 300 850 300
wait_until_still "$WORK/still1.png" 30
x mousemove $((WIN_X + SIZE_X)) $((WIN_Y + SIZE_Y)) sleep 0.1 click 1 || fail "could not click the Size box"
sleep 0.2
x key --clearmodifiers ctrl+a
# The pastel's size shows as 30.
x type --delay 20 "60"
x key Return
rest_pointer
wait_for_screen 20 "size doubled" region_differs "$SIZE_BOX" "$size_before" "$SIZE_BOX" more 9
LAST_SHOT=$SHOT
stroke "Pastel at twice its size" 150 700 850 700
wait_until_still "$WORK/still2.png" 30

step "saving with Ctrl+S through the Save-as dialog"
ARTWORK="$WORK/sizes.vel"
press_keys "$MAIN" ctrl+s
save_as_dialog_types "$ARTWORK"
wait_saved "$ARTWORK" "| sizes.vel |"
close_popups

step "the second stroke is wider in the saved canvas.png"
unzip -p "$ARTWORK" canvas.png >"$WORK/canvas.png" || fail "no canvas.png in $ARTWORK"
# The average number of painted rows per column across the middle of each
# stroke (the canvas is 1280 x 900; the strokes run at 300/1000 and 700/1000).
stroke_width() {
  convert "$WORK/canvas.png" -crop "$1" +repage -colorspace HSL -channel G -separate +channel \
    -threshold 25% -format "%[fx:mean*h]" info:
}
first=$(stroke_width 600x200+340+170)
second=$(stroke_width 600x200+340+530)
log "strokes $first and $second pixels wide"
awk -v a="$first" -v b="$second" 'BEGIN { exit !(a >= 2 && b >= 1.5 * a) }' ||
  fail "the stroke after the Size was doubled is not wider: $first then $second pixels"

step "Reset to Default in the title bar's menu"
open_menu_at $((WIN_X + MENU_X)) $((WIN_Y + MENU_Y)) "the Properties menu"
x key Down
x key Return
rest_pointer
wait_for_screen 20 "reset, the Size box at its first size" region_differs "$SIZE_BOX" "$size_before" "$SIZE_BOX" fewer 6
LAST_SHOT=$SHOT

step "the Tools dock at about 190, 300 and 430 pixels wide"
# The separator right of the left docks: dragged to give the panel a width.
drag_separator() {
  read_window_geometry "$MAIN" || fail "the main window is gone"
  x mousemove $((WIN_X + SEPARATOR)) $((WIN_Y + 400)) sleep 0.1 mousedown 1 sleep 0.1 \
    mousemove $((WIN_X + SEPARATOR + $1 / 2)) $((WIN_Y + 400)) sleep 0.1 \
    mousemove $((WIN_X + $1 + SEPARATOR)) $((WIN_Y + 400)) sleep 0.1 mouseup 1 || fail "could not drag the separator"
  SEPARATOR=$((SEPARATOR + $1))
  x mousemove $((WIN_X + 600)) $((WIN_Y + 40))
  sleep 0.5
  tools_shot_when_still "$2"
}
# A loaded machine lays the panel out late (after a drag, and after the
# reset before the first width): a shot counts once the panel holds still
# for half a second.
tools_shot_when_still() {
  numbered_shot "tools $1"
  local region deadline
  deadline=$(deadline_after 15)
  region=$(TOOLS_REGION)
  while :; do
    sleep 0.5
    shot "$WORK/tools_still.png"
    count_differing "$SHOT" "$region" "$WORK/tools_still.png" "$region"
    ((DIFF == 0)) && break
    log "  the Tools panel still changes ($DIFF pixels)"
    mv "$WORK/tools_still.png" "$SHOT"
    ((SECONDS < deadline)) || fail "the Tools panel still changed 15 s after it was shot for \"$1\""
  done
}
# A drag the panel must answer with another arrangement than the one shot
# before it. A loaded machine can lose the drag's press: one that changed
# nothing is dragged again from where the separator still is.
drag_separator_to_rearrange() {
  local before=$3 deadline
  drag_separator "$1" "$2"
  count_differing "$before" "$(TOOLS_REGION)" "$SHOT" "$(TOOLS_REGION)"
  ((DIFF == 0)) || return 0
  # A late layout first, before the drag counts as lost.
  deadline=$(deadline_after 5)
  while ((SECONDS < deadline)); do
    sleep 0.5
    shot "$WORK/tools_late.png"
    count_differing "$before" "$(TOOLS_REGION)" "$WORK/tools_late.png" "$(TOOLS_REGION)"
    if ((DIFF > 0)); then
      tools_shot_when_still "$2"
      return 0
    fi
  done
  log "  the Tools panel did not change: the separator dragged again"
  SEPARATOR=$((SEPARATOR - $1))
  drag_separator "$1" "$2"
}
SEPARATOR=204
tools_shot_when_still "two rows"
two_rows=$SHOT
drag_separator_to_rearrange -12 column "$two_rows"
column=$SHOT
drag_separator 108 "two rows wider"
wider=$SHOT
drag_separator_to_rearrange 130 row "$wider"
row=$SHOT
REGION=$(TOOLS_REGION)
count_differing "$two_rows" "$REGION" "$column" "$REGION"
((DIFF >= 2000)) || fail "the Tools panel kept its two rows below 196 pixels ($DIFF pixels changed)"
count_differing "$two_rows" "$REGION" "$wider" "$REGION" 3
((DIFF <= 300)) || fail "the Tools panel changed its arrangement at about 300 pixels ($DIFF pixels changed)"
count_differing "$wider" "$REGION" "$row" "$REGION"
((DIFF >= 2000)) || fail "the Tools panel kept two rows at about 430 pixels ($DIFF pixels changed)"

step "quitting stores the tool and the chosen tile"
press_keys "$MAIN" ctrl+w
# The artwork changed since it was saved? Not here: nothing painted since.
wait_for_exit 30 "Ctrl+W"
CONF=$(find "$XDG_CONFIG_HOME" -name Vellora.conf | head -n 1)
[ -f "$CONF" ] || fail "no Vellora.conf after quitting"
awk '/^\[/ { group = $0 } group == "[tools]" && /^selected_tool_id=11$/ { found = 1 } END { exit !found }' "$CONF" ||
  fail "tools/selected_tool_id is not the pastel's 11 in $CONF: $(grep -n selected_tool_id "$CONF" || true)"
grep -q "FRAME_AQUARELLE_PAINT_WATERCOLOR.*listBrushPresets=4" "$CONF" ||
  fail "the watercolour frame's chosen tile is not stored: $(grep -n listBrushPresets "$CONF" | head -n 3 || true)"
log "stored: $(grep -h selected_tool_id "$CONF"), the watercolour tile 4"

log "PASS in $((SECONDS - START_SECONDS)) s"
[ -z "$TEMPORARY_WORK" ] || rm -rf "$TEMPORARY_WORK"

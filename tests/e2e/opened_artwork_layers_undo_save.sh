#!/usr/bin/env bash
# Drives the real program from outside on a virtual X display: a fresh start
# adds two layers on the Layers dock and saves the three-layer artwork with
# Ctrl+S; the artwork is opened again from the command line. The Layers dock
# then lists three rows with the saved current one highlighted; each row is
# clicked in turn and painted on, and hiding that row's layer with its eye
# takes the stroke away. Ctrl+Z brings the canvas back to the screenshot
# before the last stroke, Ctrl+Shift+Z brings the stroke back. With the
# transform frame open (Ctrl+T), Ctrl+S saves: every layer picture of the
# file holds its layer's stroke, and the canvas picture all three.
#
# Usage: opened_artwork_layers_undo_save.sh PROGRAM [WORK_DIR]
# WORK_DIR as in paint_save_reopen.sh. Needs Xvfb, xdotool, ImageMagick and
# unzip.
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=240

SCRIPT=$(readlink -f "$0")
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [WORK_DIR]" >&2
  exit 2
fi
E2E_TOOLS=unzip
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"

# The layer list of the Layers dock, from a screenshot: LIST_TOP and
# LIST_BOTTOM, the list's frame lines (the darkest grey) down the name
# column; ROW_YS, the screen heights of its rows' eyes (each a run of light
# pixels down the eye column); SELECTED, the indices of the rows whose name
# cell is highlighted blue.
read_layer_list() {
  local picture=$1 right=$((WIN_X + WIN_W))
  local column
  column=$(convert "$picture" -crop "1x${WIN_H}+$((right - 70))+${WIN_Y}" +repage -depth 8 txt:- |
    sed -n 's/^0,\([0-9]*\): (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p') ||
    fail "could not read the layer list in $picture"
  # The list is the last pair of frame lines above the canvas row and the
  # buttons.
  read -r LIST_TOP LIST_BOTTOM < <(awk -v h="$WIN_H" '$1 > h / 2 && $1 < h - 60 && $2 == 26 && $3 == 26 && $4 == 26 { print $1 }' <<<"$column" |
    awk '{ top = bottom; bottom = $1 } END { print top + 0, bottom + 0 }')
  ((LIST_BOTTOM > LIST_TOP + 20)) || fail "no layer list on the Layers dock in $picture"
  ROW_YS=()
  local y
  for y in $(convert "$picture" -crop "1x$((LIST_BOTTOM - LIST_TOP - 1))+$((right - 198))+$((WIN_Y + LIST_TOP + 1))" +repage \
    -depth 8 txt:- | sed -n 's/^0,\([0-9]*\): (\([0-9]*\),.*/\1 \2/p' |
    awk '$2 > 150 { if (run == 0) start = $1; run++; next } { if (run >= 3) print start + int(run / 2); run = 0 }'); do
    ROW_YS+=($((WIN_Y + LIST_TOP + 1 + y)))
  done
  SELECTED=()
  local i colour red blue
  for i in "${!ROW_YS[@]}"; do
    colour=$(convert "$picture" -crop "1x1+$((right - 70))+$((ROW_YS[i] - 12))" +repage -format "%[fx:int(255*r)] %[fx:int(255*b)]" info:)
    read -r red blue <<<"$colour"
    ((red < 100 && blue > 180)) && SELECTED+=("$i")
  done
  return 0
}

# PAINTED_AT: the coloured pixels of a picture's region (WxH+X+Y), flattened
# on white (the layer pictures are transparent where nothing is painted).
painted_in() {
  PAINTED_AT=$(convert "$1[$2]" -background white -flatten -colorspace HSL -channel G -separate +channel \
    -threshold 25% -format "%[fx:round(mean*w*h)]" info:) || fail "could not read $1"
}

# The stroke of row i, in thousandths of the paper, and the screen region
# around it (AROUND) and the artwork region (ART, pixels of the 1280 x 900
# artwork) it covers.
STROKE_X=(150 450 750)
stroke_points() {
  local x=${STROKE_X[$1]}
  POINTS=("$x" 250 $((x + 150)) 250 $((x + 150)) 400)
  paper_point "$x" 250
  local left=$PX top=$PY
  paper_point $((x + 150)) 400
  AROUND="$((PX - left + 60))x$((PY - top + 60))+$((left - 30))+$((top - 30))"
  ART="$((200 * 1280 / 1000))x$((200 * 900 / 1000))+$(((x - 25) * 1280 / 1000))+$((225 * 900 / 1000))"
}

# Waits up to 30 s until the coloured pixels around row i's stroke are at
# least (ge) or at most (le) the bound, taking screenshots.
wait_painted() {
  local row=$1 op=$2 bound=$3 what=$4 deadline=$(deadline_after 30)
  stroke_points "$row"
  while :; do
    rest_pointer
    numbered_shot "$what"
    painted_in "$SHOT" "$AROUND"
    if [ "$op" = ge ]; then
      ((PAINTED_AT >= bound)) && break
    else
      ((PAINTED_AT <= bound)) && break
    fi
    ((SECONDS < deadline)) || fail "$what: $PAINTED_AT coloured pixels around the stroke (wanted $op $bound)"
    sleep 0.5
  done
  log "  $what: $PAINTED_AT coloured pixels around the stroke"
  LAST_SHOT=$SHOT
}

step "a fresh start adds two layers and saves the three-layer artwork"
start_program first.log "| VelloraArtwork.vel |"
RIGHT=$((WIN_X + WIN_W))
ADD_X=$((RIGHT - 88)) BUTTONS_Y=$((WIN_Y + WIN_H - 14))
for n in 2 3; do
  x mousemove "$ADD_X" "$BUTTONS_Y" sleep 0.1 click 1 || fail "could not click Add"
  deadline=$(deadline_after 20)
  while :; do
    sleep 0.5
    numbered_shot "added layer $n"
    read_layer_list "$SHOT"
    ((${#ROW_YS[@]} == n)) && break
    ((SECONDS < deadline)) || fail "the list shows ${#ROW_YS[@]} rows, not $n, after Add"
  done
done
ARTWORK="$WORK/three.vel"
press_keys "$MAIN" ctrl+s
save_as_dialog_types "$ARTWORK"
wait_saved "$ARTWORK" "| three.vel |"
unzip -p "$ARTWORK" artwork.xml >"$WORK/first.xml" || fail "no artwork.xml in $ARTWORK"
(($(grep -c "<layer " "$WORK/first.xml") == 3)) || fail "the file holds not three layers: $(cat "$WORK/first.xml")"
ACTIVE=$(sed -n "s/.*<layers active_pos='\([0-9]*\)'.*/\1/p" "$WORK/first.xml")
[ -n "$ACTIVE" ] || fail "no active_pos in artwork.xml"
press_keys "$MAIN" ctrl+w
wait_for_exit 30 "Ctrl+W"

step "the opened artwork lists three rows, the saved current one highlighted"
start_program second.log "| three.vel |" "$ARTWORK"
deadline=$(deadline_after 20)
while :; do
  numbered_shot "opened"
  read_layer_list "$SHOT"
  ((${#ROW_YS[@]} == 3)) && [ "${SELECTED[*]}" = "$ACTIVE" ] && break
  ((SECONDS < deadline)) ||
    fail "the opened artwork lists ${#ROW_YS[@]} rows (wanted 3), highlighted \"${SELECTED[*]}\" (wanted $ACTIVE)"
  sleep 0.5
done
ROWS=("${ROW_YS[@]}")
log "rows at ${ROWS[*]}, row $ACTIVE highlighted"
LAST_SHOT=$SHOT

step "each row clicked in turn takes the stroke; hiding its layer takes it away"
for row in 0 1 2; do
  x mousemove $((RIGHT - 117)) "${ROWS[row]}" sleep 0.1 click 1 || fail "could not click row $row"
  deadline=$(deadline_after 20)
  while :; do
    sleep 0.4
    numbered_shot "row $row clicked"
    read_layer_list "$SHOT"
    [ "${SELECTED[*]}" = "$row" ] && break
    ((SECONDS < deadline)) || fail "clicking row $row highlighted \"${SELECTED[*]}\""
  done
  # Choosing another layer dries the one left; the canvas then holds still.
  wait_until_still "$WORK/before_$row.png" 30 2
  stroke_points "$row"
  stroke "row $row" "${POINTS[@]}"
  wait_painted "$row" ge 300 "row $row painted"
  PAINTED_WITH=$PAINTED_AT
  x mousemove $((RIGHT - 198)) "${ROWS[row]}" sleep 0.1 click 1 || fail "could not click the eye of row $row"
  wait_painted "$row" le 20 "row $row hidden"
  x mousemove $((RIGHT - 198)) "${ROWS[row]}" sleep 0.1 click 1 || fail "could not click the eye of row $row"
  wait_painted "$row" ge $((PAINTED_WITH / 2)) "row $row shown"
done

step "Ctrl+Z takes the last stroke back to the canvas before it, Ctrl+Shift+Z brings it again"
# The stroke's paint may still flow: the step taken back is the whole stroke
# whatever the water did since.
press_keys "$MAIN" ctrl+z
deadline=$(deadline_after 30)
while :; do
  sleep 0.5
  rest_pointer
  numbered_shot "undone"
  count_differing "$WORK/before_2.png" "$PAPER" "$SHOT" "$PAPER" 3
  ((DIFF <= 30)) && break
  ((SECONDS < deadline)) || fail "after Ctrl+Z $DIFF pixels of the paper differ from the screenshot before the stroke"
done
log "  after Ctrl+Z $DIFF pixels differ from the canvas before the stroke"
press_keys "$MAIN" ctrl+shift+z
wait_painted 2 ge $((PAINTED_WITH * 9 / 10)) "redone"

step "Ctrl+S with the transform frame open saves every layer with its stroke"
BEFORE_SAVE=$(stat -c '%y %s' "$ARTWORK")
press_keys "$MAIN" ctrl+t
# The Ok/Cancel bar at the canvas area's bottom centre.
cx=$(((WIN_X + CANVAS_LEFT + WIN_X + WIN_W - 190) / 2)) by=$((WIN_Y + WIN_H - CANVAS_BELOW - 40))
BAR="160x34+$((cx - 80))+$by"
deadline=$(deadline_after 20)
until numbered_shot "transform open" && count_differing "$LAST_SHOT" "$BAR" "$SHOT" "$BAR" 10 && ((DIFF > 200)); do
  ((SECONDS < deadline)) || fail "no Ok/Cancel bar at the bottom centre within 20 s of Ctrl+T"
  sleep 0.4
done
press_keys "$MAIN" ctrl+s
wait_saved "$ARTWORK" "| three.vel |" "$BEFORE_SAVE"
mkdir -p "$WORK/saved"
unzip -o -q "$ARTWORK" -d "$WORK/saved" || fail "could not unzip $ARTWORK"
for row in 0 1 2; do
  stroke_points "$row"
  painted_in "$WORK/saved/layer$row.png" "$ART"
  ((PAINTED_AT >= 500)) || fail "layer$row.png holds $PAINTED_AT coloured pixels where row $row was painted"
  log "  layer$row.png: $PAINTED_AT coloured pixels at its stroke"
  painted_in "$WORK/saved/canvas.png" "$ART"
  ((PAINTED_AT >= 500)) || fail "canvas.png holds $PAINTED_AT coloured pixels where row $row was painted"
done
log "every layer picture and the canvas picture hold the strokes"

press_keys "$MAIN" Escape
press_keys "$MAIN" ctrl+w
wait_for_exit 30 "Ctrl+W"
log "PASS in $((SECONDS - START_SECONDS)) s"
[ -n "$TEMPORARY_WORK" ] && rm -rf "$TEMPORARY_WORK"
exit 0

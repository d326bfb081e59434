#!/usr/bin/env bash
# Drives the real program from outside on a virtual X display: the Color
# dock's title-bar menu shows the sliders and switches them to RGB, the
# three boxes get 200, 30 and 30 typed in, a stroke is painted and saved with
# Ctrl+S; the saved canvas.png shows the stroke in red, and after quitting
# the settings file holds the colour panel's four keys.
#
# Usage: color_sliders_rgb_stroke.sh PROGRAM [WORK_DIR]
# WORK_DIR as in paint_save_reopen.sh. Needs Xvfb, xdotool, ImageMagick and
# unzip.
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=120

SCRIPT=$(readlink -f "$0")
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [WORK_DIR]" >&2
  exit 2
fi
E2E_TOOLS=unzip
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"

# REDDISH: how far red stands above the larger of green and blue (0..255)
# in the region of the picture, and COLOURED the region's pixels in colour.
reddish() {
  local picture=$1 region=${2:-}
  local lines
  # One line for the mask of coloured pixels, one for the picture masked by
  # it: sums of red, green and blue.
  lines=$(convert "$picture${region:+[$region]}" +repage \
    \( +clone -colorspace HSL -channel G -separate +channel -threshold 25% \) \
    \( -clone 0 -clone 1 -compose Multiply -composite \) -delete 0 \
    -format "%[fx:mean.r*w*h] %[fx:mean.g*w*h] %[fx:mean.b*w*h]\n" info:) || fail "could not read $picture"
  read -r COLOURED REDDISH <<<"$(awk 'NR == 1 { c = $1 } NR == 2 { r = $1; m = $2 > $3 ? $2 : $3 }
    END { printf "%.0f %d", c, (c > 0 ? 255 * (r - m) / c : 0) }' <<<"$lines")"
}

step "starting the program with a fresh home"
start_program first.log "| VelloraArtwork.vel |"
# RUNS: the runs of one colour down a column of a picture from the given
# height, one "top bottom" a line, at least the given length.
column_runs() {
  local picture=$1 column=$2 top=$3 height=$4 colour=$5 least=$6
  RUNS=$(convert "$picture" -crop "1x${height}+${column}+${top}" +repage -depth 8 txt:- |
    awk -v colour="$colour" -v least="$least" -v top="$top" -F'[,: ]+' 'NR > 1 {
        if (index($0, colour)) { if (run == 0) first = $2; run++ } else { if (run >= least) print top + first, top + first + run - 1; run = 0 } }
      END { if (run >= least) print top + first, top + first + run - 1 }') || fail "could not read $picture"
}

# The Color dock lies under the Navigator at the right, its swatch of the
# current colour (blue at a fresh start) at its top left and the menu button
# at the right end of the title bar just above it.
numbered_shot "the docks at the start"
column_runs "$SHOT" $((WIN_X + WIN_W - 197)) "$WIN_Y" "$WIN_H" "#1765B3" 20
SWATCH_TOP=${RUNS%% *}
[ -n "$SWATCH_TOP" ] || fail "no blue swatch of the current colour in the Color dock (see $SHOT)"
MENU_X=$((WIN_X + WIN_W - 19))
column_runs "$SHOT" "$MENU_X" "$WIN_Y" $((SWATCH_TOP - WIN_Y)) "#404040" 15
MENU_RUN=$(tail -n 1 <<<"$RUNS")
[ -n "$MENU_RUN" ] || fail "no menu button above the Color dock's swatch at $SWATCH_TOP (see $SHOT)"
MENU_Y=$(((${MENU_RUN% *} + ${MENU_RUN#* }) / 2))
log "the Color dock's swatch from $SWATCH_TOP, its menu button at $MENU_X,$MENU_Y"
BOXES_X=$((WIN_X + WIN_W - 22))
SWATCH="10x10+$((WIN_X + WIN_W - 197))+$((SWATCH_TOP + 15))"

# Opens the dock's menu and picks its entry by the keyboard: the number of
# Down presses from the top, separators and disabled entries skipped.
menu_entry() {
  local downs=$1 name=$2
  open_menu_at "$MENU_X" "$MENU_Y" "the Color dock's menu"
  local keys=()
  for _ in $(seq 1 "$downs"); do keys+=(Down); done
  x key "${keys[@]}" Return || fail "could not choose $name"
  wait_until 10 "the menu closed after choosing $name" main_window_alone
}

step "the title-bar menu: Sliders, then RGB"
numbered_shot "before the menu"
BEFORE=$SHOT
menu_entry 3 Sliders
menu_entry 5 RGB
# The sliders take room from the selector: the dock shows another picture.
SELECTOR="250x160+$((WIN_X + WIN_W - 255))+${SWATCH_TOP}"
wait_for_screen 20 "sliders in RGB" region_differs "$SELECTOR" "$BEFORE" "$SELECTOR" more 500

step "typing 200, 30, 30 into the three boxes"
# The boxes of R, G and B: the first three dark runs a box high down their
# right ends below the swatch, in the screenshot with the sliders.
column_runs "$SHOT" $((WIN_X + WIN_W - 10)) "$SWATCH_TOP" $((WIN_Y + WIN_H - SWATCH_TOP)) "#262626" 18
mapfile -t BOXES < <(head -n 3 <<<"$RUNS")
((${#BOXES[@]} == 3)) || fail "not three value boxes below the Color dock's swatch (runs: ${RUNS//$'\n'/, }, see $SHOT)"
log "the value boxes at ${BOXES[*]}"
i=0
for value in 200 30 30; do
  y=$(((${BOXES[$i]% *} + ${BOXES[$i]#* }) / 2))
  x mousemove "$BOXES_X" "$y" sleep 0.1 click 1 || fail "could not click the box at $BOXES_X,$y"
  sleep 0.3
  x key --clearmodifiers ctrl+a || true
  x type --delay 20 -- "$value" || fail "could not type $value"
  x key --clearmodifiers Return || fail "could not press Return"
  i=$((i + 1))
done
rest_pointer
numbered_shot "colour typed"
reddish "$SHOT" "$SWATCH"
((REDDISH >= 120)) || fail "the colour swatch is not red after typing the values (red above the rest by $REDDISH)"
LAST_SHOT=$SHOT

step "painting a stroke with the ink pen"
select_tool "Ink Pen"
stroke "Ink Pen" 150 300 400 350 650 450 850 420

step "saving with Ctrl+S"
ARTWORK="$WORK/red.vel"
press_keys "$MAIN" ctrl+s
save_as_dialog_types "$ARTWORK"
deadline=$(deadline_after 30)
until [ -s "$ARTWORK" ] && [[ $(window_title "$MAIN") == *"| red.vel |"* ]]; do
  ((SECONDS < deadline)) || fail "the artwork was not written to $ARTWORK within 30 s (windows: $(window_titles)); $(save_astray)"
  sleep 0.3
done

step "the saved canvas.png shows the stroke in red"
unzip -o -q "$ARTWORK" canvas.png -d "$WORK/saved" || fail "no canvas.png in $ARTWORK"
reddish "$WORK/saved/canvas.png"
log "  $COLOURED pixels in colour, red above green and blue by $REDDISH on average"
((COLOURED >= 500)) || fail "the saved canvas shows only $COLOURED pixels of paint"
((REDDISH >= 40)) || fail "the stroke's pixels are not reddish: red above green and blue by only $REDDISH"

step "quitting with Ctrl+W"
close_popups
press_keys "$MAIN" ctrl+w
wait_for_exit 30 "Ctrl+W"

step "the colour panel's keys in Vellora.conf"
CONF=$(find "$XDG_CONFIG_HOME" -name Vellora.conf | head -n 1)
[ -n "$CONF" ] || fail "no Vellora.conf under $XDG_CONFIG_HOME"
for key in color_selector_type=2 button_rgb_hsl=1 radio_button_mode=0 visible_sliders=1; do
  awk -v key="$key" '/^\[/ { group = $0 } group == "[palette]" && $0 == key { found = 1 } END { exit !found }' \
    "$CONF" || fail "no \"$key\" in the [palette] group of $CONF"
done
log "[palette] holds the four keys"

log "PASS in $((SECONDS - START_SECONDS)) s"
[ -z "$TEMPORARY_WORK" ] || rm -rf "$TEMPORARY_WORK"

#!/usr/bin/env bash
# Drives the real program from outside on a virtual X display: Window > Tilt
# brings the Tilt panel in front of the Navigator; a wet blob painted
# untilted keeps its place, a drag in the panel from beside its centre button
# past its rim to the right tilts the sheet, and a blob painted then runs to
# the right. Ctrl+Z brings the panel's indicator back to untilted, Ctrl+Shift+Z
# tilts again; after quitting, Vellora.conf holds the tilt, and a restart
# shows the panel tilted.
#
# Usage: tilt_panel.sh PROGRAM [WORK_DIR]
# WORK_DIR as in paint_save_reopen.sh. Needs Xvfb, xdotool and ImageMagick.
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=150

SCRIPT=$(readlink -f "$0")
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [WORK_DIR]" >&2
  exit 2
fi
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"

# The right docks' column, where the Navigator and the Tilt panel share a place.
right_docks() { echo "300x130+$((WIN_X + WIN_W - 300))+$((WIN_Y + 20))"; }

# BLUE: the bounding box (WxH+X+Y, screen pixels) of the panel's blue, the
# centre button and the tilt line drawn in the mouse colour; empty for none.
find_blue() {
  local picture=$1 region box
  region=$(right_docks)
  box=$(convert "$picture[$region]" +repage -fuzz 6% -fill "#ff00ff" -opaque "#3796df" -fill black +opaque "#ff00ff" \
    -fill white -opaque "#ff00ff" -format "%@ %[fx:round(mean*w*h)]" info: 2>/dev/null) || box=""
  BLUE="" BLUE_COUNT=${box##* }
  box=${box%% *}
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
  ((BASH_REMATCH[1] >= 4 && BASH_REMATCH[1] < 300)) || return 0
  [[ $region =~ \+([0-9]+)\+([0-9]+)$ ]]
  local ox=${BASH_REMATCH[1]} oy=${BASH_REMATCH[2]}
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]
  BLUE="${BASH_REMATCH[1]}x${BASH_REMATCH[2]}+$((ox + BASH_REMATCH[3]))+$((oy + BASH_REMATCH[4]))"
  BLUE_W=${BASH_REMATCH[1]} BLUE_H=${BASH_REMATCH[2]}
}
# The checks for wait_for_screen: the round centre button alone (the
# Navigator's sliders are blue too, but thin: they fill little of their
# box), as wide as at first, or the button with a tilt line at its right
# (wider by 8 or more).
blue_button_shown() {
  find_blue "$1"
  SEEN="blue at ${BLUE:-nowhere} ($BLUE_COUNT pixels)"
  [ -n "$BLUE" ] && ((BLUE_W <= 40 && BLUE_W - BLUE_H <= 3 && BLUE_H - BLUE_W <= 3 && BLUE_COUNT * 2 >= BLUE_W * BLUE_H))
}
blue_width_is() {
  find_blue "$1"
  SEEN="blue at ${BLUE:-nowhere}"
  [ -n "$BLUE" ] && ((BLUE_W >= $2 - 2 && BLUE_W <= $2 + 2))
}
blue_tilted_right() {
  find_blue "$1"
  SEEN="blue at ${BLUE:-nowhere}"
  [ -n "$BLUE" ] && ((BLUE_W >= BUTTON_W + 8))
}

# OFFSET: how far right of X the centroid of the pixels that differ between
# the two pictures lies in the region, and CHANGED their number.
changed_centroid() {
  local before=$1 after=$2 region=$3 x=$4 line
  [[ $region =~ \+([0-9]+)\+([0-9]+)$ ]] || fail "bad region $region"
  local ox=${BASH_REMATCH[1]}
  line=$(convert "$before[$region]" "$after[$region]" +repage -compose difference -composite -colorspace gray \
    -threshold 4% -depth 8 txt:- | awk -F'[,:]' '/#FFFFFF/ { sx += $1; n++ } END { printf "%.1f %d", n ? sx / n : 0, n }') ||
    fail "could not compare $before and $after"
  read -r OFFSET CHANGED <<<"$line"
  OFFSET=$(awk -v c="$OFFSET" -v o="$ox" -v x="$x" 'BEGIN { printf "%.1f", c + o - x }')
}
# The check that blob B's changed pixels lie further right than blob A's.
runs_further_right() {
  changed_centroid "$B_BEFORE" "$1" "$B_REGION" "$B_X"
  SEEN="blob B's changes ($CHANGED pixels) $OFFSET px right of its centre, blob A's $A_OFFSET"
  ((CHANGED >= 100)) && awk -v b="$OFFSET" -v a="$A_OFFSET" 'BEGIN { exit !(b >= a + 3) }'
}

menu_open() {
  SEEN="windows $(window_titles)"
  [ "$(program_windows | wc -l)" -ge 2 ]
}

# A small round blob of watercolour around the paper point (thousandths).
blob() {
  local cx=$1 cy=$2 label=$3
  stroke "$label" $((cx - 12)) "$cy" "$cx" $((cy - 20)) $((cx + 12)) "$cy" "$cx" $((cy + 20)) $((cx - 12)) "$cy" \
    "$cx" "$cy"
}

step "starting the program with a fresh home"
start_program first.log "| VelloraArtwork.vel |"

step "a blob painted untilted stays where it was painted"
paper_point 250 500
A_X=$PX A_REGION="260x260+$((PX - 130))+$((PY - 130))"
A_BEFORE=$LAST_SHOT
blob 250 500 "the untilted blob"
# The reference: where its paint stands after three seconds of flowing.
A_TIME=$((SECONDS + 3))
until ((SECONDS >= A_TIME)); do sleep 0.2; done
numbered_shot "untilted blob after 3 s"
changed_centroid "$A_BEFORE" "$SHOT" "$A_REGION" "$A_X"
A_OFFSET=$OFFSET
log "  $CHANGED pixels changed, their centroid $A_OFFSET px right of the blob's centre"
((CHANGED >= 100)) || fail "the untilted blob changed only $CHANGED pixels"

step "Window > Tilt brings the Tilt panel in front"
numbered_shot "before Window Tilt"
! blue_button_shown "$SHOT" || fail "the Tilt panel's button shows before the panel was asked for (at $BLUE)"
# The dock starts tabbed behind the Navigator, shown: its toggle hides it,
# and the next shows it in front.
for _ in 1 2; do
  press_keys "$MAIN" alt+w
  wait_until 10 "the Window menu" menu_open
  x key Down Down Down Down Down Return || fail "could not choose Tilt in the Window menu"
  wait_until 10 "the Window menu to close" main_window_alone
done
wait_for_screen 20 "the Tilt panel's centre button" blue_button_shown
BUTTON_W=$BLUE_W
[[ $BLUE =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]
CX=$((BASH_REMATCH[3] + BASH_REMATCH[1] / 2)) CY=$((BASH_REMATCH[4] + BASH_REMATCH[2] / 2))
log "  the button at $BLUE, the view's centre at $CX,$CY"

step "a drag from the centre past the rim to the right tilts the sheet"
x mousemove "$CX" "$CY" sleep 0.1 mousemove $((CX + 20)) "$CY" mousedown 1 || fail "could not press in the panel"
for dx in 40 80 120 160; do
  x sleep 0.05 mousemove $((CX + dx)) "$CY" || fail "could not drag in the panel"
done
x sleep 0.05 mouseup 1 || fail "could not release in the panel"
rest_pointer
wait_for_screen 20 "the tilt line to the right" blue_tilted_right
TILTED_W=$BLUE_W
log "  the indicator is $TILTED_W px wide"

step "Ctrl+Z brings the indicator back, Ctrl+Shift+Z tilts again"
press_keys "$MAIN" ctrl+z
wait_for_screen 20 "the indicator back to the button alone" blue_width_is "$BUTTON_W"
press_keys "$MAIN" ctrl+shift+z
wait_for_screen 20 "the indicator tilted again" blue_width_is "$TILTED_W"

step "a blob painted on the tilted sheet runs to the right"
paper_point 650 500
B_X=$PX B_REGION="320x260+$((PX - 130))+$((PY - 130))"
B_BEFORE=$SHOT
blob 650 500 "the tilted blob"
wait_for_screen 20 "the tilted blob's paint further right than the untilted one's" runs_further_right
log "  $CHANGED pixels changed, their centroid $OFFSET px right of the blob's centre (untilted: $A_OFFSET)"

step "saving, quitting: the tilt is in Vellora.conf"
ARTWORK="$WORK/tilted.vel"
press_keys "$MAIN" ctrl+s
save_as_dialog_types "$ARTWORK"
wait_saved "$ARTWORK" "| tilted.vel |"
press_keys "$MAIN" ctrl+w
wait_for_exit 30 "Ctrl+W"
CONF=$(find "$XDG_CONFIG_HOME" -name Vellora.conf | head -n 1)
[ -n "$CONF" ] || fail "no Vellora.conf under $XDG_CONFIG_HOME"
# The point is stored as Qt's variant of two big-endian doubles: x between
# 2^-8 and 2^-7 (0.0039 to 0.0078, the full tilt 0.005) begins with the bytes
# 3f 74 to 3f 7f, written "?t" to "?\x7f".
STORED=$(grep -F 'PanelTilt\tilt_view\tilt_current=' "$CONF" || true)
log "  ${STORED:-no tilt_current key}"
[[ $STORED == *'tilt_current=@Variant(\0\0\0\x1a?'[t-z]* ]] ||
  fail "no tilt to the right in the tilt_view keys of $CONF: $(grep -F tilt_view "$CONF" | tr '\n' ' ')"

step "a restart shows the panel tilted"
start_program second.log "| VelloraArtwork.vel |"
wait_for_screen 20 "the restarted panel's tilt line" blue_tilted_right
press_keys "$MAIN" ctrl+w
wait_for_exit 30 "Ctrl+W"

log "PASS in $((SECONDS - START_SECONDS)) s"
[ -z "$TEMPORARY_WORK" ] || rm -rf "$TEMPORARY_WORK"

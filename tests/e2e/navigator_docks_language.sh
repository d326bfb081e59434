#!/usr/bin/env bash
# Drives the real program from outside on a virtual X display: types a
# rotation and a zoom into the Navigator panel's boxes and checks the turned
# and enlarged canvas on screen, drags a stroke from the canvas into the left
# panels (they hide until the release, then the layout is back), and chooses
# a language from Help > Language with two catalogues installed (the choice
# is stored as "language=de" and announced).
#
# Usage: navigator_docks_language.sh PROGRAM CATALOGUES_DIR [WORK_DIR]
# CATALOGUES_DIR holds the lrelease-built test catalogues (de_3.lang,
# it.lang). WORK_DIR as in paint_save_reopen.sh.
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=150

SCRIPT=$(readlink -f "$0")
if [ $# -lt 2 ]; then
  echo "usage: $0 PROGRAM CATALOGUES_DIR [WORK_DIR]" >&2
  exit 2
fi
CATALOGUES=$(readlink -f "$2")
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${3:-}"

# The user data of this run, with two catalogues where the program looks.
export VELLORA_DATA_DIR="$HOME/data"
mkdir -p "$VELLORA_DATA_DIR/Languages"
cp "$CATALOGUES/de_3.lang" "$CATALOGUES/it.lang" "$VELLORA_DATA_DIR/Languages/" ||
  fail "no test catalogues in $CATALOGUES"

# BRIGHT: 1 when the screen point of the picture is light (paper), else 0.
bright() {
  BRIGHT=$(convert "$1" -crop "1x1+$2+$3" +repage -colorspace gray -format "%[fx:p{0,0}.intensity > 0.8 ? 1 : 0]" info:) ||
    fail "could not read $1"
}

# Types the text into the Navigator box at the window point, as a user does:
# a click, the digits, Return.
# A click gives the box the keyboard only in the window that has the
# display's keyboard (the first-start tutorial, closing, can leave it to no
# window), and keys typed before the box took it go elsewhere: the window
# gets the keyboard first, and the box must show its text cursor (or its
# focused look) before the typing.
type_into_box() {
  local bx=$1 by=$2 text=$3
  local region="40x16+$((bx - 20))+$((by - 8))" before="$WORK/box-before.png"
  x windowfocus --sync "$MAIN" || fail "could not give the keyboard to window $MAIN"
  x mousemove "$bx" "$by" || fail "could not move the pointer to the box at $bx,$by"
  shot "$before"
  x click 1 || fail "could not click the box at $bx,$by"
  wait_until 20 "the box at $bx,$by to take the keyboard" box_changed "$before" "$region"
  x key --clearmodifiers ctrl+a || true
  x type --delay 20 -- "$text" || fail "could not type $text"
  x key --clearmodifiers Return || fail "could not press Return"
  # The pointer off the controls, over the grey margin of the canvas.
  x mousemove $((WIN_X + 600)) $((WIN_Y + 40)) || true
}
box_changed() {
  shot "$WORK/box-now.png"
  count_differing "$1" "$2" "$WORK/box-now.png" "$2"
  SEEN="$DIFF pixels of the box changed"
  ((DIFF > 0))
}
bright_at() {
  bright "$1" "$2" "$3"
  SEEN="the point $2,$3 $( ((BRIGHT == 1)) && echo light || echo dark) in $1"
  ((BRIGHT == $4))
}

step "starting the program with a fresh home and two catalogues"
start_program first.log "| VelloraArtwork.vel |"
# The Navigator dock's boxes at the window's right edge: zoom, then rotation
# under it. How far down they sit depends on the room the docks below take;
# the zoom box's dark top border is the first one down their column.
BOX_X=$((WIN_X + WIN_W - 72))
ZOOM_TOP=$(convert "$WORK/start.png" -crop "1x200+$BOX_X+$((WIN_Y + 50))" +repage txt: |
  awk -v top=$((WIN_Y + 50)) 'NR > 1 && $3 == "#1A1A1A" && !found { print top + NR - 2; found = 1 }')
[ -n "$ZOOM_TOP" ] || fail "no Navigator box found down the column at x $BOX_X"
ZOOM_Y=$((ZOOM_TOP + 11))
ROTATION_Y=$((ZOOM_TOP + 35))
ROTATION_BOX="40x16+$((BOX_X - 20))+$((ROTATION_Y - 8))"
[[ $PAPER =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no paper region"
PAPER_TOP=${BASH_REMATCH[4]}
CORNER_X=$((BASH_REMATCH[3] + 6)) CORNER_Y=$((PAPER_TOP + 6))
bright "$WORK/start.png" "$CORNER_X" "$CORNER_Y"
((BRIGHT == 1)) || fail "the paper's corner at $CORNER_X,$CORNER_Y is not light at the start"

step "190 in the rotation box turns the canvas to -170 degrees"
type_into_box "$BOX_X" "$ROTATION_Y" 190
# Turned, the paper's old corner shows no paper.
wait_for_screen 20 "rotation 190" bright_at "$CORNER_X" "$CORNER_Y" 0
TURNED=$SHOT
# The box reads what typing -170 shows (apart from the text cursor, which
# blinks), and the canvas stays as it is: what must not change is looked at
# after a quiet while.
type_into_box "$BOX_X" "$ROTATION_Y" -170
sleep "$(scaled 1.5)"
numbered_shot "rotation -170"
count_differing "$TURNED" "$ROTATION_BOX" "$SHOT" "$ROTATION_BOX"
((DIFF <= 20)) || fail "the rotation box after 190 differs from its -170 in $DIFF pixels"
count_differing "$TURNED" "$PAPER" "$SHOT" "$PAPER"
((DIFF < 50)) || fail "typing -170 after 190 turned the canvas again ($DIFF pixels)"
count_differing "$WORK/start.png" "$ROTATION_BOX" "$SHOT" "$ROTATION_BOX"
((DIFF > 100)) || fail "the rotation box still reads as at the start"
type_into_box "$BOX_X" "$ROTATION_Y" 0
wait_for_screen 20 "rotation 0" bright_at "$CORNER_X" "$CORNER_Y" 1

step "315 in the zoom box enlarges the canvas past the view"
type_into_box "$BOX_X" "$ZOOM_Y" 315
# The grey margin above the paper at the start is paper now.
wait_for_screen 20 "zoom 315" bright_at $((WIN_X + 600)) $((PAPER_TOP - 20)) 1
ZOOMED=$SHOT

step "a stroke from the canvas into the left panels hides them until the release"
# The left docks alone, right up to the canvas area.
LEFT="195x130+$((WIN_X + 8))+$((WIN_Y + 40))"
RIGHT="170x60+$((WIN_X + WIN_W - 180))+$((WIN_Y + 190))"
x mousemove $((WIN_X + 600)) $((WIN_Y + 350)) sleep 0.2 mousedown 1 || fail "could not press on the canvas"
for k in 1 2 3 4 5 6 7 8 9 10; do
  x mousemove $((WIN_X + 600 - k * 48)) $((WIN_Y + 350 - k * 20)) sleep 0.05 || fail "could not drag"
done
# The left panels hide while the stroke is under them.
wait_for_screen 20 "dragged into the left panels" region_differs "$LEFT" "$ZOOMED" "$LEFT" more 5000 10
DRAGGED=$SHOT
count_differing "$ZOOMED" "$RIGHT" "$DRAGGED" "$RIGHT" 10
((DIFF < 200)) || fail "the right panels changed while the stroke was on the left ($DIFF pixels)"
x mouseup 1 || fail "could not release"
x mousemove $((WIN_X + 600)) $((WIN_Y + 40)) || true
wait_for_screen 20 "released, the left panels back as they were" region_differs "$LEFT" "$ZOOMED" "$LEFT" fewer 200 10

step "Help > Language lists the catalogues; choosing deutsch is stored and announced"
open_menu_at $((WIN_X + 263)) $((WIN_Y + 9)) "the Help menu"
x mousemove $((WIN_X + 290)) $((WIN_Y + 120)) sleep 0.3 mousemove $((WIN_X + 300)) $((WIN_Y + 125)) sleep 0.3 click 1 ||
  fail "could not open the Language submenu"
menus_open() {
  SEEN="windows $(window_titles)"
  [ "$(program_windows | wc -l)" -ge 3 ]
}
wait_until 20 "the Language submenu beside the Help menu" menus_open
numbered_shot "language menu"
x mousemove $((WIN_X + 480)) $((WIN_Y + 125)) sleep 0.2 mousemove $((WIN_X + 495)) $((WIN_Y + 148)) sleep 0.3 click 1 ||
  fail "could not choose deutsch"
deadline=$(deadline_after 20)
notice=""
while [ -z "$notice" ]; do
  ((SECONDS < deadline)) || fail "no \"Language changed\" box within 20 s (windows: $(window_titles))"
  sleep 0.3
  for id in $(program_windows | tail -n +2); do
    [[ $(window_title "$id") == "Language changed"* ]] && notice=$id
  done
done
press_keys "$notice" Return
language_stored() {
  conf=$(grep -rl "^language=" "$XDG_CONFIG_HOME" 2>/dev/null | head -n 1)
  SEEN="settings files: $(find "$XDG_CONFIG_HOME" -type f | tr '\n' ' ')"
  [ -n "$conf" ]
}
wait_until 20 "a settings file that holds a language" language_stored
awk '/^\[/{group=$0} /^language=/{print group" "$0}' "$conf" | grep -qx "\[General\] language=de" ||
  fail "the stored choice is not language=de under [General]: $(grep -n "language" "$conf")"
log "stored: $(grep "^language=" "$conf") in $conf"

log "PASS in $((SECONDS - START_SECONDS)) s"
stop_program
if [ -n "$TEMPORARY_WORK" ]; then
  rm -rf "$TEMPORARY_WORK"
fi

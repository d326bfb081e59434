#!/usr/bin/env bash
# Drives the real program from outside: a 1000 x 800 picture opened from the
# command line, Ctrl+T on its layer (the Ok/Cancel bar shows at the bottom
# centre of the canvas), a drag of 100 artwork pixels cancelled with Esc,
# then confirmed with Return and taken back with Ctrl+Z, and confirmed once
# more; File > Import (Ctrl+Shift+O) of a 4000 x 2000 picture named
# sea.view.png, placed fitted at (0, 150) 1000 x 500 and confirmed with
# Return; Ctrl+S. The saved artwork holds the layer "sea" and the picture's
# layer moved by 100 pixels.
#
# Usage: layer_transform_import.sh PROGRAM [WORK_DIR]
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=150
ARTWORK_RATIO=1000:800

SCRIPT=$(readlink -f "$0")
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM [WORK_DIR]" >&2; exit 2; }
E2E_TOOLS=unzip
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"

step "making the pictures"
# A white sheet with a black square at (200, 200)-(299, 299).
convert -size 1000x800 xc:white -fill black -draw "rectangle 200,200 299,299" "$WORK/base.png" ||
  fail "could not make base.png"
convert -size 4000x2000 xc:"#0000ff" "$WORK/sea.view.png" || fail "could not make sea.view.png"

step "starting the program with the picture"
start_program run.log "" "$WORK/base.png"

[[ $PAPER =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no paper region"
PW=${BASH_REMATCH[1]} PXO=${BASH_REMATCH[3]} PYO=${BASH_REMATCH[4]}
# Screen position of an artwork point.
at() { SX=$((PXO + $1 * PW / 1000)) SY=$((PYO + $2 * PW / 1000)); }
# The screen colour at an artwork point, as "r,g,b".
colour_at() {
  at "$2" "$3"
  COLOUR=$(convert "$1" -crop "1x1+$SX+$SY" +repage -format "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]" info:)
}
is_dark() { colour_at "$1" "$2" "$3"; [[ $COLOUR =~ ^([0-9]+),([0-9]+),([0-9]+)$ ]] && ((BASH_REMATCH[1] < 80)); }
drag_100() {
  at 250 250
  local sx=$SX sy=$SY dx=$((100 * PW / 1000))
  x mousemove "$sx" "$sy" sleep 0.1 mousedown 1 || fail "could not press"
  for i in 1 2 3 4 5; do x mousemove "$((sx + dx * i / 5))" "$sy" sleep 0.05 || true; done
  x mouseup 1 || fail "could not release"
  sleep 0.3
}
# Waits until the square is dark at artwork point (X, 250) and light at the
# other, then takes the screenshot SHOT.
wait_square() {
  local dark=$1 light=$2 what=$3 deadline
  deadline=$(deadline_after 20)
  while :; do
    numbered_shot "$what"
    if is_dark "$SHOT" "$dark" 250 && ! is_dark "$SHOT" "$light" 250; then return 0; fi
    ((SECONDS < deadline)) || fail "$what: the square is not at x = $dark (seen $COLOUR at $light)"
    sleep 0.4
  done
}
BEFORE=$LAST_SHOT
bottom_bar_changes() {
  # The canvas area's bottom centre, where the Ok/Cancel bar sits.
  local cx=$(((WIN_X + CANVAS_LEFT + WIN_X + WIN_W - 190) / 2)) by=$((WIN_Y + WIN_H - CANVAS_BELOW - 40))
  count_differing "$BEFORE" "160x34+$((cx - 80))+$by" "$1" "160x34+$((cx - 80))+$by" 10
  ((DIFF > 200))
}

step "Ctrl+T shows the Ok/Cancel bar; a drag cancelled with Esc leaves the layer"
press_keys "$MAIN" ctrl+t
deadline=$(deadline_after 20)
until numbered_shot "transform open" && bottom_bar_changes "$SHOT"; do
  ((SECONDS < deadline)) || fail "no Ok/Cancel bar at the bottom centre within 20 s of Ctrl+T"
  sleep 0.4
done
drag_100
wait_square 350 250 "dragged"
press_keys "$MAIN" Escape
wait_square 250 350 "cancelled"

bar_shows() { bottom_bar_changes "$1"; }
bar_gone() { ! bottom_bar_changes "$1"; }
transform() {
  press_keys "$MAIN" ctrl+t
  wait_for_screen 20 "Ok and Cancel after Ctrl+T" bar_shows
}

step "the drag confirmed with Return moves the layer; Ctrl+Z takes it back"
transform
drag_100
press_keys "$MAIN" Return
wait_square 350 250 "confirmed"
press_keys "$MAIN" ctrl+z
wait_square 250 350 "undone"
transform
drag_100
press_keys "$MAIN" Return
wait_square 350 250 "confirmed again"

step "Ctrl+Shift+O imports sea.view.png fitted at (0, 150), 1000 x 500"
press_keys "$MAIN" ctrl+shift+o
deadline=$(deadline_after 20)
dialog=""
while [ -z "$dialog" ]; do
  ((SECONDS < deadline)) || fail "no Import dialog within 20 s (windows: $(window_titles))"
  sleep 0.3
  for id in $(program_windows | tail -n +2); do
    [[ $(window_title "$id") == "Import"* ]] && dialog=$id
  done
done
press_keys "$dialog" ctrl+a
x type --delay 5 "$WORK/sea.view.png" || fail "could not type the file name"
press_keys "$dialog" Return
blue_at() { colour_at "$1" "$2" "$3"; [[ $COLOUR =~ ^([0-9]+),([0-9]+),([0-9]+)$ ]] && ((BASH_REMATCH[3] > 180 && BASH_REMATCH[1] < 80)); }
deadline=$(deadline_after 30)
while :; do
  numbered_shot "import placed"
  if blue_at "$SHOT" 500 160 && blue_at "$SHOT" 500 640 && blue_at "$SHOT" 10 400 && blue_at "$SHOT" 990 400 &&
    ! blue_at "$SHOT" 500 140 && ! blue_at "$SHOT" 500 660; then break; fi
  ((SECONDS < deadline)) || fail "the picture is not placed at (0, 150) 1000 x 500 (seen $COLOUR)"
  sleep 0.5
done
press_keys "$MAIN" Return
wait_for_screen 20 "the picture placed, Ok and Cancel gone" bar_gone

step "saving with Ctrl+S"
ARTWORK="$WORK/moved.vel"
press_keys "$MAIN" ctrl+s
save_as_dialog_types "$ARTWORK"
wait_saved "$ARTWORK" "| moved.vel |"

step "the saved artwork holds the layer sea and the moved picture layer"
mkdir -p "$WORK/saved"
unzip -o -q "$ARTWORK" -d "$WORK/saved" || fail "could not unzip the artwork"
grep -q "name='sea'" "$WORK/saved/artwork.xml" || fail "no layer named sea in artwork.xml: $(cat "$WORK/saved/artwork.xml")"
moved=""
for f in $(grep -o "filename='[^']*'" "$WORK/saved/artwork.xml" | cut -d"'" -f2); do
  [ -f "$WORK/saved/$f" ] || continue
  a=$(convert "$WORK/saved/$f" -format "%[fx:int(255*p{350,250}.r)],%[fx:int(255*p{350,250}.a)]" info:)
  b=$(convert "$WORK/saved/$f" -format "%[fx:int(255*p{250,250}.r)],%[fx:int(255*p{250,250}.a)]" info:)
  c=$(convert "$WORK/saved/$f" -format "%[fx:int(255*p{50,250}.a)]" info:)
  log "$f: (350, 250) $a, (250, 250) $b, alpha at (50, 250) $c"
  if [ "$a" = "0,255" ] && [ "${b%,*}" -gt 200 ] && [ "$c" -eq 0 ]; then moved=$f; fi
done
[ -n "$moved" ] || fail "no saved layer holds the picture moved by 100 pixels"
log "the layer $moved is the picture moved right by 100 pixels"

press_keys "$MAIN" ctrl+w
wait_for_exit 30 "Ctrl+W"
log "PASS in $((SECONDS - START_SECONDS)) s"
[ -z "$TEMPORARY_WORK" ] || rm -rf "$TEMPORARY_WORK"

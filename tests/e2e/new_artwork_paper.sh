#!/usr/bin/env bash
# Drives the real program from outside on a virtual X display: Ctrl+N opens
# New Artwork, a preset named "Screen" is added (the presets file starts
# with its line), the Canvas button opens "Select Canvas", a texture added by
# typing its path in the file dialog lands in the Papers folder, OK twice
# gives a new canvas that shows the texture, and the Layers panel's paper
# button opens the same dialog.
#
# Usage: new_artwork_paper.sh PROGRAM [WORK_DIR]
# WORK_DIR as in paint_save_reopen.sh. Needs Xvfb, xdotool and ImageMagick.
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=120

SCRIPT=$(readlink -f "$0")
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [WORK_DIR]" >&2
  exit 2
fi
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"

click_in() {
  read_window_geometry "$1" || fail "the window $1 is gone"
  x mousemove $((WIN_X + $2)) $((WIN_Y + $3)) sleep 0.1 click 1 || fail "could not click $4"
}
# The check that the file is the line followed by what it held before
# (kept in the second file).
added_first() {
  SEEN="the first line \"$(head -n 1 "$1" 2>/dev/null | cat -A)\", then $(tail -n +2 "$1" | wc -l) lines"
  [ "$(head -n 1 "$1" 2>/dev/null)" = "$2" ] && tail -n +2 "$1" | cmp -s - "$3"
}
# The check that the paper's left strip, which no dialog covers, shows
# upright stripes: its columns' mean greys spread (the shipped papers' hardly
# do).
striped() {
  [[ $BEFORE_PAPER =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no paper region"
  local strip="80x$((BASH_REMATCH[2] - 10))+$((BASH_REMATCH[3] + 2))+$((BASH_REMATCH[4] + 5))" spread
  spread=$(convert "$1" -crop "$strip" +repage -colorspace gray -scale '80x1!' \
    -format "%[fx:standard_deviation]" info:) || fail "could not read $1"
  SEEN="the columns of $strip spread $spread"
  awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }'
}
file_there() {
  SEEN="$(ls "$(dirname "$1")" 2>/dev/null | tr '\n' ' ')"
  [ -s "$1" ]
}

# Black and white stripes 16 pixels wide: unlike any shipped paper.
WOOD="$WORK/wood.png"
convert -size 256x256 xc: -fx 'int(i/16)%2' "$WOOD" || fail "could not make $WOOD"

step "starting the program with a fresh home"
start_program first.log "| VelloraArtwork.vel |"
BEFORE=$WORK/start.png
BEFORE_PAPER=$PAPER
DATA=$(dirname "$(find "$HOME" -path '*/Presets/paper.presets' | head -n 1)")
DATA=$(dirname "$DATA")
[ -d "$DATA/Papers" ] || fail "no Papers folder in the user data ($DATA)"
log "user data in $DATA"

step "Ctrl+N: New Artwork, a preset named Screen"
press_keys "$MAIN" ctrl+n
wait_until 20 "the New Artwork dialog" window_titled "New Artwork"
NEW=$WINDOW
numbered_shot "new artwork"
# Placed from the dialog's corner the same at every fresh start.
click_in "$NEW" 174 438 "the preset name"
x type --delay 20 "Screen" || fail "could not type the preset name"
cp "$DATA/Presets/paper.presets" "$WORK/presets.before"
click_in "$NEW" 347 438 "the add button"
wait_until 10 "the preset line added at the start of $DATA/Presets/paper.presets" \
  added_first "$DATA/Presets/paper.presets" $'Screen\t1280\t900\t0\t72' "$WORK/presets.before"

step "the Canvas button opens Select Canvas"
click_in "$NEW" 447 233 "the Canvas button"
wait_until 20 "the Select Canvas dialog" window_titled "Select Canvas"
PAPER_DIALOG=$WINDOW
numbered_shot "select canvas"

step "a texture added by typing its path"
click_in "$PAPER_DIALOG" 269 249 "the add texture button"
wait_until 20 "the Add texture file dialog" window_titled "Add texture"
FILES=$WINDOW
press_keys "$FILES" ctrl+a
x type --delay 10 "$WOOD" || fail "could not type the texture's path"
press_keys "$FILES" Return
wait_until 20 "the file dialog to close" window_gone "$FILES"
wait_until 10 "the texture in the Papers folder" file_there "$DATA/Papers/wood.png"
cmp -s "$WOOD" "$DATA/Papers/wood.png" || fail "the copied texture differs from $WOOD"
numbered_shot "texture added"

step "OK twice: the new canvas shows the texture"
click_in "$PAPER_DIALOG" 508 337 "OK of Select Canvas"
wait_until 10 "Select Canvas to close" window_gone "$PAPER_DIALOG"
click_in "$NEW" 397 476 "OK of New Artwork"
wait_until 10 "New Artwork to close" window_gone "$NEW"
striped "$BEFORE" && fail "the first canvas shows stripes already"
wait_for_screen 30 "the new canvas striped" striped
STRIPED=$SHOT
grep -q "bg_paper_filename=.*Papers/wood.png" "$XDG_CONFIG_HOME"/*/*.conf ||
  fail "the paper is not stored in the new-artwork settings: $(grep -h bg_paper "$XDG_CONFIG_HOME"/*/*.conf)"

step "the Layers panel's paper button opens the same dialog"
read_window_geometry "$MAIN"
x mousemove $((WIN_X + WIN_W - 162)) $((WIN_Y + WIN_H - 45)) sleep 0.1 click 1 ||
  fail "could not click the Layers panel's paper button"
wait_until 20 "Select Canvas from the Layers panel" window_titled "Select Canvas"
[ "$WINDOW" = "$PAPER_DIALOG" ] || fail "the Layers panel opened another window ($WINDOW, not $PAPER_DIALOG)"
numbered_shot "select canvas from layers"
press_keys "$WINDOW" Escape
wait_until 10 "Select Canvas to close" window_gone "$WINDOW"
log "canvas with the texture in $STRIPED"

stop_program
log "PASS"
[ -z "$TEMPORARY_WORK" ] || rm -rf "$TEMPORARY_WORK"

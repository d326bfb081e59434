#!/usr/bin/env bash
# The timeline dock in the real window, one program start: the dock lies at
# the bottom below the canvas (a screenshot); Play moves the ruler's cursor
# between two screenshots a second apart and Play again stops it; Scene
# Settings opens the resize dialog, 640 x 480 (no safe boundary) and OK,
# then Ctrl+S saves an artwork whose canvas.png is 640 x 480; keys set at
# frames 10 and 20 show as marks, the one at 20 dragged to 25 moves there
# and Ctrl+Z puts it back. No user makes a Corona layer yet, so the test-only
# program (render_harness --timeline) starts the window as the program does,
# adds the keyed layer when asked and tells where a widget is.
#
# Usage: timeline.sh HARNESS [WORK_DIR]
# Needs Xvfb, xdotool, ImageMagick and unzip.
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=200
SCRIPT=$(readlink -f "$0")
if [ $# -lt 1 ]; then
  echo "usage: $0 HARNESS [WORK_DIR]" >&2
  exit 2
fi
E2E_TOOLS=unzip
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"

# WX WY WW WH: where the program shows the widget of that object name, on
# screen, as it answers the request file "ask".
widget_at() {
  local name=$1
  ASKED=$(grep -c "^at $name " "$PROGRAM_LOG" || true)
  printf '%s\n' "$name" >"$WORK/ask.part" && mv "$WORK/ask.part" "$WORK/ask"
  wait_until 15 "the program to tell where $name is" answered "$name"
  local line
  line=$(grep "^at $name " "$PROGRAM_LOG" | tail -n 1)
  local pattern='^at [^ ]+ (-?[0-9]+) (-?[0-9]+) ([0-9]+) ([0-9]+)$'
  [[ $line =~ $pattern ]] || fail "no visible $name: \"$line\""
  WX=${BASH_REMATCH[1]} WY=${BASH_REMATCH[2]} WW=${BASH_REMATCH[3]} WH=${BASH_REMATCH[4]}
}
answered() {
  SEEN="$(grep -c "^at $1 " "$PROGRAM_LOG" || true) answers"
  (($(grep -c "^at $1 " "$PROGRAM_LOG" || true) > ASKED))
}
click_widget() {
  widget_at "$1"
  x mousemove $((WX + WW / 2)) $((WY + WH / 2)) sleep 0.1 click 1 || fail "could not click $1"
  # Away from the buttons, so that no tooltip covers what is looked at next.
  x mousemove $((WIN_X + 120)) $((WIN_Y + WIN_H - 40)) || true
}
said() {
  SEEN=$(grep -v "Timer t" "$PROGRAM_LOG" | tail -n 1)
  grep -q -- "$1" "$PROGRAM_LOG"
}
title_has() {
  SEEN="title \"$(window_title "$MAIN")\""
  [[ $(window_title "$MAIN") == *"$1"* ]]
}

step "start"
start_program harness.log "| VelloraArtwork.vel |" --timeline "$WORK"

step "the dock lies at the bottom, below the canvas"
numbered_shot "timeline dock"
widget_at DockTimeline
DOCK="${WW}x${WH}+${WX}+${WY}"
[[ $PAPER =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no paper region"
paper_bottom=$((BASH_REMATCH[2] + BASH_REMATCH[4]))
((WY >= paper_bottom && WY + WH >= WIN_Y + WIN_H - 4 && WY + WH <= WIN_Y + WIN_H)) ||
  fail "the timeline dock at $DOCK is not at the bottom of the window ${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y} below the paper $PAPER"
count_differing "$SHOT" "$DOCK" "$SHOT" "${WW}x${WH}+${WX}+$((WY - WH))"
((DIFF > 1000)) || fail "the timeline dock's place looks like the canvas above it ($DIFF pixels differ, see $SHOT)"
log "timeline dock at $DOCK"

step "Play moves the ruler's cursor, Play again stops it"
widget_at timeline
RULER="${WW}x${WH}+${WX}+${WY}"
RX=$WX RY=$WY RW=$WW RH=$WH
click_widget buttonPlay
numbered_shot "playing"
playing=$SHOT
# A second later the cursor stands elsewhere.
sleep 1
wait_for_screen 20 "the ruler's cursor moved" region_differs "$RULER" "$playing" "$RULER" more 20
click_widget buttonPlay
ruler_still() {
  shot "$WORK/still-a.png"
  sleep 1
  shot "$WORK/still-b.png"
  count_differing "$WORK/still-a.png" "$RULER" "$WORK/still-b.png" "$RULER"
  SEEN="$DIFF pixels of the ruler changed in a second"
  ((DIFF == 0))
}
wait_until 20 "the ruler's cursor to stop" ruler_still
keep_shot "stopped" "$WORK/still-b.png"

step "Scene Settings opens the resize dialog; 640 x 480 and Ctrl+S"
click_widget buttonOpenSettings
wait_until 20 "the Resize Artwork dialog" window_titled "Resize Artwork"
DIALOG=$WINDOW
numbered_shot "resize dialog"
# The dialog shows no safe boundary: the fresh artwork has none, and keeps it.
for field in spinboxWidth:640 spinboxHeight:480; do
  widget_at "${field%%:*}"
  x mousemove $((WX + WW / 2)) $((WY + WH / 2)) sleep 0.1 click 1 || fail "could not click ${field%%:*}"
  press_keys "$DIALOG" ctrl+a
  x type --delay 20 "${field#*:}" || fail "could not type into ${field%%:*}"
  press_keys "$DIALOG" Tab
done
numbered_shot "resize dialog filled"
press_keys "$DIALOG" Return
wait_until 30 "the title to show 640 x 480" title_has "640 x 480 pixels"
wait_until 10 "the dialog to close" main_window_alone
ARTWORK="$WORK/resized.vel"
press_keys "$MAIN" ctrl+s
save_as_dialog_types "$ARTWORK"
wait_saved "$ARTWORK" "| resized.vel |"
unzip -p "$ARTWORK" canvas.png >"$WORK/canvas.png" || fail "no canvas.png in $ARTWORK"
size=$(identify -format "%wx%h" "$WORK/canvas.png") || fail "could not read $WORK/canvas.png"
[ "$size" = 640x480 ] || fail "the saved canvas.png is $size, not 640x480"
log "saved canvas.png at $size"

step "keys at 10 and 20 show; the one at 20 dragged to 25 moves, Ctrl+Z puts it back"
click_widget buttonStartPos
touch "$WORK/keys"
wait_until 30 "the keyed layer" said "keys added"
# A mark fills its frame's column on the lower half: orange, alone or under
# the selection's tint or the cursor.
frame_x() { awk -v x="$RX" -v w="$RW" -v f="$1" 'BEGIN { printf "%d\n", x + (f - 0.5) * w / 100 }'; }
mark_at() {
  local picture=$1 frame=$2 px py colour
  px=$(frame_x "$frame") py=$((RY + RH * 3 / 4))
  colour=$(convert "$picture" -format "%[fx:int(255*p{$px,$py}.r)] %[fx:int(255*p{$px,$py}.b)]" info:) || return 1
  local r=${colour% *} b=${colour#* }
  ((r > 150 && b < 100))
}
marks_are() {
  local picture=$1 f
  shift
  SEEN="marks at"
  for f in 10 20 25; do mark_at "$picture" $f && SEEN="$SEEN $f"; done
  for f in 10 20 25; do
    if [[ " $* " == *" $f "* ]]; then mark_at "$picture" $f || return 1; else ! mark_at "$picture" $f || return 1; fi
  done
}
wait_for_screen 20 "marks at 10 and 20" marks_are 10 20
y=$((RY + RH * 3 / 4))
x mousemove "$(frame_x 20)" "$y" sleep 0.2 mousedown 1 || fail "could not press on the mark at 20"
for f in 21 22 23 24 25; do
  x mousemove "$(frame_x $f)" "$y" sleep 0.1 || fail "could not drag to frame $f"
done
x mouseup 1 || fail "could not release at frame 25"
x mousemove $((WIN_X + 120)) $((WIN_Y + WIN_H - 40)) || true
wait_for_screen 20 "marks at 10 and 25" marks_are 10 25
press_keys "$MAIN" ctrl+z
wait_for_screen 20 "marks at 10 and 20 after Ctrl+Z" marks_are 10 20

log "PASS in $((SECONDS - START_SECONDS)) s"
[ -z "$TEMPORARY_WORK" ] || rm -rf "$TEMPORARY_WORK"

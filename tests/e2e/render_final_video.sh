#!/usr/bin/env bash
# A final video render of a Corona layer keyed at frames 10 and 20 over 1 to
# 30, in the real window: the rendering dialog opens on "10/30 (frame #10)"
# (a screenshot), the video holds every frame and the render's frame folder
# is gone; a second render's encoder is ended by Esc, leaving no child
# process and no output. No user makes a Corona layer yet, so a test-only
# program (render_harness) starts the window as the program does and adds
# the layer.
#
# Usage: render_final_video.sh HARNESS [WORK_DIR]
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=300
SCRIPT=$(readlink -f "$0")
E2E_TOOLS="ffprobe pgrep"
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"

OUT="$HOME/Pictures/anim"
# The second render's encoder: it ignores being asked to end, so only the
# render's own ending of it stops it.
SLOW="$WORK/slow-ffmpeg"
printf '#!/bin/sh\ntrap "" TERM\necho "frame=    1" >&2\nwhile :; do sleep 0.1; done\n' >"$SLOW"
chmod +x "$SLOW"

step "start"
PROGRAM_LOG="$WORK/harness.log"
mkdir -p "$HOME/Pictures"
"$PROGRAM" "$OUT" "$WORK" "$SLOW" >"$PROGRAM_LOG" 2>&1 &
PID=$!

said() {
  SEEN=$(grep -v "Timer t" "$PROGRAM_LOG" | tail -n 1)
  grep -q -- "$1" "$PROGRAM_LOG"
}
dialog_window() {
  SEEN="windows named Rendering...: $(x search --onlyvisible --name '^Rendering\.\.\.$' 2>/dev/null | tr '\n' ' ')"
  DIALOG=$(x search --onlyvisible --name '^Rendering\.\.\.$' 2>/dev/null | head -n 1)
  [ -n "$DIALOG" ]
}
no_children() {
  SEEN="children: $(pgrep -P "$PID" | tr '\n' ' ')"
  ! pgrep -P "$PID" >/dev/null
}

step "the rendering dialog opens on the first keyed frame"
wait_until 120 "the rendering dialog" dialog_window
wait_until 30 "the dialog's text" said "^dialog "
grep -qx "dialog Rendering...: 10/30 (frame #10)" "$PROGRAM_LOG" || fail "the dialog said: $(grep '^dialog ' "$PROGRAM_LOG")"
numbered_shot "rendering dialog"
touch "$WORK/go"

step "the first render ends with every frame in the video and no frame folder"
wait_until 240 "the first render's end" said "^render 1 finished"
[ "$(grep '^render 1 finished' "$PROGRAM_LOG")" = "render 1 finished: anim.mp4" ] ||
  fail "the output folder held: $(grep '^render 1 finished' "$PROGRAM_LOG")"
FRAMES=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$OUT/anim.mp4")
[ "$FRAMES" = "30" ] || fail "the video holds $FRAMES frames, not 30"

step "Esc ends the second render's encoder"
wait_until 240 "the second render's encoder" said "^encoding in "
ENCODER=$(sed -n 's/^encoding in //p' "$PROGRAM_LOG" | head -n 1)
pgrep -P "$PID" | grep -qx "$ENCODER" || fail "the encoder $ENCODER is not the program's child"
wait_until 30 "the rendering dialog" dialog_window
x key --window "$DIALOG" Escape
wait_until 60 "the second render's end" said "^render 2 finished"
wait_until 30 "no child process" no_children
[ "$(grep '^render 2 finished' "$PROGRAM_LOG")" = "render 2 finished: anim.mp4" ] ||
  fail "the output folder held: $(grep '^render 2 finished' "$PROGRAM_LOG")"

step "quit"
wait_until 60 "the program's end" said "^done"
wait "$PID" || fail "the program ended with $?"
PID=""
log "PASS in $((SECONDS - START_SECONDS)) s"

#!/usr/bin/env bash
# Quitting with unsaved work, from outside on a virtual display: a pencil
# stroke, Ctrl+W and Yes to the save question, the Save-as dialog cancelled
# (the window stays and the next Ctrl+W asks again), then Yes and a name:
# once the file is written the program ends by itself, with no second
# Ctrl+W, and unzip -t takes the file.
#
# Usage: quit_saves_then_quits.sh PROGRAM [WORK_DIR]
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

# WINDOW: the program's window whose title starts with the text.
window_titled_like() {
  local id
  WINDOW=""
  SEEN="windows $(window_titles)"
  for id in $(program_windows); do
    [[ $(window_title "$id") == "$1"* ]] && WINDOW=$id
  done
  [ -n "$WINDOW" ]
}
# Ctrl+W on the main window and Yes to the question it brings.
quit_and_answer_yes() {
  press_keys "$MAIN" ctrl+w
  wait_until 20 "the question whether to save" window_titled "Vellora"
  local question=$WINDOW
  numbered_shot "save question"
  press_keys "$question" y
  wait_until 10 "the question to close" window_gone "$question"
}

step "starting the program with a fresh home"
start_program first.log "| VelloraArtwork.vel |"

step "a pencil stroke: work not saved"
select_tool Pencil
stroke Pencil 200 300 500 350 800 300

step "Ctrl+W, Yes, and the Save-as dialog cancelled: the window stays"
quit_and_answer_yes
wait_until 20 "the Save-as dialog" window_titled_like "Save as"
SAVE_AS=$WINDOW
press_keys "$SAVE_AS" Escape
wait_until 10 "the Save-as dialog to close" window_gone "$SAVE_AS"
kill -0 "$PID" 2>/dev/null || fail "the program ended though nothing was saved"
read_window_geometry "$MAIN" || fail "the main window went away though nothing was saved"
numbered_shot "window kept"

step "Ctrl+W asks again; Yes and a name: the program ends once the file is written"
ARTWORK="$WORK/kept.vel"
quit_and_answer_yes
save_as_dialog_types "$ARTWORK"
wait_for_exit 40 "Yes to the save question and the save it asked for, with no second Ctrl+W"
[ -s "$ARTWORK" ] || fail "the program ended without writing $ARTWORK"
unzip -t "$ARTWORK" >"$WORK/unzip.log" 2>&1 || { cat "$WORK/unzip.log" >&2; fail "unzip -t rejects $ARTWORK"; }
log "$(tail -n 1 "$WORK/unzip.log")"

log "PASS in $((SECONDS - START_SECONDS)) s"
[ -z "$TEMPORARY_WORK" ] || rm -rf "$TEMPORARY_WORK"

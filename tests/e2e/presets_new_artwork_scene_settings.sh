#!/usr/bin/env bash
# The paper size presets of New Artwork and of the timeline's Scene Settings
# in the real window, one program start: Ctrl+N, a preset "Poster" of
# 600 x 400 added (first in the list and first in Presets/paper.presets),
# "Square" removed, OK (a new artwork of Square's size, clicked last); the
# gear's Scene Settings shows that same list, and removing "Screen" there
# and OK leaves Poster in the file and Square out of it; Ctrl+N again (No to
# saving the resized artwork) shows the list as Scene Settings left it.
# After each change the file holds the presets in the order of the list.
# The test-only program (render_harness --timeline) starts the window as the
# program does and tells where a widget or a list row is and what the list
# shows.
#
# Usage: presets_new_artwork_scene_settings.sh HARNESS [WORK_DIR]
# Needs Xvfb, xdotool and ImageMagick.
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=150
SCRIPT=$(readlink -f "$0")
if [ $# -lt 1 ]; then
  echo "usage: $0 HARNESS [WORK_DIR]" >&2
  exit 2
fi
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"

# Asks the program (the request file "ask") and waits for the answer line
# that starts with the prefix; ANSWER is that line.
ask() {
  local request=$1 prefix=$2
  ASKED=$(grep -c -F -- "$prefix" "$PROGRAM_LOG" || true)
  printf '%s\n' "$request" >"$WORK/ask.part" && mv "$WORK/ask.part" "$WORK/ask"
  wait_until 15 "the program to answer \"$request\"" answered "$prefix"
  ANSWER=$(grep -F -- "$prefix" "$PROGRAM_LOG" | tail -n 1)
}
answered() {
  SEEN="$(grep -c -F -- "$1" "$PROGRAM_LOG" || true) answers"
  (($(grep -c -F -- "$1" "$PROGRAM_LOG" || true) > ASKED))
}
# WX WY WW WH: where the visible widget (or "NAME:ROW", a row of a list) is.
widget_at() {
  ask "$1" "at $1 "
  local pattern='^at [^ ]+ (-?[0-9]+) (-?[0-9]+) ([0-9]+) ([0-9]+)$'
  [[ $ANSWER =~ $pattern ]] || fail "no visible $1: \"$ANSWER\""
  WX=${BASH_REMATCH[1]} WY=${BASH_REMATCH[2]} WW=${BASH_REMATCH[3]} WH=${BASH_REMATCH[4]}
}
click_widget() {
  widget_at "$1"
  x mousemove $((WX + WW / 2)) $((WY + WH / 2)) sleep 0.1 click 1 || fail "could not click $1"
}
# NAMES: the preset names the visible list shows, "|" between.
list_names() {
  ask "rows listWidgetPreset" "rows listWidgetPreset"
  [[ $ANSWER == "rows listWidgetPreset: "* ]] || fail "no visible preset list: \"$ANSWER\""
  NAMES=$(printf '%s\n' "${ANSWER#rows listWidgetPreset: }" | sed 's/ | /\n/g' | cut -d, -f1 | paste -sd '|')
}
# FILE_NAMES: the names of the presets file's lines, "|" between.
file_names() { FILE_NAMES=$(cut -f1 "$PRESETS" | paste -sd '|'); }
# The check that the file's names are the expected ones, in that order.
file_holds() {
  file_names
  SEEN="the file's presets \"$FILE_NAMES\""
  [ "$FILE_NAMES" = "$1" ]
}
# Checks that the visible list shows the file's presets in the file's order.
list_is_the_file() {
  list_names
  file_names
  [ "$NAMES" = "$FILE_NAMES" ] || fail "the list shows \"$NAMES\", the file holds \"$FILE_NAMES\""
}
# The row of the visible list that shows the preset.
row_of() {
  list_names
  local i=0 name
  while IFS= read -r name; do
    [ "$name" = "$1" ] && ROW=$i && return 0
    i=$((i + 1))
  done < <(printf '%s\n' "$NAMES" | tr '|' '\n')
  fail "no preset $1 in the list \"$NAMES\""
}
# Selects the preset's row, presses Remove and OK to the question (its
# default is Cancel; Y is OK's key).
remove_preset() {
  local name=$1
  row_of "$name"
  click_widget "listWidgetPreset:$ROW"
  click_widget buttonRemovePreset
  wait_until 20 "the question whether to remove $name" window_titled "Remove existing preset"
  local question=$WINDOW
  press_keys "$question" y
  wait_until 10 "the removal question to close" window_gone "$question"
}
title_has() {
  SEEN="title \"$(window_title "$MAIN")\""
  [[ $(window_title "$MAIN") == *"$1"* ]]
}
# OK of the dialog: Return from a size box, where no button has the focus.
press_ok() {
  local dialog=$1
  click_widget spinboxWidth
  press_keys "$dialog" Return
  wait_until 10 "the dialog to close" window_gone "$dialog"
}

step "start"
start_program harness.log "| VelloraArtwork.vel |" --timeline "$WORK"
PRESETS=$(find "$HOME" -path '*/Presets/paper.presets' | head -n 1)
[ -s "$PRESETS" ] || fail "no presets file in the fresh home"
file_names
SHIPPED=$FILE_NAMES
[[ "|$SHIPPED|" == *"|Square|"* && "|$SHIPPED|" == *"|Screen|"* ]] || fail "the shipped presets \"$SHIPPED\" lack Square or Screen"
log "presets at $PRESETS: $SHIPPED"

step "Ctrl+N: a preset Poster of 600 x 400 comes first in the list and the file"
press_keys "$MAIN" ctrl+n
wait_until 20 "the New Artwork dialog" window_titled "New Artwork"
NEW=$WINDOW
list_is_the_file
for field in spinboxWidth:600 spinboxHeight:400; do
  click_widget "${field%%:*}"
  press_keys "$NEW" ctrl+a
  x type --delay 20 "${field#*:}" || fail "could not type into ${field%%:*}"
  press_keys "$NEW" Tab
done
click_widget lineEditPreset
press_keys "$NEW" ctrl+a
x type --delay 20 "Poster" || fail "could not type the preset name"
click_widget buttonNewPreset
wait_until 10 "Poster first in the file" file_holds "Poster|$SHIPPED"
[ "$(head -n 1 "$PRESETS")" = $'Poster\t600\t400\t0\t72' ] || fail "the new line reads \"$(head -n 1 "$PRESETS" | cat -A)\""
list_is_the_file
numbered_shot "poster added"

step "Square removed, OK"
remove_preset Square
LEFT=$(printf '%s' "Poster|$SHIPPED" | tr '|' '\n' | grep -vx Square | paste -sd '|')
wait_until 10 "Square out of the file" file_holds "$LEFT"
list_is_the_file
press_ok "$NEW"
# Clicking Square to remove it applied its size.
wait_until 30 "the new artwork at Square's size" title_has "1024 x 1024 pixels"

step "Scene Settings shows the same list; Screen removed there, OK"
click_widget buttonOpenSettings
wait_until 20 "the Resize Artwork dialog" window_titled "Resize Artwork"
SCENE=$WINDOW
list_names
[ "$NAMES" = "$LEFT" ] || fail "Scene Settings shows \"$NAMES\", not the list New Artwork left, \"$LEFT\""
numbered_shot "scene settings"
remove_preset Screen
LEFT=$(printf '%s' "$LEFT" | tr '|' '\n' | grep -vx Screen | paste -sd '|')
wait_until 10 "Screen out of the file, Poster kept" file_holds "$LEFT"
list_is_the_file
press_ok "$SCENE"
wait_until 30 "the artwork at Screen's size" title_has "1280 x 900 pixels"

step "Ctrl+N again shows the list Scene Settings left"
press_keys "$MAIN" ctrl+n
# The resize left the artwork unsaved: No to saving it.
wait_until 20 "the question whether to save" window_titled "Vellora"
press_keys "$WINDOW" n
wait_until 20 "the New Artwork dialog" window_titled "New Artwork"
NEW=$WINDOW
list_names
[ "$NAMES" = "$LEFT" ] || fail "New Artwork shows \"$NAMES\", not the list Scene Settings left, \"$LEFT\""
list_is_the_file
numbered_shot "new artwork again"
press_keys "$NEW" Escape
wait_until 10 "New Artwork to close" window_gone "$NEW"

log "PASS in $((SECONDS - START_SECONDS)) s"
[ -z "$TEMPORARY_WORK" ] || rm -rf "$TEMPORARY_WORK"

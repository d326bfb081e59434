#!/usr/bin/env bash
# Drives the preferences dialog of the real program from outside on a virtual
# display: Ctrl+, shows the four pages; a JPEG quality of 80 confirmed with OK
# is stored under [General] of Vellora.conf and shown again at the next
# opening; a change left with Esc leaves the file byte for byte as it was; F5
# captured for File > Save and confirmed with Enter writes the user's
# shortcut set; a scale of 130 % confirmed with OK is stored and widens the
# Tools dock at once; after a restart F5 opens the Save-as dialog.
#
# Usage: preferences.sh PROGRAM [WORK_DIR]
# WORK_DIR as in paint_save_reopen.sh. Needs Xvfb, xdotool, ImageMagick,
# xmllint and sha256sum.
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=150

SCRIPT=$(readlink -f "$0")
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [WORK_DIR]" >&2
  exit 2
fi
E2E_TOOLS="xmllint sha256sum"
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"

# Places in the dialog at 72 DPI, from its top-left corner: the heights of
# the page list's rows, the JPEG quality box and the scale slider's handle at
# 100 % on the General page, the File > Save row of the Keyboard page, and
# OK. Across, each is found on the General page at the first opening
# (find_dialog_places).
GENERAL_ROW_Y=45
KEYBOARD_ROW_Y=260
JPEG_Y=393
SCALE_Y=244
SAVE_ROW_X=260 SAVE_ROW_Y=128
OK_Y=22
LIST_REGION() { echo "${LIST_W}x300+$((DLG_X + LIST_X))+$((DLG_Y + 12))"; }
JPEG_REGION() { echo "30x16+$((DLG_X + JPEG_X - 15))+$((DLG_Y + 385))"; }

# SPAN: "first last", the left- and rightmost pixels of a colour in a row of
# the dialog's picture from the given offset on, relative to the dialog;
# "first" alone gives the first run only.
span_in_row() {
  local picture=$1 row=$2 from=$3 colour=$4 which=${5:-all}
  SPAN=$(convert "$picture" -crop "$((DLG_W - from))x1+$((DLG_X + from))+$((DLG_Y + row))" +repage -depth 8 txt:- |
    awk -v colour="$colour" -v from="$from" -v which="$which" -F'[,: ]+' 'NR > 1 {
        if (done) next; if (index($0, colour)) { if (first == "") first = $1; last = $1 } else if (which == "first" && first != "") done = 1 }
      END { if (first != "") print from + first, from + last }') || fail "could not read $picture"
  [ -n "$SPAN" ] || fail "no $colour in the row $row of the dialog from $from (see $picture)"
}
span_middle() { echo $(((${SPAN% *} + ${SPAN#* }) / 2)); }
find_dialog_places() {
  local picture=$1
  # The page list: its dark inside along its empty top row.
  span_in_row "$picture" 12 0 "#262626" first
  LIST_X=${SPAN% *} LIST_W=$((${SPAN#* } - ${SPAN% *} + 1))
  GENERAL_ROW_X=$(span_middle) KEYBOARD_ROW_X=$GENERAL_ROW_X
  local page=$((LIST_X + LIST_W))
  # The quality box's dark inside right of the slider, the scale slider's
  # handle and the OK button's face.
  span_in_row "$picture" "$JPEG_Y" "$page" "#262626"
  JPEG_X=$(span_middle)
  span_in_row "$picture" "$SCALE_Y" "$page" "#434343" first
  SCALE_X=$(span_middle)
  span_in_row "$picture" "$OK_Y" "$page" "#404040"
  OK_X=$(span_middle)
  log "page list ${LIST_W} wide at $LIST_X, quality box at $JPEG_X, scale handle at $SCALE_X, OK at $OK_X"
}

# DIALOG, DLG_X, DLG_Y: the program's window titled "Preferences", once shown.
preferences_shown() {
  local id
  DIALOG=""
  for id in $(program_windows | tail -n +2); do
    [ "$(window_title "$id")" = "Preferences" ] && DIALOG=$id
  done
  SEEN="windows: $(window_titles)"
  [ -n "$DIALOG" ] || return 1
  local geometry
  geometry=$(x getwindowgeometry --shell "$DIALOG" 2>/dev/null) || return 1
  eval "$geometry"
  DLG_X=$X DLG_Y=$Y DLG_W=$WIDTH
}
preferences_gone() {
  SEEN="windows: $(window_titles)"
  ! preferences_shown
}
open_preferences() {
  press_keys "$MAIN" ctrl+comma
  wait_until 20 "the Preferences dialog after Ctrl+," preferences_shown
  # Its pages are laid out once it holds still.
  hold_still "$WORK/dialog.png"
}
click_dialog() { x mousemove $((DLG_X + $1)) $((DLG_Y + $2)) sleep 0.1 click 1 || fail "could not click the dialog at $1,$2"; }

# The bright bands of the page list, top to bottom: one for each icon and
# one for each title below it; a descender a row or two below its line, apart
# at the threshold, is part of its band.
list_bands() {
  convert "$1" -crop "$(LIST_REGION)" +repage -colorspace gray -threshold 60% -scale '1x!' -threshold 1% \
    -depth 8 txt:- | awk -F'[,:]' 'BEGIN { end = -100 } NR > 1 { bright = ($0 ~ /#FFFFFF|white/); if (bright && !was && $2 - end > 3) n++; if (bright) end = $2; was = bright }
      END { print n + 0 }'
}

# The value of a key in a section of the settings file.
setting_in() {
  awk -v want="[$2]" -v key="$3" '/^\[/ { section = $0; next } section == want && index($0, key "=") == 1 {
      print substr($0, length(key) + 2) }' "$1"
}

# The check of a screen that holds still: a new screenshot in the file, the
# same as the one before it.
screen_still() {
  local file=$1 previous="$WORK/still-previous.png"
  import -silent -window root "$file" 2>/dev/null || { SEEN="no screenshot"; return 1; }
  local differing=""
  [ -f "$previous" ] && differing=$(compare -metric AE "$previous" "$file" null: 2>&1 >/dev/null || true)
  cp "$file" "$previous"
  SEEN="${differing:-no earlier screenshot} pixels differ from the one before"
  [ "$differing" = 0 ]
}
hold_still() {
  rm -f "$WORK/still-previous.png"
  wait_until 10 "the screen to hold still" screen_still "$1"
}

step "starting the program with a fresh home"
start_program first.log "| VelloraArtwork.vel |"
CONF="$XDG_CONFIG_HOME/Dunmere/Vellora.conf"

step "Ctrl+, shows the dialog with its four pages"
open_preferences
cp "$WORK/dialog.png" "$WORK/preferences.png"
find_dialog_places "$WORK/preferences.png"
BANDS=$(list_bands "$WORK/preferences.png")
[ "$BANDS" -eq 8 ] || fail "the page list shows $BANDS bright bands, not four icons with their titles (see $WORK/preferences.png)"

step "a JPEG quality of 80 confirmed with OK"
click_dialog "$JPEG_X" "$JPEG_Y"
x key --clearmodifiers ctrl+a type 80 || fail "could not type into the quality box"
hold_still "$WORK/typed.png"
convert "$WORK/typed.png" -crop "$(JPEG_REGION)" +repage "$WORK/quality80.png"
click_dialog "$OK_X" "$OK_Y"
wait_until 20 "the dialog to close after OK" preferences_gone
quality_stored() {
  SEEN="jpeg_quality=$(setting_in "$CONF" General jpeg_quality 2>/dev/null)"
  [ "$(setting_in "$CONF" General jpeg_quality 2>/dev/null)" = 80 ]
}
wait_until 20 "jpeg_quality=80 under [General] of $CONF" quality_stored

step "reopening shows 80"
open_preferences
convert "$WORK/dialog.png" -crop "$(JPEG_REGION)" +repage "$WORK/reopened.png"
convert "$WORK/preferences.png" -crop "$(JPEG_REGION)" +repage "$WORK/quality99.png"
# As typed but for the text cursor (a line of 16 pixels), and unlike 99.
count_differing "$WORK/quality80.png" 30x16+0+0 "$WORK/reopened.png" 30x16+0+0 0
((DIFF <= 20)) || fail "the quality box reads otherwise than 80 after reopening ($DIFF pixels differ)"
count_differing "$WORK/quality99.png" 30x16+0+0 "$WORK/reopened.png" 30x16+0+0 0
((DIFF > 40)) || fail "the quality box reads as at the first opening ($DIFF pixels differ from 99)"

step "a change left with Esc leaves the settings file as it was"
BEFORE=$(sha256sum <"$CONF")
click_dialog "$JPEG_X" "$JPEG_Y"
x key --clearmodifiers ctrl+a type 20 || fail "could not type into the quality box"
x key Escape || fail "could not press Esc"
wait_until 20 "the dialog to close after Esc" preferences_gone
[ "$(sha256sum <"$CONF")" = "$BEFORE" ] || fail "Esc changed $CONF: $(grep jpeg "$CONF")"

step "F5 captured for File > Save and confirmed with Enter"
open_preferences
click_dialog "$KEYBOARD_ROW_X" "$KEYBOARD_ROW_Y"
hold_still "$WORK/keyboard.png"
click_dialog "$SAVE_ROW_X" "$SAVE_ROW_Y"
x key F5 || fail "could not press F5"
x key Return || fail "could not press Return"
wait_until 20 "the dialog to close after Enter" preferences_gone
SET=""
set_written() {
  SET=$(find "$XDG_DATA_HOME" -name keyboard_active.xml | head -n 1)
  SEEN="set file: ${SET:-none}"
  [ -n "$SET" ] && [ "$(xmllint --xpath 'string(//action[@id="menuFile_save"]/@shortcut)' "$SET" 2>/dev/null)" = F5 ]
}
wait_until 20 "<data>/Keyboard/keyboard_active.xml with F5 for menuFile_save" set_written
[ "$(xmllint --xpath 'name(/*)' "$SET")" = actions ] || fail "the set's root is not \"actions\""

step "a scale of 130 % confirmed with OK widens the Tools dock"
wait_until 5 "the main window alone" main_window_alone
numbered_shot "before the scale"
UNSCALED=$SHOT
open_preferences
# The dialog shows the page it was closed on.
click_dialog "$GENERAL_ROW_X" "$GENERAL_ROW_Y"
hold_still "$WORK/general.png"
# The handle at 100 % takes the focus; three steps right are 130 %.
click_dialog "$SCALE_X" "$SCALE_Y"
x key Right Right Right || fail "could not move the scale slider"
click_dialog "$OK_X" "$OK_Y"
wait_until 20 "the dialog to close after OK" preferences_gone
scale_stored() {
  SEEN="dpi_multiplier=$(setting_in "$CONF" General dpi_multiplier 2>/dev/null)"
  [ "$(setting_in "$CONF" General dpi_multiplier 2>/dev/null)" = 1.3 ]
}
wait_until 20 "dpi_multiplier=1.3 under [General]" scale_stored
# The strip just right of the Tools dock's edge at 100 % is the dock's now.
STRIP="30x300+$((WIN_X + CANVAS_LEFT + 5))+$((WIN_Y + 100))"
rest_pointer
wait_for_screen 20 "the Tools dock wider" region_differs "$STRIP" "$UNSCALED" "$STRIP" more 3000

step "after a restart F5 opens the Save-as dialog"
close_popups
press_keys "$MAIN" ctrl+w
wait_for_exit 30 "Ctrl+W"
start_program second.log "| VelloraArtwork.vel |"
press_keys "$MAIN" F5
save_as_shown() {
  local id
  SEEN="windows: $(window_titles)"
  for id in $(program_windows | tail -n +2); do
    [[ $(window_title "$id") == "Save as"* ]] && return 0
  done
  return 1
}
wait_until 20 "the Save-as dialog after F5" save_as_shown

stop_program
log "PASS in $((SECONDS - START_SECONDS)) s"
[ -z "$TEMPORARY_WORK" ] || rm -rf "$TEMPORARY_WORK"

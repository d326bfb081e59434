#!/usr/bin/env bash
# Drives the real program from outside on a virtual X display against a
# stand-in for the maker's web services (online_service.py on 127.0.0.1,
# every request logged) and a stand-in for xdg-open that logs what it is
# given: the first start caches the served splash picture, pops the update
# announcement up once the splash has closed, and OK opens the download
# address whose "data" openssl deciphers into the agreed lines; Help > Send
# Feedback posts its four parts and thanks; Help > About shows the about box;
# Help > Intro Tutorial shows the frameless 1200 x 700 tutorial. The second
# start shows the cached splash at its size, and a click on its spot opens
# the spot's https target.
#
# Usage: online_help.sh PROGRAM [WORK_DIR]
# WORK_DIR as in paint_save_reopen.sh. Needs Xvfb, xdotool, ImageMagick,
# python3, openssl and xwininfo (x11-utils).
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=150

SCRIPT=$(readlink -f "$0")
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [WORK_DIR]" >&2
  exit 2
fi
E2E_TOOLS="python3 openssl xwininfo"
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"

# The desktop's opener is ours: it only writes down what it was given.
mkdir -p "$WORK/bin"
OPENED="$WORK/opened.log"
REQUESTS="$WORK/requests.log"
: >"$OPENED"
: >"$REQUESTS"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$OPENED" >"$WORK/bin/xdg-open"
chmod +x "$WORK/bin/xdg-open"
export PATH="$WORK/bin:$PATH"

python3 "$(dirname "$SCRIPT")/online_service.py" "$WORK/port" "$REQUESTS" &
BACKGROUND_PIDS=$!
wait_until 10 "the service's port" test -s "$WORK/port"
BASE="http://127.0.0.1:$(cat "$WORK/port")"
APP="/products/vellora/app_interface"
# Test values only: the deployment's own key and vector are configuration.
KEY=603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4
IV=000102030405060708090a0b0c0d0e0f
export VELLORA_WEB_URL=$BASE VELLORA_SERVICE_KEY=$KEY VELLORA_SERVICE_IV=$IV
log "service at $BASE"

# Deciphers the Base64 text given (percent-encoded or not).
decipher() {
  python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(sys.argv[1]))' "$1" |
    openssl enc -d -aes-256-cfb -base64 -A -K "$KEY" -iv "$IV"
}
# WIDTH, HEIGHT and OVERRIDE (yes/no) of a window, from xwininfo.
window_info() {
  local info
  info=$(timeout 10 xwininfo -id "$1" 2>/dev/null) || return 1
  WIDTH=$(awk '/  Width:/ {print $2}' <<<"$info")
  HEIGHT=$(awk '/  Height:/ {print $2}' <<<"$info")
  OVERRIDE=$(awk '/Override Redirect State:/ {print $4}' <<<"$info")
}
# WINDOW: the program's visible window with that title; false when none.
window_titled() {
  local id
  WINDOW=""
  for id in $(program_windows); do
    [ "$(window_title "$id")" = "$1" ] && WINDOW=$id && return 0
  done
  SEEN="windows $(window_titles)"
  return 1
}
# WINDOW: the program's visible window of that size; false when none.
window_sized() {
  local id
  WINDOW=""
  for id in $(program_windows); do
    window_info "$id" || continue
    [ "${WIDTH}x$HEIGHT" = "$1" ] && WINDOW=$id && return 0
  done
  SEEN="windows $(window_titles)"
  return 1
}
# Sizes are drawn for 72 DPI and follow the screen's: true when the window's
# size is W x H scaled by one factor of at least 1 (within 2 %).
scaled_from() {
  awk -v w="$WIDTH" -v h="$HEIGHT" -v W="$1" -v H="$2" \
    'BEGIN { f = w / W; g = h / H; exit !(f >= 0.999 && g >= 0.999 && (f - g < 0.02 * f) && (g - f < 0.02 * f)) }'
}
# WINDOW: the program's visible window sized W x H so scaled; false when none.
window_scaled() {
  local id
  WINDOW=""
  for id in $(program_windows); do
    window_info "$id" || continue
    scaled_from "$1" "$2" && WINDOW=$id && return 0
  done
  SEEN="windows $(window_titles)"
  return 1
}
# OK on the announcement when it shows; true once the opener got the address.
download_opened() {
  if window_titled "Update to 9.9.9"; then
    x windowfocus --sync "$WINDOW" >/dev/null 2>&1 || true
    x key Return || true
  fi
  SEEN="opened: $(tr '\n' ' ' <"$OPENED")"
  grep -q "^$BASE/download?data=" "$OPENED"
}
open_help_menu() {
  close_popups
  # Help stands fifth on the menu bar.
  open_menu_at $((WIN_X + 263)) $((WIN_Y + 10)) "the Help menu"
}
cached_splash() { find "$XDG_DATA_HOME" -path '*/Data/Splash/splash_*.png' | grep -q .; }
posted() {
  SEEN=$(tail -n 1 "$REQUESTS")
  grep -q "^POST $APP/feedback.php id=[^ ]* type=bravo email=painter@example.org message=Lovely wet paint.$" "$REQUESTS"
}
spot_opened() {
  SEEN="opened: $(tr '\n' ' ' <"$OPENED")"
  grep -qx "https://example.org/spot-a" "$OPENED"
}
# Every window but the main one and the splash is answered with Return.
answered_alone() {
  local id
  for id in $(program_windows | tail -n +2); do
    [ "$id" = "$SPLASH" ] && continue
    x windowfocus --sync "$id" >/dev/null 2>&1 || true
    x key Return || true
  done
  main_window_alone
}

step "first start: the splash is fetched, the announcement pops up after it and OK opens the download"
start_program first.log ""
wait_until 40 "the announcement's OK to reach the opener" download_opened
DATA=$(grep -m 1 "^$BASE/download?data=" "$OPENED")
DATA=${DATA#*\?data=}
PLAIN=$(decipher "$DATA") || fail "openssl could not decipher \"$DATA\""
WANT=$(printf 'version_number=152\nversion=1.5.2\nhome=\nplatform=lin\ndistribution=')
[ "$PLAIN" = "$WANT" ] || fail "the download address carries \"$PLAIN\", not \"$WANT\""
grep -q "^POST $APP/update_check.php version=152 data=" "$REQUESTS" || fail "no update check: $(cat "$REQUESTS")"
grep -q "^GET $APP/news/release.html" "$REQUESTS" || fail "the announcement page was not fetched"
wait_until 20 "the served splash picture in Data/Splash" cached_splash
log "  opened $BASE/download?data=... holding the agreed lines; splash cached"

step "Help > Send Feedback posts four parts and thanks"
open_help_menu
x key Down Down Return || fail "could not choose Send Feedback"
wait_until 10 "the feedback dialog" window_titled "Send Feedback"
x windowfocus --sync "$WINDOW" || fail "could not focus the feedback dialog"
x type --delay 20 "painter@example.org" || fail "could not type the address"
# The message takes the focus by a click only; it fills the dialog's middle.
read_window_geometry "$WINDOW" || fail "the feedback dialog went away"
x mousemove $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H / 2)) sleep 0.1 click 1 || fail "could not click the message"
x type --delay 20 "Lovely wet paint." || fail "could not type the message"
x key alt+s || fail "could not press Send"
wait_until 20 "the feedback's four parts at the service" posted
wait_until 10 "the thanks" window_titled "Vellora"
press_keys "$WINDOW" Return
wait_until 10 "the main window alone after the thanks" main_window_alone
ID=$(sed -n "s|^POST $APP/feedback.php id=\([^ ]*\) .*|\1|p" "$REQUESTS")
case "$(decipher "$ID")" in
  "version_number=152"*) ;;
  *) fail "the feedback's id does not decipher into the information" ;;
esac
log "  id, type, email and message posted; thanked"

step "Help > About shows the about box"
open_help_menu
x key a || fail "could not choose About"
wait_until 10 "the about box" window_titled "About Vellora"
window_info "$WINDOW" || fail "the about box went away"
scaled_from 400 550 || fail "the about box is ${WIDTH}x$HEIGHT, not 400x550 at the screen's scale"
press_keys "$WINDOW" Escape
wait_until 10 "the about box to close" main_window_alone
log "  about box ${WIDTH}x$HEIGHT (400x550 at the screen's scale)"

step "Help > Intro Tutorial shows the frameless 1200 x 700 tutorial"
open_help_menu
# "t" is also the transform tool's key, which wins over the menu's letter.
x key Down Down Down Down Return || fail "could not choose Intro Tutorial"
wait_until 10 "a 1200x700 tutorial window" window_scaled 1200 700
window_info "$WINDOW"
[ "$OVERRIDE" = "yes" ] || fail "the tutorial has a frame (override redirect: $OVERRIDE)"
# Its close button: 24 x 24, 10 from the top right corner, at the scale.
read_window_geometry "$WINDOW" || fail "the tutorial went away"
CLOSE_AT=$(awk -v w="$WIDTH" 'BEGIN { printf "%d", 22 * w / 1200 + 0.5 }')
x mousemove $((WIN_X + WIN_W - CLOSE_AT)) $((WIN_Y + CLOSE_AT)) sleep 0.1 click 1 || fail "could not click the tutorial's close button"
wait_until 10 "the tutorial to close" main_window_alone
log "  tutorial ${WIDTH}x$HEIGHT (1200x700 at the screen's scale), frameless"

step "quitting with Ctrl+W"
close_popups
press_keys "$MAIN" ctrl+w
wait_for_exit 30 "Ctrl+W"

step "second start: the cached splash at its size; its spot opens the https target"
PROGRAM_LOG="$WORK/second.log"
"$PROGRAM" >"$PROGRAM_LOG" 2>&1 &
PID=$!
SPLASH=""
wait_until 60 "the cached 360x240 splash" window_sized 360x240
SPLASH=$WINDOW
read_window_geometry "$SPLASH" || fail "the splash went away"
x mousemove $((WIN_X + 20)) $((WIN_Y + 20)) sleep 0.1 click 1 || fail "could not click the splash's spot"
wait_until 10 "the spot's target at the opener" spot_opened
log "  splash 360x240 at +$WIN_X+$WIN_Y; the spot opened https://example.org/spot-a"
# The splash closes by its timer; the new-artwork offer is answered.
wait_until 60 "the main window alone after the splash" answered_alone
MAIN=$(program_windows | head -n 1)
read_window_geometry "$MAIN" || fail "the main window went away"
press_keys "$MAIN" ctrl+w
wait_for_exit 30 "Ctrl+W"

log "PASS in $((SECONDS - START_SECONDS)) s"
[ -z "$TEMPORARY_WORK" ] || rm -rf "$TEMPORARY_WORK"

#!/usr/bin/env bash
# Drives the real program from outside on a virtual X display against the
# stand-in for the maker's web services (online_service.py on 127.0.0.1):
# File > Publish without an account opens the account dialog; once the
# service answers "msgNewUser" the publish dialog follows and posts the
# artwork as a JPEG within 1280 x 1280 whose request hash is the SHA-512 of
# the agreed texts (sha512sum), and the success is shown: its message box,
# and the dialog closing, which only a success does (the message's words
# are the unit tests'; this Qt's message box gives them to no outside
# tool). The password typed is in no settings file afterwards.
#
# Usage: publish.sh PROGRAM [WORK_DIR]
# WORK_DIR as in paint_save_reopen.sh. Needs Xvfb, xdotool, ImageMagick,
# python3 and sha512sum.
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=150

SCRIPT=$(readlink -f "$0")
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [WORK_DIR]" >&2
  exit 2
fi
E2E_TOOLS="python3 sha512sum identify"
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"

REQUESTS="$WORK/requests.log"
PUBLISHED="$WORK/published.jpg"
: >"$REQUESTS"
python3 "$(dirname "$SCRIPT")/online_service.py" "$WORK/port" "$REQUESTS" &
BACKGROUND_PIDS=$!
wait_until 10 "the service's port" test -s "$WORK/port"
BASE="http://127.0.0.1:$(cat "$WORK/port")"
# Test values only: the deployment's own proof texts are configuration.
PROOF=E2eProof10
CONSTANT=E2eConst
export VELLORA_WEB_URL=$BASE VELLORA_GALLERY_PROOF=$PROOF VELLORA_GALLERY_CONSTANT=$CONSTANT
log "service at $BASE"

EMAIL=ada@example.org
PASSWORD=Secret-e2e-7731
NAME=Lake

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
account_checked() {
  SEEN=$(tail -n 1 "$REQUESTS")
  grep -q "^POST /gallery/list.php email=$EMAIL heslo=$PASSWORD tpversion=[0-9]* store=[^ ]* platform=[^ ]*$" "$REQUESTS"
}
published() {
  SEEN=$(tail -n 1 "$REQUESTS")
  grep -q "^POST /gallery/xx_publish.php " "$REQUESTS" && test -s "$PUBLISHED"
}

step "start on a fresh home"
start_program first.log ""

step "File > Publish without an account opens the account dialog"
close_popups
# File stands first on the menu bar; "p" picks Publish, the first of its
# two entries starting so.
open_menu_at $((WIN_X + 15)) $((WIN_Y + 10)) "the File menu"
x key p Return || fail "could not choose Publish"
wait_until 10 "the account dialog" window_titled "Publish Image Preferences"
ACCOUNT=$WINDOW
x windowfocus --sync "$ACCOUNT" || fail "could not focus the account dialog"
# The author's field has the focus; Tab goes on to e-mail and password.
x type --delay 20 "Ada" || fail "could not type the author"
x key Tab || fail "could not go to the e-mail"
x type --delay 20 "$EMAIL" || fail "could not type the e-mail"
x key Tab || fail "could not go to the password"
x type --delay 20 "$PASSWORD" || fail "could not type the password"
x key Return || fail "could not press OK"
wait_until 20 "the account check at the service" account_checked
wait_until 10 "the new account's message" window_titled "Vellora"
press_keys "$WINDOW" Return
wait_until 10 "the account dialog to close after the check" window_gone "$ACCOUNT"
log "  account checked and created; the account dialog closed"

step "the publish dialog posts the artwork"
wait_until 10 "the publish dialog" window_titled "Publish Image to online Gallery"
DIALOG=$WINDOW
x windowfocus --sync "$WINDOW" || fail "could not focus the publish dialog"
x type --delay 20 "$NAME" || fail "could not type the name"
# Back from the name lands on the terms' box (Publish is off until it is
# checked); Return then presses Publish, the default button.
x key shift+Tab space Return || fail "could not accept the terms and publish"
wait_until 30 "the publication at the service" published
# Only the success closes the publish dialog: a service message or a
# failure leaves it open under its message box.
wait_until 15 "the success message" window_titled "Vellora"
press_keys "$WINDOW" Return
wait_until 10 "the publish dialog to close after the success" window_gone "$DIALOG"
wait_until 10 "the main window alone after publishing" main_window_alone

LINE=$(grep -m 1 "^POST /gallery/xx_publish.php " "$REQUESTS")
field() { sed -n "s|.* $1=\([^ ]*\).*|\1|p" <<<"$LINE"; }
read -r SIZE_W SIZE_H < <(identify -format "%w %h\n" "$PUBLISHED" | head -n 1)
[ "$(identify -format %m "$PUBLISHED")" = "JPEG" ] || fail "the picture sent is no JPEG"
((SIZE_W > 0 && SIZE_W <= 1280 && SIZE_H > 0 && SIZE_H <= 1280)) || fail "the picture is ${SIZE_W}x$SIZE_H"
[ "$(field width)x$(field height)" = "${SIZE_W}x$SIZE_H" ] || fail "width and height say $(field width)x$(field height)"
[ "$(field fileName)" = "$NAME.jpg" ] && [ "$(field email)" = "$EMAIL" ] && [ "$(field userName)" = "Ada" ] ||
  fail "the form's fields: $LINE"
# The proof text, the first half (plus one) of e-mail and name, the
# constant, and the rest.
S=$EMAIL$NAME
N=$((${#S} / 2 + 1))
WANT=$(printf '%s%s%s%s' "$PROOF" "${S:0:N}" "$CONSTANT" "${S:N}" | sha512sum | cut -d ' ' -f 1)
[ "$(field hash)" = "$WANT" ] || fail "the hash is \"$(field hash)\", not \"$WANT\""
log "  ${SIZE_W}x$SIZE_H JPEG posted with the hash sha512sum gives; success shown"

step "quitting with Ctrl+W; the password is in no settings file"
close_popups
press_keys "$MAIN" ctrl+w
wait_for_exit 30 "Ctrl+W"
CONF=$(find "$XDG_CONFIG_HOME" -name 'Vellora.conf' | head -n 1)
[ -n "$CONF" ] || fail "no Vellora.conf under $XDG_CONFIG_HOME"
grep -q "$EMAIL" "$CONF" || fail "the account is not stored in $CONF"
if grep -rqF "$PASSWORD" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"; then
  fail "the password is written in $(grep -rlF "$PASSWORD" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" | head -n 1)"
fi
log "  $CONF holds the account and no password"

log "PASS in $((SECONDS - START_SECONDS)) s"
[ -z "$TEMPORARY_WORK" ] || rm -rf "$TEMPORARY_WORK"

#!/usr/bin/env bash
# Drives the real program from outside on a virtual X display: a fresh home
# shows the Color Set dock and writes "Default color set.png" with its Name
# and Colors texts; a swatch clicked there paints the next stroke, which the
# saved canvas.png shows in the swatch's colour; "Create color set from
# image" on a four-colour 1024 x 768 picture writes "<stem>.png" with at most
# 16 colours and leaves nothing in the temporary folder; F1 and Help > Show
# Library Folder reach a stand-in for xdg-open that logs what it is given.
#
# Usage: color_sets_help.sh PROGRAM [WORK_DIR]
# WORK_DIR as in paint_save_reopen.sh. Needs Xvfb, xdotool, ImageMagick,
# unzip and python3.
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=120

SCRIPT=$(readlink -f "$0")
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [WORK_DIR]" >&2
  exit 2
fi
E2E_TOOLS="unzip python3"
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"

# The desktop's opener is ours: it only writes down what it was given.
mkdir -p "$WORK/bin" "$WORK/tmp"
OPENED="$WORK/opened.log"
: >"$OPENED"
cat >"$WORK/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$OPENED"
EOF
chmod +x "$WORK/bin/xdg-open"
export PATH="$WORK/bin:$PATH"
export TMPDIR="$WORK/tmp"

# The "Name" text and the number of "Colors" lines of a colour-set file.
read_color_set() {
  python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
texts, at = {}, 8
while at < len(data):
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    body = data[at + 8:at + 8 + length]
    if kind == b"tEXt":
        key, _, value = body.partition(b"\0")
        texts[key.decode("latin-1")] = value.decode("latin-1")
    elif kind == b"zTXt":
        key, _, rest = body.partition(b"\0")
        texts[key.decode("latin-1")] = zlib.decompress(rest[1:]).decode("latin-1")
    elif kind == b"iTXt":
        key, _, rest = body.partition(b"\0")
        flag, rest = rest[0], rest[2:]
        _, _, rest = rest.partition(b"\0")
        _, _, text = rest.partition(b"\0")
        texts[key.decode("latin-1")] = (zlib.decompress(text) if flag else text).decode("utf-8")
    at += 12 + length
lines = [line for line in texts.get("Colors", "").splitlines() if line.strip()]
print(texts.get("Name", ""))
print(len(lines))
PY
}

step "starting the program with a fresh home"
start_program first.log "| VelloraArtwork.vel |"
COLORS=$(find "$XDG_DATA_HOME" -type d -name Colors | head -n 1)
[ -n "$COLORS" ] || fail "no Colors folder under $XDG_DATA_HOME"

step "the first start wrote the default colour set"
[ -s "$COLORS/Default color set.png" ] || fail "no \"Default color set.png\" in $COLORS: $(ls "$COLORS")"
{ read -r NAME; read -r COUNT; } < <(read_color_set "$COLORS/Default color set.png") || fail "could not read the set file"
[ "$NAME" = "Default color set" ] || fail "the set file is named \"$NAME\""
EXPECTED=$(grep -c . "$COLORS/default.colors")
[ "$COUNT" -eq "$EXPECTED" ] || fail "the set file holds $COUNT colours, default.colors $EXPECTED"
log "  \"$NAME\" with $COUNT colours"

step "the Color Set dock shown from its tab"
# The Color Set tab stands beside the Color tab under the Navigator.
numbered_shot "before the tab"
BEFORE=$SHOT
DOCK="180x150+$((WIN_X + WIN_W - 180))+$((WIN_Y + 204))"
x mousemove $((WIN_X + WIN_W - 112)) $((WIN_Y + 187)) sleep 0.1 click 1 || fail "could not click the Color Set tab"
rest_pointer
wait_for_screen 20 "color set dock" region_differs "$DOCK" "$BEFORE" "$DOCK" more 2000

step "a swatch of the set clicked"
# Cadmium red of default.colors, found on screen.
RED=$(convert "$SHOT[$DOCK]" +repage txt:- | grep -i -m 1 "#D51920" | cut -d: -f1) || true
[ -n "$RED" ] || fail "no cadmium-red swatch in the Color Set dock"
SWATCH_X=$((WIN_X + WIN_W - 180 + ${RED%,*} + 2)) SWATCH_Y=$((WIN_Y + 204 + ${RED#*,} + 2))
x mousemove "$SWATCH_X" "$SWATCH_Y" sleep 0.1 click 1 || fail "could not click the swatch"
rest_pointer
sleep 0.3

step "painting a stroke with the ink pen"
select_tool "Ink Pen"
stroke "Ink Pen" 150 300 400 350 650 450 850 420

step "saving with Ctrl+S"
ARTWORK="$WORK/swatch.vel"
press_keys "$MAIN" ctrl+s
save_as_dialog_types "$ARTWORK"
deadline=$(deadline_after 30)
until [ -s "$ARTWORK" ] && [[ $(window_title "$MAIN") == *"| swatch.vel |"* ]]; do
  ((SECONDS < deadline)) || fail "the artwork was not written to $ARTWORK within 30 s (windows: $(window_titles)); $(save_astray)"
  sleep 0.3
done

step "the saved canvas.png shows the stroke in the swatch's red"
unzip -o -q "$ARTWORK" canvas.png -d "$WORK/saved" || fail "no canvas.png in $ARTWORK"
# Pixels clearly in colour, and how far their red stands above green and blue.
read -r PAINTED REDDISH <<<"$(convert "$WORK/saved/canvas.png" -alpha off \
  \( +clone -colorspace HSL -channel G -separate +channel -threshold 25% \) \
  \( -clone 0 -clone 1 -compose Multiply -composite \) -delete 0 \
  -format "%[fx:mean.r*w*h] %[fx:mean.g*w*h] %[fx:mean.b*w*h]\n" info: |
  awk 'NR == 1 { c = $1 } NR == 2 { r = $1; m = $2 > $3 ? $2 : $3 }
    END { printf "%.0f %d", c, (c > 0 ? 255 * (r - m) / c : 0) }')"
log "  $PAINTED pixels in colour, red above green and blue by $REDDISH"
((PAINTED >= 500)) || fail "the saved canvas shows only $PAINTED pixels of paint"
((REDDISH >= 60)) || fail "the stroke is not in the swatch's red (red above the rest by $REDDISH)"

step "a colour set from a four-colour picture"
PICTURE="$WORK/four.quarters.png"
convert -size 512x384 xc:'#d02020' xc:'#20b030' +append \
  \( -size 512x384 xc:'#2030c8' xc:'#808080' +append \) -append "$PICTURE"
MENU_X=$((WIN_X + WIN_W - 19)) MENU_Y=$((WIN_Y + 204))
open_menu_at "$MENU_X" "$MENU_Y" "the Color Set dock's menu"
numbered_shot "color set menu"
# The second entry, after "Show color names".
x key Down Down Return || fail "could not choose Create color set from image"
deadline=$(deadline_after 15)
dialog=""
while [ -z "$dialog" ]; do
  ((SECONDS < deadline)) || fail "no Open picture dialog (windows: $(window_titles))"
  sleep 0.3
  for id in $(program_windows | tail -n +2); do
    [[ $(window_title "$id") == "Open picture"* ]] && dialog=$id
  done
done
press_keys "$dialog" ctrl+a
x type --delay 5 "$PICTURE" || fail "could not type the picture's name"
press_keys "$dialog" Return
deadline=$(deadline_after 20)
until [ -s "$COLORS/four.png" ]; do
  ((SECONDS < deadline)) || fail "no four.png in $COLORS within 20 s: $(ls "$COLORS")"
  sleep 0.3
done
{ read -r NAME; read -r COUNT; } < <(read_color_set "$COLORS/four.png") || fail "could not read four.png"
[ "$NAME" = "four" ] || fail "the new set is named \"$NAME\""
((COUNT >= 4 && COUNT <= 16)) || fail "the new set holds $COUNT colours"
LEFT=$(ls -A "$TMPDIR")
[ -z "$LEFT" ] || fail "the temporary folder keeps: $LEFT"
log "  \"$NAME\" with $COUNT colours, the temporary folder empty"

step "F1 and Help > Show Library Folder reach the opener"
close_popups
press_keys "$MAIN" F1
# Help stands fifth on the menu bar; Show Library Folder is its last entry.
x mousemove $((WIN_X + 263)) $((WIN_Y + 10)) sleep 0.1 click 1 || fail "could not open the Help menu"
deadline=$(deadline_after 10)
until [ "$(program_windows | wc -l)" -ge 2 ]; do
  ((SECONDS < deadline)) || fail "no Help menu opened"
  sleep 0.2
done
x key Up Return || fail "could not choose Show Library Folder"
deadline=$(deadline_after 10)
until [ "$(grep -c . "$OPENED")" -ge 2 ]; do
  ((SECONDS < deadline)) || fail "the opener was given only: $(cat "$OPENED")"
  sleep 0.2
done
grep -q "/Documents/Vellora_Manual_v.1.5.2.pdf$" "$OPENED" || fail "F1 did not open the manual: $(cat "$OPENED")"
MANUAL=$(grep -m 1 "Vellora_Manual" "$OPENED")
MANUAL=${MANUAL#file://}
[ -s "$MANUAL" ] || fail "the manual $MANUAL is not there"
grep -q "$(dirname "$COLORS")$" "$OPENED" || fail "Show Library Folder did not open $(dirname "$COLORS"): $(cat "$OPENED")"
log "  the opener got: $(tr '\n' ' ' <"$OPENED")"

step "quitting with Ctrl+W"
close_popups
press_keys "$MAIN" ctrl+w
wait_for_exit 30 "Ctrl+W"

log "PASS in $((SECONDS - START_SECONDS)) s"
[ -z "$TEMPORARY_WORK" ] || rm -rf "$TEMPORARY_WORK"

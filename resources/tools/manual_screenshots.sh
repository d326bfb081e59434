#!/usr/bin/env bash
# Takes the manual's pictures from the real program on a virtual display,
# with the end-to-end runs' helpers: the window at a fresh start with a few
# strokes on the paper, and its Tools and Layers panels. Not part of the
# build; after a change to the window, run it and then make_manual.py, and
# commit the pictures and the manual:
#   bash resources/tools/manual_screenshots.sh build/release/vellora
#   python3 resources/tools/make_manual.py
# Needs Xvfb, xdotool and ImageMagick.
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=240

SCRIPT=$(readlink -f "$0")
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM" >&2
  exit 2
fi
OUT=$(dirname "$SCRIPT")/manual
# shellcheck source=../../tests/e2e/e2e_helpers.sh
source "$(dirname "$SCRIPT")/../../tests/e2e/e2e_helpers.sh"
e2e_begin "$1"

# The picture's region WxH+X+Y of the screen as a JPEG of the given width.
keep_jpeg() {
  convert "$1[$2]" +repage -resize "$3x" -quality 82 -strip "$OUT/$4.jpg" || fail "could not write $OUT/$4.jpg"
  log "  $OUT/$4.jpg"
}

step "starting the program with a fresh home"
start_program first.log "| VelloraArtwork.vel |"

step "painting a few strokes"
select_tool Watercolor
stroke "Watercolor" 150 250 350 330 550 300 800 380
select_tool "Ink Pen"
stroke "Ink Pen" 180 600 420 560 650 650 850 600
wait_until_still "$WORK/painted.png" 90 2

step "keeping the pictures"
mkdir -p "$OUT"
keep_jpeg "$WORK/painted.png" "${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}" 1000 window
keep_jpeg "$WORK/painted.png" "210x330+${WIN_X}+$((WIN_Y + 22))" 280 tools
keep_jpeg "$WORK/painted.png" "214x$((WIN_H - 381))+$((WIN_X + WIN_W - 214))+$((WIN_Y + 380))" 214 layers
rm -rf "$WORK"

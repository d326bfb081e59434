#!/usr/bin/env bash
# Drives the real program from outside on a virtual X display: File > New at
# 2048 x 2048, water over the whole sheet with the Water tool, then five quick
# watercolour strokes. A screenshot taken 100 ms after each stroke's last move
# must show the paint at the stroke's end point: the painter keeps up with
# the hand on a sheet wet all over.
#
# Usage: wet_sheet_strokes.sh [--seen-within MS] PROGRAM [WORK_DIR]
# WORK_DIR as for paint_save_reopen.sh. With --seen-within (for a build
# made to find faults, not to run fast) the paint may take up to MS after
# the last move to show; the time it took is printed. Needs Xvfb, xdotool
# and ImageMagick.
set -euo pipefail

SEEN_WITHIN_MS=100
if [ "${1:-}" = "--seen-within" ]; then
  SEEN_WITHIN_MS=$2
  shift 2
fi

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=240

SCRIPT=$(readlink -f "$0")
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [WORK_DIR]" >&2
  exit 2
fi
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"

# The square sheet fills the view from top to bottom: every helper rests
# the pointer beside it, not above it.
rest_pointer() { rest_pointer_beside_square_sheet; }

# The colour of the paint at a point of a screenshot: how far its saturation
# rises above the grey paper there, in percent.
saturation_at() {
  convert "$1" -crop "9x9+$(($2 - 4))+$(($3 - 4))" +repage -colorspace HSL -channel G -separate +channel \
    -format "%[fx:round(maxima*100)]" info: 2>/dev/null || echo 0
}

step "starting the program with a fresh home"
start_program first.log "| VelloraArtwork.vel |"

new_washed_sheet_2048

step "five quick watercolour strokes, each seen 100 ms after its last move"
select_tool Watercolor
for stroke in 1 2 3 4 5; do
  y=$((120 + stroke * 150))
  paper_point 150 "$y"
  moves=(mousemove "$PX" "$PY" sleep 0.05 mousedown 1)
  for k in $(seq 1 24); do
    paper_point $((150 + k * 30)) "$y"
    moves+=(sleep 0.016 mousemove "$PX" "$PY")
  done
  end_x=$PX end_y=$PY
  moves+=(sleep 0.05 mouseup 1 sleep 0.05)
  timeout 20 xdotool "${moves[@]}" || fail "could not drag the pointer"
  last_move=$(date +%s%N)
  while :; do
    numbered_shot "stroke $stroke end"
    seen=$(saturation_at "$SHOT" "$end_x" "$end_y")
    after=$((($(date +%s%N) - last_move) / 1000000 + 100))
    ((seen >= 15)) && break
    ((after < SEEN_WITHIN_MS)) ||
      fail "$SEEN_WITHIN_MS ms after its last move, stroke $stroke shows no paint at its end point ($seen%; see $SHOT)"
  done
  log "  stroke $stroke: saturation $seen% at its end point ($end_x,$end_y), seen by $after ms after its last move"
  sleep 0.3
done

log "PASS in $((SECONDS - START_SECONDS)) s"
[ -z "$TEMPORARY_WORK" ] || rm -rf "$TEMPORARY_WORK"

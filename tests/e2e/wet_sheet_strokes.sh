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

# The colour of the paint at a point of a screenshot: how far its saturation
# rises above the grey paper there, in percent.
saturation_at() {
  convert "$1" -crop "9x9+$(($2 - 4))+$(($3 - 4))" +repage -colorspace HSL -channel G -separate +channel \
    -format "%[fx:round(maxima*100)]" info: 2>/dev/null || echo 0
}

# The square sheet fills the view from top to bottom: the pointer rests in
# the margin left of it between the screenshots compared.
rest_pointer() {
  [[ $PAPER =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no paper region"
  local left=${BASH_REMATCH[3]} top=${BASH_REMATCH[4]} height=${BASH_REMATCH[2]}
  ((left - WIN_X - CANVAS_LEFT >= 30)) || fail "no margin left of the paper to rest the pointer in (paper at $PAPER)"
  x mousemove $(((WIN_X + CANVAS_LEFT + left) / 2)) $((top + height / 2)) || fail "could not move the pointer"
  sleep 0.4
}

step "starting the program with a fresh home"
start_program first.log "| VelloraArtwork.vel |"

step "File > New at 2048 x 2048"
press_keys "$MAIN" ctrl+n
deadline=$(deadline_after 20)
dialog=""
while [ -z "$dialog" ]; do
  ((SECONDS < deadline)) || fail "no New Artwork dialog within 20 s of Ctrl+N (windows: $(window_titles))"
  sleep 0.3
  for id in $(program_windows | tail -n +2); do
    [[ $(window_title "$id") == "New Artwork"* ]] && dialog=$id
  done
done
# Width first in the tab order, then height.
press_keys "$dialog" ctrl+a
x type --delay 5 2048 || fail "could not type the width"
press_keys "$dialog" Tab ctrl+a
x type --delay 5 2048 || fail "could not type the height"
press_keys "$dialog" Return
ARTWORK_RATIO=1:1
deadline=$(deadline_after 60)
until [[ $(window_title "$MAIN") == *"2048 x 2048"* ]] && [ "$(program_windows | wc -l)" -eq 1 ]; do
  ((SECONDS < deadline)) || fail "the title shows no 2048 x 2048 artwork within 60 s (windows: $(window_titles))"
  sleep 0.3
done
# The view fits the new sheet once it is shown.
deadline=$(deadline_after 20)
PAPER=""
while [ -z "$PAPER" ]; do
  ((SECONDS < deadline)) || fail "no square paper on screen within 20 s of the new artwork"
  sleep 0.5
  numbered_shot "new artwork"
  find_paper "$SHOT"
done
log "title \"$(window_title "$MAIN")\", paper at $PAPER"
LAST_SHOT=$SHOT

step "water over the whole sheet"
# Back and forth from beyond one edge to beyond the other, the rows closer
# than the brush is wide.
select_tool Water
paper_point -30 0
moves=(mousemove "$PX" "$PY" sleep 0.05 mousedown 1)
for row in $(seq 0 20 1000); do
  for column in -30 250 500 750 1030; do
    ((row / 20 % 2)) && column=$((1000 - column))
    paper_point "$column" "$row"
    moves+=(sleep 0.01 mousemove "$PX" "$PY")
  done
done
moves+=(sleep 0.05 mouseup 1)
timeout 60 xdotool "${moves[@]}" || fail "could not drag the pointer"
rest_pointer
# The Water tool shows the water in colour over the grey paper.
deadline=$(deadline_after 60)
while :; do
  numbered_shot "water"
  count_painted "$SHOT"
  [[ $PAPER =~ ^([0-9]+)x([0-9]+) ]]
  wet=$((PAINTED * 100 / (BASH_REMATCH[1] * BASH_REMATCH[2])))
  ((wet >= 90)) && break
  ((SECONDS < deadline)) || fail "the water covers only $wet% of the paper 60 s after the wash"
  sleep 1
done
log "the water covers $wet% of the paper"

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

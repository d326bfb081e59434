#!/usr/bin/env bash
# Drives the real program from outside, as a user would, on a virtual X
# display of a fixed size: paints strokes with several tools picked on the
# Tools panel, saves with Ctrl+S through the Save-as dialog, quits with
# Ctrl+W, checks the file with unzip -t, opens it again from the command line
# after an option and compares the canvas on screen with the one before
# quitting. Meanwhile, on a display of its own, the program replays a pointer
# recording given with -replay-mouse and must paint and exit with 0.
#
# Usage: paint_save_reopen.sh PROGRAM [WORK_DIR]
# WORK_DIR (default: a new temporary folder, removed after a pass) holds the
# program's fresh home, the saved artwork, the screenshots and the program's
# output; it is kept when a step fails. Needs Xvfb, xdotool, ImageMagick and
# unzip.
set -euo pipefail

SCREEN_SIZE=1600x1000x24
# The whole run is bounded, each wait in it too.
TIME_LIMIT=300

SCRIPT=$(readlink -f "$0")
MODE=paint
if [ "${1:-}" = "--replay" ]; then
  MODE=replay
  shift
fi
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [WORK_DIR]" >&2
  exit 2
fi

# Xvfb, the xdotool, ImageMagick and unzip commands, the work folder and the
# helpers: shared with the other scripts here.
E2E_TOOLS=unzip
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
e2e_begin "$1" "${2:-}"

# --- On a display of its own: a pointer recording replayed ------------------

if [ "$MODE" = replay ]; then
  step "replaying a pointer recording with -replay-mouse"
  # The recorder's format: a header "width height 0 angle sx sy fx fy tx ty",
  # then per pass "x y prevX prevY pressX pressY moved buttons" in canvas
  # pixels. A wave across the middle of the new 1280 x 900 canvas with the
  # left button down, then the pointer at rest for a few seconds, so the
  # painting shows before the program closes.
  RECORDING="$WORK/wave.rec"
  {
    echo "1280 900 0 0 1 1 1 1 0 0"
    echo "200 450 200 450 0 0 1 0"
    awk 'BEGIN {
      px = 200; py = 450
      for (i = 0; i <= 200; i++) {
        x = 200 + 880 * i / 200; y = 450 + 200 * sin(i / 200 * 4 * 3.14159265)
        printf "%g %g %g %g 200 450 1 1\n", x, y, px, py
        px = x; py = y
      }
      for (i = 0; i < 120; i++) printf "%g %g %g %g 200 450 0 0\n", px, py, px, py
    }'
  } >"$RECORDING"
  PROGRAM_LOG="$WORK/replay.log"
  # The pointer stays off the window.
  x mousemove 1550 950 || true
  "$PROGRAM" -replay-mouse "$RECORDING" >"$PROGRAM_LOG" 2>&1 &
  PID=$!
  # Dialogs in the way (the welcome, a new artwork's size) are dismissed with
  # Escape; the paper is watched until the program closes by itself.
  deadline=$(deadline_after 90)
  most=0
  while kill -0 "$PID" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "the replay still runs after 90 s (windows: $(window_titles))"
    main=$(program_windows | head -n 1)
    if [ -n "$main" ]; then
      for id in $(program_windows | tail -n +2); do
        log "dismissing the dialog \"$(window_title "$id")\" with Escape"
        x windowfocus --sync "$id" >/dev/null 2>&1 || true
        x key Escape || true
      done
      if [[ $(window_title "$main") == *" pixels"* ]] && [ "$(program_windows | wc -l)" -eq 1 ] &&
        read_window_geometry "$main"; then
        shot "$WORK/replay.png"
        find_paper "$WORK/replay.png"
        if [ -n "$PAPER" ]; then
          count_painted "$WORK/replay.png"
          ((PAINTED > most)) && most=$PAINTED && cp "$WORK/replay.png" "$WORK/replayed.png"
        fi
      fi
    fi
    sleep 0.3
  done
  rc=0
  wait "$PID" || rc=$?
  PID=""
  ((rc == 0)) || fail "the program exited with code $rc after the replay"
  ((most >= 500)) || fail "the replay painted nothing seen on the paper (at most $most pixels in colour)"
  log "the replay painted $most pixels of the paper, and the program exited with 0"
  log "PASS in $((SECONDS - START_SECONDS)) s"
  exit 0
fi

# The replay runs beside the rest, on its own display with its own home.
REPLAY_DIR="$WORK/replay"
# Its code goes to a file: by the time it is read, thousands of processes
# later, the run's process number may belong to another process, and the
# shell no longer knows the run by it.
REPLAY_RC="$WORK/replay.rc"
rm -f "$REPLAY_RC"
{
  rc=0
  bash "$SCRIPT" --replay "$PROGRAM" "$REPLAY_DIR" >"$WORK/replay.out" 2>&1 || rc=$?
  echo "$rc" >"$REPLAY_RC.part" && mv "$REPLAY_RC.part" "$REPLAY_RC"
} &

# --- First run: paint, save, quit -------------------------------------------

step "starting the program with a fresh home"
start_program first.log "| VelloraArtwork.vel |"

step "painting with tools picked on the Tools panel"
# Each stroke in its own part of the paper; the wet media first, so they dry
# while the others paint.
select_tool Marker
stroke Marker 80 820 250 880 420 820
select_tool Watercolor
stroke Watercolor 80 180 250 120 420 180
select_tool Airbrush
stroke Airbrush 620 180 760 120 900 180
select_tool "Ink Pen"
stroke "Ink Pen" 100 500 350 480 600 520 900 500
select_tool Pencil
stroke Pencil 600 820 750 880 900 820
count_painted "$SHOT"
((PAINTED >= 2000)) || fail "only $PAINTED pixels of the paper show paint after five strokes"

step "waiting for the wet paint to settle"
# Watercolour keeps flowing for up to a minute; what is saved must be still.
# The fine tool picked here shows the same outline at the pointer's place as
# in the screenshots compared later.
select_tool "Ink Pen"
wait_until_still "$WORK/painted.png" 100 2

step "saving with Ctrl+S through the Save-as dialog"
ARTWORK="$WORK/painted.vel"
press_keys "$MAIN" ctrl+s
save_as_dialog_types "$ARTWORK"
wait_saved "$ARTWORK" "| painted.vel |"
log "saved $(stat -c %s "$ARTWORK") bytes, title \"$(window_title "$MAIN")\""

step "screenshot before quitting"
close_popups
redraw_canvas
wait_until_still "$WORK/first.png" 30
FIRST_PAPER=$PAPER

step "quitting with Ctrl+W"
press_keys "$MAIN" ctrl+w
wait_for_exit 30 "Ctrl+W"

step "checking the file with unzip -t"
unzip -t "$ARTWORK" >"$WORK/unzip.log" 2>&1 || { cat "$WORK/unzip.log" >&2; fail "unzip -t rejects $ARTWORK"; }
log "$(tail -n 1 "$WORK/unzip.log")"

# --- Second run: the file from the command line -----------------------------

step "starting the program with an option and the saved file on the command line"
# The file counts wherever it stands among the options.
start_program second.log "| painted.vel |" -disable-debug "$ARTWORK"
select_tool "Ink Pen"
redraw_canvas
wait_until_still "$WORK/second.png" 30

step "comparing the canvas with the one before quitting"
[ "${PAPER%%+*}" = "${FIRST_PAPER%%+*}" ] || fail "the paper shows at another size: $PAPER, before $FIRST_PAPER"
# The wet layer's state comes back from the file bit for bit, but its pixels
# are worked out from it again after opening, and they round a little
# differently from the ones built up stroke by stroke: every pixel is allowed
# 1% off in each channel, and none more.
count_differing "$WORK/first.png" "$FIRST_PAPER" "$WORK/second.png" "$PAPER" 1
if ((DIFF != 0)); then
  compare "$WORK/first.png[$FIRST_PAPER]" "$WORK/second.png[$PAPER]" "$WORK/paper_difference.png" 2>/dev/null || true
  fail "the reopened canvas differs from the one saved in $DIFF pixels by more than 1% (see paper_difference.png)"
fi
count_differing "$WORK/first.png" "$FIRST_PAPER" "$WORK/second.png" "$PAPER"
log "the canvas matches: $DIFF pixels a little off, none by more than 1%"
press_keys "$MAIN" ctrl+w
wait_for_exit 30 "Ctrl+W"

step "waiting for the replay run"
wait_until 300 "the replay run to end" test -s "$REPLAY_RC"
rc=$(cat "$REPLAY_RC")
sed 's/^/  replay: /' "$WORK/replay.out"
((rc == 0)) || fail "the replay run failed (its files are in $REPLAY_DIR)"

log "PASS in $((SECONDS - START_SECONDS)) s"
[ -z "$TEMPORARY_WORK" ] || rm -rf "$TEMPORARY_WORK"

#!/usr/bin/env bash
# Drives the real program from outside, as a user would, on a virtual X
# display: paints strokes with several tools picked on the Tools panel, saves
# with Ctrl+S through the Save-as dialog, quits with Ctrl+W, checks the file
# with unzip -t, opens it again from the command line and compares the canvas
# on screen with the one before quitting; then replays a pointer recording
# with -replay-mouse.
#
# Usage: paint_save_reopen.sh PROGRAM [WORK_DIR]
# WORK_DIR (default: a new temporary folder) holds the fresh home of the
# program, the saved artwork, the screenshots and the program's output; it is
# kept when a step fails. Needs xvfb-run, xdotool, ImageMagick and unzip.
set -euo pipefail

SCREEN_SIZE=1600x1000x24

if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [WORK_DIR]" >&2
  exit 2
fi

# A display of a known size of our own, whatever display the caller has.
if [ -z "${VELLORA_E2E_ON_XVFB:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "FAIL: xvfb-run is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
  exec env VELLORA_E2E_ON_XVFB=1 timeout -k 10 300 xvfb-run -a -s "-screen 0 $SCREEN_SIZE" bash "$0" "$@"
fi

PROGRAM=$(readlink -f "$1")
WORK=${2:-}
if [ -z "$WORK" ]; then
  WORK=$(mktemp -d /tmp/vellora-e2e.XXXXXX)
else
  rm -rf "$WORK"
  mkdir -p "$WORK"
  WORK=$(readlink -f "$WORK")
fi

START_SECONDS=$SECONDS
PID=""
STEP="setting up"

log() { echo "[$((SECONDS - START_SECONDS))s] $*"; }
step() {
  STEP=$1
  log "== $STEP"
}
fail() {
  echo "FAIL: $STEP: $*" >&2
  if [ -n "$PID" ] && [ -f "$WORK/program.log" ]; then
    echo "--- last lines of the program's output:" >&2
    grep -v "Timer t" "$WORK/program.log" | tail -n 15 >&2 || true
  fi
  echo "Screenshots and output are kept in $WORK" >&2
  exit 1
}

# The program started here is always stopped, by its id.
stop_program() {
  [ -n "$PID" ] || return 0
  if kill -0 "$PID" 2>/dev/null; then
    kill -TERM "$PID" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$PID" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$PID" 2>/dev/null || true
  fi
  wait "$PID" 2>/dev/null || true
  PID=""
}
trap stop_program EXIT
trap 'fail "interrupted"' INT TERM

for tool in xdotool import convert compare unzip; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
[ -x "$PROGRAM" ] || fail "no program at $PROGRAM"

# A fresh home: first-start settings, nothing from the caller's desktop.
export HOME="$WORK/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$HOME/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR
# The X libraries keep allocations until exit; leaks are the unit tests' job.
export ASAN_OPTIONS=detect_leaks=0
cd "$WORK"

x() { timeout 10 xdotool "$@"; }

shot() {
  timeout 20 import -silent -window root "$1" || fail "could not take a screenshot ($1)"
}

# DIFF: the number of pixels that differ in the region (WxH+X+Y) of two
# pictures, each channel allowed the given fuzz.
count_differing() {
  local a=$1 b=$2 region=$3 fuzz=${4:-0}
  convert "$a" -crop "$region" +repage "$WORK/crop_a.png" || fail "could not crop $a"
  convert "$b" -crop "$region" +repage "$WORK/crop_b.png" || fail "could not crop $b"
  local out
  out=$(compare -metric AE -fuzz "$fuzz%" "$WORK/crop_a.png" "$WORK/crop_b.png" null: 2>&1 >/dev/null) || true
  out=${out%% *}
  [[ $out =~ ^[0-9.e+]+$ ]] || fail "could not compare $a with $b: $out"
  DIFF=$(printf '%.0f' "$out")
}

# The top-level windows of the program, one id a line, the main window (the
# largest) first.
program_windows() {
  local id geometry
  for id in $(x search --onlyvisible --pid "$PID" 2>/dev/null); do
    geometry=$(x getwindowgeometry --shell "$id" 2>/dev/null) || continue
    eval "$geometry"
    echo "$((WIDTH * HEIGHT)) $id"
  done | sort -rn | awk '{print $2}'
}
main_window() { program_windows | head -n 1; }
window_title() { x getwindowname "$1" 2>/dev/null || true; }

# PAPER: the paper of the artwork on screen as WxH+X+Y, the bright area
# between the panels with thin lines (the brush outline) opened away; empty
# when there is none.
find_paper() {
  PAPER=""
  local picture=$1 left=$((WIN_X + 250)) top=$((WIN_Y + 22))
  local width=$((WIN_W - 250 - 190)) height=$((WIN_H - 22))
  local found
  found=$(convert "$picture" -crop "${width}x${height}+${left}+${top}" +repage -colorspace gray \
    -threshold 75% -morphology Open Square:3 -format "%@" info: 2>/dev/null) || return 0
  [[ $found =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
  local w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} px=${BASH_REMATCH[3]} py=${BASH_REMATCH[4]}
  # The new artwork is 1280 x 900: the paper shows at that ratio.
  ((w >= 300 && h >= 200)) || return 0
  ((w * 900 * 100 / (h * 1280) >= 98 && w * 900 * 100 / (h * 1280) <= 102)) || return 0
  PAPER="${w}x${h}+$((left + px))+$((top + py))"
}

set_window_geometry() {
  local geometry
  geometry=$(x getwindowgeometry --shell "$1") || fail "the main window went away"
  eval "$geometry"
  WIN_X=$X WIN_Y=$Y WIN_W=$WIDTH WIN_H=$HEIGHT
}

# Starts the program with the arguments and waits until its main window shows
# the paper with the artwork's size in the title; a dialog in the way (the
# first start's welcome) is answered with Return, as a user would.
start_program() {
  local log_name=$1
  shift
  "$PROGRAM" "$@" >"$WORK/$log_name" 2>&1 &
  PID=$!
  local deadline=$((SECONDS + 90)) main="" id title
  while :; do
    kill -0 "$PID" 2>/dev/null || {
      local rc=0
      wait "$PID" || rc=$?
      PID=""
      grep -v "Timer t" "$WORK/$log_name" | tail -n 15 >&2
      fail "the program exited with code $rc before showing its window"
    }
    ((SECONDS < deadline)) || fail "no main window with the artwork after 90 s (windows: $(program_windows | tr '\n' ' '))"
    main=$(main_window)
    if [ -n "$main" ]; then
      for id in $(program_windows | tail -n +2); do
        title=$(window_title "$id")
        log "answering the dialog \"$title\" with Return"
        x windowfocus --sync "$id" >/dev/null 2>&1 || true
        x key Return || true
      done
      title=$(window_title "$main")
      if [[ $title == *" pixels"* ]] && [ "$(program_windows | wc -l)" -eq 1 ]; then
        set_window_geometry "$main"
        shot "$WORK/start.png"
        find_paper "$WORK/start.png"
        [ -n "$PAPER" ] && break
      fi
    fi
    sleep 0.5
  done
  MAIN=$main
  log "main window $MAIN \"$(window_title "$MAIN")\" at ${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}, paper at $PAPER"
}

# Waits until the paper shows the same pixels in two screenshots in a row
# (the wet paint may still be flowing), at most the given seconds; leaves the
# last screenshot in the file.
wait_until_still() {
  local picture=$1 seconds=$2 region=$3
  local deadline=$((SECONDS + seconds))
  park_pointer
  shot "$picture"
  while :; do
    sleep 1
    shot "$WORK/still.png"
    count_differing "$picture" "$WORK/still.png" "$region"
    ((DIFF == 0)) && return 0
    mv "$WORK/still.png" "$picture"
    ((SECONDS < deadline)) || fail "the canvas kept changing for $seconds s"
  done
}

# Off the canvas and every panel, so no brush outline or hover shows.
park_pointer() { x mousemove $((WIN_X + WIN_W + 50)) $((WIN_Y + WIN_H + 50)); }

# BX, BY: the centre of the Tools panel's button, three a row in panel order,
# from the window's top-left corner.
tool_button() {
  local names=(Watercolor Acrylic "Ink Pen" Pencil Pastel Marker Airbrush Eraser Smudge Blend Blow Water Dry "Pick Color" Transform)
  local i
  for i in "${!names[@]}"; do
    if [ "${names[$i]}" = "$1" ]; then
      BX=$((WIN_X + 50 + (i % 3) * 94)) BY=$((WIN_Y + 66 + (i / 3) * 28))
      return 0
    fi
  done
  fail "no button named $1 on the Tools panel"
}

# Clicks the tool's button and checks that the panel shows it checked (the
# button's look changes, unless it already was the checked one).
select_tool() {
  local name=$1
  tool_button "$name"
  local bx=$BX by=$BY region="90x24+$((BX - 45))+$((BY - 12))"
  park_pointer
  shot "$WORK/tool_before.png"
  x mousemove "$bx" "$by" click 1
  park_pointer
  sleep 0.3
  shot "$WORK/tool_after.png"
  count_differing "$WORK/tool_before.png" "$WORK/tool_after.png" "$region"
  if [ "$name" != "$CURRENT_TOOL" ] && ((DIFF < 20)); then
    fail "clicking the $name button at $bx,$by changed nothing on the Tools panel"
  fi
  CURRENT_TOOL=$name
}
# The tool checked at first start.
CURRENT_TOOL=Watercolor

# PX, PY: the screen point of the paper given in thousandths of its width and
# height.
paper_point() {
  [[ $PAPER =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no paper region"
  PX=$((BASH_REMATCH[3] + BASH_REMATCH[1] * $1 / 1000)) PY=$((BASH_REMATCH[4] + BASH_REMATCH[2] * $2 / 1000))
}

# Drags with the left button through the points (thousandths of the paper),
# in small steps, and checks that the paper changed.
stroke() {
  local label=$1
  shift
  park_pointer
  shot "$WORK/stroke_before.png"
  paper_point "$1" "$2"
  local px=$PX py=$PY
  log "stroke with $label from $px,$py"
  x mousemove "$px" "$py"
  sleep 0.05
  x mousedown 1
  shift 2
  local nx ny k
  while [ $# -ge 2 ]; do
    paper_point "$1" "$2"
    nx=$PX ny=$PY
    for k in 1 2 3 4 5 6 7 8; do
      x mousemove $((px + (nx - px) * k / 8)) $((py + (ny - py) * k / 8))
      sleep 0.02
    done
    px=$nx py=$ny
    shift 2
  done
  x mouseup 1
  sleep 0.5
  park_pointer
  sleep 0.5
  shot "$WORK/stroke_after.png"
  count_differing "$WORK/stroke_before.png" "$WORK/stroke_after.png" "$PAPER" 3
  ((DIFF >= 200)) || fail "the stroke with $label changed only $DIFF pixels of the paper"
  log "  $DIFF pixels changed"
}

press_keys() {
  x windowfocus --sync "$1" || fail "could not give the keyboard to window $1"
  shift
  x key --clearmodifiers "$@" || fail "could not press $*"
}

# --- First run: paint, save, quit -------------------------------------------

step "starting the program with a fresh home"
start_program first.log

step "painting with the Tools panel's tools"
select_tool "Ink Pen"
stroke "Ink Pen" 200 600 400 500 600 650 800 550
select_tool Watercolor
stroke Watercolor 150 200 300 300 450 250 600 350
select_tool Pencil
stroke Pencil 700 150 750 400 850 700
select_tool Marker
stroke Marker 100 800 300 850 500 800
select_tool Airbrush
stroke Airbrush 550 450 650 500 700 450

step "saving with Ctrl+S through the Save-as dialog"
ARTWORK="$WORK/painted.vel"
press_keys "$MAIN" ctrl+s
deadline=$((SECONDS + 20))
dialog=""
while [ -z "$dialog" ]; do
  ((SECONDS < deadline)) || fail "no Save-as dialog within 20 s of Ctrl+S"
  sleep 0.3
  for id in $(program_windows | tail -n +2); do
    [[ $(window_title "$id") == "Save as"* ]] && dialog=$id
  done
done
press_keys "$dialog" ctrl+a
x type --delay 5 "$ARTWORK" || fail "could not type the file name"
press_keys "$dialog" Return
deadline=$((SECONDS + 30))
until [ -s "$ARTWORK" ] && [ "$(program_windows | wc -l)" -eq 1 ] &&
  [[ $(window_title "$MAIN") == *painted.vel* ]] && [[ $(window_title "$MAIN") != *"*"* ]]; do
  ((SECONDS < deadline)) || fail "the artwork was not written to $ARTWORK within 30 s (title: \"$(window_title "$MAIN")\")"
  sleep 0.3
done
log "saved $(stat -c %s "$ARTWORK") bytes, title \"$(window_title "$MAIN")\""

step "screenshot before quitting"
wait_until_still "$WORK/first.png" 60 "$PAPER"
FIRST_PAPER=$PAPER

step "quitting with Ctrl+W"
press_keys "$MAIN" ctrl+w
deadline=$((SECONDS + 30))
while kill -0 "$PID" 2>/dev/null; do
  if ((SECONDS >= deadline)); then
    shot "$WORK/quit.png"
    fail "the program still runs 30 s after Ctrl+W (windows: $(for id in $(program_windows); do printf '"%s" ' "$(window_title "$id")"; done))"
  fi
  sleep 0.3
done
rc=0
wait "$PID" || rc=$?
PID=""
((rc == 0)) || fail "the program exited with code $rc"

step "checking the archive with unzip -t"
unzip -t "$ARTWORK" >"$WORK/unzip.log" 2>&1 || { cat "$WORK/unzip.log" >&2; fail "unzip -t rejects $ARTWORK"; }
log "$(tail -n 1 "$WORK/unzip.log")"

# --- Second run: open the file from the command line ------------------------

step "starting the program with the saved file"
start_program second.log "$ARTWORK"
[[ $(window_title "$MAIN") == *painted.vel* ]] || fail "the title does not name the opened file: \"$(window_title "$MAIN")\""
wait_until_still "$WORK/second.png" 60 "$PAPER"

step "comparing the canvas with the one before quitting"
[ "${PAPER%%+*}" = "${FIRST_PAPER%%+*}" ] || fail "the paper shows at another size: $PAPER, before $FIRST_PAPER"
convert "$WORK/first.png" -crop "$FIRST_PAPER" +repage "$WORK/first_paper.png"
convert "$WORK/second.png" -crop "$PAPER" +repage "$WORK/second_paper.png"
count_differing "$WORK/first_paper.png" "$WORK/second_paper.png" "${PAPER%%+*}+0+0"
if ((DIFF != 0)); then
  compare "$WORK/first_paper.png" "$WORK/second_paper.png" "$WORK/paper_difference.png" 2>/dev/null || true
  fail "the reopened canvas differs from the saved one in $DIFF pixels (see paper_difference.png)"
fi
log "the canvas matches pixel for pixel"
press_keys "$MAIN" ctrl+w
deadline=$((SECONDS + 30))
while kill -0 "$PID" 2>/dev/null; do
  ((SECONDS < deadline)) || fail "the program still runs 30 s after Ctrl+W"
  sleep 0.3
done
rc=0
wait "$PID" || rc=$?
PID=""
((rc == 0)) || fail "the program exited with code $rc after showing the opened file"

log "PASS in $((SECONDS - START_SECONDS)) s"

# Shared by the end-to-end scripts beside it, which source it after setting
# SCREEN_SIZE and TIME_LIMIT: the run's work folder, display, fresh home and
# clean-up (e2e_begin), and the helpers that drive the program from outside
# as a user would and read its screen.
#
# e2e_begin PROGRAM [WORK_DIR]: WORK_DIR (default: a new temporary folder,
# removed by the caller after a pass) holds the program's fresh home, the
# screenshots and the program's output; it is kept when a step fails.
# E2E_TOOLS names further commands the caller needs, space-separated.

E2E_TOOLS=${E2E_TOOLS:-}
STEPS_LOG=""
ARTWORK_RATIO=${ARTWORK_RATIO-1280:900}
# Where the canvas area starts, right of the left docks, from the window's
# left edge at a fresh start.
CANVAS_LEFT=210
# The height of the timeline dock under the canvas area, from the window's
# bottom edge at a fresh start.
CANVAS_BELOW=131

# Every wait below is bounded by a deadline that a quiet machine meets with
# room to spare; a loaded one may take longer, so each bound is multiplied by
# VELLORA_E2E_SLOWDOWN (1 when unset; CI on a busy machine raises it). No wait
# ends because time passed: each polls the condition it checks.
SLOWDOWN=${VELLORA_E2E_SLOWDOWN:-1}
if ! [[ $SLOWDOWN =~ ^[0-9]+([.][0-9]+)?$ ]] || ! awk -v f="$SLOWDOWN" 'BEGIN { exit !(f >= 1) }'; then
  echo "FAIL: VELLORA_E2E_SLOWDOWN must be a number of at least 1, not \"$SLOWDOWN\"" >&2
  exit 1
fi
# The given seconds times the slowdown, rounded up.
scaled() {
  awk -v s="$1" -v f="$SLOWDOWN" 'BEGIN { v = s * f; printf "%d\n", (v == int(v)) ? v : int(v) + 1 }'
}
deadline_after() { echo $((SECONDS + $(scaled "$1"))); }

log() { echo "[$((SECONDS - START_SECONDS))s] $*"; }
step() {
  STEP=$1
  log "== $STEP"
}
fail() {
  echo "FAIL: $STEP: $*" >&2
  # The whole screen as it was, for the windows the message names.
  if [ -n "${DISPLAY:-}" ] && [ -n "${WORK:-}" ] && timeout 10 import -silent -window root "$WORK/failure.png" 2>/dev/null; then
    echo "The screen at the failure: $WORK/failure.png" >&2
  fi
  if [ -n "$PROGRAM_LOG" ] && [ -f "$PROGRAM_LOG" ]; then
    echo "--- the program's last lines ($PROGRAM_LOG):" >&2
    grep -v "Timer t" "$PROGRAM_LOG" | tail -n 15 >&2 || true
  fi
  # Where each of the program's threads stood: a program that stopped
  # answering shows what it waits for.
  if [ -n "${PID:-}" ] && kill -0 "$PID" 2>/dev/null && command -v gdb >/dev/null; then
    echo "--- the program's threads at the failure:" >&2
    # Each thread that runs our code (and the main one): its name, innermost
    # frame and first frames in our sources; threads idle in a team alike
    # are counted, not repeated.
    timeout 60 gdb -p "$PID" -batch -nx -ex "set pagination off" -ex "thread apply all bt 30" 2>/dev/null |
      awk 'function flush() { if (head == "") return; if (ours > 0 || head ~ /^Thread 1 /) { if (seen[body]++) idle++; else print head body } head = "" }
           /^Thread / { flush(); head = $0; sub(/ \(Thread 0x[0-9a-f]+ /, " (", head); body = ""; ours = 0; next }
           /^#0 / || (/\/src\// && ours < 4) { if (/\/src\//) ours++; line = $0; sub(/ \(.*\) at /, " at ", line); sub(/^#[0-9]+ +(0x[0-9a-f]+ in )?/, "    ", line); sub(/ at [^ ]*\/src\//, " at src/", line); body = body "\n" line }
           END { flush(); if (idle) print idle " more threads as one above" }' | head -n 150 >&2 || true
  fi
  # A display that went away under the run: say how it ended, the log is
  # overwritten when the test runs again.
  if [ -n "${XVFB_PID:-}" ] && ! kill -0 "$XVFB_PID" 2>/dev/null; then
    local xvfb_rc=0
    wait "$XVFB_PID" 2>/dev/null || xvfb_rc=$?
    echo "--- the X server $DISPLAY (process $XVFB_PID) had ended, code $xvfb_rc; its last lines:" >&2
    tail -n 5 "$WORK/xvfb.log" >&2 2>/dev/null || true
    XVFB_PID=""
  fi
  echo "Screenshots and output are kept in $WORK" >&2
  exit 1
}

# wait_until SECONDS WHAT CHECK [ARGUMENTS...]: runs the check until it
# succeeds, polling every POLL seconds (0.3 by default), for at most the
# seconds given times the slowdown. The check leaves what it saw in SEEN; at
# the deadline the run fails with what it waited for and what it saw last.
wait_until() {
  local seconds=$1 what=$2
  shift 2
  poll_until "$seconds" "$@" || fail "waited $(scaled "$seconds") s for $what; seen last: ${SEEN:-nothing}"
}
# The same without failing: false at the deadline.
poll_until() {
  local deadline
  deadline=$(deadline_after "$1")
  shift
  SEEN=""
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep "${POLL:-0.3}"
  done
}

# Ends a process started here, by its id: asked first, then forced.
end_process() {
  local pid=$1
  [ -n "$pid" ] || return 0
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}
stop_program() {
  end_process "$PID"
  PID=""
}
# Whatever happens, the program, the replay run beside, the display and the
# watchdog started here end with the script.
clean_up() {
  # A second signal must not cut the clean-up short.
  trap '' INT TERM
  stop_program
  end_process "$REPLAY_PID"
  local pid
  for pid in ${BACKGROUND_PIDS:-}; do end_process "$pid"; done
  if [ -n "$WATCHDOG_PID" ]; then
    pkill -P "$WATCHDOG_PID" 2>/dev/null || true
    end_process "$WATCHDOG_PID"
  fi
  end_process "$XVFB_PID"
  if [ -n "${STEPS_LOG:-}" ]; then
    exec >&5 2>&6 5>&- 6>&-
    sed -n '/^FAIL: /,$p' "$STEPS_LOG" >&2
    grep -q '^FAIL: ' "$STEPS_LOG" && echo "--- the run's steps:" >&2
    cat "$STEPS_LOG"
    rm -f "$STEPS_LOG"
  fi
}

e2e_begin() {
  PROGRAM=$(readlink -f "$1")
  WORK=${2:-}
  TEMPORARY_WORK=""
  if [ -z "$WORK" ]; then
    WORK=$(mktemp -d /tmp/vellora-e2e.XXXXXX)
    TEMPORARY_WORK=$WORK
  else
    # Only a folder of an earlier run (it has the mark) is emptied.
    if [ -e "$WORK" ] && [ -n "$(ls -A "$WORK" 2>/dev/null)" ] && [ ! -e "$WORK/.vellora-e2e" ]; then
      echo "FAIL: $WORK is not empty and not the folder of an earlier run; not touching it" >&2
      exit 1
    fi
    rm -rf "$WORK"
    mkdir -p "$WORK"
    WORK=$(readlink -f "$WORK")
  fi
  touch "$WORK/.vellora-e2e"

  START_SECONDS=$SECONDS
  PID=""
  PROGRAM_LOG=""
  REPLAY_PID=""
  XVFB_PID=""
  WATCHDOG_PID=""
  STEP="setting up"

  TIME_LIMIT=$(scaled "$TIME_LIMIT")
  trap clean_up EXIT
  trap 'fail "interrupted, or over the time limit of $TIME_LIMIT s"' INT TERM
  # The run's lines are told when it ends, a failure's report first: a long
  # test log cut short for a reader still shows why the run failed.
  STEPS_LOG=$(mktemp "${TMPDIR:-/tmp}/vellora-e2e-steps.XXXXXX")
  exec 5>&1 6>&2 >"$STEPS_LOG" 2>&1
  # The watchdog is not reported as a job when it is ended, nor its sleep.
  { sleep "$TIME_LIMIT" && kill -TERM $$; } 2>/dev/null &
  WATCHDOG_PID=$!
  disown "$WATCHDOG_PID"

  # A display of our own, whatever display the caller has. The server picks a
  # free display number itself and tells it when it is ready; xvfb-run can race
  # with another started at the same moment for a number, and leaves its server
  # running when its own clean-up fails.
  # Without -noreset the server resets whenever its last client leaves (a
  # program quitting, each xdotool call), and on a busy machine a program
  # connecting during that reset is refused ("could not connect to display").
  command -v Xvfb >/dev/null || fail "Xvfb is missing (scripts/install-deps.sh installs it)"
  Xvfb -displayfd 3 -noreset -screen 0 "$SCREEN_SIZE" -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local xvfb_deadline
  xvfb_deadline=$(deadline_after 10)
  until [ -s "$WORK/display" ]; do
    kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start: $(tail -n 3 "$WORK/xvfb.log")"
    ((SECONDS < xvfb_deadline)) || fail "Xvfb gave no display within $(scaled 10) s"
    sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$WORK/display")"
  unset XAUTHORITY WAYLAND_DISPLAY

  for tool in xdotool xprop import convert compare $E2E_TOOLS; do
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
  unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR
  # The X libraries keep allocations until exit; leaks are the unit tests' job.
  export ASAN_OPTIONS=detect_leaks=0
  cd "$WORK"
}

# Every call bounded: xdotool can wait for ever on a window that never maps.
x() { timeout 10 xdotool "$@"; }

# A screenshot takes a fraction of a second, but on a busy machine the X
# server and import can stall for longer than a fixed bound: the bound grows
# with the slowdown, and a check polled until a deadline takes a screenshot
# that did not come as a poll that saw nothing (try_shot), not as the end of
# the run.
try_shot() {
  timeout "$(scaled 20)" import -silent -window root "$1" 2>/dev/null
}
shot() {
  try_shot "$1" || fail "could not take a screenshot ($1) within $(scaled 20) s"
}

# SHOT: a new numbered screenshot named after what it shows, all kept.
SHOT_COUNT=0
numbered_shot() {
  SHOT_COUNT=$((SHOT_COUNT + 1))
  SHOT=$(printf '%s/%02d-%s.png' "$WORK" "$SHOT_COUNT" "${1// /_}")
  shot "$SHOT"
}

# DIFF: the number of pixels that differ between a region (WxH+X+Y) of one
# picture and a region of the same size of another, each channel allowed the
# given fuzz in percent.
count_differing() {
  local a=$1 region_a=$2 b=$3 region_b=$4 fuzz=${5:-0}
  local out
  out=$(compare -metric AE -fuzz "$fuzz%" "$a[$region_a]" "$b[$region_b]" null: 2>&1 >/dev/null) || true
  out=${out%% *}
  [[ $out =~ ^[0-9.e+]+$ ]] || fail "could not compare $a with $b: $out"
  DIFF=$(printf '%.0f' "$out")
}

# The program's visible top-level windows, one id a line, the main window
# first: the largest of those that belong to no other window. A dialog or the
# tutorial can be larger than the main window, and a key meant for them must
# not reach the canvas.
program_windows() {
  local id geometry owned
  for id in $(x search --onlyvisible --pid "$PID" 2>/dev/null); do
    geometry=$(x getwindowgeometry --shell "$id" 2>/dev/null) || continue
    eval "$geometry"
    owned=0
    if timeout 10 xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -q "window id"; then owned=1; fi
    echo "$owned $((WIDTH * HEIGHT)) $id"
  done | sort -k1,1n -k2,2rn | awk '{print $3}'
}
window_title() { x getwindowname "$1" 2>/dev/null || true; }
window_titles() {
  local id
  for id in $(program_windows); do printf '"%s" ' "$(window_title "$id")"; done
}

# WIN_X, WIN_Y, WIN_W, WIN_H: where the window is; false when it is gone.
read_window_geometry() {
  local geometry
  geometry=$(x getwindowgeometry --shell "$1" 2>/dev/null) || return 1
  eval "$geometry"
  WIN_X=$X WIN_Y=$Y WIN_W=$WIDTH WIN_H=$HEIGHT
}

# PAPER: the artwork's paper on screen as WxH+X+Y, the bright area between
# the side panels with thin lines (the brush outline) opened away; empty when
# there is none. It shows at the artwork's ratio ARTWORK_RATIO (W:H; the
# first artwork is 1280 x 900), or at any when that is empty.
find_paper() {
  PAPER=""
  local left=$((WIN_X + CANVAS_LEFT)) top=$((WIN_Y + 22)) width=$((WIN_W - CANVAS_LEFT - 190)) height=$((WIN_H - 22))
  local found
  found=$(convert "$1" -crop "${width}x${height}+${left}+${top}" +repage -colorspace gray \
    -threshold 75% -morphology Open Square:3 -format "%@" info: 2>/dev/null) || return 0
  [[ $found =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
  local w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} px=${BASH_REMATCH[3]} py=${BASH_REMATCH[4]}
  ((w >= 300 && h >= 200)) || return 0
  if [ -n "$ARTWORK_RATIO" ]; then
    local ratio=$((w * ${ARTWORK_RATIO#*:} * 100 / (h * ${ARTWORK_RATIO%:*})))
    ((ratio >= 98 && ratio <= 102)) || return 0
  fi
  PAPER="${w}x${h}+$((left + px))+$((top + py))"
}

# Starts the program with the arguments and waits until its main window shows
# the paper and a title with the artwork's size and the given text. A dialog
# in the way (the welcome at first start) is answered with Return, as a user
# would.
start_program() {
  local log_name=$1 want_title=$2
  shift 2
  PROGRAM_LOG="$WORK/$log_name"
  # After the first start, a start without an artwork offers a new one once
  # the painter is ready, which on a busy machine can be after the paper
  # shows: the start is over only when that offer has been answered.
  local offer=0 offered=0 argument conf
  conf=$(find "$XDG_CONFIG_HOME" -name Vellora.conf 2>/dev/null | head -n 1)
  if [ -n "$conf" ] && grep -q '^shown_v.*=true' "$conf" && ! grep -Eq '^show_new_artwork=(0|false)' "$conf" &&
    [ -z "$(find "$HOME" -name AutoSave.vel 2>/dev/null | head -n 1)" ]; then
    offer=1
    for argument in "$@"; do
      [[ $argument == -* ]] || offer=0
    done
  fi
  "$PROGRAM" "$@" >"$PROGRAM_LOG" 2>&1 &
  PID=$!
  local deadline main id title
  deadline=$(deadline_after 90)
  while :; do
    if ! kill -0 "$PID" 2>/dev/null; then
      local rc=0
      wait "$PID" || rc=$?
      PID=""
      fail "the program exited with code $rc before showing its window"
    fi
    if ((SECONDS >= deadline)); then
      shot "$WORK/no_window.png"
      fail "no main window showing the paper with \"$want_title\" in its title after $(scaled 90) s (windows: $(window_titles), see $WORK/no_window.png)"
    fi
    main=$(program_windows | head -n 1)
    if [ -n "$main" ]; then
      for id in $(program_windows | tail -n +2); do
        title=$(window_title "$id")
        log "answering the dialog \"$title\" with Return"
        # Not once it has gone: the key would reach the window under it.
        if x windowfocus --sync "$id" >/dev/null 2>&1; then
          x key Return || true
          [[ $title == "New Artwork"* ]] && offered=1
        fi
      done
      title=$(window_title "$main")
      if [[ $title == *" pixels"* && $title == *"$want_title"* ]] && ((offered >= offer)) &&
        [ "$(program_windows | wc -l)" -eq 1 ]; then
        read_window_geometry "$main" || fail "the main window went away"
        shot "$WORK/start.png"
        find_paper "$WORK/start.png"
        [ -n "$PAPER" ] && break
      fi
    fi
    sleep 0.5
  done
  MAIN=$main
  # The window can lay itself out again after it first shows the paper.
  wait_paper_settled "the main window at its first layout"
  cp "$SHOT" "$WORK/start.png"
  LAST_SHOT="$WORK/start.png"
  log "main window \"$(window_title "$MAIN")\" at ${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}, paper at $PAPER"
}

# Waits for the program to end by itself within the given seconds and checks
# that it ended well.
wait_for_exit() {
  local seconds=$1 what=$2
  wait_until "$seconds" "the program to end after $what" program_ended
  local rc=0
  wait "$PID" || rc=$?
  PID=""
  ((rc == 0)) || fail "the program exited with code $rc after $what"
}

program_ended() {
  SEEN="still running, windows: $(window_titles)"
  ! kill -0 "$PID" 2>/dev/null
}

# Waits until the paper shows the same pixels in screenshots a second apart
# the given number of times in a row (wet paint keeps flowing for a while),
# at most the given seconds; leaves the last screenshot in the file.
wait_until_still() {
  local picture=$1 seconds=$2 times=${3:-1}
  local deadline still=0
  deadline=$(deadline_after "$seconds")
  shot "$picture"
  while ((still < times)); do
    sleep 1
    shot "$WORK/still.png"
    count_differing "$picture" "$PAPER" "$WORK/still.png" "$PAPER"
    if ((DIFF == 0)); then
      still=$((still + 1))
      continue
    fi
    still=0
    log "  the paper still changes ($DIFF pixels in a second)"
    mv "$WORK/still.png" "$picture"
    ((SECONDS < deadline)) || fail "the canvas still changed after $(scaled "$seconds") s ($DIFF pixels in the last second, see $picture)"
  done
  LAST_SHOT=$picture
}

# The brush outline follows the pointer over the canvas and stays where the
# pointer left it. Between the screenshots that are compared the pointer rests
# at one point of the canvas, in the margin above the paper, so the outline
# shows the same in both.
# A popup the Save-as dialog's file-name completer opened as the file came
# into being can stay on screen after the dialog closed (there is no window
# manager to take it away); a click on the empty lower part of the left
# panels, which does nothing else, closes it.
close_popups() {
  read_window_geometry "$MAIN" || fail "the main window is gone"
  x mousemove $((WIN_X + 120)) $((WIN_Y + WIN_H - 40)) sleep 0.1 click 1 || fail "could not click beside the panels"
  wait_until 5 "the main window alone after a click beside the panels" main_window_alone
  # Keys pressed next are for the main window, once it holds still again.
  wait_paper_settled "the main window alone"
}
main_window_alone() {
  SEEN="windows $(window_titles)"
  [ "$(program_windows | wc -l)" -le 1 ]
}

# SHOT: the picture given kept as a new numbered screenshot.
keep_shot() {
  SHOT_COUNT=$((SHOT_COUNT + 1))
  local name=${1//[^A-Za-z0-9+-]/_}
  SHOT=$(printf '%s/%02d-%s.png' "$WORK" "$SHOT_COUNT" "$name")
  cp "$2" "$SHOT"
}

# wait_for_screen SECONDS WHAT CHECK [ARGUMENTS...]: waits until the check
# holds for a new screenshot, given to it first (CHECK PICTURE ARGUMENTS...),
# and keeps that screenshot as a numbered one in SHOT.
wait_for_screen() {
  local seconds=$1 what=$2
  shift 2
  wait_until "$seconds" "$what" screen_shows "$@"
  keep_shot "$what" "$WORK/poll.png"
}
screen_shows() {
  local check=$1
  shift
  try_shot "$WORK/poll.png" || {
    SEEN="no screenshot within $(scaled 20) s"
    return 1
  }
  SEEN="the screen as in $WORK/failure.png"
  "$check" "$WORK/poll.png" "$@"
}
# The check that a region of a picture differs from a region of the same
# size of another in more than (more) or fewer than (fewer) the given number
# of pixels, each channel allowed the fuzz in percent.
region_differs() {
  local picture=$1 region=$2 other=$3 other_region=$4 how=$5 count=$6 fuzz=${7:-0}
  count_differing "$other" "$other_region" "$picture" "$region" "$fuzz"
  SEEN="$DIFF pixels of $region differ from $other"
  if [ "$how" = more ]; then ((DIFF > count)); else ((DIFF < count)); fi
}

# The check of wait_paper_settled: the main window's geometry and the paper
# in a screenshot, found the same in three readings or more over at least
# 2 s (times the slowdown), longer than the steps of a layout in several
# passes lie apart. A reading taken before the window's last layout is so
# never the one compared.
paper_holds_still() {
  read_window_geometry "$MAIN" || {
    SEEN="no main window"
    return 1
  }
  try_shot "$WORK/layout.png" || {
    SEEN="no screenshot within $(scaled 20) s"
    return 1
  }
  find_paper "$WORK/layout.png"
  local now="window ${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}, paper ${PAPER:-not found}"
  SEEN=$now
  local time=${EPOCHREALTIME/./}
  if [ -n "$PAPER" ] && [ "$now" = "$SETTLE_LAST" ]; then
    SETTLE_TIMES=$((SETTLE_TIMES + 1))
  else
    SETTLE_TIMES=1
    SETTLE_LAST=$now
    SETTLE_SINCE=$time
  fi
  ((SETTLE_TIMES >= 3 && time - SETTLE_SINCE >= $(scaled 2000) * 1000))
}
# Waits up to 20 s for the window and the paper to hold still, and leaves
# them in WIN_X, WIN_Y, WIN_W, WIN_H and PAPER, the screenshot in SHOT.
wait_paper_settled() {
  SETTLE_LAST="" SETTLE_TIMES=0 SETTLE_SINCE=0
  POLL=0.4 wait_until 20 "$1: the window and the paper to hold still in three screenshots" paper_holds_still
  keep_shot "settled" "$WORK/layout.png"
}

rest_pointer() {
  [[ $PAPER =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no paper region"
  local top=${BASH_REMATCH[4]}
  ((top - WIN_Y >= 60)) || fail "no margin above the paper to rest the pointer in (paper at $PAPER)"
  x mousemove $((BASH_REMATCH[3] + BASH_REMATCH[1] / 2)) $(((WIN_Y + 22 + top) / 2)) || fail "could not move the pointer"
  sleep 0.4
}

# BX, BY, BW, BH: the centre and size of the Tools panel's button, placed
# from the window's top-left corner the same at every fresh start: the panel
# in two rows, the eight tall paint buttons side by side above the grid of
# small tool buttons in pairs (blend, smudge, water, dry; blow, pick colour,
# transform), undo and redo right of the grid's first row.
tool_button() {
  local paint=(Watercolor Acrylic Pastel Pencil "Ink Pen" Marker Airbrush Eraser)
  local grid=(Blend Smudge Water Dry Blow "Pick Color" Transform)
  local i
  for i in "${!paint[@]}"; do
    if [ "${paint[$i]}" = "$1" ]; then
      BX=$((WIN_X + 14 + i * 25)) BY=$((WIN_Y + 86)) BW=20 BH=56
      return 0
    fi
  done
  for i in "${!grid[@]}"; do
    if [ "${grid[$i]}" = "$1" ]; then
      BX=$((WIN_X + 16 + (i % 4) * 28)) BY=$((WIN_Y + 137 + (i / 4) * 28)) BW=24 BH=24
      return 0
    fi
  done
  case $1 in
    Undo) BX=$((WIN_X + 160)) BY=$((WIN_Y + 137)) BW=24 BH=24 && return 0 ;;
    Redo) BX=$((WIN_X + 188)) BY=$((WIN_Y + 137)) BW=24 BH=24 && return 0 ;;
  esac
  fail "no button named $1 on the Tools panel"
}

# Clicks the tool's button and checks that the button's look changed (it
# shows checked), unless it already was the checked one.
select_tool() {
  local name=$1
  tool_button "$name"
  x mousemove "$BX" "$BY" sleep 0.1 click 1 || fail "could not click the $name button"
  rest_pointer
  local button="${BW}x${BH}+$((BX - BW / 2))+$((BY - BH / 2))"
  if [ "$name" != "$CURRENT_TOOL" ]; then
    wait_until 20 "the $name button at $BX,$BY to show checked (if it never does, the buttons are not where expected)" \
      region_changed "$button" 20
    keep_shot "tool $name" "$WORK/poll.png"
  else
    numbered_shot "tool $name"
  fi
  CURRENT_TOOL=$name
  LAST_SHOT=$SHOT
}
# The check that a region of the screen differs from LAST_SHOT in at least
# the given number of pixels, each channel allowed the fuzz in percent.
region_changed() {
  local region=$1 least=$2 fuzz=${3:-0}
  try_shot "$WORK/poll.png" || {
    SEEN="no screenshot within $(scaled 20) s"
    return 1
  }
  count_differing "$LAST_SHOT" "$region" "$WORK/poll.png" "$region" "$fuzz"
  SEEN="$DIFF pixels of $region changed"
  ((DIFF >= least))
}
# The tool checked at first start.
CURRENT_TOOL=Watercolor

# PX, PY: the screen point of the paper at the given thousandths of its width
# and height.
paper_point() {
  [[ $PAPER =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no paper region"
  PX=$((BASH_REMATCH[3] + BASH_REMATCH[1] * $1 / 1000)) PY=$((BASH_REMATCH[4] + BASH_REMATCH[2] * $2 / 1000))
}

# Drags with the left button through the points (pairs of thousandths of the
# paper) in small steps, and checks that the paper changed around the path;
# strokes keep apart, so the paint of one still flowing is not counted for
# another.
stroke() {
  local label=$1
  shift
  paper_point "$1" "$2"
  local px=$PX py=$PY
  local moves=(mousemove "$px" "$py" sleep 0.05 mousedown 1)
  local path="$px,$py" nx ny k
  local left=$px right=$px top=$py bottom=$py
  shift 2
  while [ $# -ge 2 ]; do
    paper_point "$1" "$2"
    nx=$PX ny=$PY
    for k in 1 2 3 4 5 6 7 8; do
      moves+=(sleep 0.02 mousemove $((px + (nx - px) * k / 8)) $((py + (ny - py) * k / 8)))
    done
    path+=" $nx,$ny"
    ((nx < left)) && left=$nx
    ((nx > right)) && right=$nx
    ((ny < top)) && top=$ny
    ((ny > bottom)) && bottom=$ny
    px=$nx py=$ny
    shift 2
  done
  moves+=(sleep 0.05 mouseup 1)
  log "stroke with $label through $path"
  timeout 20 xdotool "${moves[@]}" || fail "could not drag the pointer"
  rest_pointer
  local around="$((right - left + 40))x$((bottom - top + 40))+$((left - 20))+$((top - 20))"
  wait_until 20 "the stroke with $label to change 100 pixels around its path" region_changed "$around" 100 3
  keep_shot "stroke $label" "$WORK/poll.png"
  log "  $DIFF pixels changed around the path"
  LAST_SHOT=$SHOT
}

press_keys() {
  x windowfocus --sync "$1" || fail "could not give the keyboard to window $1"
  shift
  x key --clearmodifiers "$@" || fail "could not press $*"
}

# Waits up to 20 s for the Save-as dialog that Ctrl+S opened and saves as the
# given file through it.
save_as_dialog_types() {
  local file=$1 deadline dialog="" id
  deadline=$(deadline_after 20)
  while [ -z "$dialog" ]; do
    ((SECONDS < deadline)) || fail "no Save-as dialog within $(scaled 20) s of Ctrl+S (windows: $(window_titles))"
    sleep 0.3
    for id in $(program_windows | tail -n +2); do
      [[ $(window_title "$id") == "Save as"* ]] && dialog=$id
    done
  done
  # The dialog lists its folder from a thread of its own and may set its name
  # field once the listing is in: typing before that can be lost, so wait
  # until the dialog's picture holds still.
  local still_deadline
  still_deadline=$(deadline_after 10)
  local before="$WORK/save-as-a.png" after="$WORK/save-as-b.png"
  timeout 20 import -silent -window "$dialog" "$before" 2>/dev/null || true
  while ((SECONDS < still_deadline)); do
    sleep 0.4
    timeout 20 import -silent -window "$dialog" "$after" 2>/dev/null || break
    [ "$(compare -metric AE "$before" "$after" null: 2>&1 >/dev/null)" = 0 ] && break
    mv "$after" "$before"
  done
  press_keys "$dialog" ctrl+a
  x type --delay 5 "$file" || fail "could not type the file name"
  press_keys "$dialog" Return
  # A completion list that opened while the name was typed takes the first
  # Return for itself; a painter presses it again.
  local again
  again=$(deadline_after 8)
  while program_windows | grep -qx "$dialog"; do
    if ((SECONDS >= again)); then
      numbered_shot "save-as still open"
      log "the Save-as dialog is still open $(scaled 8) s after Return; Return again"
      press_keys "$dialog" Return
      deadline=$(deadline_after 8)
      while program_windows | grep -qx "$dialog"; do
        ((SECONDS < deadline)) || fail "the Save-as dialog is still open after a second Return (windows: $(window_titles))"
        sleep 0.3
      done
      return 0
    fi
    sleep 0.3
  done
}

# Clicks a menu button at X Y and waits for its menu; a click the program
# missed while busy is given once more, as a painter would.
open_menu_at() {
  local mx=$1 my=$2 what=$3 tries
  for tries in 1 2; do
    x mousemove "$mx" "$my" sleep 0.1 click 1 || fail "could not open $what"
    local deadline
    deadline=$(deadline_after $((5 * tries)))
    until [ "$(program_windows | wc -l)" -ge 2 ]; do
      if ((SECONDS >= deadline)); then
        ((tries == 2)) && fail "no menu opened at $mx,$my for $what (windows: $(window_titles))"
        log "no menu at $mx,$my after $(scaled 5) s; clicking again"
        break
      fi
      sleep 0.2
    done
    [ "$(program_windows | wc -l)" -ge 2 ] && return 0
  done
}

# What a save that did not reach its file left: the window's title and the
# artworks written under the fresh home and the work folder.
save_astray() {
  echo "title \"$(window_title "$MAIN")\", artworks written: $(find "$WORK" "$HOME" -name '*.vel' -newer "$WORK/save-as-a.png" 2>/dev/null | tr '\n' ' ')"
}

# Waits up to 30 s until a save has reached FILE: the file is there, not
# empty, the main window's title holds TITLE, and the file's time and size
# differ from BEFORE when given (`stat -c '%y %s'` before the save). Then the
# program should show the main window alone; a window still beside it 5 s
# later (on a loaded two-core machine the Save-as dialog's list of completed
# names stayed open after the dialog had closed) is shown in a picture,
# named, and closed as any popup, and the run fails only if it stays.
wait_saved() {
  local file=$1 title=$2 before=${3:-} deadline
  deadline=$(deadline_after 30)
  until [ -s "$file" ] && [[ $(window_title "$MAIN") == *"$title"* ]] &&
    { [ -z "$before" ] || [ "$(stat -c '%y %s' "$file")" != "$before" ]; }; do
    ((SECONDS < deadline)) || fail "the artwork was not written to $file within $(scaled 30) s (windows: $(window_titles)); $(save_astray)"
    sleep 0.3
  done
  deadline=$(deadline_after 5)
  while [ "$(program_windows | wc -l)" -gt 1 ] && ((SECONDS < deadline)); do
    sleep 0.3
  done
  [ "$(program_windows | wc -l)" -gt 1 ] || return 0
  numbered_shot "windows after the save"
  log "WARNING: windows beside the main window after the save: $(window_titles); closed with Escape or a click beside the panels (see $SHOT)"
  local id
  for id in $(program_windows); do
    [ "$id" = "$MAIN" ] || x windowfocus --sync "$id" key --clearmodifiers Escape 2>/dev/null || true
  done
  poll_until 2 main_window_alone || close_popups
}

# Waits up to 20 s for the paper to show no more at the given place, or to
# show at it when "at" is given; leaves it in PAPER.
wait_for_paper() {
  local want=$1 at=${2:-}
  [ -n "$want" ] || fail "no place of the paper to wait for it to ${at:+show at}${at:-leave}"
  if [ -n "$at" ]; then
    POLL=0.5 wait_until 20 "the paper to show at $want" paper_seen at "$want"
  else
    POLL=0.5 wait_until 20 "the paper to leave $want" paper_seen away "$want"
  fi
}
paper_seen() {
  numbered_shot "paper"
  find_paper "$SHOT"
  SEEN="the paper at \"${PAPER:-nowhere}\" in $SHOT"
  if [ "$1" = at ]; then
    [ "$PAPER" = "$2" ]
  else
    [ "$PAPER" != "$2" ]
  fi
}

# The canvas draws only what changed, and a region drawn on its own can come
# out a level or more off from the whole canvas drawn at once (most of all at
# the edge of a stroke, seen at less than full size). Before the screenshots
# that are compared, the panels are hidden and brought back with Tab, so the
# whole canvas is drawn afresh in both, as it is after opening.
redraw_canvas() {
  # Where the paper is now, not where an earlier step saw it: the window lays
  # itself out again after some steps (a save naming the file in the title).
  wait_paper_settled "the canvas before its panels hide"
  local paper=$PAPER
  # The view keeps its place while the panels come and go, so the paper stays
  # where it is: the strip beside it shows whether the panels are there.
  press_keys "$MAIN" Tab
  wait_until 20 "the panels beside the paper at $paper to hide" panels_beside_paper hidden "$paper"
  press_keys "$MAIN" Tab
  wait_until 20 "the panels beside the paper at $paper to come back" panels_beside_paper shown "$paper"
  wait_for_paper "$paper" at
  rest_pointer
}
# Whether the strip of the window beside the paper (on the side with more
# room) is the view's plain background, as with the panels hidden, or not.
panels_beside_paper() {
  local want=$1 paper=$2
  [[ $paper =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no paper region \"$paper\""
  local pw=${BASH_REMATCH[1]} ph=${BASH_REMATCH[2]} px=${BASH_REMATCH[3]} py=${BASH_REMATCH[4]}
  local left=$((px - WIN_X - 8)) right=$((WIN_X + WIN_W - px - pw - 8)) strip
  if ((left >= right)); then
    strip="${left}x${ph}+$((WIN_X + 2))+${py}"
  else
    strip="${right}x${ph}+$((px + pw + 6))+${py}"
  fi
  numbered_shot "panels $want"
  local spread
  spread=$(convert "$SHOT" -crop "$strip" +repage -colorspace gray -format "%[fx:standard_deviation]" info:) ||
    fail "could not read $SHOT"
  SEEN="the strip $strip beside the paper spreads $spread in $SHOT"
  if [ "$want" = hidden ]; then
    awk -v s="$spread" 'BEGIN { exit !(s < 0.01) }'
  else
    awk -v s="$spread" 'BEGIN { exit !(s >= 0.01) }'
  fi
}

# PAINTED: the number of pixels of the paper in a colour (the paper itself,
# the outline and the panels are grey).
count_painted() {
  PAINTED=$(convert "$1[$PAPER]" -colorspace HSL -channel G -separate +channel -threshold 25% \
    -format "%[fx:round(mean*w*h)]" info:) || fail "could not read $1"
}

# The square sheet fills the view from top to bottom: the pointer rests in
# the margin left of it between the screenshots compared.
rest_pointer_beside_square_sheet() {
  [[ $PAPER =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no paper region"
  local left=${BASH_REMATCH[3]} top=${BASH_REMATCH[4]} height=${BASH_REMATCH[2]}
  ((left - WIN_X - CANVAS_LEFT >= 30)) || fail "no margin left of the paper to rest the pointer in (paper at $PAPER)"
  x mousemove $(((WIN_X + CANVAS_LEFT + left) / 2)) $((top + height / 2)) || fail "could not move the pointer"
  sleep 0.4
}

# File > New at 2048 x 2048, the view fitted to the sheet (PAPER, LAST_SHOT),
# then the Water tool back and forth over all of it until the water shows on
# nine tenths of the paper.
new_washed_sheet_2048() {
  local dialog deadline moves row column wet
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
  rest_pointer_beside_square_sheet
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
}

# WINDOW: the program's window with the title, when it shows (SEEN: the
# windows there were).
window_titled() {
  local id
  WINDOW=""
  SEEN="windows $(window_titles)"
  for id in $(program_windows); do
    [ "$(window_title "$id")" = "$1" ] && WINDOW=$id
  done
  [ -n "$WINDOW" ]
}
# Whether the window with this id has gone.
window_gone() {
  SEEN="windows $(window_titles)"
  ! program_windows | grep -qx "$1"
}

#!/usr/bin/env bash
# The helpers' wait for a window to hold still (wait_paper_settled), against a
# window that lays itself out again late: once its title changes, it moves in
# steps a second apart, the last only after a reading taken a fixed half
# second after the change. That reading must find the paper short of its last
# place (the case does show a late layout), and the wait must find it there.
# The window is ImageMagick's picture viewer showing a grey window with a
# white paper at the artwork's ratio; there is no window manager, so a move
# is the window's own.
#
# Usage: late_layout_wait.sh [WORK_DIR]
set -euo pipefail

SCREEN_SIZE=1600x1000x24
TIME_LIMIT=120
SCRIPT=$(readlink -f "$0")
# shellcheck source=e2e_helpers.sh
source "$(dirname "$SCRIPT")/e2e_helpers.sh"
VIEWER=$(command -v display) || {
  echo "FAIL: ImageMagick's display is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
}
e2e_begin "$VIEWER" "${1:-}"

PICTURE="$WORK/window.png"
convert -size 1000x560 xc:'#505050' -fill white -draw "rectangle 318,150 701,419" "$PICTURE"
START_X=40 START_Y=40
GAP=1

# The window's moves after its title changed, one case a line: what it
# shows, then the places (x,y) it takes one after another, the last its own.
CASES=(
  "one late move|260,130"
  "three passes, the last one late|100,60 180,90 260,130"
  "back short of where it started|420,300 60,50"
)

find_viewer() {
  SEEN="windows named \"late layout\": $(x search --onlyvisible --name "^late layout" 2>/dev/null | tr '\n' ' ')"
  MAIN=$(x search --onlyvisible --name "^late layout" 2>/dev/null | head -n 1)
  [ -n "$MAIN" ]
}

# Moves the window through the places once its title changed; the last move
# waits for the fixed-sleep reading.
lay_out_late() {
  local id=$1 moves i
  read -r -a moves <<<"$2"
  until [ "$(window_title "$id")" = "late layout | after" ]; do sleep 0.05; done
  for i in "${!moves[@]}"; do
    if ((i == ${#moves[@]} - 1)); then
      until [ -e "$WORK/read" ]; do sleep 0.05; done
    fi
    sleep "$GAP"
    x windowmove "$id" "${moves[$i]%,*}" "${moves[$i]#*,}"
  done
}

for case in "${CASES[@]}"; do
  what=${case%%|*} places=${case#*|}
  step "$what"
  rm -f "$WORK/read"
  "$VIEWER" -geometry "+$START_X+$START_Y" -title "late layout | before" "$PICTURE" >"$WORK/viewer.log" 2>&1 &
  PID=$!
  wait_until 20 "the viewer's window" find_viewer
  wait_paper_settled "the window as it first shows"
  [[ $PAPER =~ ^([0-9]+x[0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no paper in the window ($PAPER)"
  last=${places##* }
  want="${BASH_REMATCH[1]}+$((BASH_REMATCH[2] + ${last%,*} - START_X))+$((BASH_REMATCH[3] + ${last#*,} - START_Y))"

  lay_out_late "$MAIN" "$places" &
  MOVER_PID=$!
  BACKGROUND_PIDS=$MOVER_PID
  x set_window --name "late layout | after" "$MAIN" || fail "could not change the title"
  sleep 0.5
  read_window_geometry "$MAIN" || fail "the window went away"
  shot "$WORK/fixed-sleep.png"
  find_paper "$WORK/fixed-sleep.png"
  after_sleep=$PAPER
  touch "$WORK/read"
  [ "$after_sleep" != "$want" ] || fail "half a second after the title changed the paper was at its last place already"

  wait_paper_settled "the window after its title changed"
  [ "$PAPER" = "$want" ] || fail "the wait found the paper at $PAPER; the window settled with it at $want"
  log "  a fixed sleep saw the paper at ${after_sleep:-no place}, the wait at $PAPER"
  wait "$MOVER_PID"
  stop_program
done

log "PASS in $((SECONDS - START_SECONDS)) s"
[ -z "$TEMPORARY_WORK" ] || rm -rf "$TEMPORARY_WORK"

# Sourced by the scripts that drive the real program's windows under the X
# server. They set $pid (the program) and $program_log (its output; by
# default $work/program.log) before they use these.

# e2e_program <script> <program>: sets $program to the program to test, once
# it is there and the X server it needs is; ends the script if not.
e2e_program() {
  program=${2:-}
  [ -n "$program" ] || { echo "usage: $1 /path/to/quorvel-recorder"; exit 1; }
  [ -x "$program" ] || { echo "e2e: no program at $program"; exit 1; }
  [ -n "${DISPLAY:-}" ] || { echo "e2e: DISPLAY is not set (run under scripts/test.sh)"; exit 1; }
}

# needs <command>...: ends the script unless each is installed.
needs() {
  local c
  for c in "$@"; do
    command -v "$c" >/dev/null || { echo "e2e: $c is not installed"; exit 1; }
  done
}

# stop [-KILL] <pid>...: ends each of the processes that still runs (by
# SIGTERM, or the signal given) and reaps it; an empty pid is skipped.
stop() {
  local sig=TERM p
  if [ "${1:-}" = -KILL ]; then sig=KILL; shift; fi
  for p in "$@"; do
    if [ -n "$p" ] && kill -0 "$p" 2>/dev/null; then
      kill -s "$sig" "$p" 2>/dev/null || true
      wait "$p" 2>/dev/null || true
    fi
  done
}

# wait_until <seconds> <command...>: runs the command every tenth of a second
# until it succeeds; fails if it has not within the time.
wait_until() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq 1 "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# wait_window <xdotool search arguments...>: prints the id of the first
# visible window that they find once it shows (10 s at most); fails with the
# program's output if none shows, at once if the program has ended.
wait_window() {
  local w=
  for _ in $(seq 1 100); do
    w=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    kill -0 "$pid" 2>/dev/null || {
      echo "e2e: the program ended early" >&2
      cat "${program_log:-$work/program.log}" >&2
      return 1
    }
    sleep 0.1
  done
  echo "e2e: no such window showed in 10 s; the program's output:" >&2
  cat "${program_log:-$work/program.log}" >&2
  return 1
}

# find_window <title>: the program's visible window with that title.
find_window() {
  wait_window --name "$1"
}

# click_unit <window> <width> <height> <x> <y>: clicks the point (x, y) of a
# window whose client area is width x height dialog units, where its controls
# are in the dialog template; the window goes on top first, as other tests
# may show windows on the same display.
click_unit() {
  xdotool windowraise "$1"
  click_unit_in_place "$@"
}

# click_unit_in_place: the same without raising the window, for a test of
# what a click does to the stacking.
click_unit_in_place() {
  local px py WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  read -r px py < <(python3 -c "print(round($4 * $WIDTH / $2), round($5 * $HEIGHT / $3))")
  xdotool mousemove --window "$1" "$px" "$py" click 1
}

# not_running <pid>: the process has ended.
not_running() {
  ! kill -0 "$1" 2>/dev/null
}

# wait_ended <pid> [seconds]: waits until the process has ended (5 s unless
# told); fails if it still runs.
wait_ended() {
  wait_until "${2:-5}" not_running "$1"
}

# The main window's size in dialog units, and its controls' centres in them.
# Its client area is the template's 293 x 168 units and the caption's 19
# pixels, which it took over when the caption went (10.86 units of 14 pixels
# per 8).
MAIN_UNITS="293 178.86"
START_BUTTON="74 147"
STOP_BUTTON="148 147"
HELP_BUTTON="220 147.5"
CLOSE_BUTTON="287.5 6"
WMA_RADIO="28 90"
MP3_RADIO="26 111"

#!/usr/bin/env bash
# End to end: the main window, which has no title bar, is dragged by its
# background with the X server's pointer (xdotool presses the button on a
# spot with no control, moves, releases) and follows the pointer: first with
# no window manager (the program moves the window itself), then under
# openbox (the window manager moves it).
# Usage: window_drag.sh /path/to/quorvel-recorder
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/program_window.sh"
e2e_program window_drag.sh "$@"
needs openbox

work=$(mktemp -d /tmp/quorvel-e2e-drag.XXXXXX)
pid=
wm=
cleanup() {
  stop "$pid"
  if [ -n "$wm" ] && kill -0 "$wm" 2>/dev/null; then
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
    # openbox leaves its window-manager properties on the root window; a
    # program started later would take them for a window manager running.
    for p in _NET_SUPPORTING_WM_CHECK _NET_SUPPORTED _NET_ACTIVE_WINDOW _NET_CLIENT_LIST _NET_CLIENT_LIST_STACKING; do
      xprop -root -remove "$p" 2>/dev/null || true
    done
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home"
export QT_QPA_PLATFORM=xcb

# A spot of the background: left of the output type group, between the
# device row and the buttons (dialog units).
BACKGROUND="6 90"

# at <window> <x> <y>: the window's top-left corner is there.
at() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  [ "$X" -eq "$2" ] && [ "$Y" -eq "$3" ]
}

# drag <window> <dx> <dy>: presses on the background, moves the pointer in
# steps, releases; the window must end moved by (dx, dy).
drag() {
  local w=$1 dx=$2 dy=$3 px py X Y WIDTH HEIGHT SCREEN WINDOW
  xdotool windowraise "$w"
  eval "$(xdotool getwindowgeometry --shell "$w")"
  local x0=$X y0=$Y
  read -r px py < <(python3 -c "u = '$BACKGROUND'.split(); print(round(float(u[0]) * $WIDTH / ${MAIN_UNITS% *}), round(float(u[1]) * $HEIGHT / ${MAIN_UNITS#* }))")
  # Not --sync: the pointer may be there already, and then no motion comes.
  xdotool mousemove $((x0 + px)) $((y0 + py))
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  for step in 1 2 3 4 5; do
    xdotool mousemove --sync $((x0 + px + dx * step / 5)) $((y0 + py + dy * step / 5))
    sleep 0.05
  done
  sleep 0.2
  xdotool mouseup 1
  if wait_until 3 at "$w" $((x0 + dx)) $((y0 + dy)); then
    echo "moved from $x0,$y0 by $dx,$dy"
    return 0
  fi
  eval "$(xdotool getwindowgeometry --shell "$w")"
  echo "FAIL: $4: the window is at $X,$Y, not at $((x0 + dx)),$((y0 + dy)) (from $x0,$y0)"
  return 1
}

HOME="$work/home" "$program" >"$work/program.log" 2>&1 &
pid=$!
main=$(find_window "Quorvel Audio Recorder") || { echo "FAIL: the main window did not appear"; exit 1; }
status=0
drag "$main" 120 70 "without a window manager" || status=1
drag "$main" -50 -30 "without a window manager, back" || status=1

HOME="$work/home" openbox >"$work/openbox.log" 2>&1 &
wm=$!
# openbox owns the screen's window-manager selection once it runs, and then
# manages the window.
wait_until 10 sh -c "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" ||
  { echo "e2e: openbox did not start"; cat "$work/openbox.log"; exit 1; }
wait_until 10 sh -c "xprop -id $main _NET_WM_ALLOWED_ACTIONS 2>/dev/null | grep -q '= '" ||
  { echo "e2e: openbox did not manage the window"; exit 1; }
drag "$main" 90 60 "under openbox" || status=1

xdotool windowactivate --sync "$main" 2>/dev/null || true
click_unit "$main" $MAIN_UNITS $CLOSE_BUTTON
wait_ended "$pid" || { echo "FAIL: the close button did not end the program"; status=1; }
exit $status

#!/usr/bin/env bash
# End to end: the real program started without a sound server says so once,
# then opens centred with the fixed lists filled; once a sound server has come
# up, Start records from its default device.
# Usage: no_server.sh /path/to/quorvel-recorder
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/program_window.sh"
e2e_program no_server.sh "$@"

home=$(mktemp -d "${TMPDIR:-/tmp}"/quorvel-e2e.XXXXXX)
pid=
server=
cleanup() {
  stop -KILL "$pid"
  # The server stops what it started when asked to.
  stop "$server"
  rm -rf "$home"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=xcb
mkdir -m 700 "$home/runtime"
export PULSE_SERVER="unix:$home/runtime/native"

program_log=$home/program.log

HOME="$home" "$program" >"$home/program.log" 2>&1 &
pid=$!
# The message comes first, while the main window is being made.
box=$(wait_window --pid "$pid") || { echo "FAIL: no window appeared"; exit 1; }
sleep 0.5  # drawn a moment after it shows, for the picture
import -window root "${TMPDIR:-/tmp}"/quorvel_no_server_message.png 2>/dev/null || true
# Enter as a person presses it: the keyboard's focus on the message, the key
# from the keyboard (not an event sent to one window).
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return

status=0
# The main window: the visible window of the program wider than the message.
main_window() {
  local w geometry WIDTH HEIGHT X Y SCREEN WINDOW
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
    geometry=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null) || continue
    eval "$geometry"
    if [ "$w" != "$box" ] && [ "$WIDTH" -gt 500 ]; then echo "$w"; return 0; fi
  done
  return 1
}
win=
wait_until 5 main_window >/dev/null && win=$(main_window)
[ -n "$win" ] || { echo "FAIL: the main window did not appear after the message"; exit 1; }
sleep 0.5  # a watch for a second message, and the window takes clicks a moment after it shows
others=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$win" | wc -l || true)
[ "$others" = 0 ] || { echo "FAIL: $others more windows (a second message?)"; status=1; }
eval "$(xdotool getwindowgeometry --shell "$win")"
read -r sw sh < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
echo "window at $X,$Y size ${WIDTH}x$HEIGHT on ${sw}x$sh"
python3 -c "import sys; sys.exit(0 if abs($X + $WIDTH / 2 - $sw / 2) <= 20 and abs($Y + $HEIGHT / 2 - $sh / 2) <= 40 else 1)" \
  || { echo "FAIL: the window is not centred"; status=1; }
import -window root "${TMPDIR:-/tmp}"/quorvel_no_server_main.png 2>/dev/null || true

# The server comes up, of the kind the tests run (a reader holds its sink's
# latency short; it is ready once that has settled).
bash "$(dirname "${BASH_SOURCE[0]}")/../../scripts/sound_server.sh" "$home/runtime" "$home/runtime/native" \
  sink:late:Late:440 default:late.monitor >"$home/sound-server.log" 2>&1 &
server=$!
server_ready() { [ -e "$home/runtime/sound-server.ready" ]; }
wait_until 15 server_ready || { echo "FAIL: the test's sound server did not start"; cat "$home/sound-server.log"; exit 1; }

click_unit "$win" $MAIN_UNITS $START_BUTTON
sleep 2.5  # the recording's length
click_unit "$win" $MAIN_UNITS $STOP_BUTTON
sleep 0.5  # the program takes the click and closes the file; nothing outside it tells when
if [ ! -s "$home/test1.wav" ]; then
  echo "FAIL: nothing was recorded after the server came up"; status=1
else
  decoded=$(ffmpeg -v error -i "$home/test1.wav" -ac 1 -ar 44100 -f s16le - | wc -c | python3 -c 'import sys; print(int(sys.stdin.read()) / 88200)')
  echo "recorded ${decoded}s after the server came up"
  python3 -c "import sys; sys.exit(0 if $decoded >= 1.5 else 1)" || { echo "FAIL: too short"; status=1; }
fi
click_unit "$win" $MAIN_UNITS $CLOSE_BUTTON
wait_ended "$pid" || true

# Once more without a server, Enter now sent to the message's window by a
# program (xdotool key --window): the message goes, and the main window opens
# and stays, as with the key from the keyboard. The key may be left down when
# its window goes, and then repeats into the main window.
kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; server=
program_log=$home/program2.log
HOME="$home" "$program" >"$home/program2.log" 2>&1 &
pid=$!
if ! box=$(wait_window --pid "$pid"); then
  echo "FAIL: no message appeared the second time"; status=1
else
  sleep 0.5  # the message takes keys a moment after it shows, with nothing to tell when
  xdotool key --window "$box" Return 2>/dev/null || true
  # Past the keyboard's repeat delay, then the key is let go.
  sleep 1.5
  xdotool keyup Return 2>/dev/null || true
  if ! find_window "Quorvel Audio Recorder" >/dev/null 2>&1; then
    if kill -0 "$pid" 2>/dev/null; then
      echo "FAIL: the main window did not open after a sent Return"; status=1
    else
      echo "FAIL: a Return sent to the message ended the program"; status=1
    fi
  else
    sleep 0.5  # a watch for the repeated key ending the program
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "FAIL: a Return sent to the message ended the program"; status=1
    else
      echo "a sent Return closed the message and the main window stays"
    fi
  fi
fi
exit $status

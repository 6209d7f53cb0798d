#!/usr/bin/env bash
# End to end: the real program started without a sound server says so once,
# then opens centred with the fixed lists filled; once a sound server has come
# up, Start records from its default device.
# Usage: no_server.sh /path/to/quorvel-recorder
set -euo pipefail

program=${1:?usage: no_server.sh /path/to/quorvel-recorder}
[ -x "$program" ] || { echo "e2e: no program at $program"; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "e2e: DISPLAY is not set (run under scripts/test.sh)"; exit 1; }

home=$(mktemp -d /tmp/quorvel-e2e.XXXXXX)
pid=
server=
reader=
cleanup() {
  for p in "$pid" "$reader" "$server"; do
    if [ -n "$p" ] && kill -0 "$p" 2>/dev/null; then kill -KILL "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; fi
  done
  rm -rf "$home"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=xcb
mkdir -m 700 "$home/runtime"
export PULSE_SERVER="unix:$home/runtime/native"

HOME="$home" "$program" >"$home/program.log" 2>&1 &
pid=$!
# The message comes first, while the main window is being made.
box=
for _ in $(seq 1 100); do
  box=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || { echo "FAIL: no window appeared"; cat "$home/program.log"; exit 1; }
sleep 0.5
import -window root /tmp/quorvel_no_server_message.png 2>/dev/null || true
# Enter as a person presses it: the keyboard's focus on the message, the key
# from the keyboard (not an event sent to one window).
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return

status=0
# The main window: the visible window of the program wider than the message.
win=
for _ in $(seq 1 50); do
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
    geometry=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null) || continue
    eval "$geometry"
    if [ "$w" != "$box" ] && [ "$WIDTH" -gt 500 ]; then win=$w; break; fi
  done
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "FAIL: the main window did not appear after the message"; exit 1; }
sleep 0.5
others=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$win" | wc -l || true)
[ "$others" = 0 ] || { echo "FAIL: $others more windows (a second message?)"; status=1; }
eval "$(xdotool getwindowgeometry --shell "$win")"
read -r sw sh < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
echo "window at $X,$Y size ${WIDTH}x$HEIGHT on ${sw}x$sh"
python3 -c "import sys; sys.exit(0 if abs($X + $WIDTH / 2 - $sw / 2) <= 20 and abs($Y + $HEIGHT / 2 - $sh / 2) <= 40 else 1)" \
  || { echo "FAIL: the window is not centred"; status=1; }
import -window root /tmp/quorvel_no_server_main.png 2>/dev/null || true

# The server comes up.
XDG_RUNTIME_DIR="$home/runtime" HOME="$home/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$home/runtime/no-bus" DISPLAY= \
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit \
  --load="module-native-protocol-unix socket=$home/runtime/native" \
  --load="module-null-sink sink_name=late sink_properties=device.description=Late" \
  --load="module-sine sink=late frequency=440" >"$home/pulse.log" 2>&1 &
server=$!
for _ in $(seq 1 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-source late.monitor
parec -d late.monitor --latency-msec=20 >/dev/null 2>&1 &
reader=$!
sleep 2

click() {
  local px py
  read -r px py < <(python3 -c "print(round($1 * $WIDTH / 293), round($2 * $HEIGHT / 168))")
  xdotool windowraise "$win"
  xdotool mousemove --window "$win" "$px" "$py" click 1
}
click 74 147   # Start Recording
sleep 2.5
click 148 147  # Stop
sleep 0.5
if [ ! -s "$home/test1.wav" ]; then
  echo "FAIL: nothing was recorded after the server came up"; status=1
else
  decoded=$(ffmpeg -v error -i "$home/test1.wav" -ac 1 -ar 44100 -f s16le - | wc -c | python3 -c 'import sys; print(int(sys.stdin.read()) / 88200)')
  echo "recorded ${decoded}s after the server came up"
  python3 -c "import sys; sys.exit(0 if $decoded >= 1.5 else 1)" || { echo "FAIL: too short"; status=1; }
fi
click 287.5 6  # close
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done

# Once more without a server, Enter now sent to the message's window by a
# program (xdotool key --window): the message goes, and the main window opens
# and stays, as with the key from the keyboard. The key may be left down when
# its window goes, and then repeats into the main window.
kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; server=
HOME="$home" "$program" >"$home/program2.log" 2>&1 &
pid=$!
box=
for _ in $(seq 1 100); do
  box=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)
  [ -n "$box" ] && break
  sleep 0.1
done
if [ -z "$box" ]; then
  echo "FAIL: no message appeared the second time"; status=1
else
  sleep 0.5
  xdotool key --window "$box" Return 2>/dev/null || true
  # Past the keyboard's repeat delay, then the key is let go.
  sleep 1.5
  xdotool keyup Return 2>/dev/null || true
  sleep 0.5
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: a Return sent to the message ended the program"; status=1
  elif [ -z "$(xdotool search --onlyvisible --name 'Quorvel Audio Recorder' 2>/dev/null)" ]; then
    echo "FAIL: the main window did not open after a sent Return"; status=1
  else
    echo "a sent Return closed the message and the main window stays"
  fi
fi
exit $status

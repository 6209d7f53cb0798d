#!/usr/bin/env bash
# End to end: SIGTERM, SIGHUP and SIGINT to the real program while it records
# end it cleanly (exit status 0, within a few seconds) and leave a finished
# file whose stated length is the length that plays. SIGTERM records MP3,
# SIGHUP WAV, SIGINT WMA.
# Usage: signals.sh /path/to/quorvel-recorder
set -euo pipefail

program=${1:?usage: signals.sh /path/to/quorvel-recorder}
[ -x "$program" ] || { echo "e2e: no program at $program"; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "e2e: DISPLAY is not set (run under scripts/test.sh)"; exit 1; }
pactl info >/dev/null 2>&1 || { echo "e2e: no sound server is reachable"; exit 1; }

home=$(mktemp -d /tmp/quorvel-e2e.XXXXXX)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$home"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=xcb

status=0
for run in "TERM MP3 26 111 test1.mp3" "HUP WAV - - test1.wav" "INT WMA 28 90 test1.wma"; do
  read -r sig name rx ry file <<<"$run"
  rm -f "$home/$file"
  HOME="$home" "$program" >"$home/program.log" 2>&1 &
  pid=$!
  win=
  for _ in $(seq 1 100); do
    win=$(xdotool search --onlyvisible --name "Quorvel Audio Recorder" 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "FAIL $sig: the main window did not appear"; cat "$home/program.log"; exit 1; }
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$win")"
  click() {
    local px py
    read -r px py < <(python3 -c "print(round($1 * $WIDTH / 293), round($2 * $HEIGHT / 168))")
    xdotool windowraise "$win"
    xdotool mousemove --window "$win" "$px" "$py" click 1
  }
  if [ "$rx" != - ]; then click "$rx" "$ry"; sleep 0.3; fi
  click 74 147  # Start Recording
  sleep 2.5
  kill -"$sig" "$pid"
  code=
  for _ in $(seq 1 50); do
    if ! kill -0 "$pid" 2>/dev/null; then wait "$pid" && code=0 || code=$?; break; fi
    sleep 0.1
  done
  pid_was=$pid
  pid=
  if [ -z "$code" ]; then echo "FAIL $sig: the program did not end within 5 s"; kill -KILL "$pid_was"; status=1; continue; fi
  [ "$code" = 0 ] || { echo "FAIL $sig: exit status $code"; status=1; }
  [ -s "$home/$file" ] || { echo "FAIL $sig: no file $file"; status=1; continue; }
  stated=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$home/$file")
  decoded=$(ffmpeg -v error -i "$home/$file" -ac 1 -ar 44100 -f s16le - | wc -c | python3 -c 'import sys; print(int(sys.stdin.read()) / 88200)')
  echo "$sig $name: exit $code, stated ${stated}s, decoded ${decoded}s"
  python3 -c "import sys; s, d = $stated, $decoded; sys.exit(0 if d >= 1.5 and abs(s - d) <= 0.3 else 1)" \
    || { echo "FAIL $sig: the file is not finished (stated ${stated}s, decoded ${decoded}s)"; status=1; }
done
exit $status

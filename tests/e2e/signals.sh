#!/usr/bin/env bash
# End to end: SIGTERM, SIGHUP and SIGINT to the real program while it records
# end it cleanly (exit status 0, within a few seconds) and leave a finished
# file whose stated length is the length that plays. SIGTERM records MP3,
# SIGHUP WAV, SIGINT WMA.
# Usage: signals.sh /path/to/quorvel-recorder
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/program_window.sh"
e2e_program signals.sh "$@"
pactl info >/dev/null 2>&1 || { echo "e2e: no sound server is reachable"; exit 1; }

home=$(mktemp -d "${TMPDIR:-/tmp}"/quorvel-e2e.XXXXXX)
pid=
cleanup() {
  stop -KILL "$pid"
  rm -rf "$home"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=xcb
program_log=$home/program.log

status=0
for run in "TERM MP3 $MP3_RADIO test1.mp3" "HUP WAV - - test1.wav" "INT WMA $WMA_RADIO test1.wma"; do
  read -r sig name rx ry file <<<"$run"
  rm -f "$home/$file"
  HOME="$home" "$program" >"$home/program.log" 2>&1 &
  pid=$!
  win=$(find_window "Quorvel Audio Recorder") || { echo "FAIL $sig: the main window did not appear"; exit 1; }
  sleep 0.5  # the window takes clicks a moment after it shows, with nothing to tell when
  if [ "$rx" != - ]; then click_unit "$win" $MAIN_UNITS "$rx" "$ry"; fi
  click_unit "$win" $MAIN_UNITS $START_BUTTON
  sleep 2.5  # the recording's length before the signal
  kill -"$sig" "$pid"
  code=
  if wait_ended "$pid"; then wait "$pid" && code=0 || code=$?; fi
  pid_was=$pid
  pid=
  if [ -z "$code" ]; then echo "FAIL $sig: the program did not end within 5 s"; kill -KILL "$pid_was"; status=1; continue; fi
  [ "$code" = 0 ] || { echo "FAIL $sig: exit status $code; the program said:"; cat "$program_log"; status=1; }
  [ -s "$home/$file" ] || { echo "FAIL $sig: no file $file"; status=1; continue; }
  stated=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$home/$file")
  decoded=$(ffmpeg -v error -i "$home/$file" -ac 1 -ar 44100 -f s16le - | wc -c | python3 -c 'import sys; print(int(sys.stdin.read()) / 88200)')
  echo "$sig $name: exit $code, stated ${stated}s, decoded ${decoded}s"
  python3 -c "import sys; s, d = $stated, $decoded; sys.exit(0 if d >= 1.5 and abs(s - d) <= 0.3 else 1)" \
    || { echo "FAIL $sig: the file is not finished (stated ${stated}s, decoded ${decoded}s)"; status=1; }
done
exit $status

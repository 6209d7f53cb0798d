#!/usr/bin/env bash
# End to end: the real program under the X server, recording from the test
# sound server (its default source carries a 440 Hz tone in real time). For
# each output type it clicks the radio button (WAV is checked at start), Start
# Recording, waits 3 s, clicks Stop, and checks with ffprobe/ffmpeg that the
# file in the private home folder has the type's codec, stops growing after
# Stop, and decodes as a 440 Hz tone as long as the time between the two
# clicks (from the end of the Start click to the start of the Stop click, less
# 0.3 s, up to from the start of the one to the end of the other, plus 0.3 s).
# Finally the close button ends the program.
# Usage: record_formats.sh /path/to/quorvel-recorder
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/program_window.sh"
e2e_program record_formats.sh "$@"
pactl info >/dev/null 2>&1 || { echo "e2e: no sound server is reachable"; exit 1; }

home=$(mktemp -d "${TMPDIR:-/tmp}"/quorvel-e2e.XXXXXX)
pid=
cleanup() {
  stop "$pid"
  rm -rf "$home"
}
trap cleanup EXIT

export QT_QPA_PLATFORM=xcb
HOME="$home" "$program" >"$home/program.log" 2>&1 &
pid=$!

program_log=$home/program.log
win=$(find_window "Quorvel Audio Recorder") || { echo "e2e: the main window did not appear"; exit 1; }
sleep 0.5  # the window takes clicks a moment after it shows, with nothing to tell when
click() { click_unit "$win" $MAIN_UNITS "$@"; }  # click <x dlu> <y dlu>
now() { date +%s.%N; }

# Decodes a file and prints "<duration seconds> <tone frequency Hz>".
measure() {
  ffmpeg -v error -i "$1" -ac 1 -ar 44100 -f s16le - | python3 -c '
import sys, struct
data = sys.stdin.buffer.read()
n = len(data) // 2
s = struct.unpack("<%dh" % n, data[:2 * n])
# Skip the first and last 0.2 s, where encoders ramp.
a, b = int(0.2 * 44100), max(int(0.2 * 44100), n - int(0.2 * 44100))
seg = s[a:b]
ups = sum(1 for i in range(1, len(seg)) if seg[i - 1] < 0 <= seg[i])
freq = ups * 44100.0 / len(seg) if seg else 0.0
print("%.3f %.1f" % (n / 44100.0, freq))'
}

status=0
record() {  # record <name> <file> <codec> [radio]
  local name=$1 file=$2 want=$3 radio=${4:-}
  rm -f "$file"
  # The radio button's click is taken before the Start click that follows
  # it, as the program handles its input in order.
  if [ -n "$radio" ]; then click $radio; fi
  local t0 t1 t2 t3
  t0=$(now); click $START_BUTTON; t1=$(now)
  sleep 3  # the recording's length
  t2=$(now); click $STOP_BUTTON; t3=$(now)
  # The program takes the click and closes the file; nothing outside it tells
  # when that is done.
  sleep 0.5
  if [ ! -s "$file" ]; then echo "FAIL $name: no file at $file"; status=1; return; fi
  local size codec duration freq
  size=$(stat -c %s "$file")
  sleep 1  # a watch for the file growing after Stop
  [ "$(stat -c %s "$file")" = "$size" ] || { echo "FAIL $name: the file still grows after Stop"; status=1; }
  codec=$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 "$file")
  read -r duration freq < <(measure "$file")
  echo "$name: codec $codec, ${duration}s, ${freq} Hz; clicks $(python3 -c "print('%.2f to %.2f s apart' % ($t2 - $t1, $t3 - $t0))")"
  [ "$codec" = "$want" ] || { echo "FAIL $name: codec $codec, expected $want"; status=1; }
  python3 -c "import sys; d, f = $duration, $freq; sys.exit(0 if $t2 - $t1 - 0.3 <= d <= $t3 - $t0 + 0.3 and 430 <= f <= 450 else 1)" \
    || { echo "FAIL $name: expected 440 Hz for the time between the clicks"; status=1; }
}

record WAV "$home/test1.wav" pcm_s16le
record WMA "$home/test1.wma" wmav2 "$WMA_RADIO"
record MP3 "$home/test1.mp3" mp3 "$MP3_RADIO"

import -window root "${TMPDIR:-/tmp}"/quorvel_main.png 2>/dev/null || true

click $CLOSE_BUTTON
if ! wait_ended "$pid"; then
  echo "FAIL: the close button did not end the program"
  status=1
else
  # A clean end: status 0 (under the sanitizers, also no leak and no error).
  wait "$pid" && code=0 || code=$?
  pid=
  if [ "$code" -ne 0 ]; then
    echo "FAIL: the program ended with status $code"
    cat "$home/program.log"
    status=1
  fi
fi
exit $status

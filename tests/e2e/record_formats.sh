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

program=${1:?usage: record_formats.sh /path/to/quorvel-recorder}
[ -x "$program" ] || { echo "e2e: no program at $program"; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "e2e: DISPLAY is not set (run under scripts/test.sh)"; exit 1; }
pactl info >/dev/null 2>&1 || { echo "e2e: no sound server is reachable"; exit 1; }

home=$(mktemp -d /tmp/quorvel-e2e.XXXXXX)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$home"
}
trap cleanup EXIT

export QT_QPA_PLATFORM=xcb
HOME="$home" "$program" >"$home/program.log" 2>&1 &
pid=$!

win=
for _ in $(seq 1 100); do
  win=$(xdotool search --onlyvisible --name "Quorvel Audio Recorder" 2>/dev/null | head -n1 || true)
  [ -n "$win" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "e2e: the program ended early"; cat "$home/program.log"; exit 1; }
  sleep 0.1
done
[ -n "$win" ] || { echo "e2e: the main window did not appear"; cat "$home/program.log"; exit 1; }
sleep 0.5

# The window is 293 x 168 dialog units; a control's centre in dialog units
# maps to pixels by the window's own size.
eval "$(xdotool getwindowgeometry --shell "$win")"
click() {  # click <x dlu> <y dlu>
  local px py
  read -r px py < <(python3 -c "print(round($1 * $WIDTH / 293), round($2 * $HEIGHT / 168))")
  # Other tests may show windows on the same display: ours goes on top first.
  xdotool windowraise "$win"
  xdotool mousemove --window "$win" "$px" "$py" click 1
}
now() { date +%s.%N; }
START="74 147"
STOP="148 147"
WMA="28 90"
MP3="26 111"
CLOSE="287.5 6"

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
  if [ -n "$radio" ]; then click $radio; sleep 0.3; fi
  local t0 t1 t2 t3
  t0=$(now); click $START; t1=$(now)
  sleep 3
  t2=$(now); click $STOP; t3=$(now)
  sleep 0.5
  if [ ! -s "$file" ]; then echo "FAIL $name: no file at $file"; status=1; return; fi
  local size codec duration freq
  size=$(stat -c %s "$file")
  sleep 1
  [ "$(stat -c %s "$file")" = "$size" ] || { echo "FAIL $name: the file still grows after Stop"; status=1; }
  codec=$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 "$file")
  read -r duration freq < <(measure "$file")
  echo "$name: codec $codec, ${duration}s, ${freq} Hz; clicks $(python3 -c "print('%.2f to %.2f s apart' % ($t2 - $t1, $t3 - $t0))")"
  [ "$codec" = "$want" ] || { echo "FAIL $name: codec $codec, expected $want"; status=1; }
  python3 -c "import sys; d, f = $duration, $freq; sys.exit(0 if $t2 - $t1 - 0.3 <= d <= $t3 - $t0 + 0.3 and 430 <= f <= 450 else 1)" \
    || { echo "FAIL $name: expected 440 Hz for the time between the clicks"; status=1; }
}

record WAV "$home/test1.wav" pcm_s16le
record WMA "$home/test1.wma" wmav2 "$WMA"
record MP3 "$home/test1.mp3" mp3 "$MP3"

import -window root /tmp/quorvel_main.png 2>/dev/null || true

click $CLOSE
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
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

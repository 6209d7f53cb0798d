#!/usr/bin/env bash
# The installed program at work, as the desktop's launcher starts it: the
# build is installed into a temporary DESTDIR, the installed tree is copied
# to another prefix (a copy under any prefix must work), and the copied
# program is started by the launcher's Exec in the launcher's working folder.
# It must show its window, find help.htm there, load the codec module from
# its own private folder, and record an MP3 from the test sound server, as
# long as the time between the Start and Stop clicks.
# With QUORVEL_SCREENSHOT set to a file name, the window is saved there while
# it records.
# Usage: installed_program.sh <build folder> <source folder>
set -euo pipefail
build=${1:?usage: installed_program.sh <build folder> <source folder>}
src=${2:?usage: installed_program.sh <build folder> <source folder>}
[ -n "${DISPLAY:-}" ] || { echo "FAIL: DISPLAY is not set (run under scripts/test.sh)"; exit 1; }
pactl info >/dev/null 2>&1 || { echo "FAIL: no sound server is reachable (run under scripts/test.sh)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}"/quorvel-installed.XXXXXX)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

prefix=/opt/quorvel-first
DESTDIR="$work/root" cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
moved="$work/elsewhere"
cp -a "$work/root$prefix" "$moved"
desktop="$moved/share/applications/org.quorvel.Recorder.desktop"
launch=$(sed -n 's/^Exec=//p' "$desktop")
folder=$(sed -n 's/^Path=//p' "$desktop")
program="$moved${launch#"$prefix"}"
folder="$moved${folder#"$prefix"}"
[ -x "$program" ] || { echo "FAIL: the launcher's program $launch is not in the tree"; exit 1; }
[ "$(dirname "$program")" != "$folder" ] || { echo "FAIL: the launcher starts the program in its own folder"; exit 1; }
[ -d "$folder" ] || { echo "FAIL: the launcher's folder $folder is not installed"; exit 1; }
mkdir -p "$work/home"

status=0
if [ -f "$src/res/help/help.htm" ]; then
  [ -f "$folder/help.htm" ] || { echo "FAIL: no help.htm in the launcher's folder $folder"; status=1; }
else
  echo "SKIP: res/help/help.htm is not in the sources yet, so whether the Help dialog finds it is not checked"
fi

(cd "$folder" && HOME="$work/home" exec "$program") >"$work/program.log" 2>&1 &
pid=$!
. "$src/tests/e2e/program_window.sh"
win=$(find_window "Quorvel Audio Recorder") || { echo "FAIL: the main window did not appear"; exit 1; }
[ "$(readlink "/proc/$pid/cwd")" = "$folder" ] || { echo "FAIL: the program does not run in $folder"; exit 1; }
sleep 0.5  # the window takes clicks a moment after it shows, with nothing to tell when
click() { click_unit "$win" $MAIN_UNITS "$@"; }
now() { date +%s.%N; }
# The radio button's click is taken before the Start click that follows it,
# as the program handles its input in order.
click $MP3_RADIO
t0=$(now); click $START_BUTTON; t1=$(now)
sleep 2  # the recording's length
if [ -n "${QUORVEL_SCREENSHOT:-}" ]; then import -window "$win" "$QUORVEL_SCREENSHOT"; fi
t2=$(now); click $STOP_BUTTON; t3=$(now)
sleep 0.5  # the program takes the click and closes the file; nothing outside it tells when

mp3="$work/home/test1.mp3"
codec=$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 "$mp3" 2>/dev/null || true)
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$mp3" 2>/dev/null || echo 0)
echo "recorded: codec '${codec}', ${duration} s"
[ "$codec" = mp3 ] || { echo "FAIL: no MP3 recorded at $mp3"; cat "$work/program.log"; status=1; }
# As long as the time between the clicks: from the end of the Start click to
# the start of the Stop click, up to from the start of the one to the end of
# the other, with 0.3 s either side for the encoder's frames.
python3 -c "import sys; sys.exit(0 if $t2 - $t1 - 0.3 <= float('$duration') <= $t3 - $t0 + 0.3 else 1)" \
  || { echo "FAIL: the MP3 lasts ${duration} s; the clicks were $(python3 -c "print('%.2f to %.2f s apart' % ($t2 - $t1, $t3 - $t0))")"; status=1; }
# The encoders came from the copied tree's private folder, not from the build.
loaded=$(grep -o '/[^ ]*libquorvel-codecs\.so' "/proc/$pid/maps" | sort -u || true)
echo "codec module mapped from: ${loaded:-nowhere}"
case "$loaded" in
  "$moved"/lib/*/libquorvel-codecs.so) ;;
  *) echo "FAIL: the codec module was not loaded from $moved/lib/.../quorvel-recorder/"; status=1 ;;
esac

click $CLOSE_BUTTON
if ! wait_ended "$pid"; then echo "FAIL: the close button did not end the program"; status=1; fi
exit $status

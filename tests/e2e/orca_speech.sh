#!/usr/bin/env bash
# End to end with a screen reader: the real program and Orca, each on the
# accessibility bus of a private session, Orca speaking to speech-dispatcher's
# dummy output and writing what it says to its debug log. The keyboard alone
# walks the main window (Tab into the output type, arrows to MP3), starts and
# stops a recording with Space, opens Help and tabs to its two links; after
# each key the next control Orca names must be the one that has the focus,
# by its right name and role.
# Usage: orca_speech.sh /path/to/quorvel-recorder
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/program_window.sh"
e2e_program orca_speech.sh "$@"
needs orca dbus-run-session
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ -z "${QUORVEL_IN_SESSION:-}" ]; then
  export QUORVEL_IN_SESSION=1
  exec dbus-run-session -- bash "${BASH_SOURCE[0]}" "$program"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}"/quorvel-orca.XXXXXX)
pid=
bus=
reader=
cleanup() {
  # Each is asked to end first (Orca puts back the keyboard settings it
  # changed), then made to.
  for p in "$pid" "$reader" "$bus"; do
    [ -n "$p" ] && kill -0 "$p" 2>/dev/null || continue
    kill "$p" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  # Orca's speech server, started for this session.
  if [ -f "$work/runtime/speech-dispatcher/pid/speech-dispatcher.pid" ]; then
    kill "$(cat "$work/runtime/speech-dispatcher/pid/speech-dispatcher.pid")" 2>/dev/null || true
  fi
  for p in $(pgrep -f "speech-dispatcher.*$work|dbus-daemon.*$work" 2>/dev/null || true); do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/orca-home" "$work/runtime"
chmod 700 "$work/runtime"

launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "e2e: at-spi2-core is not installed"; exit 1; }
# The accessibility bus in the test's own runtime folder, so that its daemon
# is found and ended with the test.
XDG_RUNTIME_DIR="$work/runtime" "$launcher" --launch-immediately >"$work/bus.log" 2>&1 &
bus=$!

log=$work/orca.log
# Orca's own runtime folder, so its speech server is private too.
# Orca writes its debug log in blocks; run with its text files line-buffered,
# what it says is in the log as it says it.
XDG_RUNTIME_DIR="$work/runtime" HOME="$work/orca-home" /usr/bin/python3 -c '
import builtins, runpy, sys
plain_open = builtins.open
def line_buffered_open(file, mode="r", buffering=-1, *args, **kwargs):
    if buffering == -1 and "b" not in mode and any(c in mode for c in "wa"):
        buffering = 1
    return plain_open(file, mode, buffering, *args, **kwargs)
builtins.open = line_buffered_open
sys.argv = ["orca"] + sys.argv[1:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
' --replace --debug-file="$log" >"$work/orca.out" 2>&1 &
reader=$!

said() { grep -F "SPEECH OUTPUT" "$log" 2>/dev/null | sed -n "s/.*SPEECH OUTPUT: '\(.*\)'[{ ].*/\1/p" || true; }
# wait_said <text> [<from line> [<tenths of a second>]]: Orca says <text> at
# or after the given line of what it has said (1 = the first); prints the
# line it said it on. Orca can take seconds on a busy machine.
wait_said() {
  local text=$1 from=${2:-1} tries=${3:-400} n
  for _ in $(seq 1 "$tries"); do
    n=$(said | tail -n "+$from" | grep -nF -- "$text" | head -n1 | cut -d: -f1 || true)
    [ -n "$n" ] && { echo $((from + n - 1)); return 0; }
    sleep 0.1
  done
  return 1
}
wait_said "Screen reader on" >/dev/null || { echo "FAIL: Orca did not start"; tail -20 "$work/orca.out"; exit 1; }

export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
HOME="$work/home" "$program" >"$work/program.log" 2>&1 &
pid=$!
win=$(find_window "Quorvel Audio Recorder") || { echo "FAIL: the main window did not appear"; exit 1; }
# Orca reads the window once it is active and its accessibility bridge is up;
# then it reads the focused list.
heard=
for _ in $(seq 1 15); do
  xdotool windowfocus "$win" 2>/dev/null || true
  if wait_said "Audio Device combo box" 1 10 >/dev/null; then heard=1; break; fi
done
[ -n "$heard" ] || { echo "FAIL: Orca did not read the focused device list"; said; exit 1; }

status=0
# step <key> <what Orca must say next>: after the key, Orca names that
# control, and no other one first (the key's echo aside).
step() {
  local key=$1 want=$2 count got
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the program is gone before $key; its output:"; tail -n 40 "$work/program.log"; exit 1
  fi
  count=$(said | wc -l)
  xdotool key "$key"
  if got=$(wait_said "$want" $((count + 1))); then
    # The state and role of the control named before ("selected radio
    # button") can come after the count was taken: that names no control.
    if said | sed -n "$((count + 1)),$((got - 1))p" | grep -v -x "\(not \)\?selected radio button *" |
      grep -q "push button\|combo box\|radio button\| link\."; then
      echo "FAIL: after $key Orca named another control first:"; said | sed -n "$((count + 1)),${got}p"; status=1
    fi
  else
    # The keys after this one would go to another control than meant.
    echo "FAIL: after $key Orca did not say \"$want\"; it said:"; said | tail -n "+$((count + 1))"
    echo "--- the program's output"; tail -n 40 "$work/program.log"; exit 1
  fi
}

home=$(sed -n 's/^#define HOMEPAGE_URL "\(.*\)"$/\1/p' "$here/../../res/resource.h")
support=$(sed -n 's/^#define SUPPORT_ADDRESS "\(.*\)"$/\1/p' "$here/../../res/resource.h")
step Tab "Input Pin combo box"
step Tab "Wave."
step Down "WMA."
step Down "MP3."
for name in "Channel combo box" "Bit Per Sample combo box" "Sample Per combo box" "Profile combo box" \
  "Audio Bit rate combo box" "Start Recording push button"; do
  step Tab "$name"
done
step space "Stop push button"
step space "Start Recording push button"
step Tab "Help push button"
step space "Close push button"
step Tab "Help push button"
step Tab "$home link"
step Tab "$support link"
step Escape "Quorvel Audio Recorder frame"

echo "--- what Orca said"
said
[ -s "$work/home/test1.mp3" ] || { echo "FAIL: the keyboard's recording wrote no MP3"; status=1; }
[ $status -eq 0 ] && echo "e2e: Orca names every control the keyboard reaches"
exit $status

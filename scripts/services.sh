# Sourced by scripts/test.sh and bench/run.sh: starts an X server on a free
# display and a private sound server (a null sink with a 440 Hz tone playing
# into it, whose monitor is the default source, and a sine source), exports
# what finds them, and stops both when the sourcing shell exits. Leaves
# $work, a temporary folder removed at exit, and exports TMPDIR (a folder in
# it) for the files the tests write. Expects $here, the top of
# the repository.
work=$(mktemp -d /tmp/quorvel-test.XXXXXX)
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# X server for the tests that need a real one (the rest run offscreen).
# -noreset: by default the server resets when its last client goes, and a
# program connecting during that reset is refused ("could not connect to
# display"), as happens when a test starts the program again right after
# closing it.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"

# A private sound server in its own runtime directory, so the tests neither
# see nor disturb a desktop's: the PulseAudio daemon where it is installed,
# otherwise PipeWire (scripts/sound_server.sh; QUORVEL_SOUND_SERVER chooses).
# The tests that start servers of their own start the same kind.
QUORVEL_SOUND_SERVER=$(bash "$here/scripts/sound_server.sh" --kind) || {
  echo "test: the tests that record need a private sound server, and this machine cannot run one;"
  echo "test: install pulseaudio, or pipewire, wireplumber and libpipewire-0.3-modules (scripts/setup.sh --with-tests does)"
  exit 1
}
export QUORVEL_SOUND_SERVER
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
export HOME="$work/home"
mkdir -p "$HOME"
# No session bus: with none named, the bus library would start one through
# the X server, and every sound server started by the tests would then compete
# with this one for the same bus names (and lose). A bus address that leads
# nowhere leaves each daemon on its own.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
# The default source is the null sink's monitor, into which a 440 Hz tone
# plays: it delivers in real time in small fragments, as a microphone does.
sound_command=(bash "$here/scripts/sound_server.sh" "$XDG_RUNTIME_DIR" "$PULSE_RUNTIME_PATH/native"
  sink:quorvel_null:Null_Output:440 sine:quorvel_sine:440 default:quorvel_null.monitor)
"${sound_command[@]}" >"$work/sound-server.log" 2>&1 &
pids+=($!)
sound_pid=$!

for _ in $(seq 1 150); do
  if [ -e "$XDG_RUNTIME_DIR/sound-server.ready" ] && xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then break; fi
  kill -0 "$sound_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -e "$XDG_RUNTIME_DIR/sound-server.ready" ] || ! pactl info >/dev/null 2>&1; then
  echo "test: the private sound server ($QUORVEL_SOUND_SERVER) did not start: ${sound_command[*]}"
  echo "test: its log ($work/sound-server.log):"
  sed 's/^/  /' "$work/sound-server.log"
  exit 1
fi
if ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
  echo "test: the X server did not start: Xvfb :$display -screen 0 1280x1024x24 -nolisten tcp -noreset"
  echo "test: its log ($work/xvfb.log):"
  sed 's/^/  /' "$work/xvfb.log"
  exit 1
fi
echo "test: X server on $DISPLAY, private $QUORVEL_SOUND_SERVER sound server on $PULSE_SERVER"

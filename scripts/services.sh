# Sourced by scripts/test.sh and bench/run.sh: starts an X server on a free
# display and a private sound server (a null sink with a 440 Hz tone playing
# into it, whose monitor is the default source, and a sine source), exports
# what finds them, and stops both when the sourcing shell exits. Leaves
# $work, a temporary folder removed at exit.
work=$(mktemp -d /tmp/quorvel-test.XXXXXX)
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
# see nor disturb a desktop's.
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
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit \
  --load="module-native-protocol-unix socket=$PULSE_RUNTIME_PATH/native" \
  --load="module-null-sink sink_name=quorvel_null sink_properties=device.description=Null_Output" \
  --load="module-sine sink=quorvel_null frequency=440" \
  --load="module-sine-source source_name=quorvel_sine rate=44100 frequency=440" \
  --load="module-always-sink" >"$work/pulse.log" 2>&1 &
pids+=($!)

for _ in $(seq 1 100); do
  if pactl info >/dev/null 2>&1 && xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then break; fi
  sleep 0.1
done
pactl set-default-source quorvel_null.monitor
# The null sink renders ahead by up to two seconds until a reader asks for a
# short latency; a reader kept connected holds it at 20 ms, so every recording
# from the monitor gets its data from the first moment, as from a microphone.
parec -d quorvel_null.monitor --latency-msec=20 >/dev/null 2>&1 &
pids+=($!)
sleep 2  # the sink settles at the short latency
pactl info >/dev/null || { echo "test: the sound server did not start"; cat "$work/pulse.log"; exit 1; }
xdpyinfo -display "$DISPLAY" >/dev/null || { echo "test: the X server did not start"; cat "$work/xvfb.log"; exit 1; }


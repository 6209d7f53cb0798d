#!/usr/bin/env bash
# Installs what is missing, builds (warnings as errors), starts what the tests
# need (an X server on a free display and a private sound server with a null
# sink and a 440 Hz sine source), runs the whole suite with ctest, and stops
# the services whatever the outcome. Ends with ctest's summary.
#
# The default source is the null sink's monitor, into which a 440 Hz tone
# plays: it delivers in real time in small fragments, as a microphone does.
# The sine source is there too, but it hands out its tone in 2-second blocks.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export QUORVEL_CMAKE_ARGS="${QUORVEL_CMAKE_ARGS:--DQUORVEL_WERROR=ON}"
"$here/scripts/setup.sh" --with-tests
build=${QUORVEL_BUILD_DIR:-$here/build}

work=$(mktemp -d /tmp/quorvel-test.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# X server for the tests that need a real one (the rest run offscreen).
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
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

cd "$build"
status=0
ctest --output-on-failure -j "${QUORVEL_TEST_JOBS:-2}" "$@" || status=$?
exit $status

#!/usr/bin/env bash
# Runs a private sound server for the tests and benchmarks, in the foreground
# until it is stopped (SIGTERM or SIGINT stops everything it started):
#
#   sound_server.sh RUNTIME_DIR SOCKET [SPEC...]
#     sink:NAME:DESCRIPTION[:HZ]  a null sink; with HZ, a tone of HZ plays
#                                 into it; a reader stays on its monitor
#     sine:NAME:HZ                a source of its own that gives a tone of HZ
#     default:SOURCE              the default source
#
# It answers the PulseAudio protocol on SOCKET ("unix:SOCKET" for clients)
# and keeps everything else in RUNTIME_DIR, which must exist: it never sees
# nor touches a desktop's own sound server. Once the devices are there, it
# creates RUNTIME_DIR/sound-server.ready; a server that cannot start ends the
# script with the reason on stderr.
#
# QUORVEL_SOUND_SERVER names the server: "pulseaudio" (the PulseAudio
# daemon) or "pipewire" (PipeWire with WirePlumber and PipeWire's module for
# the PulseAudio protocol, with a configuration and a session bus of their
# own). Unset, it is PulseAudio where it is installed, otherwise PipeWire.
# `sound_server.sh --kind` prints which one would run, or why none can.
set -uo pipefail

pipewire_missing() {
  local missing=()
  command -v pipewire >/dev/null || missing+=(pipewire)
  command -v wireplumber >/dev/null || missing+=(wireplumber)
  command -v dbus-daemon >/dev/null || missing+=(dbus-daemon)
  local found=no module
  for module in /usr/lib/*/pipewire-0.3/libpipewire-module-protocol-pulse.so \
    /usr/lib/pipewire-0.3/libpipewire-module-protocol-pulse.so; do
    [ -e "$module" ] && found=yes
  done
  [ $found = yes ] || missing+=(libpipewire-0.3-modules)
  echo "${missing[*]}"
}

choose_kind() {
  case ${QUORVEL_SOUND_SERVER:-} in
  pulseaudio)
    command -v pulseaudio >/dev/null || { echo "sound server: QUORVEL_SOUND_SERVER=pulseaudio, but pulseaudio is not installed" >&2; return 1; }
    ;;
  pipewire)
    local missing
    missing=$(pipewire_missing)
    [ -z "$missing" ] || { echo "sound server: QUORVEL_SOUND_SERVER=pipewire, but these are missing: $missing" >&2; return 1; }
    ;;
  "")
    if command -v pulseaudio >/dev/null; then
      QUORVEL_SOUND_SERVER=pulseaudio
    elif [ -z "$(pipewire_missing)" ]; then
      QUORVEL_SOUND_SERVER=pipewire
    else
      echo "sound server: neither the PulseAudio daemon (package pulseaudio) nor PipeWire's (packages $(pipewire_missing)) is installed" >&2
      return 1
    fi
    ;;
  *)
    echo "sound server: QUORVEL_SOUND_SERVER must be pulseaudio or pipewire, not '$QUORVEL_SOUND_SERVER'" >&2
    return 1
    ;;
  esac
  echo "$QUORVEL_SOUND_SERVER"
}

if [ "${1:-}" = --kind ]; then
  choose_kind
  exit
fi

runtime=${1:?usage: sound_server.sh RUNTIME_DIR SOCKET [SPEC...]}
socket=${2:?usage: sound_server.sh RUNTIME_DIR SOCKET [SPEC...]}
shift 2
kind=$(choose_kind) || exit 1
[ -d "$runtime" ] || { echo "sound server: no folder $runtime" >&2; exit 1; }
runtime=$(cd "$runtime" && pwd)
mkdir -m 700 -p "$(dirname "$socket")"
socket=$(cd "$(dirname "$socket")" && pwd)/$(basename "$socket")
ready=$runtime/sound-server.ready
rm -f "$ready"

sinks=() tones=() sines=() default_source=
for spec in "$@"; do
  IFS=: read -r what a b c <<<"$spec"
  case $what in
  sink) sinks+=("$a:$b") && [ -n "$c" ] && tones+=("$a:$c") ;;
  sine) sines+=("$a:$b") ;;
  default) default_source=$a ;;
  *) echo "sound server: unknown device '$spec'" >&2 && exit 2 ;;
  esac
done

children=()
stop() {
  trap - TERM INT EXIT
  for pid in "${children[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${children[@]}"; do wait "$pid" 2>/dev/null; done
}
trap 'stop; exit 0' TERM INT
trap stop EXIT

# Everything the server reads or writes stays in the runtime folder, and it
# has no display: neither a desktop's configuration nor its session bus.
export XDG_RUNTIME_DIR=$runtime HOME=$runtime/home XDG_CONFIG_HOME=$runtime/config XDG_STATE_HOME=$runtime/state
export PULSE_SERVER=unix:$socket
unset DISPLAY WAYLAND_DISPLAY PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR PULSE_RUNTIME_PATH PULSE_COOKIE
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"

wait_for() {  # wait_for SECONDS PID COMMAND...: until COMMAND succeeds or PID ends
  local tries=$(($1 * 10)) pid=$2
  shift 2
  for _ in $(seq 1 "$tries"); do
    "$@" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

failed() {
  echo "sound server: $1" >&2
  exit 1
}

start_pulseaudio() {
  local loads=(--load="module-native-protocol-unix socket=$socket") spec name
  for spec in "${sinks[@]}"; do
    loads+=(--load="module-null-sink sink_name=${spec%%:*} sink_properties=device.description=${spec#*:}")
  done
  for spec in "${tones[@]}"; do loads+=(--load="module-sine sink=${spec%%:*} frequency=${spec#*:}"); done
  for spec in "${sines[@]}"; do
    name=${spec%%:*}
    loads+=(--load="module-sine-source source_name=$name rate=44100 frequency=${spec#*:}")
  done
  # No session bus: with none named, the bus library would start one, and
  # servers started side by side would compete for the same bus names.
  local command=(pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit "${loads[@]}"
    --load=module-always-sink)
  echo "sound server: ${command[*]}"
  DBUS_SESSION_BUS_ADDRESS=unix:path=$runtime/no-session-bus "${command[@]}" &
  server=$!
  children+=("$server")
  wait_for 10 "$server" pactl info >/dev/null || failed "the PulseAudio daemon did not start (${command[*]})"
}

write_pipewire_config() {
  local spec objects=
  for spec in "${sines[@]}"; do
    # PipeWire's test source gives a 440 Hz sine, live, as PulseAudio's sine
    # source does.
    [ "${spec#*:}" = 440 ] || failed "PipeWire's sine source plays 440 Hz only, not ${spec#*:}"
    objects+="
  { factory = adapter
    args = { factory.name = audiotestsrc node.name = ${spec%%:*} node.description = \"Sine source at ${spec#*:} Hz\"
             media.class = Audio/Source audio.rate = 44100 audio.position = [ MONO ] } }"
  done
  mkdir -p "$XDG_CONFIG_HOME/pipewire" "$XDG_CONFIG_HOME/wireplumber/main.lua.d" "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d"
  cat >"$XDG_CONFIG_HOME/pipewire/pipewire.conf" <<EOF
# A private PipeWire for the tests: no hardware, no real-time scheduling, the
# PulseAudio protocol served by this process on its own socket.
context.properties = {
  core.daemon = true
  core.name = pipewire-0
  default.clock.rate = 44100
  default.clock.allowed-rates = [ 44100 48000 ]
  log.level = 2
}
context.spa-libs = {
  audio.convert.* = audioconvert/libspa-audioconvert
  support.* = support/libspa-support
  audiotestsrc = audiotestsrc/libspa-audiotestsrc
}
context.modules = [
  { name = libpipewire-module-protocol-native }
  { name = libpipewire-module-access }
  { name = libpipewire-module-metadata }
  { name = libpipewire-module-spa-node-factory }
  { name = libpipewire-module-client-node }
  { name = libpipewire-module-client-device }
  { name = libpipewire-module-adapter }
  { name = libpipewire-module-link-factory }
  { name = libpipewire-module-session-manager }
  { name = libpipewire-module-protocol-pulse
    args = { server.address = [ "unix:$socket" ] } }
]
context.objects = [
  { factory = spa-node-factory
    args = { factory.name = support.node.driver node.name = Dummy-Driver node.group = pipewire.dummy
             priority.driver = 20000 } }$objects
]
EOF
  # The session manager with no device monitors: it links streams and keeps
  # the defaults, and never opens the machine's sound cards or Bluetooth.
  printf '%s\n' 'alsa_monitor.enabled = false' 'v4l2_monitor.enabled = false' 'libcamera_monitor.enabled = false' \
    >"$XDG_CONFIG_HOME/wireplumber/main.lua.d/51-no-devices.lua"
  echo 'bluez_monitor.enabled = false' >"$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/51-no-devices.lua"
}

start_pipewire() {
  write_pipewire_config
  local bus=$runtime/session-bus
  dbus-daemon --session --nofork --address="unix:path=$bus" </dev/null &
  children+=($!)
  wait_for 5 "$!" test -S "$bus" || failed "the session bus did not start (dbus-daemon --session --address=unix:path=$bus)"
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$bus PIPEWIRE_RUNTIME_DIR=$runtime
  local command=(pipewire -c "$XDG_CONFIG_HOME/pipewire/pipewire.conf")
  echo "sound server: ${command[*]}"
  "${command[@]}" </dev/null &
  server=$!
  children+=("$server")
  wait_for 10 "$server" test -S "$runtime/pipewire-0" || failed "PipeWire did not start (${command[*]})"
  wireplumber </dev/null &
  local manager=$!
  children+=("$manager")
  wait_for 10 "$server" pactl info >/dev/null || failed "PipeWire does not answer on $socket (${command[*]})"
  kill -0 "$manager" 2>/dev/null || failed "WirePlumber did not start (wireplumber)"
  local spec name
  for spec in "${sinks[@]}"; do
    pactl load-module module-null-sink "sink_name=${spec%%:*}" "sink_properties=device.description=${spec#*:}" \
      >/dev/null || failed "pactl load-module module-null-sink sink_name=${spec%%:*} failed"
  done
  # PipeWire has no tone module: a client plays each tone, paced by the sink.
  for spec in "${tones[@]}"; do
    ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=${spec#*:}:sample_rate=44100" \
      -f pulse -device "${spec%%:*}" "tone ${spec#*:} Hz" &
    children+=($!)
  done
  for spec in "${sines[@]}"; do
    name=${spec%%:*}
    wait_for 5 "$server" sh -c "pactl list short sources | grep -q '[[:space:]]$name[[:space:]]'" \
      || failed "PipeWire's sine source $name did not appear"
  done
}

start_$kind
for spec in "${sinks[@]}"; do
  # The null sink renders ahead by up to two seconds until a reader asks for
  # a short latency; a reader kept on its monitor holds it at 20 ms, so a
  # recording from the monitor gets its data from the first moment, as from
  # a microphone.
  parec -d "${spec%%:*}.monitor" --latency-msec=20 >/dev/null &
  children+=($!)
done
if [ -n "$default_source" ]; then
  pactl set-default-source "$default_source" || failed "pactl set-default-source $default_source failed"
fi
# QUORVEL_SOUND_SERVER_SETTLE=0 leaves the settling to the caller (a test
# that restarts the server and times how soon it delivers again).
((${#sinks[@]})) && sleep "${QUORVEL_SOUND_SERVER_SETTLE:-2}" # the sinks settle at the short latency
pactl info >/dev/null || failed "the $kind server stopped answering while it was set up"
echo "sound server: $kind ready on $socket"
touch "$ready"
while :; do
  wait "$server"
  status=$?
  kill -0 "$server" 2>/dev/null || break # otherwise a signal ended the wait
done
echo "sound server: the $kind server ended (status $status)" >&2
exit "$status"

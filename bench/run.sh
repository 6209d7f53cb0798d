#!/usr/bin/env bash
# Installs what is missing and builds as scripts/test.sh does (the benchmarks
# need the tests' packages: the X server, the sound server and its tools,
# ffmpeg, xdotool, stress-ng), starts the services the tests use
# (scripts/services.sh: an X server and a private sound server whose default
# source delivers a tone in real time) and a session bus, as a desktop has
# one, then runs the benchmarks and prints their figures.
#
#   bench/run.sh [window|engine|all] [arguments for that benchmark]
#
#   window  bench_window: launch, idle memory, CPU while recording (default
#           parts launch,memory,cpu; --parts, --runs, --cpu-seconds select)
#   engine  bench_engine: encode CPU, Start to first captured sample and
#           recorded length against the Start-to-Stop span, memory
#           (--parts encode,start,latency,memory selects)
#   all     both, with their default arguments (the default)
#
# The launch and memory figures put the recorder beside mhwaveedit when it is
# installed (apt-get install mhwaveedit); without it they say so and go on.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUORVEL_BUILD_DIR:-$here/build}
which=${1:-all}
[ $# -gt 0 ] && shift
"$here/scripts/setup.sh" --with-tests

. "$here/scripts/services.sh"
dbus-daemon --session --nofork --address="unix:path=$work/session-bus" >"$work/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/session-bus"
for _ in $(seq 1 50); do [ -S "$work/session-bus" ] && break; sleep 0.1; done

cd "$build"
case $which in
window) bench/bench_window "$build/quorvel-recorder" "$@" ;;
engine) bench/bench_engine "$@" ;;
all)
  bench/bench_window "$build/quorvel-recorder"
  bench/bench_engine
  ;;
*)
  echo "usage: bench/run.sh [window|engine|all] [arguments]" >&2
  exit 2
  ;;
esac

#!/usr/bin/env bash
# Installs what is missing, builds (warnings as errors, as scripts/run.sh
# does, so neither rebuilds the other's work), starts what the tests need (an
# X server on a free display and a private sound server with a null sink and
# a 440 Hz sine source: scripts/services.sh), runs the whole suite with
# ctest, and stops the services whatever the outcome. Ends with ctest's
# summary. QUORVEL_SOUND_SERVER=pipewire runs the tests against PipeWire
# where PulseAudio is installed too.
#
# The default source is the null sink's monitor, into which a 440 Hz tone
# plays: it delivers in real time in small fragments, as a microphone does.
# The sine source is there too, but it hands out its tone in 2-second blocks.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/setup.sh" --with-tests
build=${QUORVEL_BUILD_DIR:-$here/build}

. "$here/scripts/services.sh"

cd "$build"
status=0
ctest --output-on-failure -j "${QUORVEL_TEST_JOBS:-2}" "$@" || status=$?
exit $status

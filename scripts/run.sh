#!/usr/bin/env bash
# Quick start: installs what building and running need (never a sound
# server), builds, and starts the recorder in the build folder, which holds
# help.htm beside the program: the Help dialog opens help.htm from the
# current folder.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/setup.sh"
build=$(cd "${QUORVEL_BUILD_DIR:-$here/build}" && pwd)
cd "$build"
exec "$build/quorvel-recorder" "$@"

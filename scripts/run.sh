#!/usr/bin/env bash
# Quick start: installs what is missing, builds, and starts the recorder in
# its build folder, where the Help dialog finds help.htm.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/setup.sh"
build=$(cd "${QUORVEL_BUILD_DIR:-$here/build}" && pwd)
cd "$build"
exec "$build/quorvel-recorder" "$@"

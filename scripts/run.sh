#!/usr/bin/env bash
# Quick start: installs what is missing, builds, and starts the recorder.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/setup.sh"
exec "${QUORVEL_BUILD_DIR:-$here/build}/quorvel-recorder" "$@"

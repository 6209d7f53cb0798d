#!/usr/bin/env bash
# The program started where no graphical display can be reached says so in
# one line on stderr and exits with status 1: with neither DISPLAY nor
# WAYLAND_DISPLAY set, and with each naming a display nobody serves.
# Usage: no_display.sh /path/to/quorvel-recorder
set -euo pipefail

program=${1:?usage: no_display.sh /path/to/quorvel-recorder}
[ -x "$program" ] || { echo "e2e: no program at $program"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}"/quorvel-e2e-display.XXXXXX)
trap 'rm -rf "$work"' EXIT
expected="quorvel-recorder: no graphical display found (DISPLAY and WAYLAND_DISPLAY are not set or cannot be reached)"
# A display number with no server: the first free one from 500 on.
free=500
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done
mkdir -m 700 "$work/runtime"

status=0
check() {
  local label=$1 code=0
  shift
  (cd "$work" && HOME="$work" timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$program") \
    >"$work/out" 2>"$work/err" || code=$?
  if [ "$code" = 1 ] && [ ! -s "$work/out" ] && [ "$(cat "$work/err")" = "$expected" ]; then
    echo "ok: $label"
  else
    echo "FAIL: $label: exit status $code, stdout:"; cat "$work/out"; echo "stderr:"; cat "$work/err"
    status=1
  fi
}
check "neither DISPLAY nor WAYLAND_DISPLAY set"
check "DISPLAY set empty" DISPLAY=
check "DISPLAY names a display with no server (:$free)" DISPLAY=":$free"
check "DISPLAY names a screen of a display with no server (unix:$free.0)" DISPLAY="unix:$free.0"
check "WAYLAND_DISPLAY names no socket" XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=wayland-0
check "WAYLAND_DISPLAY names a plain file" XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY=out
check "QT_QPA_PLATFORM=xcb with only WAYLAND_DISPLAY set" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=wayland-0
exit $status

#!/usr/bin/env bash
# End to end: what a screen reader reads. The real program runs under the X
# server with the accessibility bridge on, inside a private session bus with
# its own accessibility bus; atspi_tree.py reads the main window's tree through
# AT-SPI, prints it, and checks every child's role, name, states and text
# against its table (the hosted capture control, which has no user interface,
# is not in the tree). Then the close button is pressed through its AT-SPI
# action, which must end the program.
# Usage: accessibility_tree.sh /path/to/quorvel-recorder
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/program_window.sh"
e2e_program accessibility_tree.sh "$@"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# pyatspi is a package of the system's Python.
py=/usr/bin/python3
"$py" -c 'import pyatspi' 2>/dev/null || { echo "e2e: python3-pyatspi is not installed"; exit 1; }
needs dbus-run-session

if [ -z "${QUORVEL_IN_SESSION:-}" ]; then
  export QUORVEL_IN_SESSION=1
  exec dbus-run-session -- bash "${BASH_SOURCE[0]}" "$program"
fi

home=$(mktemp -d "${TMPDIR:-/tmp}"/quorvel-a11y.XXXXXX)
pid=
bus=
cleanup() {
  stop "$pid"
  if [ -n "$bus" ]; then kill "$bus" 2>/dev/null || true; wait "$bus" 2>/dev/null || true; fi
  rm -rf "$home"
}
trap cleanup EXIT

launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "e2e: at-spi2-core is not installed"; exit 1; }
"$launcher" --launch-immediately >"$home/bus.log" 2>&1 &
bus=$!
# The launcher takes the accessibility bus's name on the session bus once the
# bus is up.
a11y_bus_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
wait_until 5 a11y_bus_up || { echo "e2e: the accessibility bus did not start"; cat "$home/bus.log"; exit 1; }

export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
HOME="$home" "$program" >"$home/program.log" 2>&1 &
pid=$!

program_log=$home/program.log
find_window "Quorvel Audio Recorder" >/dev/null || { echo "e2e: the main window did not appear"; exit 1; }
# The program's accessibility bridge fills its tree a moment after the window
# shows; the check reads the tree once, so that a part missing is a failure.
sleep 1

echo "--- the program's accessibility tree"
"$py" "$here/atspi_tree.py" dump "$pid"
echo "---"
status=0
"$py" "$here/atspi_tree.py" check "$pid" || status=1

# The close button, pressed the way a screen reader presses it, ends the
# program.
"$py" "$here/atspi_tree.py" press-close "$pid" || status=1
if ! wait_ended "$pid"; then
  echo "e2e: the program still runs after its close button was pressed"
  status=1
else
  wait "$pid" || true
  pid=
fi
[ $status -eq 0 ] && echo "e2e: the accessibility tree is as expected"
exit $status

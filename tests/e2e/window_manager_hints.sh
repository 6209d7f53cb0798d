#!/usr/bin/env bash
# End to end: what the real program tells a window manager about its windows,
# read back from the X server under openbox. The main window is a normal
# window of fixed size that cannot be maximized or resized; the Help dialog is
# a modal dialog, transient for the main window, of fixed size, without
# minimize and maximize buttons. A click on the main window while Help is
# open leaves the dialog active and above it.
# Usage: window_manager_hints.sh /path/to/quorvel-recorder
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/program_window.sh"
e2e_program window_manager_hints.sh "$@"
needs openbox

work=$(mktemp -d "${TMPDIR:-/tmp}"/quorvel-e2e-wm.XXXXXX)
pid=
wm=
cleanup() {
  stop "$pid"
  stop "$wm"
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home"
HOME="$work/home" openbox >"$work/openbox.log" 2>&1 &
wm=$!
# openbox owns the screen's window-manager selection once it runs.
for _ in $(seq 1 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

export QT_QPA_PLATFORM=xcb
HOME="$work/home" "$program" >"$work/program.log" 2>&1 &
pid=$!

# The clicks here do not raise the window first: what a click does to the
# stacking is what is tested.
click() { click_unit_in_place "$@"; }
# The window manager has taken the window on: it has set the actions it
# offers for it.
managed() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | grep -q '= '; }
hex() { printf '0x%x' "$1"; }

# Prints the hints of a window as "name value" lines.
hints() {
  local w=$1
  local type transient state min max motif actions
  type=$(xprop -id "$w" _NET_WM_WINDOW_TYPE | sed 's/.*= //')
  transient=$(xprop -id "$w" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
  state=$(xprop -id "$w" _NET_WM_STATE | sed 's/.*=//')
  min=$(xprop -id "$w" WM_NORMAL_HINTS | sed -n 's/.*minimum size: //p')
  max=$(xprop -id "$w" WM_NORMAL_HINTS | sed -n 's/.*maximum size: //p')
  motif=$(xprop -id "$w" _MOTIF_WM_HINTS | sed 's/.*= //')
  actions=$(xprop -id "$w" _NET_WM_ALLOWED_ACTIONS | sed 's/.*= //')
  echo "type $type"
  echo "transient ${transient:-none}"
  echo "state $state"
  echo "min ${min:-none}"
  echo "max ${max:-none}"
  echo "motif $motif"
  echo "actions $actions"
}

status=0
fail() { echo "FAIL: $*"; status=1; }

main=$(find_window "Quorvel Audio Recorder") || { echo "FAIL: the main window did not appear"; exit 1; }
wait_until 5 managed "$main" || fail "the window manager did not take the main window on"
sleep 0.5  # the window takes clicks a moment after it shows, with nothing to tell when
echo "--- main window"
hints "$main" | tee "$work/main"
grep -q '^type .*_NET_WM_WINDOW_TYPE_DIALOG' "$work/main" && fail "the main window is a dialog"
grep -q '^transient none$' "$work/main" || fail "the main window is transient for a window"
mainMin=$(sed -n 's/^min //p' "$work/main")
[ "$mainMin" != none ] && [ "$mainMin" = "$(sed -n 's/^max //p' "$work/main")" ] ||
  fail "the main window's minimum and maximum sizes differ"
grep -q '^actions .*_NET_WM_ACTION_MAXIMIZE' "$work/main" && fail "the window manager offers to maximize the main window"
grep -q '^actions .*_NET_WM_ACTION_RESIZE' "$work/main" && fail "the window manager offers to resize the main window"
grep -q '^actions .*_NET_WM_ACTION_MINIMIZE' "$work/main" || fail "the main window cannot be minimized"
grep -q '^actions .*_NET_WM_ACTION_CLOSE' "$work/main" || fail "the main window cannot be closed"

click "$main" $MAIN_UNITS $HELP_BUTTON
help=$(find_window DedazIvidazad) || { echo "FAIL: Help did not open the Help dialog"; exit 1; }
wait_until 5 managed "$help" || fail "the window manager did not take the Help dialog on"
echo "--- Help dialog"
hints "$help" | tee "$work/help"
grep -q '^type _NET_WM_WINDOW_TYPE_DIALOG' "$work/help" || fail "the Help dialog is no dialog"
[ "$(sed -n 's/^transient //p' "$work/help")" = "$(hex "$main")" ] || fail "the Help dialog is not transient for the main window"
grep -q '^state .*_NET_WM_STATE_MODAL' "$work/help" || fail "the Help dialog is not modal"
helpMin=$(sed -n 's/^min //p' "$work/help")
[ "$helpMin" != none ] && [ "$helpMin" = "$(sed -n 's/^max //p' "$work/help")" ] ||
  fail "the Help dialog's minimum and maximum sizes differ"
grep -q '^actions .*_NET_WM_ACTION_MAXIMIZE' "$work/help" && fail "the window manager offers to maximize the Help dialog"
# The motif hints: flags, functions, decorations. Without minimize (0x08) and
# maximize (0x10) functions, and without their buttons (0x20, 0x40).
read -r flags functions decorations _ < <(sed -n 's/^motif //p' "$work/help" | tr -d ',')
if (( flags & 1 )) && (( functions & 0x18 )); then fail "the Help dialog offers minimize or maximize ($functions)"; fi
if (( flags & 2 )) && (( decorations & 0x60 )); then fail "the Help dialog has minimize or maximize buttons ($decorations)"; fi

# A click on the main window beside the dialog leaves the dialog active and on top.
click "$main" $MAIN_UNITS 10 150
sleep 0.5  # a watch for the activation moving
xdotool windowactivate "$main" 2>/dev/null || true
sleep 0.5  # the same
active=$(xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*window id # //p')
[ "$active" = "$(hex "$help")" ] || fail "the main window took the activation from the Help dialog ($active)"
top=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/.*, //')
[ "$top" = "$(hex "$help")" ] || fail "the Help dialog is not above the main window ($top)"

[ $status -eq 0 ] && echo "e2e: the windows tell the window manager what they are"
exit $status

#!/usr/bin/env bash
# End to end: the Help dialog of the real program under the X server, on a
# desktop of the test's own whose browser and mail handlers record their
# calls. The program runs in its build folder, where help.htm lies. It clicks
# Help, then the dialog's Help button (the browser gets the path of help.htm),
# then the support link (the mail program gets the mailto URL); Esc closes
# the dialog, and the main window takes clicks again: Help opens the dialog a
# second time. Finally the close button ends the program.
# Usage: help_links.sh /path/to/quorvel-recorder
set -euo pipefail

program=${1:?usage: help_links.sh /path/to/quorvel-recorder}
[ -x "$program" ] || { echo "e2e: no program at $program"; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "e2e: DISPLAY is not set (run under scripts/test.sh)"; exit 1; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
folder=$(cd "$(dirname "$program")" && pwd)
[ -f "$folder/help.htm" ] || { echo "e2e: no help.htm beside the program"; exit 1; }

work=$(mktemp -d /tmp/quorvel-e2e-help.XXXXXX)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/desktop"
while IFS= read -r line; do export "${line?}"; done < <(bash "$here/../common/test_desktop.sh" "$work/desktop" all)
export QT_QPA_PLATFORM=xcb
(cd "$folder" && HOME="$work/home" exec "$program") >"$work/program.log" 2>&1 &
pid=$!

. "$(dirname "${BASH_SOURCE[0]}")/find_window.sh"
gone() {  # gone <window>: the Help dialog window is no longer shown
  for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name DedazIvidazad 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  return 1
}
# Clicks a point given in dialog units of a window <w> <width dlu> <height dlu> <x> <y>.
click() {
  local px py WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  read -r px py < <(python3 -c "print(round($4 * $WIDTH / $2), round($5 * $HEIGHT / $3))")
  xdotool windowraise "$1"
  xdotool mousemove --window "$1" "$px" "$py" click 1
}
press_escape() {  # press_escape <window>: Esc typed into the window
  xdotool windowfocus "$1" 2>/dev/null || true
  sleep 0.2
  xdotool key Escape
}
calls() { find "$work/desktop/calls" -type f ! -name '*.part' | sort; }
wait_calls() {  # wait_calls <count>
  for _ in $(seq 1 50); do [ "$(calls | wc -l)" -ge "$1" ] && return 0; sleep 0.1; done
  return 1
}
args_of() { tr '\0' '\n' <"$1"; }

status=0
main=$(find_window "Quorvel Audio Recorder") || { echo "FAIL: the main window did not appear"; exit 1; }
sleep 0.5
HELP_BUTTON="220 147.5"

click "$main" 293 168 $HELP_BUTTON
help=$(find_window DedazIvidazad) || { echo "FAIL: Help did not open the Help dialog"; exit 1; }
sleep 0.3
click "$help" 227 102 61 82    # the dialog's Help button
wait_calls 1 || { echo "FAIL: the help page was not opened"; status=1; }
click "$help" 227 102 22 61    # the support link, near its left end
wait_calls 2 || { echo "FAIL: the support link opened nothing"; status=1; }
mapfile -t files < <(calls)
expected_page=$(printf 'browser\n%s' "$folder/help.htm")
expected_mail=$(printf 'mail\n%s' "mailto:support@quorvel.example.org")
[ "${#files[@]}" = 2 ] || { echo "FAIL: ${#files[@]} handler calls, expected 2"; status=1; }
[ "$(args_of "${files[0]}")" = "$expected_page" ] || { echo "FAIL: the page handler got: $(args_of "${files[0]}" | tr '\n' ' ')"; status=1; }
[ "$(args_of "${files[1]:-/dev/null}")" = "$expected_mail" ] || { echo "FAIL: the mail handler got: $(args_of "${files[1]:-/dev/null}" | tr '\n' ' ')"; status=1; }

import -window root /tmp/quorvel_help_e2e.png 2>/dev/null || true
press_escape "$help"
gone "$help" || { echo "FAIL: Esc did not close the Help dialog"; status=1; }

# The main window takes clicks again.
click "$main" 293 168 $HELP_BUTTON
again=$(find_window DedazIvidazad) || { echo "FAIL: the main window took no click after the Help dialog"; status=1; }
if [ -n "${again:-}" ]; then
  press_escape "$again"
  gone "$again" || { echo "FAIL: Esc did not close the second Help dialog"; status=1; }
fi

click "$main" 293 168 287.5 6
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "FAIL: the close button did not end the program"; status=1; fi
[ $status = 0 ] && echo "help links: page, mail link and Esc work"
exit $status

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

. "$(dirname "${BASH_SOURCE[0]}")/program_window.sh"
e2e_program help_links.sh "$@"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
folder=$(cd "$(dirname "$program")" && pwd)
[ -f "$folder/help.htm" ] || { echo "e2e: no help.htm beside the program"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}"/quorvel-e2e-help.XXXXXX)
pid=
cleanup() {
  stop "$pid"
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/desktop"
while IFS= read -r line; do export "${line?}"; done < <(bash "$here/../common/test_desktop.sh" "$work/desktop" all)
export QT_QPA_PLATFORM=xcb
(cd "$folder" && HOME="$work/home" exec "$program") >"$work/program.log" 2>&1 &
pid=$!

shown() {  # shown <window>: the Help dialog window is shown
  xdotool search --onlyvisible --name DedazIvidazad 2>/dev/null | grep -qx "$1"
}
not_shown() { ! shown "$1"; }
gone() { wait_until 5 not_shown "$1"; }  # gone <window>: it goes within 5 s
press_escape() {  # press_escape <window>: Esc typed into the window
  xdotool windowfocus "$1" 2>/dev/null || true
  # The focus moves when the window manager (or the server, without one)
  # has done it; xdotool's own wait for that can hang without a manager.
  sleep 0.2
  xdotool key Escape
}
calls() { find "$work/desktop/calls" -type f ! -name '*.part' | sort; }
has_calls() { [ "$(calls | wc -l)" -ge "$1" ]; }
wait_calls() { wait_until 5 has_calls "$1"; }  # wait_calls <count>
args_of() { tr '\0' '\n' <"$1"; }

status=0
main=$(find_window "Quorvel Audio Recorder") || { echo "FAIL: the main window did not appear"; exit 1; }
sleep 0.5  # the window takes clicks a moment after it shows, with nothing to tell when

click_unit "$main" $MAIN_UNITS $HELP_BUTTON
help=$(find_window DedazIvidazad) || { echo "FAIL: Help did not open the Help dialog"; exit 1; }
sleep 0.3  # the same for the dialog
click_unit "$help" 227 102 61 82    # the dialog's Help button
wait_calls 1 || { echo "FAIL: the help page was not opened"; status=1; }
click_unit "$help" 227 102 22 61    # the support link, near its left end
wait_calls 2 || { echo "FAIL: the support link opened nothing"; status=1; }
mapfile -t files < <(calls)
expected_page=$(printf 'browser\n%s' "$folder/help.htm")
expected_mail=$(printf 'mail\n%s' "mailto:support@quorvel.example.org")
[ "${#files[@]}" = 2 ] || { echo "FAIL: ${#files[@]} handler calls, expected 2"; status=1; }
[ "$(args_of "${files[0]}")" = "$expected_page" ] || { echo "FAIL: the page handler got: $(args_of "${files[0]}" | tr '\n' ' ')"; status=1; }
[ "$(args_of "${files[1]:-/dev/null}")" = "$expected_mail" ] || { echo "FAIL: the mail handler got: $(args_of "${files[1]:-/dev/null}" | tr '\n' ' ')"; status=1; }

import -window root "${TMPDIR:-/tmp}"/quorvel_help_e2e.png 2>/dev/null || true
press_escape "$help"
gone "$help" || { echo "FAIL: Esc did not close the Help dialog"; status=1; }

# The main window takes clicks again.
click_unit "$main" $MAIN_UNITS $HELP_BUTTON
again=$(find_window DedazIvidazad) || { echo "FAIL: the main window took no click after the Help dialog"; status=1; }
if [ -n "${again:-}" ]; then
  press_escape "$again"
  gone "$again" || { echo "FAIL: Esc did not close the second Help dialog"; status=1; }
fi

click_unit "$main" $MAIN_UNITS $CLOSE_BUTTON
if ! wait_ended "$pid"; then echo "FAIL: the close button did not end the program"; status=1; fi
[ $status = 0 ] && echo "help links: page, mail link and Esc work"
exit $status

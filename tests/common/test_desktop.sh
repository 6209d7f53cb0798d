#!/usr/bin/env bash
# Makes a desktop of its own for tests in folder $1 and prints the variables
# that select it (eval them, or export them one by one):
#   XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_DATA_DIRS, XDG_CONFIG_DIRS
# Its applications are two handlers that record their calls: "browser" and
# "mail". Each call writes a new file in $1/calls/ holding the handler's name
# and then each argument it got, every one ended by a NUL.
# $2 says which handlers the desktop knows:
#   all   browser for text/html, http and https; mail for mailto (default)
#   html  browser for text/html only: no handler for any URL scheme
#   none  no handler at all
set -euo pipefail
dir=$(cd "$1" && pwd)
mode=${2:-all}
mkdir -p "$dir/data/applications" "$dir/config" "$dir/config-system" "$dir/system" "$dir/calls"
# The system's MIME database, so file names get their types, but none of the
# system's applications.
ln -sfn /usr/share/mime "$dir/system/mime"

cat >"$dir/record-call" <<EOS
#!/bin/sh
# Records one call: the handler's name and the arguments, NUL-ended.
f="$dir/calls/\$(date +%s%N)-\$\$"
printf '%s\0' "\$@" >"\$f.part" && mv "\$f.part" "\$f"
EOS
chmod +x "$dir/record-call"

entry() {  # name, MIME types
  [ -n "$2" ] || return 0
  cat >"$dir/data/applications/quorvel-test-$1.desktop" <<EOS
[Desktop Entry]
Type=Application
Name=Test $1
Exec="$dir/record-call" $1 %u
MimeType=$2
NoDisplay=true
EOS
}

defaults="[Default Applications]"
case "$mode" in
  all)
    entry browser "text/html;x-scheme-handler/http;x-scheme-handler/https;"
    entry mail "x-scheme-handler/mailto;"
    defaults+=$'\ntext/html=quorvel-test-browser.desktop'
    defaults+=$'\nx-scheme-handler/http=quorvel-test-browser.desktop'
    defaults+=$'\nx-scheme-handler/https=quorvel-test-browser.desktop'
    defaults+=$'\nx-scheme-handler/mailto=quorvel-test-mail.desktop'
    ;;
  html)
    entry browser "text/html;"
    defaults+=$'\ntext/html=quorvel-test-browser.desktop'
    ;;
  none) ;;
  *) echo "test_desktop: unknown mode $mode" >&2; exit 2 ;;
esac
printf '%s\n' "$defaults" >"$dir/config/mimeapps.list"

echo "XDG_DATA_HOME=$dir/data"
echo "XDG_CONFIG_HOME=$dir/config"
echo "XDG_DATA_DIRS=$dir/system"
echo "XDG_CONFIG_DIRS=$dir/config-system"

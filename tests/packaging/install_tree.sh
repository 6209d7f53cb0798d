#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under a prefix of its own and
# checks the tree: every file where the desktop expects it, the launcher
# naming the installed program and the data folder that holds the help page,
# icons of the size their folder says, a manual page that man renders, and
# the launcher and metainfo passing desktop-file-validate and
# appstreamcli validate --no-net without an error or a warning.
# Usage: install_tree.sh <build folder> <source folder>
set -euo pipefail
build=${1:?usage: install_tree.sh <build folder> <source folder>}
src=${2:?usage: install_tree.sh <build folder> <source folder>}

work=$(mktemp -d "${TMPDIR:-/tmp}"/quorvel-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=/opt/quorvel-prefix
DESTDIR="$work/root" cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
top="$work/root$prefix"
id=org.quorvel.Recorder

status=0
fail() { echo "FAIL: $*"; status=1; }

# The files, where the desktop and the program look for them.
module=$(find "$top/lib" -name libquorvel-codecs.so -path '*/quorvel-recorder/*' 2>/dev/null | head -n1)
[ -x "$top/bin/quorvel-recorder" ] || fail "no program at bin/quorvel-recorder"
[ -n "$module" ] || fail "no codec module in a private folder <libdir>/quorvel-recorder/"
for f in share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/man/man1/quorvel-recorder.1.gz \
         share/doc/quorvel-recorder/copyright share/doc/quorvel-recorder/changelog.gz; do
  [ -s "$top/$f" ] || fail "missing $f"
done
for size in 16 24 32 48 64 128; do
  icon="$top/share/icons/hicolor/${size}x${size}/apps/$id.png"
  if [ ! -s "$icon" ]; then fail "missing the ${size}px icon"; continue; fi
  got=$(identify -format '%wx%h %A' "$icon")
  [ "$got" = "${size}x${size} Blend" ] || [ "$got" = "${size}x${size} True" ] \
    || fail "${size}px icon is $got (expected ${size}x${size} with transparency)"
done
# Nothing but what is listed above: a stray file is a packaging fault too.
stray=$(cd "$top" && find . -type f ! -path './bin/quorvel-recorder' ! -path "./lib/*/libquorvel-codecs.so" \
  ! -path './lib/*/*/libquorvel-codecs.so' ! -path "./share/applications/$id.desktop" \
  ! -path "./share/metainfo/$id.metainfo.xml" ! -path "./share/icons/hicolor/*/apps/$id.*" \
  ! -path './share/man/man1/quorvel-recorder.1.gz' ! -path './share/doc/quorvel-recorder/*' \
  ! -path './share/quorvel-recorder/*')
[ -z "$stray" ] || fail "files outside the layout: $stray"

# The launcher: the installed program, started in the data folder, where the
# Help dialog looks for help.htm.
desktop="$top/share/applications/$id.desktop"
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Exec)" = "$prefix/bin/quorvel-recorder" ] || fail "Exec is '$(key Exec)'"
[ "$(key Path)" = "$prefix/share/quorvel-recorder" ] || fail "Path is '$(key Path)'"
[ "$(key Icon)" = "$id" ] || fail "Icon is '$(key Icon)'"
[ "$(key GenericName)" = "Audio Recorder" ] || fail "GenericName is '$(key GenericName)'"
[ "$(key Categories)" = "AudioVideo;Audio;Recorder;" ] || fail "Categories are '$(key Categories)'"
if [ -f "$src/res/help/help.htm" ]; then
  cmp -s "$src/res/help/help.htm" "$work/root$(key Path)/help.htm" || fail "the launcher's folder has no help.htm"
else
  echo "SKIP: res/help/help.htm is not in the sources yet, so the launcher's folder holds no help page to check"
fi

out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$out" ] || { echo "$out"; fail "desktop-file-validate reported problems"; }
out=$(appstreamcli validate --no-net "$top/share/metainfo/$id.metainfo.xml" 2>&1) || fail "appstreamcli validate failed"
echo "$out"
! grep -qE '^[EW]:' <<<"$out" || fail "appstreamcli reported errors or warnings"
grep -q "<release version=\"$(sed -n 's/^project(quorvel_recorder VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")\"" \
  "$top/share/metainfo/$id.metainfo.xml" || fail "the metainfo's release is not the project's version"

# The manual page renders, and tells where recordings go, which sound server
# is used and where the help page is.
page=$(MANWIDTH=80 man -l "$top/share/man/man1/quorvel-recorder.1.gz" 2>&1) || fail "man cannot render the page"
for want in 'quorvel-recorder - ' 'PULSE_SERVER' '~/test1.mp3' 'help.htm'; do
  grep -qF -- "$want" <<<"$page" || fail "the manual page does not mention $want"
done

[ $status -eq 0 ] && echo "install tree under $prefix: all good"
exit $status

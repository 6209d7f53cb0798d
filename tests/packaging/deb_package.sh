#!/usr/bin/env bash
# The Debian package: CPack builds it from the build folder; dpkg-deb shows
# its control data (dependencies found from the linked libraries, section,
# maintainer, description) and its files under /usr with a launcher that
# names /usr paths; lintian finds no error in it.
# Where QUORVEL_SYSTEM_INSTALL_TESTS=1 (CI sets it: it may install system
# packages), the package is also installed with apt-get, the installed
# program is started as the launcher starts it and shows its window under
# the X server, and the package is removed again, leaving none of its files.
# Usage: deb_package.sh <build folder>
set -euo pipefail
build=${1:?usage: deb_package.sh <build folder>}

work=$(mktemp -d "${TMPDIR:-/tmp}"/quorvel-deb.XXXXXX)
chmod 755 "$work"  # apt reads the package as its own unprivileged user
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(find "$work" -maxdepth 1 -name 'quorvel-recorder_*.deb' | head -n1)
[ -n "$deb" ] || { cat "$work/cpack.log"; echo "FAIL: cpack wrote no quorvel-recorder_*.deb"; exit 1; }
echo "package: $(basename "$deb")"

status=0
fail() { echo "FAIL: $*"; status=1; }

info=$(dpkg-deb --info "$deb")
echo "$info"
field() { dpkg-deb --field "$deb" "$1"; }
depends=$(field Depends)
# The program's own libraries, the codec module's, and what is loaded by name.
for lib in libc6 libstdc++6 libqt6widgets6 libpulse0 libavcodec59 libavformat59 libavutil57 \
           qt6-qpa-plugins fonts-liberation2; do
  grep -qE "(^|, )${lib//+/\\+}( |,|\$)" <<<"$depends" || fail "Depends lacks $lib"
done
[ "$(field Section)" = sound ] || fail "Section is '$(field Section)'"
grep -q 'Quorvel Audio Recorder' <<<"$(field Maintainer)" || fail "the Maintainer line does not name the project"
[ "$(field Package)" = quorvel-recorder ] || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Description | wc -l)" -ge 3 ] || fail "the description has no long part"

contents=$(dpkg-deb --contents "$deb")
echo "$contents"
for f in ./usr/bin/quorvel-recorder ./usr/share/applications/org.quorvel.Recorder.desktop \
         ./usr/share/metainfo/org.quorvel.Recorder.metainfo.xml ./usr/share/man/man1/quorvel-recorder.1.gz \
         ./usr/share/icons/hicolor/48x48/apps/org.quorvel.Recorder.png ./usr/share/doc/quorvel-recorder/copyright; do
  grep -qE " $f\$" <<<"$contents" || fail "the package lacks $f"
done
grep -qE ' \./usr/lib/(.+/)?quorvel-recorder/libquorvel-codecs\.so$' <<<"$contents" || fail "the package lacks the codec module"
! grep -q '/usr/local/' <<<"$contents" || fail "the package has files under /usr/local"
dpkg-deb -x "$deb" "$work/tree"
launcher="$work/tree/usr/share/applications/org.quorvel.Recorder.desktop"
grep -qx 'Exec=/usr/bin/quorvel-recorder' "$launcher" || fail "the packaged launcher does not start /usr/bin/quorvel-recorder"
grep -qx 'Path=/usr/share/quorvel-recorder' "$launcher" || fail "the packaged launcher does not start in /usr/share/quorvel-recorder"

# lintian: no errors; its warnings are printed for the record.
lint=$(lintian --no-cfg --fail-on error "$deb" 2>&1) || fail "lintian reports errors"
echo "lintian:"; echo "${lint:-(nothing)}"

if [ "${QUORVEL_SYSTEM_INSTALL_TESTS:-}" != 1 ]; then
  echo "SKIP: installing the package on this system (set QUORVEL_SYSTEM_INSTALL_TESTS=1 where the test may install system packages; CI does)"
  exit $status
fi

[ -n "${DISPLAY:-}" ] || { echo "FAIL: DISPLAY is not set (run under scripts/test.sh)"; exit 1; }
export DEBIAN_FRONTEND=noninteractive
# What is installed before: the test leaves the machine with the same
# packages. The package goes in without its recommendations, and only once
# apt's plan shows it alone to install: every dependency is installed already
# (scripts/setup.sh installs them), so nothing is downloaded and the test runs
# offline.
package_set() { dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' | awk '$1 ~ /^.i/ { print $2 }' | sort; }
package_set >"$work/packages-before"
apt-get install -s -q --no-install-recommends "$deb" >"$work/apt-plan.log" 2>&1 \
  || { cat "$work/apt-plan.log"; echo "FAIL: apt-get install -s"; exit 1; }
others=$(awk '$1 == "Inst" && $2 != "quorvel-recorder" { print $2 }' "$work/apt-plan.log" | tr '\n' ' ')
[ -z "$others" ] || { echo "FAIL: installing the package would also install (and download): $others"; exit 1; }
apt-get install -y -q --no-install-recommends "$deb" >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log"; echo "FAIL: apt-get install"; exit 1; }
package_set | comm -13 "$work/packages-before" - | grep -vx quorvel-recorder >"$work/packages-added" || true
[ ! -s "$work/packages-added" ] || fail "installing the package also installed: $(tr '\n' ' ' <"$work/packages-added")"
mapfile -t files < <(dpkg-query -L quorvel-recorder | while read -r f; do [ -f "$f" ] && echo "$f"; done)
[ "$(dpkg-query -W -f='${Status}' quorvel-recorder)" = "install ok installed" ] || fail "the package is not installed"

launcher=/usr/share/applications/org.quorvel.Recorder.desktop
mkdir -p "$work/home"
(cd "$(sed -n 's/^Path=//p' "$launcher")" && HOME="$work/home" QT_QPA_PLATFORM=xcb exec $(sed -n 's/^Exec=//p' "$launcher")) \
  >"$work/program.log" 2>&1 &
pid=$!
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/program_window.sh"
win=$(wait_window --pid "$pid" --name "Quorvel Audio Recorder") || win=
if [ -n "$win" ] && xwininfo -id "$win" | grep -q 'Map State: IsViewable'; then
  echo "the installed program shows its window $win"
else
  cat "$work/program.log"; fail "the installed program did not show its window"
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=

apt-get remove --purge -y -q quorvel-recorder >"$work/apt-remove.log" 2>&1 || { cat "$work/apt-remove.log"; fail "apt-get remove"; }
! dpkg-query -W -f='${Status}' quorvel-recorder 2>/dev/null | grep -q installed || fail "the package is still installed"
for f in "${files[@]}"; do [ ! -e "$f" ] || fail "$f is left after removal"; done
[ ! -e /usr/share/quorvel-recorder ] && [ ! -e /usr/share/doc/quorvel-recorder ] || fail "the package's folders are left after removal"
package_set >"$work/packages-after"
diff "$work/packages-before" "$work/packages-after" >"$work/packages-diff" \
  || fail "the installed packages differ from before the test: $(grep '^[<>]' "$work/packages-diff" | tr '\n' ' ')"
echo "installed, started, and removed again: ${#files[@]} files; the installed packages are as before"
exit $status

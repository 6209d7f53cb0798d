#!/usr/bin/env bash
# The project has one home page and one support address: the ones the Help
# dialog shows (res/resource.h). The help page, the metainfo, the manual page
# source and the Debian package's metadata as the build wrote them carry the
# same, and no other address of the project appears in them.
# Usage: addresses.sh <build folder> <source folder>
set -euo pipefail
build=${1:?usage: addresses.sh <build folder> <source folder>}
src=${2:?usage: addresses.sh <build folder> <source folder>}

home=$(sed -n 's/^#define HOMEPAGE_URL "\(.*\)"$/\1/p' "$src/res/resource.h")
support=$(sed -n 's/^#define SUPPORT_ADDRESS "\(.*\)"$/\1/p' "$src/res/resource.h")
[ -n "$home" ] && [ -n "$support" ] || { echo "FAIL: res/resource.h defines no addresses"; exit 1; }
echo "home page $home, support $support"

status=0
# has <file> <text>: the file holds the text.
has() { grep -qF -- "$2" "$1" || { echo "FAIL: $1 lacks $2"; status=1; }; }
# only_ours <file>: every address of the project's kind in the file is one of ours.
only_ours() {
  local found
  found=$(grep -oE '(https?://|[A-Za-z0-9.-]+@)[A-Za-z0-9.-]*quorvel[A-Za-z0-9./-]*' "$1" | sort -u || true)
  while IFS= read -r a; do
    [ -z "$a" ] && continue
    case "$a" in
      "$home"*|"$support") ;;
      *) echo "FAIL: $1 names another address: $a"; status=1 ;;
    esac
  done <<<"$found"
}

page=$src/res/help/help.htm
has "$page" "href=\"$home\""
has "$page" "href=\"mailto:$support\""
only_ours "$page"

metainfo=$build/packaging/org.quorvel.Recorder.metainfo.xml
has "$metainfo" "<url type=\"homepage\">$home</url>"
only_ours "$metainfo"

man=$build/packaging/quorvel-recorder.1.scd
has "$man" "$home"
has "$man" "$support"
only_ours "$man"

# The package's metadata: the CPack configuration the build wrote, and the
# changelog that goes into the package.
cpack=$build/CPackConfig.cmake
has "$cpack" "CPACK_DEBIAN_PACKAGE_HOMEPAGE \"$home\""
has "$cpack" "<$support>"
only_ours "$cpack"
changelog=$(find "$build" -path '*/changelog' -not -path '*/_CPack_Packages/*' | head -n1)
[ -n "$changelog" ] && { has "$changelog" "<$support>"; only_ours "$changelog"; } || { echo "FAIL: no changelog in the build"; status=1; }

[ $status -eq 0 ] && echo "addresses: one home page and one support address everywhere"
exit $status

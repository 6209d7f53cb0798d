#!/usr/bin/env bash
# Checks that every C++ source and header in the repository is formatted as
# .clang-format says; prints the files that are not and fails. With --fix it
# formats them in place instead.
#
# The formatting is that of clang-format 14 (Debian's clang-format package
# on bookworm): other versions place some constructs differently, so another
# version is refused rather than trusted. CLANG_FORMAT names the program to
# use; otherwise clang-format-14, then clang-format. With --install first, a
# missing clang-format is installed (apt-get, as root or through sudo), so CI
# can run this check before anything else is set up.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
expected_major=14

find_clang_format() {
  if [ -n "${CLANG_FORMAT:-}" ]; then
    echo "$CLANG_FORMAT"
  elif command -v clang-format-$expected_major >/dev/null; then
    echo clang-format-$expected_major
  elif command -v clang-format >/dev/null; then
    echo clang-format
  fi
}

if [ "${1:-}" = "--install" ]; then
  shift
  if [ -z "$(find_clang_format)" ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends clang-format >/dev/null
  fi
fi

tool=$(find_clang_format)
[ -n "$tool" ] || { echo "check_format: clang-format $expected_major is not installed"; exit 1; }
version=$("$tool" --version | head -n 1)
major=$(sed -n 's/.*clang-format version \([0-9][0-9]*\)\..*/\1/p' <<<"$version")
if [ "$major" != "$expected_major" ]; then
  echo "check_format: clang-format $expected_major expected, $tool is: $version"
  exit 1
fi

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  "$tool" -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  if ! "$tool" --dry-run --Werror "$f" >/dev/null 2>&1; then bad+=("$f"); fi
done
if ((${#bad[@]})); then
  echo "check_format: not formatted (run scripts/check_format.sh --fix):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "check_format: ${#files[@]} files formatted by clang-format $major"

#!/usr/bin/env bash
# Installs the Debian packages that are missing (as root, or through sudo),
# then configures and builds the project into build/.
# Usage: setup.sh [--with-tests]
#   packages.txt: what building and running need, and the build makes what
#   running needs: the program (with its codec module and help page beside
#   it). With --with-tests also packages-test.txt, what the tests need, and
#   the build makes everything: tests, benchmarks, fuzzer and tools too.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
# A desktop's sound server, running or installed; installing PulseAudio
# beside it would replace it. The tests' own private servers (whose command
# lines name their folders, /tmp/quorvel-...) do not count.
other_sound_server() {
  installed pipewire-pulse && return 0
  local comm name pid
  for comm in /proc/[0-9]*/comm; do
    read -r name <"$comm" 2>/dev/null || continue
    case $name in pipewire | pipewire-pulse | pulseaudio) ;; *) continue ;; esac
    pid=${comm%/comm}
    tr '\0' ' ' <"$pid/cmdline" 2>/dev/null | grep -q '/quorvel-' && continue
    return 0
  done
  return 1
}

lists=(scripts/packages.txt)
[ "${1:-}" = --with-tests ] && lists+=(scripts/packages-test.txt)
mapfile -t wanted < <(cat "${lists[@]}" | grep -v -e '^#' -e '^\s*$')
# The tests' private sound server (scripts/sound_server.sh): the PulseAudio
# daemon (the pulseaudio line of packages-test.txt), or PipeWire's daemon,
# session manager and PulseAudio-protocol module where QUORVEL_SOUND_SERVER
# asks for PipeWire, or where a desktop's sound server is there already and
# PulseAudio would displace it. pipewire-pulse is never installed: it
# displaces PulseAudio.
pipewire_packages=(pipewire wireplumber libpipewire-0.3-modules)
packages=()
for p in "${wanted[@]}"; do
  if [ "$p" = pulseaudio ] && ! installed pulseaudio; then
    if [ "${QUORVEL_SOUND_SERVER:-}" = pipewire ]; then
      packages+=("${pipewire_packages[@]}")
      continue
    elif other_sound_server; then
      echo "setup: this machine has a sound server of its own, which pulseaudio would displace;" \
        "the tests run a private PipeWire beside it instead"
      packages+=("${pipewire_packages[@]}")
      continue
    fi
  elif [ "$p" = pulseaudio ] && [ "${QUORVEL_SOUND_SERVER:-}" = pipewire ]; then
    packages+=("${pipewire_packages[@]}")
  fi
  packages+=("$p")
done
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || {
      echo "setup: installing packages needs root: run this as root, or install sudo and allow your user to use it"
      exit 1
    }
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=${QUORVEL_BUILD_DIR:-$here/build}
# run.sh and test.sh build into the same folder with the same flags
# (warnings as errors), so neither rebuilds what the other built.
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${QUORVEL_CMAKE_ARGS:--DQUORVEL_WERROR=ON}
targets=()
[ "${1:-}" = --with-tests ] || targets=(--target quorvel-recorder)
cmake --build "$build" -j "${QUORVEL_BUILD_JOBS:-$(nproc)}" "${targets[@]}"

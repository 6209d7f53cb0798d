#!/usr/bin/env bash
# A power cut while recording and after Stop, on an ext4 file system of its
# own: the engine records (through the record helper, from the tests' sound
# server) into a loop-mounted ext4 image; at the moment of the "cut" the image
# is copied as it stands (what the disk holds then, the kernel's unwritten
# cache lost), its journal replayed by e2fsck, the file taken out with
# debugfs and read by ffprobe and ffmpeg. Prints, per cut, the seconds
# recorded, the seconds the file states and decodes after the cut, and what
# was lost; then the syncs a minute of recording makes and what they take
# (strace).
#
#   bench/power_cut.sh [RECORD_HELPER]
#
# RECORD_HELPER defaults to the build tree's engine_record_helper; give
# another build's to compare. Needs the right to mount (root), e2fsprogs,
# ffmpeg and strace.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUORVEL_BUILD_DIR:-$here/build}
helper=${1:-$build/tests/engine_record_helper}
[ -x "$helper" ] || { echo "no record helper at $helper" >&2; exit 2; }

. "$here/scripts/services.sh"
image=$work/disk.img
disk=$work/disk
mkdir -p "$disk"
truncate -s 512M "$image"
mkfs.ext4 -q -F "$image"
mount -o loop "$image" "$disk"
trap 'umount "$disk" 2>/dev/null || umount -l "$disk"; cleanup' EXIT

# The file at $1 on the disk as a power cut now would leave it:
# "<bytes> <stated seconds> <decoded seconds>".
after_cut() {
  cp --sparse=always "$image" "$work/cut.img"
  e2fsck -fy "$work/cut.img" >/dev/null 2>&1 || true
  rm -f "$work/out"
  debugfs -R "dump /$1 $work/out" "$work/cut.img" >/dev/null 2>&1 || true
  if [ ! -s "$work/out" ]; then
    echo "$(stat -c %s "$work/out" 2>/dev/null || echo none) 0 0"
    return
  fi
  local stated decoded
  stated=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/out" 2>/dev/null || true)
  decoded=$(ffmpeg -v error -i "$work/out" -ac 1 -ar 8000 -f s16le - 2>/dev/null | wc -c)
  echo "$(stat -c %s "$work/out") ${stated:-0} $(python3 -c "print($decoded / 16000)")"
}

now() { date +%s.%N; }

# Records FORMAT args to NAME, cuts after SECONDS while recording.
cut_while_recording() {
  local name=$1 seconds=$2
  shift 2
  coproc REC { exec "$helper" "$disk/$name" "$@"; }
  local pid=$REC_PID line
  read -r line <&"${REC[0]}"
  [ "$line" = started ] || { echo "the helper did not start: $line" >&2; return 1; }
  local began
  began=$(now)
  sleep "$seconds"
  local recorded
  recorded=$(python3 -c "print(round($(now) - $began, 2))")
  local result
  result=$(after_cut "$name")
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  read -r bytes stated decoded <<<"$result"
  printf '  %-24s recorded %6.2f s  file after the cut: %10s bytes, states %7.2f s, decodes %7.2f s, lost %6.2f s\n' \
    "$name" "$recorded" "$bytes" "$stated" "$decoded" "$(python3 -c "print($recorded - $decoded)")"
}

# Records SECONDS and stops, cuts AFTER seconds after the stop.
cut_after_stop() {
  local name=$1 seconds=$2 after=$3
  shift 3
  coproc REC { exec "$helper" "$disk/$name" "$@" "seconds=$seconds"; }
  local pid=$REC_PID line
  read -r line <&"${REC[0]}"
  read -r line <&"${REC[0]}"
  [ "$line" = stopped ] || { echo "the helper did not stop: $line" >&2; return 1; }
  sleep "$after"
  local result
  result=$(after_cut "$name")
  wait "$pid" 2>/dev/null || true
  read -r bytes stated decoded <<<"$result"
  printf '  %-24s recorded %6.2f s, cut %s s after Stop: %10s bytes, states %7.2f s, decodes %7.2f s, lost %6.2f s\n' \
    "$name" "$seconds" "$after" "$bytes" "$stated" "$decoded" "$(python3 -c "print($seconds - $decoded)")"
}

echo "Power cut while recording ($helper):"
for s in 3.3 7.7 12.5 20.2; do
  cut_while_recording "wav-$s.wav" "$s" 0 channels=2 bytes=2 rate=44100
done
cut_while_recording "mp3-12.5.mp3" 12.5 2 mp3=11
cut_while_recording "wma-12.5.wma" 12.5 1 profile=2
echo "Power cut after Stop:"
cut_after_stop "stopped-0.5.wav" 20 0.5 0 channels=2 bytes=2 rate=44100
cut_after_stop "stopped-5.wav" 20 5 0 channels=2 bytes=2 rate=44100
cut_after_stop "stopped-5.mp3" 20 5 2 mp3=11

echo "Syncs while recording WAV for 60 s (strace -f; time in the system calls):"
strace -f -qq -c -e trace=fdatasync,fsync -o "$work/strace.txt" "$helper" "$disk/synced.wav" 0 channels=2 bytes=2 \
  rate=44100 seconds=60 >/dev/null
sed 's/^/  /' "$work/strace.txt"

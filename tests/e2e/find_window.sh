# Sourced by the end-to-end scripts that drive the real program's windows.
# find_window <title>: prints the id of the program's visible window with that
# title once it shows (10 s at most); fails at once, with the program's output,
# if the program ($pid, its output in $work/program.log) has ended.
find_window() {
  local w=
  for _ in $(seq 1 100); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    kill -0 "$pid" 2>/dev/null || { echo "e2e: the program ended early" >&2; cat "$work/program.log" >&2; return 1; }
    sleep 0.1
  done
  return 1
}

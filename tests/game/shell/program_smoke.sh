#!/bin/sh
# The program on a private X server: its window shows, the log names the game and its version,
# a second copy ends at once with code 0, and Alt+F4 ends the first with code 0. Every step has a
# time limit, so nothing can hang.
#   program_smoke.sh <program>
set -u
if [ "${1:-}" != "--inner" ]; then
  exec timeout -k 5 "${LF_XVFB_TIMEOUT:-90}" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" env SDL_VIDEODRIVER=x11 sh "$0" --inner "$@"
fi
shift
program=$1
log="${XDG_DATA_HOME:-$HOME/.local/share}/Quorvanta/vinzor-marquelle-pellund/logfile.txt"
rm -f "$log"

"$program" &
pid=$!
fail() {
  echo "FAIL: $*"
  kill -9 "$pid" 2>/dev/null
  exit 1
}

id=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vinzor, Marquelle and Pellund$' | head -n 1)
[ -n "$id" ] || fail "the window never showed"
grep -q ': vinzor-marquelle-pellund, version [0-9][0-9.]*\.$' "$log" || fail "no version line in $log"

timeout 30 "$program"
code=$?
[ "$code" -eq 0 ] || fail "the second copy ended with $code"
kill -0 "$pid" 2>/dev/null || fail "the first copy ended with the second"

timeout 10 xdotool windowfocus --sync "$id" || fail "the window took no focus"
timeout 10 xdotool key alt+F4 || fail "xdotool key"
i=0
while kill -0 "$pid" 2>/dev/null && [ "$i" -lt 100 ]; do
  sleep 0.2
  i=$((i + 1))
done
kill -0 "$pid" 2>/dev/null && fail "still running 20 s after Alt+F4"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || { echo "FAIL: the program ended with $code"; exit 1; }
echo "ok"

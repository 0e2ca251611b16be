#!/bin/sh
# The game's pointer in the running program on a private X server (1280 x 1024): windowed at
# (128, 128) after Alt+Enter, the pointing hand ("cursor/thumb", hot spot at its top-left pixel)
# follows the mouse 1:1, leaves no trail where it was, and comes back after a device loss.
# The expected colours are read from the picture file itself.
#   cursor_check.sh <program> <pointer picture> <output folder>
set -u
if [ "${1:-}" != "--inner" ]; then
  exec timeout -k 5 "${LF_XVFB_TIMEOUT:-280}" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" env SDL_VIDEODRIVER=x11 sh "$0" --inner "$@"
fi
shift
program=$1
picture=$2
out=$3
mkdir -p "$out"
log="${XDG_DATA_HOME:-$HOME/.local/share}/Quorvanta/vinzor-marquelle-pellund/logfile.txt"
rm -f "$log"
rm -f "$(dirname "$log")/prefsdb.dat"
blue=2040C0

"$program" "options=rootcolor=2040c0" &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null' EXIT
. "$(dirname "$0")/xcheck.sh"

# Opaque pixels of the hand and a transparent one, relative to its top-left.
hand1=$(pixels "$picture" 15,20)
hand2=$(pixels "$picture" 6,8)
hand3=$(pixels "$picture" 10,26)
[ -n "$hand1" ] && [ -n "$hand2" ] && [ -n "$hand3" ] || fail "the picture $picture can't be read"
# The hand at the screen position (x, y), with the background showing through its corner.
hand_at() {
  echo "$(($1 + 15)),$(($2 + 20))=$hand1 $(($1 + 6)),$(($2 + 8))=$hand2 $(($1 + 10)),$(($2 + 26))=$hand3" \
    "$(($1 + 30)),$(($2 + 5))=$blue"
}

focus_window
# A first start is full screen; Alt+Enter gives the window at (128, 128).
make_windowed "130,130=$blue 100,100=000000"

timeout 10 xdotool mousemove 400 300 || fail "xdotool mousemove"
wait_for at-first "$(hand_at 400 300)"
timeout 10 xdotool mousemove 700 500 || fail "xdotool mousemove"
# No trail: where the hand was shows the background again.
wait_for moved "$(hand_at 700 500) 415,320=$blue 406,308=$blue"

timeout 10 xdotool key ctrl+shift+l || fail "xdotool key"
wait_log "Frame presented after the simulated device loss"
timeout 10 xdotool mousemove 500 400 || fail "xdotool mousemove"
wait_for after-loss "$(hand_at 500 400)"

quit_with_alt_f4

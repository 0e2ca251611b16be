#!/bin/sh
# The program's display on a private X server (1280 x 1024): a first start is full screen, the
# picture in the root colour scaled to 1280 x 960 between black bars; Alt+Enter gives the centred
# 1024 x 768 window and back; Ctrl+Shift+L loses the device and the picture comes back.
# Screenshots are polled, so a slow machine only takes longer. Every wait has a limit.
#   display_check.sh <program> <output folder>
set -u
if [ "${1:-}" != "--inner" ]; then
  exec timeout -k 5 "${LF_XVFB_TIMEOUT:-280}" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" env SDL_VIDEODRIVER=x11 sh "$0" --inner "$@"
fi
shift
program=$1
out=$2
mkdir -p "$out"
log="${XDG_DATA_HOME:-$HOME/.local/share}/Quorvanta/vinzor-marquelle-pellund/logfile.txt"
rm -f "$log"
# A first start: no saved preferences (the last run stored its full-screen choice).
rm -f "$(dirname "$log")/prefsdb.dat"
blue=2040C0
black=000000

"$program" "options=rootcolor=2040c0" &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null' EXIT
. "$(dirname "$0")/xcheck.sh"

focus_window

# 1280 / 1024 = 1.25 scales 768 rows to 960: bars of 32 rows above and below.
wait_for fullscreen "640,512=$blue 0,40=$blue 1279,990=$blue 640,10=$black 640,1010=$black"

timeout 10 xdotool key alt+Return || fail "xdotool key"
# Windowed: the window's top-left is at (128, 128); outside it the desktop stays black.
wait_for windowed "640,512=$blue 130,130=$blue 1149,893=$blue 100,100=$black 1200,950=$black"

timeout 10 xdotool key alt+Return || fail "xdotool key"
wait_for fullscreen-again "640,512=$blue 0,40=$blue 640,10=$black"

timeout 10 xdotool key alt+Return || fail "xdotool key"
wait_for windowed-again "640,512=$blue 100,100=$black"

timeout 10 xdotool key ctrl+shift+l || fail "xdotool key"
wait_log "Frame presented after the simulated device loss"
grep -q "Simulating a device loss" "$log" || fail "the device was not lost"
wait_for after-loss "640,512=$blue 130,130=$blue 100,100=$black"

quit_with_alt_f4

#!/bin/sh
# The debug overlay in the running program, on a private X server (1280 x 1024). A first start is
# full screen; Alt+Enter makes it windowed, the window's top-left at 128, 128. Then Alt+F1 shows the black 300 x 64 panel with red text at the window's
# top-left, Alt+F1 again hides it. Screenshots are polled; every wait has a limit.
#   overlay_check.sh <program> <output folder>
set -u
if [ "${1:-}" != "--inner" ]; then
  exec timeout -k 5 "${LF_XVFB_TIMEOUT:-280}" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" env SDL_VIDEODRIVER=x11 sh "$0" --inner "$@"
fi
shift
program=$1
out=$2
mkdir -p "$out"
blue=2040C0
black=000000

"$program" "options=rootcolor=2040c0" &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null' EXIT
. "$(dirname "$0")/xcheck.sh"

# Red text pixels (red above 150, green and blue below 90) in the panel of a screenshot.
red_pixels() {
  convert "$1" -crop 300x64+128+128 +repage -depth 8 txt:- 2>/dev/null |
    awk -F'[(),]' 'NR > 1 && $3 > 150 && $4 < 90 && $5 < 90 { n++ } END { print n + 0 }'
}

plain() { [ "$(pixels "$1" 418,188)" = "$blue" ] && [ "$(pixels "$1" 640,512)" = "$blue" ]; }
overlay() { [ "$(pixels "$1" 418,188)" = "$black" ] && [ "$(red_pixels "$1")" -gt 200 ]; }

focus_window
make_windowed "10,500=$black 640,512=$blue"
wait_until before plain
timeout 10 xdotool key alt+F1 || fail "xdotool key"
wait_until overlay overlay
timeout 10 xdotool key alt+F1 || fail "xdotool key"
wait_until after plain

quit_with_alt_f4

#!/bin/sh
# The debug overlay in the running program, on a private X server (1280 x 1024). A first start is
# full screen; Alt+Enter makes it windowed, the window's top-left at 128, 128. Then Alt+F1 shows
# the black 300 x 64 panel with red text at the window's top-left, Alt+F1 again hides it.
# Screenshots are polled; every wait has a limit.
#   overlay_check.sh <program> <output folder>
. "$(dirname "$0")/../e2e/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
black=000000

# Red text pixels (red above 150, green and blue below 90) in the panel of a screenshot.
red_pixels() {
  convert "$1" -crop 300x64+128+128 +repage -depth 8 txt:- 2>/dev/null |
    awk -F'[(),]' 'NR > 1 && $3 > 150 && $4 < 90 && $5 < 90 { n++ } END { print n + 0 }'
}
pixel() { e2e_root_pixels "$1" "$2"; }
# The window with no panel: the root window black beside it, the game's picture where the panel goes.
plain() { [ "$(pixel "$1" 10,500)" = "$black" ] && [ "$(pixel "$1" 418,188)" != "$black" ] && [ "$(red_pixels "$1")" -lt 20 ]; }
overlay() { [ "$(pixel "$1" 418,188)" = "$black" ] && [ "$(red_pixels "$1")" -gt 200 ]; }

e2e_start
e2e_windowed
e2e_wait_root_until before plain
e2e_key alt+F1
e2e_wait_root_until overlay overlay
e2e_key alt+F1
e2e_wait_root_until after plain

e2e_quit
echo "ok"

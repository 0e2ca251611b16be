#!/bin/sh
# The game's pointer in the running program on a private X server (1280 x 1024): windowed at
# (128, 128) after Alt+Enter, the pointing hand ("cursor/thumb", hot spot at its top-left pixel)
# follows the mouse 1:1, leaves no trail where it was, and comes back after a device loss.
# The expected colours are read from the picture file and from the screen before the pointer came.
#   cursor_check.sh <program> <pointer picture> <output folder>
. "$(dirname "$0")/../e2e/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
picture=$2
e2e_init "$1" "$3"

# Opaque pixels of the hand relative to its top-left, and one it leaves transparent.
offsets="15,20 6,8 10,26"
hand=$(e2e_root_pixels "$picture" $offsets)
[ "$(echo "$hand" | wc -w)" -eq 3 ] || e2e_fail "the picture $picture can't be read"
# Root-window points of the hand at (x, y): the three opaque ones, then the transparent corner.
points() { echo "$(($1 + 15)),$(($2 + 20)) $(($1 + 6)),$(($2 + 8)) $(($1 + 10)),$(($2 + 26)) $(($1 + 30)),$(($2 + 5))"; }
# "x,y=RRGGBB ..." from a list of points and a list of colours.
pairs() {
  _colours=$2
  for _point in $1; do
    printf '%s=%s ' "$_point" "${_colours%% *}"
    _colours=${_colours#* }
  done
}

e2e_start
e2e_windowed
# The loading screen moves; the new-player screen after it stands still where the pointer goes.
e2e_wait_shot new-player 400 e2e_new_player_screen

# The screen without the pointer (outside the window), steady over two shots a second apart.
timeout 10 xdotool mousemove 5 5 || e2e_fail "xdotool mousemove"
all="$(points 400 300) $(points 700 500) $(points 500 400)"
i=0
while :; do
  e2e_root_shot "$E2E_OUT/background.png"
  before=$(e2e_root_pixels "$E2E_OUT/background.png" $all)
  sleep 1
  e2e_root_shot "$E2E_OUT/background.png"
  [ "$(e2e_root_pixels "$E2E_OUT/background.png" $all)" = "$before" ] && break
  i=$((i + 1))
  [ "$i" -lt 30 ] || e2e_fail "the screen never settled: $E2E_OUT/background.png"
done
background() { e2e_root_pixels "$E2E_OUT/background.png" $(points "$1" "$2"); }
# The hand at (x, y): its three opaque pixels, and the screen showing through its corner.
hand_at() { pairs "$(points "$1" "$2")" "$hand $(background "$1" "$2" | cut -d' ' -f4)"; }

timeout 10 xdotool mousemove 400 300 || e2e_fail "xdotool mousemove"
e2e_wait_root at-first "$(hand_at 400 300)"
timeout 10 xdotool mousemove 700 500 || e2e_fail "xdotool mousemove"
# No trail: where the hand was shows the screen again.
e2e_wait_root moved "$(hand_at 700 500) $(pairs "$(points 400 300)" "$(background 400 300)")"

e2e_key ctrl+shift+l
e2e_wait_log "Frame presented after the simulated device loss" 60
timeout 10 xdotool mousemove 500 400 || e2e_fail "xdotool mousemove"
e2e_wait_root after-loss "$(hand_at 500 400)"

e2e_quit
echo "ok"

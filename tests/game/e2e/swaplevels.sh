#!/bin/sh
# The swap puzzles played to their end under a private X server with real clicks: one level of
# each class (3, 9, 15, 20, 24, 26 and the order code's 30), reached from the level map with the
# test switch "puzzletest" (a chosen level opens its puzzle at once) after the developer key 4 has
# completed the first four chapters. The family's solver (solvers/swap.sh) plays each board; shots
# of each level's board at its start, after its first swap and at its win stay in the output folder.
#   swaplevels.sh <program> <output folder> <e2e_cheatcode> [level...]
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
. "$(dirname "$0")/solvers/swap.sh"
code=$("$3")
shift 3
levels=${*:-3 9 15 20 24 26 30}

vmlua=$(dirname "$E2E_PROGRAM")/../../tools/vmlua/vmlua
assets=$(dirname "$E2E_PROGRAM")/assets
# The centre of level N's badge on the map (scripts/mapspots.lua).
spot() {
  { cat "$assets/scripts/mapspots.lua"; printf '\nlocal s = kLevelSpots[%d] print(s[1] .. " " .. s[2])\n' "$1"; } \
    >"$E2E_OUT/spot.lua"
  "$vmlua" "$E2E_OUT/spot.lua"
}

map() { e2e_near "$1" 300 30 EDA692; }
# The end pop-up with its last row (Continue) revealed.
end_popup_ready() { e2e_near "$1" 849 200 FCF1D6 && e2e_near "$1" 849 655 F4B044; }
end_continue_x=849 end_continue_y=652
# A chapter's comics may come between the end pop-up and the map (after levels 1, 9, 17, 25, 33):
# their pages go on with Next (968, 714) and end with Continue (860, 710).
comics_next() { e2e_near "$1" 968 722 E8AE64 && e2e_near "$1" 860 722 FFF3D6; }
comics_last() { e2e_near "$1" 860 722 E9A859; }
map_or_comics() { map "$1" || comics_next "$1" || comics_last "$1"; }
back_to_map() {
  for _page in 1 2 3 4; do
    e2e_wait_shot "$1" 60 map_or_comics
    map "$1" && return 0
    if comics_last "$1"; then e2e_click 860 710; else e2e_click 968 714; fi
  done
  e2e_wait_shot "$1" 60 map
}

e2e_family_start "$code" puzzletest=1 "Swap Tester" 4

for level in $levels; do
  set -- $(spot "$level")
  e2e_click "$1" "$2"
  swap_solve "$level" "level$level"
  e2e_shot "level$level-won"
  e2e_wait_shot "level$level-end-popup" 60 end_popup_ready
  e2e_click "$end_continue_x" "$end_continue_y"
  back_to_map "level$level-map-again"
done
e2e_quit
e2e_check_log
echo "ok"

#!/bin/sh
# Spot-the-difference and free-jigsaw levels played to their wins with real clicks and drags
# (solvers/spotjigsaw.sh), in the order given: CMake runs one level of each class, 2 (TSpotDif_1),
# 14 (TSpotDif_2), 23 (TSpotDif_3), 8 (TJigSaw_1) and 21 (TJigSaw_2), and level 37's larger board
# (TJigSaw_2). With the developer code, "5" on the map completes every level; with the test switch
# "puzzletest=1" a level chosen on the map opens its puzzle at once. Each level: the intro's
# Start, the puzzle at its start, half way and done, the completion fade, the end pop-up and
# Continue back to the map. The log must stay clean.
#   spotjigsaw.sh <program> <output folder> <e2e_cheatcode tool> <level>...
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
. "$(dirname "$0")/solvers/spotjigsaw.sh"
code=$("$3")
shift 3
[ -n "$code" ] || e2e_fail "no developer code: this computer has no network adapter to make one from"
assets=$(dirname "$E2E_PROGRAM")/assets

map() { e2e_near "$1" 300 30 EDA692; }
# The badge of level N done (its colour 10 left and 8 up of its centre, kLevelSpots).
badge_done_colour=$(convert "$assets/metamap/images/level_done.png" -format '%[hex:p{22,24}]' info: | cut -c1-6)
map_all_done() { map "$1" && e2e_near "$1" 944 278 "$badge_done_colour" && e2e_near "$1" 254 478 "$badge_done_colour"; }
intro() { e2e_near "$1" 20 700 402912 && e2e_near "$1" 512 200 FDFAF2; }
puzzle_bar() { e2e_near "$1" 20 700 825622; }
completion() { e2e_structured "$1" && ! e2e_near "$1" 20 700 825622 && ! e2e_near "$1" 20 700 402912; }
end_popup_ready() { e2e_near "$1" 849 200 E6E0D9 && e2e_near "$1" 849 655 E5A352; }
# The completion shows for a moment: a busy machine's first shot after the win may find the end
# pop-up already up (its dimmed scene reads like the bar at the probe).
completion_or_popup() { end_popup_ready "$1" || completion "$1"; }
play_x=504 play_y=232
start_x=512 start_y=440
end_continue_x=849 end_continue_y=652

e2e_start "options=puzzletest=1" "--cheat=$code"
e2e_new_player "Sharp Eyes" 01 60
e2e_click "$play_x" "$play_y"
e2e_wait_shot 02-level-map 60 map
e2e_key 5
e2e_wait_shot 03-map-all-done 60 map_all_done

for level in "$@"; do
  spot=$(awk -v n="$level" '/^  \{ [0-9]+, [0-9]+ \}/ { k++; if (k == n) { gsub(/[{},]/, ""); print $1, $2 } }' \
    "$assets/scripts/mapspots.lua")
  e2e_click "${spot% *}" "${spot#* }"
  e2e_wait_shot "level$level-1-intro" 60 intro
  e2e_click "$start_x" "$start_y"
  e2e_wait_shot "level$level-2-start" 60 puzzle_bar
  solve_spotjigsaw "$level" "level$level-3"
  e2e_wait_shot "level$level-4-completion" 60 completion_or_popup
  e2e_wait_shot "level$level-5-end-popup" 60 end_popup_ready
  e2e_click "$end_continue_x" "$end_continue_y"
  e2e_wait_shot "level$level-6-map" 60 map_all_done
done

e2e_quit
e2e_check_log
echo "ok"

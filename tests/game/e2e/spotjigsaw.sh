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
e2e_seed E2E_SEED
. "$(dirname "$0")/solvers/spotjigsaw.sh"
code=$("$3")
shift 3
[ -n "$code" ] || e2e_fail "no developer code: this computer has no network adapter to make one from"

play_x=504 play_y=232
start_x=512 start_y=440
end_continue_x=849 end_continue_y=652

e2e_start "options=puzzletest=1&seed=$E2E_SEED" "--cheat=$code"
e2e_seed_logged
e2e_new_player "Sharp Eyes" 01 60
e2e_click "$play_x" "$play_y"
e2e_wait_shot 02-level-map 60 e2e_map
e2e_key 5
e2e_wait_shot 03-map-all-done 60 e2e_map_all_done

for level in "$@"; do
  spot=$(e2e_spot "$level")
  e2e_open_level "${spot% *}" "${spot#* }" "level$level-1-intro" 60 e2e_intro
  e2e_click "$start_x" "$start_y"
  e2e_wait_shot "level$level-2-start" 60 e2e_puzzle_bar
  solve_spotjigsaw "$level" "level$level-3"
  e2e_wait_shot "level$level-4-completion" 60 e2e_completion_or_popup
  e2e_wait_shot "level$level-5-end-popup" 60 e2e_end_popup_ready
  e2e_click "$end_continue_x" "$end_continue_y"
  e2e_wait_shot "level$level-6-map" 60 e2e_map_all_done
done

e2e_quit
e2e_check_log
echo "ok"

#!/bin/sh
# Photo-shot levels played from their puzzles to the end pop-up and back to the map, in the order
# given, in one start of the program on a private X server with a fresh user folder: the developer
# code's key 5 on the map completes every level, the test switch "puzzletest=1" opens a level
# chosen on the map at its puzzle, and "puzzlelog=1" has the puzzle log its subjects' shot windows.
# Each puzzle is won by the family's solver (solvers/photoshot.sh) with real pointer moves and
# clicks. Shots per level: the intro, the puzzle at its start, each photo, the photos spreading,
# the end pop-up and the map again; the log must stay clean.
#   photoshot.sh <program> <output folder> <e2e_cheatcode program> <level>...
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
e2e_seed E2E_SEED
code=$("$3")
shift 3
. "$(dirname "$0")/solvers/photoshot.sh"

start_x=512 start_y=440
end_continue_x=849 end_continue_y=652

e2e_family_start "$code" "puzzletest=1&puzzlelog=1&seed=$E2E_SEED" "Photo Tester" 5
e2e_seed_logged

for level in "$@"; do
  badge=$(e2e_spot "$level")
  [ -n "$badge" ] || e2e_fail "no badge for level $level"
  e2e_open_level "${badge% *}" "${badge#* }" "level$level-1-intro" 60 e2e_intro
  e2e_click "$start_x" "$start_y"
  e2e_wait_shot "level$level-2-start" 60 e2e_puzzle_bar
  photoshot_solve "$level" "level$level-3"
  e2e_wait_shot "level$level-4-end-popup" 60 e2e_end_popup_ready
  e2e_click "$end_continue_x" "$end_continue_y"
  e2e_back_to_map "level$level-5-map"
done

e2e_quit
e2e_check_log
echo "ok"

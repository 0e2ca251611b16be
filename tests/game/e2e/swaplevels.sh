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
e2e_seed E2E_SEED
. "$(dirname "$0")/solvers/swap.sh"
code=$("$3")
shift 3
levels=${*:-3 9 15 20 24 26 30}

end_continue_x=849 end_continue_y=652

e2e_family_start "$code" "puzzletest=1&seed=$E2E_SEED" "Swap Tester" 4
e2e_seed_logged

for level in $levels; do
  set -- $(e2e_spot "$level")
  # The badge pressed until the intro shows (the map takes no press for a moment after it shows).
  e2e_open_level "$1" "$2" "swap-$level-intro" 60 e2e_intro_start
  swap_solve "$level" "level$level"
  e2e_shot "level$level-won"
  e2e_wait_shot "level$level-end-popup" 60 e2e_end_popup_ready_bright
  e2e_click "$end_continue_x" "$end_continue_y"
  e2e_back_to_map "level$level-map-again"
done
e2e_quit
e2e_check_log
echo "ok"

#!/bin/sh
# The adventure puzzles played to their end with real clicks and drags, on a private X server with a
# fresh user folder: level 6 (the kitchen, TAdventure_1) and level 17 (the box and the hamster,
# TAdventure_2), each opened from the level map as the puzzle frame's run opens them (the test
# switch "puzzletest=2" skips the scenes; the developer code finishes the first four chapters). The
# solver (solvers/adventure.sh) plays them step by step from the puzzle's logged events. Shots of
# each: the start, the middle, the win and the end pop-up.
#   adventure.sh <program> <e2e_cheatcode program> <output folder>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/solvers/adventure.sh"
code=$("$2")
e2e_init "$1" "$3"
e2e_seed E2E_SEED

# play LEVEL BADGE_X BADGE_Y PREFIX: the level from its badge on the map to its end pop-up.
play() { e2e_family_play adventure_solve "$@"; }

# Chapters 1 to 4 done: every badge up to 32 (kLevelSpots of mapspots.lua) is open to play again.
e2e_family_start "$code" "puzzletest=2&seed=$E2E_SEED" "Adventure Tester" 4
e2e_seed_logged

play 6 496 486 04-level6
e2e_click 849 652
e2e_wait_shot 05-map 30 e2e_map
play 17 883 386 06-level17

e2e_quit
e2e_check_log
echo "ok"

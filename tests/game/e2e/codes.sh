#!/bin/sh
# The code puzzles played to their end with real clicks and drags, on a private X server with a
# fresh user folder: level 4 (the safe, TPasswordCracker_1), 13 (the door, TPasswordCracker_2), 18
# (chips, TPasswordCracker_3) and 32 (chairs, TPasswordCracker_5), each opened from the level map as
# the puzzle frame's run opens them (the test switch "puzzletest=2" skips the scenes; the developer
# code finishes the first four chapters). The solver (solvers/codes.sh) plays them from the log's
# answers. Shots of each: the intro, the start, the first wrong test or check, the win and the
# end pop-up.
#   codes.sh <program> <e2e_cheatcode program> <output folder>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/solvers/codes.sh"
code=$("$2")
e2e_init "$1" "$3"

# play LEVEL BADGE_X BADGE_Y PREFIX: the level from its badge on the map to its end pop-up.
play() { e2e_family_play codes_solve "$@"; }

# Chapters 1 to 4 done: every badge up to 32 (kLevelSpots of mapspots.lua) is open to play again.
e2e_family_start "$code" puzzletest=2 "Code Tester" 4

play 4 380 486 04-level4
e2e_click 849 652
e2e_wait_shot 05-map 30 e2e_map
play 13 902 486 06-level13
e2e_click 849 652
e2e_wait_shot 07-map 30 e2e_map
play 18 825 386 08-level18
e2e_click 849 652
e2e_wait_shot 09-map 30 e2e_map
play 32 490 286 10-level32

e2e_quit
e2e_check_log
echo "ok"

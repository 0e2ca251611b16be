#!/bin/sh
# The guess-who and face-building puzzles played to their end under a private X server with real
# clicks: one level of each class (7 TGuessWho_1, 10 TSwapFaces_1, 16 TGuessWho_2, 22 TSwapFaces_2),
# reached from the level map with the test switch "puzzletest" (a chosen level opens its puzzle at
# once) after the developer key 4 has completed the first four chapters. The family's solver
# (solvers/guesswho.sh) plays each; shots of each level at its start, half way, at its win and its
# end pop-up stay in the output folder.
#   guesswho.sh <program> <output folder> <e2e_cheatcode> [level...]
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
e2e_seed E2E_SEED
. "$(dirname "$0")/solvers/guesswho.sh"
code=$("$3")
shift 3
levels=${*:-7 10 16 22}

# The puzzle's bottom bar, undimmed, and the intro's Start button gone.
puzzle() { e2e_puzzle_bar "$1" && ! e2e_intro_start "$1"; }

# Start on the intro, pressed again while the intro still shows (a press during its fade-in is not
# taken); a second press only ever meets the intro, never the puzzle under it.
start_puzzle() {
  for _try in 1 2 3 4 5 6; do
    e2e_click 512 440
    _until=$(($(date +%s) + 10))
    while [ "$(date +%s)" -lt "$_until" ]; do
      e2e_shot "$1"
      puzzle "$1" && return 0
      sleep 0.3
    done
    e2e_shot "$1"
    e2e_intro_start "$1" || e2e_wait_shot "$1" 60 puzzle
    puzzle "$1" && return 0
  done
  e2e_fail "$1: the intro never closed, shot in $E2E_OUT/$1.png"
}

e2e_family_start "$code" "puzzletest=1&seed=$E2E_SEED" "Guess Tester" 4
e2e_seed_logged

for level in $levels; do
  set -- $(e2e_spot "$level")
  e2e_open_level "$1" "$2" "level$level-intro" 60 e2e_intro_start
  start_puzzle "level$level-start"
  guesswho_solve "$level" "level$level"
  e2e_wait_shot "level$level-end-popup" 60 e2e_end_popup_ready_bright
  e2e_click 849 652
  e2e_back_to_map "level$level-map-again"
done
e2e_quit
e2e_check_log
echo "ok"

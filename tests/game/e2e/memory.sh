#!/bin/sh
# The memory puzzles played to their end with real clicks, on a private X server with a fresh user
# folder: levels 11 and 28 (TMemGame_2) and level 1 (TMemGame_1), each opened from the level map as
# the puzzle frame's run opens them (the test switch "puzzletest=2" skips the scenes; the developer
# code finishes the first four chapters). The solver (solvers/memory.sh) turns the cards, a wrong
# pair first. Shots of each: the intro, the cards dealt, the wrong pair turning back, the first pair
# found, the last, level 1's winning card in the middle, the completion effect and the end pop-up.
#   memory.sh <program> <e2e_cheatcode program> <output folder>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/solvers/memory.sh"
code=$("$2")
e2e_init "$1" "$3"
[ -n "$code" ] || e2e_fail "no developer code on this computer (e2e_cheatcode printed none): level 11 can't be opened"

# The winning card over the middle of the board, where only the background was.
winner_centred() { e2e_memory_board "$1" && ! e2e_near "$1" 512 320 FAF4E5; }

# play LEVEL BADGE_X BADGE_Y PREFIX: the level from its badge on the map to its end pop-up. The
# badge is clicked again while the intro doesn't come (a click as the map settles may go by).
play() {
  _tries=0
  while :; do
    e2e_click "$2" "$3"
    _end=$(($(date +%s) + 20))
    while [ "$(date +%s)" -lt "$_end" ]; do
      e2e_shot "$4-intro"
      e2e_intro "$4-intro" && break 2
    done
    _tries=$((_tries + 1))
    [ "$_tries" -lt 3 ] || e2e_fail "$4: no intro after three clicks on the badge (shot in $E2E_OUT/$4-intro.png)"
  done
  e2e_click 512 440
  e2e_wait_shot "$4-start" 20 e2e_memory_board
  memory_solve "$1" "$4"
}

e2e_start "--cheat=$code" "options=puzzletest=2"
e2e_new_player "Memory Tester" 01 60
e2e_click 504 232
e2e_wait_shot 02-level-map 30 e2e_map_level1_open
e2e_key 4
# The first four chapters done: the badges of levels 11 and 28 (kLevelSpots of levelscreen.lua) are
# open to play again.
e2e_wait_shot 03-chapters-done 20 e2e_map
play 11 786 486 04-level11
e2e_wait_shot 04-level11-completion 20 e2e_completion_or_popup
e2e_wait_shot 04-level11-end-popup 30 e2e_end_popup_ready
e2e_click 849 652
e2e_wait_shot 05-map 30 e2e_map
play 28 280 330 05-level28
e2e_wait_shot 05-level28-completion 20 e2e_completion_or_popup
e2e_wait_shot 05-level28-end-popup 30 e2e_end_popup_ready
e2e_click 849 652
e2e_wait_shot 05-map-again 30 e2e_map

play 1 206 486 06-level1
# The winning card in the middle, or (a slow shot) the completion already after it.
winner_or_later() { winner_centred "$1" || e2e_completion_or_popup "$1"; }
e2e_wait_shot 06-level1-winner 20 winner_or_later
e2e_wait_shot 06-level1-completion 20 e2e_completion_or_popup
e2e_wait_shot 06-level1-end-popup 30 e2e_end_popup_ready

e2e_quit
e2e_check_log
echo "ok"

#!/bin/sh
# Levels played from their puzzles to the map, on a private X server with a fresh user folder.
# The test switch "puzzletest=2" lets a level chosen on the map open its puzzle at once (the scene
# is skipped) and makes a puzzle whose family is not built yet wait for a click in its play area.
# Level 1 (a memory puzzle): the intro and its Start, the hint button recharging, Escape's pause
# screen and back, the memory solver's clicks that solve it, the completion fade, the end pop-up counting the score, Escape's light
# pause, Continue to the first chapter's comics and on to the map with level 2 open. Screenshots
# of every screen stay in the output folder; the log must stay clean.
#   puzzle.sh <program> <output folder>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
e2e_seed E2E_SEED
. "$(cd "$(dirname "$0")" && pwd)/solvers/memory.sh"

# The puzzle's bottom bar is probed clear of the hint button, whose sparkles may linger.
E2E_BAR_X=300
# The end pop-up paused lightly: its panel, and the pause's paper over it.
light_pause() { e2e_end_popup "$1" && e2e_near "$1" 420 340 FAF6EC; }
play_x=504 play_y=232
level1_x=206 level1_y=486
start_x=512 start_y=440
hint_x=107 hint_y=692
pause_continue_x=512 pause_continue_y=288
next_x=968 next_y=714
comics_continue_x=860 comics_continue_y=710
end_continue_x=849 end_continue_y=652
light_continue_x=512 light_continue_y=448

e2e_start "options=puzzletest=2&seed=$E2E_SEED"
e2e_seed_logged
e2e_new_player "Puzzle Tester" 01 60
e2e_click "$play_x" "$play_y"
e2e_wait_shot 02-level-map 60 e2e_map_level1_open

e2e_open_level "$level1_x" "$level1_y" 03-puzzle-intro 60 e2e_intro
e2e_click "$start_x" "$start_y"
e2e_wait_shot 04-puzzle 60 e2e_memory_board
e2e_click "$hint_x" "$hint_y"
e2e_shot 05-hint-recharging
e2e_key Escape
e2e_wait_shot 06-pause 60 e2e_puzzle_paused
e2e_click "$pause_continue_x" "$pause_continue_y"
e2e_wait_shot 07-puzzle-again 60 e2e_memory_board
memory_solve 1 07-puzzle
e2e_wait_shot 08-completion 60 e2e_completion
e2e_wait_shot 09-end-popup 60 e2e_end_popup
e2e_wait_shot 10-end-popup-counted 60 e2e_end_popup_ready
e2e_key Escape
e2e_wait_shot 11-light-pause 60 light_pause
e2e_click "$light_continue_x" "$light_continue_y"
e2e_wait_shot 12-end-popup-again 60 e2e_end_popup_ready

e2e_click "$end_continue_x" "$end_continue_y"
e2e_wait_shot 13-comics-page1 60 e2e_chapter1_comics_first
e2e_click "$next_x" "$next_y"
e2e_wait_shot 14-comics-page2 60 e2e_chapter1_comics_last
e2e_click "$comics_continue_x" "$comics_continue_y"
e2e_wait_shot 15-map-level2-open 60 e2e_map_level2_open

e2e_quit
e2e_check_log
echo "ok"

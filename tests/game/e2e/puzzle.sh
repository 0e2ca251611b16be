#!/bin/sh
# A level played from its puzzle to the map, on a private X server with a fresh user folder.
# The test switch "puzzletest" lets a level chosen on the map open its puzzle at once (the scene
# is skipped). Level 1's puzzle (a stand-in until its family is built) is solved at once: the end
# pop-up slides in and counts the score, Escape shows the light pause, Continue opens the first
# chapter's comics and then the map with level 2 open; level 2 then goes from its pop-up straight
# back to the map with level 3 open. Screenshots of every screen stay in the output folder.
#   puzzle.sh <program> <output folder>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"

# The map with level N's badge open (its bright ring) and the next one locked.
map_level2_open() { e2e_near "$1" 300 30 EDA692 && e2e_near "$1" 226 530 F7DC9F; }
map_level3_open() { e2e_near "$1" 300 30 EDA692 && e2e_near "$1" 279 470 F7DC9F; }
map() { e2e_near "$1" 300 30 EDA692 && e2e_near "$1" 196 478 F7DC9F; }
# The end pop-up: the dimmed screen's left side and the result panel in place on the right.
end_popup() { e2e_near "$1" 849 200 FCF1D6 && e2e_near "$1" 40 40 000000; }
# Its last row, with the Continue button, has been revealed.
end_popup_ready() { end_popup "$1" && e2e_near "$1" 849 655 F4B044; }
light_pause() { e2e_near "$1" 512 306 FCF1D6 && ! end_popup_ready "$1"; }
comics_first() { e2e_near "$1" 968 722 E8AE64 && e2e_near "$1" 700 60 E9E6E5 && e2e_near "$1" 46 722 699A14; }
comics_last() { e2e_near "$1" 860 722 E9A859 && e2e_near "$1" 46 722 FEF2D5; }
play_x=504 play_y=232
level1_x=206 level1_y=486
level2_x=236 level2_y=538
next_x=968 next_y=714
comics_continue_x=860 comics_continue_y=710
end_continue_x=849 end_continue_y=652
pause_continue_x=512 pause_continue_y=448

e2e_start "options=puzzletest=1"
e2e_new_player "Puzzle Tester" 01 60
e2e_click "$play_x" "$play_y"
e2e_wait_shot 02-level-map 30 map

e2e_click "$level1_x" "$level1_y"
e2e_wait_log "TMemGame_1: not built yet" 30
e2e_wait_shot 03-end-popup 30 end_popup
e2e_wait_shot 04-end-popup-counted 30 end_popup_ready
e2e_key Escape
e2e_wait_shot 05-light-pause 20 light_pause
e2e_click "$pause_continue_x" "$pause_continue_y"
e2e_wait_shot 06-end-popup-again 20 end_popup_ready

e2e_click "$end_continue_x" "$end_continue_y"
e2e_wait_shot 07-comics-page1 30 comics_first
e2e_click "$next_x" "$next_y"
e2e_wait_shot 08-comics-page2 20 comics_last
e2e_click "$comics_continue_x" "$comics_continue_y"
e2e_wait_shot 09-map-level2-open 30 map_level2_open

e2e_click "$level2_x" "$level2_y"
e2e_wait_log "TSpotDif_1: not built yet" 30
e2e_wait_shot 10-level2-end-popup 30 end_popup_ready
e2e_click "$end_continue_x" "$end_continue_y"
e2e_wait_shot 11-map-level3-open 30 map_level3_open
e2e_quit
e2e_check_log
echo "ok"

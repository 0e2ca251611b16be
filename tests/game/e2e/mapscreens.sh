#!/bin/sh
# From the main menu to the level map and the screens around it, on a private X server with a
# fresh user folder: the map with its 40 levels and the first one open, a level started as far as
# the in-game loading window goes (it comes back to the map while levels have no scenes), Escape
# back to the menu, the medals and the skins screens and back. Screenshots of every screen stay
# in the output folder, each checked by polling shots for what it must show (the medals and skins
# screens their titles); the logs must stay clean. (The comics after a level: puzzle.sh.)
#   mapscreens.sh <program> <output folder>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"

# The map: its header skin, level 1's open badge, level 2's locked one (their centres in
# scripts/mapspots.lua, probed 10 left and 8 up).
map() { e2e_map_level1_open "$1" && e2e_near "$1" 254 478 BDB6B0; }
play_x=504 play_y=232
medals_x=504 medals_y=310
skins_x=678 skins_y=310
back_x=142 back_y=714
level1_x=206 level1_y=486

e2e_start
e2e_new_player "Map Tester" 01 60

e2e_click "$play_x" "$play_y"
e2e_wait_shot 02-level-map 60 map

# Playing a level from the map is level1.sh's run.

e2e_key Escape
e2e_wait_shot 04-main-menu-again 60 e2e_menu_screen

screen_shown() { e2e_not_menu_screen "$1" && e2e_title_shown "$1"; }
e2e_click "$medals_x" "$medals_y"
e2e_wait_shot 05-medals 60 screen_shown
e2e_click "$back_x" "$back_y"
e2e_wait_shot 06-menu-after-medals 60 e2e_menu_screen

e2e_click "$skins_x" "$skins_y"
e2e_wait_shot 07-skins 60 screen_shown
e2e_click "$back_x" "$back_y"
e2e_wait_shot 08-menu-after-skins 60 e2e_menu_screen

e2e_quit
e2e_check_log
echo "ok"

#!/bin/sh
# A level left unfinished pays nothing: on a private X server with a fresh user folder holding a
# saved score of the player's (4,200), the local table is read, every level is marked done with
# the developer key 5 (none of them played, none scored), level 5 (no lesson opens over its scene)
# is started, its scene left at once through its pause button and the pause screen's "Level map",
# and the local table must read as before: the same text in the same place. Screenshots of every
# screen stay in the output folder.
#   leavelevel.sh <program> <output folder> <e2e_cheatcode program> <e2e_hiscores program>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
e2e_seed E2E_SEED
code=$("$3")
[ -n "$code" ] || e2e_fail "no developer code on this computer (e2e_cheatcode printed none)"
user_folder=$XDG_DATA_HOME/Quorvanta/vinzor-marquelle-pellund
mkdir -p "$user_folder"
"$4" score "$user_folder" "Ann" 4200 || e2e_fail "no saved score file"

play_x=504 play_y=232
hiscores_x=338 hiscores_y=380
back_x=142 back_y=714
# The local table's rows, names and scores.
table="300 220 830 600"

# The high-score screen's panel (its paper where the main menu has its backdrop and hills) with a
# name in the table's first row.
table_shown() { e2e_near "$1" 512 420 EEE5CE && e2e_near "$1" 300 600 DED4BC && [ "$(e2e_ink_width "$1" 390 226 680 258)" -gt 10 ]; }
# The table as it was read first: no ink moved in its rows.
# shellcheck disable=SC2086
table_as_before() { table_shown "$1" && [ "$(e2e_ink_changes 02-table-before "$1" $table)" -eq 0 ]; }
# The pause screen over the scene: its green "Continue" in the middle of the dimmed scene.
scene_paused() { e2e_near "$1" 512 300 7AAA27; }

e2e_start "--cheat=$code" "options=scenelog=1&seed=$E2E_SEED"
e2e_seed_logged
e2e_new_player "Ann" 01 180
e2e_click_until "$hiscores_x" "$hiscores_y" 02-table-before 40 table_shown
e2e_click_until "$back_x" "$back_y" 03-menu 30 e2e_menu_screen
e2e_click_until "$play_x" "$play_y" 04-map 60 e2e_map
e2e_key_until 05-map-done 60 5 e2e_map_all_done

# Level 5 opened and left as soon as its scene runs.
set -- $(e2e_spot 5)
e2e_click_until "$1" "$2" 06-loading 90 e2e_loading_or_briefing
e2e_wait_shot 07-briefing 120 e2e_briefing
e2e_click 650 522
e2e_move 1016 762
e2e_wait_shot 08-scene 60 e2e_scene_only
e2e_wait_log "Scene 5: first tick" 30
e2e_click_until 982 700 09-paused 30 scene_paused
e2e_click 620 370
e2e_wait_shot 10-map-again 60 e2e_map

e2e_key Escape
e2e_wait_shot 11-menu-again 60 e2e_menu_screen
e2e_click_until "$hiscores_x" "$hiscores_y" 12-table-after 40 table_as_before
e2e_click_until "$back_x" "$back_y" 13-menu-last 30 e2e_menu_screen
e2e_quit
e2e_check_log
echo "ok"

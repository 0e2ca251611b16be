#!/bin/sh
# A level left unfinished pays nothing: on a private X server with a fresh user folder holding a
# saved score of the player's (4,200), the local table is read, every level is marked done with
# the developer key 5 (none of them played, none scored), level 5 (no lesson opens over its scene)
# is started, its scene left at once through its pause button and the pause screen's "Level map",
# and the local table must read as before: the same text in the same place. Screenshots of every
# screen stay in the output folder.
# Then (label "waysout"), from the map: level 3's expert-bar tip, which closes on a press, pressed ten times
# 0.3 s apart is no wrong click; then, for each way out of the pause (the map, restarting, the main
# menu), a player whose hint lesson is still to come opens level 5, presses the hint button (its
# lesson opens, and the button's command waits for it), Alt+Enter pauses the game over the lesson
# (and makes it full screen; Alt+Enter again gives the window back, the pause staying), and the way
# out reaches its screen with no script error in the log.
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
e2e_click_until "$play_x" "$play_y" 14-map 60 e2e_map

# The lesson tips' panel at the top right (560, 96, 436 x 166): its paper on the right of its
# portrait, and a line of its text.
tip_shown() { e2e_near "$1" 900 115 FDF9EE && e2e_near "$1" 620 230 E4DAC1 && [ "$(e2e_ink_width "$1" 660 124 950 140)" -gt 100 ]; }
# The map's question before another level in progress is left: its paper and its "Start".
leave_question() { e2e_near "$1" 512 300 FDFAF2 && e2e_near "$1" 470 460 E7A85A; }
loading_or_leave_question() { loading_or_briefing "$1" || leave_question "$1"; }
# The briefing, its "Let's go!" lit or not (after Alt+Enter's changes of the display the button
# may show lit under a pointer that rests elsewhere).
briefing() { e2e_near "$1" 260 220 FEFCF5 && { e2e_near "$1" 650 522 BB8547 || e2e_near "$1" 650 522 D49851; }; }
loading_or_briefing() { e2e_loading "$1" || briefing "$1"; }
# Opens level N from the map to its scene, and waits for the scene's first tick: shots PREFIX-...
open_scene() {
  _first=$(e2e_log_lines "Scene $1: first tick")
  set -- "$1" "$2" $(e2e_spot "$1")
  e2e_click_until "$3" "$4" "$2-loading" 90 loading_or_leave_question
  if leave_question "$2-loading"; then
    e2e_click 432 460
    e2e_wait_shot "$2-loading-2" 90 loading_or_briefing
  fi
  e2e_wait_shot "$2-briefing" 120 briefing
  e2e_click 650 522
  e2e_move 1016 762
  e2e_wait_shot "$2-scene" 60 e2e_scene_only
  e2e_wait_log_more "Scene $1: first tick" "$_first" 30 || e2e_fail "$2: level $1's scene never ticked"
}
# The log holds no script error and the screens' script never stopped.
no_script_error() {
  [ "$(e2e_log_lines lua_resume)" -eq 0 ] && [ "$(e2e_log_lines "script stopped")" -eq 0 ] ||
    e2e_fail "$1: a script error: $(grep -e lua_resume -e 'script stopped' "$E2E_LOG" | head -n 3)"
}

# Level 3's first play: its expert-bar tip comes 5 s into the scene; ten presses on its text,
# 0.3 s apart (one input process spaces them): the first closes it, the rest are still its own.
waysout_start=$(date +%s)
open_scene 3 20-level3
e2e_wait_shot 21-expert-tip 30 tip_shown
misses=$(e2e_log_lines "nothing found")
kept=$(e2e_log_lines "on a tip that just closed")
# shellcheck disable=SC2046
timeout 20 xdotool mousemove $(e2e_at 810 150) click --repeat 10 --delay 300 1 || e2e_fail "xdotool click"
e2e_wait_log_more "on a tip that just closed" $((kept + 8)) 20 || e2e_fail "the presses after the tip's close were not its own"
e2e_shot 22-after-burst
[ "$(e2e_log_lines "nothing found")" -eq "$misses" ] || e2e_fail "a press of the burst was a wrong click: $(grep 'nothing found' "$E2E_LOG" | tail -n 3)"
[ "$(e2e_log_lines "too many wrong clicks")" -eq 0 ] || e2e_fail "the burst brought the penalty"
e2e_click_until 982 700 23-paused 30 scene_paused
e2e_click 620 370
e2e_wait_shot 24-map 60 e2e_map

# A new player (from the main menu's players, their "New" button) and the map with every level
# done: shots PREFIX-...
new_player() {
  e2e_key_until "$2-menu" 60 Escape e2e_menu_screen
  e2e_click 686 380
  e2e_click_until 547 588 "$2-new-player" 30 e2e_new_player_screen
  e2e_type "$1"
  e2e_wait_shot "$2-name-typed" 60 e2e_ok_shown
  e2e_key Return
  e2e_wait_shot "$2-main-menu" 60 e2e_menu_screen
  e2e_click_until "$play_x" "$play_y" "$2-map" 60 e2e_map
  e2e_key_until "$2-map-done" 60 5 e2e_map_all_done
}
# Level 5 with the hint's lesson open over it, paused by Alt+Enter, left by the pause's button at
# X Y: the way out's screen shows (CHECK): hint_then_leave PREFIX X Y CHECK
hint_then_leave() {
  open_scene 5 "$1"
  e2e_click_until 906 700 "$1-hint-lesson" 30 tip_shown
  e2e_key alt+Return
  e2e_wait_shot "$1-paused" 30 scene_paused
  # Full screen now: Alt+Enter again for the window (the pause stays, the only one), so the later
  # checks read the screen at its own size.
  e2e_windowed
  e2e_wait_shot "$1-paused-window" 30 scene_paused
  e2e_click "$2" "$3"
  e2e_wait_shot "$1-left" 60 "$4"
  no_script_error "$1"
}
hint_then_leave 30-map 636 374 e2e_map
new_player Bea 31
hint_then_leave 32-restart 388 374 loading_or_briefing
e2e_wait_shot 33-briefing-again 120 briefing
e2e_click 650 522
e2e_wait_shot 34-scene-again 60 e2e_scene_only
e2e_click_until 982 700 35-paused 30 scene_paused
e2e_click 620 370
e2e_wait_shot 36-map 60 e2e_map
new_player Cai 37
hint_then_leave 38-menu 512 460 e2e_menu_screen
echo "ways out: $(($(date +%s) - waysout_start)) s"
e2e_quit
e2e_check_log
echo "ok"

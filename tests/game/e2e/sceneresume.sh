#!/bin/sh
# A slow play of level 6 killed and resumed: with the developer code, "4" on the map completes
# chapters 1 to 4, and level 6 chosen on the map opens its scene. The game runs with the clock 16
# times as fast (options clockfactor=16; a tick runs at most 25 scene steps, so the scene's time
# runs at most 250 ms a frame), so level 6's expert time (5:25 of scene time) passes in a minute or
# two. The player finds an object and the level's chapter element (its picture comes to the tray),
# waits until the expert bar has run out, finds another object, and the program is killed
# (SIGKILL) right after that find was saved. Started again, the level opens where it was: the scene
# time saved with the last find, the objects found gone from the cards, the chapter element's
# picture on the tray. The rest of the level is played to its end, which must bring no expert goal.
# Named evidence comes from the log (setting "scenelog") and from shots of the tray.
#   sceneresume.sh <program> <output folder> <e2e_cheatcode tool>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
e2e_seed E2E_SEED
. "$(dirname "$0")/solvers/scene.sh"
code=$("$3")
opts="scenelog=1&clockfactor=16&seed=$E2E_SEED"
assets=$(dirname "$E2E_PROGRAM")/assets
scene_prepare 6
points=$E2E_OUT/points-6.txt

# The chapter element of level 6: a point of its picture where the scene file puts it.
set -- $(grep "^chapterelement " "$points")
[ $# -ge 3 ] && [ "$2" != none ] || e2e_fail "level 6 has no chapter element with a picture"
piece_x=$2 piece_y=$3
# The chapter element's picture on the scene's tray: chapter 1's ("sceneui/chapterelement1", drawn
# at half its size with its top-left corner at 826, 703), its colour at 841, 730: icon_shown SHOT
icon_at="841 730"
icon_colour=$(e2e_file_pixel "$assets/sceneui/chapterelement1.png" 30 54)
icon_shown() { e2e_scene "$1" && e2e_near "$1" $icon_at "$icon_colour"; }
# The expert bar (top centre) nearly out: its frame drawn above and below the bar, as the scene's
# first shot has it, and the bar no longer shows 60 pixels from its left end: expert_out SHOT
bar_at="390 26" frame_top="500 6" frame_bottom="500 40"
expert_out() { e2e_scene "$1" && e2e_near "$1" $frame_top "$frame_top_colour" && e2e_near "$1" $frame_bottom "$frame_bottom_colour" && ! e2e_near "$1" $bar_at "$bar_colour"; }

# Clicks the first card's object until the cards change; a lesson, the word before the extra
# objects or a pop-up over the scene takes a click first.
find_first_card() {
  _cards=$(scene_cards 6)
  [ -n "$(echo "$_cards" | tr -d ' ')" ] || { sleep 1; _cards=$(scene_cards 6); }
  set -- $_cards
  [ $# -gt 0 ] || e2e_fail "no card left to find"
  set -- $(grep "^$1 " "$points")
  _tries=0
  while :; do
    e2e_click "$2" "$3"
    e2e_move 1016 762
    scene_cards_change 6 "$_cards" 3 && return 0
    _tries=$((_tries + 1))
    [ "$_tries" -lt 10 ] || e2e_fail "the object $1 at $2,$3 never took a press"
    e2e_shot refused
    if scene_end_word refused; then e2e_click 512 446; e2e_move 1016 762; fi
  done
}
saved_time() { grep -a "Scene 6: saved at scene time" "$E2E_LOG" | tail -n 1 | sed 's/.*scene time \([0-9]*\) ms.*/\1/'; }

# ---- The first run: finds, the main character, the expert time passing, SIGKILL ----
e2e_family_start "$code" "$opts" Ann 4
e2e_seed_logged
set -- $(e2e_spot 6)
scene_open "$1" "$2" 04-loading
e2e_wait_shot 05-briefing 120 e2e_briefing
e2e_click_until 650 522 06-scene 60 e2e_scene_only
scene_cards_change 6 none 60 || e2e_fail "no cards logged"
e2e_shot 07-tray-before
bar_colour=$(e2e_pixel 07-tray-before $bar_at)
frame_top_colour=$(e2e_pixel 07-tray-before $frame_top)
frame_bottom_colour=$(e2e_pixel 07-tray-before $frame_bottom)
icon_shown 07-tray-before && e2e_fail "the chapter element's picture is on the tray before it was found (07-tray-before.png)"
find_first_card
# The chapter element: a click on it, again while a lesson or pop-up over the scene takes the click.
_e2e_now
_end=$((_e2e_reply + 90))
while :; do
  e2e_click "$piece_x" "$piece_y"
  e2e_move 1016 762
  e2e_pause 2
  e2e_shot 08-piece
  e2e_holds 08-piece icon_shown && break
  e2e_before "$_end" || e2e_fail "the chapter element at $piece_x,$piece_y was never taken ($E2E_OUT/08-piece.png)"
done
# The expert time passes (a lesson the find brought lends the scene its time): the bar nearly out,
# then finds until one is saved past the expert time.
e2e_wait_shot 09-expert-bar-low 400 expert_out
_end=$(($(date +%s) + 240))
while :; do
  find_first_card
  [ "$(saved_time)" -gt 325000 ] && break
  [ "$(date +%s)" -lt "$_end" ] || e2e_fail "no find saved past the expert time (last at $(saved_time) ms)"
  # The scene's clock runs on between finds.
  _next=$(($(date +%s) + 5))
  while [ "$(date +%s)" -lt "$_next" ]; do
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended during its scene"
    sleep 0.5
  done
done
kept_time=$(saved_time)
cards_left=$(scene_cards 6)
cp "$E2E_LOG" "$E2E_OUT/log-killed.txt"
kill -9 "$E2E_PID"
wait "$E2E_PID" 2>/dev/null
E2E_PID=

# ---- Started again: the level resumes where the last find left it ----
e2e_start "options=$opts"
e2e_seed_logged
# The stored player is offered: Return plays on.
e2e_wait_shot 10-choose-player 240 e2e_new_player_screen
e2e_key Return
e2e_wait_shot 10-main-menu 60 e2e_menu_screen
e2e_click 504 232
e2e_wait_shot 11-level-map 60 e2e_map
set -- $(e2e_spot 6)
# The level in progress opens again, its briefing over it.
scene_open "$1" "$2" 12-loading
e2e_wait_shot 12-opening 120 e2e_briefing_or_scene
if e2e_briefing 12-opening; then
  e2e_click 650 522
  e2e_move 1016 762
fi
e2e_wait_log "Scene 6: first tick" 60
e2e_wait_log "Scene 6: first tick at scene time $kept_time ms" 10
scene_cards_change 6 none 60 || e2e_fail "no cards logged after the restart"
[ "$(scene_cards 6)" = "$cards_left" ] || e2e_fail "the cards after the restart ($(scene_cards 6)) are not those left ($cards_left)"
e2e_wait_shot 13-tray-resumed 30 e2e_scene_only
e2e_holds 13-tray-resumed icon_shown || e2e_fail "the chapter element's picture is not on the tray after the restart ($E2E_OUT/13-tray-resumed.png)"

# ---- The rest of the level: no expert goal for a play slower than its expert time ----
while [ -n "$(scene_cards 6 | tr -d ' ')" ]; do find_first_card; done
e2e_wait_log "Scene 6: the play ends at scene time" 60
grep -aq "Scene 6: the play ends at scene time [0-9]* ms, no expert goal" "$E2E_LOG" ||
  e2e_fail "the resumed slow play ended with: $(grep -a 'Scene 6: the play ends' "$E2E_LOG")"
e2e_check_log
e2e_quit

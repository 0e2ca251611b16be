#!/bin/sh
# A slow play of level 6 killed and resumed: with the developer code, "4" on the map completes
# chapters 1 to 4, and level 6 chosen on the map opens its scene. The game runs with the clock 16
# times as fast (options clockfactor=16), so level 6's expert time (5:25 of scene time) passes in
# about 20 s. The player finds an object and the level's main character (its picture comes to the
# tray), lets more than the expert time go by, finds another object, and the program is killed
# (SIGKILL) right after that find was saved. Started again, the level opens where it was: the scene
# time saved with the last find, the objects found gone from the cards, the main character's
# picture on the tray. The rest of the level is played to its end, which must bring no expert goal.
# Named evidence comes from the log (setting "scenelog") and from shots of the tray.
#   sceneresume.sh <program> <output folder> <e2e_cheatcode tool>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
. "$(dirname "$0")/solvers/scene.sh"
code=$("$3")
opts="scenelog=1&clockfactor=16"
assets=$(dirname "$E2E_PROGRAM")/assets
_sc_bar=$(convert "$assets/backgrounds/loadingbarover.png" -format '%[hex:p{16,20}]' info: | cut -c1-6)
scene_prepare 6
points=$E2E_OUT/points-6.txt

# The main character of level 6: the centre of its picture where the scene file puts it.
set -- $(tr '\n' ' ' < "$assets/scenes/6/scene.xml" | sed 's/</\n</g' | grep '^<maincharacter ' |
  sed 's/.*id="\([^"]*\)".*xpos="\([^"]*\)".*ypos="\([^"]*\)".*/\1 \2 \3/')
[ $# -eq 3 ] || e2e_fail "level 6 has no main character in its scene file"
set -- $(identify -format '%w %h' "$(scene_picture "$assets/scenes/6" "$1")") "$2" "$3"
character_x=$(($3 + $1 / 2)) character_y=$(($4 + $2 / 2))
# The main character's picture on the tray, against the tray as it was before: icon_shown SHOT
icon_at="844 660"
icon_shown() { ! e2e_near "$1" $icon_at "$tray_colour"; }

# Clicks the first card's object until the cards change; a lesson, the word before the extra
# objects or a pop-up over the scene takes a click first.
find_first_card() {
  _cards=$(scene_cards 6)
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
map() { e2e_near "$1" 300 30 EDA692; }
saved_time() { grep -a "Scene 6: saved at scene time" "$E2E_LOG" | tail -n 1 | sed 's/.*scene time \([0-9]*\) ms.*/\1/'; }

# ---- The first run: finds, the main character, the expert time passing, SIGKILL ----
e2e_family_start "$code" "$opts" Ann 4
set -- $(scene_spot 6)
scene_open "$1" "$2" 04-loading
e2e_wait_shot 05-briefing 120 scene_briefing
scene_click_until 650 522 06-scene 60 scene_on
scene_cards_change 6 none 60 || e2e_fail "no cards logged"
e2e_shot 07-tray-before
tray_colour=$(e2e_pixel 07-tray-before $icon_at)
find_first_card
_end=$(($(date +%s) + 60))
until icon_shown 08-character; do
  e2e_click "$character_x" "$character_y"
  e2e_move 1016 762
  sleep 1
  e2e_shot 08-character
  [ "$(date +%s)" -lt "$_end" ] || e2e_fail "the main character at $character_x,$character_y was never taken ($E2E_OUT/08-character.png)"
done
# The expert time passes (5:25 of scene time; the last find saved says where the play is).
_end=$(($(date +%s) + 180))
while :; do
  find_first_card
  [ "$(saved_time)" -gt 330000 ] && break
  [ "$(date +%s)" -lt "$_end" ] || e2e_fail "the scene time never passed 330 s (last saved $(saved_time) ms)"
  # Time to pass before the next find: the scene's clock runs 16 times as fast.
  _wait_until=$(($(date +%s) + 5))
  while [ "$(date +%s)" -lt "$_wait_until" ]; do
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
e2e_start "$opts"
e2e_wait_shot 10-main-menu 120 e2e_menu_screen
e2e_click 504 232
e2e_wait_shot 11-level-map 60 map
set -- $(scene_spot 6)
# A level in progress opens again without its briefing.
_end=$(($(date +%s) + 120))
e2e_click "$1" "$2"
e2e_move 1016 762
until grep -aq "Scene 6: first tick" "$E2E_LOG" 2>/dev/null; do
  [ "$(date +%s)" -lt "$_end" ] || e2e_fail "level 6 never opened again"
  e2e_shot 12-opening
  if e2e_near 12-opening 300 30 EDA692; then e2e_click "$1" "$2"; e2e_move 1016 762; fi
  sleep 1
done
e2e_wait_log "Scene 6: first tick at scene time $kept_time ms" 10
scene_cards_change 6 none 60 || e2e_fail "no cards logged after the restart"
[ "$(scene_cards 6)" = "$cards_left" ] || e2e_fail "the cards after the restart ($(scene_cards 6)) are not those left ($cards_left)"
e2e_wait_shot 13-tray-resumed 30 scene_on
icon_shown 13-tray-resumed || e2e_fail "the main character's picture is not on the tray after the restart ($E2E_OUT/13-tray-resumed.png)"

# ---- The rest of the level: no expert goal for a play slower than its expert time ----
while [ -n "$(scene_cards 6 | tr -d ' ')" ]; do find_first_card; done
e2e_wait_log "Scene 6: the play ends at scene time" 60
grep -aq "Scene 6: the play ends at scene time [0-9]* ms, no expert goal" "$E2E_LOG" ||
  e2e_fail "the resumed slow play ended with: $(grep -a 'Scene 6: the play ends' "$E2E_LOG")"
e2e_check_log
e2e_quit

#!/bin/sh
# A photo-shot level played from its puzzle to the end pop-up, on a private X server with a fresh
# user folder: the test switch "puzzletest=2" opens a level's puzzle from the map at once, and the
# developer code opens every level (the map's key 5). The puzzle is won by the family's solver
# (solvers/photoshot.sh) with real pointer moves and clicks. Shots: the puzzle at its start, each
# click, the completion and the end pop-up; the log must stay clean.
#   photoshot.sh <program> <output folder> <level> <e2e_cheatcode program>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
level=$3
code=$("$4")
[ -n "$code" ] || e2e_fail "no developer code on this computer (no network adapter)"
. "$(dirname "$0")/solvers/photoshot.sh"

# The level's badge on the map (scripts/mapspots.lua).
spot=$(awk -v n="$level" '/^  *\{ *[0-9]+, *[0-9]+ *\},?/ { i++; if (i == n) { gsub(/[{},]/, " "); print $1, $2; exit } }' \
  "$(dirname "$1")/assets/scripts/mapspots.lua")
[ -n "$spot" ] || e2e_fail "no badge for level $level"
# shellcheck disable=SC2086
set -- $spot
badge_x=$1 badge_y=$2

map() { e2e_near "$1" 300 30 EDA692; }
# The puzzle screen: its bottom bar, dimmed under the intro's panel.
intro() { e2e_near "$1" 20 700 402912 && e2e_near "$1" 512 200 FDFAF2; }
playing() { e2e_near "$1" 20 700 825622; }
end_popup() { e2e_near "$1" 849 200 E6E0D9; }
play_x=504 play_y=232
start_x=512 start_y=440

e2e_start "options=puzzletest=2" "--cheat=$code"
e2e_new_player "Photo Tester" 01 60
e2e_click "$play_x" "$play_y"
e2e_wait_shot 02-level-map 60 map
e2e_key 5
# The badge is clicked again until the intro shows: the map takes the key's new statuses a frame later.
opened() {
  intro "$1" && return 0
  e2e_click "$badge_x" "$badge_y"
  return 1
}
e2e_wait_shot 03-puzzle-intro 60 opened
e2e_click "$start_x" "$start_y"
e2e_wait_shot 04-puzzle-start 60 playing
photoshot_solve "$level" 420
e2e_wait_shot 05-end-popup 60 end_popup

e2e_quit
e2e_check_log
echo "ok"

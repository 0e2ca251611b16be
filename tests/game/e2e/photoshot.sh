#!/bin/sh
# Photo-shot levels played from their puzzles to the end pop-up and back to the map, in the order
# given, in one start of the program on a private X server with a fresh user folder: the developer
# code's key 5 on the map completes every level, the test switch "puzzletest=1" opens a level
# chosen on the map at its puzzle, and "puzzlelog=1" has the puzzle log its subjects' shot windows.
# Each puzzle is won by the family's solver (solvers/photoshot.sh) with real pointer moves and
# clicks. Shots per level: the intro, the puzzle at its start, each photo, the photos spreading,
# the end pop-up and the map again; the log must stay clean.
#   photoshot.sh <program> <output folder> <e2e_cheatcode program> <level>...
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
code=$("$3")
shift 3
. "$(dirname "$0")/solvers/photoshot.sh"
assets=$(dirname "$E2E_PROGRAM")/assets

# The badge of level N on the map (scripts/mapspots.lua).
spot() {
  awk -v n="$1" '/^  *\{ *[0-9]+, *[0-9]+ *\},?/ { i++; if (i == n) { gsub(/[{},]/, " "); print $1, $2; exit } }' \
    "$assets/scripts/mapspots.lua"
}
map() { e2e_near "$1" 300 30 EDA692; }
# The puzzle screen: its bottom bar, dimmed under the intro's panel.
intro() { e2e_near "$1" 20 700 402912 && e2e_near "$1" 512 200 FDFAF2; }
playing() { e2e_near "$1" 20 700 825622; }
end_popup_ready() { e2e_near "$1" 849 200 E6E0D9 && e2e_near "$1" 849 655 E5A352; }
# A chapter's comics may come between the end pop-up and the map (after levels 1, 9, 17, 25, 33):
# their pages go on with Next (968, 714) and end with Continue (860, 710).
comics_next() { e2e_near "$1" 968 722 E8AE64 && e2e_near "$1" 860 722 FFF3D6; }
comics_last() { e2e_near "$1" 860 722 E9A859; }
map_or_comics() { map "$1" || comics_next "$1" || comics_last "$1"; }
back_to_map() {
  for _page in 1 2 3 4; do
    e2e_wait_shot "$1" 60 map_or_comics
    map "$1" && return 0
    if comics_last "$1"; then e2e_click 860 710; else e2e_click 968 714; fi
  done
  e2e_wait_shot "$1" 60 map
}
start_x=512 start_y=440
end_continue_x=849 end_continue_y=652

e2e_family_start "$code" "puzzletest=1&puzzlelog=1" "Photo Tester" 5

for level in "$@"; do
  badge=$(spot "$level")
  [ -n "$badge" ] || e2e_fail "no badge for level $level"
  e2e_click "${badge% *}" "${badge#* }"
  e2e_wait_shot "level$level-1-intro" 60 intro
  e2e_click "$start_x" "$start_y"
  e2e_wait_shot "level$level-2-start" 60 playing
  photoshot_solve "$level" "level$level-3"
  e2e_wait_shot "level$level-4-end-popup" 60 end_popup_ready
  e2e_click "$end_continue_x" "$end_continue_y"
  back_to_map "level$level-5-map"
done

e2e_quit
e2e_check_log
echo "ok"

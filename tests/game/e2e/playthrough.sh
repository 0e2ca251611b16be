#!/bin/sh
# The game played level after level through real input: each level's scene by the scene player
# (solvers/scene.sh), its puzzle by its family's solver (solvers/families.sh), the end pop-up, the
# chapter's comics where they come, back on the map. After every level it checks the map (the
# level done, the next one open), the saved player (the level "complete", the next "available",
# its points), the comics exactly after levels 1, 9, 17, 25, 33 and 40, and no error in the log;
# after level 40 the saved "game_finished" = 1. Shots: LL-scene and LL-puzzle per level (the
# contact sheet's pictures), the others beside them.
#   playthrough.sh <program> <output folder> <e2e_prefs> <e2e_cheatcode> FIRST LAST
# FIRST is 1 or a chapter's first level (9, 17, 25, 33): the run then starts from a player saved
# at that chapter's start, made by the developer code's chapter key on the map (the earlier
# levels complete, the chapter's first level open) and the program started again without it.
# Environment: PLAYTHROUGH_CLOCK (the game clock's factor, default 1: at 2 the photo-shot solver misses the peeks on a loaded machine),
# PLAYTHROUGH_FAULT (a fault put in on purpose, for the run's own check: "victory:LEVEL" plays
# that level's memory puzzle asking one pair more than its cards hold, so never won,
# "element:LEVEL" moves one object of that level's scene off the screen; both through a copy of
# the program whose assets change so),
# PLAYTHROUGH_SKIP (levels, blank- or comma-separated, whose puzzle is won by the developer key W
# in place of its solver, the scene still played: for runs by hand while a solver is not ready;
# each is printed as SKIPPED, and the registered test sets none),
# PLAYTHROUGH_SEED (the seed of the game's random draws, the test switch "seed": the cards each
# scene asks, the puzzles' deals; drawn when not given, and printed first in the run's lines, so
# that a failed run is played again with the same draws).
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
here=$(cd "$(dirname "$0")" && pwd)
e2e_init "$1" "$2"
e2e_seed PLAYTHROUGH_SEED
prefs_tool=$3
cheat_tool=$4
first=$5
last=$6
clock=${PLAYTHROUGH_CLOCK:-1}
skip=$(echo "${PLAYTHROUGH_SKIP:-}" | tr ',' ' ')
skipped() { case " $skip " in *" $1 "*) return 0 ;; esac; return 1; }
. "$here/solvers/scene.sh"

# The puzzle families' solvers (solvers/families.sh): a family without one must still have the
# stand-in puzzle that wins at once.
. "$here/solvers/families.sh"
assets=$(dirname "$E2E_PROGRAM")/assets

options="options=clockfactor=$clock&scenelog=1&puzzlelog=1&seed=$E2E_SEED"
# A copy of the program whose assets are links to the build's but for the file REL (under
# assets/), which the caller writes; the folders on its way are made. The copy lies two folders
# under a link to the build's tools, as the solvers look for them. fault_copy REL
fault_copy() {
  tree=$E2E_OUT/tree
  prog=$tree/game/app
  mkdir -p "$prog/assets/$(dirname "$1")"
  ln -s "$(cd "$(dirname "$E2E_PROGRAM")/../.." && pwd)/tools" "$tree/tools"
  cp "$E2E_PROGRAM" "$prog/"
  link_but "$assets" "$prog/assets" "$1"
  E2E_PROGRAM=$prog/$(basename "$E2E_PROGRAM")
}
# Links each entry of FROM into TO but the path REL, whose folders are linked entry by entry.
# link_but FROM TO REL
link_but() {
  local first=${3%%/*} entry
  for entry in "$1"/*; do
    if [ "$(basename "$entry")" != "$first" ]; then
      ln -s "$entry" "$2/"
    elif [ "$first" != "$3" ]; then
      mkdir -p "$2/$first"
      link_but "$entry" "$2/$first" "${3#*/}"
    fi
  done
}
fault_level=${PLAYTHROUGH_FAULT:-}
fault_level=${fault_level#*:}
case ${PLAYTHROUGH_FAULT:-} in
  "") ;;
  victory:*)
    # The level's memory puzzle asks one pair more than its cards hold, so its victory never
    # comes: a memory level (1, 11, 28).
    [ "$(family_of "$fault_level")" = memory ] || e2e_fail "the victory fault needs a memory level"
    fault_copy "scripts/puzzle_$fault_level.lua"
    cat >"$prog/assets/scripts/puzzle_$fault_level.lua" <<EOF
ReadFile("scripts/puzzlekit.lua")
local build = PuzzleBuilder(PuzzleRow($fault_level))
PuzzleFamilies.memory = function(row, level)
  local puzzle = build(row, level)
  if level == $fault_level then
    PairsToWin = PairsToWin + 1
  end
  return puzzle
end
PuzzleScreen($fault_level)
EOF
    assets=$prog/assets
    ;;
  element:*)
    # The level's scene file: its first object to search moved right, past the screen's edge.
    fault_copy "scenes/$fault_level/scene.xml"
    awk '!done && /<element / && /search_by="(image|description|both)"/ { sub(/xpos="[^"]*"/, "xpos=\"1100\""); done = 1 } { print }' \
      "$assets/scenes/$fault_level/scene.xml" >"$prog/assets/scenes/$fault_level/scene.xml"
    assets=$prog/assets
    ;;
  *) e2e_fail "unknown fault $PLAYTHROUGH_FAULT" ;;
esac

user_folder=$XDG_DATA_HOME/Quorvanta/vinzor-marquelle-pellund
# The saved value KEY of the current player: saved KEY
saved() { "$prefs_tool" "$E2E_PROGRAM" "$user_folder" "$1" | sed "s/^$1=//"; }
# Field N of a saved list "a;b;c;": field LIST N
field() { echo "$1" | cut -d';' -f"$2"; }

# The chapter element of level N saved as found (the scene player clicks it): chapter_element_saved N
chapter_element_saved() { [ "$(field "$(saved chapter_element_found_status)" "$1")" = true ]; }
SCENE_CHAPTER_ELEMENT=chapter_element_saved
# The chapter medals, chapters 1 to 5, as saved once shown in play ("<name>_ingame").
chapter_medals="_bob _away _bottle _badnewsboyz _award"

end_popup_ready() { e2e_end_popup_ready "$1" || e2e_end_popup_ready_bright "$1"; }
menu_or_comics() { e2e_menu_screen "$1" || e2e_comics "$1"; }
# The high-score table's local page: a first row, no page arrows.
hiscore_table() { [ "$(e2e_ink_width "$1" 390 226 680 258)" -gt 10 ] && ! e2e_near "$1" 322 199 E7A657; }
# The map with all 40 badges done, every face read at once.
all_done() {
  e2e_map "$1" || return 1
  # shellcheck disable=SC2046
  _faces=$(e2e_root_pixels "$E2E_OUT/$1.png" $(e2e_spots | awk '{ printf "%d,%d ", $1 - 10, $2 - 8 }') | tr ' ' '\n' | grep .)
  [ "$(echo "$_faces" | grep -c .)" -eq 40 ] && [ "$(echo "$_faces" | e2e_badge_far A0C55F)" -eq 0 ]
}

# The scenes' object points, worked out while the program starts and plays.
(trap - EXIT; SCENE_PREPARE_TAG=ahead scene_prepare $(seq "$first" "$last")) &
prepare_pid=$!
# A run that ends early takes the work with it.
trap 'kill "$prepare_pid" 2>/dev/null; e2e_stop' EXIT

# Skipping a puzzle takes the developer code (cheat mode on for the whole run).
cheat=
for n in $skip; do
  if [ "$n" -ge "$first" ] && [ "$n" -le "$last" ]; then
    cheat=$("$cheat_tool")
    [ -n "$cheat" ] || e2e_fail "no developer code on this computer: level $n's puzzle can't be skipped"
    cheat=--cheat=$cheat
    break
  fi
done

if [ "$first" -eq 1 ]; then
  e2e_start ${cheat:+"$cheat"} "$options"
  e2e_seed_logged
  e2e_new_player "Whole Game" 00 120
else
  # The player saved at the chapter's start: the earlier chapters completed by the chapter key.
  code=$("$cheat_tool")
  [ -n "$code" ] || e2e_fail "no developer code on this computer: chapter $first can't start from a saved player"
  case $first in 9) key=1 ;; 17) key=2 ;; 25) key=3 ;; 33) key=4 ;; *) e2e_fail "no chapter starts at level $first" ;; esac
  e2e_start "--cheat=$code" "$options"
  e2e_seed_logged
  e2e_new_player "Whole Game" 00 120
  e2e_click 504 232
  e2e_wait_shot 00-map 60 e2e_map
  prefix_done() { e2e_map "$1" && e2e_badge "$1" $((first - 1)) done && e2e_badge "$1" "$first" open current; }
  e2e_key_until 00-chapter-start 60 "$key" prefix_done
  e2e_quit
  e2e_check_log
  e2e_start ${cheat:+"$cheat"} "$options"
  e2e_seed_logged
  e2e_wait_shot 00-choose-player 120 e2e_new_player_screen
  e2e_key Return
  e2e_wait_shot 00-main-menu 60 e2e_menu_screen
fi
e2e_click 504 232
e2e_wait_shot 00-map 60 e2e_map
level=$first
while [ "$level" -le "$last" ]; do
  ll=$(printf '%02d' "$level")
  E2E_CONTEXT="level $level: "
  e2e_badge 00-map "$level" open current || e2e_fail "its badge isn't open on the map (00-map.png)"
  family=$(family_of "$level")
  class=$(class_of "$level")
  echo "level $level: scene, then $class ($family)"
  scene_play "$level" "$ll"
  cp "$E2E_OUT/$ll-scene.png" "$E2E_OUT/$ll-1-scene.png"

  row=$(solver_of "$family")
  if skipped "$level"; then
    echo "SKIPPED: level $level: its $family puzzle won by the developer key W, not solved"
    skipped_here="${skipped_here:-}$level "
    e2e_wait_shot "$ll-intro" 90 e2e_intro
    e2e_click 512 440
    e2e_move 1016 762
    e2e_wait_shot "$ll-2-puzzle" 30 e2e_puzzle_bar
    e2e_key w
    e2e_wait_shot "$ll-end-popup" 90 end_popup_ready
  elif [ -n "$row" ]; then
    set -- $row
    fn=$2 start=$3
    if [ "$start" = run ]; then
      e2e_wait_shot "$ll-intro" 90 e2e_intro
      e2e_click 512 440
      e2e_move 1016 762
      e2e_wait_shot "$ll-2-puzzle" 30 e2e_puzzle_bar
      "$fn" "$level"
    else
      "$fn" "$level" "$ll-solver"
      cp "$E2E_OUT/$ll-solver-start.png" "$E2E_OUT/$ll-2-puzzle.png" 2>/dev/null || e2e_shot "$ll-2-puzzle"
    fi
    e2e_wait_shot "$ll-end-popup" 90 end_popup_ready
  else
    # No solver for this family yet: the puzzle is the stand-in, won at once.
    e2e_wait_shot "$ll-end-popup" 60 end_popup_ready
    grep -qF "$class: not built yet" "$E2E_LOG" ||
      e2e_fail "the $family family has no solver here but $class is built"
    cp "$E2E_OUT/$ll-end-popup.png" "$E2E_OUT/$ll-2-puzzle.png"
  fi
  e2e_click 849 652
  e2e_move 1016 762
  # The comics come exactly after a chapter's first level and after the last.
  case $level in 1 | 9 | 17 | 25 | 33 | 40) want_comics=1 ;; *) want_comics=0 ;; esac
  e2e_wait_shot "$ll-after" 60 e2e_map_or_comics
  if e2e_comics "$ll-after"; then
    [ "$want_comics" -eq 1 ] || e2e_fail "comics after it ($ll-after.png)"
    # Page after page (Next, then Continue on the last); after level 40 the comics lead elsewhere.
    pages=0
    while e2e_comics "$ll-after"; do
      pages=$((pages + 1))
      [ "$pages" -le 12 ] || e2e_fail "the comics never end ($ll-after.png)"
      cp "$E2E_OUT/$ll-after.png" "$E2E_OUT/$ll-comics-$pages.png"
      if e2e_comics_last "$ll-after"; then e2e_click 860 710; else e2e_click 968 714; fi
      e2e_move 1016 762
      # After the final comics the game goes to the main menu.
      if [ "$level" -eq 40 ]; then e2e_wait_shot "$ll-after" 60 menu_or_comics; else e2e_wait_shot "$ll-after" 60 e2e_map_or_comics; fi
    done
  else
    [ "$want_comics" -eq 0 ] || e2e_fail "no comics after it ($ll-after.png)"
  fi
  [ "$level" -eq 40 ] && break
  next_open() { e2e_map "$1" && e2e_badge "$1" "$level" done && e2e_badge "$1" $((level + 1)) open current; }
  e2e_wait_shot 00-map 60 next_open
  status=$(saved level_status)
  points=$(saved level_points)
  [ "$(field "$status" "$level")" = complete ] || e2e_fail "saved as '$(field "$status" "$level")', not complete"
  [ "$(field "$status" $((level + 1)))" = available ] || e2e_fail "the next level saved as '$(field "$status" $((level + 1)))'"
  [ "$(field "$points" "$level")" -gt 0 ] 2>/dev/null || e2e_fail "no points saved ('$(field "$points" "$level")')"
  chapter_element_saved "$level" || e2e_fail "its chapter element isn't saved as found"
  # A chapter whose eight elements this run found has earned its medal.
  if [ $((level % 8)) -eq 0 ]; then
    medal=vinzor-marquelle-pellund$(echo $chapter_medals | cut -d' ' -f$((level / 8)))_ingame
    [ "$(saved "$medal")" = 1 ] || e2e_fail "the chapter's eight elements found, but its medal \"$medal\" is '$(saved "$medal")'"
  fi
  bad=$(e2e_log_errors)
  [ -z "$bad" ] || e2e_fail "the log has errors:
$bad"
  echo "level $level: done, $(field "$points" "$level") points"
  level=$((level + 1))
done
if [ "$last" -eq 40 ]; then
  # After the final comics: the main menu, its high-score table with the player's row, and the
  # map with every level done.
  E2E_CONTEXT="after the final comics: "
  e2e_wait_shot 41-main-menu 60 e2e_menu_screen
  [ "$(saved game_finished)" = 1 ] || e2e_fail "\"game_finished\" is '$(saved game_finished)', not 1"
  e2e_click_until 338 380 42-hiscores 60 hiscore_table
  e2e_click_until 142 714 42-main-menu 60 e2e_menu_screen
  e2e_click_until 504 232 43-map 60 e2e_map
  e2e_wait_shot 43-map 60 all_done
  status=$(saved level_status)
  [ "$(echo "$status" | tr ';' '\n' | grep -c '^complete$')" -eq 40 ] || e2e_fail "not every level saved complete: $status"
  [ "$(field "$(saved level_points)" 40)" -gt 0 ] 2>/dev/null || e2e_fail "no points saved for level 40"
  chapter_element_saved 40 || e2e_fail "level 40's chapter element isn't saved as found"
  if [ "$first" -le 33 ]; then
    [ "$(saved vinzor-marquelle-pellund_award_ingame)" = 1 ] || e2e_fail "chapter 5's medal isn't saved"
  fi
fi
e2e_quit
e2e_check_log
if [ -n "${skipped_here:-}" ]; then
  echo "ok: levels $first to $last (seed $E2E_SEED), but the puzzles of levels ${skipped_here% } SKIPPED (won by the developer key)"
else
  echo "ok: levels $first to $last (seed $E2E_SEED)"
fi

#!/bin/sh
# Level 1 played through with real clicks: the level map, the loading bar, the briefing, the
# image lesson over the scene (its three tips, the lesson's object clicked on the second), every
# card found by clicking the objects where the scene file puts them, a restart in the middle that
# resumes the objects already found, a hint with its lesson, a star found with its lesson and spent
# as a power-up, the special items' lesson near the end, the end transition, the swap to the
# level's puzzle, and on through its end pop-up and the chapter's comics to the map with level 2
# open.
# Without the shipped level 1 in the build the run fails.
#   level1.sh <program> <output folder>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
here=$(cd "$(dirname "$0")" && pwd)
e2e_init "$1" "$2"
e2e_seed E2E_SEED
assets=$(dirname "$E2E_PROGRAM")/assets

# The shipped level 1 is what this run proves: without it the run fails.
[ -f "$assets/scenes/1/scene.xml" ] || e2e_fail "no shipped level 1 in $assets (scenes/1/scene.xml)"
scene_dir=$assets/scenes/1

picture() { for ext in png jpg; do [ -e "$scene_dir/$1.$ext" ] && { echo "$scene_dir/$1.$ext"; return; }; done; }
# The objects to search, one line each: id, the point to click, then five points of the picture
# (its centre and four points around it; solvers/scene.sh) with the background's colour at each.
. "$here/solvers/scene.sh"
elements=$E2E_OUT/elements.txt
points=$E2E_OUT/points.txt
scene_element_points "$scene_dir" > "$points"
# The first container's picture is the scene's background: a found object shows it again.
background=$(picture "$(sed 's/</\n</g' "$scene_dir/scene.xml" | grep -m1 '^<element ' | sed 's/.*id="\([^"]*\)".*/\1/')")
while read -r id x y p1 p2 p3 p4 p5 <&3; do
  [ "$x" != none ] || e2e_fail "no picture for $id"
  _e2e_ask "pixels $background $p1 $p2 $p3 $p4 $p5"
  case $_e2e_reply in error*) e2e_fail "the background's pixels: $_e2e_reply" ;; esac
  echo "$id $x $y $p1 $p2 $p3 $p4 $p5 $_e2e_reply"
done 3< "$points" > "$elements"
count=$(wc -l < "$elements")
[ "$count" -ge 8 ] || e2e_fail "level 1 has $count objects to search"
# The map: its header, and its picture at two more points.
map() { e2e_map "$1" && e2e_near "$1" 30 260 482B19 && e2e_near "$1" 945 150 C1B6D0; }
# The word before the extra objects: a panel and a green button over the scene. The puzzle's intro
# looks alike, over the puzzle's bottom bar.
scene_end_popup() { ! after_scene "$1" && e2e_near "$1" 512 300 FFF3D6 && e2e_near "$1" 470 440 7AAA27; }
# The scene-clear banner: its picture over the whole scene (the tray and cards stay above it).
transition_pixel() { convert "$assets/backgrounds/scene_transition.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6; }
banner_a=$(transition_pixel 150 560)
banner_b=$(transition_pixel 485 550)
banner_c=$(transition_pixel 400 300)
banner() { e2e_near "$1" 150 560 "$banner_a" && e2e_near "$1" 485 550 "$banner_b" && e2e_near "$1" 400 300 "$banner_c"; }
# After the banner the scene fades to white, then the puzzle comes: a press then may land on it.
# The white is judged in the upper play area, where neither the scene nor the banner is white; the
# banner's houses at the bottom still show faintly as the puzzle comes. The power-up's flash, added
# white, whitens the wall there too but leaves the objects' darker colours: the white covers all but
# a hundredth of the band.
whiteout() {
  e2e_structured "$1" && e2e_near "$1" 100 120 FFFFFF && e2e_near "$1" 512 330 FFFFFF && e2e_near "$1" 400 300 FFFFFF || return 1
  set -- $(e2e_tinted "$1" 0 100 1024 330 240 255 240 255 240 255)
  [ "$1" -ge $((1024 * 230 * 99 / 100)) ]
}
scene_over() { banner "$1" || whiteout "$1" || after_scene "$1"; }
# Past the scene: the puzzle's bottom bar (bright or dimmed under its intro or end pop-up), or the
# end pop-up itself.
after_scene() { e2e_puzzle_bar "$1" || e2e_puzzle_dimmed "$1" || e2e_end_popup "$1"; }
# Found: on the scene (its tray shows), the background shows again at all five points of the object
# (a picture may be see-through at one of them, hardly at all five): found SHOT LINE-FIELDS...
found() {
  e2e_scene "$1" || return 1
  _shot=$E2E_OUT/$1.png
  shift
  set -- "$@"
  _got=$(e2e_root_pixels "$_shot" "$4" "$5" "$6" "$7" "$8")
  echo "$_got ${9} ${10} ${11} ${12} ${13}" | awk 'function d1(c) { return index("0123456789ABCDEF", toupper(c)) - 1 }
    function h(s, i) { return d1(substr(s, i, 1)) * 16 + d1(substr(s, i + 1, 1)) }
    { for (k = 1; k <= 5; k++) for (i = 1; i <= 5; i += 2) { d = h($k, i) - h($(k + 5), i); if (d > 24 || d < -24) exit 1 } }'
}

# Level 1's badge centre on the map, from the map's own table.
set -- $(e2e_spot 1)
level1_x=$1 level1_y=$2

open_level1() {
  e2e_click 504 232
  e2e_wait_shot "$1-level-map" 60 map
  # The bar fills while the scene loads; a short scene may be built before a shot catches it.
  e2e_click_until "$level1_x" "$level1_y" "$1-loading" 60 e2e_loading_or_briefing
  e2e_wait_shot "$1-briefing" 120 e2e_briefing
  e2e_click_until 650 522 "$1-scene" 60 e2e_scene_only
}

e2e_wait_shot_quiet() {
  _e2e_now
  _end=$((_e2e_reply + $2))
  while e2e_before "$_end"; do
    e2e_shot "$1"
    e2e_holds "$1" "$3" && return 0
    e2e_pause 0.1
  done
  return 1
}

# Polls for a find of the object of LINE-FIELDS: at least six shots and three seconds (a shot may
# take seconds on a loaded machine): seen LINE-FIELDS...
seen() {
  _end=$(($(date +%s) + 3))
  _n=0
  while [ "$_n" -lt 6 ] || [ "$(date +%s)" -lt "$_end" ]; do
    e2e_shot check
    found check "$@" && return 0
    _n=$((_n + 1))
    sleep 0.2
  done
  return 1
}

found_ids=$E2E_OUT/found.txt
: > "$found_ids"
finds=0
# (the lesson's object, found in the lesson, counts among the finds)
# Clicks every object not found yet once; a click that misses (an object not on the list yet)
# costs nothing but a second. Stops after `limit` finds or when the scene-clear banner shows.
play() {
  limit=$1
  # The list comes in on descriptor 3: the tools in the loop read their standard input.
  while read -r line <&3; do
    set -- $line
    id=$1 x=$2 y=$3
    grep -qx "$id" "$found_ids" && continue
    [ "$finds" -ge "$limit" ] && return 0
    # No click once the scene is over: it would land on the puzzle's intro.
    e2e_shot pre-click
    if e2e_holds pre-click scene_over; then return 0; fi
    # With four objects left the special items' lesson opens over the scene: its tip, then Let's play.
    if tip_with_button pre-click; then
      cp "$E2E_OUT/pre-click.png" "$E2E_OUT/09-special-lesson.png"
      e2e_click_until 899 226 09-special-lesson-done 20 no_tip
    fi
    e2e_click "$x" "$y"
    e2e_move 1016 762  # the game's own pointer would cover the object's centre
    # A find grows, fades and is gone within a second of scene time; a miss leaves the object.
    hit=0
    if seen $line; then hit=1; fi
    if [ "$hit" -eq 0 ] && e2e_holds check scene_end_popup; then
      e2e_shot 09-extra-objects
      e2e_click 474 440
      e2e_move 1016 762
      if seen $line; then hit=1; fi
    fi
    if [ "$hit" -eq 1 ]; then
      echo "$id" >> "$found_ids"
      finds=$((finds + 1))
      [ "$finds" -eq 1 ] && cp "$E2E_OUT/check.png" "$E2E_OUT/06-first-find.png"
      # The scene as the previous find left it: once the scene is clear, the picture before the
      # last find.
      [ -f "$E2E_OUT/after-find.png" ] && cp "$E2E_OUT/after-find.png" "$E2E_OUT/08-before-last-find.png"
      cp "$E2E_OUT/check.png" "$E2E_OUT/after-find.png"
    fi
    # The banner may pass between two shots: the white and the puzzle after it end the passes as well.
    e2e_holds check scene_over && return 0
  done 3< "$elements"
}

# The image lesson's panel at the top right (560, 96) with its text, and its button (816, 194, 166
# x 64) on tips 1 and 3; tip 2 has none: it waits for the lesson's object to be clicked in the scene.
asset_pixel() { convert "$assets/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
tip_panel=$(asset_pixel backgrounds/panel_message_window 60 140)
tip_button=$(asset_pixel buttons/small_up 14 32)
tip_shown() { e2e_near "$1" 620 236 "$tip_panel" && e2e_text_in "$1" 650 120 970 190 100; }
tip_with_button() { tip_shown "$1" && e2e_near "$1" 830 226 "$tip_button"; }
tip_waiting() { tip_shown "$1" && ! e2e_near "$1" 830 226 "$tip_button"; }
no_tip() { e2e_scene "$1" && ! tip_shown "$1"; }
lesson_line=$(grep '^in_0357 ' "$elements") || e2e_fail "level 1 has no lesson object in_0357"

e2e_start "options=seed=$E2E_SEED"
e2e_seed_logged
e2e_new_player "Scene Tester" 01 60
open_level1 02
# The lesson opens once the briefing has gone: tip 1, Next, tip 2 with the object lit up, the
# object clicked, tip 3 over the found object, and the lesson closed with its button.
# (A late click on the briefing may already have moved the lesson on to tip 2.)
e2e_wait_shot 03-lesson-tip1 30 tip_shown
if tip_with_button 03-lesson-tip1; then
  e2e_click_until 899 226 03-lesson-tip2 20 tip_waiting
else
  cp "$E2E_OUT/03-lesson-tip1.png" "$E2E_OUT/03-lesson-tip2.png"
fi
# One click on the object; a second only if the first was not taken (the object still there: a
# click more would close tip 3).
set -- $lesson_line
e2e_click "$2" "$3"
e2e_move 1016 762
lesson_taken() { tip_with_button "$1" || found "$1" $lesson_line; }
if ! e2e_wait_shot_quiet 03-lesson-tip3 40 lesson_taken; then
  e2e_click "$2" "$3"
  e2e_move 1016 762
fi
e2e_wait_shot 03-lesson-tip3 40 tip_with_button
# The found object fades out with its sparkles: on a loaded machine under the sanitisers that takes
# many seconds.
lesson_found() { tip_with_button "$1" && found "$1" $lesson_line; }
e2e_wait_shot 03-lesson-found 30 lesson_found
echo in_0357 >> "$found_ids"
finds=1
e2e_click_until 899 226 04-lesson-done 20 no_tip
# The first cards rise before presses count: a refused press is no miss, the next pass tries again.
for pass in 1 2 3 4 5; do
  play 3
  [ "$finds" -ge 3 ] && break
done
[ "$finds" -eq 3 ] || e2e_fail "5 passes over the listed objects found $finds"

# A restart in the middle: the close request saves the level; level 1 resumes its finds.
e2e_quit
e2e_check_log
e2e_start "options=seed=$E2E_SEED"
e2e_seed_logged
e2e_wait_shot 10-choose-player 240 e2e_new_player_screen
e2e_key Return
e2e_wait_shot 11-main-menu 30 e2e_menu_screen
open_level1 12
while read -r id <&3; do
  found 12-scene $(grep "^$id " "$elements") || e2e_fail "$id, found before the restart, is back (12-scene.png)"
done 3< "$found_ids"

# The hint (its button at 866, 660, 80 x 80): the button goes while the hint recharges, a card sways
# and sparkles gather round its object. The pointer leaves the button so its hover look can't count.
hint_x=906 hint_y=700
hint_look=$(e2e_pixel 12-scene $hint_x $hint_y)
hint_used() { ! e2e_near "$1" $hint_x $hint_y "$hint_look" && e2e_scene "$1"; }
# The first hint comes with its lesson (the button framed); the hint follows once it closes.
e2e_click $hint_x $hint_y
e2e_move 512 200
e2e_wait_shot 13-hint-lesson 30 tip_with_button
e2e_click_until 899 226 13-hint 30 hint_used
# A star found stores a power-up; the power-up button (936, 4) spends it: the distracters stop for
# a minute and the countdown shows on its clock at the top left.
# The star clicked is the first whose centre shows on top of the scene (another object may lie over
# a star); once found, its colour has gone from there.
_e2e_ask "size $(picture star)"
# shellcheck disable=SC2086
set -- $_e2e_reply
star_w=$1 star_h=$2
star_look=$(e2e_root_pixels "$(picture star)" "$((star_w / 2)),$((star_h / 2))" | tr -d ' ')
star_x= star_y=
for star in $(sed 's/</\n</g' "$scene_dir/scene.xml" | grep '^<star ' |
    sed 's/.*xpos="\([^"]*\)".*ypos="\([^"]*\)".*/\1,\2/'); do
  x=$((${star%,*} + star_w / 2)) y=$((${star#*,} + star_h / 2))
  if e2e_near 12-scene "$x" "$y" "$star_look"; then star_x=$x star_y=$y; break; fi
done
[ -n "$star_x" ] || e2e_fail "no star of the scene shows on top in 12-scene.png"
star_found() { e2e_scene "$1" && ! e2e_near "$1" "$star_x" "$star_y" "$star_look"; }
# One click; more only while the star is still there (a click more moves its lesson on).
e2e_click "$star_x" "$star_y"
e2e_move 1016 762
e2e_wait_shot_quiet 14-star 30 star_found || e2e_click_until "$star_x" "$star_y" 14-star 20 star_found
# The first star brings the stars lesson: the stars row, then the power-up button. Tip 2's frame
# lies round the power-up button: left of it (928, 40) and below it (976, 92), where the scene
# showed its own colours before.
frame_a=$(e2e_pixel 12-scene 928 40)
frame_b=$(e2e_pixel 12-scene 976 92)
stars_tip2() { tip_with_button "$1" && ! { e2e_near "$1" 928 40 "$frame_a" && e2e_near "$1" 976 92 "$frame_b"; }; }
e2e_wait_shot 14-stars-lesson 20 tip_with_button
if stars_tip2 14-stars-lesson; then
  cp "$E2E_OUT/14-stars-lesson.png" "$E2E_OUT/14-stars-lesson-powerup.png"
else
  e2e_click_until 899 226 14-stars-lesson-powerup 20 stars_tip2
fi
e2e_click_until 899 226 14-stars-lesson-done 20 no_tip
countdown() { e2e_near "$1" 36 12 5D412F && e2e_text_in "$1" 64 14 164 54 20; }
countdown_gone() { e2e_scene "$1" && ! countdown "$1"; }
e2e_holds 14-star countdown_gone || e2e_fail "the countdown's clock before the power-up (14-star.png)"
e2e_click 976 44
e2e_move 512 200
e2e_wait_shot 15-powerup 30 countdown
# The power-up's stop flashes the scene white for two seconds; the scene's checks after it (the
# banner, the white before the puzzle, the end pop-up) read its own colours, so the play goes on once
# the flash has faded: the upper play area white in under a third of it again.
unflashed() {
  e2e_scene "$1" || return 1
  set -- $(e2e_tinted "$1" 0 100 1024 330 240 255 240 255 240 255)
  [ "$1" -lt $((1024 * 230 * 3 / 10)) ]
}
e2e_wait_shot 15-powerup-faded 30 unflashed

for pass in 1 2 3 4 5; do
  play 1000
  e2e_holds check scene_over && break
done
# The banner shows for a moment only: a fast machine may be on the puzzle (its bottom bar, bright or
# dimmed under the intro or the end pop-up) before a shot catches it.
banner_or_after() { banner "$1" || after_scene "$1"; }
if e2e_holds check banner; then
  cp "$E2E_OUT/check.png" "$E2E_OUT/16-scene-clear.png"
else
  e2e_wait_shot 16-scene-clear 20 banner_or_after
fi
echo "found $finds objects"
[ -f "$E2E_OUT/09-special-lesson.png" ] || e2e_fail "the special items' lesson never showed"
[ -f "$E2E_OUT/08-before-last-find.png" ] || e2e_fail "no picture of the scene before its last find"

# The puzzle's screen replaces the scene: its intro, then the memory puzzle played by its solver;
# the end pop-up follows, then the first chapter's comics and the map with level 2 open.
# (The result panel in place, and its last row with Continue revealed: as in puzzle.sh.)
[ -f "$assets/scripts/puzzle_1.lua" ] || e2e_fail "no scripts/puzzle_1.lua to swap to"
e2e_wait_shot 17-puzzle-intro 60 e2e_intro
e2e_click 512 440
e2e_move 1016 762
e2e_wait_shot 17-puzzle 30 e2e_memory_board
. "$here/solvers/memory.sh"
memory_solve 1 17-puzzle
e2e_wait_shot 17-end-popup 60 e2e_end_popup_ready
e2e_click 849 652
e2e_wait_shot 18-comics 30 e2e_chapter1_comics_first
e2e_click 968 714
e2e_wait_shot 19-comics-last 20 e2e_chapter1_comics_last
e2e_click 860 710
e2e_wait_shot 20-map-level2-open 30 e2e_map_level2_open
e2e_quit
e2e_check_log
echo "ok"

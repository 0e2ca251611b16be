# The scene player: plays a level's hidden-object scene through real clicks, from the level's
# badge on the map to the swap to its puzzle. Where each object lies comes from the level's scene
# file in the program's assets ("scenes/N/scene.xml" and the objects' pictures); which objects the
# card bar asks for comes from the game's own state: started with the setting "scenelog" (options=
# scenelog=1) the game logs "Scene N: cards ID..." at each change of the cards that may be found.
# Source it after lib.sh, with the program started on the level map:
#   . "$(dirname "$0")/solvers/scene.sh"
#   scene_play LEVEL [SHOT_PREFIX]
# It clicks the level's badge, waits for the loading bar or the briefing, starts the scene, finds
# every card (the first scene's tutorial object first, as the game asks), answers the word before
# the extra objects, and returns once the scene has ended (its cards line empty) and the screen has
# left it. Shots: PREFIX-scene (the scene as the play starts) and PREFIX-last (before the last
# find). A scene that can't be played fails naming its level: an object outside the screen, one
# whose presses are never taken, a scene that never ends. With SCENE_CHAPTER_ELEMENT set to a
# command (given the level, true once the game holds the level's chapter element found), the
# scene's chapter element is clicked too, after the first find, until the command holds; a scene
# ending without it fails. A run that opens the scene its own way calls scene_find_all LEVEL
# PREFIX FINDS once the scene shows (scene_points LEVEL gives it the objects' points first). Its
# own variables start with _sc_.

# Every object to search of scene folder DIR, one line each: id, the point to click, and five
# points of the picture (its centre and four around it): scene_element_points DIR [chapterelement]
# The click goes to the first of the five where the picture is opaque (a press on a see-through
# pixel of an object is a miss) and no button of the scene screen lies over the scene (a press
# there is the button's). With "chapterelement", the scene's chapter element instead. The work is
# scenepoints.py's, beside this file (SCENE_SOLVER_DIR when set), one process for a whole scene.
# The scene screen's windows over the play area, "left,top,right,bottom" each (sceneviewer.lua):
# the power-up button (80 x 80 at 936,4) and the expert time's bar (360 x 48 at 332,2).
SCENE_OVER=${SCENE_OVER:-936,4,1016,84 332,2,692,50}
scene_element_points() {
  /usr/bin/python3 "${SCENE_SOLVER_DIR:-$(dirname "$0")/solvers}/scenepoints.py" "$1" "$SCENE_OVER" "${2:-}" ||
    e2e_fail "scene player: no points for the objects of $1"
}

# Where presses reach the scene: above the tray (the game's kTrayTop), inside the screen.
SCENE_PLAY_BOTTOM=${SCENE_PLAY_BOTTOM:-634}

# The last cards line of scene N in the log (without its head), or "none" before the first.
scene_cards() {
  _sc_line=$(grep -a "Scene $1: cards" "$E2E_LOG" 2>/dev/null | tail -n 1)
  if [ -z "$_sc_line" ]; then echo none; else echo "${_sc_line#*: cards}"; fi
}
scene_cards_count() { grep -ac "Scene $1: cards" "$E2E_LOG" 2>/dev/null; }

# The word before the extra objects, with its OK button.
# The puzzle's intro looks alike, over the puzzle's bottom bar (bright or dimmed).
scene_end_word() {
  ! e2e_near "$1" 20 700 825622 && ! e2e_near "$1" 20 700 402912 &&
    e2e_near "$1" 340 270 FEF9EF && { e2e_near "$1" 430 446 88B539 || e2e_near "$1" 430 446 7AAA27; }
}

# Clicks the level's badge at X Y until the loading bar or the briefing shows. The press is made
# again only when the map has stayed 10 s (the map takes no press for a moment after it shows),
# and only from a shot taken with the pointer already on the badge that still shows the map: a
# press after the map has gone would land on the briefing's buttons and close it. scene_open X Y NAME
scene_open() {
  _sc_end=$(($(date +%s) + 90))
  e2e_click "$1" "$2"
  e2e_move 1016 762
  _sc_next=$(($(date +%s) + 10))
  while :; do
    e2e_shot "$3"
    e2e_loading_or_briefing "$3" && return 0
    [ "$(date +%s)" -lt "$_sc_end" ] || e2e_fail "$3: no loading bar or briefing after clicks at $1,$2 ($E2E_OUT/$3.png)"
    if [ "$(date +%s)" -ge "$_sc_next" ] && e2e_near "$3" 300 30 EDA692; then
      e2e_move "$1" "$2"
      e2e_shot "$3"
      e2e_near "$3" 300 30 EDA692 && { timeout 10 xdotool click 1 || e2e_fail "xdotool click"; }
      e2e_move 1016 762
      _sc_next=$(($(date +%s) + 10))
    fi
    sleep 0.2
  done
}

# Waits up to SECONDS for the cards line of scene N to differ from TEXT: scene_cards_change N TEXT SECONDS
scene_cards_change() {
  _sc_until=$(($(date +%s) + $3))
  while :; do
    [ "$(scene_cards "$1")" != "$2" ] && return 0
    [ "$(date +%s)" -lt "$_sc_until" ] || return 1
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended during its scene"
    sleep 0.1
  done
}

# Works out the objects' points of the levels given into OUT/points-N.txt, ahead of their play (a
# run may do so in the background, with SCENE_PREPARE_TAG naming its own files): scene_prepare LEVEL...
scene_prepare() {
  for _sc_n in "$@"; do
    [ -f "$E2E_OUT/points-$_sc_n.txt" ] && continue
    _sc_tmp=$E2E_OUT/.points-$_sc_n.${SCENE_PREPARE_TAG:-main}
    scene_element_points "$(dirname "$E2E_PROGRAM")/assets/scenes/$_sc_n" >"$_sc_tmp"
    scene_element_points "$(dirname "$E2E_PROGRAM")/assets/scenes/$_sc_n" chapterelement >>"$_sc_tmp"
    mv "$_sc_tmp" "$E2E_OUT/points-$_sc_n.txt"
  done
}

# The objects' points of level N in _sc_points (worked out now unless scene_prepare did), each
# object the cards may ask for inside the screen and above the tray, where presses reach it; sets
# E2E_CONTEXT to name the level: scene_points N
scene_points() {
  _sc_level=$1
  E2E_CONTEXT="level $_sc_level: "
  _sc_scene=$(dirname "$E2E_PROGRAM")/assets/scenes/$_sc_level
  [ -f "$_sc_scene/scene.xml" ] || e2e_fail "no scene file in $_sc_scene"
  _sc_points=$E2E_OUT/points-$_sc_level.txt
  [ -f "$_sc_points" ] || scene_prepare "$_sc_level"
  _sc_out=$(awk -v b="$SCENE_PLAY_BOTTOM" '$2 == "none" || $2 < 0 || $3 < 0 || $2 >= 1024 || $3 >= b { print $1 " at " $2 "," $3 }' "$_sc_points")
  [ -z "$_sc_out" ] || e2e_fail "objects outside the screen: $(echo "$_sc_out" | tr '\n' ';')"
}

scene_play() {
  scene_points "$1"
  _sc_prefix=${2:-scene$1}
  set -- $(e2e_spot "$_sc_level")
  scene_open "$1" "$2" "$_sc_prefix-loading"
  e2e_wait_shot "$_sc_prefix-briefing" 120 e2e_briefing
  e2e_click_until 650 522 "$_sc_prefix-scene" 60 e2e_scene_only
  scene_cards_change "$_sc_level" none 30 || e2e_fail "no cards logged (is the setting scenelog on?)"
  scene_find_all "$_sc_level" "$_sc_prefix" 0
}

# The scene of level N on the screen, its cards logged: every card found (FINDS of them already),
# the chapter element with SCENE_CHAPTER_ELEMENT, the word before the extra objects answered, until
# the screen leaves the scene: scene_find_all N PREFIX FINDS
scene_find_all() {
  scene_points "$1"
  _sc_prefix=$2
  _sc_tries=0 _sc_last= _sc_finds=$3 _sc_chapter=0
  while :; do
    _sc_cards=$(scene_cards "$_sc_level")
    set -- $_sc_cards
    [ $# -eq 0 ] && break
    # The chapter element, once a card has been found (a lesson takes no other click before).
    if [ -n "${SCENE_CHAPTER_ELEMENT:-}" ] && [ "$_sc_finds" -ge 1 ] && [ "$_sc_chapter" -lt 8 ] &&
      ! "$SCENE_CHAPTER_ELEMENT" "$_sc_level"; then
      set -- $(grep "^chapterelement " "$_sc_points")
      [ $# -ge 3 ] && [ "$2" != none ] || e2e_fail "no chapter element with a picture in the scene file"
      e2e_click "$2" "$3"
      e2e_move 1016 762
      _sc_chapter=$((_sc_chapter + 1))
      set -- $_sc_cards
    fi
    _sc_id=$1
    [ "$_sc_id" = "$_sc_last" ] || _sc_tries=0
    _sc_last=$_sc_id
    [ $# -eq 1 ] && [ "$_sc_tries" -eq 0 ] && e2e_shot "$_sc_prefix-last"
    set -- $(grep "^$_sc_id " "$_sc_points")
    [ $# -ge 3 ] && [ "$2" != none ] || e2e_fail "the card $_sc_id has no object with a picture in the scene file"
    e2e_click "$2" "$3"
    e2e_move 1016 762  # the game's pointer would cover the object
    if scene_cards_change "$_sc_level" "$_sc_cards" 3; then
      _sc_finds=$((_sc_finds + 1))
      continue
    fi
    # Not taken: a screen over the scene (the word before the extra objects), the presses still
    # refused as the cards rise, or an object that never takes a press.
    _sc_tries=$((_sc_tries + 1))
    e2e_shot "$_sc_prefix-refused"
    if scene_end_word "$_sc_prefix-refused"; then
      e2e_click 512 446
      e2e_move 1016 762
      _sc_tries=0
      continue
    fi
    [ "$_sc_tries" -lt 6 ] || e2e_fail "the object $_sc_id at $2,$3 never took a press ($E2E_OUT/$_sc_prefix-refused.png; the game's last word on it: $(grep -a "Scene $_sc_level: press at $2,$3," "$E2E_LOG" | tail -n 1 | sed 's/.*nothing found/nothing found/'))"
  done
  if [ -n "${SCENE_CHAPTER_ELEMENT:-}" ] && ! "$SCENE_CHAPTER_ELEMENT" "$_sc_level"; then
    e2e_fail "the chapter element at $(grep "^chapterelement " "$_sc_points" | cut -d' ' -f2,3 | tr ' ' ,) was never taken"
  fi
  # The scene ends: its banner, then the puzzle's screen in its place.
  _sc_until=$(($(date +%s) + 90))
  while :; do
    e2e_shot "$_sc_prefix-after"
    e2e_scene "$_sc_prefix-after" || return 0
    [ "$(date +%s)" -lt "$_sc_until" ] || e2e_fail "the scene never gave way to its puzzle ($E2E_OUT/$_sc_prefix-after.png)"
    sleep 0.2
  done
}

#!/bin/sh
# An eager player: a new player plays levels 1 to 4 and, while each search lesson (the picture
# lesson of level 1, the description lesson of level 2, the silhouette lesson of level 4) waits for
# its lit object, presses the other objects on the cards ten times first: the first press moves the
# lesson from its first tip to the one that waits, each other press must be neither a find nor a
# wrong click (the log's "on another object, the lesson shows its own"), and no penalty may come
# (no "(penalty)" in the log, the waiting tip still over the scene after the presses); three presses
# on the waiting tip's text are the lesson's (the log's "on the lesson's tip"), never the scene's. Then the
# lesson's object, the rest of the scene (solvers/scene.sh) and the puzzle by its family's solver
# (solvers/families.sh); every level must end won, the map showing its badge done and the next open.
#   eager.sh <program> <output folder>
# Environment: E2E_SEED (the seed of the game's draws; drawn when not given, printed first).
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
here=$(cd "$(dirname "$0")" && pwd)
e2e_init "$1" "$2"
e2e_seed E2E_SEED
last=4
. "$here/solvers/scene.sh"
. "$here/solvers/families.sh"

# The lesson's panel (436 x 166) where the game logs it ("lesson tips at X,Y"), off the lesson's
# object: its text, its button (+256, +98) on the tips that don't wait; the tip that waits for the
# lit object has none. tip_at LEVEL sets px, py from the log.
assets=$(e2e_assets)
asset_pixel() { convert "$assets/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
tip_panel=$(asset_pixel backgrounds/panel_message_window 60 140)
tip_button=$(asset_pixel buttons/small_up 14 32)
tip_at() {
  set -- $(grep -a "Scene $1: lesson tips at " "$E2E_LOG" | tail -n 1 | sed 's/.*lesson tips at \([0-9]*\),\([0-9]*\) .*/\1 \2/')
  [ $# -eq 2 ] || e2e_fail "the lesson's tips were not logged"
  px=$1 py=$2
}
tip_shown() { e2e_near "$1" $((px + 60)) $((py + 140)) "$tip_panel" && e2e_text_in "$1" $((px + 90)) $((py + 24)) $((px + 410)) $((py + 94)) 100; }
tip_waiting() { e2e_scene "$1" && tip_shown "$1" && ! e2e_near "$1" $((px + 270)) $((py + 130)) "$tip_button"; }

(trap - EXIT; SCENE_PREPARE_TAG=ahead scene_prepare $(seq 1 "$last")) &
prepare_pid=$!
trap 'kill "$prepare_pid" 2>/dev/null; e2e_stop' EXIT

e2e_start "options=scenelog=1&puzzlelog=1&seed=$E2E_SEED"
e2e_seed_logged
e2e_new_player "Eager" 00 120
e2e_press_at_once 504 232 00-menu 60 e2e_menu_screen e2e_map

level=1
while [ "$level" -le "$last" ]; do
  e2e_level_start "$level"
  scene_cards_change "$level" none 30 || e2e_fail "no cards logged"
  finds=0
  object=$(e2e_lesson_object "$level")
  if [ -n "$object" ]; then
    e2e_wait_log "Scene $level: lesson $(e2e_lesson_name "$level") opens" 60
    e2e_wait_log "Scene $level: lesson tips at " 30
    tip_at "$level"
    e2e_wait_shot "$ll-lesson" 30 tip_shown
    # The other objects on the cards, each where a press reaches the scene beside the lesson's
    # panel (and 10 pixels round it).
    others=
    for id in $(scene_cards "$level"); do
      [ "$id" = "$object" ] && continue
      set -- $(grep "^$id " "$_sc_points")
      [ $# -ge 3 ] || continue
      [ "$2" -ge $((px - 10)) ] && [ "$2" -le $((px + 446)) ] && [ "$3" -ge $((py - 10)) ] && [ "$3" -le $((py + 176)) ] && continue
      others="$others $2,$3"
    done
    set -- $others
    [ $# -ge 2 ] || e2e_fail "fewer than two other objects on the cards: $(scene_cards "$level")"
    shown_before=$(e2e_log_lines "Scene $level: press at")
    presses=0
    while [ "$presses" -lt 10 ]; do
      for at in $others; do
        [ "$presses" -lt 10 ] || break
        e2e_click "${at%,*}" "${at#*,}"
        presses=$((presses + 1))
        e2e_pause 0.3
      done
    done
    e2e_move 1016 762
    # The first press moved the lesson on from its first tip; the nine after it the scene saw.
    e2e_wait_log_more "Scene $level: press at" $((shown_before + 8)) 60 ||
      e2e_fail "the scene saw $(($(e2e_log_lines "Scene $level: press at") - shown_before)) of the presses on other objects"
    e2e_wait_shot "$ll-lesson-others" 30 tip_waiting
    wrong=$(grep -a "Scene $level: press at" "$E2E_LOG" | tail -n +$((shown_before + 1)) |
      grep -v "on another object, the lesson shows its own" | tail -n 1)
    [ -z "$wrong" ] || e2e_fail "a press on another object was not taken as one: $wrong"
    ! grep -aq "(penalty)" "$E2E_LOG" || e2e_fail "the presses on other objects brought the penalty: $(grep -a "(penalty)" "$E2E_LOG" | head -n 1)"
    echo "level $level: ten presses on other objects during the lesson, no wrong click"
    # Three presses on the waiting tip's text, as its first tip taught: the lesson's, no wrong click.
    on_tip=$(e2e_log_lines "Scene $level: press at")
    for i in 1 2 3; do
      e2e_click $((px + 250)) $((py + 60))
      e2e_pause 0.3
    done
    e2e_move 1016 762
    e2e_wait_log_more "Scene $level: press at" $((on_tip + 2)) 60 ||
      e2e_fail "the game saw $(($(e2e_log_lines "Scene $level: press at") - on_tip)) of the presses on the lesson's tip"
    wrong=$(grep -a "Scene $level: press at" "$E2E_LOG" | tail -n +$((on_tip + 1)) | grep -v "on the lesson's tip" | tail -n 1)
    [ -z "$wrong" ] || e2e_fail "a press on the lesson's tip went to the scene: $wrong"
    e2e_wait_shot "$ll-lesson-tip" 30 tip_waiting
    echo "level $level: three presses on the waiting tip, the lesson's"
    # The lesson's lit object, again until the scene takes it.
    set -- $(grep "^$object " "$_sc_points")
    [ $# -ge 3 ] || e2e_fail "no point for the lesson's object $object"
    cards=$(scene_cards "$level")
    tries=0
    until scene_cards_change "$level" "$cards" 3; do
      tries=$((tries + 1))
      [ "$tries" -le 5 ] || e2e_fail "the lesson's object $object at $2,$3 never taken"
      e2e_click "$2" "$3"
      e2e_move 1016 762
    done
    finds=1
  fi
  scene_find_all "$level" "$ll" "$finds"
  e2e_level_end "$level"
  level=$((level + 1))
done
! grep -aq "(penalty)" "$E2E_LOG" || e2e_fail "a penalty came: $(grep -a "(penalty)" "$E2E_LOG" | head -n 1)"
e2e_quit
e2e_check_log
echo "ok: levels 1 to $last, ten presses on other objects in each search lesson, no penalty (seed $E2E_SEED)"

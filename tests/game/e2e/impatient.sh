#!/bin/sh
# An impatient player: a new player plays levels 1 to 7, pressing the moment anything shows. Levels
# 1, 2 and 4 open with the find-by-image, by-description and by-silhouette lessons; the seven
# puzzles are one level of each family (memory, spot the difference, swap, codes, photo-shot,
# adventure, guess-who). Pressed at once: Play on the menu, the level's badge on the map, the
# briefing's Let's go, the first card's object at the scene's first frame (on levels 1, 2 and 4 the
# lesson's object, before the lesson opens: the test switch latetask holds the lessons' timer 20 s,
# as a busy computer held it), again every 0.3 s until the scene takes it, the intro's Start, the
# end pop-up's Continue and the comics' pages; a press the screen didn't take is made again while
# the screen still shows. The rest of each scene is the scene player's (solvers/scene.sh), each
# puzzle its family's solver (solvers/families.sh). Every level must still end won: after level 1
# the first chapter's comics, after each level the map with its badge done and the next one open.
#   impatient.sh <program> <output folder>
# Environment: E2E_SEED (the seed of the game's draws; drawn when not given, printed first),
# IMPATIENT_LAST (the last level played, default 7).
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
here=$(cd "$(dirname "$0")" && pwd)
e2e_init "$1" "$2"
e2e_seed E2E_SEED
last=${IMPATIENT_LAST:-7}
. "$here/solvers/scene.sh"
. "$here/solvers/families.sh"


# The scenes' object points, worked out while the program starts and plays.
(trap - EXIT; SCENE_PREPARE_TAG=ahead scene_prepare $(seq 1 "$last")) &
prepare_pid=$!
trap 'kill "$prepare_pid" 2>/dev/null; e2e_stop' EXIT

e2e_start "options=scenelog=1&puzzlelog=1&seed=$E2E_SEED&latetask=test_find_person_tutorial:20000"
e2e_seed_logged
e2e_new_player "Impatient" 00 120
e2e_press_at_once 504 232 00-menu 60 e2e_menu_screen e2e_map

level=1
while [ "$level" -le "$last" ]; do
  e2e_level_start "$level"
  # The first card's object at the scene's first frame, again until the scene takes it.
  first=$(e2e_lesson_object "$level")
  if [ -z "$first" ]; then
    scene_cards_change "$level" none 30 || e2e_fail "no cards logged"
    set -- $(scene_cards "$level")
    first=$1
  fi
  set -- $(grep "^$first " "$_sc_points")
  [ $# -ge 3 ] || e2e_fail "no point for the object $first"
  presses=0
  while :; do
    # shellcheck disable=SC2046
    timeout 10 xdotool mousemove $(e2e_at "$2" "$3") click 1 || e2e_fail "xdotool click"
    presses=$((presses + 1))
    e2e_pause 0.3
    case " $(scene_cards "$level") " in " none " | *" $first "*) ;; *) break ;; esac
    [ "$presses" -lt 100 ] || e2e_fail "the first card $first at $2,$3 never taken: $(grep -a "Scene $level: press at" "$E2E_LOG" | tail -n 1)"
  done
  e2e_move 1016 762
  echo "level $level: the first card $first taken at the press $presses"
  e2e_shot "$ll-scene"
  scene_find_all "$level" "$ll" 1
  # Taken before its lesson could open (latetask held the lesson's first call 20 s), the object
  # completed the lesson: it never opened.
  if [ "$first" = "$(e2e_lesson_object "$level")" ] && grep -a "Scene $level: lesson kSearchBy" "$E2E_LOG"; then
    e2e_fail "level $level: the lesson opened though its object was taken first"
  fi
  e2e_level_end "$level"
  level=$((level + 1))
done
e2e_quit
e2e_check_log
echo "ok: levels 1 to $last, every press at once (seed $E2E_SEED)"

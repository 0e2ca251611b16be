#!/bin/sh
# A first play of level 3 with its briefing left open for 10 s: with the developer code, "5" on the
# map completes every level, and level 3 chosen on the map opens its scene with its briefing. While
# the briefing is up no lesson opens over it (the expert bar's lesson is due 5 s into the level) and
# the scene's time stands; once "Let's go!" closes it the scene starts at scene time 0 and the
# lesson, long due, opens over the scene. The log (setting "scenelog") must say so, and stay
# clean.
#   scenebriefing.sh <program> <output folder> <e2e_cheatcode tool>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
e2e_seed E2E_SEED
. "$(dirname "$0")/solvers/scene.sh"

e2e_family_start "$("$3")" "scenelog=1&seed=$E2E_SEED" Ann 5
e2e_seed_logged
set -- $(e2e_spot 3)
scene_open "$1" "$2" 04-loading
e2e_wait_shot 05-briefing 120 e2e_briefing
# Ten seconds with the briefing up: every look finds the briefing and no lesson in the log.
_end=$(($(date +%s) + 10))
while [ "$(date +%s)" -lt "$_end" ]; do
  ! grep -aq "Scene 3: lesson" "$E2E_LOG" || e2e_fail "a lesson opened over the briefing: $(grep -a 'Scene 3: lesson' "$E2E_LOG")"
  ! grep -aq "Scene 3: first tick" "$E2E_LOG" || e2e_fail "the scene ran under the briefing"
  e2e_shot 06-briefing-held
  e2e_briefing 06-briefing-held || e2e_fail "the briefing went by itself ($E2E_OUT/06-briefing-held.png)"
  sleep 0.5
done
# One press on "Let's go!" (the briefing has long settled): a second would close the lesson.
e2e_click 650 522
e2e_move 1016 762
e2e_wait_shot 07-scene 60 e2e_scene_only
e2e_wait_log "Scene 3: first tick at scene time 0 ms" 30
e2e_wait_log "Scene 3: lesson kExpertBarTut opens" 30
# The lesson's tip over the scene, at the top right.
lesson_tip() { e2e_near "$1" 975 115 FDF9EE && e2e_near "$1" 640 110 FDF9F0 && e2e_structured "$1"; }
e2e_wait_shot 08-lesson 30 lesson_tip
e2e_check_log
e2e_quit

#!/bin/sh
# A distracter clicked in a shipped scene: level 11's cook, in a copy of the program whose scene
# file keeps the cook long and in place (it comes 30 s into the scene, rises over 80 s and sinks
# over 80 s more, standing still), opened from the map after the developer code's "5". The cook is
# found as what differs from a shot of the scene taken before it came, clicked on one of its own
# pixels, and must be gone within 20 s where it would otherwise stay in view 35 s more (on a busy
# machine shots take seconds each, and the program may take seconds to see the press at all).
#   distracters.sh <program> <output folder> <e2e_cheatcode tool>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
e2e_seed E2E_SEED
code=$("$3")
[ -n "$code" ] || e2e_fail "no developer code: this computer has no network adapter to make one from"
assets=$(dirname "$E2E_PROGRAM")/assets
level=11
scene_file=$assets/scenes/$level/scene.xml
[ -f "$scene_file" ] || e2e_fail "no shipped level $level in $assets"
grep -q 'effect="chef"' "$scene_file" || e2e_fail "level $level has no cook in $scene_file"

# The copy: every asset linked but level 11's scene file, whose cook container is replaced.
prog=$E2E_OUT/program
mkdir -p "$prog/assets/scenes/$level"
cp "$E2E_PROGRAM" "$prog/"
for entry in "$assets"/* "$assets"/.[!.]*; do
  [ -e "$entry" ] || continue
  [ "$(basename "$entry")" = scenes ] && continue
  ln -s "$(cd "$assets" && pwd)/$(basename "$entry")" "$prog/assets/$(basename "$entry")"
done
for entry in "$assets"/scenes/*; do
  [ "$(basename "$entry")" = "$level" ] && continue
  ln -s "$(cd "$assets/scenes" && pwd)/$(basename "$entry")" "$prog/assets/scenes/"
done
for entry in "$assets/scenes/$level"/*; do
  [ "$(basename "$entry")" = scene.xml ] && continue
  ln -s "$(cd "$assets/scenes/$level" && pwd)/$(basename "$entry")" "$prog/assets/scenes/$level/"
done
cook='<container xpos="0" ypos="0" effect="chef" texture="scenefx/chef1" frequency="0" distance_min="3000"'
cook="$cook"' distance_max="3000" duration_min="16000" duration_max="16000" lateral_min_amplitude="0"'
cook="$cook"' lateral_max_amplitude="0" switch_chance="0"/>'
tr '\n' '\001' < "$scene_file" | sed "s|<container[^>]*effect=\"chef\"[^>]*/>|$cook|" | tr '\001' '\n' \
  > "$prog/assets/scenes/$level/scene.xml"
grep -q 'distance_min="3000"' "$prog/assets/scenes/$level/scene.xml" || e2e_fail "the cook's keys were not replaced"
E2E_PROGRAM=$prog/$(basename "$E2E_PROGRAM")
_e2e_answer "size $assets/scenefx/chef1.png"
figure_w=${_e2e_reply% *} figure_h=${_e2e_reply#* }

# The play area above the tray, where the cook shows when up: rows 150 to 639.
band="0 150 1024 640"
# What differs from the scene before the cook (04-scene) in the band, as the eyes' "diffarea" takes
# it: a grey level of the difference above 8 %, eroded by a 5 x 5 square so only solid areas stay.
# Sets cook_x cook_y cook_w cook_h for SHOT to the box of the difference's largest solid area, the
# cook: the rest of what may differ (the pointer, drawn where the briefing was closed in a first
# frame of the scene on a slow machine, gone later) is left out, else the box would reach it and
# the point clicked would land at the cook's edge. True when the scene shows (its tray) and the
# cook stands nearly fully up, no wider than its picture.
cook_up() {
  e2e_scene "$1" || return 1
  _e2e_answer "diffarea $E2E_OUT/04-scene.png $E2E_OUT/$1.png $band 8 2"
  set -- $_e2e_reply
  [ "$2" -gt 0 ] || return 1
  cook_x=$3 cook_y=$4 cook_w=$5 cook_h=$6
  [ "$cook_w" -ge 40 ] && [ "$cook_w" -le "$figure_w" ] && [ "$cook_h" -ge $(((figure_h - 128) * 8 / 10)) ]
}
# True when the scene shows and no more than a few pixels of the cook's box differ from the scene
# before it.
cook_gone() {
  e2e_scene "$1" || return 1
  _e2e_answer "diffarea $E2E_OUT/04-scene.png $E2E_OUT/$1.png $band 8 2 $cook_x $cook_y $((cook_x + cook_w)) $((cook_y + cook_h))"
  [ "${_e2e_reply%% *}" -le $((cook_w * cook_h / 50)) ]
}

e2e_start "--cheat=$code" "options=scenelog=1&seed=$E2E_SEED"
e2e_seed_logged
e2e_new_player "Quick Hands" 01 60
e2e_click 504 232
e2e_wait_shot 02-level-map 60 e2e_map
e2e_key_until 02-map-all-done 60 5 e2e_map_all_done
spot=$(e2e_spot "$level")
e2e_click_until "${spot% *}" "${spot#* }" 03-loading 60 e2e_loading_or_briefing
e2e_wait_shot 03-briefing 120 e2e_briefing
e2e_click_until 650 522 04-scene 60 e2e_scene_only

# 30 s for the cook to come and some 60 s to rise nearly fully; it stays so for 45 s.
e2e_wait_shot 05-cook-up 300 cook_up
e2e_wait_shot 05-cook-still-up 30 cook_up
# A point of the cook itself near the middle of its box and at least 10 pixels inside it (the cook
# may still rise a little before the click lands, and a point on its outline would then miss), then
# the click there.
_e2e_answer "diffpoint $E2E_OUT/04-scene.png $E2E_OUT/05-cook-still-up.png $band 8 2 10 $((cook_x + cook_w / 2)) $((cook_y + cook_h / 2))"
set -- $_e2e_reply
[ $# -eq 2 ] || e2e_fail "no pixel 10 pixels inside the cook in $E2E_OUT/05-cook-still-up.png"
e2e_click "$1" "$2"
e2e_move 1016 762
e2e_wait_shot 06-cook-popped 20 cook_gone
# Still gone a moment later: it doesn't come back up.
e2e_pause 1
e2e_wait_shot 07-cook-stays-gone 1 cook_gone

e2e_quit
e2e_check_log
echo "ok"

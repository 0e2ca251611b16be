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
figure_h=$(identify -format '%h' "$assets/scenefx/chef1.png")

# The play area above the tray, where the cook shows when up: rows 150 to 639.
band_y=150
band_h=490
# What differs from the scene before the cook, eroded so only solid areas stay: mask SHOT OUT
mask() {
  convert "$E2E_OUT/04-scene.png" "$E2E_OUT/$1.png" -crop "1024x$band_h+0+$band_y" +repage \
    -compose difference -composite -colorspace gray -threshold 8% -morphology Erode Square:2 "$E2E_OUT/$2.png"
}
# Sets cook_x cook_y cook_w cook_h (in screen positions) for SHOT to the box of the difference's
# largest solid area, the cook: the rest of what may differ (the pointer, drawn where the briefing
# was closed in a first frame of the scene on a slow machine, gone later) is left out, else the
# box would reach it and the point clicked would land at the cook's edge; true when the cook
# stands nearly fully up.
cook_up() {
  mask "$1" mask
  set -- $(convert "$E2E_OUT/mask.png" -define connected-components:verbose=true -connected-components 8 \
    null: 2>/dev/null | awk '$5 ~ /255|white/ && $4 > area { area = $4; box = $2 } END { print box }' |
    tr 'x+' '  ')
  [ $# -eq 4 ] || return 1
  cook_w=$1 cook_h=$2 cook_x=$3 cook_y=$(($4 + band_y))
  [ "$cook_w" -ge 40 ] && [ "$cook_h" -ge $(((figure_h - 128) * 8 / 10)) ]
}
# True when no more than a few pixels of the cook's box differ from the scene before it.
cook_gone() {
  mask "$1" mask
  _n=$(convert "$E2E_OUT/mask.png" -crop "${cook_w}x${cook_h}+$cook_x+$((cook_y - band_y))" +repage \
    -format '%[fx:int(mean*w*h)]' info:)
  [ "$_n" -le $((cook_w * cook_h / 50)) ]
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
convert "$E2E_OUT/mask.png" -morphology Erode Square:10 "$E2E_OUT/mask-inside.png"
set -- $(convert "$E2E_OUT/mask-inside.png" txt:- | awk -F'[,: ]+' -v tx=$((cook_x + cook_w / 2)) \
  -v ty=$((cook_y - band_y + cook_h / 2)) '/#FFFFFF/ { d = ($1 - tx) ^ 2 + ($2 - ty) ^ 2
    if (best == "" || d < best) { best = d; x = $1; y = $2 } } END { if (best != "") print x, y }')
[ $# -eq 2 ] || e2e_fail "no pixel 10 pixels inside the cook in $E2E_OUT/mask-inside.png"
e2e_click "$1" $(($2 + band_y))
e2e_move 1016 762
e2e_wait_shot 06-cook-popped 20 cook_gone
# Still gone a moment later: it doesn't come back up.
sleep 1
e2e_wait_shot 07-cook-stays-gone 1 cook_gone

e2e_quit
e2e_check_log
echo "ok"

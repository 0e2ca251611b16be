#!/bin/sh
# The particle and transport effects in their shipped scenes: with the developer code, "5" on the
# map completes every level, and a completed level chosen on the map opens its scene again. Each
# level's scene is opened from the map, its briefing closed, and the effect waited for where it
# shows: smoke rising above its place (level 14), the flour bag and its dust at the top centre (28),
# rain across the scene (7), a gull crossing the top band (12) and the balloon with its corner
# clock (24), popped with a click while it stays at its middle point. Then the pause screen's Map.
# The log must stay clean.
# Levels 2 and 3, which also have smoke and flour, open with a lesson or a tip for a new player.
#   sceneeffects.sh <program> <output folder> <e2e_cheatcode tool> [level...]
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
e2e_seed E2E_SEED
code=$("$3")
shift 3
levels=${*:-14 28 7 12 24}
[ -n "$code" ] || e2e_fail "no developer code: this computer has no network adapter to make one from"
assets=$(dirname "$E2E_PROGRAM")/assets

loading_or_briefing() { e2e_loading_or_briefing "$1" || e2e_scene_only "$1"; }
pause_screen() { e2e_structured "$1" && ! e2e_scene_only "$1"; }
# "Leave your level?" when the level before is still in progress: its Start.
leave_question() { e2e_near "$1" 432 460 E7A859 && e2e_near "$1" 650 400 F5F0E3; }

# Pixels of the region X0 Y0 X1 Y1 with a channel more than 6 % apart between shots A and B (the
# eyes' "changed"): changed A B X0 Y0 X1 Y1
changed() {
  _e2e_answer "changed $E2E_OUT/$1.png $E2E_OUT/$2.png $3 $4 $5 $6 6"
  echo "$_e2e_reply"
}
# Waits until the region has at least MIN pixels changed against the shot REF: NAME SECONDS REF MIN X0 Y0 X1 Y1
wait_change() {
  _name=$1 _ref=$3 _min=$4 _x0=$5 _y0=$6 _x1=$7 _y1=$8
  _e2e_now
  _end=$((_e2e_reply + $2))
  while :; do
    e2e_shot "$_name"
    _n=$(changed "$_ref" "$_name" "$_x0" "$_y0" "$_x1" "$_y1")
    [ "$_n" -ge "$_min" ] && return 0
    e2e_before "$_end" || e2e_fail "$_name: only $_n pixels changed in $_x0,$_y0-$_x1,$_y1 ($E2E_OUT/$_name.png)"
    e2e_pause 0.3
  done
}
# The value of KEY in the level's container of the effect: effect_key LEVEL EFFECT KEY
effect_key() {
  tr '\n' ' ' < "$assets/scenes/$1/scene.xml" | sed 's/</\n</g' | grep "^<container .*effect=\"$2\"" | head -n 1 |
    sed -n "s/.* $3=\"\\([^\"]*\\)\".*/\\1/p"
}

open_level() {
  set -- "$1" $(e2e_spot "$1")
  # Shots of an earlier opening of this level would answer the waits below.
  rm -f "$E2E_OUT/level$1-"*.png
  _e2e_now
  _end=$((_e2e_reply + 180))  # a busy machine loads a big scene slowly
  while :; do
    e2e_click "$2" "$3"
    e2e_shot "level$1-0-loading"
    if e2e_holds "level$1-0-loading" leave_question; then
      e2e_click 432 460
      e2e_shot "level$1-0-loading"
    fi
    e2e_holds "level$1-0-loading" loading_or_briefing && break
    e2e_before "$_end" || e2e_fail "level $1 never started loading"
    e2e_pause 1
  done
  # A level left in progress comes back without its briefing.
  e2e_scene_only "level$1-0-loading" || e2e_wait_shot "level$1-1-briefing" 120 e2e_briefing_or_scene
  _e2e_now
  _end=$((_e2e_reply + 60))
  while :; do
    e2e_click 650 522
    e2e_move 1016 762  # the pointer would cover what the shots look at
    e2e_shot "level$1-2-scene"
    e2e_holds "level$1-2-scene" e2e_scene_only && break
    e2e_before "$_end" || e2e_fail "level $1: the briefing never closed"
    e2e_pause 1
  done
}

back_to_map() {
  e2e_click 982 700
  e2e_wait_shot "level$1-9-pause" 30 pause_screen
  e2e_click 636 370
  e2e_wait_shot "level$1-9-map" 60 e2e_map_all_done
}

e2e_start "--cheat=$code" "options=seed=$E2E_SEED"
e2e_seed_logged
e2e_new_player "Effect Watcher" 01 60
e2e_click 504 232
e2e_wait_shot 02-level-map 60 e2e_map
e2e_key_until 03-map-all-done 60 5 e2e_map_all_done

for level in $levels; do
  open_level "$level"
  ref="level$level-2-scene"
  case $level in
    14) # smoke rises above its place
      x=$(effect_key 14 smoke xpos) y=$(effect_key 14 smoke ypos)
      x=${x%.*} y=${y%.*}
      wait_change level14-3-smoke 60 "$ref" 80 $((x - 60)) $((y - 160)) $((x + 60)) "$y"
      ;;
    28) # the flour bag comes down at the top centre and shakes its dust out
      # (below the scene's timer bar, whose fill changes by itself)
      wait_change level28-3-flour 90 "$ref" 800 440 50 584 260
      ;;
    7)  # rain over the scene: drops move between two shots
      wait_change level7-3-rain 60 "$ref" 200 100 100 900 500
      e2e_shot level7-3-rain-a
      wait_change level7-4-rain 30 level7-3-rain-a 200 100 100 900 500
      ;;
    12) # a gull crosses the top band
      wait_change level12-3-gull 90 "$ref" 300 0 40 1024 220
      ;;
    24) # the balloon: the clock of its arrival, then the balloon at its middle, popped by a click
      # a pixel of the clock's face (its picture is 96 x 96, drawn at half size in the corner's
      # plate), well inside its dark rim, which starts 6 pixels further down in the picture
      clock=$(e2e_file_pixel "$assets/sceneui/distracter_timeout.png" 48 76)
      # On a busy machine the balloon may be out before the scene's first shot: the level opened
      # again (without its briefing) starts its clock again.
      for attempt in 1 2 3; do
        e2e_near "$ref" 36 47 "$clock" && break
        [ "$attempt" -lt 3 ] || e2e_fail "level 24: no arrival clock in the corner ($E2E_OUT/$ref.png)"
        echo "level 24: no arrival clock in the scene's first shot: the level is opened again"
        cp "$E2E_OUT/$ref.png" "$E2E_OUT/no-clock-$attempt.png"
        back_to_map 24
        open_level 24
      done
      mx=$(effect_key 24 transport middle_x) my=$(effect_key 24 transport middle_y)
      _e2e_answer "size $assets/scenes/24/fx_flyer.png"
      set -- $_e2e_reply
      cx=$((mx + $1 / 2)) cy=$((my + $2 / 2))
      w=$1 h=$2
      popped() { [ "$(changed "$ref" "$1" "$mx" "$my" $((mx + w)) $((my + h)))" -lt $((w * h / 10)) ]; }
      wait_change level24-3-balloon 120 "$ref" $((w * h / 3)) "$mx" "$my" $((mx + w)) $((my + h))
      for try in 1 2 3; do
        e2e_click "$cx" "$cy"
        e2e_move 1016 762
        _e2e_now
        _end=$((_e2e_reply + 3))
        while e2e_before "$_end"; do
          e2e_shot level24-4-popped
          e2e_holds level24-4-popped popped && break 2
          e2e_pause 0.2
        done
        [ "$try" -lt 3 ] || e2e_fail "level 24: the balloon never popped ($E2E_OUT/level24-4-popped.png)"
      done
      ;;
  esac
  back_to_map "$level"
done

e2e_quit
e2e_check_log
echo "ok"

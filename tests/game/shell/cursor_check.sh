#!/bin/sh
# The game's pointer in the running program on a private X server (1280 x 1024): windowed at
# (128, 128) after Alt+Enter, the pointing hand ("cursor/thumb", hot spot at its top-left pixel)
# follows the mouse 1:1, leaves no trail where it was, and comes back after a device loss.
# The expected colours are read from the picture file itself.
#   cursor_check.sh <program> <pointer picture> <output folder>
set -u
if [ "${1:-}" != "--inner" ]; then
  exec timeout -k 5 "${LF_XVFB_TIMEOUT:-280}" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" env SDL_VIDEODRIVER=x11 sh "$0" --inner "$@"
fi
shift
program=$1
picture=$2
out=$3
mkdir -p "$out"
log="${XDG_DATA_HOME:-$HOME/.local/share}/Quorvanta/vinzor-marquelle-pellund/logfile.txt"
rm -f "$log"
rm -f "$(dirname "$log")/prefsdb.dat"
blue=2040C0

"$program" "options=rootcolor=2040c0" &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# Pixel colours of a picture as RRGGBB, one per "x,y" argument.
pixels() {
  shot=$1
  shift
  for p in "$@"; do
    convert "$shot" -format "%[hex:p{$p}] " info: 2>/dev/null | cut -c1-6
  done | tr '\n' ' ' | sed 's/ $//'
}

# Waits until the listed screen pixels have the listed colours: wait_for NAME "x,y=RRGGBB ..."
wait_for() {
  name=$1
  want=$2
  i=0
  while [ "$i" -lt 120 ]; do
    import -window root -depth 8 "$out/$name.png" 2>/dev/null
    ok=1
    for item in $want; do
      at=${item%=*}
      colour=${item#*=}
      [ "$(pixels "$out/$name.png" "$at")" = "$colour" ] || ok=0
    done
    [ "$ok" -eq 1 ] && return 0
    sleep 0.5
    i=$((i + 1))
  done
  fail "$name: wanted $want, screenshot in $out/$name.png"
}

# Opaque pixels of the hand and a transparent one, relative to its top-left.
hand1=$(pixels "$picture" 15,20)
hand2=$(pixels "$picture" 6,8)
hand3=$(pixels "$picture" 10,26)
[ -n "$hand1" ] && [ -n "$hand2" ] && [ -n "$hand3" ] || fail "the picture $picture can't be read"
# The hand at the screen position (x, y), with the background showing through its corner.
hand_at() {
  echo "$(($1 + 15)),$(($2 + 20))=$hand1 $(($1 + 6)),$(($2 + 8))=$hand2 $(($1 + 10)),$(($2 + 26))=$hand3" \
    "$(($1 + 30)),$(($2 + 5))=$blue"
}

id=$(timeout 60 xdotool search --sync --onlyvisible --name '^Vinzor, Marquelle and Pellund$' | head -n 1)
[ -n "$id" ] || fail "the window never showed"
timeout 10 xdotool windowfocus --sync "$id" || fail "the window took no focus"
# A first start is full screen; Alt+Enter gives the window at (128, 128). Alt+Enter is refused
# while the first display set-up is still under way: press it again if the picture stays full
# screen for 10 s.
tries=0
while :; do
  timeout 10 xdotool key alt+Return || fail "xdotool key"
  i=0
  while [ "$i" -lt 20 ]; do
    import -window root -depth 8 "$out/windowed.png" 2>/dev/null
    [ "$(pixels "$out/windowed.png" 130,130 100,100)" = "$blue 000000" ] && break 2
    sleep 0.5
    i=$((i + 1))
  done
  tries=$((tries + 1))
  [ "$tries" -lt 4 ] || fail "windowed: screenshot in $out/windowed.png"
done
id=$(timeout 60 xdotool search --sync --onlyvisible --name '^Vinzor, Marquelle and Pellund$' | head -n 1)
timeout 10 xdotool windowfocus --sync "$id" || fail "the window took no focus after Alt+Enter"

timeout 10 xdotool mousemove 400 300 || fail "xdotool mousemove"
wait_for at-first "$(hand_at 400 300)"
timeout 10 xdotool mousemove 700 500 || fail "xdotool mousemove"
# No trail: where the hand was shows the background again.
wait_for moved "$(hand_at 700 500) 415,320=$blue 406,308=$blue"

timeout 10 xdotool key ctrl+shift+l || fail "xdotool key"
i=0
until grep -q "Frame presented after the simulated device loss" "$log" 2>/dev/null; do
  [ "$i" -lt 120 ] || fail "no frame after the device loss"
  sleep 0.5
  i=$((i + 1))
done
timeout 10 xdotool mousemove 500 400 || fail "xdotool mousemove"
wait_for after-loss "$(hand_at 500 400)"

timeout 10 xdotool key alt+F4 || fail "xdotool key"
i=0
while kill -0 "$pid" 2>/dev/null && [ "$i" -lt 100 ]; do
  sleep 0.2
  i=$((i + 1))
done
kill -0 "$pid" 2>/dev/null && fail "still running 20 s after Alt+F4"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "the program ended with $code"
echo "ok"

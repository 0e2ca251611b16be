#!/bin/sh
# The program's display on a private X server (1280 x 1024): a first start is full screen, the
# picture in the root colour scaled to 1280 x 960 between black bars; Alt+Enter gives the centred
# 1024 x 768 window and back; Ctrl+Shift+L loses the device and the picture comes back.
# Screenshots are polled, so a slow machine only takes longer. Every wait has a limit.
#   display_check.sh <program> <output folder>
set -u
if [ "${1:-}" != "--inner" ]; then
  exec timeout -k 5 "${LF_XVFB_TIMEOUT:-280}" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" env SDL_VIDEODRIVER=x11 sh "$0" --inner "$@"
fi
shift
program=$1
out=$2
mkdir -p "$out"
log="${XDG_DATA_HOME:-$HOME/.local/share}/Quorvanta/vinzor-marquelle-pellund/logfile.txt"
rm -f "$log"
blue=2040C0
black=000000

"$program" "options=rootcolor=2040c0" &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# Pixel colours of a screenshot as RRGGBB, one per "x,y" argument.
pixels() {
  shot=$1
  shift
  for p in "$@"; do
    convert "$shot" -format "%[hex:p{$p}] " info: 2>/dev/null | cut -c1-6
  done | tr '\n' ' ' | sed 's/ $//'
}

# Waits until the listed pixels have the listed colours: wait_for NAME "x,y=RRGGBB ..."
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

id=$(timeout 60 xdotool search --sync --onlyvisible --name '^Vinzor, Marquelle and Pellund$' | head -n 1)
[ -n "$id" ] || fail "the window never showed"
timeout 10 xdotool windowfocus --sync "$id" || fail "the window took no focus"

# 1280 / 1024 = 1.25 scales 768 rows to 960: bars of 32 rows above and below.
wait_for fullscreen "640,512=$blue 0,40=$blue 1279,990=$blue 640,10=$black 640,1010=$black"

timeout 10 xdotool key alt+Return || fail "xdotool key"
# Windowed: the window's top-left is at (128, 128); outside it the desktop stays black.
wait_for windowed "640,512=$blue 130,130=$blue 1149,893=$blue 100,100=$black 1200,950=$black"

timeout 10 xdotool key alt+Return || fail "xdotool key"
wait_for fullscreen-again "640,512=$blue 0,40=$blue 640,10=$black"

timeout 10 xdotool key alt+Return || fail "xdotool key"
wait_for windowed-again "640,512=$blue 100,100=$black"

timeout 10 xdotool key ctrl+shift+l || fail "xdotool key"
i=0
until grep -q "Frame presented after the simulated device loss" "$log"; do
  [ "$i" -lt 120 ] || fail "no frame after the device loss"
  sleep 0.5
  i=$((i + 1))
done
grep -q "Simulating a device loss" "$log" || fail "the device was not lost"
wait_for after-loss "640,512=$blue 130,130=$blue 100,100=$black"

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

#!/bin/sh
# The debug overlay in the running program, on a private X server (1280 x 1024). A first start is
# full screen; Alt+Enter makes it windowed, the window's top-left at 128, 128. Then Alt+F1 shows the black 300 x 64 panel with red text at the window's
# top-left, Alt+F1 again hides it. Screenshots are polled; every wait has a limit.
#   overlay_check.sh <program> <output folder>
set -u
if [ "${1:-}" != "--inner" ]; then
  exec timeout -k 5 "${LF_XVFB_TIMEOUT:-280}" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" env SDL_VIDEODRIVER=x11 sh "$0" --inner "$@"
fi
shift
program=$1
out=$2
mkdir -p "$out"
blue=2040C0
black=000000

"$program" "options=rootcolor=2040c0" &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

pixel() {
  convert "$1" -format "%[hex:p{$2}]" info: 2>/dev/null | cut -c1-6
}

# Red text pixels (red above 150, green and blue below 90) in the panel of a screenshot.
red_pixels() {
  convert "$1" -crop 300x64+128+128 +repage -depth 8 txt:- 2>/dev/null |
    awk -F'[(),]' 'NR > 1 && $3 > 150 && $4 < 90 && $5 < 90 { n++ } END { print n + 0 }'
}

# Waits until the condition holds on a fresh screenshot: wait_for NAME CONDITION
wait_for() {
  name=$1
  shift
  i=0
  while [ "$i" -lt 120 ]; do
    import -window root -depth 8 "$out/$name.png" 2>/dev/null
    if "$@" "$out/$name.png"; then return 0; fi
    sleep 0.5
    i=$((i + 1))
  done
  fail "$name: screenshot in $out/$name.png"
}
windowed() { [ "$(pixel "$1" 10,500)" = "$black" ] && [ "$(pixel "$1" 640,512)" = "$blue" ]; }
plain() { [ "$(pixel "$1" 418,188)" = "$blue" ] && [ "$(pixel "$1" 640,512)" = "$blue" ]; }
overlay() { [ "$(pixel "$1" 418,188)" = "$black" ] && [ "$(red_pixels "$1")" -gt 200 ]; }

id=$(timeout 60 xdotool search --sync --onlyvisible --name '^Vinzor, Marquelle and Pellund$' | head -n 1)
[ -n "$id" ] || fail "the window never showed"
timeout 10 xdotool windowfocus --sync "$id" || fail "the window took no focus"
# Alt+Enter is refused while the first display set-up is still under way: press it again if the
# picture stays full screen for 10 s.
tries=0
while :; do
  timeout 10 xdotool key alt+Return || fail "xdotool key"
  i=0
  while [ "$i" -lt 20 ]; do
    import -window root -depth 8 "$out/windowed.png" 2>/dev/null
    windowed "$out/windowed.png" && break 2
    sleep 0.5
    i=$((i + 1))
  done
  tries=$((tries + 1))
  [ "$tries" -lt 4 ] || fail "windowed: screenshot in $out/windowed.png"
done
id=$(timeout 60 xdotool search --sync --onlyvisible --name '^Vinzor, Marquelle and Pellund$' | head -n 1)
timeout 10 xdotool windowfocus --sync "$id" || fail "the window took no focus after Alt+Enter"
wait_for before plain
timeout 10 xdotool key alt+F1 || fail "xdotool key"
wait_for overlay overlay
timeout 10 xdotool key alt+F1 || fail "xdotool key"
wait_for after plain

timeout 10 xdotool key alt+F4 || fail "xdotool key"
i=0
while kill -0 "$pid" 2>/dev/null && [ "$i" -lt 100 ]; do
  sleep 0.2
  i=$((i + 1))
done
kill -0 "$pid" 2>/dev/null && fail "still running 20 s after Alt+F4"
echo "ok"

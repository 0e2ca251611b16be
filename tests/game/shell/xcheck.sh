# Shared steps of the program checks on a private X server, sourced by the *_check.sh scripts.
# The caller sets $pid (the program), $out (the screenshot folder) and, for wait_log, $log. Screenshots are polled, so a slow machine only takes longer; every wait has a limit.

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

# True when the screenshot has the listed colours: has_pixels SHOT "x,y=RRGGBB ..."
has_pixels() {
  for item in $2; do
    [ "$(pixels "$1" "${item%=*}")" = "${item#*=}" ] || return 1
  done
  return 0
}

# Waits until the condition holds on a fresh screenshot: wait_until NAME COMMAND... (the
# screenshot's path is added as the command's last argument).
wait_until() {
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

# Waits until the listed screen pixels have the listed colours: wait_for NAME "x,y=RRGGBB ..."
wait_for() {
  want=$2
  wait_until "$1" has_pixels_wanted
}
has_pixels_wanted() { has_pixels "$1" "$want"; }

# The program's window, focused; fails when it never shows.
focus_window() {
  id=$(timeout 60 xdotool search --sync --onlyvisible --name '^Vinzor, Marquelle and Pellund$' | head -n 1)
  [ -n "$id" ] || fail "the window never showed"
  timeout 10 xdotool windowfocus --sync "$id" || fail "the window took no focus"
}

# From the first (full-screen) start to the window: Alt+Enter until the screen has the listed
# colours. Alt+Enter is refused while the first display set-up is still under way, so it is
# pressed again when the picture stays full screen for 10 s.
make_windowed() {
  tries=0
  while :; do
    timeout 10 xdotool key alt+Return || fail "xdotool key"
    i=0
    while [ "$i" -lt 20 ]; do
      import -window root -depth 8 "$out/windowed.png" 2>/dev/null
      has_pixels "$out/windowed.png" "$1" && break 2
      sleep 0.5
      i=$((i + 1))
    done
    tries=$((tries + 1))
    [ "$tries" -lt 4 ] || fail "windowed: screenshot in $out/windowed.png"
  done
  focus_window
}

# Waits until the program's log has a line containing the text.
wait_log() {
  i=0
  until grep -q "$1" "$log" 2>/dev/null; do
    [ "$i" -lt 120 ] || fail "never logged: $1"
    sleep 0.5
    i=$((i + 1))
  done
}

# Alt+F4 ends the program with code 0 within 20 s.
quit_with_alt_f4() {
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
}

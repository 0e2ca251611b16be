# The end-to-end driver: the real program on a private X server (1280 x 1024) with a fresh user
# folder, driven with real input events. Source it from a test script:
#   . "$(dirname "$0")/lib.sh"
#   e2e_xvfb "$0" "$@"            # re-runs the script on its own X server (with --inner)
#   e2e_init <program> <artifact folder>
#   e2e_start [program arguments]; e2e_wait_log "text"; e2e_click 512 384; e2e_type "Ann"
#   e2e_shot name; e2e_quit; e2e_check_log
# The screen is looked at by one process per run (e2e_look, its path in E2E_LOOK): each shot reads
# the frame once, and every question about a shot (a pixel, ink, structure) is a line to it and a
# line back, with no process started per look.
# Positions are on the game's 1024 x 768 screen, whatever the window's size and place. Every
# wait has a time limit, so nothing hangs. The library's own variables start with _e2e_ or E2E_.

# Re-runs the calling script on a private X server of its own unless it already runs there. The
# server picks a free display number itself (Xvfb -displayfd), so runs started at the same instant
# never race for one; it goes when the run ends, whose exit status is the script's.
e2e_xvfb() {
  _e2e_script=$1
  shift
  [ "${1:-}" = "--inner" ] && return 0
  _e2e_xdir=$(mktemp -d "${TMPDIR:-/tmp}/lf-xserver.XXXXXX") || exit 1
  mkfifo "$_e2e_xdir/display" || exit 1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$_e2e_xdir/display" 2>"$_e2e_xdir/xvfb.log" &
  _e2e_xvfb=$!
  trap 'kill "$_e2e_xvfb" 2>/dev/null; wait "$_e2e_xvfb" 2>/dev/null; rm -rf "$_e2e_xdir"' EXIT
  trap 'exit 143' TERM INT
  # The number comes once the server listens; a server that fails closes the pipe unwritten.
  _e2e_display=
  read -r _e2e_display <"$_e2e_xdir/display"
  if [ -z "$_e2e_display" ]; then
    echo "FAIL: the private X server did not start:"
    cat "$_e2e_xdir/xvfb.log"
    exit 1
  fi
  _e2e_rc=0
  timeout -k 5 "${LF_XVFB_TIMEOUT:-280}" \
    env DISPLAY=":$_e2e_display" SDL_VIDEODRIVER=x11 sh "$_e2e_script" --inner "$@" || _e2e_rc=$?
  [ "$_e2e_rc" -eq 124 ] && echo "FAIL: the run passed its time limit (LF_XVFB_TIMEOUT=${LF_XVFB_TIMEOUT:-280} s)"
  exit "$_e2e_rc"
}

# E2E_CONTEXT, when set, heads the message (a long run names the level it is on).
e2e_fail() {
  echo "FAIL: ${E2E_CONTEXT:-}$*"
  if [ -n "${E2E_LOG:-}" ] && [ -f "$E2E_LOG" ]; then
    echo "--- last lines of $E2E_LOG"
    tail -n 30 "$E2E_LOG"
  fi
  [ -n "${E2E_PID:-}" ] && kill -9 "$E2E_PID" 2>/dev/null
  exit 1
}

# The run's eyes: e2e_look started once, its requests on descriptor 7 and its answers on 8. Its
# path is E2E_LOOK, else the tests' build beside the program's (build/<tree>/game/app/<program>).
# It ends with the shell that started it. It runs under a watcher that holds the answers' FIFO
# open: when the eyes end, at their start or later, the watcher removes the FIFOs and answers once
# "e2e_look ended (status N)", so no open or read waits on eyes that are gone. The shell opens the
# requests' FIFO for reading and writing (which never waits, and never meets a pipe with no
# reader); it never reads there.
_e2e_look_open() {
  [ -n "${_e2e_look_pid:-}" ] && return 0
  _e2e_look=${E2E_LOOK:-}
  if [ -z "$_e2e_look" ] && [ -n "${E2E_PROGRAM:-}" ]; then
    _e2e_look=$(dirname "$E2E_PROGRAM")/../../tests/game/e2e/e2e_look
  fi
  [ -x "$_e2e_look" ] || e2e_fail "no e2e_look tool (E2E_LOOK='${E2E_LOOK:-}'): build the target e2e_look"
  _e2e_look_dir=$(mktemp -d "${TMPDIR:-/tmp}/lf-look.XXXXXX") || e2e_fail "mktemp"
  mkfifo "$_e2e_look_dir/in" "$_e2e_look_dir/out" || e2e_fail "mkfifo"
  (
    exec 8<>"$_e2e_look_dir/out"
    "$_e2e_look" "$_e2e_look_dir/in" "$_e2e_look_dir/out" 8>&-
    _e2e_code=$?
    rm -rf "$_e2e_look_dir"
    echo "e2e_look ended (status $_e2e_code)" >&8
  ) &
  _e2e_look_pid=$!
  exec 7<>"$_e2e_look_dir/in" 8<"$_e2e_look_dir/out"
}

_e2e_look_close() {
  [ -n "${_e2e_look_pid:-}" ] || return 0
  exec 7>&- 8<&-
  kill "$_e2e_look_pid" 2>/dev/null
  wait "$_e2e_look_pid" 2>/dev/null
  rm -rf "$_e2e_look_dir"
  _e2e_look_pid=
}

# One request to the eyes (see tests/game/e2e/look/main.cpp); its answer in _e2e_reply. Eyes that
# are gone fail the run, named.
_e2e_ask() {
  _e2e_look_open
  printf '%s\n' "$1" >&7
  _e2e_reply=
  read -r _e2e_reply <&8 || e2e_fail "the screen reader $_e2e_look is gone (request: $1)"
  case $_e2e_reply in
    "e2e_look ended"*) e2e_fail "the screen reader $_e2e_look is gone: $_e2e_reply (request: $1)" ;;
  esac
}

# A request whose answer is a value: an answer that is empty or an error fails the run, named.
_e2e_answer() {
  _e2e_ask "$1"
  case $_e2e_reply in
    '') e2e_fail "the screen reader $_e2e_look answered nothing (request: $1)" ;;
    error*) e2e_fail "the screen reader $_e2e_look: $_e2e_reply (request: $1)" ;;
  esac
}

# The clock in seconds, in _e2e_reply; e2e_before T: true while the clock is below T.
_e2e_now() { _e2e_answer now; }
e2e_before() { _e2e_answer now; [ "$_e2e_reply" -lt "$1" ]; }
# A pause between polls (SECONDS, as "0.2"), waited out by the eyes: e2e_pause SECONDS
e2e_pause() {
  case $1 in
    *.*) _e2e_frac=${1#*.}000 ;;
    *) _e2e_frac=000 ;;
  esac
  _e2e_frac=${_e2e_frac%"${_e2e_frac#???}"}
  _e2e_int=${1%%.*}
  _e2e_answer "pause $((${_e2e_int:-0} * 1000 + 1$_e2e_frac - 1000))"
}

# A name of its own for the program, beside it (a hard link): the game lets one copy run per
# program path, and runs started from different names can go on at the same time.
# e2e_own_program PROGRAM TAG -> the linked path
e2e_own_program() {
  _e2e_own=$(dirname "$1")/.e2e-$2-$(basename "$1")
  ln -f "$1" "$_e2e_own" 2>/dev/null || cp -f "$1" "$_e2e_own" || e2e_fail "no copy of $1"
  echo "$_e2e_own"
}

# e2e_init PROGRAM OUT: the artifact folder OUT (emptied) and a fresh user folder OUT/home. A
# built program (not a script) is run under a name of its own (e2e_own_program).
e2e_init() {
  E2E_PROGRAM=$1
  E2E_OUT=$2
  rm -rf "$E2E_OUT"
  mkdir -p "$E2E_OUT/home"
  E2E_OUT=$(cd "$E2E_OUT" && pwd)
  case $E2E_PROGRAM in
    *.sh | *.py) ;;
    *) E2E_PROGRAM=$(e2e_own_program "$E2E_PROGRAM" "$(basename "$E2E_OUT")") ;;
  esac
  HOME=$E2E_OUT/home
  XDG_DATA_HOME=$HOME/.local/share
  XDG_CONFIG_HOME=$HOME/.config
  export HOME XDG_DATA_HOME XDG_CONFIG_HOME
  E2E_LOG=$XDG_DATA_HOME/Quorvanta/vinzor-marquelle-pellund/logfile.txt
  E2E_RUN=0
  E2E_PID=
  trap 'e2e_stop' EXIT
  _e2e_look_open
  # The private X server may still be starting on a busy machine: the program would find no video.
  _e2e_end=$(($(date +%s) + 60))
  until timeout 10 xdotool getmouselocation >/dev/null 2>&1; do
    [ "$(date +%s)" -lt "$_e2e_end" ] || e2e_fail "the X server $DISPLAY never answered"
    sleep 0.2
  done
}

# Waits up to SECONDS (default 60) for the game's visible window and sets E2E_WINDOW. The search
# is repeated rather than left to "xdotool search --sync": a window that goes while xdotool walks
# the window tree (the program's start makes and drops windows of its own) aborts that walk with
# an X error ("BadWindow ... X_QueryTree"), which is no answer. A window found must still exist
# when asked for its place. e2e_find_window [SECONDS]
e2e_find_window() {
  _e2e_now
  _e2e_end=$((_e2e_reply + ${1:-60}))
  while :; do
    _e2e_found=$(timeout 10 xdotool search --onlyvisible --name '^Vinzor, Marquelle and Pellund$' 2>/dev/null | head -n 1)
    if [ -n "$_e2e_found" ] && timeout 10 xdotool getwindowgeometry "$_e2e_found" >/dev/null 2>&1; then
      E2E_WINDOW=$_e2e_found
      return 0
    fi
    if [ -n "${E2E_PID:-}" ] && ! kill -0 "$E2E_PID" 2>/dev/null; then
      # At its start the program may find no video on a busy machine although the server answers:
      # e2e_start tries once more. A hosted run (portal host) writes no log at all.
      if [ "${_e2e_starting:-0}" = 1 ]; then
        grep -aq "no video" "$E2E_LOG" 2>/dev/null && return 2
        [ -e "$E2E_LOG" ] || return 2
      fi
      e2e_fail "the program ended before its window showed"
    fi
    e2e_before "$_e2e_end" || e2e_fail "the window never showed"
    e2e_pause 0.2
  done
}

# Starts the program (the user folder is kept between starts) and waits for its window.
e2e_start() {
  for _e2e_try in 1 2; do
    E2E_RUN=$((E2E_RUN + 1))
    # Each run's log is kept beside the artifacts; the program writes a fresh one.
    "$E2E_PROGRAM" "$@" 7>&- 8<&- &
    E2E_PID=$!
    E2E_WINDOW=
    _e2e_starting=$((2 - _e2e_try))
    _e2e_rc=0
    e2e_find_window 60 || _e2e_rc=$?
    _e2e_starting=0
    [ "$_e2e_rc" -eq 0 ] && break
    echo "the program ended at its start (no video, or no log to say): started again"
  done
  timeout 10 xdotool windowfocus --sync "$E2E_WINDOW" >/dev/null 2>&1 || true
}

e2e_stop() {
  if [ -n "${E2E_PID:-}" ] && kill -0 "$E2E_PID" 2>/dev/null; then
    kill -9 "$E2E_PID" 2>/dev/null
  fi
  _e2e_look_close
}

# The window's place and the game screen's scale in it: sets E2E_X0 E2E_Y0 E2E_SCALE. A window
# that is gone (made again) is looked for anew.
e2e_geometry() {
  _e2e_geometry=$(timeout 10 xdotool getwindowgeometry --shell "$E2E_WINDOW" 2>/dev/null) || {
    e2e_find_window 30
    _e2e_geometry=$(timeout 10 xdotool getwindowgeometry --shell "$E2E_WINDOW" 2>/dev/null)
  }
  eval "$_e2e_geometry"
  : "${WIDTH:=1024}" "${HEIGHT:=768}" "${X:=0}" "${Y:=0}"
  set -- $(awk -v w="$WIDTH" -v h="$HEIGHT" -v x="$X" -v y="$Y" 'BEGIN {
    s = w / 1024; if (h / 768 < s) s = h / 768
    printf "%d %d %.6f", x + (w - 1024 * s) / 2, y + (h - 768 * s) / 2, s }')
  E2E_X0=$1
  E2E_Y0=$2
  E2E_SCALE=$3
}

# Root-window position of a game-screen position: e2e_at X Y -> "RX RY". The game takes a window
# pixel p to the game pixel (p - origin) / scale rounded down, so the first window pixel at or
# after the game pixel's left (top) edge is the one that reaches it (rounding to the nearest
# could land a pixel short: a see-through pixel beside an object's opaque one).
e2e_at() {
  _e2e_ask "at ${E2E_WINDOW:-0} $1 $2"
  if [ "$_e2e_reply" = gone ]; then
    e2e_find_window 30
    _e2e_ask "at $E2E_WINDOW $1 $2"
  fi
  case $_e2e_reply in *[!0-9\ -]* | "") e2e_fail "no place for $1,$2: $_e2e_reply" ;; esac
  echo "$_e2e_reply"
}

e2e_move() {
  # shellcheck disable=SC2046
  timeout 10 xdotool mousemove $(e2e_at "$1" "$2") || e2e_fail "xdotool mousemove"
}

# A click at a game-screen position: the pointer moves there, rests, then presses.
e2e_click() {
  e2e_move "$1" "$2"
  e2e_pause 0.3
  timeout 10 xdotool click 1 || e2e_fail "xdotool click"
}

# Types text into the focused window, one key at a time.
e2e_type() {
  timeout 30 xdotool type --delay 120 "$1" || e2e_fail "xdotool type"
}

e2e_key() {
  timeout 10 xdotool key "$1" || e2e_fail "xdotool key $1"
}

# Waits until the log has a line containing the text (fixed string): e2e_wait_log TEXT [SECONDS]
e2e_wait_log() {
  _e2e_i=0
  _e2e_limit=$((${2:-30} * 5))
  while [ "$_e2e_i" -lt "$_e2e_limit" ]; do
    if [ -f "$E2E_LOG" ] && grep -qF -- "$1" "$E2E_LOG"; then return 0; fi
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended while waiting for '$1'"
    e2e_pause 0.2
    _e2e_i=$((_e2e_i + 1))
  done
  e2e_fail "no log line with '$1' after ${2:-30} s"
}

# The number of lines of the run's log with the text (fixed string): e2e_log_lines TEXT
e2e_log_lines() { grep -cF -- "$1" "$E2E_LOG" 2>/dev/null || true; }

# Waits up to SECONDS for more than N lines of the log with TEXT, and sets E2E_LOG_LINE to the
# last; false when none came: e2e_wait_log_more TEXT N SECONDS
e2e_wait_log_more() {
  _e2e_now
  _e2e_log_until=$((_e2e_reply + $3))
  while e2e_before "$_e2e_log_until"; do
    if [ "$(e2e_log_lines "$1")" -gt "$2" ]; then
      E2E_LOG_LINE=$(grep -F -- "$1" "$E2E_LOG" | tail -n 1)
      return 0
    fi
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended while waiting for '$1'"
    e2e_pause 0.2
  done
  return 1
}

# The game screen as a 1024 x 768 picture: e2e_shot NAME -> OUT/NAME.png, the window's picture
# read once (scaled to 1024 x 768 when the window is larger) and kept by the eyes for the checks.
# A window that is gone (made again) is looked for anew.
e2e_shot() {
  _e2e_ask "shot $E2E_OUT/$1.png ${E2E_WINDOW:-0}"
  if [ "$_e2e_reply" = gone ]; then
    e2e_find_window 30
    _e2e_ask "shot $E2E_OUT/$1.png $E2E_WINDOW"
  fi
  [ "$_e2e_reply" = ok ] || e2e_fail "shot $1: $_e2e_reply"
}

# RRGGBB of a pixel of a picture file (a picture that can't be read fails the run):
# e2e_file_pixel FILE X Y
e2e_file_pixel() {
  _e2e_answer "pixel $1 $2 $3"
  echo "$_e2e_reply"
}

# RRGGBB of a game-screen pixel in the last shot NAME: e2e_pixel NAME X Y
e2e_pixel() { e2e_file_pixel "$E2E_OUT/$1.png" "$2" "$3"; }

# The box W x H at (X, Y) of shot NAME cut into COLS x ROWS cells, each cell's mean colour as
# RRGGBB, row by row in one line: e2e_grid NAME X Y W H COLS ROWS
e2e_grid() {
  _e2e_answer "grid $E2E_OUT/$1.png $2 $3 $4 $5 $6 $7"
  echo "$_e2e_reply"
}

# The pixels of columns X0..X1-1, rows Y0..Y1-1 of shot NAME whose channels lie in the ranges
# (inclusive): "COUNT FIRST LAST", the first and last columns holding one (-1 without).
# e2e_tinted NAME X0 Y0 X1 Y1 RMIN RMAX GMIN GMAX BMIN BMAX
e2e_tinted() {
  _e2e_answer "tinted $E2E_OUT/$1.png $2 $3 $4 $5 $6 $7 $8 $9 ${10} ${11}"
  echo "$_e2e_reply"
}

# The proof of a screen check where it first holds in a run. The condition that a real shot has
# just shown is tried on uniform frames of the shot's size (E2E_UNIFORM's colours: black, grey,
# white, dark and the menu's paper), each in a subshell of the run, with every value its script
# has worked out: there it must say no, and say nothing on either stream. One that holds on a
# uniform frame proves nothing, and one that errs (an unset value, an error of the eyes, a bad
# number) has failed: either fails the run, named. Each condition once a run; OUT/checks-proven.txt
# lists them with the shot each held on.
#   _e2e_prove name|path SHOT COMMAND...   (the command gets the shot's name, or path, last)
E2E_UNIFORM="000000 808080 FFFFFF 202020 F7D6AE"
_e2e_prove() {
  _e2e_pv_kind=$1 _e2e_pv_held=$2
  shift 2
  case ${_e2e_proven:-} in *"|$*|"*) return 0 ;; esac
  _e2e_pv_file=$_e2e_pv_held
  [ "$_e2e_pv_kind" = path ] || _e2e_pv_file=$E2E_OUT/$_e2e_pv_held.png
  _e2e_answer "size $_e2e_pv_file"
  _e2e_pv_size=$_e2e_reply
  mkdir -p "$E2E_OUT/.uniform" || e2e_fail "mkdir $E2E_OUT/.uniform"
  for _e2e_pv_colour in $E2E_UNIFORM; do
    _e2e_pv_frame=.uniform/$_e2e_pv_colour-${_e2e_pv_size% *}x${_e2e_pv_size#* }
    _e2e_answer "fill $E2E_OUT/$_e2e_pv_frame.png $_e2e_pv_size $_e2e_pv_colour"
    [ "$_e2e_pv_kind" = path ] && _e2e_pv_frame=$E2E_OUT/$_e2e_pv_frame.png
    _e2e_pv_rc=0
    _e2e_pv_said=$("$@" "$_e2e_pv_frame" 2>&1) || _e2e_pv_rc=$?
    if [ -n "$_e2e_pv_said" ] || [ "$_e2e_pv_rc" -gt 1 ]; then
      e2e_fail "the check '$*' errs on a uniform frame ($_e2e_pv_colour), status $_e2e_pv_rc: $_e2e_pv_said"
    fi
    [ "$_e2e_pv_rc" -eq 1 ] ||
      e2e_fail "the check '$*' holds on a uniform frame ($_e2e_pv_colour) as on $_e2e_pv_held: it proves nothing"
  done
  _e2e_proven="${_e2e_proven:-}|$*|"
  echo "$_e2e_pv_held: $*" >>"$E2E_OUT/checks-proven.txt"
}

# True when COMMAND holds on the shot NAME, taken already; its first hold in the run is proven as
# the waits prove theirs (_e2e_prove): e2e_holds NAME COMMAND...
e2e_holds() {
  _e2e_hold=$1
  shift
  "$@" "$_e2e_hold" || return 1
  _e2e_prove name "$_e2e_hold" "$@"
}

# Waits until a condition on a fresh shot holds: e2e_wait_shot NAME SECONDS COMMAND... (the
# command gets the shot's name as its last argument). The condition is proven where it first
# holds (_e2e_prove), as in every wait below.
e2e_wait_shot() {
  _e2e_shot=$1
  _e2e_now
  _e2e_end=$((_e2e_reply + $2))
  shift 2
  while :; do
    e2e_shot "$_e2e_shot"
    if "$@" "$_e2e_shot"; then
      _e2e_prove name "$_e2e_shot" "$@"
      return 0
    fi
    e2e_before "$_e2e_end" || break
    e2e_pause 0.2
  done
  e2e_fail "$_e2e_shot: condition '$*' never held, shot in $E2E_OUT/$_e2e_shot.png"
}

# Presses a key that may be pressed again with the same effect (a developer key on the map) until
# the condition holds on a shot, again every 5 s: the map takes no input for a moment after it
# shows. Each further press is said in the run's lines: e2e_key_until NAME SECONDS KEY CONDITION...
e2e_key_until() {
  _e2e_shot=$1 _e2e_key=$3
  _e2e_now
  _e2e_end=$((_e2e_reply + $2)) _e2e_next=$((_e2e_reply + 5))
  shift 3
  e2e_key "$_e2e_key"
  while :; do
    e2e_shot "$_e2e_shot"
    if "$@" "$_e2e_shot"; then
      _e2e_prove name "$_e2e_shot" "$@"
      return 0
    fi
    e2e_before "$_e2e_end" || break
    if [ "$_e2e_reply" -ge "$_e2e_next" ]; then
      echo "$_e2e_shot: key $_e2e_key pressed again"
      e2e_key "$_e2e_key"
      _e2e_next=$((_e2e_reply + 5))
    fi
    e2e_pause 0.2
  done
  e2e_fail "$_e2e_shot: condition '$*' never held after key $_e2e_key, shot in $E2E_OUT/$_e2e_shot.png"
}

# Waits for the program to end by itself: e2e_wait_exit [SECONDS]
e2e_wait_exit() {
  _e2e_i=0
  _e2e_limit=$((${1:-20} * 5))
  while kill -0 "$E2E_PID" 2>/dev/null && [ "$_e2e_i" -lt "$_e2e_limit" ]; do
    e2e_pause 0.2
    _e2e_i=$((_e2e_i + 1))
  done
  kill -0 "$E2E_PID" 2>/dev/null && e2e_fail "still running ${1:-20} s later"
  wait "$E2E_PID"
  _e2e_code=$?
  E2E_PID=
  [ "$_e2e_code" -eq 0 ] || e2e_fail "the program ended with $_e2e_code"
}

# Alt+F4 and the program's end.
e2e_close() {
  timeout 10 xdotool windowfocus --sync "$E2E_WINDOW" >/dev/null 2>&1 || true
  e2e_key alt+F4
}

# The lines of the run's log in any of the forms the engine writes errors in: script errors
# ("Lua Error", "Lua error", "lua_resume error"/"ERROR", "Failed to run script", TScript's refusals,
# PopBool's misuse, a window style's loop), missing strings, missing or damaged files, assets,
# fonts and device failures.
e2e_log_errors() {
  grep -n -e 'Lua Error' -e 'Lua error' -e 'lua_resume error' -e 'lua_resume ERROR' -e 'ERROR' -e 'Error' \
    -e 'TScript::' -e 'PopBool used' -e 'Window style:' \
    -e 'error reading' -e '#####' -e 'Failed to' -e 'failed' -e 'FAILED' -e 'No valid' -e 'could not be opened' \
    -e 'does not contain' -e "can't" -e 'cut short' -e 'damaged' -e 'lies outside' -e 'not found' -e 'Not found' \
    -e 'refused' -e 'too large' -e 'too many' -e 'bad length' -e 'read failed' -e 'bad outline' -e 'Missing' \
    -e 'missing' "$E2E_LOG" 2>/dev/null |
    if [ -n "${E2E_LOG_EXPECTED:-}" ]; then grep -v -e "$E2E_LOG_EXPECTED"; else cat; fi | head -n 20
}

# The run's log has no error line (e2e_log_errors) but those a run expects (E2E_LOG_EXPECTED, a
# grep pattern); keeps a copy.
e2e_check_log() {
  cp "$E2E_LOG" "$E2E_OUT/log-$E2E_RUN.txt" 2>/dev/null || e2e_fail "no log at $E2E_LOG"
  _e2e_bad=$(e2e_log_errors)
  [ -z "$_e2e_bad" ] || e2e_fail "the log has errors:
$_e2e_bad"
}

# Position of the quit question's Yes button; a click there on the screens below it hits nothing.
E2E_YES_X=413
E2E_YES_Y=452

# A close request answered with Yes, and the program's end with code 0: e2e_quit [SECONDS]
e2e_quit() {
  e2e_close
  _e2e_i=0
  while kill -0 "$E2E_PID" 2>/dev/null && [ "$_e2e_i" -lt "${1:-30}" ]; do
    sleep 1
    kill -0 "$E2E_PID" 2>/dev/null || break
    timeout 10 xdotool mousemove $(e2e_at "$E2E_YES_X" "$E2E_YES_Y") click 1 >/dev/null 2>&1
    _e2e_i=$((_e2e_i + 1))
  done
  e2e_wait_exit 10
}

# RRGGBB of pixels of a picture file (a root-window shot, a game shot, an asset), one per "x,y"
# argument, in one line (a picture that can't be read fails the run): e2e_root_pixels FILE X,Y...
e2e_root_pixels() {
  _e2e_file=$1
  shift
  _e2e_answer "pixels $_e2e_file $*"
  echo "$_e2e_reply"
}

# The whole root window read once into the picture FILE: e2e_root_shot FILE
e2e_root_shot() {
  _e2e_ask "root $1"
  [ "$_e2e_reply" = ok ] || e2e_fail "root shot: $_e2e_reply"
}

# Waits until COMMAND holds on a fresh screenshot of the root window, OUT/NAME.png (the command
# gets its path as its last argument): e2e_wait_root_until NAME COMMAND...
e2e_wait_root_until() {
  _e2e_root=$E2E_OUT/$1.png
  shift
  _e2e_i=0
  while [ "$_e2e_i" -lt 120 ]; do
    e2e_root_shot "$_e2e_root"
    if "$@" "$_e2e_root"; then
      _e2e_prove path "$_e2e_root" "$@"
      return 0
    fi
    e2e_pause 0.5
    _e2e_i=$((_e2e_i + 1))
  done
  e2e_fail "$(basename "$_e2e_root" .png): '$*' never held, screenshot in $_e2e_root"
}

# True when root-window pixels have (x,y=RRGGBB) or have not (x,y!RRGGBB) the listed colours in
# the picture FILE (a pixel the eyes can't read fails the run, whichever the form):
# e2e_root_has "x,y=RRGGBB x,y!RRGGBB ..." FILE
e2e_root_has() {
  for _e2e_item in $1; do
    case $_e2e_item in
      *,*!??????) _e2e_answer "pixels $2 ${_e2e_item%!*}"; [ "$_e2e_reply" != "${_e2e_item#*!}" ] || return 1 ;;
      *,*=??????) _e2e_answer "pixels $2 ${_e2e_item%=*}"; [ "$_e2e_reply" = "${_e2e_item#*=}" ] || return 1 ;;
      *) e2e_fail "e2e_root_has: '$_e2e_item' is neither x,y=RRGGBB nor x,y!RRGGBB" ;;
    esac
  done
}

# Waits until root-window pixels have or have not the listed colours (e2e_root_has); the
# screenshot is OUT/NAME.png: e2e_wait_root NAME "x,y=RRGGBB x,y!RRGGBB ..."
e2e_wait_root() { e2e_wait_root_until "$1" e2e_root_has "$2"; }

# True when the game-screen pixel of shot NAME is within 24 of RRGGBB in every channel:
# e2e_near NAME X Y RRGGBB
e2e_near() {
  # A colour that is not six hex digits (a value never worked out) is the check's error.
  case $4 in
    [0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]) ;;
    *) e2e_fail "e2e_near $*: '$4' is no colour (RRGGBB)" ;;
  esac
  _e2e_answer "near $E2E_OUT/$1.png $2 $3 $4"
  [ "$_e2e_reply" = 1 ]
}

# Ink is a dark pixel (every channel below 110) beside paper: a pixel up to 4 away in its row or
# column at least 80 lighter (the mean of the channels). A uniform frame, black, grey or white, has
# none, whatever its colour; text and outlines on a lighter ground do. A stroke at the region's edge
# still finds its paper outside it.

# Columns of the game screen between x0 and x1 with ink in rows y0..y1 of shot NAME, from the first
# to the last (0 without ink): e2e_ink_width NAME X0 Y0 X1 Y1
e2e_ink_width() {
  _e2e_answer "inkwidth $E2E_OUT/$1.png $2 $3 $4 $5"
  echo "$_e2e_reply"
}

# True when rows y0..y1 of shot NAME hold text (ink, e2e_ink_width) at least MIN pixels wide
# between x0 and x1: e2e_text_in NAME X0 Y0 X1 Y1 MIN
e2e_text_in() {
  _e2e_answer "inkwidth $E2E_OUT/$1.png $2 $3 $4 $5"
  [ "$_e2e_reply" -ge "$6" ]
}

# True when shot NAME shows a screen title: text across the top band of the screen, where the
# screen kit's ScreenTitle puts it.
e2e_title_shown() { e2e_text_in "$1" 0 16 1024 112 120; }

# True when shot NAME is a picture, not a uniform frame: its grey levels spread (standard deviation)
# over more than 2 % of their range. For checks that would otherwise only say what is not shown.
e2e_structured() {
  _e2e_answer "structured $E2E_OUT/$1.png"
  [ "$_e2e_reply" = 1 ]
}

# Pixels whose ink (e2e_ink_width) differs between the same region of shots A and B: text that moved
# or changed, whatever moves in lighter colours around it: e2e_ink_changes A B X0 Y0 X1 Y1
e2e_ink_changes() {
  _e2e_answer "inkdiff $E2E_OUT/$1.png $E2E_OUT/$2.png $3 $4 $5 $6"
  echo "$_e2e_reply"
}

# From the first (full-screen) start to the 1024 x 768 window at (128, 128) of the root window.
# Alt+Enter is refused while the first display set-up is still under way, so it is pressed again
# when the picture stays full screen for 10 s.
e2e_windowed() {
  _e2e_tries=0
  while :; do
    e2e_key alt+Return
    _e2e_i=0
    while [ "$_e2e_i" -lt 20 ]; do
      e2e_root_shot "$E2E_OUT/windowed.png"
      _e2e_px=$(e2e_root_pixels "$E2E_OUT/windowed.png" 10,500 640,512)
      if [ "${_e2e_px% *}" = 000000 ] && [ "${_e2e_px#* }" != 000000 ]; then
        break 2
      fi
      e2e_pause 0.5
      _e2e_i=$((_e2e_i + 1))
    done
    _e2e_tries=$((_e2e_tries + 1))
    [ "$_e2e_tries" -lt 4 ] || e2e_fail "windowed: screenshot in $E2E_OUT/windowed.png"
  done
  e2e_find_window 60
  timeout 10 xdotool windowfocus --sync "$E2E_WINDOW" >/dev/null 2>&1 || e2e_fail "the window took no focus after Alt+Enter"
}

# True when shot NAME shows the new-player screen (a fresh user folder's first screen after loading).
e2e_new_player_screen() { e2e_near "$1" 60 60 5C7979 && e2e_near "$1" 470 250 FAF5E7; }
# True when shot NAME shows the main menu (its title banner and the greeting's paper).
e2e_menu_screen() { e2e_near "$1" 200 100 BD5F45 && e2e_near "$1" 512 215 F7D6AE; }
e2e_not_menu_screen() { e2e_structured "$1" && ! e2e_menu_screen "$1"; }
# True when shot NAME shows the new-player screen's OK button (shown once a name is typed).
e2e_ok_shown() { e2e_near "$1" 470 520 7AAA27; }

# A fresh start's new player: waits up to SECONDS for the new-player screen, types NAME, waits for
# OK, presses Return and waits for the main menu; shots PREFIX-new-player, PREFIX-name-typed and
# PREFIX-main-menu: e2e_new_player NAME PREFIX SECONDS
e2e_new_player() {
  e2e_wait_shot "$2-new-player" "$3" e2e_new_player_screen
  e2e_type "$1"
  e2e_wait_shot "$2-name-typed" 60 e2e_ok_shown
  e2e_key Return
  e2e_wait_shot "$2-main-menu" 60 e2e_menu_screen
}

# The puzzle-family runs' opening: the program started with the developer code CODE and the test
# options OPTS ("key=value&..."), a new player NAME, Play to the level map, then the developer KEY
# (4: chapters 1 to 4 done; 5: every level), waited on until level 32's badge shows done (its
# colour 10 left of and 8 above its centre, as "metamap/images/level_done" has it there). Shots
# 01-new-player, 01-name-typed, 01-main-menu, 02-level-map, 03-map-done:
#   e2e_family_start CODE OPTS NAME KEY
e2e_family_start() {
  [ -n "$1" ] || e2e_fail "no developer code on this computer (e2e_cheatcode printed none): the levels can't be opened"
  _e2e_asset_colours
  [ -n "$_e2e_done_at" ] || e2e_fail "no badge of level 32 in $(e2e_assets)/scripts/mapspots.lua"
  e2e_start "--cheat=$1" "options=$2"
  e2e_new_player "$3" 01 60
  e2e_click 504 232
  e2e_wait_shot 02-level-map 60 e2e_map
  e2e_key_until 03-map-done 60 "$4" _e2e_map_done
}
# Presses a level's badge at X Y on the map until a fresh shot NAME satisfies COMMAND (the level's
# first screen). The map takes no press for a moment after it shows, so the badge is pressed again
# after 5 s, and only while the map still shows (a press on the level's screen could hit its
# buttons): e2e_open_level X Y NAME SECONDS COMMAND
e2e_open_level() {
  _e2e_now
  _e2e_open_end=$((_e2e_reply + $4))
  _e2e_open_next=$((_e2e_reply + 5))
  e2e_click "$1" "$2"
  while :; do
    e2e_shot "$3"
    if "$5" "$3"; then
      _e2e_prove name "$3" "$5"
      return 0
    fi
    e2e_before "$_e2e_open_end" || e2e_fail "$3: '$5' never held after presses at $1,$2 ($E2E_OUT/$3.png)"
    if ! e2e_before "$_e2e_open_next" && e2e_map "$3"; then
      e2e_click "$1" "$2"
      _e2e_now
      _e2e_open_next=$((_e2e_reply + 5))
    fi
    e2e_pause 0.2
  done
}

# A level of a puzzle family from its badge on the map to its end pop-up: the intro, its Start,
# the puzzle played by the family's solver SOLVE (given LEVEL and PREFIX), the end pop-up; shots
# PREFIX-intro, PREFIX-start, PREFIX-end-popup: e2e_family_play SOLVE LEVEL BADGE_X BADGE_Y PREFIX
e2e_family_play() {
  e2e_open_level "$3" "$4" "$5-intro" 60 e2e_intro
  e2e_click 512 440
  e2e_wait_shot "$5-start" 20 e2e_puzzle_bar
  "$1" "$2" "$5"
  e2e_wait_shot "$5-end-popup" 60 e2e_end_popup_ready
}
# shellcheck disable=SC2086
_e2e_map_done() { _e2e_asset_colours; e2e_map "$1" && e2e_near "$1" $_e2e_done_at "$_e2e_badge_done"; }

# The screens the runs wait for, each a check of shot NAME for e2e_wait_shot: e2e_map NAME ...

# The program's assets folder (a copy of the program keeps its own beside it).
e2e_assets() { echo "$(dirname "$E2E_PROGRAM")/assets"; }
# The centre of level N's badge on the map, from the map's own table (scripts/mapspots.lua):
# e2e_spot N -> "X Y"; e2e_spots: every level's, a line each.
e2e_spots() {
  awk '/^ *\{ *[0-9]+, *[0-9]+ *\},?/ { gsub(/[{},]/, " "); print $1, $2 }' "$(e2e_assets)/scripts/mapspots.lua"
}
e2e_spot() { e2e_spots | sed -n "${1}p"; }

# The colours the checks below read from the program's pictures, read once: the loading bar's
# ("backgrounds/loadingbarover") and a done badge's ("metamap/images/level_done"), and where
# level 32's badge shows it when done (10 left of and 8 above the badge's centre).
_e2e_asset_colours() {
  [ -n "${_e2e_bar:-}" ] || {
    _e2e_bar=$(e2e_file_pixel "$(e2e_assets)/backgrounds/loadingbarover.png" 16 20)
    _e2e_badge_done=$(e2e_file_pixel "$(e2e_assets)/metamap/images/level_done.png" 22 24)
    _e2e_done_at=$(e2e_spot 32 | awk '{ print $1 - 10, $2 - 8 }')
  }
}

# The level map: its header skin; level 1's or level 2's badge open (10 left of and 8 above its
# centre); levels 2 and 40 done (the developer key 5 completes every level).
e2e_map() { e2e_near "$1" 300 30 EDA692; }
e2e_map_level1_open() { e2e_map "$1" && e2e_near "$1" 196 478 F7DC9F; }
e2e_map_level2_open() { e2e_map "$1" && e2e_near "$1" 254 478 F7DC9F; }
e2e_map_all_done() { _e2e_asset_colours; e2e_map "$1" && e2e_near "$1" 944 278 "$_e2e_badge_done" && e2e_near "$1" 254 478 "$_e2e_badge_done"; }

# A chapter's comics between a level's end pop-up and the map (after levels 1, 9, 17, 25, 33, 40):
# pages go on with Next (968, 714) and end with Continue (860, 710), where the main menu's Quit
# button lies. Chapter 1's first page and its last page have their own pictures.
e2e_comics_next() { e2e_near "$1" 968 722 E8AE64 && e2e_near "$1" 860 722 FFF3D6; }
e2e_comics_last() { e2e_near "$1" 860 722 E9A859; }
e2e_comics() { ! e2e_menu_screen "$1" && { e2e_comics_next "$1" || e2e_comics_last "$1"; }; }
e2e_chapter1_comics_first() { e2e_comics_next "$1" && e2e_near "$1" 700 60 E9E6E5; }
e2e_chapter1_comics_last() { e2e_comics_last "$1" && e2e_near "$1" 46 722 FEF2D5; }
e2e_map_or_comics() { e2e_map "$1" || e2e_comics "$1"; }
# From a level's end pop-up (Continue pressed) through any comics to the map: e2e_back_to_map NAME
e2e_back_to_map() {
  for _e2e_page in 1 2 3 4; do
    e2e_wait_shot "$1" 60 e2e_map_or_comics
    e2e_map "$1" && return 0
    if e2e_comics_last "$1"; then e2e_click 860 710; else e2e_click 968 714; fi
  done
  e2e_wait_shot "$1" 60 e2e_map
}

# A level's scene: the loading bar filling, the briefing's dimmed screen and its panel, the
# scene's tray under the cards.
e2e_loading() { _e2e_asset_colours; e2e_near "$1" 20 690 "$_e2e_bar"; }
e2e_briefing() { e2e_near "$1" 260 220 FEFCF5 && e2e_near "$1" 650 522 BB8547; }
e2e_loading_or_briefing() { e2e_loading "$1" || e2e_briefing "$1"; }
e2e_scene() { e2e_near "$1" 60 760 E9C46A || e2e_near "$1" 1000 760 E9C46A; }
e2e_scene_only() { e2e_scene "$1" && ! e2e_briefing "$1"; }
e2e_briefing_or_scene() { e2e_briefing "$1" || e2e_scene_only "$1"; }

# A level's puzzle: its bottom bar, probed at (E2E_BAR_X, 700) (default 20; a run may probe
# clear of the hint button, whose sparkles may linger), undimmed or dimmed under the intro's and
# the pause screen's panels; the intro's green Start button on its panel over the dimmed bar (the
# level map's grass there is as green); the memory puzzle's background between its cards; the
# completion picture over the whole screen, bottom bar included.
e2e_puzzle_bar() { e2e_near "$1" "${E2E_BAR_X:-20}" 700 825622; }
e2e_puzzle_dimmed() { e2e_near "$1" "${E2E_BAR_X:-20}" 700 402912; }
e2e_intro() { e2e_puzzle_dimmed "$1" && e2e_near "$1" 512 200 FDFAF2; }
e2e_intro_start() { e2e_intro "$1" && e2e_near "$1" 420 440 7AAA27; }
e2e_memory_board() { e2e_puzzle_bar "$1" && e2e_near "$1" 512 200 FAF4E5; }
e2e_puzzle_paused() { e2e_puzzle_dimmed "$1" && e2e_near "$1" 512 300 7AAA27; }
e2e_completion() { e2e_structured "$1" && ! e2e_puzzle_bar "$1" && ! e2e_puzzle_dimmed "$1"; }
# The end pop-up with its panel in place, and with its last row (Continue) revealed; the families
# whose puzzle leaves no dimmed layer under it (swap, guess-who) show it brighter.
e2e_end_popup() { e2e_near "$1" 849 200 E6E0D9; }
e2e_end_popup_ready() { e2e_end_popup "$1" && e2e_near "$1" 849 655 E5A352; }
e2e_end_popup_ready_bright() { e2e_near "$1" 849 200 FCF1D6 && e2e_near "$1" 849 655 F4B044; }
# The completion shows for a moment: a busy machine's first shot after the win may find the end
# pop-up already up (its dimmed scene reads like the bar at the probe).
e2e_completion_or_popup() { e2e_end_popup_ready "$1" || e2e_completion "$1"; }
# The end pop-up's panel in place, its rows still to come: its lower part, where the puzzles show
# their bottom bar (what a player who presses the moment it shows waits for).
e2e_end_popup_panel() { e2e_near "$1" 849 685 E0D6BD && e2e_near "$1" 849 600 F1EBDE; }

# The search lessons (the game's table, game/scenes/searchlesson.cpp): each lesson's object, the
# first card of its level while its lesson waits, and the scene screen's name of the lesson.
e2e_lesson_object() { case $1 in 1) echo in_0357 ;; 2) echo dn_0007 ;; 4) echo sn_1014 ;; esac; }
e2e_lesson_name() { case $1 in 1) echo kSearchByImageTut ;; 2) echo kSearchByDescriptionTut ;; 4) echo kSearchBySilhouetteTut ;; esac; }

# A question over the screen (quit, leave): a picture, and the dialog's paper.
e2e_dialog() { e2e_structured "$1" && e2e_near "$1" 330 300 FDFAF2; }
# The credits card of "scripts/credits.lua" (kCardX, kCardY, kCardW, kCardH): sets E2E_CARD to
# "X0 Y0 X1 Y1" (once). e2e_credits_shown NAME: the credits screen, its title and text on its card.
e2e_credits_card() {
  [ -z "${E2E_CARD:-}" ] || return 0
  E2E_CARD=$(sed -n 's/^local kCardX, kCardY, kCardW, kCardH = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p' \
    "$(e2e_assets)/scripts/credits.lua" | awk '{ print $1, $2, $1 + $3, $2 + $4 }')
  [ -n "$E2E_CARD" ] || e2e_fail "no card in scripts/credits.lua"
}
# shellcheck disable=SC2086
e2e_credits_shown() { e2e_credits_card; e2e_not_menu_screen "$1" && e2e_title_shown "$1" && e2e_text_in "$1" $E2E_CARD 150; }

# Clicks X Y until a fresh shot NAME satisfies COMMAND, clicking again every few seconds (a screen
# that has just appeared may not take presses yet): e2e_click_until X Y NAME SECONDS COMMAND
e2e_click_until() {
  _e2e_now
  _e2e_until=$((_e2e_reply + $4))
  while :; do
    e2e_click "$1" "$2"
    e2e_move 1016 762  # the game's own pointer would cover what the shot looks at
    # The next click waits 4 s and three shots at least: on a busy machine a shot may take longer
    # than the game needs to show the click's answer, and a click too many moves a lesson on.
    _e2e_now
    _e2e_next=$((_e2e_reply + 4))
    _e2e_shots=0
    while e2e_before "$_e2e_next" || [ "$_e2e_shots" -lt 3 ]; do
      e2e_shot "$3"
      _e2e_shots=$((_e2e_shots + 1))
      if "$5" "$3"; then
        _e2e_prove name "$3" "$5"
        return 0
      fi
      e2e_pause 0.2
    done
    e2e_before "$_e2e_until" || e2e_fail "$3: '$5' never held after clicks at $1,$2 ($E2E_OUT/$3.png)"
  done
}

# The run's seed of the game's random draws (the test switch "seed", options=...&seed=N, which the
# game logs once at its start): the value of the environment variable VAR when set, else one drawn
# here. Sets E2E_SEED and says it in the run's lines with how to replay the run: e2e_seed VAR
e2e_seed() {
  eval "_e2e_seed_given=\${$1:-}"
  if [ -n "$_e2e_seed_given" ]; then
    case $_e2e_seed_given in *[!0-9]*) e2e_fail "$1='$_e2e_seed_given' is no seed: a whole number from 0 to 4294967295" ;; esac
    E2E_SEED=$_e2e_seed_given
  else
    E2E_SEED=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
    [ -n "$E2E_SEED" ] || e2e_fail "no seed drawn from /dev/urandom"
  fi
  echo "seed $E2E_SEED (the same draws again: $1=$E2E_SEED)"
}
# The program started with E2E_SEED drew from it: its log says so.
e2e_seed_logged() { e2e_wait_log "Random draws from seed $E2E_SEED (" 60; }

# The face colour of a badge state on the map: e2e_badge_colour STATE
e2e_badge_colour() {
  case $1 in done) echo A0C55F ;; open) echo F4D792 ;; current) echo E68D76 ;; locked) echo 4A2C1A ;; esac
}
# How many of the RRGGBB lines on its input are further than 40 in a channel from RRGGBB: the map's
# light over the path shades some faces by more than e2e_near's 24, and the four states' faces
# lie far apart. e2e_badge_far RRGGBB
e2e_badge_far() {
  awk -v want="$1" 'function d1(c) { return index("0123456789ABCDEF", toupper(c)) - 1 }
    function h(s, i) { return d1(substr(s, i, 1)) * 16 + d1(substr(s, i + 1, 1)) }
    NF { for (i = 1; i <= 5; i += 2) { d = h($1, i) - h(want, i); if (d > 40 || d < -40) { far++; break } } }
    END { print far + 0 }'
}
# True when level N's badge in shot NAME is in one of the states (its face 10 left of and 8 above
# its centre): e2e_badge NAME N STATE...
e2e_badge() {
  _e2e_bshot=$1
  set -- $(e2e_spot "$2") "$@"
  _e2e_bx=$(($1 - 10)) _e2e_by=$(($2 - 8))
  shift 4
  for _e2e_bstate in "$@"; do
    _e2e_bc=$(e2e_badge_colour "$_e2e_bstate")
    _e2e_bp=$(e2e_pixel "$_e2e_bshot" "$_e2e_bx" "$_e2e_by")
    [ -n "$_e2e_bp" ] && [ "$(echo "$_e2e_bp" | e2e_badge_far "$_e2e_bc")" -eq 0 ] && return 0
  done
  return 1
}

# A press the moment a screen shows, as an impatient player makes it: waits up to SECONDS for a
# fresh shot NAME on which SHOWS holds (polling without a pause), presses X Y at once (the pointer
# moved and pressed in one go), and presses again every 2 s while a fresh shot still shows it,
# until DONE holds on one; then the pointer leaves for the screen's corner:
# e2e_press_at_once X Y NAME SECONDS SHOWS DONE
e2e_press_at_once() {
  _e2e_now
  _e2e_pend=$((_e2e_reply + $4))
  until e2e_shot "$3" && "$5" "$3"; do
    e2e_before "$_e2e_pend" || e2e_fail "$3: '$5' never showed ($E2E_OUT/$3.png)"
  done
  # shellcheck disable=SC2046
  timeout 10 xdotool mousemove $(e2e_at "$1" "$2") click 1 || e2e_fail "xdotool click"
  # Both conditions are proven as the waits prove theirs, once the press is made.
  _e2e_prove name "$3" "$5"
  _e2e_now
  _e2e_pnext=$((_e2e_reply + 2))
  while :; do
    e2e_shot "$3-after"
    if "$6" "$3-after"; then
      _e2e_prove name "$3-after" "$6"
      break
    fi
    e2e_before "$_e2e_pend" || e2e_fail "$3: '$6' never held after presses at $1,$2 ($E2E_OUT/$3-after.png)"
    if ! e2e_before "$_e2e_pnext" && "$5" "$3-after"; then
      # shellcheck disable=SC2046
      timeout 10 xdotool mousemove $(e2e_at "$1" "$2") click 1 || e2e_fail "xdotool click"
      _e2e_now
      _e2e_pnext=$((_e2e_reply + 2))
    fi
  done
  e2e_move 1016 762
}

# A player of levels in turn, who presses the moment each screen shows (the scripts that use these
# read solvers/scene.sh and solvers/families.sh first).
# e2e_level_start N: the scene's object points read and the puzzle's solver looked up (its function
# in $solve, the level's two-digit name in $ll), then the level's badge pressed the moment the map
# shows and Let's go the moment the briefing shows: it returns on the scene.
e2e_level_start() {
  ll=$(printf '%02d' "$1")
  scene_points "$1"
  _e2e_ofamily=$(family_of "$1")
  set -- "$1" $(solver_of "$_e2e_ofamily")
  [ $# -eq 4 ] || e2e_fail "no solver for the $_e2e_ofamily family"
  solve=$3
  echo "level $1: scene, then $(class_of "$1") ($_e2e_ofamily)"
  set -- $(e2e_spot "$1")
  e2e_press_at_once "$1" "$2" "$ll-map" 60 e2e_map e2e_loading_or_briefing
  e2e_press_at_once 650 522 "$ll-briefing" 120 e2e_briefing e2e_scene_only
}
# e2e_level_end N, once the scene is done: the intro's Start the moment it shows, the puzzle by
# $solve, Continue the moment the end pop-up shows; after level 1 the first chapter's comics paged
# through (Next, then Continue on the last page); then the level must be won: the map with its
# badge done and the next one open.
e2e_level_end() {
  e2e_press_at_once 512 440 "$ll-intro" 90 e2e_intro e2e_puzzle_bar
  SWAP_STARTED=1 "$solve" "$1"
  e2e_press_at_once 849 652 "$ll-end-popup" 90 e2e_end_popup_panel e2e_map_or_comics
  if [ "$1" -eq 1 ]; then
    e2e_wait_shot "$ll-comics" 60 e2e_chapter1_comics_first
    _e2e_fpages=0
    while e2e_wait_shot "$ll-after" 60 e2e_map_or_comics && e2e_comics "$ll-after"; do
      _e2e_fpages=$((_e2e_fpages + 1))
      [ "$_e2e_fpages" -le 12 ] || e2e_fail "the comics never end ($E2E_OUT/$ll-after.png)"
      if e2e_comics_last "$ll-after"; then e2e_click 860 710; else e2e_click 968 714; fi
      e2e_move 1016 762
    done
  fi
  _e2e_flevel=$1
  e2e_wait_shot "$ll-won" 60 _e2e_next_open
  echo "level $1: won"
}
_e2e_next_open() { e2e_map "$1" && e2e_badge "$1" "$_e2e_flevel" done && e2e_badge "$1" $((_e2e_flevel + 1)) open current; }

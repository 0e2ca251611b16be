# The photo-shot puzzles (TPictureShot_1 to _5) played to their win through real input. Source it
# after lib.sh, once the level's puzzle plays (its intro closed), the program started with the
# setting "puzzlelog" (options=puzzlelog=1):
#   . "$(dirname "$0")/solvers/photoshot.sh"
#   photoshot_solve LEVEL [SHOT_PREFIX]
# A subject shows for well under a second, less than a look at the screen takes on a busy machine,
# so the solver follows the puzzle's own numbered log lines ("TPictureShot_2 #14: model3 in its
# shot window at 282 130 (9120 ms)", "... out of its shot window", "photo at X Y good" or
# "missed", "camera back", "five good photos") and clicks, in one xdotool call, the moment a
# subject enters its window. Where to click comes from the variant's
# "puzzles/pictureshot_N/layout.txt" (made by the content build): per subject state, a point of
# the subject at its peak that no scenery hides and that it keeps covering longest on its way
# back; also where the pointer rests between photos, the viewfinder clear of every such point.
# Whether a photo counts stays the game's: a late click is a miss the solver simply lives with.
# Shots: PREFIX-start, PREFIX-shot-K (just after each click), PREFIX-win (the photos spreading).
# Its own variables start with _ps_.

# The puzzle's log lines numbered above _ps_last, in their order, one per line: "N in NAME" (only
# when no later line of the same read takes NAME out again), "N out NAME", "N good", "N missed",
# "N back", "N won"; the highest number comes last as "N last".
_ps_read_log() {
  awk -v last="$_ps_last" '
    match($0, /TPictureShot_[1-5] #[0-9]+: /) {
      n = substr($0, RSTART, RLENGTH); sub(/.*#/, "", n); sub(/:.*/, "", n); n += 0
      if (n <= last) next
      text = substr($0, RSTART + RLENGTH)
      split(text, w, " ")
      if (text ~ /^[a-z]+[0-9] in its shot window/) { ev[n] = "in"; who[n] = w[1] }
      else if (text ~ /^[a-z]+[0-9] out of its shot window/) { ev[n] = "out"; who[n] = w[1]; closed[w[1]] = n }
      else if (text ~ /^photo at .* good/) ev[n] = "good"
      else if (text ~ /^photo at .* missed/) ev[n] = "missed"
      else if (text ~ /^camera back/) ev[n] = "back"
      else if (text ~ /^five good photos/) ev[n] = "won"
      if (n > top) top = n
    }
    END {
      for (k = last + 1; k <= top; k++) {
        if (!(k in ev)) continue
        if (ev[k] == "in" && closed[who[k]] > k) continue
        print k, ev[k], who[k]
      }
      if (top > last) print top, "last"
    }' "$E2E_LOG" 2>/dev/null
}

# The pointer back to its resting place. A button the pointer left takes the first move after as
# its leave, so the pointer comes in two moves: the puzzle sees the second.
_ps_rest() {
  e2e_move $((_ps_px + 4)) "$_ps_py"
  e2e_move "$_ps_px" "$_ps_py"
}

photoshot_solve() {
  _ps_level=$1
  _ps_prefix=${2:-photo-$1}
  _ps_assets=$(dirname "$E2E_PROGRAM")/assets
  _ps_class=$(awk -v n="$_ps_level" '/class = "/ { i++; if (i == n) { sub(/.*class = "/, ""); sub(/".*/, ""); print; exit } }' \
    "$_ps_assets/scripts/puzzlelevels.lua")
  case "$_ps_class" in
    TPictureShot_[1-5]) ;;
    *) e2e_fail "level $_ps_level plays '$_ps_class', not a photo-shot puzzle" ;;
  esac
  _ps_layout=$_ps_assets/puzzles/pictureshot_${_ps_class#TPictureShot_}/layout.txt
  [ -f "$_ps_layout" ] || e2e_fail "no $_ps_layout"
  # shellcheck disable=SC2046
  set -- $(awk '$1 == "park" { print $2, $3 }' "$_ps_layout")
  [ $# -eq 2 ] || e2e_fail "$_ps_layout has no park line"
  _ps_px=$1 _ps_py=$2
  e2e_geometry
  # One line per subject state: N RX RY, the aim point on the root window.
  _ps_aims=$(awk -v x0="$E2E_X0" -v y0="$E2E_Y0" -v s="$E2E_SCALE" '$1 == "state" && $3 == "aim" {
      printf "%s %d %d\n", $2, x0 + $4 * s + 0.5, y0 + $5 * s + 0.5 }' "$_ps_layout")
  [ -n "$_ps_aims" ] || e2e_fail "$_ps_layout has no state line"
  # Only lines written from now on: the numbers go on across the puzzles of one start.
  _ps_last=0
  _ps_last=$(_ps_read_log | awk '$2 == "last" { print $1 }')
  : "${_ps_last:=0}"
  _ps_rest
  e2e_shot "$_ps_prefix-start"
  _ps_start=$(date +%s)
  _ps_end=$((_ps_start + 300))
  _ps_clicks=0 _ps_good=0 _ps_seen=0
  # waiting: a subject to enter its window; shot: a photo's verdict; phase: the camera's return.
  _ps_state=waiting _ps_since=$_ps_start
  while [ "$(date +%s)" -lt "$_ps_end" ]; do
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended during the photo-shot puzzle"
    _ps_lines=$(_ps_read_log)
    if [ -z "$_ps_lines" ]; then
      [ "$_ps_seen" -eq 1 ] || [ $(($(date +%s) - _ps_start)) -lt 40 ] ||
        e2e_fail "level $_ps_level: no $_ps_class lines in the log (is the setting puzzlelog on?)"
      # A click the puzzle never took (its verdict never came) is given up after a while.
      [ "$_ps_state" = waiting ] || [ $(($(date +%s) - _ps_since)) -lt 15 ] || _ps_state=waiting
      sleep 0.05
      continue
    fi
    _ps_seen=1
    while read -r _ps_n _ps_event _ps_who; do
      case "$_ps_event" in
        last) _ps_last=$_ps_n ;;
        in)
          [ "$_ps_state" = waiting ] || continue
          # shellcheck disable=SC2046
          set -- $(printf '%s\n' "$_ps_aims" | awk -v s="${_ps_who##*[a-z]}" '$1 == s { print $2, $3 }')
          [ $# -eq 2 ] || e2e_fail "$_ps_layout has no aim for $_ps_who"
          timeout 10 xdotool mousemove "$1" "$2" click 1 || e2e_fail "xdotool click"
          _ps_clicks=$((_ps_clicks + 1))
          _ps_state=shot _ps_since=$(date +%s)
          ;;
        good | missed)
          [ "$_ps_event" = good ] && _ps_good=$((_ps_good + 1))
          echo "photoshot: level $_ps_level, photo $_ps_clicks $_ps_event"
          _ps_state=phase _ps_since=$(date +%s)
          # The viewfinder is away while the photo shows: the pointer rests meanwhile.
          _ps_rest
          e2e_shot "$_ps_prefix-shot-$_ps_clicks"
          ;;
        back) _ps_state=waiting ;;
        won)
          e2e_shot "$_ps_prefix-win"
          echo "photoshot: level $_ps_level won with $_ps_good good photos of $_ps_clicks"
          return 0
          ;;
      esac
    done <<EOF
$_ps_lines
EOF
  done
  e2e_fail "level $_ps_level ($_ps_class) not won after $_ps_clicks photos ($_ps_good good) in 300 s"
}

# The photo-shot puzzles (TPictureShot_1 to _5) played to their win through real input. Source it
# after lib.sh, once the level's puzzle plays (its intro closed), the program started with the
# setting "puzzlelog" (options=puzzlelog=1):
#   . "$(dirname "$0")/solvers/photoshot.sh"
#   photoshot_solve LEVEL [SHOT_PREFIX]
# A subject shows for well under a second, less than a look at the screen takes on a busy machine,
# so the solver follows the puzzle's own numbered log lines ("TPictureShot_2 #14: model3 in its
# shot window at 282 130 (9120 ms)", "... out of its shot window", "photo at X Y good" or
# "missed", "camera back", "five good photos") and clicks the moment a subject enters its window.
# The following and clicking is photoshot.py beside this file (one process, no start of another
# per look); this half reads the level's class and layout, takes the shots and waits for the win.
# Where to click comes from the variant's "puzzles/pictureshot_N/layout.txt" (made by the content
# build): per subject state, a point of the subject at its peak that no scenery hides and that it
# keeps covering longest on its way back; also where the pointer rests between photos. Whether a
# photo counts stays the game's: a late click is a miss the solver simply lives with.
# Shots: PREFIX-start, PREFIX-shot-K (each photo) and PREFIX-win (the photos spreading).
# Its own variables start with _ps_; PHOTOSHOT_SOLVER_DIR, when set, is where photoshot.py lies.

# The highest number of the photo-shot lines in the log so far (0 for none).
_ps_last_number() {
  awk 'match($0, /TPictureShot_[1-5] #[0-9]+: /) {
      n = substr($0, RSTART, RLENGTH); sub(/.*#/, "", n); sub(/:.*/, "", n); if (n + 0 > top) top = n + 0 }
    END { print top + 0 }' "$E2E_LOG" 2>/dev/null || echo 0
}

# The shots to photoshot.py's lines; true once it says "won". The fifth good photo gets no shot
# of its own: the photos spread three seconds after it, and the shot of that must not wait.
_ps_follow() {
  _ps_won=1 _ps_good=0
  while read -r _ps_what _ps_k _ps_verdict; do
    echo "photoshot: level $_ps_level: $_ps_what ${_ps_k:-} ${_ps_verdict:-}"
    [ "${_ps_verdict:-}" = good ] && _ps_good=$((_ps_good + 1))
    case "$_ps_what" in
      photo) [ "$_ps_good" -ge 5 ] || e2e_shot "$_ps_prefix-shot-$_ps_k" ;;
      won)
        e2e_shot "$_ps_prefix-win"
        _ps_won=0
        ;;
    esac
  done
  return "$_ps_won"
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
  # Per subject state "N:RX:RY", the aim point on the root window; the resting place likewise.
  _ps_aims=$(awk -v x0="$E2E_X0" -v y0="$E2E_Y0" -v s="$E2E_SCALE" '$1 == "state" && $3 == "aim" {
      printf "%s%s:%d:%d", sep, $2, x0 + $4 * s + 0.5, y0 + $5 * s + 0.5; sep = "," }' "$_ps_layout")
  [ -n "$_ps_aims" ] || e2e_fail "$_ps_layout has no state line"
  _ps_park=$(awk -v x0="$E2E_X0" -v y0="$E2E_Y0" -v s="$E2E_SCALE" -v x="$_ps_px" -v y="$_ps_py" \
    'BEGIN { printf "%d:%d", x0 + x * s + 0.5, y0 + y * s + 0.5 }')
  # Only lines written from now on: the numbers go on across the puzzles of one start.
  _ps_last=$(_ps_last_number)
  e2e_move $((_ps_px + 4)) "$_ps_py"
  e2e_move "$_ps_px" "$_ps_py"
  e2e_shot "$_ps_prefix-start"
  python3 "${PHOTOSHOT_SOLVER_DIR:-$(dirname "$0")/solvers}/photoshot.py" "$E2E_LOG" "$_ps_last" "$_ps_aims" \
    "$_ps_park" "$E2E_PID" 300 | _ps_follow ||
    e2e_fail "level $_ps_level ($_ps_class) not won: the lines above say why (none come without the setting puzzlelog)"
}

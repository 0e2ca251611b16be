# The guess-who and face-building puzzles' solver: plays the puzzle of a level to its end through
# real clicks. It reads the level's row of scripts/puzzlelevels.lua and, in
# scripts/puzzles/guesswho.lua, the guests (the P(...) lines: picture corner, the wanted one), the
# wanted faces (FaceLevels) and the button grid (FaceGrid); each step waits for the puzzle's log line
# ("TGuessWho_1: 5 of 12 left", "TSwapFaces_1: test, 4 of 4 right", "TSwapFaces_2: the script's
# test, right"), never for a time.
#   - TGuessWho_1: asks the third question, then rules out the eleven portraits other than p7 (the
#     wanted one of the class's fixed grid);
#   - TGuessWho_2: rules out every guest but the wanted one, clicking each on its face;
#   - TSwapFaces_1, _2: presses the wanted element's button in each row, then Compare; a compare that
#     finds the face wrong (a press lost) is made again, up to three times.
# Source it after lib.sh, with the program started and the level's puzzle on screen (intro passed):
#   . "$(dirname "$0")/solvers/guesswho.sh"
#   guesswho_solve LEVEL [SHOT_PREFIX]
# Returns once the log shows the puzzle solved (SHOT_PREFIX-mid.png: the screen half way,
# SHOT_PREFIX-win.png right after the solving step); the completion effect and the end pop-up are
# the caller's to wait for. Its variables start with _gw_.

# TGuessWho_1's portraits (the class's own layout), p1 to p12; p7 is the wanted one.
_gw_cols="329 447 565 682" _gw_rows="321 436 551"

_gw_nth() { echo "$2" | awk -v n="$1" '{ print $(n + 1) }'; }

# The level's class and style: sets _gw_class and _gw_style; _gw_script is the family's script.
_gw_row() {
  _gw_assets=$(dirname "$E2E_PROGRAM")/assets
  _gw_line=$(grep '^ *{ class = ' "$_gw_assets/scripts/puzzlelevels.lua" | sed -n "$1p")
  echo "$_gw_line" | grep -q 'family = "guesswho"' || e2e_fail "guesswho solver: level $1 is no guess-who puzzle"
  _gw_class=$(echo "$_gw_line" | sed 's/.*class = "\([^"]*\)".*/\1/')
  _gw_style=$(echo "$_gw_line" | sed 's/.*style = "\([^"]*\)".*/\1/')
  _gw_script=$_gw_assets/scripts/puzzles/guesswho.lua
}

# Clicks (X, Y) and waits for the next log line with TEXT (E2E_LOG_LINE).
_gw_click_logged() {
  _gw_before=$(e2e_log_lines "$3")
  e2e_click "$1" "$2"
  e2e_wait_log_more "$3" "$_gw_before" 30 || e2e_fail "guesswho solver: no new log line '$3' after a click"
}

_gw_keep() {
  [ -n "$_gw_prefix" ] || return 0
  e2e_shot "$_gw_prefix-$1"
}

_gw_questions() {
  _gw_click_logged 680 89 "TGuessWho_1: answer to question"
  _gw_n=0
  for _gw_p in 1 2 3 4 5 6 8 9 10 11 12; do
    _gw_x=$(_gw_nth $(((_gw_p - 1) % 4)) "$_gw_cols")
    _gw_y=$(_gw_nth $(((_gw_p - 1) / 4)) "$_gw_rows")
    _gw_click_logged "$_gw_x" "$_gw_y" "TGuessWho_1: "
    _gw_n=$((_gw_n + 1))
    [ "$_gw_n" -eq 5 ] && _gw_keep mid
  done
  e2e_wait_log "TGuessWho_1: the wanted person found" 30
  _gw_keep win
}

# The guests of the style: lines "X Y WANTED" (WANTED 1 for the wanted one).
_gw_guests() {
  sed -n "/^  $_gw_style = {/,/^  },/p" "$_gw_script" | grep 'P("' |
    awk -F'[(,)]' '{ print $3 + 0, $4 + 0, ($6 ~ /true/) ? 1 : 0 }'
}

_gw_persons() {
  _gw_guests > "$E2E_OUT/.guests"
  [ -s "$E2E_OUT/.guests" ] || e2e_fail "guesswho solver: no guests for $_gw_style"
  _gw_n=0
  while read -r _gw_x _gw_y _gw_w; do
    [ "$_gw_w" = 1 ] && continue
    # The face of a 150 x 200 guest lies 75 right of and 84 below its corner.
    _gw_click_logged $((_gw_x + 75)) $((_gw_y + 84)) "TGuessWho_2: " < /dev/null
    _gw_n=$((_gw_n + 1))
    [ "$_gw_n" -eq 4 ] && _gw_keep mid
  done < "$E2E_OUT/.guests"
  e2e_wait_log "TGuessWho_2: the wanted person found" 30
  _gw_keep win
}

# FaceGrid's numbers and the style's wanted elements.
_gw_grid() {
  _gw_gridline=$(grep '^FaceGrid = {' "$_gw_script")
  _gw_val() { echo "$_gw_gridline" | sed "s/.*[ {]$1 = \([0-9]*\).*/\1/"; }
  _gw_gx=$(_gw_val x) _gw_gy=$(_gw_val y) _gw_dx=$(_gw_val dx) _gw_dy=$(_gw_val dy)
  _gw_size=$(_gw_val size) _gw_sx=$(_gw_val submitX) _gw_sy=$(_gw_val submitY)
  _gw_faceline=$(grep "^  $_gw_style = { hair = " "$_gw_script")
  [ -n "$_gw_faceline" ] || e2e_fail "guesswho solver: no face for $_gw_style"
  _gw_want() { echo "$_gw_faceline" | sed "s/.* $1 = \([0-9]*\).*/\1/"; }
}

_gw_faces() {
  _gw_grid
  case $_gw_class in
    TSwapFaces_1) _gw_test="TSwapFaces_1: test, " _gw_right="4 of 4 right" ;;
    *) _gw_test="TSwapFaces_2: the script's test, " _gw_right="right" ;;
  esac
  _gw_try=0
  while [ "$_gw_try" -lt 3 ]; do
    _gw_row_n=0
    for _gw_part in hair eye nose mouth; do
      _gw_e=$(_gw_want "$_gw_part")
      e2e_click $((_gw_gx + _gw_e * _gw_dx + _gw_size / 2)) $((_gw_gy + _gw_row_n * _gw_dy + _gw_size / 2))
      _gw_row_n=$((_gw_row_n + 1))
      [ "$_gw_try$_gw_row_n" = 02 ] && _gw_keep mid
    done
    # Compare: the green text button, 236 x 76.
    _gw_click_logged $((_gw_sx + 118)) $((_gw_sy + 38)) "$_gw_test"
    case $E2E_LOG_LINE in *"$_gw_test$_gw_right"*) _gw_keep win; return 0 ;; esac
    _gw_try=$((_gw_try + 1))
  done
  e2e_fail "guesswho solver: the face of level $_gw_level was never right"
}

guesswho_solve() {
  _gw_level=$1
  _gw_prefix=${2:-}
  _gw_row "$1"
  case $_gw_class in
    TGuessWho_1) _gw_questions ;;
    TGuessWho_2) _gw_persons ;;
    TSwapFaces_1 | TSwapFaces_2) _gw_faces ;;
    *) e2e_fail "guesswho solver: no play for $_gw_class" ;;
  esac
}

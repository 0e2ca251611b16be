# The code puzzles' solver: plays the code puzzle of a level to its end through real clicks and
# drags. It reads the level's row of scripts/puzzlelevels.lua, its style in
# scripts/puzzles/codes.lua for the boards' targets and pieces, and the puzzle's answers from the
# log (each test or check writes "TPasswordCracker_N: test, R of M right" or "..: check, R of M in
# place"). It never waits for an outcome by time: every wait polls the screen or the log (only its
# input steps are paced, as lib.sh paces a click).
#   - the safe (TPasswordCracker_1): guesses orders of the four symbols, keeping only the orders that
#     agree with every count so far, until a test finds four right;
#   - the door (TPasswordCracker_2): learns how often each digit occurs (one test per digit), then
#     tries the orders of those digits;
#   - chips and chairs (TPasswordCracker_3, _5): seats every piece but the last two, those two
#     exchanged (a wrong check: the lights or the error pop-up), then puts them right; each chair
#     is released on the dashed oval its board draws for the place (the layout's "mark").
# Source it after lib.sh, with the program started and the level's puzzle on screen (intro passed):
#   . "$(dirname "$0")/solvers/codes.sh"
#   codes_solve LEVEL [SHOT_PREFIX]
# Returns once the log shows the puzzle solved (SHOT_PREFIX-mid.png: the screen after the first
# wrong test or check, SHOT_PREFIX-win.png right after the solving one); the completion effect and
# the end pop-up are the caller's to wait for. Its variables start with _cod_.

# The safe's fixed layout (the class's own): piece homes and slot centres, the Test button's centre.
_cod_home_x="431 551 671 791" _cod_home_y=192
_cod_slot_x="454 557 661 764" _cod_slot_y=341
_cod_safe_test="538 454"

_cod_nth() { echo "$2" | awk -v n="$1" '{ print $(n + 1) }'; }

# The level's class and style: sets _cod_class and _cod_style; _cod_script is the family's script.
_cod_row() {
  _cod_assets=$(dirname "$E2E_PROGRAM")/assets
  _cod_line=$(grep '^ *{ class = ' "$_cod_assets/scripts/puzzlelevels.lua" | sed -n "$1p")
  echo "$_cod_line" | grep -q 'family = "codes"' || e2e_fail "codes solver: level $1 is no code puzzle"
  _cod_class=$(echo "$_cod_line" | sed 's/.*class = "\([^"]*\)".*/\1/')
  _cod_style=$(echo "$_cod_line" | sed 's/.*style = "\([^"]*\)".*/\1/')
  _cod_script=$_cod_assets/scripts/puzzles/codes.lua
}

# The lines of the style's CodeLayouts entry.
_cod_layout() { sed -n "/^CodeLayouts\.$_cod_style = {/,/^}/p" "$_cod_script"; }

# A small signature of the screen around (X, Y) in a new shot.
_cod_sig() {
  e2e_shot .codes
  e2e_grid .codes $(($1 - 20)) $(($2 - 20)) 40 40 4 4
}

# Drags from (X0, Y0) to (X1, Y1), then waits until the screen changed around the place dropped on:
# (X1, Y1 - _cod_watch_up), where a board that takes its pieces on a mark below the place shows the
# piece itself (two chairs' legs on an oval look alike: one chair taking another's place changes
# only the backs). The steps are paced as e2e_click paces its click, so a loaded machine takes them
# in order; the outcome is polled. A drag that changed nothing (the puzzle not yet taking input) is
# made again, up to three times.
_cod_watch_up=0
_cod_drag() {
  e2e_move 1010 630
  _cod_wy=$(($4 - _cod_watch_up))
  _cod_before=$(_cod_sig "$3" "$_cod_wy")
  _cod_try_n=0
  while [ "$_cod_try_n" -lt 3 ]; do
    e2e_move "$1" "$2"
    sleep 0.3
    timeout 10 xdotool mousedown 1 || e2e_fail "xdotool mousedown"
    sleep 0.3
    e2e_move $((($1 + $3) / 2)) $((($2 + $4) / 2))
    sleep 0.3
    e2e_move "$3" "$4"
    sleep 0.3
    timeout 10 xdotool mouseup 1 || e2e_fail "xdotool mouseup"
    e2e_move 1010 630
    _cod_end=$(($(date +%s) + 8))
    while [ "$(date +%s)" -lt "$_cod_end" ]; do
      [ "$(_cod_sig "$3" "$_cod_wy")" != "$_cod_before" ] && return 0
    done
    _cod_try_n=$((_cod_try_n + 1))
  done
  e2e_fail "codes solver: the drag from $1,$2 to $3,$4 changed nothing (shot in $E2E_OUT/.codes.png)"
}

# Waits for a log line with TEXT beyond the first N and sets _cod_right and _cod_of from the last.
_cod_answer() {
  e2e_wait_log_more "$1" "$2" 20 || e2e_fail "codes solver: no answer '$1' in the log"
  _cod_right=$(echo "$E2E_LOG_LINE" | sed 's/.*, \([0-9]*\) of \([0-9]*\).*/\1/')
  _cod_of=$(echo "$E2E_LOG_LINE" | sed 's/.*, \([0-9]*\) of \([0-9]*\).*/\2/')
}

# The first answer is the mid shot, the solving one the win shot.
_cod_keep() {
  [ -n "$_cod_prefix" ] || return 0
  e2e_shot "$_cod_prefix-$1"
}

# --- the safe ---------------------------------------------------------------------------------

# The piece in slot S (-1: none) and the slot of piece P (-1: at home).
_cod_occ() { eval "echo \$_cod_o$1"; }
_cod_set_occ() { eval "_cod_o$1=\$2"; }
_cod_where() {
  for _cod_s in 0 1 2 3; do
    [ "$(_cod_occ "$_cod_s")" = "$1" ] && { echo "$_cod_s"; return 0; }
  done
  echo -1
}

# Puts piece P into slot S by a drag, as the puzzle moves the pieces around it.
_cod_put() {
  _cod_from=$(_cod_where "$1")
  _cod_there=$(_cod_occ "$2")
  if [ "$_cod_from" -ge 0 ]; then
    _cod_x0=$(_cod_nth "$_cod_from" "$_cod_slot_x") _cod_y0=$_cod_slot_y
  else
    _cod_x0=$(_cod_nth "$1" "$_cod_home_x") _cod_y0=$_cod_home_y
  fi
  _cod_drag "$_cod_x0" "$_cod_y0" "$(_cod_nth "$2" "$_cod_slot_x")" "$_cod_slot_y"
  # From another slot the two exchange; from home the occupant goes home.
  [ "$_cod_from" -ge 0 ] && _cod_set_occ "$_cod_from" "$_cod_there"
  _cod_set_occ "$2" "$1"
}

_cod_safe() {
  for _cod_s in 0 1 2 3; do _cod_set_occ "$_cod_s" -1; done
  # Every order of the pieces 0-3 with slot 0 not holding piece 0.
  _cod_left=$(awk 'BEGIN { for (a = 1; a < 4; a++) for (b = 0; b < 4; b++) for (c = 0; c < 4; c++) for (d = 0; d < 4; d++)
    if (a != b && a != c && a != d && b != c && b != d && c != d) printf "%d%d%d%d ", a, b, c, d }')
  _cod_tests=0
  while :; do
    _cod_guess=$(echo "$_cod_left" | awk '{ print $1 }')
    [ -n "$_cod_guess" ] || e2e_fail "codes solver: no order of the safe agrees with the tests"
    for _cod_s in 0 1 2 3; do
      _cod_p=$(echo "$_cod_guess" | cut -c$((_cod_s + 1)))
      [ "$(_cod_occ "$_cod_s")" = "$_cod_p" ] || _cod_put "$_cod_p" "$_cod_s"
    done
    _cod_n=$(e2e_log_lines "TPasswordCracker_1: test,")
    # shellcheck disable=SC2086
    e2e_click $_cod_safe_test
    _cod_answer "TPasswordCracker_1: test," "$_cod_n"
    _cod_tests=$((_cod_tests + 1))
    echo "codes solver: safe order $_cod_guess: $_cod_right right"
    if [ "$_cod_right" -eq 4 ]; then
      _cod_keep win
      return 0
    fi
    [ "$_cod_tests" -eq 1 ] && _cod_keep mid
    [ "$_cod_tests" -lt 18 ] || e2e_fail "codes solver: 18 tests and the safe still shut"
    _cod_left=$(echo "$_cod_left" | awk -v g="$_cod_guess" -v r="$_cod_right" '{
      for (i = 1; i <= NF; i++) { n = 0; for (k = 1; k <= 4; k++) if (substr($i, k, 1) == substr(g, k, 1)) n++
        if (n == r) printf "%s ", $i } }')
  done
}

# --- the door ---------------------------------------------------------------------------------

# The keypad of codes.lua: key D's centre, the Test key's centre.
_cod_key() { echo $((738 + (($1 - 1) % 3) * 68 + 32)) $((334 + (($1 - 1) / 3) * 62 + 29)); }
_cod_door_test="891 561"

# Types the digits of WORD and tests them; sets _cod_right.
_cod_try() {
  _cod_n=$(e2e_log_lines "TPasswordCracker_2: test,")
  for _cod_k in $(echo "$1" | sed 's/./& /g'); do
    # shellcheck disable=SC2046
    e2e_click $(_cod_key "$_cod_k")
  done
  # shellcheck disable=SC2086
  e2e_click $_cod_door_test
  _cod_answer "TPasswordCracker_2: test," "$_cod_n"
  _cod_tests=$((_cod_tests + 1))
  echo "codes solver: door code $1: $_cod_right right"
  [ "$_cod_tests" -eq 1 ] && _cod_keep mid
  return 0
}

_cod_door() {
  _cod_entry=$(_cod_layout | head -n 1)
  _cod_digits=$(echo "$_cod_entry" | sed -n 's/.*digits = \([0-9]*\).*/\1/p')
  _cod_lo=$(echo "$_cod_entry" | sed -n 's/.*lowest = \([0-9]*\).*/\1/p')
  _cod_hi=$(echo "$_cod_entry" | sed -n 's/.*highest = \([0-9]*\).*/\1/p')
  [ -n "$_cod_digits" ] && [ -n "$_cod_lo" ] && [ -n "$_cod_hi" ] || e2e_fail "codes solver: can't read $_cod_style"
  _cod_tests=0
  _cod_bag=
  _cod_found=0
  _cod_d=$_cod_lo
  # How often each digit occurs: one test of the digit in every position.
  while [ "$_cod_found" -lt "$_cod_digits" ] && [ "$_cod_d" -le "$_cod_hi" ]; do
    _cod_word=$(awk -v d="$_cod_d" -v n="$_cod_digits" 'BEGIN { for (i = 0; i < n; i++) printf "%d", d }')
    _cod_try "$_cod_word"
    if [ "$_cod_right" -eq "$_cod_digits" ]; then
      _cod_keep win
      return 0
    fi
    _cod_i=0
    while [ "$_cod_i" -lt "$_cod_right" ]; do _cod_bag="$_cod_bag$_cod_d"; _cod_i=$((_cod_i + 1)); done
    _cod_found=$((_cod_found + _cod_right))
    _cod_d=$((_cod_d + 1))
  done
  [ "$_cod_found" -eq "$_cod_digits" ] || e2e_fail "codes solver: only $_cod_found digits of the door found"
  # Every distinct order of those digits, until one opens.
  for _cod_word in $(echo "$_cod_bag" | awk '
      function perm(s, pre,   i, c, seen) { if (s == "") { if (!(pre in out)) { out[pre] = 1; print pre } return }
        for (i = 1; i <= length(s); i++) { c = substr(s, i, 1); if (c in seen) continue; seen[c] = 1
          perm(substr(s, 1, i - 1) substr(s, i + 1), pre c) } }
      { perm($0, "") }'); do
    _cod_try "$_cod_word"
    if [ "$_cod_right" -eq "$_cod_digits" ]; then
      _cod_keep win
      return 0
    fi
  done
  e2e_fail "codes solver: no order of $_cod_bag opened the door"
}

# --- chips and chairs -------------------------------------------------------------------------

_cod_board() {
  _cod_targets=$(_cod_layout | sed -n 's/^ *target("\([^"]*\)", *\([0-9]*\), *\([0-9]*\)).*/\1 \2 \3/p')
  _cod_pieces=$(_cod_layout | sed -n 's/^ *piece("\([^"][^"]*\)", *\([0-9]*\), *\([0-9]*\)).*/\1 \2 \3/p')
  _cod_count=$(echo "$_cod_targets" | grep -c .)
  [ "$_cod_count" -ge 2 ] || e2e_fail "codes solver: no targets in $_cod_style"
  # A board that draws a mark under each place (the chairs' ovals) is played by releasing on the
  # mark, where a player sees the place: a drop there must stay.
  _cod_below=$(_cod_layout | sed -n 's/^ *mark = { *\([0-9]*\),.*/\1/p')
  _cod_below=${_cod_below:-0}
  _cod_watch_up=$_cod_below
  _cod_t() { echo "$_cod_targets" | awk -v n="$1" 'n == NR { print $2, $3 }'; }
  _cod_drop() { echo "$_cod_targets" | awk -v n="$1" -v d="$_cod_below" 'n == NR { print $2, $3 + d }'; }
  _cod_tname() { echo "$_cod_targets" | awk -v n="$1" 'n == NR { print $1 }'; }
  _cod_home() { echo "$_cod_pieces" | awk -v p="$1" '$1 == p { print $2, $3 }'; }
  _cod_checked="$_cod_class: check,"
  _cod_a=$((_cod_count - 1)) _cod_b=$_cod_count
  # Every piece on its target but the last two, which take each other's.
  _cod_i=1
  while [ "$_cod_i" -le "$_cod_count" ]; do
    _cod_to=$_cod_i
    [ "$_cod_i" -eq "$_cod_a" ] && _cod_to=$_cod_b
    [ "$_cod_i" -eq "$_cod_b" ] && _cod_to=$_cod_a
    [ "$_cod_i" -eq "$_cod_b" ] && _cod_n=$(e2e_log_lines "$_cod_checked")
    # shellcheck disable=SC2046
    _cod_drag $(_cod_home "$(_cod_tname "$_cod_i")") $(_cod_drop "$_cod_to")
    _cod_i=$((_cod_i + 1))
  done
  _cod_answer "$_cod_checked" "$_cod_n"
  # The check's answer (lamps, or the pop-up that goes after 5000 ms) is kept once the log has it.
  _cod_keep mid
  echo "codes solver: $_cod_style with the last two exchanged: $_cod_right of $_cod_of in place"
  [ "$_cod_right" -eq $((_cod_count - 2)) ] || e2e_fail "codes solver: expected $((_cod_count - 2)) in place"
  # The piece on target B belongs on A: it takes A and A's piece goes home; then that one takes B.
  # shellcheck disable=SC2046
  _cod_drag $(_cod_t "$_cod_b") $(_cod_drop "$_cod_a")
  _cod_n=$(e2e_log_lines "$_cod_checked")
  # shellcheck disable=SC2046
  _cod_drag $(_cod_home "$(_cod_tname "$_cod_b")") $(_cod_drop "$_cod_b")
  _cod_answer "$_cod_checked" "$_cod_n"
  [ "$_cod_right" -eq "$_cod_count" ] || e2e_fail "codes solver: $_cod_right of $_cod_count in place at the end"
  _cod_keep win
}

codes_solve() {
  _cod_row "$1"
  _cod_prefix=${2:-}
  _cod_watch_up=0
  case "$_cod_class" in
    TPasswordCracker_1) _cod_safe ;;
    TPasswordCracker_2) _cod_door ;;
    TPasswordCracker_3 | TPasswordCracker_5) _cod_board ;;
    *) e2e_fail "codes solver: $_cod_class is not played here" ;;
  esac
  echo "codes solver: level $1 ($_cod_class, $_cod_style) solved"
}

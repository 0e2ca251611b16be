# The memory puzzles' solver: plays the memory puzzle of a level to its last pair through real
# clicks, as a player with a perfect memory would. It reads the level's row of
# scripts/puzzlelevels.lua and its style in scripts/puzzles/memory.lua for where the cards lie and
# the card size from the deck's back animation. What a turned card shows and how the game judged a
# pair come from the game's log ("TMemGame_N: card_K turned, pair P", "..: card_A and card_B match"
# or "don't match"); the screen shows each wrong pair back face down before the next try. The first
# try turns the first two cards whatever they show (most often a wrong pair). It never waits a
# fixed time: every wait polls.
# Source it after lib.sh, with the program started and the level's puzzle on screen (intro passed):
#   . "$(dirname "$0")/solvers/memory.sh"
#   memory_solve LEVEL [SHOT_PREFIX]
# Returns once the last pair is judged found (SHOT_PREFIX-mid.png: the screen after the first pair
# found, SHOT_PREFIX-win.png after the last); on level 1 it waits for the winning card in the
# middle, the completion effect or the end pop-up (SHOT_PREFIX-winner.png); the end pop-up is the
# caller's to wait for. Its variables start with _mem_.

# The deck of the level: sets _mem_cols _mem_rows _mem_x0 _mem_y0 _mem_dx _mem_dy _mem_w _mem_h.
_mem_layout() {
  _mem_assets=$(dirname "$E2E_PROGRAM")/assets
  _mem_style=$(grep '^ *{ class = ' "$_mem_assets/scripts/puzzlelevels.lua" | sed -n "$1p" |
    sed -n 's/.*family = "memory".*/&/p' | sed 's/.*style = "\([^"]*\)".*/\1/')
  [ -n "$_mem_style" ] || e2e_fail "memory solver: level $1 is no memory puzzle"
  _mem_row=$(grep "^ *$_mem_style = {" "$_mem_assets/scripts/puzzles/memory.lua")
  [ -n "$_mem_row" ] || e2e_fail "memory solver: no style $_mem_style in scripts/puzzles/memory.lua"
  _mem_field() { echo "$_mem_row" | sed -n "s/.*[ {]$1 = \"\{0,1\}\([A-Za-z0-9_]*\).*/\1/p"; }
  _mem_cols=$(_mem_field cols) _mem_rows=$(_mem_field rows) _mem_x0=$(_mem_field x0) _mem_y0=$(_mem_field y0)
  _mem_dx=$(_mem_field dx) _mem_dy=$(_mem_field dy)
  _mem_art=$(_mem_field art)
  _mem_frame=$(grep -m1 '<frame ' "$_mem_assets/puzzles/memory_1/anim/${_mem_art}_back.xml")
  _mem_w=$(echo "$_mem_frame" | sed 's/.* w="\([0-9]*\)".*/\1/')
  _mem_h=$(echo "$_mem_frame" | sed 's/.* h="\([0-9]*\)".*/\1/')
  [ -n "$_mem_cols" ] && [ -n "$_mem_w" ] || e2e_fail "memory solver: can't read the deck of level $1"
}

# Card N's middle on the game screen: "X Y".
_mem_centre() {
  echo $((_mem_x0 + ($1 - 1) % _mem_cols * _mem_dx + _mem_w / 2)) $((_mem_y0 + ($1 - 1) / _mem_cols * _mem_dy + _mem_h / 2))
}

# What card N shows in shot NAME, as 6 x 6 colours of its middle (the frame and the shadow left out).
_mem_sig() {
  _mem_l=$((_mem_x0 + ($2 - 1) % _mem_cols * _mem_dx + 14))
  _mem_t=$((_mem_y0 + ($2 - 1) / _mem_cols * _mem_dy + 14))
  e2e_grid "$1" "$_mem_l" "$_mem_t" $((_mem_w - 38)) $((_mem_h - 44)) 6 6
}

# The shot shows the first and the last card with one back.
_mem_one_back() { e2e_structured "$1" && _mem_same "$(_mem_sig "$1" "$_mem_n")" "$(_mem_sig "$1" 1)"; }

# The mean difference of two signatures per colour channel (0 to 255; 999 when they don't match
# in length).
_mem_diff() {
  awk -v a="$1" -v b="$2" 'function h(s, i) { return (index("0123456789ABCDEF", substr(s, i, 1)) - 1) * 16 + index("0123456789ABCDEF", substr(s, i + 1, 1)) - 1 }
    BEGIN { n = split(a, x, " "); if (split(b, y, " ") != n || n == 0) { print 999; exit }
      s = 0; for (i = 1; i <= n; i++) for (j = 1; j <= 5; j += 2) { d = h(x[i], j) - h(y[i], j); s += d < 0 ? -d : d }
      printf "%d", s / (3 * n) }'
}
_mem_same() { [ "$(_mem_diff "$1" "$2")" -le 12 ]; }

# Waits until cards A and B both show the back again (a wrong pair turned down).
_mem_wait_down() {
  _mem_end=$(($(date +%s) + 60))
  while [ "$(date +%s)" -lt "$_mem_end" ]; do
    e2e_shot .memory
    _mem_same "$(_mem_sig .memory "$1")" "$_mem_back" && _mem_same "$(_mem_sig .memory "$2")" "$_mem_back" && return 0
  done
  e2e_fail "memory solver: cards $1 and $2 never turned back (shot in $E2E_OUT/.memory.png)"
}

# Turns card N up with a click (again while the game hasn't taken it: a card still turning down
# takes no click) and sets _mem_pair to what it shows; then the pointer leaves the cards (a
# face-down card under it would light up).
_mem_click() {
  _mem_seen=$(e2e_log_lines ": card_$1 turned, pair ")
  _mem_try=0
  while :; do
    # shellcheck disable=SC2046
    e2e_click $(_mem_centre "$1")
    e2e_wait_log_more ": card_$1 turned, pair " "$_mem_seen" 8 && break
    _mem_try=$((_mem_try + 1))
    [ "$_mem_try" -lt 4 ] || e2e_fail "memory solver: card $1 doesn't turn (shot in $E2E_OUT/.memory.png)"
    e2e_shot .memory
  done
  _mem_pair=${E2E_LOG_LINE##*pair }
  e2e_move 1010 630
  _mem_clicks=$((_mem_clicks + 1))
  [ "$_mem_clicks" -le $((4 * _mem_n)) ] || e2e_fail "memory solver: $_mem_clicks clicks and not done"
}

# Cards A and B turned: waits for the game's judgement beyond the N lines of it the log had before
# the second click; sets _mem_match to 1 or 0: _mem_judged A B N
_mem_judged() {
  e2e_wait_log_more ": card_$1 and card_$2 " "$3" 30 ||
    e2e_fail "memory solver: cards $1 and $2 never judged (shot in $E2E_OUT/.memory.png)"
  case $E2E_LOG_LINE in
    *"don't match"*) _mem_match=0 ;;
    *) _mem_match=1 ;;
  esac
}

# Reads and sets what is known of card N: its pair, or "-" once found.
_mem_get() { eval "echo \"\${_mem_k$1:-}\""; }
_mem_set() { eval "_mem_k$1=\$2"; }

# A known, unfound card other than N with pair P, or nothing.
_mem_partner() {
  _mem_i=1
  while [ "$_mem_i" -le "$_mem_n" ]; do
    if [ "$_mem_i" -ne "$1" ] && [ "$(_mem_get "$_mem_i")" = "$2" ]; then
      echo "$_mem_i"
      return 0
    fi
    _mem_i=$((_mem_i + 1))
  done
}

# The first card not yet seen and not found, other than N, or nothing.
_mem_unseen() {
  _mem_i=1
  while [ "$_mem_i" -le "$_mem_n" ]; do
    [ "$_mem_i" -ne "${1:-0}" ] && [ -z "$(_mem_get "$_mem_i")" ] && { echo "$_mem_i"; return 0; }
    _mem_i=$((_mem_i + 1))
  done
}

# Both cards of a pair found; the shots after the first pair and the last.
_mem_found() {
  _mem_set "$1" -
  _mem_set "$2" -
  _mem_pairs=$((_mem_pairs + 1))
  echo "memory solver: pair $_mem_pairs: cards $1 and $2"
  [ -n "$_mem_prefix" ] || return 0
  [ "$_mem_pairs" -eq 1 ] && e2e_shot "$_mem_prefix-mid"
  [ "$_mem_pairs" -eq $((_mem_n / 2)) ] && e2e_shot "$_mem_prefix-win"
  return 0
}

memory_solve() {
  _mem_layout "$1"
  _mem_prefix=${2:-}
  _mem_n=$((_mem_cols * _mem_rows))
  _mem_clicks=0
  _mem_pairs=0
  _mem_i=1
  while [ "$_mem_i" -le "$_mem_n" ]; do _mem_set "$_mem_i" ""; _mem_i=$((_mem_i + 1)); done
  e2e_move 1010 630
  # Every card shows the same back at the start, once a hint's sparkles over a pair have faded.
  e2e_wait_shot .memory 20 _mem_one_back
  _mem_back=$(_mem_sig .memory 1)
  while [ "$_mem_pairs" -lt $((_mem_n / 2)) ]; do
    # A pair already known: turn it up. Else a card not seen yet, then its known partner or
    # another unseen card.
    _mem_a=''
    _mem_b=''
    _mem_i=1
    while [ "$_mem_i" -le "$_mem_n" ] && [ -z "$_mem_b" ]; do
      _mem_v=$(_mem_get "$_mem_i")
      if [ -n "$_mem_v" ] && [ "$_mem_v" != - ]; then
        _mem_b=$(_mem_partner "$_mem_i" "$_mem_v")
        _mem_a=$_mem_i
      fi
      _mem_i=$((_mem_i + 1))
    done
    if [ -z "$_mem_b" ]; then
      _mem_a=$(_mem_unseen)
      [ -n "$_mem_a" ] || e2e_fail "memory solver: no card left to turn with $_mem_pairs pairs found"
    fi
    _mem_click "$_mem_a"
    _mem_set "$_mem_a" "$_mem_pair"
    if [ -z "$_mem_b" ]; then
      _mem_b=$(_mem_partner "$_mem_a" "$_mem_pair")
      # The first try of a game turns a second unseen card whatever the first shows: a wrong pair
      # the player sees turn back (unless the deck has no other card).
      [ "$_mem_clicks" -eq 1 ] && _mem_b=''
      [ -n "$_mem_b" ] || _mem_b=$(_mem_unseen "$_mem_a")
      [ -n "$_mem_b" ] || _mem_b=$(_mem_partner "$_mem_a" "$_mem_pair")
      [ -n "$_mem_b" ] || e2e_fail "memory solver: card $_mem_a has no partner left"
    fi
    _mem_judgements=$(e2e_log_lines ": card_$_mem_a and card_$_mem_b ")
    _mem_click "$_mem_b"
    _mem_set "$_mem_b" "$_mem_pair"
    [ "$_mem_clicks" -eq 2 ] && [ -n "$_mem_prefix" ] && e2e_shot "$_mem_prefix-two-up"
    _mem_judged "$_mem_a" "$_mem_b" "$_mem_judgements"
    if [ "$_mem_match" -eq 1 ]; then
      _mem_found "$_mem_a" "$_mem_b"
    else
      _mem_wait_down "$_mem_a" "$_mem_b"
    fi
  done
  # Level 1's deck ends with its winning card flown to the middle, then the completion effect
  # over the whole screen, then the end pop-up: one of them shows.
  [ "$1" -ne 1 ] || e2e_wait_shot "${_mem_prefix:-.memory}-winner" 20 _mem_winner_or_later
  echo "memory solver: level $1 solved in $_mem_clicks clicks"
}
_mem_winner_or_later() {
  { e2e_near "$1" 20 700 825622 && e2e_near "$1" 512 200 FAF4E5 && ! e2e_near "$1" 512 320 FAF4E5; } ||
    { e2e_structured "$1" && ! e2e_near "$1" 20 700 825622 && ! e2e_near "$1" 20 700 402912; } ||
    { e2e_near "$1" 849 200 E6E0D9 && e2e_near "$1" 849 655 E5A352; } ||
    { e2e_near "$1" 849 200 FCF1D6 && e2e_near "$1" 849 655 F4B044; }
}

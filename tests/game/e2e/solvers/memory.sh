# The memory puzzles' solver: plays the memory puzzle of a level to its last pair through real
# clicks, as a player with a perfect memory would. It reads the level's row of
# scripts/puzzlelevels.lua and its style in scripts/puzzles/memory.lua for where the cards lie, the
# card size from the deck's back animation, and what each card shows from the screen: a card is
# learnt from its face while it is up. It never waits a fixed time: every wait polls the screen.
# Source it after lib.sh, with the program started and the level's puzzle on screen (intro passed):
#   . "$(dirname "$0")/solvers/memory.sh"
#   memory_solve LEVEL [SHOT_PREFIX]
# Returns once the last pair shows as found (SHOT_PREFIX-mid.png: the screen with the first pair
# found, SHOT_PREFIX-win.png with the last); the game's end (the winning card's flight, the
# completion effect, the end pop-up) is the caller's to wait for. Its variables start with _mem_.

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
  convert "$E2E_OUT/$1.png" -crop "$((_mem_w - 38))x$((_mem_h - 44))+$_mem_l+$_mem_t" +repage -resize '6x6!' \
    -depth 8 txt:- 2>/dev/null | awk -F'[(),]' 'NR > 1 { printf "%d,%d,%d,", $2, $3, $4 }'
}

# The mean difference of two signatures per colour channel (0 to 255).
_mem_diff() {
  awk -v a="$1" -v b="$2" 'BEGIN { n = split(a, x, ","); split(b, y, ","); s = 0; c = 0
    for (i = 1; i < n; i++) { d = x[i] - y[i]; s += d < 0 ? -d : d; c++ }
    printf "%d", c ? s / c : 999 }'
}
_mem_same() { [ "$(_mem_diff "$1" "$2")" -le 12 ]; }

# Takes a shot and sets _mem_s to card N's signature in it.
_mem_look() {
  e2e_shot .memory
  _mem_s=$(_mem_sig .memory "$1")
}

# Waits until card N shows its face and sets _mem_f to it: a look like EXPECTED at once, else the
# same look, not the back, in two shots in a row. _mem_f is empty when the card went back down
# first (its face went by unseen): _mem_face N [EXPECTED]
_mem_face() {
  _mem_f=
  _mem_prev=
  _mem_seen=0
  _mem_end=$(($(date +%s) + 20))
  while [ "$(date +%s)" -lt "$_mem_end" ]; do
    _mem_look "$1"
    if _mem_same "$_mem_s" "$_mem_back"; then
      [ "$_mem_seen" -eq 1 ] && return 0
    else
      _mem_seen=1
      if [ -n "${2:-}" ] && _mem_same "$_mem_s" "$2"; then
        _mem_f=$_mem_s
        return 0
      fi
      if [ -n "$_mem_prev" ] && _mem_same "$_mem_s" "$_mem_prev"; then
        _mem_f=$_mem_s
        return 0
      fi
      _mem_prev=$_mem_s
    fi
  done
  # A second card whose face went by between two shots (slow shots on a loaded machine) and that
  # lies face down again: a wrong pair, to be learnt later as the first card of a try.
  [ -n "${2:-}" ] && _mem_same "$_mem_s" "$_mem_back" && return 0
  e2e_fail "memory solver: card $1 never showed its face (shot in $E2E_OUT/.memory.png)"
}

# Waits until cards A and B both show the back again (a wrong pair turned down).
_mem_wait_down() {
  _mem_end=$(($(date +%s) + 20))
  while [ "$(date +%s)" -lt "$_mem_end" ]; do
    e2e_shot .memory
    _mem_same "$(_mem_sig .memory "$1")" "$_mem_back" && _mem_same "$(_mem_sig .memory "$2")" "$_mem_back" && return 0
  done
  e2e_fail "memory solver: cards $1 and $2 never turned back (shot in $E2E_OUT/.memory.png)"
}

# Waits until card N no longer shows FACE as it was: a found pair has glowed and dimmed.
_mem_wait_matched() {
  _mem_end=$(($(date +%s) + 20))
  while [ "$(date +%s)" -lt "$_mem_end" ]; do
    _mem_look "$1"
    _mem_same "$_mem_s" "$2" || return 0
  done
  e2e_fail "memory solver: the pair of card $1 never showed as found"
}

# A click on card N, then the pointer off the cards (a face-down card under it would light up).
_mem_click() {
  # shellcheck disable=SC2046
  e2e_click $(_mem_centre "$1")
  # The pointer stays until the card answers (a loaded game may take the button's release where
  # the pointer is by then), then leaves the cards.
  _mem_end=$(($(date +%s) + 5))
  while [ "$(date +%s)" -lt "$_mem_end" ]; do
    _mem_look "$1"
    _mem_same "$_mem_s" "$_mem_back" || break
  done
  e2e_move 1010 630
  _mem_clicks=$((_mem_clicks + 1))
  [ "$_mem_clicks" -le $((4 * _mem_n)) ] || e2e_fail "memory solver: $_mem_clicks clicks and not done"
}

# Reads and sets what is known of card N: its face signature, or "-" once found.
_mem_get() { eval "echo \"\${_mem_k$1:-}\""; }
_mem_set() { eval "_mem_k$1=\$2"; }

# A known, unfound card other than N with the face FACE, or nothing.
_mem_partner() {
  _mem_i=1
  while [ "$_mem_i" -le "$_mem_n" ]; do
    _mem_v=$(_mem_get "$_mem_i")
    if [ "$_mem_i" -ne "$1" ] && [ -n "$_mem_v" ] && [ "$_mem_v" != - ] && _mem_same "$_mem_v" "$2"; then
      echo "$_mem_i"
      return 0
    fi
    _mem_i=$((_mem_i + 1))
  done
}

# The first card not yet seen and not found, or nothing.
_mem_unseen() {
  _mem_i=1
  while [ "$_mem_i" -le "$_mem_n" ]; do
    [ -z "$(_mem_get "$_mem_i")" ] && { echo "$_mem_i"; return 0; }
    _mem_i=$((_mem_i + 1))
  done
}

# Both cards of a pair turned up: marked found, and (but for the last pair) waited on.
_mem_found() {
  _mem_set "$1" -
  _mem_set "$2" -
  _mem_pairs=$((_mem_pairs + 1))
  echo "memory solver: pair $_mem_pairs: cards $1 and $2"
  _mem_wait_matched "$1" "$3"
  [ -n "$_mem_prefix" ] || return 0
  [ "$_mem_pairs" -eq 1 ] && cp "$E2E_OUT/.memory.png" "$E2E_OUT/$_mem_prefix-mid.png"
  [ "$_mem_pairs" -eq $((_mem_n / 2)) ] && cp "$E2E_OUT/.memory.png" "$E2E_OUT/$_mem_prefix-win.png"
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
  _mem_look 1
  _mem_back=$_mem_s
  # Every card shows the same back at the start.
  _mem_look "$_mem_n"
  _mem_same "$_mem_s" "$_mem_back" || e2e_fail "memory solver: cards 1 and $_mem_n don't show one back"
  while [ "$_mem_pairs" -lt $((_mem_n / 2)) ]; do
    # A pair already known: turn it up.
    _mem_a= _mem_b=
    _mem_i=1
    while [ "$_mem_i" -le "$_mem_n" ] && [ -z "$_mem_b" ]; do
      _mem_v=$(_mem_get "$_mem_i")
      if [ -n "$_mem_v" ] && [ "$_mem_v" != - ]; then
        _mem_b=$(_mem_partner "$_mem_i" "$_mem_v")
        _mem_a=$_mem_i
      fi
      _mem_i=$((_mem_i + 1))
    done
    if [ -n "$_mem_b" ]; then
      _mem_fa=$(_mem_get "$_mem_a")
      _mem_click "$_mem_a"
      _mem_click "$_mem_b"
      _mem_found "$_mem_a" "$_mem_b" "$_mem_fa"
      continue
    fi
    # Else a card not seen yet, then its known partner or another unseen card.
    _mem_a=$(_mem_unseen)
    [ -n "$_mem_a" ] || e2e_fail "memory solver: no card left to turn with $_mem_pairs pairs found"
    _mem_click "$_mem_a"
    _mem_face "$_mem_a"
    _mem_fa=$_mem_f
    [ -n "$_mem_fa" ] || e2e_fail "memory solver: card $_mem_a turned down by itself"
    _mem_set "$_mem_a" "$_mem_fa"
    _mem_b=$(_mem_partner "$_mem_a" "$_mem_fa")
    [ -n "$_mem_b" ] || _mem_b=$(_mem_unseen)
    [ -n "$_mem_b" ] || e2e_fail "memory solver: card $_mem_a has no partner left"
    _mem_click "$_mem_b"
    _mem_fb=$(_mem_get "$_mem_b")
    if [ -z "$_mem_fb" ]; then
      _mem_face "$_mem_b" "$_mem_fa"
      _mem_fb=$_mem_f
    fi
    if [ -n "$_mem_fb" ] && _mem_same "$_mem_fa" "$_mem_fb"; then
      _mem_found "$_mem_a" "$_mem_b" "$_mem_fa"
    else
      # A wrong pair: what was seen of the second card is kept; both turn back before the next try.
      [ -n "$_mem_fb" ] && _mem_set "$_mem_b" "$_mem_fb"
      _mem_wait_down "$_mem_a" "$_mem_b"
    fi
  done
  echo "memory solver: level $1 solved in $_mem_clicks clicks"
}

# Plays a spot-the-difference or free-jigsaw level's puzzle to its last find or piece through real
# input, reading the level's rows from the program's scripts (scripts/puzzlelevels.lua and
# scripts/puzzles/spotjigsaw_levels.lua) and polling the screen after each move.
#
#   . "$here/lib.sh"; . "$here/solvers/spotjigsaw.sh"
#   solve_spotjigsaw LEVEL [SHOT_PREFIX]
#
# The level's puzzle must be on screen with its input open (after the intro's Start). Shots:
# PREFIX-mid.png after half the finds or pieces, PREFIX-done.png once the last one shows. The win
# that follows (the completion fade, the end pop-up) is the caller's to wait for.

_sj_assets() { echo "$(dirname "$E2E_PROGRAM")/assets"; }

# "CLASS STYLE" of level N.
_sj_row() {
  grep '{ class = ' "$(_sj_assets)/scripts/puzzlelevels.lua" | sed -n "${1}p" |
    sed 's/.*class = "\([^"]*\)", style = "\([^"]*\)".*/\1 \2/'
}

# A style's row of spotjigsaw_levels.lua on one line.
_sj_block() {
  awk -v s="  $1 = {" 'index($0, s) == 1 { on = 1 } on { printf "%s ", $0 } on && /^  },/ { exit }' \
    "$(_sj_assets)/scripts/puzzles/spotjigsaw_levels.lua"
}

# The number after "KEY = " in a row.
_sj_key() { echo "$2" | grep -o "$1 = [0-9]*" | head -n 1 | grep -o '[0-9]*$'; }

# Pixels of shot NAME near the pencil's red (within 40 in every channel) in the box X0 Y0 W H.
_sj_red_count() {
  # shellcheck disable=SC2046
  set -- $(e2e_tinted "$1" "$2" "$3" $(($2 + $4)) $(($3 + $5)) 193 271 57 135 21 99)
  echo "${1:-0}"
}

# True when the ring around (X, Y) of radius R holds at least MIN more red pixels than BEFORE:
# _sj_ring_drawn X Y R BEFORE NAME
_sj_ring_drawn() {
  [ "$(_sj_red_count "$5" $(($1 - $3 - 12)) $(($2 - $3 - 12)) $((2 * $3 + 24)) $((2 * $3 + 24)))" -ge $(($4 + 60)) ]
}

# The last difference's ring, or already past it: on a busy machine the win's fade may cover the
# puzzle (its bar darkens) before a shot catches the ring. _sj_ring_drawn_last X Y R BEFORE NAME
_sj_ring_drawn_last() { _sj_ring_drawn "$@" || e2e_puzzle_dimmed "$5" || e2e_completion_or_popup "$5"; }

# Clicks a difference at (X, Y) and waits for its pencil ring of radius R, counting the red there
# in the last shot before the click: _sj_spot_click X Y R PREFIX LAST_SHOT [last]
_sj_spot_click() {
  _sj_before=$(_sj_red_count "$5" $(($1 - $3 - 12)) $(($2 - $3 - 12)) $((2 * $3 + 24)) $((2 * $3 + 24)))
  e2e_click "$1" "$2"
  _sj_check=_sj_ring_drawn
  [ "${6:-}" = last ] && _sj_check=_sj_ring_drawn_last
  e2e_wait_shot "$4-found" 30 "$_sj_check" "$1" "$2" "$3" "$_sj_before"
}

# The twin pictures: TSpotDif_1's seven points are the class's own (the left picture's, 512 to the
# left of the table's), the others' areas are the rows' (centre of the left area).
_sj_spot() {
  _sj_points=
  _sj_radius=52
  if [ "$2" = TSpotDif_1 ]; then
    _sj_points="415,81 20,185 126,187 253,208 484,223 160,538 474,393"
    _sj_radius=40
  else
    # One click per name: a name shared by several differences finds them all.
    _sj_points=$(echo "$3" | grep -o '{ "[^"]*", [0-9]*, [0-9]*, [0-9]*, [0-9]*' |
      awk -F'[",]+' '{ name = $2; if (seen[name]++) next; printf "%d,%d ", $3 + $5 / 2, $4 + $6 / 2 }')
  fi
  _sj_total=$(echo "$_sj_points" | wc -w)
  _sj_i=0
  e2e_shot "$1-start"
  _sj_last=$1-start
  for p in $_sj_points; do
    _sj_i=$((_sj_i + 1))
    _sj_which=
    [ "$_sj_i" -eq "$_sj_total" ] && _sj_which=last
    _sj_spot_click "${p%,*}" "${p#*,}" "$_sj_radius" "$1" "$_sj_last" "$_sj_which"
    _sj_last=$1-found
    [ "$_sj_i" -eq $(((_sj_total + 1) / 2)) ] && cp "$E2E_OUT/$1-found.png" "$E2E_OUT/$1-mid.png"
  done
  cp "$E2E_OUT/$1-found.png" "$E2E_OUT/$1-done.png"
}

# A press at (X0, Y0), the pointer moved in steps to (X1, Y1), the release there. Like e2e_click,
# the pointer rests a moment at each step so that the game sees the press, the moves and the
# release as separate input; the piece's arrival is then polled for.
_sj_drag() {
  e2e_move "$1" "$2"
  sleep 0.3
  timeout 10 xdotool mousedown 1 || e2e_fail "xdotool mousedown"
  for _sj_t in 1 2 3 4; do
    sleep 0.1
    e2e_move $(($1 + ($3 - $1) * _sj_t / 4)) $(($2 + ($4 - $2) * _sj_t / 4))
  done
  sleep 0.3
  timeout 10 xdotool mouseup 1 || e2e_fail "xdotool mouseup"
}

# True when (X, Y) of shot NAME shows FULL: _sj_placed X Y FULL NAME
_sj_placed() { e2e_near "$4" "$1" "$2" "$3"; }
# The last piece: placed, or already past it (the win's fade hides the puzzle's bar 1.5 s later).
_sj_placed_last() { _sj_placed "$@" || ! e2e_near "$4" 20 700 825622; }

# The point of cell (CX, CY) of size S that tells a placed piece best: of a few points clear of
# the pointer (resting on the cell's centre) and of the tabs and blanks at the edges' middles, one
# inside a flat patch of the finished picture (an outline's edge reads differently once drawn: a
# piece that settles a fraction of a pixel off shows its edges' pixels changed), there the one
# where the finished picture differs most from the faded board. The points are enough that every
# cell of the game's pictures has a flat one. Prints "X Y FULL".
# _sj_probe CX CY S FULL_PNG BOARD_PNG
_sj_probe() {
  _sj_cands=$(printf '%s\n' "25 25" "75 25" "25 75" "30 50" "50 30" "15 15" "85 15" "15 85" "35 35" "70 35" |
    awk -v s="$3" -v cx="$1" -v cy="$2" '{ print cx + int($1 * s / 100), cy + int($2 * s / 100) }')
  # Per point: itself and its four neighbours 4 pixels away.
  _sj_at=$(echo "$_sj_cands" | awk '{ printf "%d,%d %d,%d %d,%d %d,%d %d,%d ",
    $1, $2, $1 - 4, $2, $1 + 4, $2, $1, $2 - 4, $1, $2 + 4 }')
  # shellcheck disable=SC2086
  _sj_fulls=$(e2e_root_pixels "$4" $_sj_at)
  # shellcheck disable=SC2086
  _sj_boards=$(e2e_root_pixels "$5" $_sj_at)
  echo "$_sj_cands" | awk -v f="$_sj_fulls" -v b="$_sj_boards" '
    function d1(c) { return index("0123456789ABCDEF", toupper(c)) - 1 }
    function h(s, i) { return d1(substr(s, i, 1)) * 16 + d1(substr(s, i + 1, 1)) }
    function far(a, c,  i, x, m) { m = 0; for (i = 1; i <= 5; i += 2) { x = h(a, i) - h(c, i); if (x < 0) x = -x; if (x > m) m = x }
      return m }
    BEGIN { split(f, fs, " "); split(b, bs, " "); best = -1 }
    { k = 5 * (NR - 1) + 1; flat = 0
      for (n = 1; n <= 4; n++) if (far(fs[k], fs[k + n]) > flat) flat = far(fs[k], fs[k + n])
      d = 0; for (i = 1; i <= 5; i += 2) { x = h(fs[k], i) - h(bs[k], i); d += x < 0 ? -x : x }
      # A flat patch first, then the larger difference.
      score = (flat <= 16 ? 1000 : 0) + d
      if (score > best) { best = score; out = $1 " " $2 " " substr(fs[k], 1, 6) } }
    END { print out }'
}

# The jigsaw: piece K from its home to its cell of the board (row by row from 1).
_sj_jigsaw() {
  _sj_cols=$(_sj_key cols "$3")
  _sj_cell=$(_sj_key cell "$3")
  _sj_board=$(echo "$3" | grep -o 'board = { [0-9]*, [0-9]* }' | grep -o '[0-9][0-9]*' | tr '\n' ' ')
  _sj_bx=$(echo "$_sj_board" | awk '{ print $1 }')
  _sj_by=$(echo "$_sj_board" | awk '{ print $2 }')
  _sj_homes=$(echo "$3" | sed 's/.*homes = {//' | grep -o '{ [0-9]*, [0-9]* }' | tr -d '{} ' | tr '\n' ' ')
  _sj_folder=$(echo "$3" | grep -o 'folder = "[^"]*"' | sed 's/.*"\(.*\)"/\1/')
  _sj_picture=$(echo "$3" | grep -o 'picture = "[^"]*"' | sed 's/.*"\(.*\)"/\1/')
  _sj_full="$(_sj_assets)/puzzles/${_sj_folder}/images/${_sj_picture}_full.png"
  _sj_boardpng="$(_sj_assets)/puzzles/${_sj_folder}/images/${_sj_picture}_board.png"
  [ -f "$_sj_full" ] && [ -f "$_sj_boardpng" ] || e2e_fail "no $_sj_full or its board"
  _sj_total=$(echo "$_sj_homes" | wc -w)
  [ "$_sj_total" -gt 0 ] && [ -n "$_sj_cols" ] && [ -n "$_sj_cell" ] || e2e_fail "level $4: no pieces in its row"
  e2e_shot "$1-start"
  _sj_k=0
  for h in $_sj_homes; do
    _sj_k=$((_sj_k + 1))
    hx=${h%,*} hy=${h#*,}
    r=$(((_sj_k - 1) / _sj_cols)) c=$(((_sj_k - 1) % _sj_cols))
    px=$((c * _sj_cell + _sj_cell / 2)) py=$((r * _sj_cell + _sj_cell / 2))
    # Where the board shows the piece placed (a colour of the home, left behind, can match the
    # table's, so the home is not looked at).
    read -r qx qy full <<EOF
$(_sj_probe $((c * _sj_cell)) $((r * _sj_cell)) "$_sj_cell" "$_sj_full" "$_sj_boardpng")
EOF
    # A drag the busy program missed is made again (three tries, each polled for 15 s).
    _sj_try=0
    while :; do
      _sj_drag "$hx" "$hy" $((_sj_bx + px)) $((_sj_by + py))
      _sj_end=$(($(date +%s) + 15))
      _sj_ok=0
      while [ "$(date +%s)" -lt "$_sj_end" ]; do
        e2e_shot "$1-placed"
        _sj_check=_sj_placed
        [ "$_sj_k" -eq "$_sj_total" ] && _sj_check=_sj_placed_last
        if "$_sj_check" $((_sj_bx + qx)) $((_sj_by + qy)) "$full" "$1-placed"; then
          _sj_ok=1
          break
        fi
        sleep 0.2
      done
      [ "$_sj_ok" -eq 1 ] && break
      _sj_try=$((_sj_try + 1))
      [ "$_sj_try" -lt 3 ] || e2e_fail "level $4: piece $_sj_k never reached its place, shot in $E2E_OUT/$1-placed.png"
    done
    [ "$_sj_k" -eq $(((_sj_total + 1) / 2)) ] && cp "$E2E_OUT/$1-placed.png" "$E2E_OUT/$1-mid.png"
  done
  cp "$E2E_OUT/$1-placed.png" "$E2E_OUT/$1-done.png"
}

solve_spotjigsaw() {
  _sj_level=$1
  _sj_prefix=${2:-level$1}
  # shellcheck disable=SC2046
  set -- $(_sj_row "$_sj_level")
  _sj_class=$1
  _sj_style=$2
  [ -n "$_sj_style" ] || e2e_fail "level $_sj_level: no row in scripts/puzzlelevels.lua"
  _sj_row_text=$(_sj_block "$_sj_style")
  [ -n "$_sj_row_text" ] || e2e_fail "level $_sj_level: no row $_sj_style in scripts/puzzles/spotjigsaw_levels.lua"
  case $_sj_class in
    TSpotDif_*) _sj_spot "$_sj_prefix" "$_sj_class" "$_sj_row_text" "$_sj_level" ;;
    TJigSaw_*) _sj_jigsaw "$_sj_prefix" "$_sj_class" "$_sj_row_text" "$_sj_level" ;;
    *) e2e_fail "level $_sj_level plays $_sj_class, not a spot-the-difference or jigsaw puzzle" ;;
  esac
}

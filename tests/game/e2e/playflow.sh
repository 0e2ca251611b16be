#!/bin/sh
# Level 1's puzzle as a player meets it, with the test switch "puzzletest=2" (the map's level opens
# its puzzle at once):
# - the memory puzzle played to its end pop-up with a pause after every wrong pair: the cards are
#   let turn back, then the next card is clicked once, most often the one under the resting
#   pointer, and every other time the pause screen comes between; each click must turn its card
#   (the log's "card_N turned") with no second try;
# - a copy of the program whose memory script is unreadable: the level still ends (the end pop-up,
#   the log naming the file, the comics and the map with level 2 open).
#   playflow.sh <program> <output folder>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
e2e_seed E2E_SEED
. "$(cd "$(dirname "$0")" && pwd)/solvers/memory.sh"
# The puzzle's bottom bar is probed clear of the hint button, whose sparkles may linger.
E2E_BAR_X=300

# A user folder of its own for the next start: fresh_home NAME
fresh_home() {
  HOME=$E2E_OUT/$1
  XDG_DATA_HOME=$HOME/.local/share
  XDG_CONFIG_HOME=$HOME/.config
  mkdir -p "$HOME"
  export HOME XDG_DATA_HOME XDG_CONFIG_HOME
  E2E_LOG=$XDG_DATA_HOME/Quorvanta/vinzor-marquelle-pellund/logfile.txt
}

# A new player from the first start to level 1's puzzle screen, its badge pressed until the shot
# NAME shows CHECK (the map takes no press for a moment after it shows): to_level1 PREFIX NAME CHECK
to_level1() {
  e2e_start "options=puzzletest=2&seed=$E2E_SEED"
  e2e_seed_logged
  e2e_new_player "Flow Tester" "$1-01" 60
  e2e_click 504 232
  e2e_wait_shot "$1-02-map" 60 e2e_map_level1_open
  e2e_open_level 206 486 "$2" 60 "$3"
}

# Clicks card N once; its turn must come into the log: turn N
turn() {
  _seen=$(e2e_log_lines ": card_$1 turned, pair ")
  # shellcheck disable=SC2046
  e2e_click $(_mem_centre "$1")
  e2e_wait_log_more ": card_$1 turned, pair " "$_seen" 10 ||
    { e2e_shot "card-$1-stays"; e2e_fail "card $1 didn't turn on its click (shot card-$1-stays.png)"; }
  _pair=${E2E_LOG_LINE##*pair }
  eval "pair_$1=\$_pair"
}
pair_of() { eval "echo \"\${pair_$1:-}\""; }
# An unfound card other than N whose pair is P (P empty: one never turned): other N P
other() {
  _i=1
  while [ "$_i" -le "$n" ]; do
    if [ "$_i" -ne "$1" ] && [ "$(pair_of "$_i")" = "$2" ]; then echo "$_i"; return 0; fi
    _i=$((_i + 1))
  done
}

# --- the memory puzzle with pauses after the wrong pairs
fresh_home memory
to_level1 memory memory-03-intro e2e_intro
e2e_click 512 440
e2e_wait_shot memory-04-puzzle 60 e2e_memory_board
_mem_layout 1
n=$((_mem_cols * _mem_rows))
e2e_move 1010 630
e2e_shot .memory
_mem_back=$(_mem_sig .memory 1)
found=0 wrong=0 next=''
while [ "$found" -lt $((n / 2)) ]; do
  # A known pair first; else the card under the resting pointer, or the first never turned.
  a='' b=''
  _c=1
  while [ "$_c" -le "$n" ] && [ -z "$b" ]; do
    _p=$(pair_of "$_c")
    if [ -n "$_p" ] && [ "$_p" != - ]; then b=$(other "$_c" "$_p"); a=$_c; fi
    _c=$((_c + 1))
  done
  if [ -z "$b" ]; then
    a=${next:-$(other 0 '')}
    [ -n "$a" ] || e2e_fail "no card left to turn with $found pairs found"
  fi
  turn "$a"
  if [ -z "$b" ]; then
    b=$(other "$a" "$(pair_of "$a")")
    [ -n "$b" ] || b=$(other "$a" '')
    [ -n "$b" ] || e2e_fail "card $a has no partner left"
  fi
  judged=$(e2e_log_lines ": card_$a and card_$b ")
  turn "$b"
  _mem_judged "$a" "$b" "$judged"
  if [ "$_mem_match" -eq 1 ]; then
    eval "pair_$a=- pair_$b=-"
    found=$((found + 1))
    next=''
  else
    wrong=$((wrong + 1))
    _mem_wait_down "$a" "$b"
    e2e_shot "memory-05-wrong-$wrong"
    # The next try starts where the pointer rests (card b), the pause screen between every other time.
    if [ $((wrong % 2)) -eq 0 ]; then
      e2e_key Escape
      e2e_wait_shot "memory-06-pause-$wrong" 30 e2e_puzzle_paused
      e2e_click 512 288
      e2e_wait_shot "memory-07-back-$wrong" 30 e2e_memory_board
    fi
    next=$b
  fi
done
[ "$wrong" -gt 0 ] || e2e_fail "the game had no wrong pair to pause after"
echo "memory: $found pairs, $wrong wrong pairs, each card turned on its first click"
e2e_wait_shot memory-08-end-popup 90 e2e_end_popup_ready
e2e_quit
e2e_check_log

# --- a copy of the program whose memory script is unreadable
tree=$E2E_OUT/tree/game/app
mkdir -p "$tree"
cp "$E2E_PROGRAM" "$tree/"
cp -al "$(dirname "$E2E_PROGRAM")/assets/." "$tree/assets" 2>/dev/null || cp -a "$(dirname "$E2E_PROGRAM")/assets/." "$tree/assets"
rm "$tree/assets/scripts/puzzles/memory.lua"
printf 'PuzzleFamilies.memory = function( -- cut short\n' >"$tree/assets/scripts/puzzles/memory.lua"
E2E_PROGRAM=$tree/$(basename "$E2E_PROGRAM")
fresh_home unreadable
to_level1 unreadable unreadable-03-end-popup e2e_end_popup_ready
e2e_wait_log "The puzzle of level 1 was not built: scripts/puzzles/memory.lua is unreadable" 10
e2e_click 849 652
e2e_wait_shot unreadable-04-comics 60 e2e_chapter1_comics_first
e2e_click 968 714
e2e_wait_shot unreadable-05-comics 60 e2e_chapter1_comics_last
e2e_click 860 710
e2e_wait_shot unreadable-06-map-level2-open 60 e2e_map_level2_open
e2e_quit
E2E_LOG_EXPECTED='The puzzle of level 1 was not built: scripts/puzzles/memory.lua' e2e_check_log
echo "ok"

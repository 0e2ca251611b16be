# The adventure puzzles (TAdventure_1, the kitchen; TAdventure_2, the box and the hamster) played to
# their win through real input. Source it after lib.sh, once the level's puzzle plays (its intro
# closed):
#   . "$(dirname "$0")/solvers/adventure.sh"
#   adventure_solve LEVEL [SHOT_PREFIX]
# The level's class comes from the game's "scripts/puzzlelevels.lua"; the objects stand where their
# classes put them (the plans below). The puzzle logs every event it broadcasts ("TAdventure_1: cake
# enter_ready"): each step hovers an object until it logs its over-kind state, presses, carries it
# onto its target until the target logs its own, releases, and waits for the step's outcome. A step
# whose outcome does not come is made again, up to three times. Shots: PREFIX-mid.png after the
# first step, PREFIX-solved.png right after the last one (the puzzle waits 4 s before its victory),
# PREFIX-win.png once the completion picture covers the bar (or the end pop-up shows).
# Its own variables start with _adv_.

# The number of log lines of the puzzle's events matching the pattern (grep -E) at their end.
_adv_count() {
  _adv_n=$(grep -cE -- "$_adv_class: $1( |\$)" "$E2E_LOG" 2>/dev/null)
  echo "${_adv_n:-0}"
}

# Waits until the log holds more lines matching PATTERN than BEFORE, for at most SECONDS; false
# otherwise.
_adv_wait_more() {
  _adv_end=$(($(date +%s) + $3))
  while [ "$(date +%s)" -lt "$_adv_end" ]; do
    [ "$(_adv_count "$1")" -gt "$2" ] && return 0
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended during the adventure puzzle"
  done
  return 1
}

# _adv_step X0 Y0 OBJECT X1 Y1 TARGET OUTCOME: hover OBJECT at (X0, Y0) until it is "over" (or
# "ready_over"), press, carry it to (X1, Y1) until TARGET logs an over-kind state, release, and wait
# for the log line OUTCOME. With X1 empty the press itself is the step (a click).
_adv_step() {
  _adv_try=0
  while [ "$_adv_try" -lt 3 ]; do
    _adv_try=$((_adv_try + 1))
    _adv_done=$(_adv_count "$7")
    e2e_move 1010 620
    _adv_over=$(_adv_count "$3 enter_(ready_)?over")
    e2e_move "$1" "$2"
    _adv_wait_more "$3 enter_(ready_)?over" "$_adv_over" 10 || continue
    _adv_sel=$(_adv_count "$3 enter_selected")
    timeout 10 xdotool mousedown 1 || e2e_fail "xdotool mousedown"
    if [ -n "$4" ]; then
      _adv_wait_more "$3 enter_selected" "$_adv_sel" 10 || { timeout 10 xdotool mouseup 1; continue; }
      _adv_hover=$(_adv_count "$6 enter_[a-z_]*over")
      e2e_move $((($1 + $4) / 2)) $((($2 + $5) / 2))
      e2e_move "$4" "$5"
      _adv_wait_more "$6 enter_[a-z_]*over" "$_adv_hover" 10 || { timeout 10 xdotool mouseup 1; continue; }
    fi
    timeout 10 xdotool mouseup 1 || e2e_fail "xdotool mouseup"
    _adv_wait_more "$7" "$_adv_done" 10 && return 0
  done
  e2e_fail "adventure solver: '$3' onto '$6' never gave '$7' (level $_adv_level)"
}

_adv_wait() {
  _adv_wait_more "$1" 0 "$2" || e2e_fail "adventure solver: no '$1' after $2 s (level $_adv_level)"
}

# The kitchen: the chocolate into the pan, the oven on, the sugar into the mixer; when both are done,
# the pan, the bowl, the roses and the couple onto the cake.
_adv_kitchen() {
  _adv_step 595 596 chocolate 820 190 syrup "syrup enter_choco"
  e2e_shot "$_adv_prefix-mid"
  _adv_step 775 293 oven "" "" "" "oven enter_working"
  _adv_step 896 528 sugar 690 120 mixer "mixer enter_working"
  _adv_wait "syrup enter_ready_idle" 20
  _adv_wait "mixer enter_ready_idle" 20
  _adv_step 860 200 syrup 516 300 cake "cake enter_choco_idle"
  _adv_step 690 110 mixer 516 300 cake "cake enter_unornated"
  _adv_step 335 609 flower 516 300 cake "flower enter_inactive"
  _adv_step 99 545 doll 516 300 cake "cake enter_ready"
}

# The box and the hamster: the key onto the cage; once the hamster runs, the four pieces into the box.
_adv_boxroom() {
  _adv_step 915 520 key 160 400 cage "cage enter_inactive"
  e2e_shot "$_adv_prefix-mid"
  _adv_wait "box enter_ready" 20
  _adv_step 53 510 triangle 372 300 box "triangle enter_inactive"
  _adv_step 756 392 squad 372 300 box "squad enter_inactive"
  _adv_step 90 226 circle 372 300 box "circle enter_inactive"
  _adv_step 876 319 star 372 300 box "box enter_inactive"
}


adventure_solve() {
  _adv_level=$1
  _adv_prefix=${2:-adventure-$1}
  _adv_assets=$(dirname "$E2E_PROGRAM")/assets
  _adv_class=$(awk -v n="$_adv_level" '/class = "/ { i++; if (i == n) { sub(/.*class = "/, ""); sub(/".*/, ""); print; exit } }' \
    "$_adv_assets/scripts/puzzlelevels.lua")
  case "$_adv_class" in
    TAdventure_1) _adv_kitchen ;;
    TAdventure_2) _adv_boxroom ;;
    *) e2e_fail "level $_adv_level plays '$_adv_class', not an adventure puzzle" ;;
  esac
  e2e_move 1010 620
  e2e_shot "$_adv_prefix-solved"
  # The completion picture over the bottom bar, or already the end pop-up after it (a loaded
  # machine may show the completion picture only between two polls).
  e2e_wait_shot "$_adv_prefix-win" 30 e2e_completion_or_popup
  echo "adventure: level $_adv_level won"
}

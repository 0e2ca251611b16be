# The swap family's solver: plays a level's swap puzzle (any of the swap classes or the order
# code) to its win through real clicks. It plans from the level's board, the one the game reads
# (scripts/puzzles/swapboards.lua in the program's assets), with the game's own interpreter, and
# after each swap that places pieces it waits for the puzzle's log line saying so, so it never
# clicks into the 300 ms in which a board takes no input. Source it after lib.sh:
#   . "$(dirname "$0")/solvers/swap.sh"
#   swap_solve LEVEL [SHOT_PREFIX]
# It starts on the level's puzzle screen with the intro up or about to show, presses Start (unless
# SWAP_STARTED is 1: the run pressed it), and returns once the log says the board is solved (the
# completion effect and the end pop-up follow).
# With SHOT_PREFIX it keeps shots PREFIX-start (the board, before the first click) and
# PREFIX-mid (after the first swap). SWAP_VMLUA and SWAP_ASSETS override where the interpreter
# and the assets are (default: beside the program, as the build tree lays them out).

SWAP_SOLVER_DIR=${SWAP_SOLVER_DIR:-$(dirname "$0")/solvers}

# The intro is waited on by its green Start button (e2e_intro_start), on its left part away from
# the word, and gone once the puzzle's bottom bar shows at full brightness (e2e_puzzle_bar: the
# intro dims it). Not by the panel's place: a pale board (level 26) shows the intro's cream there
# too, and the order code's test button lies where the intro's Start button was.

swap_solve() {
  _swap_level=$1
  _swap_shots=${2:-}
  _swap_dir=$(dirname "$E2E_PROGRAM")
  _swap_vm=${SWAP_VMLUA:-$_swap_dir/../../tools/vmlua/vmlua}
  _swap_assets=${SWAP_ASSETS:-$_swap_dir/assets}
  _swap_script=$E2E_OUT/swap-plan-$_swap_level.lua
  _swap_plan=$E2E_OUT/swap-plan-$_swap_level.txt
  { echo "LEVEL = $_swap_level"; cat "$_swap_assets/scripts/puzzlelevels.lua" \
    "$_swap_assets/scripts/puzzles/swapboards.lua" "$SWAP_SOLVER_DIR/swapplan.lua"; } >"$_swap_script"
  "$_swap_vm" "$_swap_script" >"$_swap_plan" || e2e_fail "no swap plan for level $_swap_level"

  # With SWAP_STARTED=1 the run has pressed Start itself.
  if [ "${SWAP_STARTED:-0}" != 1 ]; then
    e2e_wait_shot "swap-$_swap_level-intro" 60 e2e_intro_start
    e2e_click 512 440
  fi
  e2e_wait_shot "swap-$_swap_level-board" 60 e2e_puzzle_bar
  [ -n "$_swap_shots" ] && e2e_shot "$_swap_shots-start"
  _swap_swaps=0
  while read -r _swap_what _swap_rest <&3; do
    case $_swap_what in
      click)
        # shellcheck disable=SC2086
        e2e_click $_swap_rest
        ;;
      wait)
        e2e_wait_log "$_swap_rest" 90
        _swap_swaps=$((_swap_swaps + 1))
        [ -n "$_swap_shots" ] && [ "$_swap_swaps" -eq 1 ] && e2e_shot "$_swap_shots-mid"
        ;;
    esac
  done 3<"$_swap_plan"
  return 0
}

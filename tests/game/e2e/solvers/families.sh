# The puzzle families' solvers, for the runs that play whole levels (playthrough.sh, impatient.sh).
# Each line: family, the solver's file in this folder, its function (called with the level), and
# who presses the intro's Start (the solver itself or the run). A family with no line here has no
# solver yet. Source it after lib.sh from a script in tests/game/e2e: it sources every solver.
#   family_of N, class_of N: level N's family and class (the program's scripts/puzzlelevels.lua)
#   solver_of FAMILY: "FILE FUNCTION WHO" of the family's line, empty without one
solvers='
swap        swap.sh        swap_solve        solver
codes       codes.sh       codes_solve       run
spotjigsaw  spotjigsaw.sh  solve_spotjigsaw  run
photoshot   photoshot.sh   photoshot_solve   run
memory      memory.sh      memory_solve      run
guesswho    guesswho.sh    guesswho_solve    run
adventure   adventure.sh   adventure_solve   run
'
SWAP_SOLVER_DIR=$(cd "$(dirname "$0")" && pwd)/solvers
echo "$solvers" | while read -r _f file _fn _i; do [ -n "$file" ] && echo ". \"$SWAP_SOLVER_DIR/$file\""; done >"$E2E_OUT/solvers.sh"
. "$E2E_OUT/solvers.sh"

_level_row() { grep '^ *{ class = ' "$(dirname "$E2E_PROGRAM")/assets/scripts/puzzlelevels.lua" | sed -n "${1}p"; }
family_of() { _level_row "$1" | sed 's/.*family = "\([^"]*\)".*/\1/'; }
class_of() { _level_row "$1" | sed 's/.*class = "\([^"]*\)".*/\1/'; }
solver_of() { echo "$solvers" | awk -v f="$1" '$1 == f { print $2, $3, $4 }'; }

# The photo-shot puzzles (TPictureShot_1 to _5) played to their win through real input. Source it
# after lib.sh, once the level's puzzle plays (its intro closed):
#   . "$(dirname "$0")/solvers/photoshot.sh"
#   photoshot_solve LEVEL [SECONDS]
# The level's class comes from the game's "scripts/puzzlelevels.lua"; the variant's
# "puzzles/pictureshot_N/layout.txt" (made by the content build) gives, per subject state, the point
# to shoot and the colour the subject shows there near its peak, and where the pointer rests
# without the viewfinder hiding any of those points. The solver polls the screen: when a point
# shows its subject's colour it clicks there, rests the pointer again, and waits for the photo's
# phase to end (the viewfinder back) or the win (the completion picture over the bottom bar).
# Shots stay in the output folder: photo-L-aim (the last poll), photo-L-shot-K (each click).
# Its own variables start with _ps_.

# The bottom bar hidden by the completion picture (as the framework's puzzle run checks it).
photoshot_won() { ! e2e_near "$1" 20 700 825622 && ! e2e_near "$1" 20 700 402912; }

# The viewfinder's two corner brackets around the resting pointer.
photoshot_camera_back() {
  e2e_near "$1" $((_ps_px - 90)) $((_ps_py - 94)) FFF3D6 && e2e_near "$1" $((_ps_px + 89)) $((_ps_py + 93)) FFF3D6
}

photoshot_phase_over() { photoshot_won "$1" || photoshot_camera_back "$1"; }

photoshot_solve() {
  _ps_level=$1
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
  # One line per subject state: X Y RRGGBB; and the format that reads all their pixels at once.
  _ps_aims=$(awk '$1 == "state" && $3 == "aim" && $6 == "colour" { print $4, $5, $7 }' "$_ps_layout")
  [ -n "$_ps_aims" ] || e2e_fail "$_ps_layout has no state line"
  _ps_format=$(printf '%s\n' "$_ps_aims" | awk '{ printf "%%[hex:p{%d,%d}] ", $1, $2 }')
  _ps_end=$(($(date +%s) + ${2:-300}))
  _ps_clicks=0
  e2e_move "$_ps_px" "$_ps_py"
  while [ "$(date +%s)" -lt "$_ps_end" ]; do
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended during the photo-shot puzzle"
    e2e_shot "photo-$_ps_level-aim"
    if photoshot_won "photo-$_ps_level-aim"; then
      echo "photoshot: level $_ps_level won after $_ps_clicks shots"
      return 0
    fi
    _ps_seen=$(convert "$E2E_OUT/photo-$_ps_level-aim.png" -format "$_ps_format" info: 2>/dev/null)
    # The first point showing its subject's colour (each channel within 24).
    # shellcheck disable=SC2046
    set -- $(printf '%s\n' "$_ps_aims" | awk -v seen="$_ps_seen" '
      function d1(c) { return index("0123456789ABCDEF", toupper(c)) - 1 }
      function h(s, i) { return d1(substr(s, i, 1)) * 16 + d1(substr(s, i + 1, 1)) }
      BEGIN { split(seen, got, " ") }
      { ok = length(got[NR]) >= 6
        for (i = 1; ok && i <= 5; i += 2) { d = h(got[NR], i) - h($3, i); if (d > 24 || d < -24) ok = 0 }
        if (ok) { print $1, $2; exit } }')
    [ $# -eq 2 ] || continue
    e2e_click "$1" "$2"
    _ps_clicks=$((_ps_clicks + 1))
    e2e_shot "photo-$_ps_level-shot-$_ps_clicks"
    e2e_move "$_ps_px" "$_ps_py"
    e2e_wait_shot "photo-$_ps_level-phase" 30 photoshot_phase_over
  done
  e2e_fail "level $_ps_level ($_ps_class) not won after $_ps_clicks shots in ${2:-300} s"
}

# The photo-shot puzzles (TPictureShot_1 to _5) played to their win through real input. Source it
# after lib.sh, once the level's puzzle plays (its intro closed):
#   . "$(dirname "$0")/solvers/photoshot.sh"
#   photoshot_solve LEVEL [SECONDS]
# The level's class comes from the game's "scripts/puzzlelevels.lua"; the variant's
# "puzzles/pictureshot_N/layout.txt" (made by the content build) gives, per subject state, the point
# to shoot and the colour the subject shows there near its peak, and where the pointer rests
# without the viewfinder hiding any of those points. A subject shows at its point for well under a
# second, so the solver polls the screen itself (the X server's picture read straight, no file)
# and clicks the moment a point shows its subject's colour; then it rests the pointer again and
# waits for the photo's phase to end (the viewfinder back) or the win (the completion picture over
# the bottom bar). The hint is asked for first and after every photo: it brings a subject out next
# (the button ignores a click while it recharges); no point is looked at before its sparkles fade.
# Shots stay in the output folder: photo-L-shot-K (just after each click), photo-L-phase.
# Its own variables start with _ps_.

# The bottom bar hidden by the completion picture (as the framework's puzzle run checks it), or the
# end pop-up already there.
photoshot_won() {
  { ! e2e_near "$1" 20 700 825622 && ! e2e_near "$1" 20 700 402912; } || e2e_near "$1" 849 200 E6E0D9
}

# The pointer back to its resting place. A button the pointer left takes the first move after as
# its leave, so the pointer comes in two moves: the puzzle sees the second.
_ps_rest() {
  e2e_move $((_ps_px + 4)) "$_ps_py"
  e2e_move "$_ps_px" "$_ps_py"
}

# The viewfinder's two corner brackets around the resting pointer.
photoshot_camera_back() {
  e2e_near "$1" $((_ps_px - 90)) $((_ps_py - 94)) FFF3D6 && e2e_near "$1" $((_ps_px + 89)) $((_ps_py + 93)) FFF3D6
}

# No aim point of shot NAME shows its subject's colour: the hint's golden sparkles, which burst
# where the hinted subject will peak, can come near a subject's colour for two or three seconds.
_ps_calm() {
  _ps_got=$(convert "$E2E_OUT/$1.png" -format "$(printf '%s\n' "$_ps_aims" | awk '{ printf "%%[hex:p{%d,%d}] ", $1, $2 }')" info: 2>/dev/null)
  printf '%s\n' "$_ps_aims" | awk -v seen="$_ps_got" '
    function d1(c) { return index("0123456789ABCDEF", toupper(c)) - 1 }
    function h(s, i) { return d1(substr(s, i, 1)) * 16 + d1(substr(s, i + 1, 1)) }
    BEGIN { split(seen, got, " ") }
    { ok = length(got[NR]) >= 6
      for (i = 1; ok && i <= 5; i += 2) { d = h(got[NR], i) - h($3, i); if (d > 24 || d < -24) ok = 0 }
      if (ok) bad = 1 }
    END { exit bad }'
}

# Ready for the next photo: the viewfinder back at rest over a calm scene.
photoshot_ready() { photoshot_camera_back "$1" && _ps_calm "$1"; }

photoshot_phase_over() { photoshot_won "$1" || photoshot_ready "$1"; }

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
  # One line per subject state: X Y RRGGBB.
  _ps_aims=$(awk '$1 == "state" && $3 == "aim" && $6 == "colour" { print $4, $5, $7 }' "$_ps_layout")
  [ -n "$_ps_aims" ] || e2e_fail "$_ps_layout has no state line"
  _ps_hint_x=107 _ps_hint_y=692
  e2e_geometry
  # Root-window points: every aim, then the bottom bar's probe (20, 700) and the end pop-up's.
  _ps_root=$(printf '%s\n20 700 -\n849 200 -\n' "$_ps_aims" |
    awk -v x0="$E2E_X0" -v y0="$E2E_Y0" -v s="$E2E_SCALE" '{ printf "%d %d\n", x0 + $1 * s + 0.5, y0 + $2 * s + 0.5 }')
  _ps_format=$(printf '%s\n' "$_ps_root" | awk '{ printf "%%[hex:p{%d,%d}] ", $1, $2 }')
  _ps_end=$(($(date +%s) + ${2:-300}))
  _ps_clicks=0
  e2e_click "$_ps_hint_x" "$_ps_hint_y"
  _ps_rest
  # The viewfinder at rest before the first look (a busy program draws the pointer's moves late,
  # and the viewfinder elsewhere may cover an aim point), and the hint's sparkles gone.
  e2e_wait_shot "photo-$_ps_level-ready" 30 photoshot_ready
  while [ "$(date +%s)" -lt "$_ps_end" ]; do
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended during the photo-shot puzzle"
    _ps_seen=$(import -window root -depth 8 miff:- 2>/dev/null | convert miff:- -format "$_ps_format" info: 2>/dev/null)
    # The root point of the first aim showing its subject's colour (each channel within 24);
    # "won" once the bottom bar is neither the puzzle's nor dimmed.
    # shellcheck disable=SC2046
    set -- $(printf '%s\n' "$_ps_aims" | awk -v seen="$_ps_seen" -v root="$(echo $_ps_root)" '
      function d1(c) { return index("0123456789ABCDEF", toupper(c)) - 1 }
      function h(s, i) { return d1(substr(s, i, 1)) * 16 + d1(substr(s, i + 1, 1)) }
      function near(a, b,  i, d) { if (length(a) < 6) return 0
        for (i = 1; i <= 5; i += 2) { d = h(a, i) - h(b, i); if (d > 24 || d < -24) return 0 }
        return 1 }
      BEGIN { n = split(seen, got, " "); split(root, at, " ") }
      { if (!found && near(got[NR], $3)) found = NR; count = NR }
      END { if (n > count + 1 && (!near(got[count + 1], "825622") && !near(got[count + 1], "402912") ||
                                  near(got[count + 2], "E6E0D9"))) { print "won"; exit }
            if (found) print at[2 * found - 1], at[2 * found] }')
    if [ "${1:-}" = won ]; then
      e2e_shot "photo-$_ps_level-won"
      photoshot_won "photo-$_ps_level-won" || continue
      echo "photoshot: level $_ps_level won after $_ps_clicks shots"
      return 0
    fi
    [ $# -eq 2 ] || continue
    # One event: the press carries its own place, so no rest before it.
    timeout 10 xdotool mousemove "$1" "$2" click 1 || e2e_fail "xdotool click"
    _ps_clicks=$((_ps_clicks + 1))
    e2e_shot "photo-$_ps_level-shot-$_ps_clicks"
    e2e_click "$_ps_hint_x" "$_ps_hint_y"
    _ps_rest
    e2e_wait_shot "photo-$_ps_level-phase" 30 photoshot_phase_over
  done
  e2e_fail "level $_ps_level ($_ps_class) not won after $_ps_clicks shots in ${2:-300} s"
}

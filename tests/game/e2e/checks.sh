#!/bin/sh
# The screen checks themselves, without the program: every check of the end-to-end runs (lib.sh's
# and each script's one-line checks of a shot) fails on a uniform black, grey and white frame, and
# ink is found where drawn text and lines are, as wide as ImageMagick's own trim measures them.
#   checks.sh <scratch folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
E2E_OUT=$1
rm -rf "$E2E_OUT"
mkdir -p "$E2E_OUT"
E2E_OUT=$(cd "$E2E_OUT" && pwd)
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

frames="black 000000 grey 808080 white FFFFFF dark 202020 paper F7D6AE"
set -- $frames
while [ $# -gt 0 ]; do
  convert -size 1024x768 "xc:#$2" "$E2E_OUT/blank-$1.png" || fail "no frame $1"
  shift 2
done
blanks=$(echo $frames | awk '{ for (i = 1; i <= NF; i += 2) printf "blank-%s ", $i }')

# Each check on each uniform frame, in a subshell: it must say no.
# check_blank FILE NAME
check_blank() {
  for b in $blanks; do
    if ("$2" "$b") >/dev/null 2>&1; then fail "$1: $2 holds on a uniform frame ($b)"; fi
  done
}
for check in e2e_title_shown e2e_new_player_screen e2e_menu_screen e2e_ok_shown e2e_map e2e_structured; do
  check_blank lib.sh "$check"
done
for b in $blanks; do
  [ "$(e2e_ink_width "$b" 0 0 1024 768)" -eq 0 ] || fail "ink on the uniform frame $b"
  [ "$(e2e_ink_changes "$b" blank-black 100 100 400 300)" -eq 0 ] || fail "ink changes between uniform frames ($b)"
done

# Every script's one-line checks of a shot ("name() { ...; }" using only "$1"), defined in a
# subshell beside lib.sh; those that act on the program (clicks, keys, shots, waits) are no checks.
checked=0
for script in "$here"/*.sh "$here"/solvers/*.sh; do
  defs=$(grep -E '^[a-z_0-9]+\(\) \{ .*\}$' "$script" | grep -v -e 'e2e_click' -e 'e2e_key' -e 'e2e_move' -e 'e2e_shot' \
    -e 'e2e_wait' -e 'e2e_start' -e 'e2e_quit' -e 'e2e_fail' -e 'xdotool' -e 'echo' -e '\$[2-9]' -e '\$@' -e 'e2e_type' |
    grep -F '"$1"')
  [ -n "$defs" ] || continue
  names=$(echo "$defs" | sed 's/().*//')
  eval "$defs"
  for name in $names; do
    # A check reads the shot: through lib.sh or through another check here.
    body=$(echo "$defs" | grep "^$name() " | sed 's/^[^{]*{//')
    case $body in *e2e_*) ;; *) echo "$body" | grep -qwF "$(echo "$names" | grep -vx "$name")" || continue ;; esac
    check_blank "$(basename "$script")" "$name"
    checked=$((checked + 1))
  done
done
[ "$checked" -ge 40 ] || fail "only $checked one-line checks found in the scripts"

# Ink where it is drawn: black text and a 2-pixel line on the menu's paper colour, measured by
# ImageMagick's trim of the same drawing on white.
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
convert -size 1024x768 xc:#F7D6AE -fill black -font "$font" -pointsize 40 -annotate +300+80 'Screen Title' \
  -fill none -stroke black -strokewidth 2 -draw 'line 220,295 600,295' "$E2E_OUT/drawn.png"
want=$(convert -size 1024x120 xc:white -fill black -font "$font" -pointsize 40 -annotate +300+80 'Screen Title' \
  -trim -format '%w' info:)
# (Its faintest edge pixels are no ink: a few pixels less.)
got=$(e2e_ink_width drawn 0 16 1024 112)
[ "$got" -le "$want" ] && [ "$got" -ge $((want - 4)) ] 2>/dev/null ||
  fail "the title's ink is $got pixels wide, ImageMagick trims it to $want"
e2e_title_shown drawn || fail "the drawn title is no title"
got=$(e2e_ink_width drawn 200 294 620 297)
[ "$got" -ge 379 ] && [ "$got" -le 383 ] || fail "the line from x 220 to 600 has ink $got pixels wide"
e2e_structured drawn || fail "the drawing is not structured"
# Half black, half white: ink only along the edge.
convert -size 1024x768 xc:white -fill black -draw 'rectangle 0,0 511,767' "$E2E_OUT/halves.png"
got=$(e2e_ink_width halves 0 16 1024 112)
[ "$got" -ge 1 ] && [ "$got" -le 4 ] || fail "two halves have ink $got pixels wide, not only their edge"

echo "$checked one-line checks of $(ls "$here"/*.sh "$here"/solvers/*.sh | wc -l) scripts on $(echo $blanks | wc -w) uniform frames"
[ "$failures" -eq 0 ] && echo ok
exit $((failures > 0))

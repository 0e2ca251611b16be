#!/bin/sh
# The screen checks themselves, without the program: every check of the end-to-end runs (lib.sh's
# and each script's one-line checks of a shot) fails on a uniform black, grey and white frame, and
# ink is found where drawn text and lines are, as wide as ImageMagick's own trim measures them.
# ImageMagick (/usr/bin/convert, the real one) draws the frames and is the oracle for the eyes'
# (e2e_look's) pixels, grey spread and ink.
#   checks.sh <scratch folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
E2E_OUT=$1
rm -rf "$E2E_OUT"
mkdir -p "$E2E_OUT"
E2E_OUT=$(cd "$E2E_OUT" && pwd)
magick=/usr/bin/convert
_e2e_look_open
trap _e2e_look_close EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

frames="black 000000 grey 808080 white FFFFFF dark 202020 paper F7D6AE"
set -- $frames
while [ $# -gt 0 ]; do
  $magick -size 1024x768 "xc:#$2" "$E2E_OUT/blank-$1.png" || fail "no frame $1"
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

# Every script's one-line checks of a shot ("name() { ...; }" using only "$1"), defined beside
# lib.sh script by script; those that act on the program (clicks, keys, shots, waits) are no checks.
# A check reads the shot: through lib.sh or through another check of its script. One awk writes
# the program that defines and tries them.
checked=0
plan=$(awk '
  function flush(   i, j, body, other) {
    for (i = 1; i <= n; i++) print defs[i]
    for (i = 1; i <= n; i++) {
      body = defs[i]; sub(/^[^{]*\{/, "", body)
      other = body ~ /e2e_/
      for (j = 1; j <= n && !other; j++)
        if (j != i && body ~ ("(^|[^A-Za-z0-9_])" names[j] "([^A-Za-z0-9_]|$)")) other = 1
      if (other) printf "check_blank %s %s; checked=$((checked + 1))\n", script, names[i]
    }
    n = 0
  }
  FNR == 1 { flush(); script = FILENAME; sub(/.*\//, "", script) }
  /^[a-z_0-9]+\(\) \{ .*\}$/ && index($0, "\"$1\"") && !/e2e_click|e2e_key|e2e_move|e2e_shot|e2e_wait|e2e_start|e2e_quit|e2e_fail|xdotool|echo|\$[2-9]|\$@|e2e_type/ {
    defs[++n] = $0; names[n] = $0; sub(/\(\).*/, "", names[n])
  }
  END { flush() }' "$here"/*.sh "$here"/solvers/*.sh)
eval "$plan"
[ "$checked" -ge 40 ] || fail "only $checked one-line checks found in the scripts"

# Ink where it is drawn: black text and a 2-pixel line on the menu's paper colour, measured by
# ImageMagick's trim of the same drawing on white.
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
$magick -size 1024x768 xc:#F7D6AE -fill black -font "$font" -pointsize 40 -annotate +300+80 'Screen Title' \
  -fill none -stroke black -strokewidth 2 -draw 'line 220,295 600,295' "$E2E_OUT/drawn.png"
want=$($magick -size 1024x120 xc:white -fill black -font "$font" -pointsize 40 -annotate +300+80 'Screen Title' \
  -trim -format '%w' info:)
# (Its faintest edge pixels are no ink: a few pixels less.)
got=$(e2e_ink_width drawn 0 16 1024 112)
[ "$got" -le "$want" ] && [ "$got" -ge $((want - 4)) ] 2>/dev/null ||
  fail "the title's ink is $got pixels wide, ImageMagick trims it to $want"
e2e_title_shown drawn || fail "the drawn title is no title"
got=$(e2e_ink_width drawn 200 294 620 297)
[ "$got" -ge 379 ] && [ "$got" -le 383 ] || fail "the line from x 220 to 600 has ink $got pixels wide"
e2e_structured drawn || fail "the drawing is not structured"
# Pixels and the grey spread as ImageMagick reads them: the title's anti-aliased edge, the line,
# the paper; the spread of the drawing and of a gradient (well above the 2 % the checks ask).
points="300,80 301,70 305,60 310,75 400,295 400,294 400,296 10,10 1023,767"
want=$($magick "$E2E_OUT/drawn.png" -depth 8 -format "$(for p in $points; do printf '%%[hex:p{%s}] ' "$p"; done)" info: |
  awk '{ for (i = 1; i <= NF; i++) printf "%s%s", (i > 1 ? " " : ""), substr($i, 1, 6) }')
got=$(e2e_root_pixels "$E2E_OUT/drawn.png" $points)
[ "$got" = "$want" ] || fail "pixels of the drawing: $got, ImageMagick reads $want"
# Box means over the title as ImageMagick's -scale averages them (whole and split pixels per cell),
# within 1 of its rounding.
for cells in 4x2 7x3; do
  want=$($magick "$E2E_OUT/drawn.png" -crop 320x60+280+40 +repage -scale "$cells!" -depth 8 txt:- |
    awk 'NR > 1 { printf "%s%s", (NR > 2 ? " " : ""), substr($3, 2, 6) }')
  got=$(e2e_grid drawn 280 40 320 60 "${cells%x*}" "${cells#*x}")
  awk -v a="$got" -v b="$want" 'function h(s, i) { return index("0123456789ABCDEF", substr(s, i, 1)) * 16 + index("0123456789ABCDEF", substr(s, i + 1, 1)) }
    BEGIN { n = split(a, x, " "); if (n != split(b, y, " ") || n < 8) exit 1
      for (i = 1; i <= n; i++) for (j = 1; j <= 5; j += 2) { d = h(x[i], j) - h(y[i], j); if (d > 1 || d < -1) exit 1 } }' ||
    fail "the drawing's $cells means: $got, ImageMagick's $want"
done
$magick -size 1024x768 gradient:#303030-#E0C0A0 "$E2E_OUT/gradient.png"
for picture in drawn gradient; do
  want=$($magick "$E2E_OUT/$picture.png" -colorspace gray -format '%[fx:standard_deviation]' info:)
  _e2e_ask "deviation $E2E_OUT/$picture.png"
  awk -v a="$_e2e_reply" -v b="$want" 'BEGIN { d = a - b; exit !(d < 0.002 && d > -0.002 && b > 0.02) }' ||
    fail "the grey spread of $picture is $_e2e_reply, ImageMagick's $want"
done
# Half black, half white: ink only along the edge.
$magick -size 1024x768 xc:white -fill black -draw 'rectangle 0,0 511,767' "$E2E_OUT/halves.png"
got=$(e2e_ink_width halves 0 16 1024 112)
[ "$got" -ge 1 ] && [ "$got" -le 4 ] || fail "two halves have ink $got pixels wide, not only their edge"

echo "$checked one-line checks of $(ls "$here"/*.sh "$here"/solvers/*.sh | wc -l) scripts on $(echo $blanks | wc -w) uniform frames"
[ "$failures" -eq 0 ] && echo ok
exit $((failures > 0))

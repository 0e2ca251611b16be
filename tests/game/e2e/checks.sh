#!/bin/sh
# The screen checks themselves, without an X server or the program's window:
# - every one-line screen check of the runs (a function of a shot, "$1", that reads it through the
#   eyes, itself or through another check) is one the runs prove where it holds: named as the
#   condition of a wait of lib.sh's (e2e_wait_shot, e2e_key_until, e2e_open_level, e2e_click_until,
#   e2e_wait_root_until) or of e2e_holds, or inside such a check. There, with every value its
#   script worked out, lib.sh's _e2e_prove tries it on uniform frames, where it must say no;
# - lib.sh's own checks, with the program's pictures for their values, go through that proof here;
# - the proof fails on a planted check that errs and on one that holds on a uniform frame;
# - eyes that are gone fail a run at once, named: eyes that end at their start, that answer
#   nothing, that end after a request; a pixel that can't be read fails e2e_root_has either way;
# - ink is found where drawn text and lines are, and the eyes' pixels, grey spread, box means and
#   differences are ImageMagick's (/usr/bin/convert and compare, the real ones, draw the pictures).
#   checks.sh <scratch folder> <program>
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
E2E_OUT=$1
E2E_PROGRAM=$2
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
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
# A drawing on the menu's paper: a title and a 2-pixel line (8 bits a channel, as the shots are).
$magick -size 1024x768 xc:#F7D6AE -fill black -font "$font" -pointsize 40 -annotate +300+80 'Screen Title' \
  -fill none -stroke black -strokewidth 2 -draw 'line 220,295 600,295' -depth 8 "$E2E_OUT/drawn.png"

# The screen checks of SCRIPTS, a line each: "FILE NAME proven|unproven". A check is a one-line
# function of "$1" that acts on nothing (no click, key, shot or wait) and reads the shot through
# the eyes or through another check. It is proven when a call of a wait that proves its condition
# names it (lib.sh's waits, e2e_holds, or a script's own function passing a condition given to it
# on to them), or when a proven check uses it. screen_checks SCRIPT...
screen_checks() {
  awk '
  function words(s, w) { gsub(/[;|&(){}!"]/, " ", s); return split(s, w, /[ \t]+/) }
  BEGIN {
    split("e2e_wait_shot e2e_key_until e2e_open_level e2e_click_until e2e_wait_root_until e2e_wait_root e2e_holds e2e_press_at_once", l, " ")
    for (i in l) waits[l[i]] = 1
  }
  FNR == 1 { pass = (FILENAME in seen) ? 2 : 1; seen[FILENAME] = 1; inside = "" }
  # First pass: the checks, and the functions that pass a condition given to them on to a wait.
  pass == 1 && /^[a-z_0-9]+\(\) \{$/ { inside = $1; sub(/\(\).*/, "", inside); next }
  pass == 1 && /^\}$/ { inside = ""; next }
  pass == 1 && inside != "" && /"\$[0-9@*]/ {
    k = words($0, w)
    for (i = 1; i <= k; i++) if (w[i] in waits) { waits[inside] = 1; break }
  }
  pass == 1 && /^[a-z_0-9]+\(\) \{ .*\}$/ && index($0, "\"$1\"") &&
    !/e2e_click|e2e_key|e2e_move|e2e_shot|e2e_wait|e2e_start|e2e_quit|e2e_fail|e2e_holds|xdotool|echo|\$[2-9]|\$@|e2e_type/ {
    n = $0; sub(/\(\).*/, "", n); b = $0; sub(/^[^{]*\{/, "", b)
    if (!(n in body)) { body[n] = b; file[n] = FILENAME; sub(/.*\//, "", file[n]); order[++count] = n }
  }
  # Second pass: the names given to the waits.
  pass == 2 && !/^[a-z_0-9]+\(\) \{/ {
    k = words($0, w)
    for (i = 1; i <= k; i++) if (w[i] in waits) for (j = i + 1; j <= k; j++) named[w[j]] = 1
  }
  END {
    eyes = "e2e_near|e2e_structured|e2e_text_in|e2e_ink_width|e2e_ink_changes|e2e_tinted|e2e_grid|e2e_root_pixels|e2e_pixel|e2e_root_has|e2e_file_pixel"
    for (n in body) if (body[n] ~ ("(^|[^A-Za-z0-9_])(" eyes ")([^A-Za-z0-9_]|$)")) screen[n] = 1
    do { more = 0
      for (n in body) if (!(n in screen)) {
        k = words(body[n], w)
        for (i = 1; i <= k; i++) if (w[i] in screen) { screen[n] = 1; more = 1; break }
      }
    } while (more)
    for (n in named) if (n in body) proven[n] = 1
    do { more = 0
      for (n in proven) {
        k = words(body[n], w)
        for (i = 1; i <= k; i++) if ((w[i] in body) && !(w[i] in proven)) { proven[w[i]] = 1; more = 1 }
      }
    } while (more)
    for (i = 1; i <= count; i++)
      if (order[i] in screen) print file[order[i]], order[i], (order[i] in proven) ? "proven" : "unproven"
  }' "$@" "$@"
}
scripts="$here/lib.sh $(ls "$here"/*.sh "$here"/solvers/*.sh | grep -v -e '/lib\.sh$' -e '/checks\.sh$')"
# shellcheck disable=SC2086
plan=$(screen_checks $scripts)
checks=$(echo "$plan" | grep -c .)
[ "$checks" -ge 80 ] || fail "only $checks one-line screen checks found in the scripts"
unproven=$(echo "$plan" | awk '$3 == "unproven" { printf " %s (%s)", $2, $1 }')
[ -z "$unproven" ] || fail "screen checks that no wait of lib.sh's and no e2e_holds names:$unproven"
# A planted check that nothing waits on is found so.
printf '%s\n' 'planted_unproven() { e2e_near "$1" 1 1 000000; }' 'planted_proven() { e2e_near "$1" 1 1 000000; }' \
  'wait_for() {' '  e2e_holds "$1" "$2"' '}' 'wait_for x planted_proven' >"$E2E_OUT/planted.sh"
[ "$(screen_checks "$E2E_OUT/planted.sh")" = "planted.sh planted_unproven unproven
planted.sh planted_proven proven" ] || fail "the planted checks are read as: $(screen_checks "$E2E_OUT/planted.sh")"

# lib.sh's checks through the runs' proof, each in a subshell, with the program's pictures for
# their values: each says no on every uniform frame, and says nothing.
lib_checks=$(echo "$plan" | awk '$1 == "lib.sh" { print $2 }')
for check in $lib_checks; do
  said=$( (_e2e_prove name drawn "$check") 2>&1) || fail "lib.sh: $said"
done

# The proof itself: a planted check that errs (a value its script never set), one that holds on a
# uniform frame (a bare negated probe), and a good one (the drawn title and its paper).
planted_errs() { e2e_near "$1" 300 80 "$planted_colour"; }
planted_blank() { ! e2e_near "$1" 300 80 123456; }
planted_good() { e2e_title_shown "$1" && e2e_near "$1" 10 10 F7D6AE; }
planted_good drawn || fail "the planted good check does not hold on the drawing"
said=$( (_e2e_prove name drawn planted_errs) 2>&1) && fail "the proof passed a check that errs: $said"
case $said in *"the check 'planted_errs' errs on a uniform frame (000000)"*planted_colour*) ;;
  *) fail "the proof of a check that errs says: $said" ;; esac
said=$( (_e2e_prove name drawn planted_blank) 2>&1) && fail "the proof passed a check that holds on a uniform frame: $said"
case $said in *"the check 'planted_blank' holds on a uniform frame (000000)"*) ;;
  *) fail "the proof of a check that holds on a uniform frame says: $said" ;; esac
said=$( (_e2e_prove name drawn planted_good) 2>&1) || fail "the proof failed a good check: $said"
grep -qx 'drawn: planted_good' "$E2E_OUT/checks-proven.txt" || fail "the proven check is not in checks-proven.txt"
for colour in $E2E_UNIFORM; do
  [ "$(e2e_ink_width ".uniform/$colour-1024x768" 0 0 1024 768)" -eq 0 ] || fail "ink on the uniform frame $colour"
  [ "$(e2e_ink_changes ".uniform/$colour-1024x768" .uniform/000000-1024x768 100 100 400 300)" -eq 0 ] ||
    fail "ink changes between uniform frames ($colour)"
done

# Eyes that are gone, in runs of their own (each limited to 20 s; a run that waits for its limit
# has not failed at once): eyes that end before they open their FIFOs, eyes that answer each
# request with an empty line, eyes that end after reading a request. Each run must fail at its
# first question, naming the eyes.
printf '#!/bin/sh\necho "fake eyes: no display" >&2\nexit 3\n' >"$E2E_OUT/eyes-dead"
printf '#!/bin/sh\nexec 3<"$1" 4>"$2"\nwhile read -r line <&3; do echo >&4; done\n' >"$E2E_OUT/eyes-mute"
printf '#!/bin/sh\nexec 3<"$1" 4>"$2"\nread -r line <&3\n' >"$E2E_OUT/eyes-ending"
chmod +x "$E2E_OUT/eyes-dead" "$E2E_OUT/eyes-mute" "$E2E_OUT/eyes-ending"
for eyes in dead mute ending; do
  said=$(E2E_LOOK=$E2E_OUT/eyes-$eyes E2E_OUT=$E2E_OUT timeout 20 sh -c '. "$1/lib.sh"; set -u
    if e2e_near drawn 10 10 F7D6AE; then echo "the check held"; else echo "the check said no"; fi
    echo "the run went on"' sh "$here" 2>&1)
  code=$?
  case $code:$said in
    1:*"FAIL: the screen reader $E2E_OUT/eyes-$eyes "*) ;;
    *) fail "a run with eyes that $eyes: status $code, '$said'" ;;
  esac
  case $said in *"went on"*) fail "a run with eyes that $eyes went on" ;; esac
done
# With real eyes, a picture that can't be read fails e2e_root_has in either form.
for item in '5,5!FFFFFF' '5,5=FFFFFF'; do
  said=$( (e2e_root_has "$item" "$E2E_OUT/none.png" && echo "held") 2>&1)
  case $said in "FAIL: the screen reader "*"none.png: can't be read"*) ;;
    *) fail "e2e_root_has '$item' of a picture that can't be read: $said" ;; esac
done

# Ink where it is drawn: black text and a 2-pixel line on the menu's paper colour, measured by
# ImageMagick's trim of the same drawing on white.
want=$($magick -size 1024x120 xc:white -fill black -font "$font" -pointsize 40 -annotate +300+80 'Screen Title' \
  -trim -format '%w' info:)
# (Its faintest edge pixels are no ink: a few pixels less.)
got=$(e2e_ink_width drawn 0 16 1024 112)
[ "$got" -le "$want" ] && [ "$got" -ge $((want - 4)) ] ||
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
  _e2e_answer "deviation $E2E_OUT/$picture.png"
  awk -v a="$_e2e_reply" -v b="$want" 'BEGIN { d = a - b; exit !(d < 0.002 && d > -0.002 && b > 0.02) }' ||
    fail "the grey spread of $picture is $_e2e_reply, ImageMagick's $want"
done
# Half black, half white: ink only along the edge.
$magick -size 1024x768 xc:white -fill black -draw 'rectangle 0,0 511,767' "$E2E_OUT/halves.png"
got=$(e2e_ink_width halves 0 16 1024 112)
[ "$got" -ge 1 ] && [ "$got" -le 4 ] || fail "two halves have ink $got pixels wide, not only their edge"

# Differences as the runs took them from ImageMagick before: the drawing with a figure come over
# it (a filled ellipse and its thin pole), a faint patch (a grey level 8 away) and a pixel 16 away
# in red alone. "changed" counts what "compare -metric AE -fuzz P%" counts; "diffarea" and
# "diffpoint" give the largest solid area of the difference masked, thresholded and eroded as
# ImageMagick does it, its pixels within a box, and the mask's point nearest a target after a
# deeper erosion.
$magick "$E2E_OUT/drawn.png" -fill '#7A3010' -draw 'ellipse 600,400 60,110 0,360' -fill '#203040' \
  -draw 'rectangle 700,200 702,600' -fill '#EFCEA6' -draw 'rectangle 100,500 300,600' \
  -fill '#F7D6AE' -draw 'point 5,5' -fill '#E7D6AE' -draw 'point 6,700' -depth 8 "$E2E_OUT/figure.png"
for percent in 6 20; do
  want=$(compare -metric AE -fuzz "$percent%" "$E2E_OUT/drawn.png" "$E2E_OUT/figure.png" null: 2>&1)
  _e2e_answer "changed $E2E_OUT/drawn.png $E2E_OUT/figure.png 0 0 1024 768 $percent"
  [ "$_e2e_reply" = "$want" ] || fail "changed at $percent %: $_e2e_reply pixels, ImageMagick's $want"
done
band="0 150 1024 640"
$magick "$E2E_OUT/drawn.png" "$E2E_OUT/figure.png" -crop 1024x490+0+150 +repage -compose difference -composite \
  -colorspace gray -threshold 8% -morphology Erode Square:2 "$E2E_OUT/mask.png"
want=$($magick "$E2E_OUT/mask.png" -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
  awk '$5 ~ /255|white/ && $4 > area { area = $4; box = $2 } END { print area, box }' | tr 'x+' '  ' |
  awk '{ print $1, $4, $5 + 150, $2, $3 }')
want="$($magick "$E2E_OUT/mask.png" -format '%[fx:int(mean*w*h+0.5)]' info:) $want"
_e2e_answer "diffarea $E2E_OUT/drawn.png $E2E_OUT/figure.png $band 8 2"
[ "$_e2e_reply" = "$want" ] || fail "diffarea: $_e2e_reply, ImageMagick's $want"
set -- $_e2e_reply
want=$($magick "$E2E_OUT/mask.png" -crop "${5}x${6}+$3+$(($4 - 150))" +repage -format '%[fx:int(mean*w*h+0.5)]' info:)
_e2e_answer "diffarea $E2E_OUT/drawn.png $E2E_OUT/figure.png $band 8 2 $3 $4 $(($3 + $5)) $(($4 + $6))"
[ "${_e2e_reply%% *}" = "$want" ] || fail "diffarea within the figure's box: ${_e2e_reply%% *}, ImageMagick's $want"
tx=$(($3 + $5 / 2)) ty=$(($4 + $6 / 2 - 150))
want=$($magick "$E2E_OUT/mask.png" -morphology Erode Square:10 txt:- | awk -F'[,: ]+' -v tx="$tx" -v ty="$ty" \
  '/#FFFFFF/ { d = ($1 - tx) ^ 2 + ($2 - ty) ^ 2; if (best == "" || d < best) { best = d; x = $1; y = $2 } }
   END { if (best != "") print x, y + 150; else print "none" }')
_e2e_answer "diffpoint $E2E_OUT/drawn.png $E2E_OUT/figure.png $band 8 2 10 $tx $((ty + 150))"
[ "$_e2e_reply" = "$want" ] || fail "diffpoint: $_e2e_reply, ImageMagick's $want"

echo "$checks one-line screen checks of $(echo $scripts | wc -w) scripts, $(echo "$lib_checks" | wc -w) of lib.sh proven here"
[ "$failures" -eq 0 ] && echo ok
exit $((failures > 0))

#!/bin/sh
# Runs the frame benchmark and the reference program (love shared/bench/love-frame) alternately
# under one Xvfb, three times each, and prints each run and the ratio of the mean frame times
# (ours / reference) and the peak resident sizes.
#   compare.sh <bench_frame> [<love-frame folder>]
set -u
if [ "${1:-}" != "--inner" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" sh "$0" --inner "$@"
fi
shift
ours=$1
reference=${2:-$(dirname "$0")/../../../shared/bench/love-frame}
[ -d "$reference" ] || reference=/work/shared/bench/love-frame
tmp=$(mktemp -d)
for i in 1 2 3; do
  "$ours" >"$tmp/ours.$i" 2>&1
  /usr/bin/time -f "peak rss %M KB" love "$reference" >"$tmp/ref.$i" 2>&1
  echo "ours:      $(grep 'mean frame' "$tmp/ours.$i")"
  echo "reference: $(grep 'mean frame' "$tmp/ref.$i"), $(grep 'peak rss' "$tmp/ref.$i")"
done
cat "$tmp"/ours.* | sed -n 's/.*mean frame \([0-9.]*\) ms.*peak rss \([0-9]*\) MB.*/\1 \2/p' >"$tmp/o"
cat "$tmp"/ref.* | sed -n 's/.*mean frame \([0-9.]*\) ms.*/\1/p' >"$tmp/r"
cat "$tmp"/ref.* | sed -n 's/.*peak rss \([0-9]*\) KB.*/\1/p' >"$tmp/rr"
awk -v o="$tmp/o" -v r="$tmp/r" -v rr="$tmp/rr" 'BEGIN {
  while ((getline line < o) > 0) { split(line, f, " "); ot += f[1]; orss = (f[2] > orss ? f[2] : orss); n++ }
  while ((getline line < r) > 0) { rt += line; m++ }
  while ((getline line < rr) > 0) { v = line / 1024; rrss = (v > rrss ? v : rrss) }
  if (n == 0 || m == 0) { print "no figures"; exit 1 }
  printf "mean frame: ours %.2f ms, reference %.2f ms, ratio %.2f\n", ot / n, rt / m, (ot / n) / (rt / m)
  printf "peak rss: ours %d MB, reference %d MB\n", orss, rrss
}'
rm -rf "$tmp"

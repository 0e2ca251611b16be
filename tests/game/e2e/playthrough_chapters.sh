#!/bin/sh
# The whole game in chapters side by side: playthrough.sh for levels 1-8, 9-16, 17-24, 25-32 and
# 33-40, each on its own private X server with its own user folder (a chapter after the first
# starts from a player saved at its start), PLAYTHROUGH_JOBS at a time (default 5). Then the
# contact sheet of every scene and puzzle shot (contact.png) and the verdict: each chapter's result
# line with its seed, and the first failure of a chapter that failed, naming its level. Each chapter
# draws its own seed of the game's random draws unless PLAYTHROUGH_SEED gives one; a chapter is
# played again with the same draws by its seed:
#   PLAYTHROUGH_SEED=N playthrough_chapters.sh ... CHAPTER
#   playthrough_chapters.sh <program> <output folder> <e2e_prefs> <e2e_cheatcode> [CHAPTER...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=$1 out=$2 prefs_tool=$3 cheat_tool=$4
shift 4
chapters=${*:-1 2 3 4 5}
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
start=$(date +%s)

for chapter in $chapters; do echo "$chapter"; done |
  xargs -P "${PLAYTHROUGH_JOBS:-5}" -I{} sh -c '
    first=$(( ({} - 1) * 8 + 1 ))
    sh "$0/playthrough.sh" "$1" "$2/chapter{}" "$3" "$4" "$first" $((first + 7)) >"$2/chapter{}.txt" 2>&1
    echo $? >"$2/chapter{}.rc"' "$here" "$program" "$out" "$prefs_tool" "$cheat_tool"

# One picture per scene and per puzzle, in level order, labelled with the shot's name.
shots=$(ls "$out"/chapter*/[0-9][0-9]-[12]-*.png 2>/dev/null)
if [ -n "$shots" ]; then
  font=$(fc-match -f '%{file}' sans 2>/dev/null)
  # shellcheck disable=SC2086
  montage ${font:+-font "$font"} -label '%t' $shots -tile 10x -geometry 256x192+4+4 -pointsize 14 -background '#3a2a1e' -fill white \
    "$out/contact.png" || echo "no contact sheet"
fi

failed=0
for chapter in $chapters; do
  rc=$(cat "$out/chapter$chapter.rc" 2>/dev/null || echo 1)
  seed=$(sed -n 's/^seed \([0-9]*\) .*/\1/p' "$out/chapter$chapter.txt" 2>/dev/null | head -n 1)
  if [ "$rc" -eq 0 ]; then
    echo "chapter $chapter: $(tail -n 1 "$out/chapter$chapter.txt")"
  else
    failed=1
    echo "chapter $chapter FAILED: $(grep -m1 '^FAIL' "$out/chapter$chapter.txt" || tail -n 1 "$out/chapter$chapter.txt")"
    echo "  (the run's lines: $out/chapter$chapter.txt; the same draws again: PLAYTHROUGH_SEED=${seed:-?} with chapter $chapter)"
  fi
done
grep -h '^SKIPPED' "$out"/chapter*.txt 2>/dev/null
echo "$(ls "$out"/chapter*/[0-9][0-9]-[12]-*.png 2>/dev/null | wc -l) scene and puzzle shots in $out/contact.png; $(($(date +%s) - start)) s"
exit "$failed"

#!/bin/sh
# The whole game for a person to watch: the automated player of playthrough.sh on the current
# display ($DISPLAY, not a private X server), level 1 to 40 chapter after chapter in one user
# folder, at the game's normal speed. Its shots and logs stay in the output folder.
#   playthrough_watch.sh <program> <output folder> <e2e_prefs> [FIRST LAST]
# (FIRST other than 1 needs e2e_cheatcode as PLAYTHROUGH_CHEATCODE, as playthrough.sh does.)
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY to play on"; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
PLAYTHROUGH_CLOCK=${PLAYTHROUGH_CLOCK:-1} exec sh "$here/playthrough.sh" --inner "$1" "$2" "$3" \
  "${PLAYTHROUGH_CHEATCODE:-true}" "${4:-1}" "${5:-40}"

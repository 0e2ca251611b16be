#!/bin/sh
# A broken game on a private X server: the program runs from a copy of its folder whose
# "scripts/newplayer.lua" has a syntax error and whose "scripts/credits.lua" fails while it runs.
# The new-player screen is skipped with a log line naming its file and line, and the main menu
# shows; Alt+F4 asks before quitting and No keeps the game. Credits fail at run time: the screens
# go back to the main menu. SIGTERM then ends the program with code 0 at once, without asking.
#   brokenscript.sh <program> <output folder>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"

# The copy: the program hard-linked (its folder is where its assets are looked for), the assets
# linked entry by entry, the two scripts replaced.
real=$(readlink -f "$E2E_PROGRAM")
assets=$(readlink -f "$(dirname "$real")/assets")
bin=$E2E_OUT/bin
mkdir -p "$bin/assets/scripts"
ln "$real" "$bin/game" 2>/dev/null || cp "$real" "$bin/game"
for entry in "$assets"/* "$assets"/.[!.]*; do
  [ -e "$entry" ] || continue
  [ "$(basename "$entry")" = scripts ] && continue
  ln -s "$(readlink -f "$entry")" "$bin/assets/$(basename "$entry")"
done
for script in "$assets"/scripts/*; do ln -s "$(readlink -f "$script")" "$bin/assets/scripts/$(basename "$script")"; done
rm -f "$bin/assets/scripts/newplayer.lua" "$bin/assets/scripts/credits.lua"
printf -- '-- broken on purpose\nReadFile("scripts/screenkit.lua")\nScreenPage { name = "newPlayerWindow"\n  Label { }\n}\n' \
  > "$bin/assets/scripts/newplayer.lua"
printf -- '-- fails on purpose\nReadFile("scripts/screenkit.lua")\nNoSuchFunction()\n' > "$bin/assets/scripts/credits.lua"
E2E_PROGRAM=$bin/game

credits_x=512 credits_y=380
no_x=611 no_y=452

e2e_start
e2e_wait_shot 01-main-menu 240 e2e_menu_screen
e2e_wait_log "assets/scripts/newplayer.lua:4:" 10

# A close request still asks; No keeps the game on its menu.
e2e_close
e2e_wait_shot 02-quit-question 60 e2e_dialog
e2e_click "$no_x" "$no_y"
e2e_wait_shot 03-main-menu-again 60 e2e_menu_screen
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended after No"

# A screen failing while it runs: back to the main menu.
e2e_click "$credits_x" "$credits_y"
e2e_wait_log "assets/scripts/credits.lua:3:" 30
e2e_wait_log "The screens' script stopped; back to the main menu" 30
e2e_wait_shot 04-menu-after-failed-credits 60 e2e_menu_screen

# SIGTERM quits as a quit does: code 0, no question, the log closed normally.
start=$(date +%s%N)
kill -TERM "$E2E_PID"
e2e_wait_exit 20
ms=$((($(date +%s%N) - start) / 1000000))
echo "SIGTERM to exit: $ms ms"
# Only the two faults made on purpose are in the log.
cp "$E2E_LOG" "$E2E_OUT/log-$E2E_RUN.txt"
bad=$(e2e_log_errors | grep -v -e 'scripts/newplayer.lua:4:' -e 'scripts/credits.lua:3:' || true)
[ -z "$bad" ] || e2e_fail "the log has other errors:
$bad"
echo "ok"

#!/bin/sh
# The front end as a player meets it, on a private X server with a fresh user folder: the loading
# screen, the new player's name typed in, the main menu greeting that player, credits and options
# when their screens exist, the quit question; then a second start offers the stored player.
# Every screen is saved as a screenshot in the output folder; the logs must stay clean.
#   frontend.sh <program> <output folder>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
assets=$(dirname "$E2E_PROGRAM")/assets
player="Zoe O'Hara"

loading() { e2e_near "$1" 100 699 9C895B || e2e_near "$1" 100 699 F9B953; }
player_screen() { e2e_near "$1" 60 60 5C7979 && e2e_near "$1" 470 250 FAF5E7; }
menu() { e2e_near "$1" 200 100 BD5F45 && e2e_near "$1" 512 215 F7D6AE; }
not_menu() { ! menu "$1"; }
ok_shown() { e2e_near "$1" 470 520 7AAA27; }
dialog() { e2e_near "$1" 330 300 FDFAF2; }
# The main menu's buttons: centres on the 1024 x 768 screen.
credits_x=512 credits_y=380
options_x=338 options_y=318
quit_x=929 quit_y=724
back_x=150 back_y=714

# Opens a menu screen when its script exists, shoots it and goes back: visit SCRIPT X Y SHOT
visit() {
  if [ ! -f "$assets/scripts/$1" ]; then
    echo "note: scripts/$1 does not exist yet; its step is left out"
    return 0
  fi
  e2e_click "$2" "$3"
  e2e_wait_shot "$4" 20 not_menu
  sleep 1
  e2e_shot "$4"
  e2e_click "$back_x" "$back_y"
  e2e_wait_shot menu-after-$4 20 menu
}

e2e_start
e2e_wait_shot 01-loading 60 loading
e2e_wait_shot 02-new-player 60 player_screen
e2e_type "$player"
e2e_wait_shot 03-name-typed 20 ok_shown
e2e_key Return
e2e_wait_shot 04-main-menu 30 menu
# "Welcome, Zoe O'Hara!" is far wider than the greeting without a name ("Welcome!").
width=$(e2e_ink_width 04-main-menu 200 150 824 198)
[ "$width" -gt 260 ] || e2e_fail "the greeting is $width pixels wide: no player name in it"

visit credits.lua "$credits_x" "$credits_y" 05-credits
visit options.lua "$options_x" "$options_y" 06-options

e2e_click "$quit_x" "$quit_y"
e2e_wait_shot 07-quit-question 20 dialog
e2e_click "$E2E_YES_X" "$E2E_YES_Y"
e2e_wait_exit 20
e2e_check_log

# A second start: the stored player is offered and plays on.
e2e_start
e2e_wait_shot 08-choose-player 60 player_screen
e2e_key Return
e2e_wait_shot 09-main-menu-again 30 menu
width=$(e2e_ink_width 09-main-menu-again 200 150 824 198)
[ "$width" -gt 260 ] || e2e_fail "the greeting after a restart is $width pixels wide: no player name in it"
e2e_quit
e2e_check_log
echo "ok"

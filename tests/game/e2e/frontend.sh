#!/bin/sh
# The front end as a player meets it, on a private X server with a fresh user folder: the loading
# screen, the new player's name typed in, the main menu greeting that player, credits (their card
# holding text) and options (a slider moved), the quit question; then a second start offers the
# stored player, and the options show the moved slider where it was left.
# Every screen is checked by polling shots for what it must show and saved in the output folder;
# the logs must stay clean.
#   frontend.sh <program> <output folder>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
assets=$(dirname "$E2E_PROGRAM")/assets
player="Zoe O'Hara"

loading() { e2e_near "$1" 1000 699 9C895B; }
bar_filling() { e2e_near "$1" 100 699 F9B953 && e2e_near "$1" 1000 699 9C895B; }
bar_or_player_screen() { bar_filling "$1" || e2e_new_player_screen "$1"; }
# The main menu's buttons: centres on the 1024 x 768 screen.
credits_x=512 credits_y=380
options_x=338 options_y=318
quit_x=929 quit_y=724
back_x=150 back_y=714

# The credits card of "scripts/credits.lua" holds text.
e2e_credits_card
options_shown() { e2e_not_menu_screen "$1" && e2e_title_shown "$1" && [ -n "$(thumb_x "$1")" ]; }

# Opens a menu screen, waits until it shows what it must, goes back: visit SCRIPT X Y SHOT CHECK
visit() {
  [ -f "$assets/scripts/$1" ] || e2e_fail "scripts/$1 does not exist"
  e2e_click "$2" "$3"
  e2e_wait_shot "$4" 60 "$5"
  e2e_click "$back_x" "$back_y"
  e2e_wait_shot menu-after-$4 60 e2e_menu_screen
}

e2e_start
# The loading screen, or already the screen after it when the loading was quicker than a shot.
loading_or_player_screen() { loading "$1" || e2e_new_player_screen "$1"; }
e2e_wait_shot 01-loading 120 loading_or_player_screen
loading 01-loading || echo "note: the loading ended before a shot caught its screen"
# The bar fills as the pictures and sounds load, one per frame: slow on a busy machine with
# software drawing, so the waits for the next screen are long. On a fast machine the loading may
# be over before a shot catches the bar.
e2e_wait_shot 01-loading-bar 240 bar_or_player_screen
e2e_wait_shot 02-new-player 240 e2e_new_player_screen
e2e_type "$player"
e2e_wait_shot 03-name-typed 60 e2e_ok_shown
e2e_key Return
e2e_wait_shot 04-main-menu 60 e2e_menu_screen
# "Welcome, Zoe O'Hara!" is far wider than the greeting without a name ("Welcome!").
width=$(e2e_ink_width 04-main-menu 200 150 824 198)
[ "$width" -gt 260 ] || e2e_fail "the greeting is $width pixels wide: no player name in it"

# Options: the effects slider dragged from its default place (0.75 of the track) to the left end
# is kept for the player and shows there after a restart.
sfx_y=244
sfx_thumb_x=691
# The left edge of the red slider thumb on the effects slider's row of a shot.
thumb_x() {
  # shellcheck disable=SC2046
  set -- $(e2e_tinted "$1" 440 "$sfx_y" 800 $((sfx_y + 1)) 171 255 0 129 0 109)
  if [ "${2:--1}" -ge 0 ]; then echo "$2"; fi
}
same_row() {
  a=$(thumb_x "$1")
  b=$(thumb_x "$2")
  [ -n "$a" ] && [ -n "$b" ] && [ $((a - b)) -le 4 ] && [ $((b - a)) -le 4 ]
}
# The drag ends past the track's left end, where the thumb rests (its left edge at 468 on a shot);
# a shot taken before the game has taken the drag's last moves shows it on its way there.
moved() {
  _x=$(thumb_x "$1")
  [ -n "$_x" ] && [ "$_x" -le 472 ] && ! same_row 06-options "$1"
}
kept() { options_shown "$1" && same_row 06-options-moved "$1"; }

visit credits.lua "$credits_x" "$credits_y" 05-credits e2e_credits_shown

[ -f "$assets/scripts/options.lua" ] || e2e_fail "scripts/options.lua does not exist"
e2e_click "$options_x" "$options_y"
e2e_wait_shot 06-options 60 options_shown
e2e_move "$sfx_thumb_x" "$sfx_y"
sleep 0.3
timeout 10 xdotool mousedown 1 || e2e_fail "xdotool mousedown"
for x in 640 580 520 470 440; do e2e_move "$x" "$sfx_y"; sleep 0.1; done
timeout 10 xdotool mouseup 1 || e2e_fail "xdotool mouseup"
e2e_move 900 620  # off the thumb: its roll-over picture hides its colour
e2e_wait_shot 06-options-moved 30 moved
e2e_click "$back_x" "$back_y"
e2e_wait_shot menu-after-options 60 e2e_menu_screen

e2e_click "$quit_x" "$quit_y"
e2e_wait_shot 07-quit-question 60 e2e_dialog
e2e_click "$E2E_YES_X" "$E2E_YES_Y"
e2e_wait_exit 20
e2e_check_log

# A second start: the stored player is offered and plays on.
e2e_start
e2e_wait_shot 08-choose-player 240 e2e_new_player_screen
e2e_key Return
e2e_wait_shot 09-main-menu-again 60 e2e_menu_screen
width=$(e2e_ink_width 09-main-menu-again 200 150 824 198)
[ "$width" -gt 260 ] || e2e_fail "the greeting after a restart is $width pixels wide: no player name in it"
e2e_click "$options_x" "$options_y"
e2e_wait_shot 10-options-after-restart 60 kept
e2e_key Escape
e2e_wait_shot 11-main-menu-last 60 e2e_menu_screen
e2e_quit
e2e_check_log
echo "ok"

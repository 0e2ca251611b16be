#!/bin/sh
# The options and credits screens as a player meets them, on a private X server with a fresh user
# folder: the sound slider dragged to a quarter and kept with "Done" is still there after a
# restart; the credits roll and "Back" returns to the main menu. Every screen is saved as a
# screenshot in the output folder; the logs must stay clean.
#   options.sh <program> <output folder>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"

# The options card with the sound slider's thumb at three quarters or at a quarter of its track
# (the thumb is red, the track butter yellow).
options_at_default() { e2e_near "$1" 691 244 DC7053 && e2e_near "$1" 553 244 DDC078; }
options_at_quarter() { e2e_near "$1" 553 244 DC7053 && e2e_near "$1" 691 244 DDC078; }
# The credits screen: its title, and text on its card (the card of "scripts/credits.lua").
e2e_credits_card
# The credits roll: the text on the card moved since the first shot.
credits_rolled() {
  # shellcheck disable=SC2086
  e2e_credits_shown "$1" && [ "$(e2e_ink_changes 11-credits "$1" $E2E_CARD)" -gt 200 ]
}
options_x=338 options_y=318
credits_x=512 credits_y=380
back_x=150 back_y=714

e2e_start
e2e_new_player "Ann" 01 90

e2e_click "$options_x" "$options_y"
e2e_wait_shot 04-options 60 options_at_default
# The sound slider's thumb dragged from three quarters to a quarter of its track.
e2e_move 691 244
sleep 0.3
timeout 10 xdotool mousedown 1 || e2e_fail "xdotool mousedown"
for x in 670 640 610 580 553; do
  e2e_move "$x" 244
  sleep 0.15
done
timeout 10 xdotool mouseup 1 || e2e_fail "xdotool mouseup"
e2e_move 900 620  # off the thumb: its roll-over picture and the pointer hide its colour
e2e_wait_shot 05-options-moved 30 options_at_quarter
e2e_click "$back_x" "$back_y"
e2e_wait_shot 06-main-menu 60 e2e_menu_screen
e2e_quit
e2e_check_log

# A second start: the player's sound volume is where it was left.
e2e_start
e2e_wait_shot 07-choose-player 90 e2e_new_player_screen
e2e_key Return
e2e_wait_shot 08-main-menu 60 e2e_menu_screen
e2e_click "$options_x" "$options_y"
e2e_wait_shot 09-options-again 60 options_at_quarter
e2e_click "$back_x" "$back_y"
e2e_wait_shot 10-main-menu 60 e2e_menu_screen

e2e_click "$credits_x" "$credits_y"
e2e_wait_shot 11-credits 60 e2e_credits_shown
e2e_wait_shot 12-credits-rolling 60 credits_rolled
e2e_click "$back_x" "$back_y"
e2e_wait_shot 13-main-menu 60 e2e_menu_screen
e2e_quit
e2e_check_log
echo "ok"

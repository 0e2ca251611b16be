#!/bin/sh
# High scores on a private X server with a fresh user folder and the tests' score server on
# 127.0.0.1 (named to the game by "hiscoreserver.txt" in its program folder while the run lasts):
# the player's local score (a saved score file made before the start, as a finished level leaves
# it) in the local table, the score sent under a score account, the world page with the
# congratulations, then the same page again with the player's rank; and with the server gone,
# the message in the player's words. Screenshots of every screen stay in the output folder.
#   hiscores.sh <program> <output folder> <e2e_hiscores tool>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
tool=$3
folder=$(dirname "$E2E_PROGRAM")
server_file=$folder/hiscoreserver.txt
url_file=$E2E_OUT/server-url.txt
server_pid=
finish() {
  e2e_stop
  rm -f "$server_file"
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
}
trap finish EXIT

user_folder=$XDG_DATA_HOME/Quorvanta/vinzor-marquelle-pellund
mkdir -p "$user_folder"
"$tool" score "$user_folder" "Ann" 4200 || e2e_fail "no saved score file"
"$tool" serve "$url_file" 300 "ann42:s3cret" >"$E2E_OUT/server.txt" 2>&1 &
server_pid=$!
i=0
while [ ! -s "$url_file" ] && [ "$i" -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
[ -s "$url_file" ] || e2e_fail "the score server never listened"
cp "$url_file" "$server_file"

hiscores_x=338 hiscores_y=380
view_x=939 view_y=332
submit_x=939 submit_y=412
viewlocal_x=939 viewlocal_y=268
back_x=142 back_y=714
account_x=408 account_y=400
password_x=408 password_y=468
send_x=382 send_y=544

# Columns between x0 and x1 in rows y0..y1 of shot NAME with pixels whose channels lie in the
# ranges: tinted_width NAME X0 Y0 X1 Y1 RMIN RMAX GMIN GMAX BMIN BMAX
tinted_width() {
  # shellcheck disable=SC2046
  set -- $(e2e_tinted "$@")
  if [ "${1:-0}" -gt 0 ]; then echo $(($3 - $2 + 1)); else echo 0; fi
}
# A name in the table's first row.
first_row() { [ "$(e2e_ink_width "$1" 390 226 680 258)" -gt 10 ]; }
# A click that is pressed again while the screen does not follow it (a busy machine may lose one):
# click_until NAME X Y SECONDS CONDITION
click_until() {
  _shot=$1
  _x=$2
  _y=$3
  _end=$(($(date +%s) + $4))
  shift 4
  while :; do
    e2e_click "$_x" "$_y"
    _i=0
    while [ "$_i" -lt 8 ]; do
      e2e_shot "$_shot"
      if e2e_holds "$_shot" "$@"; then return 0; fi
      sleep 1
      _i=$((_i + 1))
    done
    [ "$(date +%s)" -lt "$_end" ] || e2e_fail "$_shot: condition '$*' never held, shot in $E2E_OUT/$_shot.png"
  done
}

# The world page's category arrows.
arrows() { e2e_near "$1" 322 199 E7A657 && e2e_near "$1" 768 208 DD9947; }
# The local table: its first row, no category arrows.
local_page() { first_row "$1" && ! arrows "$1"; }
# The world page: its first row and the category arrows.
world_page() { first_row "$1" && arrows "$1"; }
# The "Send score" button beside the local table.
send_button() { e2e_near "$1" 990 412 E5A455; }
# The submission panel: the outlines of the name field across the row.
submit_screen() { [ "$(e2e_ink_width "$1" 220 294 600 297)" -gt 300 ]; }
# The green congratulations below the world table.
congratulated() { world_page "$1" && [ "$(tinted_width "$1" 290 618 830 648 20 80 100 170 30 100)" -gt 200 ]; }
# The player's rank (ink) below the world table.
ranked() { world_page "$1" && [ "$(e2e_ink_width "$1" 290 618 830 648)" -gt 150 ]; }
# The red message where the table was, and no row.
no_server() {
  ! first_row "$1" && [ "$(tinted_width "$1" 290 300 830 430 170 230 30 100 20 80)" -gt 200 ]
}

e2e_start
e2e_new_player "Ann" 01 180

# The local table with the unsent score's Send score button beside it.
local_unsent() { local_page "$1" && send_button "$1"; }
click_until 02-local-table "$hiscores_x" "$hiscores_y" 40 local_unsent

click_until 03-submit "$submit_x" "$submit_y" 30 submit_screen
e2e_click "$account_x" "$account_y"
e2e_type "ann42"
e2e_click "$password_x" "$password_y"
e2e_type "s3cret"
e2e_shot 04-submit-typed
e2e_click "$send_x" "$send_y"
e2e_wait_shot 05-world-after-submit 30 congratulated

# The local table again, with nothing left to send: no Send score button.
local_sent() { local_page "$1" && e2e_structured "$1" && ! send_button "$1"; }
click_until 06-local-after-submit "$viewlocal_x" "$viewlocal_y" 30 local_sent
click_until 07-world-rank "$view_x" "$view_y" 40 ranked

# The server goes away: the world page says so in the player's words.
kill "$server_pid" 2>/dev/null
wait "$server_pid" 2>/dev/null
server_pid=
click_until 08-local-again "$viewlocal_x" "$viewlocal_y" 30 local_page
click_until 09-no-server "$view_x" "$view_y" 40 no_server

click_until 10-menu "$back_x" "$back_y" 30 e2e_menu_screen
grep -q "s3cret" "$E2E_LOG" && e2e_fail "the password is in the log"
e2e_quit
# The world page asked for after the server went away logs the refused connection: expected.
grep -q "Error creating connection" "$E2E_LOG" || e2e_fail "the refused connection was not logged"
E2E_LOG_EXPECTED="Error creating connection"
e2e_check_log
echo "ok"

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

"$tool" score "$XDG_DATA_HOME/Quorvanta/vinzor-marquelle-pellund" "Ann" 4200 || e2e_fail "no saved score file"
"$tool" serve "$url_file" 300 "ann42:s3cret" >"$E2E_OUT/server.txt" 2>&1 &
server_pid=$!
i=0
while [ ! -s "$url_file" ] && [ "$i" -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
[ -s "$url_file" ] || e2e_fail "the score server never listened"
cp "$url_file" "$server_file"

hiscores_x=338 hiscores_y=380
view_x=939 view_y=332
submit_x=939 submit_y=412
viewlocal_x=939 viewlocal_y=332
back_x=142 back_y=714
account_x=408 account_y=400
password_x=408 password_y=468
send_x=382 send_y=544

# The high-score screen: its cream table panel and the title's ink.
hiscore_screen() { e2e_near "$1" 300 130 FFF3D6 && ! e2e_menu_screen "$1"; }
# Dark ink in the first row of the table: a name is there.
first_row() { [ "$(e2e_ink_width "$1" 390 226 680 258)" -gt 20 ]; }
# The submission panel over the screen.
submit_screen() { e2e_near "$1" 512 140 FFF3D6 && e2e_near "$1" 300 240 FFFFFF; }
# A line of text in the notes below the table.
note_line() { [ "$(e2e_ink_width "$1" 290 618 830 648)" -gt 100 ]; }

e2e_start
e2e_new_player "Ann" 01 60

e2e_click "$hiscores_x" "$hiscores_y"
e2e_wait_shot 02-local-table 30 first_row
sleep 1
e2e_shot 02-local-table

e2e_click "$submit_x" "$submit_y"
e2e_wait_shot 03-submit 20 submit_screen
e2e_click "$account_x" "$account_y"
e2e_type "ann42"
e2e_click "$password_x" "$password_y"
e2e_type "s3cret"
e2e_shot 04-submit-typed
e2e_click "$send_x" "$send_y"
e2e_wait_shot 05-world-after-submit 30 note_line
sleep 1
e2e_shot 05-world-after-submit

e2e_click "$view_x" "$view_y"
e2e_wait_shot 06-world-rank 30 note_line
sleep 1
e2e_shot 06-world-rank

# The server goes away: the world page says so in the player's words.
kill "$server_pid" 2>/dev/null
wait "$server_pid" 2>/dev/null
server_pid=
e2e_click "$viewlocal_x" "$viewlocal_y"
e2e_wait_shot 07-local-again 20 first_row
e2e_click "$view_x" "$view_y"
e2e_wait_shot 08-no-server 30 note_line
sleep 1
e2e_shot 08-no-server

e2e_click "$back_x" "$back_y"
e2e_wait_shot 09-menu 20 e2e_menu_screen
grep -q "s3cret" "$E2E_LOG" && e2e_fail "the password is in the log"
e2e_quit
e2e_check_log
echo "ok"

#!/bin/sh
# The game under a portal host (portalhost.py) on its host channel. In the yav edition the game
# sends "LoadBroadcast" and "SessionReady" and waits after each until the host answers; the host's
# new-game command lets it go on to the new-player screen. In container mode ("-pq=") no command
# text is sent, and the game ends by itself once the host closes the channel.
#   portalhost.sh <program> <output folder>
. "$(dirname "$0")/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$(dirname "$0")/portalhost.py" "$2"
# The game under a name of its own too, so other runs may go on beside this one.
game=$(e2e_own_program "$1" portalhost)

# The yav edition: the command texts arrive byte for byte, the host's answers start the game.
e2e_start "$game" "$E2E_OUT" yav -yav
e2e_wait_shot yav-new-player 120 e2e_new_player_screen
printf '%s\n' 'LoadBroadcast("<data><percentcomplete>100</percentcomplete></data>")' 'SessionReady("<data></data>")' \
  > "$E2E_OUT/expected.txt"
# The session is announced half a second after the load, and the new-player screen may come first:
# the host's record is waited for.
_e2e_now
until_received=$((_e2e_reply + 30))
until cmp -s "$E2E_OUT/expected.txt" "$E2E_OUT/received.txt"; do
  e2e_before "$until_received" || e2e_fail "the host received:
$(cat "$E2E_OUT/received.txt")"
  e2e_pause 0.2
done
e2e_quit 60

# Container mode: nothing is posted, the game runs on its own and ends when the host goes.
e2e_start "$game" "$E2E_OUT" container -pq=
e2e_wait_shot container-new-player 120 e2e_new_player_screen
# Only the full-screen wishes of container mode reach the host (WM_USER with 1 or 0), no text.
! grep -qv '^1024 [01] 0$' "$E2E_OUT/records.txt" || e2e_fail "container mode sent: $(cat "$E2E_OUT/records.txt")"
touch "$E2E_OUT/close-host"
e2e_wait_exit 60
e2e_check_log
echo "ok"

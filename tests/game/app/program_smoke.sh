#!/bin/sh
# The program on a private X server: its window shows, the log names the game and its version,
# a second copy ends at once with code 0, and a close request answered with Yes ends the first
# with code 0.
#   program_smoke.sh <program> <output folder>
. "$(dirname "$0")/../e2e/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"

e2e_start
e2e_wait_log ": vinzor-marquelle-pellund, version "
grep -q ': vinzor-marquelle-pellund, version [0-9][0-9.]*\.$' "$E2E_LOG" || e2e_fail "no version line in $E2E_LOG"

timeout 30 "$E2E_PROGRAM"
code=$?
[ "$code" -eq 0 ] || e2e_fail "the second copy ended with $code"
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the first copy ended with the second"

e2e_quit
echo "ok"

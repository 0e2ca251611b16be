#!/bin/sh
# The program's display on a private X server (1280 x 1024): a first start is full screen, the
# game's 1024 x 768 picture scaled to 1280 x 960 between black bars; Alt+Enter gives the centred
# 1024 x 768 window and back; Ctrl+Shift+L loses the device and the picture comes back.
# Screenshots are polled, so a slow machine only takes longer. Every wait has a limit.
#   display_check.sh <program> <output folder>
. "$(dirname "$0")/../e2e/lib.sh"
e2e_xvfb "$0" "$@"
shift
set -u
e2e_init "$1" "$2"
black=000000

e2e_start

# 1280 / 1024 = 1.25 scales 768 rows to 960: bars of 32 rows above and below.
e2e_wait_root fullscreen "640,512!$black 0,40!$black 1279,990!$black 640,10=$black 640,1010=$black"

e2e_key alt+Return
# Windowed: the window's top-left is at (128, 128); outside it the desktop stays black.
e2e_wait_root windowed "640,512!$black 130,130!$black 1149,893!$black 100,100=$black 1200,950=$black"

e2e_key alt+Return
e2e_wait_root fullscreen-again "640,512!$black 0,40!$black 640,10=$black"

e2e_key alt+Return
e2e_wait_root windowed-again "640,512!$black 100,100=$black"

e2e_key ctrl+shift+l
e2e_wait_log "Frame presented after the simulated device loss" 60
grep -q "Simulating a device loss" "$E2E_LOG" || e2e_fail "the device was not lost"
e2e_wait_root after-loss "640,512!$black 130,130!$black 100,100=$black"

e2e_quit
echo "ok"

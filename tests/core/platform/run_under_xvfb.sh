#!/bin/sh
# Runs a program on a private X server (xvfb-run -a) with SDL's X11 driver. Everything is under
# a time limit, so a server that can't start, or a window that never shows, fails the test.
set -u
exec timeout -k 5 "${LF_XVFB_TIMEOUT:-60}" \
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" env SDL_VIDEODRIVER=x11 "$@"

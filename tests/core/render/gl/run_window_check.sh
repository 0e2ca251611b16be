#!/bin/sh
# Runs the window check program under an X server of its own (xvfb-run -a picks a free display).
# Usage: run_window_check.sh PROGRAM OUTPUT_DIR
set -u
prog="$1"
out="$2"
mkdir -p "$out"
export SDL_VIDEODRIVER=x11
# The time limit keeps a display that never answers from hanging the test.
exec timeout -k 5 90 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$prog" "$out"

#!/bin/sh
# Runs bench_start on a private 1024 x 768 X server: bench/start/run.sh BENCH_START PROGRAM [ARGS...]
# bench_start runs the reference program (love, bench/start/love-start) beside ours when love is
# installed; another benchmark of bench/start or bench/screens runs as it is.
set -u
if [ "${1:-}" != "--inner" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" sh "$0" --inner "$@"
fi
shift
bench=$1
shift
love=$(command -v love || true)
if [ "$(basename "$bench")" = bench_start ] && [ -n "$love" ]; then
  set -- --reference "$(dirname "$0")/love-start" --love "$love" "$@"
fi
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$bench" "$@"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

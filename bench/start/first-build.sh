#!/bin/sh
# A newcomer's first build: clones this repository into a fresh folder and times what ./play does
# before the game starts (configure, then the optimised program with its content), without
# installing packages. Prints the minutes taken and the load around it.
#   bench/start/first-build.sh [BRANCH]
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
branch=${1:-$(git -C "$here" rev-parse --abbrev-ref HEAD)}
dir=$(mktemp -d /tmp/first-build-XXXXXX)
trap 'rm -rf "$dir"' EXIT
git clone -q --branch "$branch" "$here" "$dir/repo"
cd "$dir/repo"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"
start=$(date +%s)
cmake -S . -B build/play -G Ninja -DCMAKE_BUILD_TYPE=Release -DLF_TESTS=OFF >/dev/null
if ! cmake --build build/play --target vinzor-marquelle-pellund >"$dir/build.log" 2>&1; then
  tail -n 30 "$dir/build.log"
  exit 1
fi
end=$(date +%s)
grep -E '^content: building' "$dir/build.log" || true
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v s="$((end - start))" 'BEGIN { printf "first build: %.1f min (goal 6 min on 8 cores)\n", s / 60 }'

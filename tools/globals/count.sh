#!/bin/sh
# Lists the mutable namespace-scope variables of src/ and game/ (file:line, name, declaration) and
# counts them: Universal Ctags' C++ variables, less const, constexpr and extern declarations.
# Run from the project root: tools/globals/count.sh [--list]
set -eu
command -v ctags >/dev/null || { echo "needs Universal Ctags (apt-get install universal-ctags)" >&2; exit 2; }
found=$(ctags -R --languages=C++ --kinds-C++=v -x --_xformat='%F:%n	%N	%C' src game 2>/dev/null |
  grep -v -P '\bconst\b|\bconstexpr\b|\bextern\b' | sort -t: -k1,1 -k2,2n)
[ "${1:-}" = "--list" ] && printf '%s\n' "$found"
printf '%s\n' "$found" | grep -c . || true

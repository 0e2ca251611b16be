#!/bin/sh
# Lists the mutable namespace-scope variables of src/ and game/ (file:line, name, declaration) and
# counts them: Universal Ctags' C++ variables, less constants and extern and constexpr declarations.
# A constant is const itself: `const T name`, `T* const name`, `const T* const name`. A pointer to
# const that can be written (`const T* name`) is counted.
# Run from the project root (or the root of another tree with src/ and game/): tools/globals/count.sh [--list]
set -eu
command -v ctags >/dev/null || { echo "needs Universal Ctags (apt-get install universal-ctags)" >&2; exit 2; }
found=$(ctags -R --languages=C++ --kinds-C++=v -x --_xformat='%F:%n	%N	%C' src game 2>/dev/null |
  perl -ne '
    my ($where, $name, $line) = split /\t/, $_, 3;
    # What stands before the name: its type and specifiers.
    my $at = index($line, $name);
    my $type = $at >= 0 ? substr($line, 0, $at) : $line;
    next if $type =~ /\b(constexpr|extern)\b/;
    if ($type =~ /\bconst\b/) {
      # Past the last "*" the const is the variable'"'"'s own; without a "*" it is the object'"'"'s.
      next unless $type =~ /\*([^*]*)$/;
      next if $1 =~ /\bconst\b/;
    }
    print;' |
  sort -t: -k1,1 -k2,2n)
[ "${1:-}" = "--list" ] && printf '%s\n' "$found"
printf '%s\n' "$found" | grep -c . || true

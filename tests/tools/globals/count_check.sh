#!/bin/sh
# tools/globals/count.sh on a small tree: the variables that can be written are counted (a pointer
# to const among them), constants, constexpr and extern declarations and function-local statics
# are not.
set -eu
script=$(cd "$(dirname "$0")/../../.." && pwd)/tools/globals/count.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/core" "$tree/game/app"
cat >"$tree/src/core/state.cpp" <<'CPP'
namespace {
const void* gCurrentThing = nullptr;
const char* const kName = "name";
const int kLimit = 3;
constexpr int kMax = 4;
char* const kFixed = nullptr;
const char kText[] = "text";
int gPlain = 0;
}  // namespace
extern int gElsewhere;
void Touch() {
  static int calls = 0;
  ++calls;
  gCurrentThing = &calls;
}
CPP
cat >"$tree/game/app/app.cpp" <<'CPP'
struct TString {};
static const TString* gLastName;
constinit const int kStart = 1;
CPP
out=$(cd "$tree" && sh "$script" --list)
expected='game/app/app.cpp:2	gLastName	static const TString* gLastName;
src/core/state.cpp:2	gCurrentThing	const void* gCurrentThing = nullptr;
src/core/state.cpp:8	gPlain	int gPlain = 0;
3'
if [ "$out" != "$expected" ]; then
  printf 'count.sh gave:\n%s\nexpected:\n%s\n' "$out" "$expected" >&2
  exit 1
fi
echo "count.sh: the fixture tree counts as expected"

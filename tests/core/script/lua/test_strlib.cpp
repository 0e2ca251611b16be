// ctest-labels: unit lua
// The string library: registration and the method table of strings, 5.0 patterns and their
// errors, format with the dialect's conversions, lualex, pack and unpack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/script/lua/lfauxlib.h"
#include "core/script/lua/lflualib.h"
#include "lua_run_util.h"
#include "lua_test_util.h"

namespace {

// Checks the string library by running one-line Lua snippets and comparing their results, or their
// error message, with an expected text. Each snippet gets its own StringState, which adds the base
// and string libraries to the state that ScriptState provides. A test hands runCases a table of
// source and expected text; runCases sends each source through run, which puts the hex helper in
// front of it and lets runString execute it. No Lua state is shared between snippets, so their
// order does not matter. The first test also reads the library table directly through the C API.
struct StringState : ScriptState {
  StringState() {
    // The snippets need this one too: getmetatable, loadstring and print come from the base
    // library.
    luaopen_base(L);
    luaopen_string(L);
  }
};

// hex(s): the bytes of s as "xx xx ...".
const char* const kPrelude =
    "local function hex(s) return (string.gsub(string.gsub(s, '.', function(c) "
    "return string.format('%02x ', string.byte(c)) end), ' $', '')) end ";

std::string run(const std::string& source) {
  StringState s;
  return runString(s.L, std::string(kPrelude) + source);
}

// Results are joined by one space, so an empty string shows only as an extra space: 'ababab', ''
// and '' give "ababab" and two spaces. A call that is not last in a return list gives just its
// first value, which is why many cases show less than the function returns.
struct Case {
  const char* source;
  // Compared as a C string, which ends at its first zero byte. Results that may hold zeros
  // therefore go through hex or string.len.
  const char* expected;
};

// A mismatch does not stop the loop; the source is printed with it, since the table rows have no
// names.
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(run(c.source), c.expected) << c.source;
}

TEST(StringLib, RegistersInOrderAndServesAsTheMethodTableOfStrings) {
  StringState s;
  lua_State* L = s.L;
  // The library openers must leave nothing on the stack.
  EXPECT_EQ(lua_gettop(L), 0);
  std::vector<std::string> keys;
  lua_pushstring(L, "string");
  lua_rawget(L, LUA_GLOBALSINDEX);
  // A nil key starts the walk. Each lua_next call takes the key from the top and pushes the next
  // key and its value, so the table sits at -2 when it is called.
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    EXPECT_TRUE(lua_iscfunction(L, -1));
    // Only the value goes; the key stays as input for the next lua_next.
    lua_pop(L, 1);
    // Reading the key in place is fine because the names are strings. A number key would be turned
    // into a string here, and lua_next would then look for the wrong key.
    keys.push_back(lua_tostring(L, -1));
  }
  const std::vector<std::string> expected = {"len",  "sub",  "lower", "upper", "char",   "rep",  "byte",  "format",
                                             "dump", "find", "gfind", "gsub",  "lualex", "pack", "unpack"};
  // The comparison includes the order in which lua_next delivers the names, so adding or moving a
  // function means editing this list at the same place.
  EXPECT_EQ(keys, expected);
  LuaPushTypeTable(L, LUA_TSTRING);
  // The finished walk has popped its last key, so -2 is the global string table and -1 the type
  // table. They must be the same object, not two tables with equal content.
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_pop(L, 2);

  // The last case follows from that identity: a field assigned through one string value is stored
  // in the shared table, so another string and the global string both see it.
  runCases({
      {"return ('abc'):upper(), ('abc'):len(), ('x'):rep(3), ('%d'):format(7)", "ABC 3 xxx 7"},
      {"return getmetatable('') == string, ('').len == string.len", "true true"},
      {"local s = 'v' s.extra = 1 return ('w').extra, string.extra", "1 1"},
  });
}

// A wide string is an argument error, not something to convert. The number in the message counts
// all arguments, so the first value after a format string is #2.
TEST(StringLib, RefusesWideStrings) {
  runCases({
      {"return string.len(L\"abc\")", "error: t:1: bad argument #1 to `len' (string expected, got wstring)"},
      {"return string.find('abc', L\"b\")", "error: t:1: bad argument #2 to `find' (string expected, got wstring)"},
      {"return string.format('%s', L\"w\")", "error: t:1: bad argument #2 to `format' (string expected, got wstring)"},
      {"return string.upper(L\"w\")", "error: t:1: bad argument #1 to `upper' (string expected, got wstring)"},
  });
}

// Positions in sub count from 1, and negative ones from the end: -3 in 'hello' is position 3 and
// gives 'llo'. A start of 0 gives the whole string, and a start after the end gives the empty
// string behind the trailing space.
TEST(StringLib, SimpleFunctions) {
  // For 'ABC', byte at 4 and at 0 returns no value. The call at 4 is padded to nil because another
  // follows it, while the one at 0 is last and adds nothing, hence "65 67 nil". Likewise upper
  // turns 61 and 7a into 41 and 5a but leaves e9 alone. The dump of print fails because print is a
  // C function, with no bytecode to write.
  runCases({
      {"return string.sub('hello', 2, 3), string.sub('hello', -3), string.sub('hello', 0), string.sub('hello', 4, 2)",
       "el llo hello "},
      {"return string.byte('ABC'), string.byte('ABC', -1), string.byte('ABC', 4), string.byte('ABC', 0)", "65 67 nil"},
      {"return string.char(104, 105), string.len(string.char(0, 255))", "hi 2"},
      {"return string.char(256)", "error: t:1: bad argument #1 to `char' (invalid value)"},
      {"return string.char(65, -1)", "error: t:1: bad argument #2 to `char' (invalid value)"},
      {"return string.rep('ab', 3), string.rep('ab', 0), string.rep('ab', -2)", "ababab  "},
      // Case changes and classes are ASCII only.
      {"return hex(string.upper('a\\233z')), hex(string.lower('A\\201Z'))", "41 e9 5a 61 c9 7a"},
      {"local f = loadstring(string.dump(function(a) return a * 2 end)) return f(21)", "42"},
      {"return string.dump(print)", "error: t:1: unable to dump given function"},
  });
}

// find returns start, end and then the captures. An empty match ends one before its start:
// searching 'abc' for '' from 10 begins at 4, just after the text, and gives 4 3.
TEST(StringLib, FindWithPatterns) {
  // Special characters lose their meaning out of place: '$' anchors only at the end of a pattern,
  // so '$b' finds 2 3 in 'a$b', and a lone '+' matches itself. On '<a><b>' the lazy '.-' stops at
  // the first '>', while the greedy '.*' runs to the last one and captures 'a><b'.
  runCases({
      {"return string.find('hello', 'l+')", "3 4"},
      {"return string.find('hello', '^h'), string.find('hello', '^e')", "1 nil"},
      {"return string.find('hello', 'o$'), string.find('a$b', '$b')", "5 2 3"},
      {"return string.find('a.b', '.', 1, true), string.find('a+b', '+')", "2 2 2"},
      {"return string.find('abc', 'c', -1), string.find('abc', '', 10)", "3 4 3"},
      // Classes, their complements and %z.
      {"return string.find('a1_ ', '%W'), string.find('x  y', '%s+'), string.find('ab1', '%d')", "3 2 3 3"},
      {"return string.find('a\\0b', '%z'), string.find('\\0\\0x', '%Z'), string.find('ab.c', '%p')", "2 3 3 3"},
      {"return string.find('\\200', '[%a%p%w%s]'), string.find('\\127', '%c'), string.find('x\\t', '%C+')", "nil 1 1 1"},
      {"return string.find('0xFFg', '%x+', 2), string.find('aBC', '%u+'), string.find('ABc', '%l')", "3 2 3 3"},
      // Sets: ranges, classes inside, complements, ']' as the first member, '-' at the end.
      {"return string.find('  _id9 x', '[%a_][%w_]*')", "3 6"},
      {"return string.find('xxabcd', '[a-c]+'), string.find(']', '[]]'), string.find('-', '[a-]')", "3 1 1 1"},
      {"return string.find('abc1', '[^%a]'), string.find('a]b', '[%]]'), string.find('a^', '[%^]')", "4 2 2 2"},
      // Quantifiers.
      {"return string.find('<a><b>', '<(.-)>'), string.find('<a><b>', '<(.*)>')", "1 1 6 a><b"},
      {"return string.find('color', 'colou?r'), string.find('aaab', 'a-b'), string.find('b', 'a*b')", "1 1 1 1"},
      // Captures: positions, nesting, balance and back-references.
      {"return string.find('xab', '()a()')", "2 2 2 3"},
      {"return string.find('ab', '((a)(b))')", "1 2 ab a b"},
      {"return string.find('x(a(b)c)y', '%b()'), string.find('(((', '%b()')", "2 nil"},
      {"return string.find('abcabc', '(abc)%1'), string.find('abcabd', '(abc)%1')", "1 nil"},
      {"return string.find([[say 'hi' \"x\"]], '([\"\\'])(.-)%1')", "5 8 ' hi"},
      {"return string.find('aa', '()%1')", "nil"},
  });
}

// An empty pattern matches before each character and once at the end, so 'abc' has four matches:
// gsub gives '-a-b-c-' and gfind loops 4 times. A fourth argument limits the number of
// replacements.
TEST(StringLib, GsubAndGfind) {
  // In the replacement %0 is the whole match, and so is %1 when the pattern has no captures. A
  // position capture inserts its number, which turns 'ab' into '1a2b3'. The '^' anchors in gsub
  // but is an ordinary character in gfind, where '^b' finds both '^b' pieces of 'a^b^b'.
  runCases({
      {"return string.gsub('hello world', '(%w+)', '<%1>')", "<hello> <world> 2"},
      {"return string.gsub('abc', '', '-'), string.gsub('aaa', '^a', 'b')", "-a-b-c- baa 1"},
      {"return string.gsub('abc', '%w', '%1%%'), string.gsub('abc', 'b', '%0%0')", "a%b%c% abbc 1"},
      {"return string.gsub('one two three', '%a+', 'x', 2)", "x x three 2"},
      {"return string.gsub('ab', '()', '%1')", "1a2b3 3"},
      {"return hex((string.gsub('abc', 'b', 'x%')))", "61 78 00 63"},
      {"return string.gsub('abc', '%w', 5)", "555 3"},
      // A function's result replaces the match; anything but a string or a number removes it.
      {"return string.gsub('a1b2', '%d', function(d) return d * 2 end)", "a2b4 2"},
      {"return string.gsub('abc', 'b', function() end), string.gsub('abc', 'b', function() return true end)", "ac ac 1"},
      {"return string.gsub('k=v', '(%w)=(%w)', function(k, v) return v .. '=' .. k end)", "v=k 1"},
      {"return string.gsub('abc', 'b', {})", "error: t:1: bad argument #3 to `gsub' (string or function expected)"},
      {"local out = '' for k, v in string.gfind('a=1, b=2', '(%w+)=(%w+)') do out = out .. k .. v end return out",
       "a1b2"},
      {"local n = 0 for m in string.gfind('abc', '') do n = n + 1 end return n", "4"},
      {"local out = '' for m in string.gfind('a^b^b', '^b') do out = out .. m .. ';' end return out", "^b;^b;"},
      {"local out = '' for p in string.gfind('abab', '()b') do out = out .. p end return out", "24"},
      {"return string.gfind(L\"x\", 'x')", "error: t:1: bad argument #1 to `gfind' (string expected, got wstring)"},
  });
}

// The subjects fit the part of the pattern before the faulty item, so that a matcher working from
// left to right gets to it: 'ab' satisfies 'a.' before the stray ')'.
TEST(StringLib, PatternErrors) {
  // The capture limit is checked from both sides: 33 fail and 32 pass. Comparing with nil reduces
  // the many results of the passing call to one boolean. In '(a%1)' the index refers to a capture
  // that is still open, which counts as invalid.
  runCases({
      {"return string.find('a', '%')", "error: t:1: malformed pattern (ends with `%')"},
      {"return string.find('a', '[a')", "error: t:1: malformed pattern (missing `]')"},
      {"return string.find('a', '[a%')", "error: t:1: malformed pattern (missing `]')"},
      {"return string.find('a', '(a')", "error: t:1: unfinished capture"},
      {"return string.gsub('a', '(a)', '%2')", "error: t:1: invalid capture index"},
      {"return string.find('aa', '(a)%2')", "error: t:1: invalid capture index"},
      {"return string.find('aa', '(a%1)')", "error: t:1: invalid capture index"},
      {"return string.find('ab', 'a.)')", "error: t:1: invalid pattern capture"},
      {"return string.find('a', '%b(')", "error: t:1: unbalanced pattern"},
      {"return string.find('a', string.rep('()', 33))", "error: t:1: too many captures"},
      {"return string.find('a', string.rep('()', 32)) ~= nil", "true"},
      // Nesting is bounded, so a long pattern cannot exhaust the C stack.
      {"return string.find('aaa', string.rep('a*', 300))", "error: t:1: pattern too complex"},
  });
}

// Integer conversions drop the fraction and wrap to 32 bits: 2.9 prints 2, 4294967296 + 5 prints 5
// under %x, and 2147483648 prints as -2147483648 under %i. Widths and precisions of three digits
// are refused.
TEST(StringLib, Format) {
  // In the %b cases 258 is 0x0102, so 'w' writes 02 01 and 'b' keeps just the low byte 02; 'f'
  // writes four bytes and 'F' eight. The unknown 'q' still consumes the 1, so the following %d
  // prints 2. The %Q loops run the text back through loadstring, covering all 256 byte values.
  runCases({
      {"return string.format('%d|%5.1f|%-4s|%x|%X|%o|%e', 42, 3.14159, 'ab', 255, 255, 8, 1)",
       "42|  3.1|ab  |ff|FF|10|1.000000e+00"},
      {"return string.format('%d %u %x', -1, -1, -1), string.format('%d', 2.9), string.format('%x', 4294967296 + 5)",
       "-1 4294967295 ffffffff 2 5"},
      {"return hex(string.format('%c%c', 0, 65))", "00 41"},
      // Plain %d and %s: the 32-bit range wraps, and %s stops at a zero byte.
      {"return string.format('%d|%i|%d|%3d|%-3d|', -2147483648, 2147483648, -0.5, 7, 7)",
       "-2147483648|-2147483648|0|  7|7  |"},
      {"return string.len(string.format('%s|', 'ab\\0cd')), string.format('%s%s', 'x', 12)", "3 x12"},
      {"return string.format('%q', 'a\"b\\\\c\\nd\\r\\0')", "\"a\\\"b\\\\c\\\nd\\r\\000\""},
      {"return string.format('%5s|%.2s', 'abc', 'abc'), string.len(string.format('%5s', string.rep('x', 120)))",
       "  abc|ab 120"},
      // %B: booleans and nil.
      {"return string.format('%B %B %5B', nil, true, false)", "false true false"},
      {"return string.format('%B', 1)", "error: t:1: bad argument #2 to `format' (boolean expected, got number)"},
      // %Q: quoted narrow and wide strings that read back.
      {"return string.format('%Q', 'a\"\\1')", "\"a\\\"\\x01\""},
      {"return string.format('%Q', '\\7\\8\\9\\10\\11\\12\\13\\\\\\200\\127')",
       "\"\\a\\b\\t\\n\\v\\f\\r\\\\\\xc8\\x7f\""},
      {"return string.format('%Q', L\"x\\x263A\\\"\\n\\200\")", "L\"x\\x263a\\\"\\n\\x00c8\""},
      {"local s = '' for i = 0, 255 do s = s .. string.char(i) end "
       "return loadstring('return ' .. string.format('%Q', s))() == s",
       "true"},
      {"local w = L\"\\x263A\\x0001\\x00FF\\xFFFF a\\\\\" "
       "return loadstring('return ' .. string.format('%Q', w))() == w",
       "true"},
      // %b: binary little-endian numbers; an unknown letter writes nothing but uses an argument.
      {"return hex(string.format('%bw', 258)), hex(string.format('%bb', 258)), hex(string.format('%bd', -1))",
       "02 01 02 ff ff ff ff"},
      {"return hex(string.format('%bf', 1.5)), hex(string.format('%bF', 1))", "00 00 c0 3f 00 00 00 00 00 00 f0 3f"},
      {"return string.format('%bq%d', 1, 2), string.format('[%bq]', 1)", "2 []"},
      {"return string.format('%bw', 'x')", "error: t:1: bad argument #2 to `format' (number expected, got string)"},
      // Errors.
      {"return string.format('%d')", "error: t:1: bad argument #2 to `format' (no value)"},
      {"return string.format('%y', 1)", "error: t:1: invalid option to `format'"},
      {"return string.format('%1$d', 1)", "error: t:1: obsolete option (d$) to `format'"},
      {"return string.format('%123d', 1)", "error: t:1: invalid format (width or precision too long)"},
      {"return string.format('%.123f', 1)", "error: t:1: invalid format (width or precision too long)"},
      {"return string.format('%------d', 1)", "error: t:1: invalid format (repeated flags)"},
      {"return string.format('%d', 'x')", "error: t:1: bad argument #2 to `format' (number expected, got string)"},
  });
}

// The escapes pass through three readers. Four backslashes in C++ are two in the Lua source and
// one in the string that lualex decodes. With mode 0 a character takes one byte, with mode 1 two
// bytes, low byte first.
TEST(StringLib, Lualex) {
  // Mode 0 reads at most two hex digits, so \x263 is 26 ('&') followed by a plain '3', while mode
  // 1 takes all four of \x263A. A decimal escape has at most three digits and keeps its low byte:
  // 300 - 256 = 44, which is 2c. A backslash at the end of the text is dropped, and \x without
  // digits gives 'x'.
  runCases({
      {"return string.lualex('\\\\65\\\\66', 0), hex(string.lualex('\\\\65\\\\66', 1))", "AB 41 00 42 00"},
      {"return string.lualex('\\\\x41\\\\x4a', 0), hex(string.lualex('\\\\x4g', 0)), string.lualex('\\\\xg', 0)",
       "AJ 04 67 xg"},
      {"return hex(string.lualex('\\\\x263A', 1)), string.lualex('\\\\x263', 0)", "3a 26 &3"},
      {"return hex(string.lualex('\\\\a\\\\b\\\\f\\\\n\\\\r\\\\t\\\\v', 0))", "07 08 0c 0a 0d 09 0b"},
      {"return string.lualex('\\\\q\\\\\\\\\\\\\"', 0), hex(string.lualex('\\\\300\\\\0012', 0))", "q\\\" 2c 01 32"},
      {"return string.lualex('ab\\\\', 0), hex(string.lualex('\\\\x', 1))", "ab 78 00"},
      {"return string.lualex('x')", "error: t:1: bad argument #2 to `lualex' (number expected, got no value)"},
  });
}

// unpack returns the position after the last item it read, then the values. 'iz' with 7 and
// 'short' takes 4 bytes plus 5 and a terminator, so the next position is 11.
TEST(StringLib, PackAndUnpack) {
  // 'p', 'P' and 'a' store a length of 1, 2 and 4 bytes before the text: 2 + 4 + 7 = 13 bytes,
  // next position 14. A 'p' text can therefore have at most 255 bytes. For 'wp' the length counts
  // units, not bytes. The result text shows unit 263A as ':', its low byte 3A, so the case after
  // it compares the wide strings inside Lua instead.
  runCases({
      {"return string.unpack(string.pack('iz', 7, 'short'), 'iz')", "11 7 short"},
      {"return hex(string.pack('@4:32b@', 1)), hex(string.pack('@3b@b', 1, 2)), hex(string.pack('@2:321bbb@', 1, 2, 3))",
       "01 20 20 20 01 00 00 02 01 02 03"},
      {"return hex(string.pack('>H<H=H', 258, 258, 258)), hex(string.pack('>i', -2))", "01 02 02 01 02 01 ff ff ff fe"},
      {"return hex(string.pack('c b h H', -1, 255, -2, 65535)), hex(string.pack('B, B', true, false))",
       "ff ff fe ff ff ff 01 00"},
      {"return string.unpack(string.pack('c b h H i I l L', -1, 255, -2, 65535, -3, -1, 2147483648, 5), "
       "'c b h H i I l L')",
       "23 -1 255 -2 65535 -3 4294967295 -2147483648 5"},
      {"return string.unpack(string.pack('n d f B B', 0.1, -2.5, 1.5, true, false), 'ndfBB')",
       "23 0.1 -2.5 1.5 true false"},
      {"return string.unpack(string.pack('pPa', 'x', 'yy', 'zzz'), 'pPa')", "14 x yy zzz"},
      {"return string.unpack(string.pack('A3', 'ab', 'c', 'de'), 'A5')", "6 abcde"},
      {"return string.unpack('abcdef', 'A2A3'), string.unpack('abcdef', 'A2', 3)", "6 5 cd"},
      {"return string.unpack('\\1\\2\\3', 'b3'), string.unpack('\\1\\2', 'b0b')", "4 3 1 2"},
      // Wide strings: units in the current byte order.
      {"return hex(string.pack('wA', L\"hi\")), hex(string.pack('>wz', L\"A\")), hex(string.pack('wp', 12))",
       "68 00 69 00 00 41 00 00 02 31 00 32 00"},
      {"return string.unpack(string.pack('>wzwawP', L\"A\\x263A\", L\"\", L\"xy\"), '>wzwawP')", "17 L\"A:\" L\"\" L\"xy\""},
      {"local p, a = string.unpack(string.pack('>wz', L\"\\x263A\"), '>wz') return a == L\"\\x263A\"", "true"},
      {"return string.unpack('h\\0i\\0', 'wA2')", "5 L\"hi\""},
      // Short data: unpack stops at the first item that does not fit.
      {"return string.unpack(string.pack('ii', 1, 2), 'iii')", "9 1 2"},
      {"return string.unpack('\\1\\2', 'i'), string.unpack('ab', 'z'), string.unpack('\\5ab', 'bp')", "1 1 2 5"},
      {"return string.unpack('abc', 'A4'), string.unpack('ab', 'b', 10)", "1 10"},
      // Errors.
      {"return string.pack('x', 1)", "error: t:1: bad argument #1 to `pack' (bad code `x')"},
      {"return string.pack('wi', 1)", "error: t:1: bad argument #1 to `pack' (bad code `w')"},
      {"return string.unpack('abc', '@3')", "error: t:1: bad argument #2 to `unpack' (bad code `@')"},
      {"return string.pack('B', 1)", "error: t:1: bad argument #2 to `pack' (expected a boolean)"},
      {"return string.pack('bi', 1)", "error: t:1: bad argument #3 to `pack' (number expected, got no value)"},
      {"return string.pack('wz', 'n')", "error: t:1: bad argument #2 to `pack' (wstring expected, got string)"},
      {"return string.pack('p', string.rep('x', 256))", "error: t:1: bad argument #2 to `pack' (string too long)"},
      {"return string.len(string.pack('p', string.rep('x', 255))), string.len(string.pack('P', string.rep('x', 256)))",
       "256 258"},
  });
}

}  // namespace

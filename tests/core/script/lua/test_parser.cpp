// ctest-labels: unit lua
// The parser and code generator: listings of compiled programs, syntax errors and limits.
#include <gtest/gtest.h>

#include <string>

#include "core/script/lua/lfapi.h"
#include "core/script/lua/lfprint.h"
#include "core/script/lua/lfstate.h"
#include "lua_run_util.h"
#include "lua_test_util.h"

namespace {

// Compiles source as chunk "=t": the listing without its first (header) line, or the error.
std::string compile(const std::string& source) {
  // The state lives for one call, so no global or string carries over between programs, and both
  // return paths copy their text into a std::string before it goes.
  ScriptState s;
  // A failed load leaves its message on top of the stack. The "error: " prefix tells the two kinds
  // of result apart, since a listing starts with an instruction number once its header is cut off.
  if (loadString(s.L, source) != 0) return std::string("error: ") + lua_tostring(s.L, -1);
  // The top pointer is one past the last value, so top - 1 is the function just loaded. The cast
  // relies on it being a Lua closure, whose p is the compiled prototype.
  std::string listing = luaU_listing(static_cast<LClosure*>(clvalue(s.L->top - 1))->p, false);
  // This cuts the main function's header and nothing more. Headers of nested functions, such as
  // "function <t:4> params 0, ...", stay and are part of what a case expects. Without a newline,
  // npos + 1 wraps to 0 and the whole text comes back.
  return listing.substr(listing.find('\n') + 1);
}

// A program and the exact text compile() must give for it.
struct ListingCase {
  const char* source;
  // Compared whole, so the newline after the last instruction counts. Jump targets are absolute
  // instruction numbers within their function, and a nested function follows its parent with
  // numbers starting again at 1. Constants are numbered by first use: in "x = a + b * c - d / e"
  // the target is read first, so x is k0 and a is k1.
  const char* listing;
};

// Operator priorities, constructors with size hints, every loop kind with continue and break
// levels, and closures.
TEST(LuaParser, Listings) {
  // Registers show the grouping: "a + b & c" does BAND on 1 and 2 before ADD, while "a & b + c"
  // does BAND first and then ADD, so & binds tighter than +. Size hints come as hash, then array:
  // {&4 &16} lists array 16, hash 4. In the nested numeric loops, "continue 2" jumps to the outer
  // FORLOOP at 16 and "break 2" past it to 17. Where a body local is captured, these jumps land on
  // a CLOSE instead, as at 17 and 19 in the last while case.
  const ListingCase cases[] = {
      {"x = a + b * c - d / e",
       "1 GETGLOBAL 0 k1 ; \"a\"\n"
       "2 GETGLOBAL 1 k2 ; \"b\"\n"
       "3 GETGLOBAL 2 k3 ; \"c\"\n"
       "4 MUL 1 1 2\n"
       "5 ADD 0 0 1\n"
       "6 GETGLOBAL 1 k4 ; \"d\"\n"
       "7 GETGLOBAL 2 k5 ; \"e\"\n"
       "8 DIV 1 1 2\n"
       "9 SUB 0 0 1\n"
       "10 SETGLOBAL 0 k0 ; \"x\"\n"
       "11 RETURN 0 1\n"},
      {"x = -a & b | c << d >> e",
       "1 GETGLOBAL 0 k1 ; \"a\"\n"
       "2 UNM 0 0\n"
       "3 GETGLOBAL 1 k2 ; \"b\"\n"
       "4 BAND 0 0 1\n"
       "5 GETGLOBAL 1 k3 ; \"c\"\n"
       "6 BOR 0 0 1\n"
       "7 GETGLOBAL 1 k4 ; \"d\"\n"
       "8 SHL 0 0 1\n"
       "9 GETGLOBAL 1 k5 ; \"e\"\n"
       "10 SHR 0 0 1\n"
       "11 SETGLOBAL 0 k0 ; \"x\"\n"
       "12 RETURN 0 1\n"},
      {"x = a & b + c",
       "1 GETGLOBAL 0 k1 ; \"a\"\n"
       "2 GETGLOBAL 1 k2 ; \"b\"\n"
       "3 BAND 0 0 1\n"
       "4 GETGLOBAL 1 k3 ; \"c\"\n"
       "5 ADD 0 0 1\n"
       "6 SETGLOBAL 0 k0 ; \"x\"\n"
       "7 RETURN 0 1\n"},
      {"x = a + b & c",
       "1 GETGLOBAL 0 k1 ; \"a\"\n"
       "2 GETGLOBAL 1 k2 ; \"b\"\n"
       "3 GETGLOBAL 2 k3 ; \"c\"\n"
       "4 BAND 1 1 2\n"
       "5 ADD 0 0 1\n"
       "6 SETGLOBAL 0 k0 ; \"x\"\n"
       "7 RETURN 0 1\n"},
      {"x = a ^ b ^ -c",
       "1 GETGLOBAL 0 k1 ; \"a\"\n"
       "2 GETGLOBAL 1 k2 ; \"b\"\n"
       "3 GETGLOBAL 2 k3 ; \"c\"\n"
       "4 UNM 2 2\n"
       "5 POW 1 1 2\n"
       "6 POW 0 0 1\n"
       "7 SETGLOBAL 0 k0 ; \"x\"\n"
       "8 RETURN 0 1\n"},
      {"x = a .. b .. c .. 1",
       "1 GETGLOBAL 0 k1 ; \"a\"\n"
       "2 GETGLOBAL 1 k2 ; \"b\"\n"
       "3 GETGLOBAL 2 k3 ; \"c\"\n"
       "4 LOADK 3 k4 ; 1\n"
       "5 CONCAT 0 0 3\n"
       "6 SETGLOBAL 0 k0 ; \"x\"\n"
       "7 RETURN 0 1\n"},
      {"x = a < b == c",
       "1 GETGLOBAL 0 k1 ; \"a\"\n"
       "2 GETGLOBAL 1 k2 ; \"b\"\n"
       "3 LT 1 0 1\n"
       "4 JMP ->6\n"
       "5 LOADBOOL 0 0 1\n"
       "6 LOADBOOL 0 1 0\n"
       "7 GETGLOBAL 1 k3 ; \"c\"\n"
       "8 EQ 1 0 1\n"
       "9 JMP ->11\n"
       "10 LOADBOOL 0 0 1\n"
       "11 LOADBOOL 0 1 0\n"
       "12 SETGLOBAL 0 k0 ; \"x\"\n"
       "13 RETURN 0 1\n"},
      {"x = a or b and c",
       "1 GETGLOBAL 0 k1 ; \"a\"\n"
       "2 TEST 0 0 1\n"
       "3 JMP ->8\n"
       "4 GETGLOBAL 0 k2 ; \"b\"\n"
       "5 TEST 0 0 0\n"
       "6 JMP ->8\n"
       "7 GETGLOBAL 0 k3 ; \"c\"\n"
       "8 SETGLOBAL 0 k0 ; \"x\"\n"
       "9 RETURN 0 1\n"},
      {"x = not a == b",
       "1 GETGLOBAL 0 k1 ; \"a\"\n"
       "2 NOT 0 0\n"
       "3 GETGLOBAL 1 k2 ; \"b\"\n"
       "4 EQ 1 0 1\n"
       "5 JMP ->7\n"
       "6 LOADBOOL 0 0 1\n"
       "7 LOADBOOL 0 1 0\n"
       "8 SETGLOBAL 0 k0 ; \"x\"\n"
       "9 RETURN 0 1\n"},
      {"x = 5 ^ 3",
       "1 POW 0 k1 k2 ; 5 3\n"
       "2 SETGLOBAL 0 k0 ; \"x\"\n"
       "3 RETURN 0 1\n"},
      {"x = L\"w\" .. f L\"a\"",
       "1 LOADK 0 k1 ; L\"w\"\n"
       "2 GETGLOBAL 1 k2 ; \"f\"\n"
       "3 LOADK 2 k3 ; L\"a\"\n"
       "4 CALL 1 2 2\n"
       "5 CONCAT 0 0 1\n"
       "6 SETGLOBAL 0 k0 ; \"x\"\n"
       "7 RETURN 0 1\n"},
      {"t = {&4 &16}\n"
       "u = {1, 2; x = 3, [4] = 5, f()}\n"
       "v = {&2 a = 1}",
       "1 NEWTABLE 0 20 3 ; array 16, hash 4\n"
       "2 SETGLOBAL 0 k0 ; \"t\"\n"
       "3 NEWTABLE 0 3 2 ; array 3, hash 2\n"
       "4 LOADK 1 k2 ; 1\n"
       "5 LOADK 2 k3 ; 2\n"
       "6 SETTABLE 0 k4 k5 ; \"x\" 3\n"
       "7 SETTABLE 0 k6 k7 ; 4 5\n"
       "8 GETGLOBAL 3 k8 ; \"f\"\n"
       "9 CALL 3 1 0\n"
       "10 SETLISTO 0 2\n"
       "11 SETGLOBAL 0 k1 ; \"u\"\n"
       "12 NEWTABLE 0 0 2 ; array 0, hash 2\n"
       "13 SETTABLE 0 k10 k2 ; \"a\" 1\n"
       "14 SETGLOBAL 0 k9 ; \"v\"\n"
       "15 RETURN 0 1\n"},
      {"while a do\n"
       "  if b then continue end\n"
       "  if c then break end\n"
       "  f()\n"
       "end",
       "1 GETGLOBAL 0 k0 ; \"a\"\n"
       "2 TEST 0 0 0\n"
       "3 JMP ->15\n"
       "4 GETGLOBAL 0 k1 ; \"b\"\n"
       "5 TEST 0 0 0\n"
       "6 JMP ->8\n"
       "7 JMP ->14\n"
       "8 GETGLOBAL 0 k2 ; \"c\"\n"
       "9 TEST 0 0 0\n"
       "10 JMP ->12\n"
       "11 JMP ->15\n"
       "12 GETGLOBAL 0 k3 ; \"f\"\n"
       "13 CALL 0 1 1\n"
       "14 JMP ->1\n"
       "15 RETURN 0 1\n"},
      {"repeat\n"
       "  local x = g()\n"
       "  if x then continue end\n"
       "  h = function() return x end\n"
       "until x",
       "1 GETGLOBAL 0 k0 ; \"g\"\n"
       "2 CALL 0 1 2\n"
       "3 TEST 0 0 0\n"
       "4 JMP ->6\n"
       "5 JMP ->9\n"
       "6 CLOSURE 1 0\n"
       "7 MOVE 0 0\n"
       "8 SETGLOBAL 1 k1 ; \"h\"\n"
       "9 CLOSE 0\n"
       "10 GETGLOBAL 0 k2 ; \"x\"\n"
       "11 TEST 0 0 0\n"
       "12 JMP ->1\n"
       "13 RETURN 0 1\n"
       "function <t:4> params 0, slots 2, upvalues 1, locals 0, constants 0, functions 0\n"
       "1 GETUPVAL 0 0 ; x\n"
       "2 RETURN 0 2\n"
       "3 RETURN 0 1\n"},
      {"for i = 1, 3 do\n"
       "  for j = i, 10, 2 do\n"
       "    if j then continue 2 end\n"
       "    break 2\n"
       "  end\n"
       "end",
       "1 LOADK 0 k0 ; 1\n"
       "2 LOADK 1 k1 ; 3\n"
       "3 LOADK 2 k0 ; 1\n"
       "4 SUB 0 0 2\n"
       "5 JMP ->16\n"
       "6 MOVE 3 0\n"
       "7 LOADK 4 k2 ; 10\n"
       "8 LOADK 5 k3 ; 2\n"
       "9 SUB 3 3 5\n"
       "10 JMP ->15\n"
       "11 TEST 3 3 0\n"
       "12 JMP ->14\n"
       "13 JMP ->16\n"
       "14 JMP ->17\n"
       "15 FORLOOP 3 ->11\n"
       "16 FORLOOP 0 ->6\n"
       "17 RETURN 0 1\n"},
      {"for k, v in t do\n"
       "  local w = v\n"
       "  if k then continue end\n"
       "  f(function() return w end)\n"
       "end",
       "1 GETGLOBAL 0 k0 ; \"t\"\n"
       "2 LOADNIL 1 2\n"
       "3 TFORPREP 0 ->13\n"
       "4 MOVE 4 3\n"
       "5 TEST 2 2 0\n"
       "6 JMP ->8\n"
       "7 JMP ->12\n"
       "8 GETGLOBAL 5 k1 ; \"f\"\n"
       "9 CLOSURE 6 0\n"
       "10 MOVE 0 4\n"
       "11 CALL 5 2 1\n"
       "12 CLOSE 4\n"
       "13 TFORLOOP 0 1\n"
       "14 JMP ->4\n"
       "15 RETURN 0 1\n"
       "function <t:4> params 0, slots 2, upvalues 1, locals 0, constants 0, functions 0\n"
       "1 GETUPVAL 0 0 ; w\n"
       "2 RETURN 0 2\n"
       "3 RETURN 0 1\n"},
      {"while a do\n"
       "  local x = 1\n"
       "  while b do\n"
       "    g = function() return x end\n"
       "    if c then continue 2 end\n"
       "    break 2\n"
       "  end\n"
       "end",
       "1 GETGLOBAL 0 k0 ; \"a\"\n"
       "2 TEST 0 0 0\n"
       "3 JMP ->19\n"
       "4 LOADK 0 k1 ; 1\n"
       "5 GETGLOBAL 1 k2 ; \"b\"\n"
       "6 TEST 1 1 0\n"
       "7 JMP ->17\n"
       "8 CLOSURE 1 0\n"
       "9 MOVE 0 0\n"
       "10 SETGLOBAL 1 k3 ; \"g\"\n"
       "11 GETGLOBAL 1 k4 ; \"c\"\n"
       "12 TEST 1 1 0\n"
       "13 JMP ->15\n"
       "14 JMP ->17\n"
       "15 JMP ->19\n"
       "16 JMP ->5\n"
       "17 CLOSE 0\n"
       "18 JMP ->1\n"
       "19 CLOSE 0\n"
       "20 RETURN 0 1\n"
       "function <t:4> params 0, slots 2, upvalues 1, locals 0, constants 0, functions 0\n"
       "1 GETUPVAL 0 0 ; x\n"
       "2 RETURN 0 2\n"
       "3 RETURN 0 1\n"},
      {"local a, b\n"
       "function o:m(p) return function() return a, b, self, p end end",
       "1 LOADNIL 0 1\n"
       "2 GETGLOBAL 2 k0 ; \"o\"\n"
       "3 CLOSURE 3 0\n"
       "4 MOVE 0 0\n"
       "5 MOVE 0 1\n"
       "6 SETTABLE 2 k1 3 ; \"m\"\n"
       "7 RETURN 0 1\n"
       "function <t:2> params 2, slots 3, upvalues 2, locals 2, constants 0, functions 1\n"
       "1 CLOSURE 2 0\n"
       "2 GETUPVAL 0 0 ; a\n"
       "3 GETUPVAL 0 1 ; b\n"
       "4 MOVE 0 0\n"
       "5 MOVE 0 1\n"
       "6 RETURN 2 2\n"
       "7 RETURN 0 1\n"
       "function <t:2> params 0, slots 4, upvalues 4, locals 0, constants 0, functions 0\n"
       "1 GETUPVAL 0 0 ; a\n"
       "2 GETUPVAL 1 1 ; b\n"
       "3 GETUPVAL 2 2 ; self\n"
       "4 GETUPVAL 3 3 ; p\n"
       "5 RETURN 0 5\n"
       "6 RETURN 0 1\n"},
  };
  // The source is added to the failure text because all cases share this one assertion. EXPECT
  // lets the remaining cases run after a mismatch.
  for (const ListingCase& c : cases) EXPECT_EQ(compile(c.source), c.listing) << c.source;
}

// A program that must be refused, with its message as the parser words it.
struct ErrorCase {
  const char* source;
  const char* error;
};

// The messages are matched in full, so a change of wording, of line or of the token named after
// "near" breaks a case here.
TEST(LuaParser, SyntaxErrors) {
  const ErrorCase cases[] = {
      {"x = = 1", "t:1: unexpected symbol near `='"},
      {"x", "t:1: `=' expected near `<eof>'"},
      {"x, y", "t:1: `=' expected near `<eof>'"},
      {"local 1", "t:1: `*name' expected near `1'"},
      {"if x then\ny = 1\n", "t:3: `end' expected (to close `if' at line 1) near `<eof>'"},
      {"while x do", "t:1: `end' expected near `<eof>'"},
      {"f(1\n,2\n", "t:3: `)' expected (to close `(' at line 1) near `<eof>'"},
      {"repeat x = 1", "t:1: `until' expected near `<eof>'"},
      {"f() = 1", "t:1: unexpected symbol near `='"},
      {"(a) = 1", "t:1: syntax error near `='"},
      {"for i do end", "t:1: `=' or `in' expected near `do'"},
      {"function f(1) end", "t:1: <name> or `...' expected near `1'"},
      {"return 1 x = 2", "t:1: `<eof>' expected near `x'"},
      {"f\n(g)", "t:2: ambiguous syntax (function call x new statement) near `('"},
      {"o:m", "t:1: function arguments expected near `<eof>'"},
      // break and continue with levels
      {"break", "t:1: no loop to break near `<eof>'"},
      {"continue", "t:1: no loop to continue near `<eof>'"},
      {"while a do f = function() break end end", "t:1: no loop to break near `end'"},
      {"while a do continue 2 end", "t:1: no loop to continue near `end'"},
      {"for i = 1, 2 do repeat break 3 until a end", "t:1: no loop to break near `until'"},
      {"while a do break 0 end", "t:1: loop block number out of range near `0'"},
      {"while a do break 101 end", "t:1: loop block number out of range near `101'"},
      {"while a do continue 1.5 end", "t:1: loop block number must be integer near `1.5'"},
      {"while a do break x = 1 end", "t:1: `end' expected near `x'"},
      {"while a do continue 1 x = 1 end", "t:1: `end' expected near `x'"},
      // size hints
      {"t = {&}", "t:1: size expected following & (line 1) near `}'"},
      {"t = {&1\n&x}", "t:2: size expected following & (line 2) near `x'"},
      {"t = {1, &2}", "t:1: unexpected symbol near `&'"},
      {"t = {&16777217}", "t:1: table overflow near `16777217'"},
      {"t = {&1 &1e300}", "t:1: table overflow near `1e300'"},
  };
  // A program that compiles by mistake fails here too, since its listing lacks the prefix.
  for (const ErrorCase& c : cases) EXPECT_EQ(compile(c.source), std::string("error: ") + c.error) << c.source;
}

// Builds a numbered list: repeated("local ", "a", 3, ", ") gives "local a0, a1, a2". An empty item
// leaves the bare numbers "0, 1, 2", which serve as call arguments below.
std::string repeated(const std::string& first, const std::string& item, int n, const std::string& sep) {
  std::string out;
  // The first round puts the opening text where later rounds put the separator, so n = 0 yields an
  // empty string without even the opening text.
  for (int i = 0; i < n; i++) out += (i ? sep : first) + item + std::to_string(i);
  return out;
}

// The same program is given as bytes and as UTF-16 and must produce the same listing, constants
// included.
TEST(LuaParser, Utf16SourceCompilesLikeEightBit) {
  // The doubled backslash keeps \x263A as six plain characters for the Lua lexer to read, so the
  // text stays pure ASCII. The widening loop depends on that.
  const std::string text = "local s = L\"\\x263A!\" .. 'x'\nfor i = 1, 2 do continue end\nreturn s, 0xff";
  // FF FE is the little-endian UTF-16 byte order mark, so each unit that follows has its low byte
  // first.
  std::string wide = "\xFF\xFE";
  for (char c : text) {
    wide += c;
    // A zero high byte completes the unit, which is right for ASCII characters. It is appended as
    // a single char because a C string literal would end at the zero.
    wide += '\0';
  }
  // Checked first because two identical error messages would also satisfy the comparison below.
  // Searching backwards from position 0 can match at the very start alone, so npos means the text
  // does not begin with "error".
  EXPECT_EQ(compile(text).rfind("error", 0), std::string::npos);
  EXPECT_EQ(compile(wide), compile(text));
}

// Accepted programs are checked for the missing error prefix, refused ones for the limit named in
// the message, so that a failure for another reason does not pass.
TEST(LuaParser, Limits) {
  // Locals, parameters, upvalues, registers and nesting, each at and past its limit.
  EXPECT_EQ(compile(repeated("local ", "a", 200, ", ")).rfind("error", 0), std::string::npos);
  // Names run from a0 to a200, one more than the 200 accepted above.
  EXPECT_NE(compile(repeated("local ", "a", 201, ", ")).find("too many local variables (limit=200)"), std::string::npos);
  // Parameters p0 to p100 make 101, one past their own limit, which is lower than that for locals.
  EXPECT_NE(compile("function f(" + repeated("", "p", 101, ", ") + ") end").find("too many parameters (limit=100)"),
            std::string::npos);
  // Declares u0 to u32 outside f. Each of them that f's return list names costs f one upvalue, so
  // the length of that list sets the count.
  std::string outer = repeated("local ", "u", 33, ", ") + "\nfunction f() return ";
  // Naming u0 to u31 uses exactly 32 upvalues; the unused u32 costs nothing.
  EXPECT_EQ(compile(outer + repeated("", "u", 32, ", ") + " end").rfind("error", 0), std::string::npos);
  EXPECT_NE(compile(outer + repeated("", "u", 33, ", ") + " end").find("too many upvalues (limit=32)"), std::string::npos);
  // The arguments are the constants 0 to 239, and each needs a register of its own beside the
  // called function, so the call tests the register limit.
  EXPECT_EQ(compile("f(" + repeated("", "", 240, ", ") + ")").rfind("error", 0), std::string::npos);
  // The two sizes, 240 and 260, bracket the limit without fixing its exact value.
  EXPECT_NE(compile("f(" + repeated("", "", 260, ", ") + ")").find("function or expression too complex"), std::string::npos);
  // Parentheses add no instructions, so this depth can fail on nesting alone.
  EXPECT_NE(compile("x = " + std::string(300, '(') + "1" + std::string(300, ')')).find("too many syntax levels (limit=200)"),
            std::string::npos);
  // Nested constructors run into the same limit of 200 levels as parentheses.
  EXPECT_NE(compile("x = " + std::string(300, '{') + std::string(300, '}')).find("too many syntax levels (limit=200)"),
            std::string::npos);
}

}  // namespace

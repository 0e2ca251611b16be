// ctest-labels: unit lua
// The lexer over 8-bit and UTF-16LE sources: tokens, values, line numbers and error texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/script/lua/lflex.h"
#include "core/script/lua/lfstring.h"
#include "core/script/lua/lfzio.h"
#include "lua_test_util.h"

namespace {

// Serves a byte string in blocks of a fixed size.
struct BlockReader {
  std::string data;
  // The most bytes handed out per call. A size of 1 puts the two halves of a UTF-16 unit into
  // different blocks.
  size_t block;
  size_t pos = 0;
};

// Returns a pointer into data, so the reader must outlive the ZIO and its data must not change
// while being read. Five bytes with a block of 2 arrive as 2, 2 and 1, and the next call returns
// null to signal the end.
const char* readBlock(lua_State*, void* ud, size_t* size) {
  auto* r = static_cast<BlockReader*>(ud);
  if (r->pos >= r->data.size()) return nullptr;
  *size = std::min(r->block, r->data.size() - r->pos);
  const char* p = r->data.data() + r->pos;
  r->pos += *size;
  return p;
}

// Turns the current token into text that can be compared after the state is gone. Names, numbers
// and both string kinds carry a prefix and their value, and other tokens use the lexer's own
// spelling.
std::string describe(LexState* ls, const Token& t) {
  char buf[64];
  switch (t.token) {
    case TK_NAME:
      return "name:" + std::string(getstr(t.seminfo.ts));
    case TK_NUMBER:
      // Fourteen digits print 1e10 as 10000000000 and 0xffffffff as 4294967295, without an
      // exponent.
      std::snprintf(buf, sizeof buf, "num:%.14g", t.seminfo.r);
      return buf;
    case TK_STRING: {
      std::string out = "str:";
      const LString* ts = t.seminfo.ts;
      // Goes by the stored length, not a terminator, so a zero byte inside a literal shows up as
      // \x00.
      for (size_t i = 0; i < ts->len; i++) {
        // Without the unsigned cast, a byte such as 0xFF could be negative and print as more than
        // two hex digits.
        unsigned char c = static_cast<unsigned char>(getstr(ts)[i]);
        if (c >= 32 && c < 127) {
          out += static_cast<char>(c);
        } else {
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        }
      }
      return out;
    }
    case TK_WSTRING: {
      std::string out = "wstr:";
      const LString* ts = t.seminfo.ts;
      for (size_t i = 0; i < ts->len; i++) {
        char16_t c = ts->wdata()[i];
        if (c >= 32 && c < 127) {
          out += static_cast<char>(c);
        } else {
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out += buf;
        }
      }
      return out;
    }
    default:
      return luaX_token2str(ls, t.token);
  }
}

struct LexResult {
  std::vector<std::string> tokens;  // ends with "<eof>" unless an error came first
  std::vector<int> lines;
  std::string error;  // empty without error
};

// Lexes a whole source in a state of its own. Tokens read before an error are kept in the result,
// next to the message.
LexResult lexAll(const std::string& bytes, size_t block = 4096) {
  ScriptState s;
  LexResult result;
  BlockReader reader{bytes, block};
  int status = runProtected(
      s.L,
      [&](lua_State* L) {
        ZIO z;
        luaZ_init(&z, readBlock, &reader, "=t", L);
        LexState ls;
        // The leading = makes messages use the name as it stands, which gives the "t:1:" prefix.
        luaX_setinput(L, &ls, &z, luaS_new(L, "=t"));
        // The end token is recorded too, as the test comes after the push.
        do {
          luaX_next(&ls);
          // Described right away, because the next luaX_next overwrites ls.t.
          result.tokens.push_back(describe(&ls, ls.t));
          result.lines.push_back(ls.linenumber);
        } while (ls.t.token != TK_EOS);
      },
      &result.error);
  // Replaces the message on any failure other than a syntax error, so it can match neither an
  // expected text nor the empty string.
  if (status != 0 && status != LUA_ERRSYNTAX) result.error = "status " + std::to_string(status);
  return result;
}

std::string joined(const std::vector<std::string>& tokens) {
  std::string out;
  for (const std::string& t : tokens) out += (out.empty() ? "" : " | ") + t;
  return out;
}

// UTF-16LE with the FF FE mark; each input byte becomes one unit.
std::string utf16(const std::string& bytes) {
  std::string out = "\xFF\xFE";
  for (char c : bytes) {
    // Low byte first, then a zero high byte: 'a' becomes 61 00.
    out += c;
    out += '\0';
  }
  return out;
}

std::string utf16(const std::u16string& units) {
  std::string out = "\xFF\xFE";
  for (char16_t u : units) {
    // U+263A is written as 3A 26.
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

TEST(LuaLexer, Tokens) {
  struct Case {
    const char* source;
    const char* tokens;
  };
  // Hex numbers take at most eight digits, so 0x123456789 splits into 0x12345678 (305419896) and
  // 9. Byte escapes take up to two hex or three decimal digits: "\x4g" is byte 4 and g, "\0677" is
  // C and 7. Wide hex escapes take up to four, so \x12345 is unit 1234 and 5. An \x with no hex
  // digit after it is a plain x. L starts a wide string only directly before a double quote.
  const Case cases[] = {
      {"and break continue do else elseif end false for function if in local nil not or repeat "
       "return then true until while",
       "and | break | continue | do | else | elseif | end | false | for | function | if | in | local | nil | "
       "not | or | repeat | return | then | true | until | while | <eof>"},
      {"x_1 _ L Lx L2 La and_ whiles", "name:x_1 | name:_ | name:L | name:Lx | name:L2 | name:La | name:and_ | name:whiles | <eof>"},
      {"L\"ab\" L 'c' L\"\" L[[x]]", "wstr:ab | name:L | str:c | wstr: | name:L | str:x | <eof>"},
      {".. ... . == = >= <= ~= ~ << >> < > & | ^ + - * / % # ( ) { } [ ] ; : ,",
       ".. | ... | . | == | = | >= | <= | ~= | ~ | << | >> | < | > | & | | | ^ | + | - | * | / | % | # | ( | ) | { | } "
       "| [ | ] | ; | : | , | <eof>"},
      {"a<<=b>>>c", "name:a | << | = | name:b | >> | > | name:c | <eof>"},
      {"0xFF 0xffffffff 0X10 0x123456789 0xAbC 0x00000000001",
       "num:255 | num:4294967295 | num:0 | name:X10 | num:305419896 | num:9 | num:2748 | num:0 | num:1 | <eof>"},
      {"3 3.5 .5 1e10 1E-2 2.e3 007 3x 5.", "num:3 | num:3.5 | num:0.5 | num:10000000000 | num:0.01 | num:2000 | num:7 | num:3 | name:x | num:5 | <eof>"},
      {"a.b a..b 1 .. 2", "name:a | . | name:b | name:a | .. | name:b | num:1 | .. | num:2 | <eof>"},
      {R"("\x41\x4a" "\x4g" "\xg" "\x" "\65\066\0677" 'a\'b' "\q\"\\")",
       R"(str:AJ | str:\x04g | str:xg | str:x | str:ABC7 | str:a'b | str:q"\ | <eof>)"},
      {"\"\\a\\b\\f\\n\\r\\t\\v\\0\" \"a\\\nb\" \"\\255\\x7F\\xFF\"",
       R"(str:\x07\x08\x0c\x0a\x0d\x09\x0b\x00 | str:a\x0ab | str:\xff\x7f\xff | <eof>)"},
      {R"(L"\x263A" L"\x263a!" L"\65\x41" L"\x41g" L"\x12345" L"\xg")",
       R"(wstr:\u263a | wstr:\u263a! | wstr:AA | wstr:Ag | wstr:\u12345 | wstr:xg | <eof>)"},
      {"[[a]] [[\nb]] [[x[[y]]z]] [[\n\n]] [[a]b]] [x",
       R"(str:a | str:b | str:x[[y]]z | str:\x0a | str:a]b | [ | name:x | <eof>)"},
      {"a -- comment\nb --[[ long\n [[nested]] \n]] c --[x\nd --\ne-f",
       "name:a | name:b | name:c | name:d | name:e | - | name:f | <eof>"},
      {"x\t\v\f\r y", "name:x | name:y | <eof>"},
      {"\xC3\xA9 \xFE", "\xC3 | \xA9 | \xFE | <eof>"},
      {"", "<eof>"},
  };
  for (const Case& c : cases) {
    LexResult r = lexAll(c.source);
    // Checked apart from the tokens, since an error cuts the list short and its text says why.
    EXPECT_EQ(r.error, "") << c.source;
    EXPECT_EQ(joined(r.tokens), c.tokens) << c.source;
  }
}

TEST(LuaLexer, LineNumbers) {
  LexResult r = lexAll("a\nb --[[\n\n]] c\n[[\nx\ny]] \"p\\\nq\" d");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(joined(r.tokens), "name:a | name:b | name:c | str:x\\x0ay | str:p\\x0aq | name:d | <eof>");
  // The line counter has moved past each token's last character.
  EXPECT_EQ(r.lines, (std::vector<int>{1, 2, 4, 7, 8, 8, 8}));
}

TEST(LuaLexer, Errors) {
  struct Case {
    const char* source;
    const char* message;
  };
  // The quoted part is the text gathered so far, or <eof> when the stream ran out. An open string
  // followed by a newline therefore reports its own text, while the same string at the end of the
  // source reports <eof>. Decimal escapes stop at 255 in wide literals as well, so \256 is refused
  // there.
  const Case cases[] = {
      {"x = 0x", "t:1: malformed integer near `0x'"},
      {"x = 0xg", "t:1: malformed integer near `0x'"},
      {"1e", "t:1: malformed number near `1e'"},
      {"\n1.5e+", "t:2: malformed number near `1.5e+'"},
      {"3..2", "t:1: ambiguous syntax (decimal point x string concatenation) near `3..'"},
      {"\"abc", "t:1: unfinished string near `<eof>'"},
      {"x = \"abc\n\"", "t:1: unfinished string near `\"abc'"},
      {"L\"ab", "t:1: unfinished string near `<eof>'"},
      {"L\"ab\ncd\"", "t:1: unfinished string near `L\"ab'"},
      {"'x\\", "t:1: unfinished string near `<eof>'"},
      {"\"ab\\300\"", "t:1: escape sequence too large near `\"ab'"},
      {"L\"\\256\"", "t:1: escape sequence too large near `L\"'"},
      {"[[abc\n", "t:2: unfinished long string near `<eof>'"},
      {"--[[abc\n[[ ]]", "t:2: unfinished long comment near `<eof>'"},
      {"a\x01", "t:1: invalid control char near `char(1)'"},
      {"\n\n\x7F", "t:3: invalid control char near `char(127)'"},
      {"\xFF", "t:1: invalid wide char near `char(255)'"},
  };
  for (const Case& c : cases) {
    LexResult r = lexAll(c.source);
    EXPECT_EQ(r.error, c.message) << c.source;
  }
  // A zero byte is a control character too.
  LexResult zero = lexAll(std::string("x\0y", 3));
  // The explicit length of 3 keeps the zero byte in the source. Converted from a plain C string,
  // it would end after x.
  EXPECT_EQ(zero.error, "t:1: invalid control char near `char(0)'");
}

TEST(LuaLexer, ErrorsNameTheChunk) {
  ScriptState s;
  BlockReader reader{"x = 0x", 16};
  std::string error;
  runProtected(
      s.L,
      [&](lua_State* L) {
        ZIO z;
        luaZ_init(&z, readBlock, &reader, "chunk", L);
        LexState ls;
        // The name in the message comes from this argument, not from the "chunk" given to
        // luaZ_init. Without a leading = it is quoted as [string "..."].
        luaX_setinput(L, &ls, &z, luaS_new(L, "x = 0x"));
        // Only the error ends this loop: x and = are read, then 0x raises it.
        for (;;) luaX_next(&ls);
      },
      &error);
  EXPECT_EQ(error, "[string \"x = 0x\"]:1: malformed integer near `0x'");
}

// Pure ASCII, with the one wide character written as an escape, so that widening each byte to a
// unit gives the same text in UTF-16.
const char* const kScript =
    "-- a script in every form the lexer knows\n"
    "local t = {& 4 & 16; 1, 2.5, 0x1F, 'single', \"double\\n\\x41\", L\"wide\\x263A\"}\n"
    "--[[ long\n comment [[ nested ]] ]]\n"
    "function t:m(a, ...) return a << 2 >> 1 & 0xff | 3 ^ 5 end\n"
    "while x ~= nil and y >= 1 or z <= 2 do x = x .. [[long\nstring]] continue 2 end\n"
    "if a == b then break 1 elseif not c then a = -1e3 else a = .5 end\n";

TEST(LuaLexer, Utf16SourceGivesTheSameTokens) {
  LexResult narrow = lexAll(kScript);
  ASSERT_EQ(narrow.error, "");
  // Guards the comparisons below: two lists that both stopped early could otherwise agree.
  ASSERT_GT(narrow.tokens.size(), 80u);
  // With 1 the mark and every unit are split between reads, with 3 every other block ends inside a
  // unit, and 4096 delivers the source in one piece.
  for (size_t block : {1, 2, 3, 4096}) {
    LexResult wide = lexAll(utf16(std::string(kScript)), block);
    EXPECT_EQ(wide.error, "") << block;
    EXPECT_EQ(wide.tokens, narrow.tokens) << block;
    EXPECT_EQ(wide.lines, narrow.lines) << block;
    EXPECT_EQ(lexAll(kScript, block).tokens, narrow.tokens) << block;
  }
}

TEST(LuaLexer, Utf16Characters) {
  // Characters beyond a byte: a narrow literal keeps the low byte, a wide literal the unit.
  LexResult r = lexAll(utf16(u"s = \"\u263A\" w = L\"\u263A\u00E9\" [[\u0141]]"));
  ASSERT_EQ(r.error, "");
  // The low byte of U+263A is 3A, a colon, and that of U+0141 is 41, an A.
  EXPECT_EQ(joined(r.tokens), "name:s | = | str:: | name:w | = | wstr:\\u263a\\u00e9 | str:A | <eof>");
  // Outside strings and comments: above 254 is an error, below is a one-character token.
  EXPECT_EQ(lexAll(utf16(u"x = \u263A")).error, "t:1: invalid wide char near `char(9786)'");
  // 255 is refused although it fits in a byte, while 254 still passes as a token.
  EXPECT_EQ(lexAll(utf16(u"\n\u00FF")).error, "t:2: invalid wide char near `char(255)'");
  // Inside comments no character is refused, so only the E9 token and the end remain.
  EXPECT_EQ(joined(lexAll(utf16(u"\u00E9 -- \u263A\n--[[\u263A]]")).tokens), "\xE9 | <eof>");
  EXPECT_EQ(lexAll(utf16(u"a\u0001")).error, "t:1: invalid control char near `char(1)'");
  // A stream that ends inside a unit ends there.
  EXPECT_EQ(joined(lexAll(utf16(u"ab") + "c").tokens), "name:ab | <eof>");
  // Without the mark, the bytes are 8-bit characters (FE is a token, then FF is refused).
  EXPECT_EQ(lexAll("\xFE\xFF").error, "t:1: invalid wide char near `char(255)'");
}

TEST(LuaLexer, StreamLookahead) {
  ScriptState s;
  for (size_t block : {1, 2, 8}) {
    BlockReader reader{"\xFF\xFEz\0", block};
    // The initializer above stops at the zero byte and holds three bytes. This assignment supplies
    // all four, so z is a complete unit.
    reader.data = std::string("\xFF\xFEz\0", 4);
    ZIO z;
    luaZ_init(&z, readBlock, &reader, "=t", s.L);
    EXPECT_EQ(luaZ_lookahead(&z), 0xFF);
    // Joins two bytes, low one first, without consuming them. With a block of 1 the second byte
    // has to come from another read.
    EXPECT_EQ(luaZ_lookahead16(&z), 0xFEFF);
    luaZ_detectwide(&z);
    EXPECT_TRUE(z.wide);
    // The mark has been consumed by the detection, so the first character is 7A 00, read as one
    // unit.
    EXPECT_EQ(luaZ_getc(&z), 'z');
    EXPECT_EQ(luaZ_getc(&z), EOZ);
  }
  BlockReader one{"A", 1};
  ZIO z;
  luaZ_init(&z, readBlock, &one, "=t", s.L);
  // One byte cannot make a unit, so the result is -1, and the byte must still be there for
  // luaZ_getc below.
  EXPECT_EQ(luaZ_lookahead16(&z), -1);
  luaZ_detectwide(&z);
  EXPECT_FALSE(z.wide);
  EXPECT_EQ(luaZ_getc(&z), 'A');
  EXPECT_EQ(luaZ_getc(&z), EOZ);

  // Binary reads take pending bytes first, then whole blocks.
  BlockReader bin{"\x1BLua\x50", 2};
  luaZ_init(&z, readBlock, &bin, "=t", s.L);
  // Peeking loads the first block and leaves its byte pending, and the read below must start with
  // that byte.
  EXPECT_EQ(luaZ_lookahead(&z), 0x1B);
  char header[5];
  // The result is the number of bytes that could not be read. Here 0 means all five arrived,
  // across blocks of 2, 2 and 1.
  EXPECT_EQ(luaZ_read(&z, header, 5), 0u);
  EXPECT_EQ(std::string(header, 5), "\x1BLua\x50");
  // The stream is used up, so both requested bytes are missing.
  EXPECT_EQ(luaZ_read(&z, header, 2), 2u);
}

}  // namespace

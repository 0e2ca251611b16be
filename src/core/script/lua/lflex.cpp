// The lexer. Characters come from the stream as bytes or UTF-16LE units; names and keywords are
// ASCII, string contents may hold any character.
#include "core/script/lua/lflex.h"

#include "core/script/lua/lfstate.h"
#include "core/script/lua/lfstring.h"

namespace {

// Turns the characters of a chunk into tokens for the parser and builds the syntax error messages.
// luaX_setinput prepares a LexState and reads one character ahead; from then on a token reader
// starts at ls->current and leaves it on the first character it did not consume. luaX_lex picks
// the reader by that character, and token text gathers in the shared ls->buff, which error
// messages quote. luaX_next moves tokens into ls->t, taking one stored by luaX_lookahead first.
const char* const kTokenNames[] = {
    "and",  "break",  "continue", "do",     "else",  "elseif", "end",      "false",    "for",
    "function", "if", "in",       "local",  "nil",   "not",    "or",       "repeat",   "return",
    "then", "true",   "until",    "while",  "*name", "..",     "...",      "==",       ">=",
    "<=",   "~=",     "*number",  "*string", "*wstring", "<<", ">>",       "<eof>"};
// This checks the count only: 35 names for tokens 257 to 291. The order must be kept by hand,
// because luaX_token2str indexes by token - FIRST_RESERVED and luaX_init takes the first
// NUM_RESERVED entries as keywords.
static_assert(sizeof(kTokenNames) / sizeof(kTokenNames[0]) == TK_EOS - FIRST_RESERVED + 1);

// Identifier length and text limits keep one token well inside memory.
constexpr size_t kMaxTokenLength = 1 << 28;

void next(LexState* ls) { ls->current = luaZ_getc(ls->z); }

void save(LexState* ls, int c) {
  if (ls->buff.size() >= kMaxTokenLength) luaX_syntaxerror(ls, "lexical element too long");
  ls->buff.push_back(static_cast<char16_t>(c));
}

void saveAndNext(LexState* ls) {
  save(ls, ls->current);
  next(ls);
}

// The token text as narrow bytes (each character's low byte).
std::string narrow(const char16_t* s, size_t n) {
  std::string out(n, '\0');
  for (size_t i = 0; i < n; i++) out[i] = static_cast<char>(s[i] & 0xFF);
  return out;
}

// The token is only compared with TK_EOS, which puts "<eof>" in the message; any other value
// quotes the buffer.
[[noreturn]] void lexerror(LexState* ls, const char* msg, int token) {
  std::string near = token == TK_EOS ? luaX_token2str(ls, TK_EOS) : narrow(ls->buff.data(), ls->buff.size());
  luaX_errorline(ls, msg, near.c_str(), ls->linenumber);
}

[[noreturn]] void charerror(LexState* ls, const char* msg, int c) {
  std::string near = "char(" + std::to_string(c) + ")";
  luaX_errorline(ls, msg, near.c_str(), ls->linenumber);
}

void inclinenumber(LexState* ls) {
  next(ls);  // skip the newline
  // Tested before the increment, so linenumber stops at INT_MAX - 1 and cannot overflow.
  if (ls->linenumber == INT_MAX - 1) lexerror(ls, "chunk has too many lines", TK_EOS);
  ls->linenumber++;
}

LString* narrowString(LexState* ls, size_t from, size_t n) {
  std::string s = narrow(ls->buff.data() + from, n);
  return luaS_newlstr(ls->L, s.data(), s.size());
}

// Reads "[[ ... ]]" with nesting; the current character is the second '['. A newline right
// after the opening brackets is skipped. seminfo is null for a comment.
void readLongString(LexState* ls, SemInfo* seminfo) {
  // Counts the inner pairs still open. In "[[a[[b]]c]]" it rises to 1, the first "]]" brings it
  // back to 0 and the second ends the string; the buffer then holds 11 characters, and dropping
  // two at each end leaves the 7 of "a[[b]]c".
  int depth = 0;
  saveAndNext(ls);
  if (ls->current == '\n') inclinenumber(ls);
  for (;;) {
    switch (ls->current) {
      case EOZ:
        lexerror(ls, seminfo ? "unfinished long string" : "unfinished long comment", TK_EOS);
      case '[':
        saveAndNext(ls);
        if (ls->current == '[') {
          depth++;
          saveAndNext(ls);
        }
        break;
      case ']':
        saveAndNext(ls);
        if (ls->current == ']') {
          if (depth == 0) {
            saveAndNext(ls);
            if (seminfo) seminfo->ts = narrowString(ls, 2, ls->buff.size() - 4);
            return;
          }
          depth--;
          saveAndNext(ls);
        }
        break;
      case '\n':
        save(ls, '\n');
        inclinenumber(ls);
        if (!seminfo) ls->buff.clear();  // comments keep no text
        break;
      default:
        if (seminfo)
          saveAndNext(ls);
        else
          next(ls);
        break;
    }
  }
}

// Reads the escape after a backslash (the current character follows it) and saves its value.
void readEscape(LexState* ls, bool wide) {
  int c = ls->current;
  switch (c) {
    case 'a': c = '\a'; break;
    case 'b': c = '\b'; break;
    case 'f': c = '\f'; break;
    case 'n': c = '\n'; break;
    case 'r': c = '\r'; break;
    case 't': c = '\t'; break;
    case 'v': c = '\v'; break;
    case '\n':
      save(ls, '\n');
      inclinenumber(ls);
      return;
    case EOZ:
      return;  // the string loop reports the unfinished string
    case 'x': {
      next(ls);
      if (!lisxdigit(ls->current)) {
        save(ls, 'x');
        return;
      }
      int value = 0;
      // A narrow string takes at most two hex digits, a wide one four. For \x41 value goes 4, then
      // 4 * 16 + 1 = 65; in a narrow string a third digit is ordinary text.
      for (int i = 0; i < (wide ? 4 : 2) && lisxdigit(ls->current); i++) {
        value = value * 16 + lhexvalue(ls->current);
        next(ls);
      }
      save(ls, value);
      return;
    }
    default:
      if (lisdigit(c)) {
        int value = 0;
        // At most three decimal digits are read, so \0651 is character 65 followed by '1', while
        // \300 exceeds 255 and raises the error.
        for (int i = 0; i < 3 && lisdigit(ls->current); i++) {
          value = value * 10 + (ls->current - '0');
          next(ls);
        }
        if (value > 255) lexerror(ls, "escape sequence too large", TK_STRING);
        save(ls, value);
        return;
      }
      break;  // any other character stands for itself
  }
  save(ls, c);
  next(ls);
}

// Reads a quoted string; the buffer already holds what precedes the opening quote (the L of a
// wide literal), the current character is the quote.
void readString(LexState* ls, int del, SemInfo* seminfo, bool wide) {
  // Index of the first character after the opening quote. For "abc" start is 1 and the buffer ends
  // with 5 characters, so n is 5 - 1 - 1 = 3; for L"abc" start is 2 and n is 6 - 2 - 1 = 3.
  size_t start = ls->buff.size() + 1;
  saveAndNext(ls);
  while (ls->current != del) {
    switch (ls->current) {
      case EOZ:
        lexerror(ls, "unfinished string", TK_EOS);
      case '\n':
        lexerror(ls, "unfinished string", TK_STRING);
      case '\\':
        next(ls);
        readEscape(ls, wide);
        break;
      default:
        saveAndNext(ls);
        break;
    }
  }
  saveAndNext(ls);
  size_t n = ls->buff.size() - start - 1;
  if (wide)
    seminfo->ts = luaS_newlwstr(ls->L, ls->buff.data() + start, n);
  else
    seminfo->ts = narrowString(ls, start, n);
}

// Reads a number; the current character is its first digit, or the digit after a leading '.'
// already saved.
int readNumber(LexState* ls, SemInfo* seminfo) {
  // A non-empty buffer is the sign of a leading '.', so callers must not save anything else first.
  // It also rules out the hex form and a second point.
  bool point = !ls->buff.empty();
  bool exponent = false;
  if (!point && ls->current == '0') {
    saveAndNext(ls);
    if (ls->current == 'x') {
      saveAndNext(ls);
      uint32_t value = 0;
      int digits = 0;
      // Eight digits are the most a uint32_t can hold, so value never overflows; a ninth digit is
      // left for the next token.
      for (; digits < 8 && lisxdigit(ls->current); digits++) {
        value = value * 16 + static_cast<uint32_t>(lhexvalue(ls->current));
        saveAndNext(ls);
      }
      if (digits == 0) lexerror(ls, "malformed integer", TK_NUMBER);
      seminfo->r = value;
      return TK_NUMBER;
    }
  }
  while (lisdigit(ls->current)) saveAndNext(ls);
  if (!point && ls->current == '.') {
    point = true;
    saveAndNext(ls);
    // Catches input such as 1..2, where the first '.' was already taken as a decimal point.
    // Written as 1 ..2 the space ends the number and the dots are read as a concatenation.
    if (ls->current == '.') {
      saveAndNext(ls);
      lexerror(ls, "ambiguous syntax (decimal point x string concatenation)", TK_NUMBER);
    }
    while (lisdigit(ls->current)) saveAndNext(ls);
  }
  if (ls->current == 'e' || ls->current == 'E') {
    exponent = true;
    saveAndNext(ls);
    if (ls->current == '+' || ls->current == '-') saveAndNext(ls);
    while (lisdigit(ls->current)) saveAndNext(ls);
  }
  std::string text = narrow(ls->buff.data(), ls->buff.size());
  if (!luaO_str2d(text.c_str(), &seminfo->r))
    lexerror(ls, point || exponent ? "malformed number" : "malformed integer", TK_NUMBER);
  return TK_NUMBER;
}

// Two-character operators: first, then second or third as the next character.
int readOperator(LexState* ls, int single, int second, int withSecond, int third = 0, int withThird = 0) {
  next(ls);
  if (ls->current == second) {
    next(ls);
    return withSecond;
  }
  // A zero third means there is no such operator. When nothing matches, as in "<a", only the first
  // character has been consumed.
  if (third && ls->current == third) {
    next(ls);
    return withThird;
  }
  return single;
}

}  // namespace

void luaX_init(lua_State* L) {
  for (int i = 0; i < NUM_RESERVED; i++) {
    LString* ts = luaS_new(L, kTokenNames[i]);
    luaS_fix(ts);
    // Stored one higher than the table index, so 0 can mark an ordinary name. "and" gets 1, and
    // luaX_lex turns that back into 257 + 1 - 1 = TK_AND.
    ts->reserved = static_cast<lu_byte>(i + 1);
  }
}

void luaX_setinput(lua_State* L, LexState* ls, ZIO* z, LString* source) {
  ls->L = L;
  ls->lookahead.token = TK_EOS;
  ls->z = z;
  ls->fs = nullptr;
  ls->linenumber = 1;
  ls->lastline = 1;
  ls->source = source;
  ls->nestlevel = 0;
  ls->buff.clear();
  // Must come before the first next(), which would otherwise read the opening bytes as a character
  // and at the wrong width.
  luaZ_detectwide(z);
  next(ls);
}

std::string luaX_token2str(LexState*, int token) {
  if (token >= FIRST_RESERVED && token <= TK_EOS) return kTokenNames[token - FIRST_RESERVED];
  if (token < 32 || token == 127) return "char(" + std::to_string(token) + ")";
  return std::string(1, static_cast<char>(token));
}

void luaX_errorline(LexState* ls, const char* msg, const char* token, int line) {
  std::string id = luaO_chunkid(ls->source ? getstr(ls->source) : "?", LUA_IDSIZE);
  luaO_pushfstring(ls->L, "%s:%d: %s near `%s'", id.c_str(), line, msg, token);
  luaD_throw(ls->L, LUA_ERRSYNTAX);
}

void luaX_syntaxerror(LexState* ls, const char* msg) {
  int tk = ls->t.token;
  // These tokens stand for varying text, so the message quotes what was read instead of a fixed
  // name such as "*name".
  std::string near = (tk == TK_NAME || tk == TK_STRING || tk == TK_WSTRING || tk == TK_NUMBER)
                         ? narrow(ls->buff.data(), ls->buff.size())
                         : luaX_token2str(ls, tk);
  luaX_errorline(ls, msg, near.c_str(), ls->linenumber);
}

void luaX_checklimit(LexState* ls, int val, int limit, const char* msg) {
  if (val > limit) {
    std::string text = "too many " + std::string(msg) + " (limit=" + std::to_string(limit) + ")";
    luaX_syntaxerror(ls, text.c_str());
  }
}

int luaX_lex(LexState* ls, SemInfo* seminfo) {
  for (;;) {
    // Runs again after skipped blanks and comments, so no earlier text leaks into a token or makes
    // readNumber see a leading '.'.
    ls->buff.clear();
    int c = ls->current;
    switch (c) {
      case '\n':
        inclinenumber(ls);
        continue;
      case ' ':
      case '\t':
      case '\v':
      case '\f':
      case '\r':
        next(ls);
        continue;
      case '-':
        next(ls);
        if (ls->current != '-') return '-';
        next(ls);
        // Only "--[[" opens a long comment. The first '[' is saved here because readLongString
        // starts on the second; after "--[" and anything else, the rest of the line is skipped.
        if (ls->current == '[') {
          save(ls, '[');
          next(ls);
          if (ls->current == '[') {
            readLongString(ls, nullptr);
            continue;
          }
        }
        while (ls->current != '\n' && ls->current != EOZ) next(ls);
        continue;
      case '[':
        save(ls, '[');
        next(ls);
        if (ls->current != '[') return '[';
        readLongString(ls, seminfo);
        return TK_STRING;
      case '=':
        return readOperator(ls, '=', '=', TK_EQ);
      case '<':
        return readOperator(ls, '<', '=', TK_LE, '<', TK_SHL);
      case '>':
        return readOperator(ls, '>', '=', TK_GE, '>', TK_SHR);
      case '~':
        return readOperator(ls, '~', '=', TK_NE);
      case '"':
      case '\'':
        readString(ls, c, seminfo, false);
        return TK_STRING;
      case '.':
        saveAndNext(ls);
        if (ls->current == '.') {
          next(ls);
          if (ls->current == '.') {
            next(ls);
            return TK_DOTS;
          }
          return TK_CONCAT;
        }
        if (!lisdigit(ls->current)) return '.';
        return readNumber(ls, seminfo);
      case EOZ:
        return TK_EOS;
      default:
        if (lisdigit(c)) return readNumber(ls, seminfo);
        if (lisalpha(c) || c == '_') {
          saveAndNext(ls);
          // The quote must follow the L directly; L 'x' or L "x" gives the name L and then a
          // narrow string.
          if (c == 'L' && ls->current == '"') {
            readString(ls, '"', seminfo, true);
            return TK_WSTRING;
          }
          while (lisalnum(ls->current) || ls->current == '_') saveAndNext(ls);
          LString* ts = narrowString(ls, 0, ls->buff.size());
          if (ts->reserved) return FIRST_RESERVED + ts->reserved - 1;
          seminfo->ts = ts;
          return TK_NAME;
        }
        // Characters that pass both tests are their own token, so these values stay below
        // FIRST_RESERVED and cannot be mistaken for a keyword.
        if (c > 254) charerror(ls, "invalid wide char", c);
        if (c < 32 || c == 127) charerror(ls, "invalid control char", c);
        next(ls);
        return c;
    }
  }
}

void luaX_next(LexState* ls) {
  ls->lastline = ls->linenumber;
  // TK_EOS doubles as the mark of an empty slot. A look-ahead that really hit the end is therefore
  // read again, which is harmless: luaX_lex does not advance at EOZ and returns TK_EOS once more.
  if (ls->lookahead.token != TK_EOS) {
    ls->t = ls->lookahead;
    ls->lookahead.token = TK_EOS;
  } else {
    ls->t.token = luaX_lex(ls, &ls->t.seminfo);
  }
}

// Overwrites the slot, so a second call before luaX_next would lose a token.
void luaX_lookahead(LexState* ls) { ls->lookahead.token = luaX_lex(ls, &ls->lookahead.seminfo); }

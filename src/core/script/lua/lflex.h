// The lexer: tokens of the language and its dialect additions.
#pragma once

#include <string>

#include "core/script/lua/lfobject.h"
#include "core/script/lua/lfzio.h"

#define FIRST_RESERVED 257

// Reserved words, then the multi-character and class tokens, in token order.
enum RESERVED {
  TK_AND = FIRST_RESERVED,
  TK_BREAK,
  TK_CONTINUE,
  TK_DO,
  TK_ELSE,
  TK_ELSEIF,
  TK_END,
  TK_FALSE,
  TK_FOR,
  TK_FUNCTION,
  TK_IF,
  TK_IN,
  TK_LOCAL,
  TK_NIL,
  TK_NOT,
  TK_OR,
  TK_REPEAT,
  TK_RETURN,
  TK_THEN,
  TK_TRUE,
  TK_UNTIL,
  TK_WHILE,
  TK_NAME,
  TK_CONCAT,
  TK_DOTS,
  TK_EQ,
  TK_GE,
  TK_LE,
  TK_NE,
  TK_NUMBER,
  TK_STRING,
  TK_WSTRING,
  TK_SHL,
  TK_SHR,
  TK_EOS
};
static_assert(TK_NAME == 279 && TK_NUMBER == 286 && TK_WSTRING == 288 && TK_EOS == 291);

#define NUM_RESERVED (TK_WHILE - FIRST_RESERVED + 1)

struct SemInfo {
  lua_Number r;  // TK_NUMBER
  LString* ts;   // TK_NAME, TK_STRING (narrow) and TK_WSTRING (wide)
};

struct Token {
  int token;
  SemInfo seminfo;
};

struct FuncState;

struct LexState {
  int current;     // current character (EOZ at the end)
  int linenumber;  // line of the current character
  int lastline;    // line of the last token consumed
  Token t;         // current token
  Token lookahead;  // look-ahead token (TK_EOS when none)
  FuncState* fs;   // the parser's current function
  lua_State* L;
  ZIO* z;
  std::u16string buff;  // text of the token being read, as read (quotes included)
  LString* source;      // chunk name
  int nestlevel;        // parser recursion depth
};

// Interns the reserved words (called once per state).
void luaX_init(lua_State* L);
// Starts reading a text chunk: skips a leading FF FE (switching the stream to UTF-16LE) and
// reads the first character.
void luaX_setinput(lua_State* L, LexState* ls, ZIO* z, LString* source);
// Reads the next token.
int luaX_lex(LexState* ls, SemInfo* seminfo);
// Moves to the next token (the look-ahead one when there is one).
void luaX_next(LexState* ls);
// Reads the look-ahead token.
void luaX_lookahead(LexState* ls);

// Syntax errors: "chunk:line: message near `token'", raised as LUA_ERRSYNTAX.
[[noreturn]] void luaX_syntaxerror(LexState* ls, const char* msg);
[[noreturn]] void luaX_errorline(LexState* ls, const char* msg, const char* token, int line);
// "limit" errors of the parser: "too many %s (limit=%d)".
void luaX_checklimit(LexState* ls, int val, int limit, const char* msg);
// Display text of a token.
std::string luaX_token2str(LexState* ls, int token);

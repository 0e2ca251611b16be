// The string library: 5.0 functions and patterns, the extended format, lualex, pack and unpack.
// Written on the public API. Character classes are ASCII, whatever the C locale says.
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/script/lua/lfauxlib.h"
#include "core/script/lua/lfbuf.h"
#include "core/script/lua/lflualib.h"
#include "core/script/lua/lfobject.h"

namespace {

// ---------------------------------------------------------------------------------------------
// ASCII classification.

bool isDigitC(int c) { return c >= '0' && c <= '9'; }
bool isLowerC(int c) { return c >= 'a' && c <= 'z'; }
bool isUpperC(int c) { return c >= 'A' && c <= 'Z'; }
bool isAlphaC(int c) { return isLowerC(c) || isUpperC(c); }
bool isAlnumC(int c) { return isAlphaC(c) || isDigitC(c); }
// The range from tab to carriage return covers characters 9 to 13.
bool isSpaceC(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isCntrlC(int c) { return c < 32 || c == 127; }
bool isPunctC(int c) { return c > 32 && c < 127 && !isAlnumC(c); }
bool isXDigitC(int c) { return isDigitC(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isPrintC(int c) { return c >= 32 && c < 127; }

// Expects a hex digit. Setting bit 0x20 folds upper case to lower, so 'F' and 'f' both give 15.
int hexValue(int c) { return isDigitC(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// Plain char may be signed; going through unsigned keeps bytes above 127 from turning negative in
// comparisons and class tests.
unsigned char uc(char c) { return static_cast<unsigned char>(c); }

// A string position from a script index: negative counts from the end (-1 is the last byte).
long long relativePos(long long pos, size_t len) {
  // With length 5, -1 becomes 5 and -7 becomes -1. The result may lie outside the string, so
  // callers clamp or test it.
  return pos >= 0 ? pos : static_cast<long long>(len) + pos + 1;
}

// ---------------------------------------------------------------------------------------------
// Simple functions.

int str_len(lua_State* L) {
  size_t l;
  luaL_checklstring(L, 1, &l);
  lua_pushnumber(L, static_cast<lua_Number>(l));
  return 1;
}

int str_sub(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  long long first = relativePos(luaL_checklong(L, 2), l);
  long long last = relativePos(luaL_optlong(L, 3, -1), l);
  // Both ends are clamped and not refused. For "hello" with -3 and 10, first is 3 and last drops
  // from 10 to 5, giving "llo"; a crossed range gives the empty string.
  if (first < 1) first = 1;
  if (last > static_cast<long long>(l)) last = static_cast<long long>(l);
  if (first <= last)
    lua_pushlstring(L, s + first - 1, static_cast<size_t>(last - first + 1));
  else
    lua_pushliteral(L, "");
  return 1;
}

// Works on a copy of the same length. Bytes outside the ASCII letters, zero bytes included, pass
// through unchanged.
int changeCase(lua_State* L, bool upper) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  LBytes out(s, l, LuaAllocator<char>(L));
  for (char& c : out) {
    if (upper && isLowerC(uc(c))) c = static_cast<char>(c - 'a' + 'A');
    if (!upper && isUpperC(uc(c))) c = static_cast<char>(c - 'A' + 'a');
  }
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

int str_lower(lua_State* L) { return changeCase(L, false); }
int str_upper(lua_State* L) { return changeCase(L, true); }

int str_char(lua_State* L) {
  int n = lua_gettop(L);
  LBytes out{LuaAllocator<char>(L)};
  // Without arguments the loop does not run and the result is the empty string.
  for (int i = 1; i <= n; i++) {
    int c = luaL_checkint(L, i);
    luaL_argcheck(L, c >= 0 && c <= 255, i, "invalid value");
    out += static_cast<char>(c);
  }
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

int str_rep(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  int n = luaL_checkint(L, 2);
  LBytes out{LuaAllocator<char>(L)};
  if (n > 0 && l > 0) {
    // Dividing the limit avoids computing a product that could overflow. A count of zero or less,
    // or an empty string, skips this block and gives an empty result.
    if (l > out.max_size() / static_cast<size_t>(n)) throw std::bad_alloc();
    out.reserve(l * static_cast<size_t>(n));
    for (int i = 0; i < n; i++) out.append(s, l);
  }
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

int str_byte(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  long long pos = relativePos(luaL_optlong(L, 2, 1), l);
  // Outside the string there is no result at all, not a nil.
  if (pos < 1 || pos > static_cast<long long>(l)) return 0;
  lua_pushnumber(L, uc(s[pos - 1]));
  return 1;
}

int dumpWriter(lua_State*, const void* p, size_t sz, void* ud) {
  static_cast<LBytes*>(ud)->append(static_cast<const char*>(p), sz);
  // Zero tells lua_dump to carry on with the next piece.
  return 0;
}

int str_dump(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  // Drops further arguments, because lua_dump takes the function from the top of the stack.
  lua_settop(L, 1);
  LBytes out{LuaAllocator<char>(L)};
  if (!lua_dump(L, dumpWriter, &out)) luaL_error(L, "unable to dump given function");
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Patterns: a backtracking matcher over the subject [begin, end) and the pattern [.., pend).

constexpr int kMaxCaptures = 32;
// Nested matcher calls allowed for one match (each capture and each quantified item adds one).
constexpr int kMaxMatchDepth = 200;
// Both markers are negative, so they can't be mistaken for the length of a closed capture.
constexpr ptrdiff_t kCapOpen = -1;
constexpr ptrdiff_t kCapPosition = -2;

// Matches one pattern against one subject, from as many starting points as the caller tries. The
// matching recurses: a method that has a choice calls match for the rest of the pattern and takes
// the next choice on nullptr. Captures are changed before such a call and put back when it fails.
// It keeps bare pointers, so subject and pattern must stay alive as long as it does.
class Matcher {
 public:
  Matcher(lua_State* L, const char* subject, size_t slen, const char* pend)
      : L_(L), begin_(subject), end_(subject + slen), pend_(pend) {}

  // The end of a match of the pattern at p starting at s, or nullptr.
  const char* run(const char* s, const char* p) {
    // An earlier run on the same object may have left captures behind.
    level_ = 0;
    depth_ = 0;
    // Compared by address: the first item is worked out on the first run and kept for later
    // starting points.
    if (p != firstFor_) findFirst(p);
    if (first_ != nullptr && !singleAt(s, first_, firstEnd_)) return nullptr;
    return match(s, p);
  }

  int captureCount() const { return level_; }

  // Pushes capture i of the match [s, e) (the whole match when there are no captures).
  void pushCapture(int i, const char* s, const char* e) {
    // Capture 0 of a pattern without captures means the whole match; any other index past the last
    // is an error.
    if (i >= level_) {
      if (i != 0) luaL_error(L_, "invalid capture index");
      lua_pushlstring(L_, s, static_cast<size_t>(e - s));
      return;
    }
    const Capture& c = caps_[i];
    // A pattern such as "(a" matches without complaint, and the missing bracket shows up only
    // here, when the capture is asked for.
    if (c.len == kCapOpen) luaL_error(L_, "unfinished capture");
    // A position capture gives a number counted from 1, not text.
    if (c.len == kCapPosition)
      lua_pushnumber(L_, static_cast<lua_Number>(c.start - begin_ + 1));
    else
      lua_pushlstring(L_, c.start, static_cast<size_t>(c.len));
  }

  // Pushes every capture (or the whole match when there are none and whole is set); returns the
  // number pushed.
  int pushCaptures(const char* s, const char* e, bool whole) {
    // With whole unset, a pattern without captures pushes nothing.
    int n = (level_ == 0 && whole) ? 1 : level_;
    luaL_checkstack(L_, n, "too many captures");
    for (int i = 0; i < n; i++) pushCapture(i, s, e);
    return n;
  }

 private:
  struct Capture {
    const char* start;
    ptrdiff_t len;  // kCapOpen while open, kCapPosition for ()
  };

  // Counts the calls of match now active. These use the C++ stack, so the limit ends a deeply
  // recursive match with a script error. The destructor lowers the count on each way out of match.
  struct Depth {
    explicit Depth(Matcher& m) : m(m) {
      if (++m.depth_ > kMaxMatchDepth) luaL_error(m.L_, "pattern too complex");
    }
    ~Depth() { m.depth_--; }
    Matcher& m;
  };

  lua_State* L_;
  const char* begin_;
  const char* end_;
  const char* pend_;
  int level_ = 0;
  int depth_ = 0;
  // Only the entries below level_ mean anything; the rest are left over from abandoned attempts.
  Capture caps_[kMaxCaptures];
  // The single-character item [first_, firstEnd_) that every match of the pattern at firstFor_
  // starts with, found once per pattern (nullptr when there is none), so that most positions
  // that can't match are passed over without running the matcher.
  const char* firstFor_ = nullptr;
  const char* first_ = nullptr;
  const char* firstEnd_ = nullptr;

  // For "(%a+)%d" this skips the bracket and records %a, so a start at a digit is turned down by
  // one test. For "a*b" it records nothing, since the match may begin with either letter.
  void findFirst(const char* p) {
    firstFor_ = p;
    first_ = nullptr;
    // Opening captures match nothing; past a few the matcher's own limits must speak first.
    for (int n = 0; p < pend_ && *p == '('; n++) {
      if (n >= kMaxCaptures / 2) return;
      p += p + 1 < pend_ && p[1] == ')' ? 2 : 1;
    }
    // An empty pattern, a bracket or a final '$' takes no character, so there is none to test.
    if (p == pend_ || *p == '(' || *p == ')' || (*p == '$' && p + 1 == pend_)) return;
    // A balanced run and a back reference are not single-character items, and itemEnd would cut
    // them wrongly.
    if (*p == '%' && p + 1 < pend_ && (p[1] == 'b' || isDigitC(uc(p[1])))) return;
    const char* ep = itemEnd(p);
    // These quantifiers allow zero repeats, so the item need not appear at all. With '+' it must
    // appear once and still qualifies.
    if (ep < pend_ && (*ep == '*' || *ep == '?' || *ep == '-')) return;
    first_ = p;
    firstEnd_ = ep;
  }

  static bool inClass(int c, int cls) {
    bool r;
    // The letter is folded to lower case to find the class; the upper-case form then inverts the
    // answer, so %D is true for whatever %d refuses.
    switch (cls | 0x20) {
      case 'a': r = isAlphaC(c); break;
      case 'c': r = isCntrlC(c); break;
      case 'd': r = isDigitC(c); break;
      case 'l': r = isLowerC(c); break;
      case 'p': r = isPunctC(c); break;
      case 's': r = isSpaceC(c); break;
      case 'u': r = isUpperC(c); break;
      case 'w': r = isAlnumC(c); break;
      case 'x': r = isXDigitC(c); break;
      case 'z': r = c == 0; break;
      // Returns at once, which keeps an escaped upper-case letter that names no class from being
      // inverted.
      default: return cls == c;  // an escaped character stands for itself
    }
    return isUpperC(cls) ? !r : r;
  }

  // The end of the single-character item at p ('.', a class, a set or a character).
  const char* itemEnd(const char* p) const {
    char c = *p++;
    if (c == '%') {
      if (p == pend_) luaL_error(L_, "malformed pattern (ends with `%%')");
      return p + 1;
    }
    if (c == '[') {
      if (p < pend_ && *p == '^') p++;
      bool first = true;  // a ']' right after the opening is a member
      for (;;) {
        if (p == pend_) luaL_error(L_, "malformed pattern (missing `]')");
        if (*p == ']' && !first) return p + 1;
        first = false;
        // The character after '%' is skipped unread, so "%]" does not close the set.
        if (*p++ == '%') {
          if (p == pend_) luaL_error(L_, "malformed pattern (missing `]')");
          p++;
        }
      }
    }
    return p;
  }

  // Whether c is in the set [p, close): p at '[', close at its ']'.
  static bool inSet(int c, const char* p, const char* close) {
    bool negate = false;
    p++;
    if (*p == '^') {
      negate = true;
      p++;
    }
    while (p < close) {
      // An escape is tried before a range, so in "[%a-z]" the class comes first and '-' and 'z'
      // are plain members.
      if (*p == '%' && p + 1 < close) {
        if (inClass(c, uc(p[1]))) return !negate;
        // A range needs a character on both sides of '-' inside the set; in "[a-]" the '-' is an
        // ordinary member.
        p += 2;
      } else if (p + 2 < close && p[1] == '-') {
        if (uc(p[0]) <= c && c <= uc(p[2])) return !negate;
        p += 3;
      } else {
        if (uc(*p) == c) return !negate;
        p++;
      }
    }
    // No member fitted, so a plain set fails and a negated one succeeds.
    return negate;
  }

  static bool single(int c, const char* p, const char* ep) {
    switch (*p) {
      case '.': return true;
      case '%': return inClass(c, uc(p[1]));
      // ep lies just past the item, so ep - 1 is the closing bracket.
      case '[': return inSet(c, p, ep - 1);
      default: return uc(*p) == c;
    }
  }

  // The bound is tested before the byte is read; at the end of the subject no item matches, not
  // even '.'.
  bool singleAt(const char* s, const char* p, const char* ep) const { return s < end_ && single(uc(*s), p, ep); }

  // Takes as many repeats as it can, then gives them back one at a time until the rest of the
  // pattern, after the quantifier at ep, matches. For "a*ab" on "aaab" it takes 3, fails on "b",
  // goes back to 2 and succeeds.
  const char* greedy(const char* s, const char* p, const char* ep) {
    ptrdiff_t n = 0;
    while (singleAt(s + n, p, ep)) n++;
    for (; n >= 0; n--) {
      const char* r = match(s + n, ep + 1);
      if (r != nullptr) return r;
    }
    return nullptr;
  }

  // The reverse of greedy: the rest of the pattern is tried first and one more character is taken
  // only when that fails. So "<.->" on "<i><b>" stops after "<i>".
  const char* lazy(const char* s, const char* p, const char* ep) {
    for (;;) {
      const char* r = match(s, ep + 1);
      if (r != nullptr) return r;
      if (!singleAt(s, p, ep)) return nullptr;
      s++;
    }
  }

  // kind is the marker stored as the length: still open, or a finished position capture.
  const char* openCapture(const char* s, const char* p, ptrdiff_t kind) {
    if (level_ >= kMaxCaptures) luaL_error(L_, "too many captures");
    caps_[level_] = {s, kind};
    level_++;
    const char* r = match(s, p);
    // Removes the capture again, so that the caller's next choice sees the list as it was.
    if (r == nullptr) level_--;
    return r;
  }

  const char* closeCapture(const char* s, const char* p) {
    // Searches backwards for the innermost capture still open: in "((a)b)" the first ')' closes
    // the second capture.
    int i = level_ - 1;
    while (i >= 0 && caps_[i].len != kCapOpen) i--;
    if (i < 0) luaL_error(L_, "invalid pattern capture");
    caps_[i].len = s - caps_[i].start;
    const char* r = match(s, p);
    // Opened again on failure, because another choice further up may close it at a different
    // place.
    if (r == nullptr) caps_[i].len = kCapOpen;
    return r;
  }

  // %bxy at p (p at x): a balanced run starting at s.
  const char* balanced(const char* s, const char* p) const {
    // Both delimiters have to be present in the pattern before p[0] and p[1] are read.
    if (pend_ - p < 2) luaL_error(L_, "unbalanced pattern");
    if (s >= end_ || *s != p[0]) return nullptr;
    int open = 1;
    for (const char* q = s + 1; q < end_; q++) {
      // The closing character is tested first, so with two equal delimiters the next one ends the
      // run. For %b() on "(a(b)c)" the count goes 1, 2, 1, 0 and the whole text matches.
      if (*q == p[1]) {
        if (--open == 0) return q + 1;
      } else if (*q == p[0]) {
        open++;
      }
    }
    return nullptr;
  }

  // %1 to %9: the text of an earlier capture again.
  const char* backReference(const char* s, char digit) const {
    int i = digit - '1';
    // Refuses %0, a capture not reached yet and one still open, since none of them has a finished
    // text.
    if (i < 0 || i >= level_ || caps_[i].len == kCapOpen) luaL_error(L_, "invalid capture index");
    if (caps_[i].len == kCapPosition) return nullptr;
    size_t len = static_cast<size_t>(caps_[i].len);
    // The length is compared first, so that memcmp stays inside the subject.
    if (static_cast<size_t>(end_ - s) < len || std::memcmp(caps_[i].start, s, len) != 0) return nullptr;
    return s + len;
  }

  // Returns the end of the match or nullptr. Items without a choice advance s and p in the loop
  // and cost no depth; captures and repeats hand the rest of the pattern to another call.
  const char* match(const char* s, const char* p) {
    Depth guard(*this);
    for (;;) {
      if (p == pend_) return s;
      switch (*p) {
        case '(':
          if (p + 1 < pend_ && p[1] == ')') return openCapture(s, p + 2, kCapPosition);
          return openCapture(s, p + 1, kCapOpen);
        case ')':
          return closeCapture(s, p + 1);
        case '$':
          // Only a '$' at the very end is an anchor; elsewhere it leaves the switch and is matched
          // as a character.
          if (p + 1 == pend_) return s == end_ ? s : nullptr;
          break;
        case '%':
          if (p + 1 < pend_ && p[1] == 'b') {
            s = balanced(s, p + 2);
            if (s == nullptr) return nullptr;
            // Skips '%', 'b' and the two delimiters.
            p += 4;
            continue;
          }
          if (p + 1 < pend_ && isDigitC(uc(p[1]))) {
            s = backReference(s, p[1]);
            if (s == nullptr) return nullptr;
            p += 2;
            continue;
          }
          break;
        default:
          break;
      }
      const char* ep = itemEnd(p);
      // A zero stands for no quantifier, including when the item ends the pattern.
      char q = ep < pend_ ? *ep : '\0';
      if (q == '?') {
        if (singleAt(s, p, ep)) {
          // Tries with the character first; when that fails the loop goes on past the '?' with s
          // unmoved.
          const char* r = match(s + 1, ep + 1);
          if (r != nullptr) return r;
        }
        p = ep + 1;
      } else if (q == '*') {
        return greedy(s, p, ep);
      } else if (q == '+') {
        // One character is required here, and greedy then handles zero or more of the following
        // ones.
        return singleAt(s, p, ep) ? greedy(s + 1, p, ep) : nullptr;
      } else if (q == '-') {
        return lazy(s, p, ep);
      } else {
        if (!singleAt(s, p, ep)) return nullptr;
        s++;
        p = ep;
      }
    }
  }
};

// Characters that make a pattern more than plain text.
bool hasSpecials(const char* p, size_t l) {
  // The zero byte is ruled out separately, because strchr also finds the terminator of its list.
  for (size_t i = 0; i < l; i++)
    if (std::strchr("^$*+?.([%-", p[i]) != nullptr && p[i] != '\0') return true;
  return false;
}

int str_find(lua_State* L) {
  size_t sl, pl;
  const char* s = luaL_checklstring(L, 1, &sl);
  const char* p = luaL_checklstring(L, 2, &pl);
  // Becomes an offset from 0: in a 10-byte subject, -3 gives 8 as a position and 7 here. The
  // clamps below allow the offset just past the last byte.
  long long init = relativePos(luaL_optlong(L, 3, 1), sl) - 1;
  if (init < 0) init = 0;
  if (init > static_cast<long long>(sl)) init = static_cast<long long>(sl);
  if (lua_toboolean(L, 4) || !hasSpecials(p, pl)) {
    const char* hay = s + init;
    size_t left = sl - static_cast<size_t>(init);
    // pl <= left is tested first, since left - pl would wrap around otherwise. An empty pattern
    // matches at once and reports an end one less than its start.
    for (size_t i = 0; pl <= left && i <= left - pl; i++) {
      if (std::memcmp(hay + i, p, pl) == 0) {
        lua_pushnumber(L, static_cast<lua_Number>(init + i + 1));
        lua_pushnumber(L, static_cast<lua_Number>(init + i + pl));
        return 2;
      }
    }
  } else {
    Matcher m(L, s, sl, p + pl);
    bool anchor = *p == '^';
    const char* pat = anchor ? p + 1 : p;
    const char* at = s + init;
    // The test at the bottom lets the search run once at the end of the subject too, where an
    // empty match is still possible. An anchored pattern gets a single try.
    do {
      const char* e = m.run(at, pat);
      if (e != nullptr) {
        // The start counts from 1 and the end is inclusive, so a match of the bytes at offsets 2
        // to 4 returns 3 and 5.
        lua_pushnumber(L, static_cast<lua_Number>(at - s + 1));
        lua_pushnumber(L, static_cast<lua_Number>(e - s));
        return m.pushCaptures(nullptr, nullptr, false) + 2;
      }
    } while (at++ < s + sl && !anchor);
  }
  lua_pushnil(L);
  return 1;
}

// The iterator of gfind: upvalues subject, pattern and the offset where the next search starts.
int gfind_next(lua_State* L) {
  size_t sl, pl;
  // The pointers stay good for the whole call, because the upvalues hold the strings.
  const char* s = lua_tostring(L, lua_upvalueindex(1));
  sl = lua_strlen(L, lua_upvalueindex(1));
  const char* p = lua_tostring(L, lua_upvalueindex(2));
  pl = lua_strlen(L, lua_upvalueindex(2));
  lua_Number pos = lua_tonumber(L, lua_upvalueindex(3));
  Matcher m(L, s, sl, p + pl);
  // The pattern is passed whole, so a leading '^' is an ordinary character here. After an empty
  // match at the end, the stored offset is one past the length and this loop does not start.
  for (const char* at = s + static_cast<size_t>(pos); at <= s + sl; at++) {
    const char* e = m.run(at, p);
    if (e == nullptr) continue;
    lua_Number next = static_cast<lua_Number>(e - s);
    if (e == at) next++;  // an empty match moves on by one
    lua_pushnumber(L, next);
    lua_replace(L, lua_upvalueindex(3));
    return m.pushCaptures(at, e, true);
  }
  // No result reads as nil in a for loop and ends it.
  return 0;
}

int str_gfind(lua_State* L) {
  // These checks also turn number arguments into strings in their stack slots, so the iterator
  // finds strings in its upvalues.
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  lua_settop(L, 2);
  lua_pushnumber(L, 0);
  lua_pushcclosure(L, gfind_next, 3);
  return 1;
}

// Appends the replacement of the match [s, e) to out.
void addReplacement(lua_State* L, Matcher& m, LBytes& out, const char* s, const char* e) {
  if (lua_isfunction(L, 3)) {
    lua_pushvalue(L, 3);
    int n = m.pushCaptures(s, e, true);
    lua_call(L, n, 1);
    // A result that is neither string nor number adds nothing, so the match is dropped from the
    // output.
    int t = lua_type(L, -1);
    if (t == LUA_TSTRING || t == LUA_TNUMBER) out.append(lua_tostring(L, -1), lua_strlen(L, -1));
    // Keeps the stack level, which matters as one call may replace many matches.
    lua_pop(L, 1);
    return;
  }
  size_t rl;
  const char* r = lua_tostring(L, 3);
  rl = lua_strlen(L, 3);
  // A '%' escapes the next character; a '%' at the end escapes the terminating zero byte.
  for (size_t i = 0; i < rl; i++) {
    if (r[i] != '%') {
      out += r[i];
      continue;
    }
    char c = r[++i];
    if (!isDigitC(uc(c))) {
      out += c;
      continue;
    }
    if (c == '0') {
      out.append(s, static_cast<size_t>(e - s));
    } else {
      // '1' maps to index 0, which pushCapture takes as the whole match when the pattern has no
      // captures.
      m.pushCapture(c - '1', s, e);
      // A position capture arrives as a number and is turned into text in its slot before pointer
      // and length are read.
      if (lua_type(L, -1) == LUA_TNUMBER) lua_tostring(L, -1);
      out.append(lua_tostring(L, -1), lua_strlen(L, -1));
      lua_pop(L, 1);
    }
  }
}

int str_gsub(lua_State* L) {
  size_t sl, pl;
  const char* s = luaL_checklstring(L, 1, &sl);
  const char* p = luaL_checklstring(L, 2, &pl);
  int t = lua_type(L, 3);
  luaL_argcheck(L, t == LUA_TSTRING || t == LUA_TNUMBER || t == LUA_TFUNCTION, 3, "string or function expected");
  if (t != LUA_TFUNCTION) luaL_checkstring(L, 3);  // a number becomes its text
  // The default can't cut the work short: a subject of length n has at most n + 1 matches, the
  // extreme being an empty one before each byte and one at the end.
  long long maxn = luaL_optlong(L, 4, static_cast<long>(sl > INT_MAX - 1 ? INT_MAX : sl + 1));
  bool anchor = *p == '^';
  const char* pat = anchor ? p + 1 : p;
  Matcher m(L, s, sl, p + pl);
  LBytes out{LuaAllocator<char>(L)};
  const char* at = s;
  const char* end = s + sl;
  long long n = 0;
  while (n < maxn) {
    const char* e = m.run(at, pat);
    if (e != nullptr) {
      n++;
      addReplacement(L, m, out, at, e);
    }
    // A match with text jumps past it. After an empty match or none, one byte is copied so that
    // the loop makes progress, and at the end it stops. Replacing "" by "-" in "abc" thus gives
    // "-a-b-c-" and a count of 4.
    if (e != nullptr && e > at)
      at = e;
    else if (at < end)
      out += *at++;
    else
      break;
    if (anchor) break;
  }
  // Adds what was not searched, after the limit was reached or an anchored pattern had its one
  // try.
  out.append(at, static_cast<size_t>(end - at));
  lua_pushlstring(L, out.data(), out.size());
  lua_pushnumber(L, static_cast<lua_Number>(n));
  return 2;
}

// ---------------------------------------------------------------------------------------------
// format.

// Appends what snprintf writes for form and value.
template <class T>
void appendFormatted(LBytes& out, const char* form, T value) {
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, form, value);
  if (n < 0) return;
  // snprintf returns the full length even when it cuts the text. 511 still fits with the
  // terminator; from 512 on a second pass writes into a buffer of n + 1 bytes.
  if (static_cast<size_t>(n) < sizeof buf) {
    out.append(buf, static_cast<size_t>(n));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), form, value);
  out.append(big.data(), static_cast<size_t>(n));
}

// %q: the text in double quotes, readable back by the lexer.
void addQuoted(LBytes& out, const char* s, size_t l) {
  out += '"';
  for (size_t i = 0; i < l; i++) {
    switch (s[i]) {
      case '"':
      case '\\':
      // A newline is written as a backslash followed by the real newline.
      case '\n':
        out += '\\';
        out += s[i];
        break;
      case '\r': out += "\\r"; break;
      // Three digits are written so that a digit following in the text is not read as part of the
      // escape.
      case '\0': out += "\\000"; break;
      default: out += s[i]; break;
    }
  }
  out += '"';
}

// %Q: one character of a narrow or wide string, with \x escapes of the given width.
void addQuotedChar(LBytes& out, unsigned c, int hexDigits) {
  static const char kNamed[] = "abtnvfr";  // characters 7 to 13
  if (c >= 7 && c <= 13) {
    out += '\\';
    // Newline is 10, index 3, which is 'n'.
    out += kNamed[c - 7];
  } else if (c == '"' || c == '\\') {
    out += '\\';
    out += static_cast<char>(c);
  } else if (c < 256 && isPrintC(static_cast<int>(c))) {
    out += static_cast<char>(c);
  } else {
    char buf[8];
    // Padded to a fixed width, so that a hex digit after the escape is not taken into it: byte 1
    // gives \x01, unit 0x20AC gives \x20ac.
    std::snprintf(buf, sizeof buf, hexDigits == 2 ? "\\x%02x" : "\\x%04x", c);
    out += buf;
  }
}

void addQuotedDialect(lua_State* L, LBytes& out, int arg) {
  if (lua_type(L, arg) == LUA_TWSTRING) {
    const lua_WChar* w = LuaToWideString(L, arg);
    // For a wide string this length is used as a count of units, not bytes.
    size_t n = lua_strlen(L, arg);
    out += "L\"";
    for (size_t i = 0; i < n; i++) addQuotedChar(out, w[i], 4);
    out += '"';
    return;
  }
  size_t l;
  const char* s = luaL_checklstring(L, arg, &l);
  out += '"';
  for (size_t i = 0; i < l; i++) addQuotedChar(out, uc(s[i]), 2);
  out += '"';
}

// Appends the n low bytes of v, least significant first.
void addLittleEndian(LBytes& out, uint64_t v, int n) {
  // Shifting makes the order independent of the host: 0x1234 with n 2 writes 34, then 12.
  for (int i = 0; i < n; i++) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// %b followed by a letter: the number argument in binary.
void addBinary(lua_State* L, LBytes& out, char kind, int arg) {
  switch (kind) {
    case 'b': addLittleEndian(out, luaO_touint32(luaL_checknumber(L, arg)), 1); break;
    // Higher bytes are dropped, so 65537 is written as 01 00.
    case 'w': addLittleEndian(out, luaO_touint32(luaL_checknumber(L, arg)), 2); break;
    case 'd': addLittleEndian(out, luaO_touint32(luaL_checknumber(L, arg)), 4); break;
    case 'f': {
      float f = static_cast<float>(luaL_checknumber(L, arg));
      uint32_t bits;
      // Copies the bit pattern; a cast would convert the value instead.
      std::memcpy(&bits, &f, sizeof bits);
      addLittleEndian(out, bits, 4);
      break;
    }
    case 'F': {
      double d = luaL_checknumber(L, arg);
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      addLittleEndian(out, bits, 8);
      break;
    }
    default: break;  // nothing written, the argument is used up all the same
  }
}

// Reads flags, width and precision after '%' into directive ("%" included); returns the position of
// the conversion character.
const char* scanDirective(lua_State* L, const char* f, const char* fend, std::string& directive) {
  const char* start = f;
  while (f < fend && std::strchr("-+ #0", *f) != nullptr && *f != '\0') f++;
  if (f - start > 5) luaL_error(L, "invalid format (repeated flags)");
  // At most two digits are taken for the width and two for the precision. A third one is still
  // there at the check below and raises the error, so neither can exceed 99.
  for (int i = 0; i < 2 && f < fend && isDigitC(uc(*f)); i++) f++;
  if (f < fend && *f == '.') {
    f++;
    for (int i = 0; i < 2 && f < fend && isDigitC(uc(*f)); i++) f++;
  }
  if (f < fend && isDigitC(uc(*f))) luaL_error(L, "invalid format (width or precision too long)");
  // Holds only flags, digits and a dot after the '%', so the conversion added by the caller alone
  // decides which argument type snprintf expects.
  directive = "%";
  directive.append(start, static_cast<size_t>(f - start));
  return f;
}

int str_format(lua_State* L) {
  int top = lua_gettop(L);
  int arg = 1;
  size_t fl;
  const char* f = luaL_checklstring(L, arg, &fl);
  const char* fend = f + fl;
  LBytes out{LuaAllocator<char>(L)};
  std::string directive;
  while (f < fend) {
    if (*f != '%') {
      out += *f++;
      continue;
    }
    f++;
    // Handled before arg moves on, so "%%" uses up no argument.
    if (f < fend && *f == '%') {
      out += *f++;
      continue;
    }
    if (f + 1 < fend && isDigitC(uc(*f)) && f[1] == '$') luaL_error(L, "obsolete option (d$) to `format'");
    if (++arg > top) luaL_argerror(L, arg, "no value");
    f = scanDirective(L, f, fend, directive);
    // A format that ends inside a directive yields a zero, which falls to the default case and its
    // error.
    char conv = f < fend ? *f++ : '\0';
    std::string form = directive + conv;
    bool plain = directive.size() == 1;  // no flags, width or precision
    switch (conv) {
      case 'd':
      case 'i':
        if (plain) {
          // The plain form skips snprintf; 16 bytes hold the longest int, 11 characters with its
          // sign.
          char buf[16];
          int v = static_cast<int>(luaO_toint32(luaL_checknumber(L, arg)));
          out.append(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
          break;
        }
        [[fallthrough]];
      case 'c':
        appendFormatted(out, form.c_str(), static_cast<int>(luaO_toint32(luaL_checknumber(L, arg))));
        break;
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        appendFormatted(out, form.c_str(), static_cast<unsigned>(luaO_touint32(luaL_checknumber(L, arg))));
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G':
        appendFormatted(out, form.c_str(), static_cast<double>(luaL_checknumber(L, arg)));
        break;
      case 'q': {
        size_t l;
        const char* s = luaL_checklstring(L, arg, &l);
        addQuoted(out, s, l);
        break;
      }
      case 's': {
        size_t l;
        const char* s = luaL_checklstring(L, arg, &l);
        // A width has at most two digits and so could not pad 100 bytes or more. With a precision
        // the string goes through snprintf, which cuts it.
        if (directive.find('.') == std::string::npos && l >= 100)
          out.append(s, l);  // long strings go in whole, without the width
        else if (plain)
          out.append(s, strnlen(s, l));  // as %s would: up to the first zero byte
        else
          appendFormatted(out, form.c_str(), s);
        break;
      }
      case 'B': {
        int t = lua_type(L, arg);
        // nil is accepted and written as false; other types raise an error.
        if (t != LUA_TBOOLEAN && t != LUA_TNIL) luaL_typerror(L, arg, "boolean");
        out += lua_toboolean(L, arg) ? "true" : "false";
        break;
      }
      case 'Q':
        addQuotedDialect(L, out, arg);
        break;
      case 'b': {
        // The letter after 'b' belongs to the directive. At the end of the format it is zero and
        // nothing is written.
        char kind = f < fend ? *f++ : '\0';
        addBinary(L, out, kind, arg);
        break;
      }
      default:
        return luaL_error(L, "invalid option to `format'");
    }
  }
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

// ---------------------------------------------------------------------------------------------
// lualex: the escapes of literals expanded, as bytes (wide 0) or UTF-16LE units (wide not 0).

int str_lualex(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  bool wide = luaL_checknumber(L, 2) != 0;
  LBytes out{LuaAllocator<char>(L)};
  // Writes one character, as one byte or as two with the low byte first.
  auto put = [&](unsigned v) {
    out += static_cast<char>(v & 0xFF);
    if (wide) out += static_cast<char>((v >> 8) & 0xFF);
  };
  size_t i = 0;
  while (i < l) {
    unsigned char c = uc(s[i++]);
    if (c != '\\') {
      put(c);
      continue;
    }
    if (i == l) break;  // a lone backslash at the end stands for nothing
    c = uc(s[i++]);
    switch (c) {
      case 'a': put('\a'); break;
      case 'b': put('\b'); break;
      case 'f': put('\f'); break;
      case 'n': put('\n'); break;
      case 'r': put('\r'); break;
      case 't': put('\t'); break;
      case 'v': put('\v'); break;
      case 'x': {
        unsigned v = 0;
        int digits = 0;
        // Fewer digits are accepted too: reading stops at the first character that is not a hex
        // digit.
        int most = wide ? 4 : 2;
        while (digits < most && i < l && isXDigitC(uc(s[i]))) {
          v = v * 16 + static_cast<unsigned>(hexValue(uc(s[i++])));
          digits++;
        }
        // An \x without digits stands for the letter x.
        put(digits == 0 ? 'x' : v);
        break;
      }
      default:
        if (isDigitC(c)) {
          unsigned v = c - '0';
          // Two more digits at most after the first. The value is cut to a byte even in wide mode,
          // so \300 gives 44.
          for (int k = 0; k < 2 && i < l && isDigitC(uc(s[i])); k++) v = v * 10 + static_cast<unsigned>(s[i++] - '0');
          put(v & 0xFF);
        } else {
          // Other characters stand for themselves, which covers the escaped backslash and quotes.
          put(c);
        }
        break;
    }
  }
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

// ---------------------------------------------------------------------------------------------
// pack and unpack.

// Raises the argument error for a format code that is not one.
void badCode(lua_State* L, int arg, char code) {
  char msg[16];
  std::snprintf(msg, sizeof msg, "bad code `%c'", code);
  // Raises the error and does not come back, so callers go on as if the code were valid.
  luaL_argerror(L, arg, msg);
}

// A repeat count after a code: absent or 0 counts as 1.
size_t readCount(const char*& f, const char* fend, bool* given = nullptr) {
  size_t n = 0;
  bool any = false;
  while (f < fend && isDigitC(uc(*f))) {
    // Further digits are read but ignored once n has reached 100000000, so n stays below 10^9 and
    // can't overflow.
    if (n < 100000000) n = n * 10 + static_cast<size_t>(*f - '0');
    f++;
    any = true;
  }
  if (given) *given = any;
  return n == 0 ? 1 : n;
}

// Differs from readCount in that a missing number is 0. Both move the caller's position past the
// digits.
size_t readNumber(const char*& f, const char* fend) {
  size_t n = 0;
  while (f < fend && isDigitC(uc(*f))) {
    if (n < 100000000) n = n * 10 + static_cast<size_t>(*f - '0');
    f++;
  }
  return n;
}

// strchr would also find the terminator of the list, so zero is excluded first.
bool isStringCode(char c) { return c != '\0' && std::strchr("AzpPa", c) != nullptr; }

// The byte width of a numeric code, 0 when it is not one.
int numericWidth(char c) {
  // Widths belong to the codes and not to the C types: 'l' is 4 bytes even where long has 8.
  switch (c) {
    case 'n': case 'd': return 8;
    case 'f': case 'i': case 'l': case 'I': case 'L': return 4;
    case 'h': case 'H': return 2;
    case 'c': case 'b': case 'B': return 1;
    default: return 0;
  }
}

// Appends numbers to a buffer it does not own, in a byte order that may change between items.
class Packer {
 public:
  explicit Packer(LBytes& out) : out_(out) {}
  bool big = false;

  void bytes(uint64_t v, int n) {
    for (int i = 0; i < n; i++) {
      // For 0x0102 in two bytes, big uses the shifts 8, 0 and writes 01 02; otherwise 0, 8 gives
      // 02 01.
      int shift = big ? 8 * (n - 1 - i) : 8 * i;
      out_ += static_cast<char>((v >> shift) & 0xFF);
    }
  }
  void units(const lua_WChar* w, size_t n) {
    for (size_t i = 0; i < n; i++) bytes(w[i], 2);
  }

 private:
  LBytes& out_;
};

int str_pack(lua_State* L) {
  size_t fl;
  const char* f = luaL_checklstring(L, 1, &fl);
  const char* fend = f + fl;
  int arg = 2;
  LBytes out{LuaAllocator<char>(L)};
  Packer pk(out);
  bool fieldOpen = false;
  size_t fieldStart = 0, fieldSize = 0;
  char fill = 0;
  while (f < fend) {
    char c = *f++;
    switch (c) {
      case ' ': case ',': continue;
      case '<': case '=': pk.big = false; continue;
      case '>': pk.big = true; continue;
      // The first '@' opens a field of a given size and fill byte, the second closes it and pads.
      // "@8:32 A @" with "abc" writes three bytes and then five of value 32. Longer contents are
      // not cut.
      case '@':
        if (fieldOpen) {
          if (out.size() - fieldStart < fieldSize) out.append(fieldSize - (out.size() - fieldStart), fill);
          fieldOpen = false;
        } else {
          fieldSize = readNumber(f, fend);
          fill = 0;
          if (f < fend && *f == ':') {
            f++;
            fill = static_cast<char>(readNumber(f, fend) % 256);
          }
          fieldStart = out.size();
          fieldOpen = true;
        }
        continue;
      default: break;
    }
    bool wide = false;
    if (c == 'w') {
      // Also makes sure that a character is left to read after the 'w'.
      if (f == fend || !isStringCode(*f)) badCode(L, 1, c);
      wide = true;
      c = *f++;
    }
    int width = numericWidth(c);
    if (width == 0 && !isStringCode(c)) badCode(L, 1, c);
    // For packing, the count repeats the code over that many arguments, also for 'A'; str_unpack
    // reads the count of 'A' as a length.
    size_t count = readCount(f, fend);
    for (size_t k = 0; k < count; k++, arg++) {
      if (c == 'B') {
        luaL_argcheck(L, lua_type(L, arg) == LUA_TBOOLEAN, arg, "expected a boolean");
        pk.bytes(lua_toboolean(L, arg) ? 1 : 0, 1);
      } else if (c == 'n' || c == 'd') {
        double d = luaL_checknumber(L, arg);
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        pk.bytes(bits, 8);
      } else if (c == 'f') {
        float fv = static_cast<float>(luaL_checknumber(L, arg));
        uint32_t bits;
        std::memcpy(&bits, &fv, sizeof bits);
        pk.bytes(bits, 4);
      } else if (width > 0) {
        // Keeps the low bytes only, so signed and unsigned codes of one width write the same; 300
        // as 'b' becomes 44.
        pk.bytes(luaO_touint32(luaL_checknumber(L, arg)), width);
      } else {
        size_t n;
        const char* s = nullptr;
        const lua_WChar* w = nullptr;
        if (wide)
          w = luaL_checklwstring(L, arg, &n);
        else
          s = luaL_checklstring(L, arg, &n);
        int lenBytes = c == 'p' ? 1 : c == 'P' ? 2 : c == 'a' ? 4 : 0;
        if (lenBytes > 0) {
          // One length byte allows up to 255, two up to 65535. Four are left to the next check,
          // which keeps the shift below 32. Wide strings are counted in units.
          luaL_argcheck(L, lenBytes == 4 || n < (size_t{1} << (8 * lenBytes)), arg, "string too long");
          luaL_argcheck(L, n <= 0xFFFFFFFFu, arg, "string too long");
          pk.bytes(n, lenBytes);
        }
        if (wide)
          pk.units(w, n);
        else
          out.append(s, n);
        // The terminator is as wide as the string's units.
        if (c == 'z') pk.bytes(0, wide ? 2 : 1);
      }
    }
  }
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

// A read position over data it does not own. bytes checks no bounds, so a caller must have asked
// has, or otherwise know that enough is left.
class Unpacker {
 public:
  Unpacker(const char* data, size_t len, size_t pos) : data_(data), len_(len), pos_(pos) {}
  bool big = false;

  size_t pos() const { return pos_; }
  // The position may start past the end; testing that first keeps the subtraction from wrapping.
  bool has(size_t n) const { return pos_ <= len_ && len_ - pos_ >= n; }

  uint64_t bytes(int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; i++) {
      int shift = big ? 8 * (n - 1 - i) : 8 * i;
      // Widened before shifting, as the shift reaches 56 for eight bytes.
      v |= static_cast<uint64_t>(uc(data_[pos_ + static_cast<size_t>(i)])) << shift;
    }
    pos_ += static_cast<size_t>(n);
    return v;
  }

  // Pushes n bytes (or n units when wide) as a string; false when the data is too short.
  bool string(lua_State* L, size_t n, bool wide) {
    if (!wide) {
      if (!has(n)) return false;
      lua_pushlstring(L, data_ + pos_, n);
      pos_ += n;
      return true;
    }
    // The first test keeps 2 * n from overflowing in the second.
    if (n > len_ / 2 || !has(2 * n)) return false;
    LUnits w(n, u'\0', LuaAllocator<lua_WChar>(L));
    for (size_t i = 0; i < n; i++) w[i] = static_cast<lua_WChar>(bytes(2));
    LuaPushWideStringLen(L, w.data(), w.size());
    return true;
  }

  // The length of a zero-ended string at the position, in bytes or units; false when there is
  // no terminator.
  bool terminated(size_t& n, bool wide) const {
    size_t step = wide ? 2 : 1;
    // Moves in whole units from the current position. Wide data 41 00 00 01 has two zeros side by
    // side but no terminator, since they belong to different units. The position itself does not
    // move.
    for (size_t p = pos_; p + step <= len_; p += step) {
      if (data_[p] == 0 && (!wide || data_[p + 1] == 0)) {
        n = (p - pos_) / step;
        return true;
      }
    }
    return false;
  }

 private:
  const char* data_;
  size_t len_;
  size_t pos_;
};

// Pushes one item of code c; false when the data holds too few bytes.
bool unpackItem(lua_State* L, Unpacker& up, char c, bool wide, size_t count) {
  luaL_checkstack(L, 1, "too many results");
  switch (c) {
    case 'A': return up.string(L, count, wide);
    case 'z': {
      size_t n;
      if (!up.terminated(n, wide)) return false;
      // Can't run short, because terminated has just seen n units and the terminator after them.
      up.string(L, n, wide);
      up.bytes(wide ? 2 : 1);
      return true;
    }
    case 'p': case 'P': case 'a': {
      int lenBytes = c == 'p' ? 1 : c == 'P' ? 2 : 4;
      if (!up.has(static_cast<size_t>(lenBytes))) return false;
      // If the text is shorter than its length prefix says, the position goes back to the prefix,
      // as though the item had not been read.
      Unpacker saved = up;
      size_t n = static_cast<size_t>(up.bytes(lenBytes));
      if (!up.string(L, n, wide)) {
        up = saved;
        return false;
      }
      return true;
    }
    default: break;
  }
  int width = numericWidth(c);
  if (!up.has(static_cast<size_t>(width))) return false;
  uint64_t v = up.bytes(width);
  switch (c) {
    case 'n': case 'd': {
      double d;
      std::memcpy(&d, &v, sizeof d);
      lua_pushnumber(L, d);
      break;
    }
    case 'f': {
      // Narrowed by value first, so that the four bytes copied are the right ones on either kind
      // of host.
      uint32_t bits = static_cast<uint32_t>(v);
      float fv;
      std::memcpy(&fv, &bits, sizeof fv);
      lua_pushnumber(L, fv);
      break;
    }
    // The cast restores the sign: byte 0xFF gives -1 here and 255 under 'b'.
    case 'c': lua_pushnumber(L, static_cast<int8_t>(v)); break;
    case 'h': lua_pushnumber(L, static_cast<int16_t>(v)); break;
    case 'i': case 'l': lua_pushnumber(L, static_cast<int32_t>(v)); break;
    case 'B': lua_pushboolean(L, v != 0); break;
    default: lua_pushnumber(L, static_cast<lua_Number>(v)); break;  // b H I L
  }
  return true;
}

int str_unpack(lua_State* L) {
  size_t dl, fl;
  const char* data = luaL_checklstring(L, 1, &dl);
  const char* f = luaL_checklstring(L, 2, &fl);
  const char* fend = f + fl;
  int init = luaL_optint(L, 3, 1);
  // Fixes the arguments at three slots, also when the third is absent, so the results start at
  // index 4.
  lua_settop(L, 3);
  // A start of 1 or less means the first byte.
  Unpacker up(data, dl, init > 1 ? static_cast<size_t>(init) - 1 : 0);
  bool more = true;
  while (more && f < fend) {
    char c = *f++;
    switch (c) {
      case ' ': case ',': continue;
      case '<': case '=': up.big = false; continue;
      case '>': up.big = true; continue;
      default: break;
    }
    bool wide = false;
    if (c == 'w') {
      if (f == fend || !isStringCode(*f)) badCode(L, 2, c);
      wide = true;
      c = *f++;
    }
    if (numericWidth(c) == 0 && !isStringCode(c)) badCode(L, 2, c);
    size_t count = readCount(f, fend);
    // "A5" is one string of five bytes, while "b5" is five numbers. When data runs out, more turns
    // false and the items read so far are still returned.
    if (c == 'A') {
      more = unpackItem(L, up, c, wide, count);
    } else {
      for (size_t k = 0; k < count && more; k++) more = unpackItem(L, up, c, wide, count);
    }
  }
  lua_pushnumber(L, static_cast<lua_Number>(up.pos() + 1));
  // The position for the next call goes below the results and comes back first: "b2" on two bytes
  // returns 3 and then the two numbers.
  lua_insert(L, 4);
  return lua_gettop(L) - 3;
}

const luaL_reg strlib[] = {
    {"len", str_len},       {"sub", str_sub},     {"lower", str_lower}, {"upper", str_upper},
    {"char", str_char},     {"rep", str_rep},     {"byte", str_byte},   {"format", str_format},
    {"dump", str_dump},     {"find", str_find},   {"gfind", str_gfind}, {"gsub", str_gsub},
    {"lualex", str_lualex}, {nullptr, nullptr},
};

const luaL_reg packlib[] = {
    {"pack", str_pack},
    {"unpack", str_unpack},
    {nullptr, nullptr},
};

}  // namespace

int luaopen_string(lua_State* L) {
  int top = lua_gettop(L);
  luaL_openlib(L, LUA_STRLIBNAME, strlib, 0);
  // Without a name the functions go into the table on top of the stack, the one the call before
  // left there, so pack and unpack join the string library.
  luaL_openlib(L, nullptr, packlib, 0);
  LuaSetTypeTable(L, LUA_TSTRING);
  // Removes what the library calls left on the stack.
  lua_settop(L, top);
  return 0;
}

// Generic value helpers: equality, number conversions, chunk names and formatted pushes.
#include "core/script/lua/lfobject.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/script/lua/lfstate.h"
#include "core/script/lua/lfstring.h"

// Shared by address, so nothing may write through a pointer to it.
const TValue luaO_nilobject = {{nullptr}, LUA_TNIL};

// The result holds the shift count above the low three bits. For 100 the loop gives 50, 25, 13, 7
// with e = 4, so the byte is 39, which decodes to 7 << 4 = 112.
int luaO_int2fb(unsigned int x) {
  int e = 0;
  // Keep a 3-bit mantissa, rounding up so the decoded size is never smaller than x.
  while (x > 7) {
    x = (x + 1) >> 1;
    e++;
  }
  return (e << 3) | static_cast<int>(x);
}

// __builtin_clz is undefined for 0, hence the separate case. For 10 it counts 28 leading zeros,
// giving 3.
int luaO_log2(unsigned int x) { return x == 0 ? -1 : 31 - __builtin_clz(x); }

bool luaO_rawequalObj(const TValue* t1, const TValue* t2) {
  if (t1->tt != t2->tt) return false;
  switch (t1->tt) {
    case LUA_TNIL:
      return true;
    case LUA_TNUMBER:
      return nvalue(t1) == nvalue(t2);
    case LUA_TBOOLEAN:
      return bvalue(t1) == bvalue(t2);
    case LUA_TLIGHTUSERDATA:
      return pvalue(t1) == pvalue(t2);
    default:
      // Objects are equal by identity, so two strings match when they are the same object. Narrow
      // and wide strings of the same text already differ by tag.
      return gcvalue(t1) == gcvalue(t2);
  }
}

bool luaO_str2d(const char* s, lua_Number* result) {
  // Decimal notation only: the C library's hexadecimal, infinity and NaN forms are refused.
  const char* p = s;
  while (lisspace(static_cast<unsigned char>(*p))) p++;
  // This check stops at the first blank after the text; whatever follows is judged by where strtod
  // ends. "0x10" is refused here at the x, while "1 2" passes and fails below at the 2.
  for (; *p && !lisspace(static_cast<unsigned char>(*p)); p++) {
    if (!lisdigit(*p) && *p != '.' && *p != 'e' && *p != 'E' && *p != '+' && *p != '-') return false;
  }
  char* end;
  lua_Number res = std::strtod(s, &end);
  if (end == s) return false;
  while (lisspace(static_cast<unsigned char>(*end))) end++;
  if (*end != '\0') return false;
  *result = res;
  return true;
}

namespace {

// Reads an optional sign and decimal digits as an exponent, clamped far beyond any double.
const lua_WChar* readExponent(const lua_WChar* p, int* exp) {
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  long e = 0;
  while (lisdigit(*p)) {
    // Once e reaches 100000 further digits are consumed but not added, so it stays at or below
    // 999999 and cannot overflow.
    if (e < 100000) e = e * 10 + (*p - '0');
    p++;
  }
  *exp = static_cast<int>(neg ? -e : e);
  return p;
}

}  // namespace

// Unlike the narrow conversion, leading blanks are not skipped: " 5" consumes nothing and fails at
// p == s. The sign is kept apart and applied at the end, so "-0" gives negative zero.
bool luaO_wstr2d(const lua_WChar* s, lua_Number* result) {
  const lua_WChar* p = s;
  lua_Number value = 0;
  bool negative = false;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
    while (lisxdigit(*p)) value = value * 16 + lhexvalue(*p++);
    if (*p == '.') {
      p++;
      // Each fraction digit weighs a sixteenth of the one before. "0x1.8p1" gives 1 + 8/16 = 1.5,
      // and the exponent doubles it to 3.
      lua_Number scale = 1.0 / 16;
      while (lisxdigit(*p)) {
        value += lhexvalue(*p++) * scale;
        scale /= 16;
      }
      if (*p == 'p' || *p == 'P') {
        int e;
        p = readExponent(p + 1, &e);
        value = std::ldexp(value, e);
      }
    }
  } else {
    // Collect the decimal text in a canonical form and let the C library round it exactly.
    std::string text;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    while (lisdigit(*p)) text += static_cast<char>(*p++);
    // Supplies the missing whole part, so ".5" is converted as "0.5".
    if (text.empty()) text.push_back('0');
    if (*p == '.') {
      text += '.';
      p++;
      while (lisdigit(*p)) text += static_cast<char>(*p++);
    }
    if (*p == 'e' || *p == 'E') {
      int e;
      p = readExponent(p + 1, &e);
      text.push_back('e');
      text.append(std::to_string(e));
    }
    value = std::strtod(text.c_str(), nullptr);
  }
  if (p == s) return false;
  while (*p < 256 && lisspace(*p)) p++;
  if (*p != 0) return false;
  *result = negative ? -value : value;
  return true;
}

// Reads without converting the value in place; when it returns false, *n is left untouched.
bool luaO_tonumber(const TValue* o, lua_Number* n) {
  switch (o->tt) {
    case LUA_TNUMBER:
      *n = nvalue(o);
      return true;
    case LUA_TSTRING:
      return luaO_str2d(getstr(tsvalue(o)), n);
    case LUA_TWSTRING:
      return luaO_wstr2d(tsvalue(o)->wdata(), n);
    default:
      return false;
  }
}

// A wide string is not converted: it stays as it is and the result is false.
bool luaO_tostring(lua_State* L, TValue* o) {
  if (ttisnumber(o)) {
    char buf[kNumBufSize];
    size_t len = luaO_num2buf(nvalue(o), buf);
    setgcvalue(o, luaS_newlstr(L, buf, len));
  }
  return ttisstring(o);
}

bool luaO_towstring(lua_State* L, TValue* o) {
  if (ttisnumber(o)) {
    std::string s = luaO_num2str(nvalue(o));
    // The digits, signs and letters of a formatted number are ASCII, so widening each char gives
    // the right 16-bit unit.
    std::u16string w(s.begin(), s.end());
    setgcvalue(o, luaS_newlwstr(L, w.data(), w.size()));
  }
  return ttiswstring(o);
}

// The range test comes before the cast to int64_t, which would be undefined for huge values or
// NaN. Negative zero takes the snprintf path to keep its sign, and 1e14, with 15 digits, prints
// there as "1e+14".
size_t luaO_num2buf(lua_Number n, char* buf) {
  // Whole numbers of up to 14 digits print as "%.14g" prints them, without its cost.
  if (n > -1e14 && n < 1e14 && n == static_cast<lua_Number>(static_cast<int64_t>(n)) && !(n == 0 && std::signbit(n))) {
    int64_t v = static_cast<int64_t>(n);
    uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    char digits[24];
    char* p = digits + sizeof digits;
    // Digits are written backwards from the end of the buffer; testing after the first one makes 0
    // print as "0".
    do {
      *--p = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (v < 0) *--p = '-';
    size_t len = static_cast<size_t>(digits + sizeof digits - p);
    std::memcpy(buf, p, len);
    buf[len] = '\0';
    return len;
  }
  int len = std::snprintf(buf, kNumBufSize, "%.14g", n);
  return len < 0 ? 0 : std::min(static_cast<size_t>(len), kNumBufSize - 1);
}

std::string luaO_num2str(lua_Number n) {
  char buf[kNumBufSize];
  size_t len = luaO_num2buf(n, buf);
  return std::string(buf, len);
}

std::string luaO_chunkid(const char* source, size_t bufflen) {
  // The fixed parts of the text form take 14 characters, so a smaller room would wrap the unsigned
  // subtraction below. At 16, room is 15 and one character of source still fits.
  if (bufflen < 16) bufflen = 16;
  size_t room = bufflen - 1;
  if (*source == '=') return std::string(source + 1, std::min(std::strlen(source + 1), room));
  if (*source == '@') {
    std::string name(source + 1);
    if (name.size() <= room) return name;
    // A long file name keeps its end, the part that tells files apart: with room 15, "..." and the
    // last 12 characters.
    return "..." + name.substr(name.size() - (room - 3));
  }
  // A text chunk: its first line, marked "..." when cut.
  const char* nl = std::strchr(source, '\n');
  size_t len = nl ? static_cast<size_t>(nl - source) : std::strlen(source);
  size_t max = room - std::strlen("[string \"...\"]");
  bool cut = nl != nullptr || len > max;
  if (len > max) len = max;
  std::string out = "[string \"";
  out.append(source, len);
  if (cut) out += "...";
  out += "\"]";
  return out;
}

const char* luaO_pushvfstring(lua_State* L, const char* fmt, va_list argp) {
  std::string out;
  for (const char* p = fmt; *p; p++) {
    if (*p != '%' || p[1] == '\0') {
      out += *p;
      continue;
    }
    switch (*++p) {
      case 's': {
        const char* s = va_arg(argp, const char*);
        out += s ? s : "(null)";
        break;
      }
      case 'c':
        out += static_cast<char>(va_arg(argp, int));
        break;
      case 'd':
        out += std::to_string(va_arg(argp, int));
        break;
      case 'f':
        // Uses the interpreter's number format, so 1.5 gives "1.5" and not "1.500000".
        out += luaO_num2str(va_arg(argp, lua_Number));
        break;
      case 'p': {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%p", va_arg(argp, void*));
        out += buf;
        break;
      }
      case '%':
        out += '%';
        break;
      // An unknown conversion is copied as written and takes no argument from the list.
      default:
        out += '%';
        out += *p;
        break;
    }
  }
  // The text is complete before the string object is made. The returned pointer leads into that
  // object, so it holds as long as the string is kept alive, at first by the stack slot filled
  // here.
  LString* ts = luaS_newlstr(L, out.data(), out.size());
  luaD_checkstack(L, 1);
  setgcvalue(L->top, ts);
  L->top++;
  return getstr(ts);
}

const char* luaO_pushfstring(lua_State* L, const char* fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  const char* msg = luaO_pushvfstring(L, fmt, argp);
  va_end(argp);
  return msg;
}

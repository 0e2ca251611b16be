/*
 * Strings share heap blocks by reference count, and a change first gets the string a block of its
 * own, through MakePrivate or Regrow or by building a new block and swapping it in. A null mBuf is
 * a valid empty string, so reads go through CStr() or test Length() first. The length is not
 * stored: Length() runs strlen, so text ends at its first zero byte. Find and Replace share the
 * byte-wise Search helper, while formatting and appending build on the block constructors, Reserve
 * and AppendRaw.
 */
#include "core/platform/tstring.h"

#include <cassert>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>

#include "core/platform/collate.h"

namespace {

constexpr int kMinCapacity = 16;
constexpr int kFormatBuffer = 4096;

bool SameByte(char a, char b, bool ignoreCase) {
  if (!ignoreCase) return a == b;
  // toupper is undefined for negative values, so a plain char goes through unsigned char first.
  return toupper(static_cast<unsigned char>(a)) == toupper(static_cast<unsigned char>(b));
}

bool MatchAt(const char* text, const char* needle, int n, bool ignoreCase) {
  for (int i = 0; i < n; ++i) {
    if (!SameByte(text[i], needle[i], ignoreCase)) return false;
  }
  return true;
}

// Candidates from `first` upwards (or downwards when backwards); -1 when none matches.
int Search(const char* text, int len, const char* needle, int nlen, bool ignoreCase,
           bool backwards, int first) {
  if (backwards) {
    // With len 6 and nlen 2 the scan starts no higher than 4; a needle longer than the text makes
    // the start negative and skips the loop.
    for (int p = std::min(first, len - nlen); p >= 0; --p) {
      if (MatchAt(text + p, needle, nlen, ignoreCase)) return p;
    }
    return -1;
  }
  // The NUL test keeps an empty needle from matching at the very end of the text.
  for (int p = std::max(first, 0); p <= len - nlen && text[p] != '\0'; ++p) {
    if (MatchAt(text + p, needle, nlen, ignoreCase)) return p;
  }
  return -1;
}

}  // namespace

TStringBuffer::TStringBuffer(const char* text) : refcount(1) {
  if (!text) {
    capacity = kMinCapacity;
    data = new char[capacity]();
    return;
  }
  int len = static_cast<int>(strlen(text));
  capacity = len + 1;
  data = new char[capacity];
  memcpy(data, text, capacity);
}

TStringBuffer::TStringBuffer(const char* bytes, int n, int cap) : refcount(1), capacity(cap) {
  assert(n >= 0 && n < cap);
  // Zero-filling the whole block supplies the terminator, which both operator+ forms rely on after
  // writing past the first n bytes.
  data = new char[capacity]();
  if (n > 0) memcpy(data, bytes, n);
}

TStringBuffer::~TStringBuffer() { delete[] data; }

TString::TString(const char* text) : mBuf(new TStringBuffer(text)) {}

TString::TString(const char* bytes, int n) {
  n = std::max(n, 0);
  mBuf = new TStringBuffer(bytes, n, std::max(n + 1, kMinCapacity));
}

TString::TString(const TString& other) : mBuf(other.mBuf) {
  if (mBuf) mBuf->refcount.fetch_add(1, std::memory_order_relaxed);
}

// The moved-from string is left with a null block, which reads as empty.
TString::TString(TString&& other) noexcept : mBuf(other.mBuf) { other.mBuf = nullptr; }

TString::~TString() { Release(); }

TString& TString::operator=(const TString& other) {
  if (mBuf == other.mBuf) return *this;
  if (other.mBuf) other.mBuf->refcount.fetch_add(1, std::memory_order_relaxed);
  Release();
  mBuf = other.mBuf;
  return *this;
}

TString& TString::operator=(TString&& other) noexcept {
  if (this != &other) {
    Release();
    mBuf = other.mBuf;
    other.mBuf = nullptr;
  }
  return *this;
}

TString& TString::operator=(const char* text) {
  TStringBuffer* buf = new TStringBuffer(text);  // before release: text may live in our buffer
  Release();
  mBuf = buf;
  return *this;
}

void TString::Release() {
  // fetch_sub returns the count before the drop, so 1 means this was the last holder. The
  // acquire-release order makes other holders' earlier accesses finish before the delete.
  if (mBuf && mBuf->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete mBuf;
  mBuf = nullptr;
}

void TString::MakePrivate() {
  // A null block stays null here, so callers check for non-empty text before they touch
  // mBuf->data.
  if (mBuf && mBuf->refcount.load(std::memory_order_acquire) > 1) {
    int len = Length();
    Regrow(len + 1);
  }
}

void TString::Regrow(int capacity) {
  int len = Length();
  // The copy is made before Release, which may free the text being copied.
  TStringBuffer* buf = new TStringBuffer(CStr(), len, std::max(capacity, len + 1));
  Release();
  mBuf = buf;
}

int TString::Length() const { return mBuf ? static_cast<int>(strlen(mBuf->data)) : 0; }

char TString::CharAt(int pos) const {
  return pos >= 0 && pos < Length() ? mBuf->data[pos] : '\0';
}

// Text without a leading number gives 0, and "3000000000" gives 2147483647 instead of wrapping.
int TString::ToInt() const {
  long value = strtol(CStr(), nullptr, 10);
  return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

float TString::ToFloat() const { return static_cast<float>(atof(CStr())); }

int8_t TString::Compare(const TString& other) const {
  if (mBuf == other.mBuf) return 0;
  // A null block and a block holding "" must compare equal; past this test a null side is the
  // smaller one without asking the collation.
  bool empty = CStr()[0] == '\0';
  bool otherEmpty = other.CStr()[0] == '\0';
  if (empty && otherEmpty) return 0;
  if (!mBuf) return -1;
  if (!other.mBuf) return 1;
  return CollateCompare(CStr(), other.CStr());
}

int8_t CollateCompare(const char* a, const char* b) {
  if (const TDllCollateHandler* handler = GetCollateHandler()) return handler->Compare(a, b);
  // Unsigned bytes keep UTF-8 text in code point order. The terminator sorts lowest, so "ab" comes
  // before "abc".
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  while (*x && *x == *y) {
    ++x;
    ++y;
  }
  return *x < *y ? -1 : (*x > *y ? 1 : 0);
}

int TString::FindChar(char c, int flags, int start) const {
  int len = Length();
  start = std::max(start, 0);
  if (len == 0 || start >= len) return -1;
  bool ignoreCase = flags & kIgnoreCase;
  const char* text = mBuf->data;
  if (flags & kBackwards) {
    // Backwards, start counts from the end: in "abcabc" with start 1 the scan begins at index 4
    // and finds 'c' at 2.
    for (int p = len - 1 - start; p >= 0; --p) {
      if (SameByte(text[p], c, ignoreCase)) return p;
    }
    return -1;
  }
  for (int p = start; p < len; ++p) {
    if (SameByte(text[p], c, ignoreCase)) return p;
  }
  return -1;
}

int TString::Find(const TString& needle, int flags, int start) const {
  int len = Length();
  start = std::max(start, 0);
  if (len == 0 || start >= len) return -1;
  int nlen = needle.Length();
  bool backwards = flags & kBackwards;
  return Search(mBuf->data, len, needle.CStr(), nlen, flags & kIgnoreCase, backwards,
                backwards ? len - nlen - start : start);
}

TString& TString::Replace(const TString& find, const TString& replacement, int flags, int start) {
  // Own references keep both texts as they were while this string changes.
  TString f(find), r(replacement);
  int flen = f.Length(), rlen = r.Length();
  bool ignoreCase = flags & kIgnoreCase;
  bool backwards = flags & kBackwards;
  int pos = Find(f, flags, start);
  while (pos >= 0) {
    int len = Length();
    int newLen = len - flen + rlen;
    // A hit implies non-empty text, so mBuf is not null. The data pointer is taken only after
    // MakePrivate and Regrow, since either may replace the block.
    MakePrivate();
    if (newLen + 1 > mBuf->capacity) Regrow(newLen + 1);
    char* text = mBuf->data;
    // The tail moves together with its NUL, before the replacement is copied into the gap.
    memmove(text + pos + rlen, text + pos + flen, len - pos - flen + 1);
    memcpy(text + pos, r.CStr(), rlen);
    if (!(flags & kAll)) break;
    // An empty pattern steps over one byte so the scan always moves on.
    int next = backwards ? pos - std::max(flen, 1) : pos + rlen + (flen == 0 ? 1 : 0);
    // Searching on from beyond the inserted text keeps a replacement that contains the pattern
    // from being replaced again. An empty pattern with "-" turns "ab" into "-a-b".
    pos = Search(text, newLen, f.CStr(), flen, ignoreCase, backwards, next);
  }
  return *this;
}

TString TString::Substr(int pos, int count) const {
  int len = Length();
  pos = std::max(pos, 0);
  if (pos >= len || count == 0) return TString();
  int n = len - pos;
  // A negative count means the rest of the text: Substr(2, 3) of "abcdef" has 4 bytes left and
  // takes 3, "cde".
  if (count > 0 && count < n) n = count;
  return TString(new TStringBuffer(mBuf->data + pos, n, std::max(n + 1, kMinCapacity)));
}

TString& TString::Erase(int start, int count) {
  int len = Length();
  start = std::max(start, 0);
  if (start >= len || count == 0) return *this;
  MakePrivate();
  char* text = mBuf->data;
  // Comparing with the remaining length avoids computing start + count, which could overflow.
  if (count < 0 || count >= len - start) {
    text[start] = '\0';
  } else {
    memmove(text + start, text + start + count, len - start - count + 1);
  }
  return *this;
}

TString& TString::ToLower() {
  if (Length() == 0) return *this;
  MakePrivate();
  for (char* p = mBuf->data; *p; ++p) {
    // ASCII letters only, so the bytes of multi-byte UTF-8 characters stay intact.
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  }
  return *this;
}

void TString::AppendRaw(const char* bytes, int n, int capacity) {
  int len = Length();
  int need = len + n + 1;
  if (!mBuf || mBuf->refcount.load(std::memory_order_acquire) > 1 || mBuf->capacity < need) {
    // The bytes may sit in the old buffer: copy them before it is released.
    auto* buf = new TStringBuffer(CStr(), len, std::max(capacity, need));
    memcpy(buf->data + len, bytes, n);
    Release();
    mBuf = buf;
  } else {
    memmove(mBuf->data + len, bytes, n);
    mBuf->data[len + n] = '\0';
  }
}

TString& TString::operator+=(const TString& other) {
  int n = other.Length();
  // Asks for an exact fit, whereas appending a char doubles the capacity so that long runs of
  // single appends seldom reallocate.
  if (n > 0) AppendRaw(other.CStr(), n, Length() + n + 1);
  return *this;
}

TString& TString::operator+=(char c) {
  AppendRaw(&c, 1, std::max(Capacity() * 2, kMinCapacity));
  return *this;
}

TString& TString::Append(const char* bytes, int n) {
  if (n > 0) *this += TString(bytes, n);
  return *this;
}

// Writes n bytes at index, or at the end for -1, and returns the position after them for the next
// call. With terminate set, any text beyond that position is cut off.
int TString::WriteBytes(int index, const char* bytes, int n, bool terminate) {
  int len = Length();
  if (index == -1) index = len;
  assert(index >= 0 && n >= 0);
  int need = index + n + 1;
  if (!mBuf) {
    mBuf = new TStringBuffer("", 0, std::max(need, kMinCapacity));
  } else if (mBuf->refcount.load(std::memory_order_acquire) > 1 || mBuf->capacity < need) {
    // A shared block restarts from its text size, an unshared one from its capacity: 16 bytes with
    // 40 needed grow to 64.
    int capacity = mBuf->refcount.load(std::memory_order_acquire) > 1 ? len + 1 : mBuf->capacity;
    while (capacity < need) capacity *= 2;
    // Copy the bytes before the old buffer goes: they may point into it.
    auto* buf = new TStringBuffer(CStr(), len, capacity);
    memcpy(buf->data + index, bytes, n);
    Release();
    mBuf = buf;
    if (terminate) mBuf->data[index + n] = '\0';
    return index + n;
  }
  memmove(mBuf->data + index, bytes, n);
  if (terminate) mBuf->data[index + n] = '\0';
  return index + n;
}

// Allocates a new block even when the current one is large enough, and may shrink the capacity,
// though not below the text.
void TString::Reserve(int n) { Regrow(std::max(n, kMinCapacity)); }

TString operator+(const TString& a, const TString& b) {
  int la = a.Length(), lb = b.Length();
  auto* buf = new TStringBuffer(a.CStr(), la, std::max(la + lb + 1, kMinCapacity));
  memcpy(buf->data + la, b.CStr(), lb);
  return TString(buf);
}

TString operator+(const TString& a, char c) {
  int la = a.Length();
  auto* buf = new TStringBuffer(a.CStr(), la, std::max(la + 2, kMinCapacity));
  buf->data[la] = c;
  return TString(buf);
}

TString TString::FormatV(const char* format, va_list args) {
  char text[kFormatBuffer];
  va_list again;
  // The first vsnprintf uses up args, so a second pass for long output needs its own copy.
  va_copy(again, args);
  int n = vsnprintf(text, sizeof(text), format, args);
  TString out;
  if (n >= 0 && n < kFormatBuffer) {
    out = TString(text);
  } else if (n >= kFormatBuffer) {
    // vsnprintf reported the full length, so n + 1 bytes hold the text and its NUL.
    out.Reserve(n + 1);
    if (vsnprintf(out.mBuf->data, n + 1, format, again) < 0) out = TString();
  }
  va_end(again);
  return out;
}

TString TString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  TString out = FormatV(format, args);
  va_end(args);
  return out;
}

TString& TString::Printf(const char* format, ...) {
  va_list args;
  // The result is complete before the old block is dropped, so arguments may point into this
  // string.
  va_start(args, format);
  *this = FormatV(format, args);
  va_end(args);
  return *this;
}

TString TString::FromCodePoint(uint32_t codePoint) {
  char bytes[4];
  int n = Utf8Encode(codePoint, bytes);
  return n ? TString(bytes, n) : TString();
}


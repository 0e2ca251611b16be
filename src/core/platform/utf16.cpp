/*
 * Converts text between UTF-8 and UTF-16 and supplies the UTF-8 helpers used by TString. Both
 * encoding routes end in Utf8Pack, while decoding has a strict form, Utf8Next, which replaces bad
 * input, and a lenient one, Utf8Decode, which returns 0 for what it refuses. Utf8ToWide keeps its
 * result in a buffer held by PlatformState(), so a later call can overwrite or free an earlier
 * result.
 */
#include "core/platform/utf16.h"

#include <cstring>
#include <memory>
#include <string>

#include "core/platform/platformstate.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, size_t(Utf8Pack(cp, bytes)));
}

}  // namespace

size_t Utf8Next(const char* text, size_t n, char32_t& cp) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  unsigned char lead = s[0];
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  size_t len;
  char32_t least;
  // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 would exceed 0x10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    least = 0x80;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    least = 0x800;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    least = 0x10000;
    cp = lead & 0x07;
  } else {
    cp = kReplacement;
    return 1;
  }
  for (size_t k = 1; k < len; ++k) {
    if (k >= n || (s[k] & 0xC0) != 0x80) {
      cp = kReplacement;
      // The offending byte is not consumed: E2 82 41 gives U+FFFD for two bytes, and 0x41 is then
      // decoded as 'A'.
      return k;
    }
    cp = cp << 6 | (s[k] & 0x3F);
  }
  // The minimum catches overlong forms: E0 80 80 decodes to 0, below 0x800.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  return len;
}

void AppendUtf16AsUtf8(std::string& out, const char16_t* units, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    char32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the extra ++i skips the low
      // half.
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
}

TString Utf16ToUtf8(const char16_t* text, size_t n) {
  std::string out;
  // One unit needs at most 3 bytes, and a surrogate pair needs 4 for its two units, so the string
  // does not reallocate.
  out.reserve(n * 3);
  AppendUtf16AsUtf8(out, text, n);
  return TString(out.c_str(), int(out.size()));
}

TString Utf16ToUtf8(const char16_t* text) {
  if (!text) return TString();
  size_t n = 0;
  while (text[n]) ++n;
  return Utf16ToUtf8(text, n);
}

const char16_t* Utf8ToWide(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  if (n == 0) {
    PlatformState().wideBuffer.reset();
    PlatformState().wideCapacity = 0;
    return u"";
  }
  // Every byte gives at most one UTF-16 unit.
  if (PlatformState().wideCapacity < n + 1) {
    PlatformState().wideCapacity = n + 1;
    PlatformState().wideBuffer.reset(new char16_t[PlatformState().wideCapacity]);
  }
  char16_t* out = PlatformState().wideBuffer.get();
  size_t i = 0;
  while (i < n) {
    char32_t cp;
    i += Utf8Next(text + i, n - i, cp);
    // Code points beyond 16 bits become a surrogate pair; they took four bytes, so two units still
    // fit.
    if (cp >= 0x10000) {
      *out++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
      *out++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      *out++ = char16_t(cp);
    }
  }
  *out = 0;
  return PlatformState().wideBuffer.get();
}

// The TString helpers: a lead byte's sequence length, the checked and unchecked encoders and the
// lenient single code point decoder.
int Utf8SequenceLength(unsigned char lead) {
  if (lead == 0) return 0;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  // ASCII and stray continuation bytes both count as one.
  return 1;
}

int Utf8Encode(uint32_t cp, char* out) {
  // Byte-order marks and these two noncharacters are refused, which FromCodePoint turns into an
  // empty string.
  if (cp == 0xFEFF || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF) return 0;
  return Utf8Pack(cp, out);
}

int Utf8Pack(uint32_t cp, char* out) {
  auto put = [out](int i, uint32_t v) { out[i] = static_cast<char>(v); };
  if (cp < 0x80) {
    put(0, cp);
    return 1;
  }
  if (cp < 0x800) {
    put(0, 0xC0 | (cp >> 6));
    put(1, 0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp <= 0xFFFF) {
    // 0x20AC becomes E2 82 AC.
    put(0, 0xE0 | (cp >> 12));
    put(1, 0x80 | ((cp >> 6) & 0x3F));
    put(2, 0x80 | (cp & 0x3F));
    return 3;
  }
  put(0, 0xF0 | (cp >> 18));
  put(1, 0x80 | ((cp >> 12) & 0x3F));
  put(2, 0x80 | ((cp >> 6) & 0x3F));
  put(3, 0x80 | (cp & 0x3F));
  return 4;
}

uint32_t Utf8Decode(const char* text) {
  static const uint32_t kOffsets[5] = {0, 0, 0x3080, 0xE2080, 0x3C82080};
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  int n = Utf8SequenceLength(p[0]);
  if (n == 0) return 0;
  if (n == 1) return p[0] < 0x80 ? p[0] : 0;
  uint32_t value = p[0];
  for (int i = 1; i < n; ++i) {
    // A terminator has its high bit clear, so a cut sequence stops here before anything past it is
    // read.
    if (!(p[i] & 0x80)) return 0;
    value = value * 64 + p[i];
  }
  // The offset removes all marker bits at once: C3 A9 gives 195 * 64 + 169 = 12649, minus 0x3080
  // (12416) is 233.
  return value - kOffsets[n];
}

const char16_t* Utf8ToWide(const TString& text) { return Utf8ToWide(text.CStr()); }

#include "core/platform/utf16.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One code point from s (n bytes available, n >= 1); returns the bytes used.
size_t DecodeUtf8(const unsigned char* s, size_t n, char32_t& cp) {
  unsigned char lead = s[0];
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  size_t len;
  char32_t least;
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
      return k;
    }
    cp = cp << 6 | (s[k] & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  return len;
}

void AppendUtf8(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, size_t(Utf8Pack(cp, bytes)));
}

std::unique_ptr<char16_t[]> gWideBuffer;
size_t gWideCapacity = 0;

}  // namespace

TString Utf16ToUtf8(const char16_t* text, size_t n) {
  std::string out;
  out.reserve(n * 3);
  for (size_t i = 0; i < n; ++i) {
    char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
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
    gWideBuffer.reset();
    gWideCapacity = 0;
    return u"";
  }
  // Every byte gives at most one UTF-16 unit.
  if (gWideCapacity < n + 1) {
    gWideCapacity = n + 1;
    gWideBuffer.reset(new char16_t[gWideCapacity]);
  }
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  char16_t* out = gWideBuffer.get();
  size_t i = 0;
  while (i < n) {
    char32_t cp;
    i += DecodeUtf8(s + i, n - i, cp);
    if (cp >= 0x10000) {
      *out++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
      *out++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      *out++ = char16_t(cp);
    }
  }
  *out = 0;
  return gWideBuffer.get();
}

const char16_t* Utf8ToWide(const TString& text) { return Utf8ToWide(text.CStr()); }

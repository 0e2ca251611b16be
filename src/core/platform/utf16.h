// The one UTF-8 / UTF-16 codec of the engine (the TString helpers Utf8Encode, Utf8Pack,
// Utf8Decode and Utf8SequenceLength are defined here as well).
#pragma once

#include <cstddef>
#include <string>

#include "core/platform/tstring.h"

// One code point from s (n >= 1 bytes available); returns the bytes used (1 to 4). A malformed,
// overlong, surrogate or cut-off sequence gives U+FFFD and uses the bytes up to the first bad one.
size_t Utf8Next(const char* s, size_t n, char32_t& cp);
// Appends the UTF-8 form of n UTF-16 units; an unpaired surrogate becomes U+FFFD.
void AppendUtf16AsUtf8(std::string& out, const char16_t* units, size_t n);

// UTF-8 of a NUL-terminated UTF-16 text (null gives ""). Unpaired surrogates become U+FFFD.
TString Utf16ToUtf8(const char16_t* text);
// UTF-8 of the first n code units of a UTF-16 text.
TString Utf16ToUtf8(const char16_t* text, size_t n);

// UTF-16 form of a UTF-8 text, NUL-terminated. The result lives in one shared buffer and stays
// valid until the next call; malformed bytes become U+FFFD. An empty text releases the buffer.
// Main thread only.
const char16_t* Utf8ToWide(const TString& text);
const char16_t* Utf8ToWide(const char* text);

// UTF-8 / UTF-16 conversions at the border to wide-character interfaces.
#pragma once

#include <cstddef>

#include "core/platform/tstring.h"

// UTF-8 of a NUL-terminated UTF-16 text (null gives ""). Unpaired surrogates become U+FFFD.
TString Utf16ToUtf8(const char16_t* text);
// UTF-8 of the first n code units of a UTF-16 text.
TString Utf16ToUtf8(const char16_t* text, size_t n);

// UTF-16 form of a UTF-8 text, NUL-terminated. The result lives in one shared buffer and stays
// valid until the next call; malformed bytes become U+FFFD. An empty text releases the buffer.
// Main thread only.
const char16_t* Utf8ToWide(const TString& text);
const char16_t* Utf8ToWide(const char* text);

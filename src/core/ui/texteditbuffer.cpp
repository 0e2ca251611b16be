/*
 * Keeps an edited text and a cursor that counts bytes, not characters. Movement and deletion step
 * by the length that a lead byte announces, so a multi-byte character is handled whole. Insert
 * checks nothing itself: the caller first asks IsPrintable, IsIgnored and IsFull. CleanPaste and
 * Shown build new strings and leave the stored text alone.
 */
#include "core/ui/texteditbuffer.h"

#include <algorithm>
#include <string>

// The result is at least 1 even for a stray continuation byte, so loops that step by it always
// advance.
int TTextEditBuffer::SequenceLength(uint8_t lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

uint32_t TTextEditBuffer::CodePointAt(const TString& text, int index) {
  const int n = text.Length();
  if (index < 0 || index >= n) return 0;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text.CStr());
  int length = SequenceLength(s[index]);
  // The mask strips the length bits from the lead byte. For C3 A9, 0xC3 gives 3, and 3 << 6 | 0x29
  // gives 0xE9.
  uint32_t c = length == 4 ? s[index] & 0x07 : length == 3 ? s[index] & 0x0F
             : length == 2 ? s[index] & 0x1F : s[index];
  for (int k = 1; k < length && index + k < n; ++k) c = c << 6 | (s[index + k] & 0x3F);
  return c;
}

int TTextEditBuffer::CountCharacters(const TString& text) {
  int count = 0;
  for (int i = 0; i < text.Length(); i += SequenceLength(uint8_t(text.CharAt(i)))) ++count;
  return count;
}

void TTextEditBuffer::SetText(const TString& text) {
  mText = text;
  mCursor = mText.Length();
}

bool TTextEditBuffer::IsPrintable(const TString& ch) const {
  uint8_t first = uint8_t(ch.CharAt(0));
  if (first >= 32 && first <= 127) return true;
  return first >= 0x80 && (mUtf8 || mPassword);
}

bool TTextEditBuffer::IsIgnored(const TString& ch) const {
  return ch.Length() > 0 && mIgnore.Find(ch) >= 0;
}

bool TTextEditBuffer::IsFull() const {
  // With a maximum of 10, UTF-8 mode is full at 10 characters, the other mode at 9 bytes.
  if (mUtf8) return CountCharacters(mText) >= mMaxLength;
  return mText.Length() + 1 >= mMaxLength;
}

void TTextEditBuffer::Insert(const TString& ch) {
  mText = mText.Substr(0, mCursor) + ch + mText.Substr(mCursor);
  mCursor += ch.Length();
}

int TTextEditBuffer::PreviousStart() const {
  // Walk from the start: the last sequence that begins before the cursor.
  int start = 0;
  // For the bytes 61 C3 A9 and cursor 3 the loop visits 0 and 1 and returns 1, so Backspace
  // removes two bytes.
  for (int i = 0; i < mCursor; i += SequenceLength(uint8_t(mText.CharAt(i)))) start = i;
  return start;
}

bool TTextEditBuffer::Backspace() {
  if (mCursor <= 0) return false;
  int start = PreviousStart();
  mText.Erase(start, mCursor - start);
  mCursor = start;
  return true;
}

bool TTextEditBuffer::Delete() {
  const int n = mText.Length();
  if (mCursor >= n) return false;
  // A sequence cut off by the end of the text claims more bytes than remain.
  int length = std::min(SequenceLength(uint8_t(mText.CharAt(mCursor))), n - mCursor);
  mText.Erase(mCursor, length);
  return true;
}

bool TTextEditBuffer::Left() {
  if (mCursor <= 0) return false;
  mCursor = PreviousStart();
  return true;
}

bool TTextEditBuffer::Right() {
  const int n = mText.Length();
  if (mCursor >= n) return false;
  mCursor = std::min(mCursor + SequenceLength(uint8_t(mText.CharAt(mCursor))), n);
  return true;
}

TString TTextEditBuffer::CleanPaste(const TString& clipboard) const {
  const std::string in(clipboard.CStr(), size_t(clipboard.Length()));
  std::string kept;
  if (mUtf8) {
    // Only whole, well-formed sequences.
    for (size_t i = 0; i < in.size();) {
      uint8_t lead = uint8_t(in[i]);
      size_t length = size_t(SequenceLength(lead));
      bool good = !(lead >= 0x80 && lead < 0xC0) && lead < 0xF8 && i + length <= in.size();
      for (size_t k = 1; good && k < length; ++k) good = (uint8_t(in[i + k]) & 0xC0) == 0x80;
      if (good) kept.append(in, i, length);
      // After a bad sequence only one byte is skipped, so C3 41 loses C3 but keeps the 41.
      i += good ? length : 1;
    }
  } else {
    for (char c : in)
      if (uint8_t(c) >= 0xC0) return TString();
    kept = in;
  }
  // At most the maximum number of characters.
  size_t end = 0;
  // The cut comes before the ignore set is applied, so removed characters still use up the limit:
  // "12-34-56" with a maximum of 5 and "-" ignored becomes "1234".
  for (int count = 0; end < kept.size() && count < mMaxLength; ++count)
    end += size_t(SequenceLength(uint8_t(kept[end])));
  kept.resize(std::min(end, kept.size()));
  // Ignore characters (whole sequences) and control bytes.
  const std::string ignore(mIgnore.CStr(), size_t(mIgnore.Length()));
  for (size_t i = 0; i < ignore.size();) {
    size_t length = std::min(size_t(SequenceLength(uint8_t(ignore[i]))), ignore.size() - i);
    const std::string ch = ignore.substr(i, length);
    for (size_t at; (at = kept.find(ch)) != std::string::npos;) kept.erase(at, length);
    i += length;
  }
  kept.erase(std::remove_if(kept.begin(), kept.end(), [](char c) { return uint8_t(c) < 32; }),
             kept.end());
  return TString(kept.c_str(), int(kept.size()));
}

TString TTextEditBuffer::Shown(bool focused, uint32_t blinkMs, bool& caretOn) const {
  TString base = mText;
  // One asterisk per byte keeps mCursor, a byte index, valid in the masked text.
  if (mPassword) base = TString(std::string(size_t(mText.Length()), '*').c_str());
  caretOn = focused && CaretOn(blinkMs);
  if (!caretOn) return base;
  return base.Substr(0, mCursor) + "<cursor>" + base.Substr(mCursor);
}

// The edited text of a single-line text edit: UTF-8 cursor steps, length limits, the ignore set,
// password display, the caret's blink and the clipboard rules. The text edit window keeps one and
// asks it; every step stays inside the text.
#pragma once

#include <cstdint>

#include "core/platform/tstring.h"

class TTextEditBuffer {
 public:
  // Bytes of the UTF-8 sequence a lead byte starts (1 for any other byte).
  static int SequenceLength(uint8_t lead);
  // The code point of the sequence at a byte index (bounded by the text's end).
  static uint32_t CodePointAt(const TString& text, int index);
  // Characters of a text, counted by lead bytes.
  static int CountCharacters(const TString& text);

  const TString& GetText() const { return mText; }
  // Replaces the text; the cursor goes to its end.
  void SetText(const TString& text);
  int GetCursor() const { return mCursor; }

  int mMaxLength = 10;
  bool mUtf8 = false;
  bool mPassword = false;
  TString mIgnore;

  // A character typing may insert: a first byte of 32-127, or from 0x80 in UTF-8 or password mode.
  bool IsPrintable(const TString& ch) const;
  // The character is in the ignore set.
  bool IsIgnored(const TString& ch) const;
  // Typing has reached the limit: the maximum number of characters in UTF-8 mode, else a byte
  // length one below the maximum.
  bool IsFull() const;
  // Inserts at the cursor and moves past it.
  void Insert(const TString& ch);
  // Removes the character before the cursor; false at the start.
  bool Backspace();
  // Removes the character at the cursor; false at the end.
  bool Delete();
  // Move over one whole character; false at the start or the end.
  bool Left();
  bool Right();

  // The clipboard text as a paste leaves it: cut to the maximum number of characters, ignore
  // characters and bytes below 32 removed; in UTF-8 mode malformed sequences are dropped, outside
  // it a text with multi-byte characters pastes nothing (empty).
  TString CleanPaste(const TString& clipboard) const;

  // What the edit shows: the text or one asterisk per byte, with "<cursor>" at the cursor while
  // focused and the caret is on (blink time mod 800 above 400).
  TString Shown(bool focused, uint32_t blinkMs, bool& caretOn) const;
  static bool CaretOn(uint32_t blinkMs) { return blinkMs % 800 > 400; }

 private:
  // Byte index of the character before the cursor.
  int PreviousStart() const;

  TString mText;
  int mCursor = 0;
};

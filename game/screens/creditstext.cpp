/*
 * Turns a credits file into three strings that stay level line by line, and computes how far they
 * have rolled. ReadCreditsFile passes each line to AddCreditsLine, which splits it and has
 * CreditsEntry trim it and add the colour markup. FinishCreditsColumns must run once, after
 * reading, since every call doubles the text; CreditsOffset then moves through one copy and starts
 * over.
 */
#include "game/screens/creditstext.h"

#include <cstdint>

#include "core/platform/file.h"
#include "core/platform/log.h"

namespace {

constexpr int kLineBuffer = 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int Channel(float value) {
  // The value is cut, not rounded: 0.5 gives 127. Results outside 0 to 255 are clamped, so each
  // channel fits in two hex digits.
  int v = static_cast<int>(value * 255.0f);
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

}  // namespace

TString CreditsHeaderColour(const TColor& colour) {
  return TString::Format("%02x%02x%02x%02x", Channel(colour.r), Channel(colour.g), Channel(colour.b),
                         Channel(colour.a));
}

TString CreditsEntry(const TString& text, const TString& headerColour) {
  int begin = 0;
  int end = text.Length();
  while (begin < end && IsBlank(text.CharAt(begin))) ++begin;
  while (end > begin && IsBlank(text.CharAt(end - 1))) --end;
  // "[Role] Name" becomes "<font color='...'>Role</font> Name", with the header colour between the
  // quotes.
  TString open = TString("<font color='") + headerColour + TString("'>");
  TString entry;
  for (int i = begin; i < end; ++i) {
    char c = text.CharAt(i);
    if (c == '[') entry += open;
    else if (c == ']') entry += "</font>";
    else entry += c;
  }
  return entry + TString("\n");
}

void AddCreditsLine(TCreditsColumns& columns, const TString& line, const TString& headerColour) {
  // The first bar splits the line; a later one stays in the right entry. The columns not used get
  // an empty line, which keeps the rows level.
  int bar = line.FindChar('|');
  if (bar >= 0) {
    columns.left += CreditsEntry(line.Substr(0, bar), headerColour);
    columns.right += CreditsEntry(line.Substr(bar + 1), headerColour);
    columns.centre += "\n";
  } else {
    columns.left += "\n";
    columns.right += "\n";
    columns.centre += CreditsEntry(line, headerColour);
  }
}

TCreditsColumns ReadCreditsFile(const TString& path, const TString& headerColour) {
  TCreditsColumns columns{"\n", "\n", "\n"};
  TFile* file = FileOpen(path, kFileReadText);
  if (file == nullptr) {
    Log("Credits: can't open \"%s\"", path.CStr());
    return columns;
  }
  char buffer[kLineBuffer];
  for (;;) {
    // Emptied before each read, so a read that stores nothing can't repeat the previous line.
    buffer[0] = '\0';
    bool more = FileGets(file, buffer, kLineBuffer) != nullptr;
    TString line(buffer);
    // A "\r\n" pair ends one line, as a Windows text file would read.
    if (more && line.Length() > 0 && line.CharAt(line.Length() - 1) == '\r') {
      // Looks one character ahead: a "\n" is swallowed with its "\r", another character goes back
      // for the next line.
      int next = FileGetc(file);
      if (next != '\n' && next >= 0) FileUngetc(file);
    }
    // The line end goes; a last line without one is read all the same.
    while (line.Length() > 0 && (line.CharAt(line.Length() - 1) == '\n' || line.CharAt(line.Length() - 1) == '\r'))
      line = line.Substr(0, line.Length() - 1);
    // An empty line within the file still makes a row; only an empty rest at the end is dropped.
    if (more || line.Length() > 0) AddCreditsLine(columns, line, headerColour);
    if (!more) break;
  }
  FileClose(file);
  return columns;
}

void FinishCreditsColumns(TCreditsColumns& columns, int windowHeight, int fontSize) {
  // About one window height of empty lines ends each copy: 600 divided by 16 gives 37. As both
  // copies carry it, jumping back by one copy shows the same picture.
  int padding = windowHeight / CreditsFontSize(fontSize);
  for (TString* column : {&columns.left, &columns.right, &columns.centre}) {
    for (int i = 0; i < padding; ++i) *column += "\n";
    *column = *column + *column;
  }
}

float CreditsOffset(int elapsed, int introPause, int time, int halfHeight) {
  if (time <= 0 || elapsed < introPause) return 0.0f;
  uint32_t e = static_cast<uint32_t>(elapsed - introPause);
  // The remainder restarts each pass: 12500 ms after the pause, with a time of 10000 and a half
  // height of 900, it is 2500 and the offset 225. Multiplying first keeps the fraction, but the
  // product has to fit in 32 bits.
  uint32_t product = (e % static_cast<uint32_t>(time)) * static_cast<uint32_t>(halfHeight);
  return static_cast<float>(product) / static_cast<float>(time);
}

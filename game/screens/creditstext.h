// The credits' text: a plain file read into three columns (left role, right name, centred entry)
// with "[...]" parts in a header colour, padded to scroll out of the window and doubled so that
// it rolls without a seam; and the scroll offset at a time.
#pragma once

#include "core/platform/tstring.h"
#include "core/render/color.h"

struct TCreditsColumns {
  TString left, right, centre;
};

// The header colour as text-layout markup colour: "%02x%02x%02x%02x" of the components x 255.
TString CreditsHeaderColour(const TColor& colour);
// Trimmed of blanks and tabs, brackets turned into colour markup, ended by "\n".
TString CreditsEntry(const TString& text, const TString& headerColour);
// Adds one file line to the columns.
void AddCreditsLine(TCreditsColumns& columns, const TString& line, const TString& headerColour);
// Reads the file into columns that each start with one empty line; a file that can't be opened
// gives those empty columns and a log line.
TCreditsColumns ReadCreditsFile(const TString& path, const TString& headerColour);
// The style's font size, 16 when it is 0 or less.
inline int CreditsFontSize(int styleValue) { return styleValue > 0 ? styleValue : 16; }
// Appends windowHeight / fontSize empty lines to each column, then doubles each.
void FinishCreditsColumns(TCreditsColumns& columns, int windowHeight, int fontSize);
// The scroll in pixels after elapsed ms: still during the intro pause, then one pass of
// halfHeight pixels every time ms. No scrolling when time is 0 or less.
float CreditsOffset(int elapsed, int introPause, int time, int halfHeight);

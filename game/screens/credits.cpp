/*
 * Rolls three text columns as one sheet. Init reads the style, has the file turned into three
 * padded and doubled strings, lays them out and measures the left one. Each Draw first calls
 * Scroll, which works out the position from the clock rather than adding steps, so a late frame
 * doesn't slow the roll. The offset is split into whole lines, given to every layout, and a pixel
 * rest that shifts the rectangles.
 */
#include "game/screens/credits.h"

#include <cmath>

#include "core/platform/platformtime.h"
#include "core/render/renderer.h"
#include "core/render/textlayout.h"
#include "core/script/windowstyle.h"
#include "core/ui/windowmanager.h"
#include "game/screens/creditstext.h"

namespace {

constexpr int kFrameMs = 16;
constexpr int kMaxPixels = 4096;  // font sizes, column widths and gaps

}  // namespace

void TCredits::TLayoutDeleter::operator()(TTextLayout* layout) const { TTextLayout::Delete(layout); }

TCredits::TCredits() = default;
TCredits::~TCredits() = default;

void TCredits::Init(TWindowStyle& style) {
  TWindow::Init(style);
  TString file = style.GetString("file", "");
  TString font = style.GetString("font", "");
  mFontSize = CreditsFontSize(style.GetInt("fontsize", 16, 0, kMaxPixels));
  TColor fontColour = style.GetColor("fontcolor", TColor(1, 1, 1, 1));
  TColor headerColour = style.GetColor("headercolor", TColor(1, 1, 1, 1));
  mColumnWidth = style.GetInt("columnwidth", 0, 0, kMaxPixels);
  mColumnGap = style.GetInt("columngap", 0, 0, kMaxPixels);
  mIntroPause = style.GetTime("intropause");
  mTime = style.GetTime("time");

  TCreditsColumns columns = ReadCreditsFile(file, CreditsHeaderColour(headerColour));
  int height = Height();
  // Padding and doubling have to be done before the layouts are made from these strings.
  FinishCreditsColumns(columns, height, mFontSize);
  const TString* texts[3] = {&columns.left, &columns.right, &columns.centre};
  for (int i = 0; i < 3; ++i) {
    // A centred entry spans both columns and the gap: widths of 200 with a gap of 20 give 420.
    int width = i == kCentre ? 2 * mColumnWidth + mColumnGap : mColumnWidth;
    mLayouts[i].reset(TTextLayout::Create(*texts[i], width, height, TTextLayout::kCenterX, font.CStr(), mFontSize,
                                          fontColour));
  }
  TRect bounds;
  mLayouts[kLeft]->GetBounds(bounds, 1.0f);
  // The text holds two equal copies, so half its height is the length of one pass. The left column
  // can stand for all three because each line of the file adds an entry to every column.
  mHalfHeight = bounds.bottom / 2;
  // The scroll moves by the layout's own line height (padded lines make it taller than the
  // size): one pass then ends exactly one copy further on.
  int lines = mLayouts[kLeft]->GetLineCount();
  int total = mLayouts[kLeft]->GetTotalHeight();
  // A total of 1800 over 100 lines gives 18 even at font size 16; an empty layout falls back to
  // the font size.
  mLineHeight = lines > 0 && total > 0 ? static_cast<float>(total) / static_cast<float>(lines)
                                       : static_cast<float>(mFontSize);
  mStarted = false;
  mStartTime = 0;
  StartAnimation(kFrameMs, true, true, false);
}

bool TCredits::OnTaskAnimate() {
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  return true;
}

void TCredits::Scroll(int now) {
  if (!mStarted) {
    mStarted = true;
    mStartTime = now;
  }
  float offset = CreditsOffset(now - mStartTime, mIntroPause, mTime, mHalfHeight);
  // Whole lines through the layouts, the rest in pixels here: a layout moves a line's fraction
  // by the font size, not by the line height.
  float whole = std::floor(offset / mLineHeight);
  // An offset of 50 with a line height of 18 gives 2 whole lines and a shift of 14.
  mShift = offset - whole * mLineHeight;
  for (auto& layout : mLayouts) {
    if (layout) layout->mFirstLine = whole;
  }
}

void TCredits::Draw() {
  Scroll(PlatformTimer());
  int w = Width();
  int h = Height();
  int halfW = static_cast<int>(static_cast<unsigned>(w) / 2);
  int halfGap = static_cast<int>(static_cast<unsigned>(mColumnGap) / 2);
  // Starting one font size above the window leaves room for the line rolling out; at size 16 a
  // shift of 14 puts the top at -30.
  int top = -mFontSize - static_cast<int>(std::lround(mShift));
  int bottom = h + 2 * mFontSize;
  T2dDrawScope scope;
  // For a width of 800 and a gap of 20, left runs from 20 to 390, right from 410 to 780 and centre
  // from 20 to 780.
  DrawTextInRect(mLayouts[kLeft].get(), TRect(mColumnGap, top, halfW - halfGap, bottom), 1, 0, 1, nullptr);
  DrawTextInRect(mLayouts[kRight].get(), TRect(halfW + halfGap, top, w - mColumnGap, bottom), 1, 0, 1, nullptr);
  DrawTextInRect(mLayouts[kCentre].get(), TRect(mColumnGap, top, w - mColumnGap, bottom), 1, 0, 1, nullptr);
}

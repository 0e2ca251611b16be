// The credits screen's window: the text file named by "file" laid out once in three columns
// (role, name, centred entry), rolled from bottom to top without a seam after an intro pause.
#pragma once

#include <memory>

#include "core/render/color.h"
#include "core/ui/window.h"

class TTextLayout;

class TCredits : public TWindow {
 public:
  LF_WINDOW_CLASS(TCredits, TWindow)
  TCredits();
  ~TCredits() override;

  void Init(TWindowStyle& style) override;
  void Draw() override;
  bool OnTaskAnimate() override;
  // Places the columns for the time now (platform ms); the first call starts the clock.
  void Scroll(int now);

  enum Column { kLeft = 0, kRight = 1, kCentre = 2 };
  TTextLayout* GetLayout(Column column) const { return mLayouts[column].get(); }
  int GetHalfHeight() const { return mHalfHeight; }
  int GetFontSize() const { return mFontSize; }
  float GetLineHeight() const { return mLineHeight; }
  // The scroll: whole lines in each layout's first line, plus these pixels.
  float GetShift() const { return mShift; }

 private:
  struct TLayoutDeleter {
    void operator()(TTextLayout* layout) const;
  };

  int mFontSize = 16;
  int mColumnWidth = 0;
  int mColumnGap = 0;
  int mIntroPause = 0;
  int mTime = 0;
  int mHalfHeight = 0;
  float mLineHeight = 16;
  float mShift = 0;  // pixels of the first line scrolled out, below a whole line
  int mStartTime = 0;
  bool mStarted = false;
  std::unique_ptr<TTextLayout, TLayoutDeleter> mLayouts[3];
};

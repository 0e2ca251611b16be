// The start-up loading window ("MainLoadWindow"): loads the screen script's "Images" and then
// "Sounds" into the settings object's asset map, one name per tick, draws the loading bar, and
// pops its screen "mainLoadWindow" once everything is loaded.
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "core/platform/tstring.h"
#include "core/ui/window.h"

class TScript;
class TTexture;

class TMainLoadWindow : public TWindow {
 public:
  LF_WINDOW_CLASS(TMainLoadWindow, TWindow)
  // Loads one asset name; the default adds it to the settings object's asset map.
  using TLoader = std::function<void(const TString&)>;

  TMainLoadWindow() = default;
  ~TMainLoadWindow() override;

  void Init(TWindowStyle& style) override;
  void PostCreate(TWindowStyle& style) override;
  void PostDraw() override;
  bool OnTaskAnimate() override;

  float GetProgress() const { return mProgress; }
  int GetTotal() const { return mTotal; }
  // The bar's visible part: from the left screen edge to the progress share of the bar's width.
  static TRect BarClip(int barWidth, int barHeight, float progress);

  static void SetLoader(TLoader loader);

  static constexpr int kBarTop = 671;

 private:
  void Queue(TScript& script, const char* table);

  float mProgress = 0;
  int mTotal = 0;
  bool mClosed = false;
  std::deque<TString> mNames;
  std::shared_ptr<TTexture> mBar;
};

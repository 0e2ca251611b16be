// The two windows that carry the player between screens: the in-game loading window, which builds
// a level's scene one step per tick under a progress bar and then opens the level, and the
// one-frame relay that swaps its modal to the screen script named by "loadToModalTarget".
#pragma once

#include <memory>

#include "core/ui/window.h"

class TTexture;

class TInGameLoadWindow : public TWindow {
 public:
  TInGameLoadWindow();
  ~TInGameLoadWindow() override;

  static TWindow* Create();
  static TWindowClassId ClassId() { return reinterpret_cast<TWindowClassId>(&TInGameLoadWindow::Create); }
  TString GetClassName() const override { return "TInGameLoadWindow"; }
  bool IsKindOf(TWindowClassId id) const override { return id == ClassId() || TWindow::IsKindOf(id); }

  void Init(TWindowStyle& style) override;
  void PostDraw() override;
  bool OnTaskAnimate() override;

  float GetProgress() const { return mProgress; }

 private:
  float mProgress = 0;
  std::shared_ptr<TTexture> mBar;
  bool mReportedMissing = false;
};

class LoadToModal : public TWindow {
 public:
  LoadToModal();
  ~LoadToModal() override;

  static TWindow* Create();
  static TWindowClassId ClassId() { return reinterpret_cast<TWindowClassId>(&LoadToModal::Create); }
  TString GetClassName() const override { return "LoadToModal"; }
  bool IsKindOf(TWindowClassId id) const override { return id == ClassId() || TWindow::IsKindOf(id); }

  void PostCreate(TWindowStyle& style) override;
  bool OnTaskAnimate() override;

 private:
  bool mFirstTick = false;
};

// Sets "loadToModalTarget" and swaps the top modal to the relay, which opens "scripts/" + target.
void SwapThroughRelay(const TString& target);

// "TutorialOverlayWindow": a scene lesson laid over the running scene, one tip at a time. On the
// second tip of the three search lessons it waits for the player to click the highlighted object
// in the scene; after the last tip it marks the lesson done and closes its screen.
#pragma once

#include <memory>
#include <vector>

#include "core/ui/window.h"

class TFxSprite;
class TLuaBindingSet;
class TSceneElement;

class TTutorialWindow : public TWindow {
 public:
  TTutorialWindow();
  ~TTutorialWindow() override;

  static TWindow* Create();
  static TWindowClassId ClassId() { return reinterpret_cast<TWindowClassId>(&TTutorialWindow::Create); }
  TString GetClassName() const override { return "TTutorialWindow"; }
  bool IsKindOf(TWindowClassId id) const override { return id == ClassId() || TWindow::IsKindOf(id); }

  void Init(TWindowStyle& style) override;
  void PostCreate(TWindowStyle& style) override;
  void Draw() override;
  void PostDraw() override;
  bool OnTaskAnimate() override;
  bool OnMouseUp(const TPoint& point) override;

  // The script's "NextTip".
  void NextTip();

  const std::vector<TWindow*>& GetTips() const { return mTips; }
  TWindow* GetCurrentTip() const { return mCurrentTip; }
  bool IsHighlightShown() const { return mHighlightShown; }
  const std::shared_ptr<TFxSprite>& GetHintParticles() const { return mHintParticles; }

 private:
  bool IsWaiting() const;
  void Advance();
  void TipStep();
  void Highlight();

  std::unique_ptr<TLuaBindingSet> mBindings;
  TString mLesson;
  std::vector<TWindow*> mTips;
  TWindow* mCurrentTip = nullptr;
  bool mHighlightShown = false;
  std::shared_ptr<TFxSprite> mHintParticles;
  std::shared_ptr<TSceneElement> mElement;
  int mLastTime = 0;
  bool mTimed = false;
};

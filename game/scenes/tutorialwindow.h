// "TutorialOverlayWindow": a scene lesson laid over the running scene, one tip at a time. On the
// second tip of the three search lessons it waits for the player to click the highlighted object
// in the scene; after the last tip it marks the lesson done and closes its screen. A click beside
// a tip that doesn't wait goes on to the scene's screen as well. A tip may point at windows of the
// scene's screen (the script's "tipTargets"): a pulsing frame and sparkles there.
#pragma once

#include <memory>
#include <vector>

#include "core/ui/window.h"

class TFxSprite;
class TModalWindow;
class TLuaBindingSet;
class TSceneElement;
class TSceneViewer;

class TTutorialWindow : public TWindow {
 public:
  TTutorialWindow();
  ~TTutorialWindow() override;

  LF_WINDOW_CLASS(TTutorialWindow, TWindow)

  void Init(TWindowStyle& style) override;
  void PostCreate(TWindowStyle& style) override;
  void Draw() override;
  void PostDraw() override;
  bool OnTaskAnimate() override;
  bool OnMouseDown(const TPoint& point) override;
  bool OnMouseUp(const TPoint& point) override;

  // The script's "NextTip".
  void NextTip();

  const std::vector<TWindow*>& GetTips() const { return mTips; }
  TWindow* GetCurrentTip() const { return mCurrentTip; }
  bool IsHighlightShown() const { return mHighlightShown; }
  const std::shared_ptr<TFxSprite>& GetHintParticles() const { return mHintParticles; }
  // The screen rectangle the current tip points at; empty when it points at nothing.
  const TRect& GetTargetRect() const { return mTargetRect; }
  // The outer edge of the frame drawn round the target, kept on the screen; empty without one.
  TRect GetFrameRect() const;

 private:
  bool IsWaiting() const;
  // A search lesson's tips moved together off its object (the script's place when that is clear).
  void PlaceTipsClearOfObject();
  // The scene viewer of the nearest screen under this lesson's, looked up at every use; with
  // rightUnder, only the one whose screen lies right under it (only that one is lent the lesson's
  // time). Null when there is none.
  TSceneViewer* SceneBelow(bool rightUnder) const;
  void Advance();
  // Closes the lesson's screen once it is the top one (a lesson opened over it goes first).
  void CloseWhenOnTop();
  // A press and release at a screen point, to the window of the scene's screen under it.
  void PressThrough(TModalWindow* screen, const TPoint& at);
  // The press falls on the search lesson's object, still to be found, while the lesson holds the
  // scene in tutorial mode.
  bool OnLessonObject(const TPoint& point) const;
  // The scene took the lesson's object: on to the tip after the wait, or the lesson's end.
  void AfterFind();
  void TipStep();
  void Highlight();
  // The sparkles burst from the lesson's object again (and again every kBurstMs until it is found).
  void Sparkle();
  void PointAtTarget();

  std::unique_ptr<TLuaBindingSet> mBindings;
  TString mLesson;
  std::vector<TWindow*> mTips;
  std::vector<TString> mTargets;  // per entry of mTips: window names joined by '+', or empty
  TRect mTargetRect;
  TWindow* mCurrentTip = nullptr;
  bool mHighlightShown = false;
  std::shared_ptr<TFxSprite> mHintParticles;
  std::shared_ptr<TSceneElement> mElement;
  // A release counts only after a press on the overlay: the press that opened the lesson (a find
  // in the scene) must not move it on with its release.
  bool mPressed = false;
  // The press went down on the current tip: it is the tip's wherever it is released.
  bool mDownOnTip = false;
  // A press passed through to the screen under it: should the dispatch come back here, it goes on.
  bool mPressingThrough = false;
  int mLastTime = 0;
  int mLastBurst = 0;  // when the sparkles last burst from the lesson's object
  bool mBurst = false;
  bool mTimed = false;
  bool mClosing = false;  // its last tip is over: it closes when on top
};

// The in-game achievement pop-up ("IngameAchievementWindow"): flies the picture of the find in
// "last_achievement" into place (for the secret informer's piece, the statue and then the piece
// onto it), closes its modal after its lifetime and records the find.
#pragma once

#include <memory>

#include "core/platform/vecmath.h"
#include "core/ui/window.h"
#include "game/core/timedtask.h"

class TTexture;

class TIngameAchievementScreen : public TWindow {
 public:
  LF_WINDOW_CLASS(TIngameAchievementScreen, TWindow)
  TIngameAchievementScreen();
  ~TIngameAchievementScreen() override;

  void Init(TWindowStyle& style) override;
  void PostCreate(TWindowStyle& style) override;
  void PostDraw() override;
  bool OnTaskAnimate() override;

  // The piece's centre now (for the statue piece), and whether its flight has begun.
  TVec2 GetPiecePosition() const;
  bool IsPieceFlying() const { return mPieceFlying; }

 private:
  void RecordFind();
  // 0 before the flight, rising to 1 as the piece lands.
  float PieceFactor() const;

  TString mAchievement;
  int mLevel = 0;
  TWindow* mStatue = nullptr;
  int mStatueTime = 0;
  unsigned mStatueElapsed = 0;
  bool mPieceFlying = false;
  std::shared_ptr<TTexture> mPiece;
  TVec2 mPieceStart{0, 0};
  TVec2 mPieceEnd{0, 0};
  int mPieceTime = 0;
  unsigned mPieceElapsed = 0;
  int mLifeLeft = 3000;
  int mLastTick = 0;
  bool mClosed = false;
  TAliveFlag mAlive;
};

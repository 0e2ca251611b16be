// "chef": a figure rises from below the bottom edge at random moments, walks left or right (or
// stands), may turn once at mid-length, and sinks away again. A click pops it (one sound) and it
// fades within ten steps, still moving to the end of its appearance. Drawn at screen positions.
#pragma once

#include <vector>

#include "core/render/drawspec.h"
#include "game/scenes/sceneeffect.h"

class TSceneEffectChef : public TSceneEffect {
 public:
  enum TPhase : int { kHidden = 0, kWalkLeft = 1, kWalkRight = 2, kTurning = 3, kStanding = 4, kTurningStill = 5 };

  TSceneEffectChef(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container);

  void PostDraw() override;
  void Update() override;
  void Reset() override;
  bool OnClick(const TVec2& point) override;

  int GetPhase() const { return mPhase; }
  TVec2 GetPosition() const { return TVec2(mX, mY); }
  bool IsMirrored() const { return mMirrored; }
  uint32_t GetLength() const { return mLength; }
  float GetTravel() const { return mTravel; }
  uint32_t GetClickStep() const { return mClickStep; }
  // Where and how the figure is drawn now (alpha 1).
  TDrawSpec FigureSpec() const;

 private:
  void Start(uint32_t now);
  void Move(uint32_t now);
  void Turn();

  int mChance = 25;  // per 10000 steps
  float mLateralMin = 500, mLateralMax = 800;
  int mDurationMin = 150, mDurationMax = 350;
  int mTurnTime = 20;
  uint32_t mMinGap = 50, mMaxGap = 250;
  float mTurnChance = 50;  // percent
  std::vector<std::shared_ptr<TTexture>> mFigures;
  std::shared_ptr<TSound> mPop;

  int mPhase = kHidden;
  std::shared_ptr<TTexture> mFigure;
  float mHiddenY = 0, mShownY = 0;
  float mStartX = 0, mX = 0, mY = 0;
  uint32_t mProgress = 0, mLength = 1;
  float mTravel = 0;
  bool mMirrored = false;
  int mTurnCounter = 0;
  uint32_t mIdleSince = 0;
  uint32_t mClickStep = 0;
};

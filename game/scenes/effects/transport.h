// "transport": the whole container is a distracter floating across the scene. After a wait outside
// it floats from its begin point to its end point, in one go or easing in to a middle point where
// it stays a while and easing out again, bobbing while it moves; then it waits outside and starts
// over. It may be clicked away (a bubble pop and a ten-step fade) and may show the wait before its
// next arrival on the corner clock. A distracter stop hurries it to its resting place (the middle
// point when it has a middle stay, else outside); after the stop every stopped transport waits
// until all are back outside, then all start over together (the viewer's return count).
#pragma once

#include "game/scenes/sceneeffect.h"

class TSceneEffectTransport : public TSceneEffect {
 public:
  enum TState : int32_t { kWaiting = 0, kCrossing = 1, kEntering = 2, kStaying = 3, kLeaving = 4 };

  TSceneEffectTransport(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container);

  void PostDraw() override;
  void Update() override;
  void Reset() override;
  bool OnClick(const TVec2& point) override;
  void OnDeactivate() override;

  TState GetState() const { return mState; }
  uint32_t GetStateCounter() const { return mCounter; }
  uint32_t GetStateLength() const { return mLength; }
  bool IsReturning() const { return mReturning; }
  bool HasMiddleStay() const { return int64_t{mStayMiddle} + mStayMiddleRandom != 0; }
  TVec2 GetBegin() const { return mBegin; }
  TVec2 GetMiddle() const { return mMiddle; }
  TVec2 GetEnd() const { return mEnd; }
  // Pop sounds started by clicks so far.
  int GetPopCount() const { return mPops; }

 private:
  // n plus a random number below r when r is above 0.
  static uint32_t Varied(int n, int r);
  void Enter(TState state, uint32_t length);
  void MoveTo(TVec2 at);
  // Where a moving state puts the container: `from` to `to` by `eased` (0 to 1); once the state's
  // length has run out, the end and the next state with its varied length.
  TVec2 Leg(TVec2 from, TVec2 to, float eased, TState next, int stay, int stayRandom);

  TVec2 mBegin, mMiddle, mEnd;
  TState mState = kWaiting;
  uint32_t mCounter = 0;
  uint32_t mLength = 0;
  bool mReturning = false;
  bool mReported = false;
  uint32_t mClickStep = 0;
  int mPops = 0;
  std::shared_ptr<TTexture> mClockPicture;
  std::shared_ptr<TSound> mPopSound;

  int mDuration = 500;
  int mDurationRandom = 0;
  int mDelay = 0;
  int mDelayRandom = 0;
  int mStayOut = 100;
  int mStayOutRandom = 0;
  int mStayMiddle = 0;
  int mStayMiddleRandom = 0;
  float mXFloat = 0;
  float mYFloat = 0;
  float mXFloatFrequency = 10;  // radians per second
  float mYFloatFrequency = 10;
  bool mClickable = false;
  bool mClock = false;
};

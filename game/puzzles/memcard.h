// One card of the memory puzzles ("MemPuzzleCard"): a back and a front animation, a highlight while
// the pointer rests on the back, a click that hands the card's name to the puzzle's "CardEnabled",
// and the two turns the puzzle starts: 5 -> 6 -> 2 face up, 4 -> 3 -> 0 face down. A matched card
// (7) glows for 500 ms, then shows its front over a black silhouette, dimmed unless it is the
// winning card. The card never changes its own state on a click: the puzzle decides.
#pragma once

#include <cstdint>
#include <memory>

#include "core/render/drawspec.h"
#include "core/ui/window.h"

class TAnimatedSprite;
class TSound;

class TMemPuzzleCard : public TWindow {
 public:
  enum : int32_t {
    kFaceDown = 0,
    kPointedAt = 1,
    kFaceUp = 2,
    kTurningDownBack = 3,   // second half of the turn down: the back, backwards
    kTurningDownFront = 4,  // first half: the front, backwards
    kTurningUpBack = 5,     // first half of the turn up: the back, forwards
    kTurningUpFront = 6,    // second half: the front, forwards
    kMatched = 7,
  };
  static constexpr int kTickMs = 10;
  static constexpr int32_t kGlowMs = 500;
  // Only fully opaque pixels of the back count as the card.
  static constexpr int kHitThreshold = 255;

  TMemPuzzleCard();
  ~TMemPuzzleCard() override;

  LF_WINDOW_CLASS(TMemPuzzleCard, TWindow)

  void Init(TWindowStyle& style) override;
  void PostCreate(TWindowStyle& style) override;
  void Draw() override;
  bool OnTaskAnimate() override;
  bool OnMouseUp(const TPoint& p) override;
  bool OnMouseMove(const TPoint& p) override;
  bool OnMouseLeave() override;
  bool OnMouseHover(const TPoint& p) override;
  // An animated sprite on the animation of that name, at frame 0.
  virtual std::shared_ptr<TAnimatedSprite> CreateAnimatedSprite(const TString& name);

  // Leaves the pointer's list (except for 1), starts the state's animation and stores it.
  void SetCardState(int32_t state);
  // The winning card shows the last frame of its front.
  void SetWinningCard(bool winning);

  int32_t GetState() const { return mState; }
  int32_t GetPairId() const { return mPairId; }
  float GetRotation() const { return mRotation; }
  bool IsRaised() const { return mRaised; }
  bool IsWinningCard() const { return mWinningCard; }
  int32_t GetGlowElapsed() const { return mGlowElapsed; }
  const TDrawSpec& GetDrawSpec() const { return mDrawSpec; }
  const std::shared_ptr<TAnimatedSprite>& GetBack() const { return mBack; }
  const std::shared_ptr<TAnimatedSprite>& GetFront() const { return mFront; }
  const std::shared_ptr<TSound>& GetFlipSound() const { return mFlipSound; }

 private:
  bool HitsBack(const TPoint& p);
  void LeavePointerList();
  bool UpdateHover(const TPoint& p);
  void LeaveHover();
  // The card just below the sibling "topCard", so that it lies over the other cards.
  void Raise();
  void DrawMatched();

  int32_t mLastTickTime = 0;
  int32_t mState = kFaceDown;
  float mRotation = 0;
  TDrawSpec mDrawSpec{TVec2(0, 0), 1.0f, 1.0f, 0};
  int32_t mPairId = 0;
  std::shared_ptr<TAnimatedSprite> mBack;
  std::shared_ptr<TAnimatedSprite> mFront;
  int32_t mGlowElapsed = 0;
  bool mRaised = false;
  bool mWinningCard = false;
  std::shared_ptr<TSound> mFlipSound;
};

// "belt": a conveyor belt running from the container's position down to the lower right, with
// items placed at its head at random times that ride it off the screen. A clicked item pops (one
// sound) and fades within ten steps. A stop freezes the belt and fades its items over 100 steps;
// switched on again, the belt starts empty.
#pragma once

#include <vector>

#include "game/scenes/sceneeffect.h"

class TSceneEffectBelt : public TSceneEffect {
 public:
  // After this many steps without one a new item always comes.
  static constexpr uint32_t kMaxGap = 600;
  // No belt is drawn with more tiles than this.
  static constexpr int kMaxTiles = 1024;

  struct TItem {
    float x = 0, y = 0;  // centre on the screen
    std::shared_ptr<TTexture> texture;
    uint32_t clickStep = 0;
    bool popped = false;
  };

  TSceneEffectBelt(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container);

  void PostDraw() override;
  void Update() override;
  void Reset() override;
  bool OnClick(const TVec2& point) override;

  const std::vector<TItem>& GetItems() const { return mItems; }
  float GetFade() const { return mFade.Value(); }
  int GetChance() const { return mChance; }
  uint32_t GetMinGap() const { return mMinGap; }

 private:
  int mChance = 30;         // per 10000 steps
  uint32_t mMinGap = 300;   // steps
  int mCycle = 100;         // steps per tile step
  std::shared_ptr<TTexture> mTile;
  std::vector<std::shared_ptr<TTexture>> mItemTextures;
  std::shared_ptr<TSound> mPop;
  float mDx = 0, mDy = 0;
  uint32_t mBeltSteps = 0;
  uint32_t mLastSpawn = 0;
  TSceneEffectFade mFade;
  std::vector<TItem> mItems;
};

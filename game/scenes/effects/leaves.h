// "leaves": leaves fall from above the top edge at random places and times, turning and swaying,
// until they drop below the bottom edge. A clicked leaf pops (one sound) and fades within ten
// steps. A stop brings no new leaves and fades the falling ones over 100 steps while they fall on.
// Drawn at screen positions.
#pragma once

#include <vector>

#include "game/scenes/sceneeffect.h"

class TSprite;

class TSceneEffectLeaves : public TSceneEffect {
 public:
  struct TLeaf {
    std::shared_ptr<TSprite> sprite;
    float fallSpeed = 0;    // pixels per step
    float spin = 0;         // half-turns per second
    int direction = 1;      // of the spin
    float swayAmplitude = 0, swaySpeed = 0;
    uint32_t clickStep = 0;
    bool popped = false;
  };

  TSceneEffectLeaves(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container);

  void PostDraw() override;
  void Update() override;
  void Reset() override;
  bool OnClick(const TVec2& point) override;

  const std::vector<TLeaf>& GetLeaves() const { return mLeaves; }
  float GetFade() const { return mFade.Value(); }

 private:
  void AddLeaf();

  float mChance = 5;  // per 1000 steps
  uint32_t mMinGap = 100, mMaxGap = 300;
  float mSpeedMin = 1, mSpeedMax = 3;
  float mSpinMin = 0.4f, mSpinMax = 0.9f;
  float mSwayMin = 0.3f, mSwayMax = 0.8f;
  float mSwaySpeedMin = 0.5f, mSwaySpeedMax = 1;
  std::vector<std::shared_ptr<TTexture>> mTextures;
  std::shared_ptr<TSound> mPop;
  uint32_t mLastSpawn = 0;
  TSceneEffectFade mFade;
  std::vector<TLeaf> mLeaves;
};

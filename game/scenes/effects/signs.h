// "signs": picture signs peek in from the left, right and bottom edges, one sign per edge at a
// time: each slides in, drifts sideways while in full view at mid-life and slides out. A click
// takes the press and fades the sign over 100 steps (no sound). Drawn at fixed screen places.
#pragma once

#include <vector>

#include "game/scenes/sceneeffect.h"

class TSprite;

class TSceneEffectSigns : public TSceneEffect {
 public:
  // Steps a clicked sign takes to fade out.
  static constexpr uint32_t kClickFade = 100;

  struct TSign {
    bool inUse = false;
    std::shared_ptr<TSprite> holder;  // placed and turned at its edge
    std::shared_ptr<TSprite> sign;    // the holder's only child
    uint32_t start = 0, duration = 1;
    float amplitude = 0, centre = 0, depth = 0;
    uint32_t clickStep = 0;
  };

  TSceneEffectSigns(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container);

  void PostDraw() override;
  void Update() override;
  void Reset() override;
  bool OnClick(const TVec2& point) override;

  // Left, right and bottom.
  const std::vector<TSign>& GetSigns() const { return mSigns; }
  // A sign's alpha at now: 1, or fading over kClickFade steps from its click.
  static float AlphaAt(uint32_t clickStep, uint32_t now);

 private:
  void Appear(TSign& sign, uint32_t now);

  int mChance = 15;  // per 10000 steps
  uint32_t mMinGap = 300, mMaxGap = 800;
  std::vector<std::shared_ptr<TTexture>> mTextures;
  float mAmplitudeMin = 200, mAmplitudeMax = 400;
  int mDurationMin = 200, mDurationMax = 400;
  std::vector<TSign> mSigns;
  uint32_t mLastAppearance = 0;
};

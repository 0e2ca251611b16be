// "flash": a camera flash over the container at random moments: one of four flash sounds plays and
// the picture flares up additively and dies away within 18 steps.
#pragma once

#include <vector>

#include "core/render/drawspec.h"
#include "game/scenes/sceneeffect.h"

class TSceneEffectFlash : public TSceneEffect {
 public:
  // A flash lasts this many steps after its sound.
  static constexpr uint32_t kLength = 18;

  TSceneEffectFlash(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container);

  void PostDraw() override;
  void Update() override;
  void Reset() override;

  // The flash's alpha d steps after its sound (0 from kLength on).
  static float AlphaAt(uint32_t d);
  uint32_t GetLastFlash() const { return mLastFlash; }

 private:
  float mChance = 5;       // percent per step
  uint32_t mMinGap = 300;  // steps
  std::shared_ptr<TTexture> mTexture;
  TDrawSpec mSpec;
  std::vector<std::shared_ptr<TSound>> mSounds;
  uint32_t mLastFlash = 0;
};

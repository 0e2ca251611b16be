// "anim": a list of textures looped over the container, each shown for a fixed number of steps,
// in step with the scene time. Hidden while inactive.
#pragma once

#include "game/scenes/sceneeffect.h"

class TSceneEffectAnim : public TSceneEffect {
 public:
  TSceneEffectAnim(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container);

  void PostDraw() override;
  bool CoversAt(const TVec2& point) override;
  // The index of the frame shown at a step count.
  size_t FrameAt(uint32_t step) const;
  size_t GetFrameCount() const { return mFrames.size(); }

 private:
  int mFrameTime = 50;
  TString mTextureList = "scenefx/anim1" ";" "scenefx/anim2";  // two names, each an asset
  std::vector<std::shared_ptr<TTexture>> mFrames;  // never empty
};

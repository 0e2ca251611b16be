/*
 * Finds the current frame from the scene's step count and draws it with the container's transform.
 * CoversAt uses the same index, so it tests the picture that is on the screen.
 */
#include "game/scenes/effects/anim.h"

#include "core/render/texture.h"
#include "game/scenes/scenecontainer.h"

TSceneEffectAnim::TSceneEffectAnim(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container)
    : TSceneEffect(container) {
  mFrameTime = ReadPeriod(node, "duration", mFrameTime);
  mTextureList = ReadText(node, "texture", mTextureList);
  mFrames = LoadTextures(SplitList(mTextureList));
}

size_t TSceneEffectAnim::FrameAt(uint32_t step) const {
  // With 50 steps a frame and two frames, step 120 gives 2 % 2 = 0, the first again.
  return (step / static_cast<uint32_t>(mFrameTime)) % mFrames.size();
}

void TSceneEffectAnim::PostDraw() {
  if (!IsActive()) return;
  std::shared_ptr<TSceneContainer> container = GetContainer();
  if (!container) return;
  const std::shared_ptr<TTexture>& frame = mFrames[FrameAt(Now())];
  if (frame) frame->Draw(container->mSpec);
}

bool TSceneEffectAnim::CoversAt(const TVec2& point) {
  std::shared_ptr<TSceneContainer> container = GetContainer();
  if (!IsActive() || !container) return false;
  return SolidAt(mFrames[FrameAt(Now())], container->mSpec, point);
}

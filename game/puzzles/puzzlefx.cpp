/*
 * Reuses an existing particle effect by writing its position into the transform's third row and
 * resetting its script's clock.
 */
#include "game/puzzles/puzzlefx.h"

#include "core/particles/fxsprite.h"
#include "core/render/sprite.h"
#include "core/script/script.h"

void RestartEffectAt(const std::shared_ptr<TFxSprite>& effect, const TVec2& at) {
  if (!effect) return;
  TMat3& transform = effect->mSpec.mTransform;
  transform.m[2][0] = at.x;
  transform.m[2][1] = at.y;
  // An effect without a script is still moved.
  if (TScript* script = effect->GetSystem().GetScript()) script->DoLuaString("mElapsed = 0;");
}

void DrawEffect(const std::shared_ptr<TFxSprite>& effect) {
  if (effect) effect->Draw(IdentitySpec(), -1);
}

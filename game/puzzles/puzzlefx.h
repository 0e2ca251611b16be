// The particle effects a puzzle places on its board: a hint's sparkle, an object's glow. An effect
// is built once from its script and restarted wherever it is wanted next.
#pragma once

#include <memory>

#include "core/platform/vecmath.h"

class TFxSprite;

// Moves the effect's centre to the point and starts it again from its first moment (its script's
// "mElapsed = 0;"). Nothing without an effect.
void RestartEffectAt(const std::shared_ptr<TFxSprite>& effect, const TVec2& at);
// The effect where its position puts it; nothing without one.
void DrawEffect(const std::shared_ptr<TFxSprite>& effect);

// Small helpers the scene's windows and sprites share: a window shown or hidden, a sprite placed,
// a line run in a particle sprite's script.
#pragma once

#include <memory>

#include "core/render/sprite.h"
#include "core/ui/window.h"

class TFxSprite;
class TScript;

// Shows or hides a window (nothing for null); only its shown flag changes.
void ShowWindow(TWindow* window, bool shown);
// The window exists and carries the shown flag.
bool IsWindowShown(const TWindow* window);
// Shown when the window and each ancestor up to its modal carry the shown flag.
bool IsShownUpToModal(TWindow* window);

// The translation of a transform: where it puts its sprite's origin.
inline void SetTranslation(TMat3& transform, float x, float y) {
  transform.m[2][0] = x;
  transform.m[2][1] = y;
}
inline void SetSpritePosition(TSprite& sprite, float x, float y) { SetTranslation(sprite.mSpec.mTransform, x, y); }
inline void SetSpritePosition(TSprite& sprite, const TVec2& at) { SetSpritePosition(sprite, at.x, at.y); }

// The script of a particle sprite's system; null for null or a sprite without one.
TScript* FxScript(const std::shared_ptr<TFxSprite>& sprite);
// Runs a line in that script (nothing without one).
void RunInFxScript(const std::shared_ptr<TFxSprite>& sprite, const char* text);

// The screen rectangle round the sprite's pixels whose alpha reaches `threshold`, drawn through
// `parent` (its whole tree); empty when none is on the screen.
TRect OpaqueScreenRect(TSprite& sprite, const TDrawSpec& parent, int threshold);

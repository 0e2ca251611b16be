// The card bar at the bottom of the scene screen: at most eight search cards that rise from below
// the screen, slide to stay centred on x 512 in 78-pixel slots, sink out with a throw when their
// element is found, and sway near the pointer when the hint points at them. The operations work
// on the viewer's card list; step and draw take a copy, so the list may change meanwhile.
#pragma once

#include <memory>
#include <vector>

#include "core/platform/vecmath.h"

class TClock;
class TSceneElement;
class TSceneElementPlaque;
class TTexture;

using TPlaqueList = std::vector<std::shared_ptr<TSceneElementPlaque>>;

inline constexpr float kBarCentreX = 512;
inline constexpr float kSlotPitch = 78;

void LayoutPlaques(TPlaqueList& cards);
void SnapPlaques(TPlaqueList& cards);
void StepPlaques(const TPlaqueList& cards);
// Draws the cards that are not gone; the sway follows the clock's time and `pointer`.
void DrawPlaques(const TPlaqueList& cards, const TClock* clock, const TVec2& pointer);
void RetirePlaque(TPlaqueList& cards, const std::shared_ptr<TSceneElementPlaque>& card);
void RemovePlaque(TPlaqueList& cards, const std::shared_ptr<TSceneElement>& element);
// The cards of found elements still on their way out go at once (a screen about to hold the scene
// still would keep them standing in the bar).
void DropLeavingPlaques(TPlaqueList& cards);
void ReplacePlaque(TPlaqueList& cards, const std::shared_ptr<TSceneElement>& oldElement,
                   const std::shared_ptr<TSceneElement>& newElement, const std::shared_ptr<TTexture>& overrideTexture);
TPlaqueList GetActivePlaques(const TPlaqueList& cards);
// Sets the sway of one random on-screen active card and answers its element; null when none.
std::shared_ptr<TSceneElement> PickHintPlaque(const TPlaqueList& cards);

// The sway's amplitude at a distance d from the element: 6 within 50 pixels, none from 300, +0.1.
float SwayAmplitude(float distance);
// An element's position on the screen (its transform composed with its container's).
TVec2 ElementScreenPosition(const TSceneElement& element);

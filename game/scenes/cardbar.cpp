/*
 * Moves and draws the cards of the bar. LayoutPlaques only sets target places; StepPlaques brings
 * each card a little nearer to its target per call, raises new cards and throws leaving ones, and
 * DrawPlaques adds the sway without storing it. A card goes from active to leaving to gone.
 * Nothing here erases a card from the list: a gone one is merely skipped when drawn.
 */
#include "game/scenes/cardbar.h"

#include <algorithm>
#include <cmath>

#include "core/audio/sound.h"
#include "core/platform/platform.h"
#include "core/platform/tasks.h"
#include "core/render/texture.h"
#include "game/core/gameglobals.h"
#include "game/scenes/sceneelement.h"

namespace {

// A card covers a fortieth of the remaining way per step, so it slows as it arrives: 78 pixels off
// it moves 1.95, then about 1.9.
constexpr float kEase = 40;
// Screen y grows downwards, so the negative speed lifts the card first; gravity turns it round
// after about 27 steps.
constexpr float kThrowSpeed = -2;
constexpr float kGravity = 0.075f;

float CardHeight(const TSceneElementPlaque& card) {
  std::shared_ptr<TTexture> picture = card.GetElement() ? card.GetElement()->GetCardTexture() : nullptr;
  return picture ? static_cast<float>(picture->GetHeight()) : 0;
}

}  // namespace

TVec2 ElementScreenPosition(const TSceneElement& element) {
  TDrawSpec spec = element.mSpec;
  // Only the direct parent is composed, so a transform further up doesn't count.
  if (TSprite* parent = element.GetParent()) spec = spec.Compose(parent->mSpec);
  return TVec2(spec.mTransform.m[2][0], spec.mTransform.m[2][1]);
}

float SwayAmplitude(float distance) {
  // At 175 pixels a is 0.5 and the amplitude 3.1.
  float a = 1 - std::clamp((distance - 50) / 250, 0.0f, 1.0f);
  return 6 * a + 0.1f;
}

void LayoutPlaques(TPlaqueList& cards) {
  int n = 0;
  for (const auto& card : cards) n += card->mLeaving ? 0 : 1;
  // Half a pitch to the left for each gap: three cards start at 512 - 39 * 2 = 434 and stand at
  // 434, 512 and 590.
  float x = kBarCentreX - kSlotPitch / 2 * static_cast<float>(n - 1);
  for (const auto& card : cards) {
    if (card->mLeaving || !card->GetElement() || !card->GetElement()->IsVisible()) continue;
    card->mTargetX = x;
    x += kSlotPitch;
  }
}

void SnapPlaques(TPlaqueList& cards) {
  LayoutPlaques(cards);
  for (const auto& card : cards) card->mX = card->mTargetX;
}

void StepPlaques(const TPlaqueList& cards) {
  for (const auto& card : cards) {
    TSceneElementPlaque& c = *card;
    if (c.mTargetX > c.mX)
      c.mX += (c.mTargetX - c.mX) / kEase;
    else if (c.mTargetX < c.mX)
      c.mX -= (c.mX - c.mTargetX) / kEase;
    float h = CardHeight(c);
    if (c.mLeaving) {
      // A full picture height of margin below the bottom edge, so the card is out of sight before
      // it counts as gone.
      if (c.mY - h < static_cast<float>(kScreenHeight)) {
        c.mY += c.mSpeed;
        c.mSpeed += kGravity;
      } else {
        c.mGone = true;
      }
      continue;
    }
    if (c.mY <= c.mRestY) continue;
    // Further than half a height below its rest place the card rises one pixel a step; the rest is
    // eased. The sound belongs to the single step that crosses this mark, as later steps take the
    // other branch.
    if (c.mY > c.mRestY + h / 2) {
      c.mY -= 1;
      if (c.mRiseSound && c.mY <= c.mRestY + h / 2 && c.mCardSound) c.mCardSound->Play(false);
    } else {
      c.mY -= (c.mY - c.mRestY) / kEase;
    }
  }
}

void DrawPlaques(const TPlaqueList& cards, const TClock* clock, const TVec2& pointer) {
  double t = clock ? static_cast<double>(clock->GetTime()) : 0;
  for (const auto& card : cards) {
    if (card->mGone) continue;
    float x = card->mX, y = card->mY, angle = card->mAngle;
    if (card->mSway && card->GetElement()) {
      TVec2 p = ElementScreenPosition(*card->GetElement());
      float d = std::hypot(p.x - pointer.x, p.y - pointer.y);
      float amplitude = SwayAmplitude(d);
      // Unequal divisors keep x, y and angle from moving in time with each other. Without a clock
      // t is 0, so all three offsets are 0.
      x += static_cast<float>(std::sin(t / 50) * amplitude);
      y += static_cast<float>(std::sin(t / 55) * amplitude);
      angle += static_cast<float>(std::sin(t / 60) * 0.05);
    }
    if (std::shared_ptr<TTexture> picture = card->GetCardPicture()) picture->DrawAt(x, y, 1, 1, angle, 0);
  }
}

void RetirePlaque(TPlaqueList& cards, const std::shared_ptr<TSceneElementPlaque>& card) {
  if (std::find(cards.begin(), cards.end(), card) != cards.end()) {
    card->mLeaving = true;
    card->mSpeed = kThrowSpeed;
    // The throw starts at the rest height even if the card was still rising.
    card->mY = card->mRestY;
  }
  LayoutPlaques(cards);
}

void RemovePlaque(TPlaqueList& cards, const std::shared_ptr<TSceneElement>& element) {
  for (const auto& card : cards) {
    if (card->GetElement() != element) continue;
    RetirePlaque(cards, card);
    return;
  }
}

void DropLeavingPlaques(TPlaqueList& cards) {
  for (const auto& card : cards)
    if (card->mLeaving) card->mGone = true;
}

void ReplacePlaque(TPlaqueList& cards, const std::shared_ptr<TSceneElement>& oldElement,
                   const std::shared_ptr<TSceneElement>& newElement, const std::shared_ptr<TTexture>& overrideTexture) {
  auto it = std::find_if(cards.begin(), cards.end(), [&](const auto& card) { return card->GetElement() == oldElement; });
  if (it == cards.end()) return;
  std::shared_ptr<TSceneElementPlaque> old = *it;
  std::shared_ptr<TSceneElementPlaque> fresh = TSceneElementPlaque::Create(newElement, old->mIndex, true, overrideTexture);
  std::shared_ptr<TTexture> picture = fresh->GetCardPicture();
  // Half its height plus 45 pixels below the bottom edge, so the new card starts out of sight and
  // StepPlaques raises it.
  fresh->mY = (picture ? static_cast<float>(picture->GetHeight()) : 0) / 2 + static_cast<float>(kScreenHeight) + 45;
  fresh->mX = old->mX;
  fresh->mTargetX = old->mTargetX;
  // The insertion invalidates the iterator, which is why the old card is held in its own pointer.
  // Once that one is leaving, the layout gives its slot to the new card.
  cards.insert(it, fresh);
  RetirePlaque(cards, old);
}

TPlaqueList GetActivePlaques(const TPlaqueList& cards) {
  TPlaqueList active;
  for (const auto& card : cards)
    if (!card->mLeaving) active.push_back(card);
  return active;
}

std::shared_ptr<TSceneElement> PickHintPlaque(const TPlaqueList& cards) {
  TPlaqueList candidates;
  for (const auto& card : GetActivePlaques(cards)) {
    if (!card->GetElement()) continue;
    TVec2 p = ElementScreenPosition(*card->GetElement());
    if (p.x < 0 || p.x > kScreenWidth || p.y < 0 || p.y > kScreenHeight) continue;
    candidates.push_back(card);
  }
  if (candidates.empty()) return nullptr;
  // The modulo needs a non-empty list, so the check above must come first.
  size_t k = PlatformRandom() % candidates.size();
  for (size_t i = 0; i < candidates.size(); ++i) candidates[i]->mSway = i == k;
  return candidates[k]->GetElement();
}

/*
 * Runs a tiled belt and the items riding on it. Update counts the belt's steps, adds and moves
 * items and drops those past the screen; PostDraw draws the tiles, then the items. OnClick only
 * marks an item with the current step, and the drawing turns that mark into the sound and the
 * fade. Tiles and items both advance by mDx and mDy per cycle, which keeps them together.
 */
#include "game/scenes/effects/belt.h"

#include <algorithm>

#include "core/audio/sound.h"
#include "core/render/color.h"
#include "core/render/sprite.h"
#include "core/render/texture.h"
#include "game/scenes/scenecontainer.h"

namespace {
TVec2 Size(const std::shared_ptr<TTexture>& texture) {
  return texture ? TVec2(static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight())) : TVec2(0, 0);
}

TVec2 Place(const std::shared_ptr<TSceneContainer>& container) {
  return container ? TVec2(container->mSpec.mTransform.m[2][0], container->mSpec.mTransform.m[2][1]) : TVec2(0, 0);
}
}  // namespace

TSceneEffectBelt::TSceneEffectBelt(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container)
    : TSceneEffect(container) {
  // The keys don't say what they set: "distance_min" is the chance too, "distance_max" the gap.
  mChance = ReadInt(node, "frequency", mChance);
  // The value read from "frequency" is only the default here, so this key wins when both are
  // present.
  mChance = ReadInt(node, "distance_min", mChance);
  mMinGap = static_cast<uint32_t>(ReadInt(node, "distance_max", static_cast<int>(mMinGap)));
  // At least 1, because the cycle is used as a divisor.
  mCycle = std::max(1, ReadPeriod(node, "cycle_duration", mCycle));
  mTile = LoadTexture(ReadText(node, "texture", "scenefx/belttile"));
  // Six items by default; the shipped scenes name their own.
  TString items;
  for (int i = 1; i <= 6; ++i) {
    if (i > 1) items += ';';
    items += TString::Format("scenefx/belt%d", i);
  }
  mItemTextures = LoadTextures(SplitList(ReadText(node, "item_textures", items)));
  mPop = LoadSound("audio/sfx/sfx_bubble_pop");
  // Must follow the loading of the tile, whose size Reset reads.
  TSceneEffectBelt::Reset();
}

void TSceneEffectBelt::Reset() {
  TVec2 tile = Size(mTile);
  mDx = tile.x * 0.5f;
  mDy = tile.y * 0.5f;
  mLastSpawn = 0;
  mBeltSteps = 0;
  mFade.Reset();
  mItems.clear();
}

void TSceneEffectBelt::Update() {
  uint32_t now = Now();
  // Also runs while inactive, so the items can fade out; the belt's own count below stands still
  // then.
  if (mFade.Update(IsActive(), now)) mItems.clear();
  if (!IsActive()) return;
  ++mBeltSteps;
  uint32_t gap = now - mLastSpawn;
  bool spawn = gap > kMaxGap;
  // With the defaults no item comes in the first 300 steps after the last, then each step has a
  // chance of 0.3 percent. The max keeps a negative chance from becoming a huge unsigned number.
  if (gap > mMinGap && Random(10000) < static_cast<uint32_t>(std::max(0, mChance))) spawn = true;
  if (spawn) {
    TItem item;
    item.texture = mItemTextures[Random(static_cast<uint32_t>(mItemTextures.size()))];
    TVec2 at = Place(GetContainer());
    TVec2 size = Size(item.texture);
    // The item's lower right corner starts at the container's place.
    item.x = at.x - size.x / 2;
    item.y = at.y - size.y / 2;
    mItems.push_back(item);
    mLastSpawn = now;
  }
  float cycle = static_cast<float>(mCycle);
  for (TItem& item : mItems) {
    item.x += mDx / cycle;
    item.y += mDy / cycle;
  }
  std::erase_if(mItems, [](const TItem& item) {
    TVec2 size = Size(item.texture);
    // The position is the centre, so an item goes only when its left or top edge has passed the
    // screen's far edge.
    return TruncToInt(item.x - size.x / 2) > 1024 || TruncToInt(item.y - size.y / 2) > 768;
  });
}

void TSceneEffectBelt::PostDraw() {
  TVec2 at = Place(GetContainer());
  TVec2 tile = Size(mTile);
  // A missing or empty tile would never reach the screen's edge.
  if (mTile && tile.x > 0 && tile.y > 0) {
    // g climbs from 1 to just under 2 and falls back. The fall is exactly one tile offset, so each
    // tile lands where its neighbour was and the belt seems to run on.
    float g = 1 + static_cast<float>(mBeltSteps % static_cast<uint32_t>(mCycle)) / static_cast<float>(mCycle);
    float bx = at.x - tile.x, by = at.y - tile.y;
    for (int n = 0; n < kMaxTiles; ++n) {
      mTile->DrawAt(bx + g * mDx, by + g * mDy, 1, 1, 0, 0);
      bx += mDx;
      by += mDy;
      if (TruncToInt(bx - tile.x / 2) > 1024 || TruncToInt(by - tile.y / 2) > 768) break;
    }
  }
  uint32_t now = Now();
  // The newest first, so the oldest ends on top.
  for (auto it = mItems.rbegin(); it != mItems.rend(); ++it) {
    float factor = PopFactor(it->clickStep, now);
    if (it->clickStep != 0 && !it->popped) {
      if (mPop) mPop->Play(false);
      it->popped = true;
    }
    if (it->texture) it->texture->DrawAt(it->x, it->y, mFade.Value() * factor, 1, 0, 0);
  }
}

bool TSceneEffectBelt::OnClick(const TVec2& point) {
  if (!IsActive()) return false;
  // Oldest first, the reverse of the draw order, so the topmost item takes the click.
  for (TItem& item : mItems) {
    if (item.clickStep != 0 || !item.texture) continue;
    std::shared_ptr<TSprite> probe = TSprite::Create(0, item.texture);
    if (!probe->HitTest(TruncToInt(point.x), TruncToInt(point.y), TDrawSpec(TVec2(item.x, item.y), 1, 1, 0), 1, -1))
      continue;
    item.clickStep = Now();
    return true;
  }
  return false;
}

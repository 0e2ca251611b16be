/*
 * Draws a tree of sprites and tests which of them lies under a point. Each sprite composes its own
 * spec with its parent's and hands the result to its children, in drawing and in measuring alike.
 * A parent owns its children through shared references in a list sorted by layer, while the
 * child's pointer back is plain and is kept in step by adding and removing. Hit tests first
 * compare against the bounds, then may draw into a small shared target and read back one pixel.
 * The count of live sprites decides when that target is released.
 */
#include "core/render/sprite.h"

#include <algorithm>
#include <cmath>

#include "core/platform/config.h"
#include "core/render/renderer.h"
#include "core/render/renderstate.h"
#include "core/render/texture.h"

namespace {

// Publishes the count under the key that the renderer's debug overlay reads.
void StoreLiveCount() { SetConfig("current_sprite_count", TString::Format("%d", RenderState().liveSprites)); }

}  // namespace

TDrawSpec IdentitySpec() { return TDrawSpec(TVec2(0, 0), 1, 1, 0); }

// The function's own address serves as an identifier distinct from those of other classes.
TClassId TSprite::ClassId() { return reinterpret_cast<TClassId>(&TSprite::ClassId); }

TSprite::TSprite(int layer) : mSpec(IdentitySpec()), mLayer(layer) {
  ++RenderState().liveSprites;
  StoreLiveCount();
}

// Children held elsewhere outlive this sprite, so their parent pointers are cleared first. The
// last sprite to go releases the hit-test target.
TSprite::~TSprite() {
  RemoveAllChildren();
  if (--RenderState().liveSprites == 0) RenderState().hitTexture.reset();
  StoreLiveCount();
}

TSprite::TSpriteRef TSprite::Create(int layer, const std::shared_ptr<TTexture>& texture) {
  TSpriteRef sprite(new TSprite(layer));
  if (texture) sprite->SetTexture(texture);
  return sprite;
}

int TSprite::GetLiveCount() { return RenderState().liveSprites; }

TString TSprite::GetClassName() const { return "TSprite"; }

bool TSprite::IsKindOf(TClassId id) const { return id == ClassId(); }

void TSprite::AddChild(const TSpriteRef& child) {
  if (!child || child->mParent == this) return;
  TSpriteRef keep = child;  // the old parent may hold the last reference
  if (child->mParent) child->mParent->RemoveChild(child);
  mChildren.push_back(child);
  // The list sort is stable: children of equal layer keep the order in which they were added, and
  // later ones draw on top.
  SortChildren();
  child->mParent = this;
}

bool TSprite::RemoveChild(const TSpriteRef& child) {
  auto it = std::find(mChildren.begin(), mChildren.end(), child);
  if (it == mChildren.end()) return false;
  TSpriteRef keep = *it;  // the caller's reference may be the entry itself
  keep->mParent = nullptr;
  mChildren.erase(it);
  return true;
}

void TSprite::RemoveAllChildren() {
  for (const TSpriteRef& child : mChildren) child->mParent = nullptr;
  // The entries are released when this local list ends, after mChildren is already empty, so a
  // child's destructor cannot meet a half-cleared list.
  std::list<TSpriteRef> gone;
  gone.swap(mChildren);
}

void TSprite::SortChildren() {
  mChildren.sort([](const TSpriteRef& a, const TSpriteRef& b) { return a->mLayer < b->mLayer; });
}

void TSprite::SetLayer(int layer) {
  if (layer == mLayer) return;
  mLayer = layer;
  if (mParent) mParent->SortChildren();
}

void TSprite::SetTexture(const std::shared_ptr<TTexture>& texture) { mTexture = texture; }

// Draws either the negative layers or the rest. With layers -2, -1, 0 and 3, the first pass draws
// -2 and -1 and stops at 0, which relies on the sorting; the second skips the negatives and draws
// 0 and 3. Depth 0 draws no children, and a negative depth counts away from 0, so it sets no
// limit.
void TSprite::DrawChildren(const TDrawSpec& spec, int depth, bool behind) {
  if (depth == 0) return;
  for (const TSpriteRef& child : mChildren) {
    if ((child->mLayer < 0) != behind) {
      if (behind) break;
      continue;
    }
    child->Draw(spec, depth - 1);
  }
}

// A hidden sprite hides its whole subtree. Otherwise negative layers come first, then the sprite's
// own picture over them, then the remaining children.
void TSprite::Draw(const TDrawSpec& parent, int depth) {
  if (!mVisible) return;
  TDrawSpec spec = mSpec.Compose(parent);
  DrawChildren(spec, depth, true);
  if (mTexture) mTexture->Draw(spec);
  DrawChildren(spec, depth, false);
}

void TSprite::GetBounds(TRect& out, const TDrawSpec& parent, int depth) {
  TDrawSpec spec = mSpec.Compose(parent);
  if (mTexture) {
    float w, h;
    if (spec.mFlags & TDrawSpec::kUseSourceRect) {
      w = float(spec.mSourceRect.right - spec.mSourceRect.left);
      h = float(spec.mSourceRect.bottom - spec.mSourceRect.top);
    } else {
      w = float(mTexture->GetWidth());
      h = float(mTexture->GetHeight());
    }
    // Without a pivot the picture is centered on its origin: a 64 x 32 texture spans (-32, -16) to
    // (32, 16). All four corners are transformed, since turning may make any of them the
    // outermost.
    TVec2 o = (mSpec.mFlags & TDrawSpec::kUsePivot) ? -mSpec.mPivot : TVec2(-w * 0.5f, -h * 0.5f);
    const TVec2 corners[4] = {o, o + TVec2(w, 0), o + TVec2(0, h), o + TVec2(w, h)};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
      TVec2 p = spec.mTransform.Transform(corners[i]);
      if (i == 0 || p.x < minX) minX = p.x;
      if (i == 0 || p.y < minY) minY = p.y;
      if (i == 0 || p.x > maxX) maxX = p.x;
      if (i == 0 || p.y > maxY) maxY = p.y;
    }
    out = TRect(TruncToInt(minX), TruncToInt(minY), TruncToInt(maxX), TruncToInt(maxY));
  } else {
    // An inverted rectangle, so the union below takes a child's bounds unchanged. If no child adds
    // any, it contains no point.
    out = TRect(10000000, 10000000, -10000000, -10000000);
  }
  if (depth == 0) return;
  for (const TSpriteRef& child : mChildren) {
    TRect r;
    child->GetBounds(r, spec, depth - 1);
    out = TRect(std::min(out.left, r.left), std::min(out.top, r.top), std::max(out.right, r.right),
                std::max(out.bottom, r.bottom));
  }
}

// Returns -1 where there is no picture to ask about or the probe fails, otherwise 0 to 255.
// Children are left out, as the depth is 0.
int TSprite::AlphaAt(int x, int y, const TDrawSpec& parent) {
  if (!mTexture || !mVisible) return -1;
  TRect r;
  GetBounds(r, parent, 0);
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return -1;
  // A picture without alpha, not turned, fills its rectangle: no drawing needed to know.
  TDrawSpec spec = mSpec.Compose(parent);
  // Zero off-diagonal terms mean no turn or skew, so the bounds are exactly the picture. An alpha
  // of 0.5 gives 127.5 + 0.5, hence 128.
  if (!mTexture->HasAlpha() && spec.mTransform.m[0][1] == 0 && spec.mTransform.m[1][0] == 0)
    return std::clamp(int(spec.mAlpha * 255 + 0.5f), 0, 255);
  return ProbeAlpha(x, y, parent, 0, true);
}

int TSprite::ProbeAlpha(int x, int y, const TDrawSpec& parent, int depth, bool unblended) {
  if (!RenderState().hitTexture) RenderState().hitTexture = TTexture::Create(4, 4, true);
  std::shared_ptr<TTexture> target = RenderState().hitTexture;  // a sprite dying while drawn may release it
  if (!target) return -1;
  TRenderer* renderer = TRenderer::Instance();
  // Refused during a frame or another render target, so a probe made while drawing yields -1.
  if (!renderer->BeginRenderTarget(target, 4)) return -1;
  renderer->FillRect(TRect(1, 1, 2, 2), TColor(0, 0, 0, 0), nullptr);
  TDrawSpec moved = parent;
  // Shifts the scene so that the tested point lands on pixel (1, 1), the one cleared above: for x
  // = 120 everything moves left by 119.
  moved.mTransform.m[2][0] -= float(x - 1);
  moved.mTransform.m[2][1] -= float(y - 1);
  // Unblended, the target takes the picture's alpha as it is, whatever the blending would make of it.
  if (unblended) moved.mBlendMode = kBlendOpaque;
  if (renderer->Begin2d()) {
    Draw(moved, depth);
    // Puts alpha blending back before the block ends, so the opaque mode does not carry over to
    // later drawing.
    if (unblended) renderer->SetBlendMode(kBlendAlpha);
    renderer->End2d();
  }
  renderer->EndRenderTarget();

  uint32_t* pixels = nullptr;
  int pitch = 0;
  if (!target->Lock(pixels, pitch)) return -1;
  // Second row, second column: the pitch counts 32-bit pixels here. The top byte is the alpha.
  uint32_t pixel = pixels[pitch + 1];
  target->Unlock();
  return int(pixel >> 24);
}

// A sprite without a texture can be hit only while "hittestchildren" is set. A negative threshold
// accepts any point within the bounds and needs no drawing; otherwise the blended alpha must reach
// the threshold.
bool TSprite::HitTest(int x, int y, const TDrawSpec& parent, int threshold, int depth) {
  if (!mTexture && !GetGlobalBool("hittestchildren")) return false;
  if (!mVisible) return false;
  TRect r;
  GetBounds(r, parent, depth);
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return false;
  if (threshold < 0) return true;
  int alpha = ProbeAlpha(x, y, parent, depth, false);
  if (alpha < 0) return false;
  TRenderer* renderer = TRenderer::Instance();
  int t = threshold;
  // Clears the low four bits, so 241 to 255 all become 240: a threshold of 250 is met by an alpha
  // of 240 in this mode.
  if (renderer->GetOption("16bitmode").ToInt() != 0 && t > 240) t &= ~0xF;
  return alpha >= t;
}

/*
 * Builds a sprite subtree from one node of scene XML, hands its special items to the scene and
 * passes steps, presses and drawing on to an optional effect. The live child count picks the
 * drawing path: below kCacheThreshold the children are drawn directly, otherwise a cached picture
 * stands in for them. RefreshCache paints that picture, and a redraw that can't get its render
 * target waits in a queue that Update retries. The cache is laid out for the initial placement, so
 * mSpec is swapped to mInitialSpec while it is painted.
 */
#include "game/scenes/scenecontainer.h"

#include "core/platform/xml.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "game/core/settings.h"
#include "game/scenes/scene.h"
#include "game/scenes/sceneeffect.h"
#include "game/scenes/sceneelement.h"

namespace {

// Render-target modes: a fresh picture, the picture kept, the alpha pass.
constexpr int kTargetFresh = 1;
constexpr int kTargetKeep = 3;
constexpr int kTargetAlphaPass = 4;

}  // namespace

TSceneContainer::TSceneContainer() : TSprite(0) {}

TSceneContainer::~TSceneContainer() {
  mPendingRedraws.clear();
  mEffect.reset();
  mCached.reset();
}

std::shared_ptr<TSceneContainer> TSceneContainer::Create(int sceneNumber, const TXmlNode& element) {
  // Loading waits until a shared_ptr owns the object, because it calls GetShared, which can't work
  // inside the constructor.
  std::shared_ptr<TSceneContainer> container(new TSceneContainer());
  container->LoadContainerElements(sceneNumber, element);
  return container;
}

std::shared_ptr<TSprite> TSceneContainer::AddDecoration(const TXmlNode& child, const TString& name) {
  std::shared_ptr<TTexture> texture = TTexture::Get(name);
  std::shared_ptr<TSprite> sprite = TSprite::Create(0, texture);
  float w = texture ? static_cast<float>(texture->GetWidth()) : 0;
  float h = texture ? static_cast<float>(texture->GetHeight()) : 0;
  // Sprites are placed by their centre, so half the picture size is added: xpos 100 with a width
  // of 40 gives 120. Without a texture the size counts as 0 and the sprite sits at xpos, ypos
  // itself.
  sprite->mSpec.mTransform.m[2][0] = child.GetAttribute("xpos").ToFloat() + w / 2;
  sprite->mSpec.mTransform.m[2][1] = child.GetAttribute("ypos").ToFloat() + h / 2;
  AddChild(sprite);
  return sprite;
}

void TSceneContainer::LoadContainerElements(int sceneNumber, const TXmlNode& element) {
  mSceneNumber = sceneNumber;
  mSpec.mTransform.m[2][0] = element.GetAttribute("xpos").ToFloat();
  mSpec.mTransform.m[2][1] = element.GetAttribute("ypos").ToFloat();
  mInitialSpec = mSpec;
  mNoAlpha = element.GetAttribute("no_alpha") == TString("true");
  std::shared_ptr<TScene> scene = TScene::Find(sceneNumber);
  TSettings* settings = TSettings::Get();
  // The walk runs over a node of the scene document, which the scene keeps for its whole life.
  TXmlNode& node = const_cast<TXmlNode&>(element);
  node.BeginChildren();
  TString name;
  TXmlNode* child = nullptr;
  while (node.NextChild(name, child)) {
    TString picture = TString::Format("scenes/%d/%s", sceneNumber, child->GetAttribute("id").CStr());
    if (name == TString("element")) {
      AddChild(TSceneElement::Create(sceneNumber, *child, GetShared()));
    } else if (name == TString("maincharacter")) {
      // An item already found gets no sprite, so the scene is not handed one for it either.
      if (settings && settings->IsMainCharacterFound(sceneNumber)) continue;
      std::shared_ptr<TSprite> sprite = AddDecoration(*child, picture);
      if (scene) scene->SetMainCharacter(sprite);
    } else if (name == TString("chapterelement")) {
      if (settings && settings->IsChapterElementFound(sceneNumber)) continue;
      std::shared_ptr<TSprite> sprite = AddDecoration(*child, picture);
      if (scene) scene->SetChapterElement(sprite);
    } else if (name == TString("star")) {
      // The number is taken before the checks below, so a star that is then skipped has still
      // taken one.
      int n = scene ? scene->TakeStarNumber() : 0;
      if (scene && !scene->CanHoldStar(n)) continue;
      if (settings && settings->IsStarFound(sceneNumber, n)) continue;
      std::shared_ptr<TSprite> sprite = AddDecoration(*child, picture);
      if (scene) scene->SetStar(sprite, n);
    } else if (name == TString("powerup")) {
      std::shared_ptr<TSprite> sprite = AddDecoration(*child, picture);
      if (scene) scene->AddPowerup(sprite);
    } else if (name == TString("clock")) {
      std::shared_ptr<TSprite> sprite = AddDecoration(*child, picture);
      if (scene) scene->AddClock(sprite);
    }
  }
  // Counted after the walk, so items skipped as found are left out. The bounds are measured before
  // the effect is created and therefore cover only what the walk added.
  mLiveChildren = static_cast<uint32_t>(mChildren.size());
  GetBounds(mBounds, IdentitySpec(), -1);
  CreateSceneEffect(element);
}

void TSceneContainer::CreateSceneEffect(const TXmlNode& element) {
  mEffect.reset();
  // The leading :: selects the free function; without it the name would resolve to this member.
  // The old effect is released before its successor is made.
  mEffect = ::CreateSceneEffect(element.GetAttribute("effect"), element, GetShared());
  if (!mEffect) return;
  bool alwaysOn = element.GetAttribute("always_on") == TString("true");
  mEffect->SetAlwaysOn(alwaysOn);
}

void TSceneContainer::Draw(const TDrawSpec& parent, int depth) {
  if (mEffect) mEffect->PreDraw();
  if (mLiveChildren < kCacheThreshold) {
    DrawChildren(parent, depth);
  } else if (mCached) {
    // This path bypasses the container's own TSprite::Draw, so visibility is tested here. The
    // effect's PreDraw and PostDraw enclose either path.
    if (mVisible) mCached->Draw(mSpec.Compose(parent), 0);
  }
  if (mEffect) mEffect->PostDraw();
}

void TSceneContainer::DrawChildren(const TDrawSpec& parent, int depth) { TSprite::Draw(parent, depth); }

void TSceneContainer::Update() {
  std::deque<std::shared_ptr<TSprite>> pending;
  // RefreshCache may push onto mPendingRedraws again when it fails. Swapping the queue out first
  // keeps this loop's iterators valid and leaves such retries for the next Update.
  pending.swap(mPendingRedraws);
  for (const std::shared_ptr<TSprite>& sprite : pending) RefreshCache(sprite);
  if (mEffect) mEffect->Update();
}

void TSceneContainer::Reset() {
  mSpec = mInitialSpec;
  // The count must be restored before RefreshCache below, which returns at once when it is under
  // the threshold.
  mLiveChildren = static_cast<uint32_t>(mChildren.size());
  if (mEffect) {
    mEffect->Reset();
    mEffect->SetActive(true);
  }
  RefreshCache(nullptr);
}

bool TSceneContainer::HandleClick(const TVec2& point) { return mEffect && mEffect->OnClick(point); }

void TSceneContainer::SuspendEffect() {
  // An always-on effect stays active through a suspension; others stop until ResumeEffect or
  // Reset.
  if (mEffect) mEffect->SetActive(mEffect->IsAlwaysOn());
}

void TSceneContainer::ResumeEffect() {
  if (mEffect) mEffect->SetActive(true);
}

void TSceneContainer::OnContentChanged() {
  // The count is unsigned, so stopping at 0 prevents a wrap to a huge value that would switch Draw
  // to the cache. Going from 30000 to 29999 drops the picture and returns to direct drawing.
  if (mLiveChildren > 0) --mLiveChildren;
  if (mLiveChildren < kCacheThreshold) mCached.reset();
}

void TSceneContainer::EnsureCache() {
  if (mLiveChildren < kCacheThreshold) {
    mCached.reset();
    return;
  }
  if (mCached) return;
  std::shared_ptr<TTexture> texture = TTexture::Create(mBounds.Width(), mBounds.Height(), !mNoAlpha);
  if (!texture) return;
  mCached = TSprite::Create(0, texture);
  // The picture is drawn through mSpec, so its centre is stored relative to the container. With
  // bounds from 100 to 300 and the container at 50, that is 200 - 50 = 150, and drawing adds the
  // 50 back.
  mCached->mSpec.mTransform.m[2][0] =
      static_cast<float>(mBounds.left + mBounds.right) / 2 - mSpec.mTransform.m[2][0];
  mCached->mSpec.mTransform.m[2][1] =
      static_cast<float>(mBounds.top + mBounds.bottom) / 2 - mSpec.mTransform.m[2][1];
  mCacheSpec = IdentitySpec();
  // Shifts the content so that the left and top edges of the bounds land on 0, 0 of the texture.
  mCacheSpec.mTransform.m[2][0] = static_cast<float>(-mBounds.left);
  mCacheSpec.mTransform.m[2][1] = static_cast<float>(-mBounds.top);
}

void TSceneContainer::RefreshCache(const std::shared_ptr<TSprite>& sprite) {
  if (mLiveChildren < kCacheThreshold) return;
  // From here on every way out has to put the remembered spec back, or the container would jump to
  // its initial place.
  TDrawSpec remembered = mSpec;
  mSpec = mInitialSpec;
  EnsureCache();
  if (!mCached) {
    mSpec = remembered;
    return;
  }
  TRect clip;
  if (sprite) {
    sprite->GetBounds(clip, mInitialSpec, -1);
    // Moves the clip from scene to texture coordinates: with bounds starting at 100, dx is -100
    // and a sprite edge at 130 becomes 30.
    int dx = static_cast<int>(mCacheSpec.mTransform.m[2][0]);
    int dy = static_cast<int>(mCacheSpec.mTransform.m[2][1]);
    clip = TRect(clip.left + dx, clip.top + dy, clip.right + dx, clip.bottom + dy);
  }
  TRenderer* renderer = TRenderer::Instance();
  std::shared_ptr<TTexture> target = mCached->GetTexture();
  if (!renderer->BeginRenderTarget(target, sprite ? kTargetKeep : kTargetFresh)) {
    // A null entry is queued too and stands for a whole redraw.
    mPendingRedraws.push_back(sprite);
    mSpec = remembered;
    return;
  }
  if (sprite) renderer->PushClipRect(clip);
  bool in2d = renderer->Begin2d();
  // DrawChildren is used because Draw would take the cached branch and paint the picture into
  // itself.
  DrawChildren(mCacheSpec, -1);
  if (in2d) renderer->End2d();
  if (sprite) renderer->PopClipRect();
  renderer->EndRenderTarget();
  if (!mNoAlpha) {
    if (renderer->BeginRenderTarget(target, kTargetAlphaPass)) {
      in2d = renderer->Begin2d();
      DrawChildren(mCacheSpec, -1);
      if (in2d) renderer->End2d();
      renderer->EndRenderTarget();
    } else {
      // The retry runs the whole of RefreshCache, so the colour pass is repeated along with the
      // alpha pass.
      mPendingRedraws.push_back(sprite);
    }
  }
  mSpec = remembered;
}

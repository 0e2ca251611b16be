// One "container" of a scene file: a sprite at the container's place holding its decorations,
// special items and elements, with at most one animated effect that it steps, draws around
// itself, offers presses to and suspends for the distracter stop. It can keep its children in a
// cached picture, used only from 30,000 live children on.
#pragma once

#include <deque>
#include <memory>

#include "core/render/rect.h"
#include "core/render/sprite.h"

class TSceneEffect;
class TXmlNode;

class TSceneContainer : public TSprite {
 public:
  static constexpr uint32_t kCacheThreshold = 30000;

  static std::shared_ptr<TSceneContainer> Create(int sceneNumber, const TXmlNode& element);
  ~TSceneContainer() override;

  void Draw(const TDrawSpec& parent, int depth) override;
  // The plain sprite drawing of the container and its children.
  virtual void DrawChildren(const TDrawSpec& parent, int depth);

  void LoadContainerElements(int sceneNumber, const TXmlNode& element);
  void Update();
  void Reset();
  bool HandleClick(const TVec2& point);
  void SuspendEffect();
  void ResumeEffect();
  void OnContentChanged();
  // Redraws the cached picture around the sprite, or whole for null.
  void RefreshCache(const std::shared_ptr<TSprite>& sprite);

  std::shared_ptr<TSceneContainer> GetShared() {
    return std::static_pointer_cast<TSceneContainer>(shared_from_this());
  }
  const std::shared_ptr<TSceneEffect>& GetEffect() const { return mEffect; }
  uint32_t GetLiveChildCount() const { return mLiveChildren; }
  const TRect& GetLoadedBounds() const { return mBounds; }
  int GetSceneNumber() const { return mSceneNumber; }

  // Places a sprite on the named picture with its top-left at the child's "xpos"/"ypos".
  std::shared_ptr<TSprite> AddDecoration(const TXmlNode& child, const TString& name);

 private:
  TSceneContainer();
  void CreateSceneEffect(const TXmlNode& element);
  void EnsureCache();

  int mSceneNumber = 0;
  uint32_t mLiveChildren = 0;
  TDrawSpec mInitialSpec = IdentitySpec();
  TRect mBounds;
  TDrawSpec mCacheSpec = IdentitySpec();
  std::shared_ptr<TSprite> mCached;
  bool mNoAlpha = false;
  std::shared_ptr<TSceneEffect> mEffect;
  std::deque<std::shared_ptr<TSprite>> mPendingRedraws;
};

// The sprite tree: a texture placed by a 2-D transform, with a layer, a visible flag and ordered
// children that inherit its transform, alpha and flips.
#pragma once

#include <list>
#include <memory>

#include "core/render/asset.h"
#include "core/render/drawspec.h"
#include "core/render/rect.h"

class TTexture;

class TSprite : public std::enable_shared_from_this<TSprite> {
 public:
  using TSpriteRef = std::shared_ptr<TSprite>;

  static TClassId ClassId();
  static TSpriteRef Create(int layer, const std::shared_ptr<TTexture>& texture = nullptr);

  virtual TString GetClassName() const;
  virtual bool IsKindOf(TClassId id) const;
  virtual ~TSprite();
  // Depth -1 walks the whole subtree; 0 stops at this sprite.
  virtual void Draw(const TDrawSpec& parent, int depth);
  virtual bool RemoveChild(const TSpriteRef& child);
  virtual void GetBounds(TRect& out, const TDrawSpec& parent, int depth);
  // A threshold below 0 tests the bounding rectangle only; otherwise the drawn pixel's alpha.
  virtual bool HitTest(int x, int y, const TDrawSpec& parent, int threshold, int depth);
  // The alpha (0 to 255) the sprite's own picture has at (x, y), drawn alone without blending, so
  // a pixel's alpha as its picture holds it; -1 when the sprite is hidden, has no picture or the
  // point lies outside its rectangle.
  int AlphaAt(int x, int y, const TDrawSpec& parent);
  virtual void SetTexture(const std::shared_ptr<TTexture>& texture);
  virtual void SortChildren();

  void AddChild(const TSpriteRef& child);
  void RemoveAllChildren();
  void SetLayer(int layer);
  int GetLayer() const { return mLayer; }
  void SetVisible(bool visible) { mVisible = visible; }
  bool IsVisible() const { return mVisible; }
  TSprite* GetParent() const { return mParent; }
  const std::list<TSpriteRef>& GetChildren() const { return mChildren; }
  std::shared_ptr<TTexture> GetSharedMember() const { return mTexture; }
  std::shared_ptr<TTexture> GetTexture() const { return mTexture; }

  // Sprites alive now.
  static int GetLiveCount();

  TDrawSpec mSpec;

 protected:
  explicit TSprite(int layer);
  TSprite(const TSprite&) = delete;
  TSprite& operator=(const TSprite&) = delete;

  // Draws the children with negative layers (behind) or the others, with depth - 1.
  void DrawChildren(const TDrawSpec& spec, int depth, bool behind);
  // The alpha the sprite drawn alone (to depth) leaves at (x, y), on a probe pixel cleared first;
  // unblended, the picture's own alpha. -1 when the probe can't be drawn or read.
  int ProbeAlpha(int x, int y, const TDrawSpec& parent, int depth, bool unblended);

  TSprite* mParent = nullptr;
  bool mVisible = true;
  int mLayer;
  std::shared_ptr<TTexture> mTexture;
  std::list<TSpriteRef> mChildren;
};

// The default draw parameters: identity at (0, 0), alpha 1, scale 1, no flags.
TDrawSpec IdentitySpec();
// The sprite as a T when it is of that kind, sharing ownership.
template <class T>
std::shared_ptr<T> SpriteCast(const std::shared_ptr<TSprite>& sprite) {
  if (!sprite || !sprite->IsKindOf(T::ClassId())) return nullptr;
  return std::static_pointer_cast<T>(sprite);
}

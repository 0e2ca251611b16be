// One object the player can be asked to find: a sprite on the scene picture with the cards that
// ask for it (a picture or silhouette card, a description card with its name written on it); and
// one card of the viewer's card bar.
#pragma once

#include <memory>

#include "core/render/sprite.h"

class TAnimatedSprite;
class TSceneContainer;
class TSound;
class TTexture;
class TXmlNode;

class TSceneElement : public TSprite {
 public:
  // Search modes.
  enum : int { kByImage = 0, kByDescription = 1 };

  static std::shared_ptr<TSceneElement> Create(int sceneNumber, const TXmlNode& node,
                                               const std::shared_ptr<TSceneContainer>& container);
  ~TSceneElement() override;

  void Load(int sceneNumber, const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container);
  // Visible again, not selected.
  void Reset();
  // The image card for mode 0, the description card for mode 1, else null.
  std::shared_ptr<TTexture> GetCardTexture() const;
  void BuildDescriptionCard();
  std::shared_ptr<TSceneElement> GetShared() {
    return std::static_pointer_cast<TSceneElement>(shared_from_this());
  }

  const TString& GetId() const { return mId; }
  bool IsSelected() const { return mSelected; }
  void SetSelected(bool selected) { mSelected = selected; }
  int GetSearchMode() const { return mSearchMode; }
  void SetSearchMode(int mode) { mSearchMode = mode; }
  bool IsEndElement() const { return mEndElement; }
  bool IsHard() const { return mHard; }
  bool IsSilhouette() const { return mSilhouette; }
  bool HasImageCard() const { return mHasImageCard; }
  bool HasDescriptionCard() const { return mHasDescriptionCard; }
  std::shared_ptr<TSceneContainer> GetContainer() const { return mContainer.lock(); }
  // The font size the description was fitted at (0 before the first card).
  int GetDescriptionSize() const { return mDescriptionSize; }

  // Smallest size the description shrinks to.
  static constexpr int kMinDescriptionSize = 6;

 private:
  TSceneElement();

  bool mSelected = false;
  int mSearchMode = kByImage;
  // The container owns the element; a weak link back keeps the two from holding each other.
  std::weak_ptr<TSceneContainer> mContainer;
  int mSceneNumber = 0;
  TString mId;
  bool mHasImageCard = false;
  bool mHasDescriptionCard = false;
  bool mHard = false;
  bool mSilhouette = false;
  bool mEndElement = false;
  int mDescriptionSize = 0;
  std::shared_ptr<TTexture> mImageCard;
  std::shared_ptr<TTexture> mDescriptionCard;
  std::shared_ptr<TAnimatedSprite> mAnimation;
};

class TSceneElementPlaque {
 public:
  static constexpr float kRestY = 710;

  static std::shared_ptr<TSceneElementPlaque> Create(const std::shared_ptr<TSceneElement>& element, int index,
                                                     bool riseSound,
                                                     const std::shared_ptr<TTexture>& overrideTexture);
  virtual ~TSceneElementPlaque() = default;

  const std::shared_ptr<TSceneElement>& GetElement() const { return mElement; }
  // The override texture, else the element's card.
  std::shared_ptr<TTexture> GetCardPicture() const;

  bool mSway = false;
  bool mLeaving = false;
  bool mGone = false;
  int mIndex = 0;
  float mX = 0;
  float mTargetX = 0;
  float mY = 0;
  float mRestY = kRestY;
  float mSpeed = 0;
  float mAngle = 0;
  bool mRiseSound = false;
  std::shared_ptr<TSound> mCardSound;
  std::shared_ptr<TTexture> mOverrideTexture;

 private:
  TSceneElementPlaque(const std::shared_ptr<TSceneElement>& element, int index, bool riseSound,
                      const std::shared_ptr<TTexture>& overrideTexture);

  std::shared_ptr<TSceneElement> mElement;
};

/*
 * Loads one findable object from its XML node and prepares the cards that ask for it. Load places
 * the sprite, chooses the cards from "search_by", builds the description card if wanted, and
 * enters the element in its scene when it has a card. The search mode set later decides which card
 * GetCardTexture hands out, and a plaque in the card bar shows that card unless it was given a
 * picture of its own.
 */
#include "game/scenes/sceneelement.h"

#include "core/audio/sound.h"
#include "core/platform/platform.h"
#include "core/platform/stringtable.h"
#include "core/platform/xml.h"
#include "core/render/animatedtexture.h"
#include "core/render/sprites/animatedsprite.h"
#include "core/render/textlayout.h"
#include "core/render/texture.h"
#include "game/scenes/scene.h"
#include "game/scenes/scenecontainer.h"
#include "game/scenes/sceneui.h"

namespace {

constexpr int kDescriptionSize = 20;
constexpr int kDescriptionMargin = 14;
const TColor kDescriptionColor(0.2f, 0.2f, 0.2f, 1);

}  // namespace

TString SceneString(const TString& label) {
  TPlatform* platform = GetPlatform();
  TStringTable* table = platform ? platform->GetStringTable() : nullptr;
  // Without a platform or a string table the caller still gets a text it can draw.
  return table ? table->GetString(label) : TString("#####");
}

// ---- The element ----

TSceneElement::TSceneElement() : TSprite(0) {}

TSceneElement::~TSceneElement() = default;

std::shared_ptr<TSceneElement> TSceneElement::Create(int sceneNumber, const TXmlNode& node,
                                                     const std::shared_ptr<TSceneContainer>& container) {
  std::shared_ptr<TSceneElement> element(new TSceneElement());
  // Load runs only after the shared pointer exists, because it may call GetShared, and
  // shared_from_this needs an owner.
  element->Load(sceneNumber, node, container);
  return element;
}

void TSceneElement::Load(int sceneNumber, const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container) {
  mContainer = container;
  mSceneNumber = sceneNumber;
  mVisible = true;
  mSelected = false;
  float x = node.GetAttribute("xpos").ToFloat();
  float y = node.GetAttribute("ypos").ToFloat();
  mHard = node.GetAttribute("difficulty") == TString("hard");
  mSilhouette = node.GetAttribute("image_type") == TString("silhouette");
  mId = node.GetAttribute("id");
  SetTexture(TTexture::Get(TString::Format("scenes/%d/%s", sceneNumber, mId.CStr())));
  // "xpos"/"ypos" are the picture's top-left in scene pixels; the sprite sits at its centre,
  // relative to the container.
  if (mTexture) {
    // Needs the still picture set just above; without a texture the position stays at the corner.
    x += static_cast<float>(mTexture->GetWidth()) / 2;
    y += static_cast<float>(mTexture->GetHeight()) / 2;
  }
  // With "xpos" 100, a picture 60 wide and a container at x 50, the sprite ends at 100 + 30 - 50 =
  // 80.
  if (container) {
    x -= container->mSpec.mTransform.m[2][0];
    y -= container->mSpec.mTransform.m[2][1];
  }
  SetSpritePosition(*this, x, y);
  mSpec.mTransform.m[2][2] = 1;
  mEndElement = node.GetAttribute("end_element") == TString("true");
  TString searchBy = node.GetAttribute("search_by");
  // An end element gets an image card whatever "search_by" says.
  mHasImageCard = searchBy == TString("image") || searchBy == TString("both") || mEndElement;
  mHasDescriptionCard = searchBy == TString("description") || searchBy == TString("both");
  if (mHasImageCard) mImageCard = TTexture::Get(TString::Format("scenes/cards/%s", mId.CStr()));
  if (mHasDescriptionCard) BuildDescriptionCard();
  // An element without a card can't be asked for, so it stays out of the scene's list and is only
  // drawn.
  if (mHasImageCard || mHasDescriptionCard) {
    if (std::shared_ptr<TScene> scene = TScene::Find(sceneNumber)) scene->AddElement(GetShared());
  }
  if (node.GetAttribute("anim") == TString("true")) {
    std::shared_ptr<TAnimatedTexture> anim =
        TAnimatedTexture::Get(TString::Format("scenes/%d/%s", sceneNumber, mId.CStr()), TString(), TString());
    // If no animation is found, the still picture stays. The position was worked out from the
    // still picture and is not corrected for the animated one.
    if (anim) {
      mAnimation = TAnimatedSprite::Create(0);
      mAnimation->SetTexture(anim);
      mAnimation->Play("DoAnim");
      SetTexture(anim);
    }
  }
}

// The search mode and the cards stay as they are.
void TSceneElement::Reset() {
  SetVisible(true);
  mSelected = false;
}

std::shared_ptr<TTexture> TSceneElement::GetCardTexture() const {
  // The mode is not checked against the cards the element has: a mode whose card was never made
  // gives null.
  if (mSearchMode == kByImage) return mImageCard;
  if (mSearchMode == kByDescription) return mDescriptionCard;
  return nullptr;
}

void TSceneElement::BuildDescriptionCard() {
  std::shared_ptr<TTexture> background = TTexture::Get("sceneui/plaque_background");
  if (!background) {
    mDescriptionCard.reset();
    return;
  }
  int w = background->GetWidth();
  int h = background->GetHeight();
  std::shared_ptr<TTexture> card = TTexture::Create(w, h, true);
  if (!card) return;
  // The text is written on a copy, which leaves the shared background clean for the next element's
  // card.
  background->CopyRect(0, 0, nullptr, card.get());
  TTextLayout* layout = TTextLayout::Create(SceneString(mId), w - kDescriptionMargin, h - kDescriptionMargin,
                                            TTextLayout::kCenterX | TTextLayout::kCenterY, "fonts/komika.mvec",
                                            kDescriptionSize, kDescriptionColor);
  // Layouts are raw pointers here, so each one created must be passed to TTextLayout::Delete
  // before the method ends.
  if (!layout) return;
  // Only the width is fitted, and a word is never broken inside: the widest word, each on a line of
  // its own in an unbounded layout, must fit too. A text that can't fit stops at the smallest size.
  TString words = SceneString(mId);
  // "old red lamp" becomes three lines, and the width of that block is the width of its widest
  // word.
  words.Replace(" ", "\n", TString::kAll);
  TTextLayout* probe = TTextLayout::Create(words, 4096, 4096, 0, "fonts/komika.mvec", kDescriptionSize,
                                           kDescriptionColor);
  int size = kDescriptionSize;
  for (;;) {
    TRect bounds;
    layout->GetBounds(bounds, 1);
    // Without a probe the second width test just repeats the first.
    TRect widest = bounds;
    if (probe) probe->GetBounds(widest, 1);
    // For a card 200 wide both widths must be below 179. The height is measured but not tested.
    bool fits = bounds.right - bounds.left < w - 21 && widest.right - widest.left < w - 21;
    // Tested before the size is lowered, so the size never drops below 6: from 20 down to 6 that
    // is at most 15 measurings.
    if (fits || size <= kMinDescriptionSize) break;
    --size;
    // Both layouts must change together, or the two widths would belong to different sizes.
    layout->SetFontSize(size);
    if (probe) probe->SetFontSize(size);
  }
  if (probe) TTextLayout::Delete(probe);
  mDescriptionSize = size;
  DrawTextInRect(layout, TRect(7, 0, w - kDescriptionMargin, h - kDescriptionMargin), 1, 0, 1, card);
  TTextLayout::Delete(layout);
  mDescriptionCard = card;
}

// ---- The card ----

std::shared_ptr<TSceneElementPlaque> TSceneElementPlaque::Create(const std::shared_ptr<TSceneElement>& element,
                                                                 int index, bool riseSound,
                                                                 const std::shared_ptr<TTexture>& overrideTexture) {
  return std::shared_ptr<TSceneElementPlaque>(new TSceneElementPlaque(element, index, riseSound, overrideTexture));
}

// Cards start staggered below their rest height of 710: index 0 at 829, index 2 at 859.
TSceneElementPlaque::TSceneElementPlaque(const std::shared_ptr<TSceneElement>& element, int index, bool riseSound,
                                         const std::shared_ptr<TTexture>& overrideTexture)
    : mIndex(index),
      mY(829 + 15 * static_cast<float>(index)),
      mRiseSound(riseSound),
      mOverrideTexture(overrideTexture),
      mElement(element) {
  mCardSound = TSound::Get("audio/sfx/efx_scene_card_up", true, 1000);
}

std::shared_ptr<TTexture> TSceneElementPlaque::GetCardPicture() const {
  // The element's card is looked up at each call, so a change of search mode shows at once. An
  // override also works without an element.
  if (mOverrideTexture) return mOverrideTexture;
  return mElement ? mElement->GetCardTexture() : nullptr;
}

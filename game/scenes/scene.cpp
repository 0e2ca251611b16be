#include "game/scenes/scene.h"

#include <algorithm>
#include <set>

#include "core/audio/sound.h"
#include "core/particles/fxsprite.h"
#include "core/platform/config.h"
#include "core/platform/gamestate.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/render/sprites/assetmap.h"
#include "core/render/textlayout.h"
#include "core/render/texture.h"
#include "game/core/settings.h"
#include "game/scenes/sceneanims.h"
#include "game/scenes/scenecontainer.h"
#include "game/scenes/sceneelement.h"

namespace {

// The scenes being loaded or played; TrimCache keeps it to one. The game empties it: the viewer as
// it goes, the settings object as it goes, the main loop at its end. It is never destroyed with the
// program's statics, so no scene goes (and no game logic runs) during static destruction.
std::vector<std::shared_ptr<TScene>>& Cache() {
  static auto* cache = new std::vector<std::shared_ptr<TScene>>();
  return *cache;
}

struct TSceneSound {
  const char* name;
  bool inMemory;
  int group;
};
const TSceneSound kSounds[] = {
    {"audio/sfx/efx_character_found", true, 1000},   {"audio/sfx/efx_scene_click", true, 1000},
    {"audio/sfx/efx_mm_new_message", true, 1000},    {"audio/music/lf_mus_sting_04_award", false, 1001},
    {"audio/sfx/efx_distracter_stop", true, 1000},   {"audio/sfx/efx_scene_chapterelement", true, 1000},
    {"audio/sfx/efx_scene_clockfound", true, 1000},  {"audio/sfx/efx_scene_extra", true, 1000},
    {"audio/sfx/efx_scene_gabyfound", true, 1000},   {"audio/sfx/efx_scene_starfound", true, 1000},
};

}  // namespace

// ---- The cache ----

std::shared_ptr<TScene> TScene::Find(int sceneNumber) {
  for (const std::shared_ptr<TScene>& scene : Cache())
    if (scene->GetSceneNumber() == sceneNumber) return scene;
  return nullptr;
}

std::shared_ptr<TScene> TScene::Get(int sceneNumber) {
  if (std::shared_ptr<TScene> found = Find(sceneNumber)) return found;
  auto scene = std::make_shared<TScene>(sceneNumber);
  Cache().push_back(scene);
  return scene;
}

void TScene::ClearCache() {
  // Scenes go after the cache is empty: their destructors may look at it.
  std::vector<std::shared_ptr<TScene>> going;
  going.swap(Cache());
  going.clear();
}

void TScene::TrimCache(int sceneNumber) {
  std::shared_ptr<TScene> keep = Get(sceneNumber);
  ClearCache();
  Cache().push_back(keep);
}

// ---- Construction and loading ----

TScene::TScene(int sceneNumber) : TSprite(0), mSceneNumber(sceneNumber) {
  if (TPlatform* platform = GetPlatform()) {
    mRestoreTask = new TRestoreTask(this);
    platform->AddRestoreTask(mRestoreTask);
  }
}

TScene::~TScene() {
  if (TPlatform* platform = GetPlatform(); platform && mRestoreTask) {
    platform->RemoveRestoreTask(mRestoreTask);
    delete mRestoreTask;
  }
  mFoundAnims.clear();
  mMessages.clear();
}

void TScene::RecordResults() {
  // Only a play of this scene by the player still current records, and only for this level. The
  // scene time and hints go to the bus for the puzzle; the level's points wait for its end.
  if (!mPlayed || mLoadFailed || mResultsRecorded) return;
  TSettings* settings = TSettings::Get();
  if (!settings || settings->GetCurrentUser() != mPlayedBy) return;
  mResultsRecorded = true;
  if (TGameState* bus = TGameState::Get()) {
    bus->SetState("lastSceneTime", static_cast<int>(mSceneTime / 1000));
    bus->SetState("lastSceneHintsUsed", mHintsUsed);
  }
}

void TScene::LoadStep() {
  if (mLoaded) return;
  if (mLoadProgress == 0) {
    LoadFirstStep();
    return;
  }
  TString name;
  TXmlNode* child = nullptr;
  if (mSceneNode && mSceneNode->NextChild(name, child)) {
    if (name == TString("container")) {
      std::shared_ptr<TSceneContainer> container = TSceneContainer::Create(mSceneNumber, *child);
      mContainers.push_back(container);
      AddChild(container);
    }
    ++mChildrenTaken;
    // Every child counts: a scene without containers still gets to its last step.
    mLoadProgress = 0.1f + 0.85f * static_cast<float>(mChildrenTaken) / static_cast<float>(mContainerCount);
    return;
  }
  FinishLoading();
}

void TScene::LoadFirstStep() {
  // Only this scene stays cached (TrimCache for the scene at hand, even one made outside the cache).
  std::shared_ptr<TScene> self = std::static_pointer_cast<TScene>(shared_from_this());
  ClearCache();
  Cache().push_back(self);
  TString path = TString::Format("scenes/%d/scene.xml", mSceneNumber);
  mDocument = std::make_unique<TXmlNode>();
  bool read = mDocument->Load(path);
  mSceneNode = read ? mDocument->FindChild("scene") : nullptr;
  LogLoadTime("scene file read");
  if (!mSceneNode) {
    Log(read ? "Scene: %s has no scene element" : "Scene: can't read %s", path.CStr());
    mLoadFailed = true;
    mLoadProgress = 1;
    mLoaded = true;
    return;
  }
  mLoadProgress = 0.1f;
  mChildrenTaken = 0;
  // The count of every child, containers or not, is the measure of the steps to come.
  mContainerCount = 0;
  mSceneNode->BeginChildren();
  TString name;
  TXmlNode* child = nullptr;
  while (mSceneNode->NextChild(name, child)) ++mContainerCount;
  mSceneNode->BeginChildren();
  // Every scene has these sounds: the decoded ones are kept for the next level's load.
  TAssetMap* kept = TSettings::Get() ? TSettings::Get()->GetAssetMap() : nullptr;
  for (size_t i = 0; i < mSounds.size(); ++i) {
    mSounds[i] = TSound::Get(kSounds[i].name, kSounds[i].inMemory, kSounds[i].group);
    TString key = TString("scene:") + kSounds[i].name;
    if (kept && mSounds[i] && kSounds[i].inMemory && !kept->HasAsset(key)) kept->AddAsset(key, mSounds[i]);
  }
  mStarCounter = 0;
}

void TScene::FinishLoading() {
  // A saved play names its finds by id: two elements with one id would lose a find on resume.
  std::set<TString> ids;
  for (const std::shared_ptr<TSceneElement>& element : mAllElements) {
    if (ids.insert(element->GetId()).second) continue;
    Log("Scene %d: two elements have the id \"%s\"; the scene is refused", mSceneNumber, element->GetId().CStr());
    mLoadFailed = true;
    break;
  }
  mLoadProgress = 1;
  mCountdownPicture = TTexture::Get("sceneui/distracter_timeout");
  mMessagePicture = TTexture::Get("sceneui/message");
  mPlaquePicture = TTexture::Get("sceneui/plaque_background");
  mLoaded = true;
}

// The scene-clear picture is made once the scene has been on screen (or when its end comes
// first), not while the level loads.
void TScene::BuildTransitionPicture() {
  mTransitionBuilt = true;
  std::shared_ptr<TTexture> background = TTexture::Get("backgrounds/scene_transition");
  if (!background) {
    mTransitionPicture.reset();
    return;
  }
  std::shared_ptr<TTexture> picture =
      TTexture::Create(background->GetWidth(), background->GetHeight(), background->HasAlpha());
  if (!picture) return;
  background->CopyRect(0, 0, nullptr, picture.get());
  // White letters in a dark rim: readable on the bright burst behind them.
  TTextLayout* layout = TTextLayout::Create(SceneString("scene_clear"), 575, 310,
                                            TTextLayout::kCenterX | TTextLayout::kCenterY, "fonts/komika.mvec", 150,
                                            TColor(0.24f, 0.06f, 0.3f, 1));
  if (layout) {
    constexpr int kRim = 4;
    for (int dx = -kRim; dx <= kRim; dx += kRim)
      for (int dy = -kRim; dy <= kRim; dy += kRim)
        if (dx != 0 || dy != 0) DrawTextInRect(layout, TRect(223 + dx, 170 + dy, 798 + dx, 480 + dy), 1, 0, 1, picture);
    layout->SetColor(TColor(1, 1, 1, 1));
    DrawTextInRect(layout, TRect(223, 170, 798, 480), 1, 0, 1, picture);
    TTextLayout::Delete(layout);
  }
  mTransitionPicture = picture;
}

void TScene::OnRestore() {
  for (const std::shared_ptr<TSceneContainer>& container : mContainers) container->RefreshCache(nullptr);
  RebuildDescriptionCards();
  for (const std::shared_ptr<TSceneMessage>& message : mMessages) message->Build();
  if (mTransitionBuilt) BuildTransitionPicture();
}

// ---- Registration ----

void TScene::AddElement(const std::shared_ptr<TSceneElement>& element) {
  mAllElements.push_back(element);
  int base = element->IsHard() ? 3 : 0;
  if (element->HasImageCard()) mCategories[base + (element->IsSilhouette() ? 2 : 0)].push_back(element);
  if (element->HasDescriptionCard()) mCategories[base + 1].push_back(element);
  if (element->IsEndElement()) {
    element->SetSearchMode(TSceneElement::kByImage);
    mEndElements.push_back(element);
  }
}

bool TScene::CanHoldStar(int n) {
  if (n >= 0 && n < kStarSlots) return true;
  if (!mLoggedExtraStar) Log("Scene %d: more than %d stars; the rest are left out", mSceneNumber, kStarSlots);
  mLoggedExtraStar = true;
  return false;
}

void TScene::SetStar(const std::shared_ptr<TSprite>& sprite, int n) {
  if (n >= 0 && n < kStarSlots) mStars[static_cast<size_t>(n)] = sprite;
}

void TScene::PlaySound(const std::shared_ptr<TSound>& sound) {
  if (sound) sound->Play(false);
}

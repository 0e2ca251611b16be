// The play state of a scene: composing the search list, presses, the scene step, the distracter
// stop, the end of the scene and the saved text of a scene in progress.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>

#include "core/audio/sound.h"
#include "core/particles/fxsprite.h"
#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/stringtable.h"
#include "core/script/gamestatescript.h"
#include "game/core/settings.h"
#include "game/scenes/scene.h"
#include "game/scenes/sceneanims.h"
#include "game/scenes/sceneeffect.h"
#include "game/scenes/scenecontainer.h"
#include "game/scenes/sceneelement.h"
#include "game/scenes/scenehost.h"
#include "game/scenes/searchlesson.h"

namespace {

// Counted in scene steps of 10 ms: 6000 steps hold the distracters for 60 seconds, 1500 freeze the
// scene time for 15 seconds, and 300 make a window of 3 seconds.
constexpr int kDistracterSteps = 6000;
constexpr int kClockFreezeSteps = 1500;
constexpr uint32_t kQuickFindSteps = 300;
constexpr size_t kFindTimesKept = 5;
// Messages are stacked by these two numbers: the first aims at y 61, the second at 61 + 122 = 183,
// the third at 305.
constexpr int kMessageSlot = 122;
constexpr int kMessageTop = 61;
// The search mode by composition column: columns 1 and 4 use mode 1, the others mode 0.
// SavedPlayProblem accepts just these two values, so a new mode must be admitted there too, or
// saved plays holding it are refused.
const int kColumnMode[6] = {0, 1, 0, 0, 1, 0};

TSettings* Settings() { return TSettings::Get(); }

// Where the item is on the screen: its position through every parent's transform.
TVec2 ScreenPosition(const std::shared_ptr<TSprite>& item) {
  // Composes from the item outwards, so each parent's transform applies to what is below it; the
  // translation is then read from the third row of the matrix.
  TDrawSpec spec = item->mSpec;
  for (TSprite* parent = item->GetParent(); parent; parent = parent->GetParent()) spec = spec.Compose(parent->mSpec);
  return TVec2(spec.mTransform.m[2][0], spec.mTransform.m[2][1]);
}

// The item's container transform, for hit tests.
TDrawSpec ParentSpec(const std::shared_ptr<TSprite>& item) {
  // Just the direct parent counts here, and an item without a parent is tested against the
  // identity.
  TSprite* parent = item->GetParent();
  return parent ? parent->mSpec : IdentitySpec();
}

// Accepts a null item, because the slot of a found star, chapter element or main character is
// reset to null. Hidden items can't be hit, which keeps a found power-up or clock from being found
// twice.
bool Hits(const std::shared_ptr<TSprite>& item, int x, int y, int threshold) {
  return item && item->IsVisible() && item->HitTest(x, y, ParentSpec(item), threshold, 0);
}

// The container is told after the visibility has changed, so that its refresh sees the new state.
// An item whose parent is no scene container, or that has no parent, is simply hidden.
void HideAndNotify(const std::shared_ptr<TSprite>& item) {
  item->SetVisible(false);
  if (auto* container = dynamic_cast<TSceneContainer*>(item->GetParent())) {
    container->OnContentChanged();
    container->RefreshCache(item);
  }
}

// The done flag is read here but not set, so the script text runs again on later calls until the
// tutorial is marked done elsewhere. Without settings nothing runs.
void EnableTutorialOnce(int id, const char* text) {
  TSettings* settings = Settings();
  if (settings && !settings->IsTutorialDone(id)) RunWindowSystemText(text);
}

// One field of a saved text: a decimal integer, nothing else.
bool ParseInt(const TString& field, long long& out) {
  // Leaves out untouched on failure. An empty field is refused first, since strtoll would return 0
  // for it without setting an error.
  const char* text = field.CStr();
  if (*text == 0) return false;
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(text, &end, 10);
  // The range spans both int and unsigned 32-bit values, because hint counts and scene times pass
  // through the same parser. Text left after the digits, as in "12x", refuses the field.
  if (errno != 0 || *end != 0 || value < INT_MIN || value > UINT_MAX) return false;
  // strtoll skips leading blanks and takes a plus sign, so " 5" and "+5" get this far and are
  // refused by their first character.
  if (!(text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))) return false;
  out = value;
  return true;
}

}  // namespace

// ---- Setting up a play ----

void TScene::SetupElements(bool all) {
  // The reset must come first: ComposeSearchList appends to mSearchList without clearing it, and
  // PickRandomElement passes over elements that are selected or hidden.
  ResetPlayState();
  ComposeSearchList(all);
}

// Common start of a fresh play and a restored one. Stars, the chapter element and the main
// character are left as they are; what is made visible again here are the power-ups and clocks,
// which a find merely hides.
void TScene::ResetPlayState() {
  mSearchList.clear();
  mFoundList.clear();
  mEndPhase = false;
  mSceneTime = 0;
  mHintsUsed = 0;
  mEndCounter = 0;
  mDistracterCountdown = 0;
  mFreeze = 0;
  mFindTimes.clear();
  mResultsRecorded = false;
  TSettings* settings = Settings();
  // The stored power-ups start from the stars found in this scene; TestSpecialItems adds one for
  // each further star.
  if (settings) settings->SetStoredPowerups(settings->GetStarsFound(mSceneNumber));
  for (const std::shared_ptr<TSprite>& sprite : mPowerups) sprite->SetVisible(true);
  for (const std::shared_ptr<TSprite>& sprite : mClocks) sprite->SetVisible(true);
  DropSpriteLists();
  mGossipTexts.clear();
  // Up to the first missing label, asked without the table's missing-label log line.
  TPlatform* platform = GetPlatform();
  TStringTable* table = platform ? platform->GetStringTable() : nullptr;
  // Labels count from 1, so scene 4 asks for gossip_4_1, gossip_4_2 and so on, and a gap in the
  // numbers cuts off the later texts. Without a string table the loop doesn't run.
  for (int i = 1; table; ++i) {
    TString label = TString::Format("gossip_%d_%d", mSceneNumber, i);
    if (!table->Has(label)) break;
    mGossipTexts.push_back(table->GetString(label));
  }
  for (const std::shared_ptr<TSceneElement>& element : mAllElements) element->Reset();
  for (const std::shared_ptr<TSceneContainer>& container : mContainers) container->Reset();
}

// The animated copies and message roots are also children in the sprite tree, which would keep
// them if just the lists were cleared. So each is taken from its parent first; one without a
// parent has already left the tree.
void TScene::DropSpriteLists() {
  for (const std::shared_ptr<TSceneFoundAnim>& anim : mFoundAnims) {
    if (TSprite* parent = anim->GetCopy()->GetParent()) parent->RemoveChild(anim->GetCopy());
  }
  mFoundAnims.clear();
  for (const std::shared_ptr<TSceneMessage>& message : mMessages) {
    if (TSprite* parent = message->GetRoot()->GetParent()) parent->RemoveChild(message->GetRoot());
  }
  mMessages.clear();
  mStarTransition.reset();
}


// Null without settings, without a lesson for this level, or once the lesson is done. A non-null
// result therefore promises that Settings() and SearchLessonOfLevel(mSceneNumber) are non-null
// too, which ComposeSearchList and MarkFound rely on.
const char* TScene::LessonElementId() const {
  TSettings* settings = Settings();
  const TSearchLesson* lesson = SearchLessonOfLevel(mSceneNumber);
  if (!settings || !lesson || (settings->*lesson->isDone)()) return nullptr;
  return lesson->elementId;
}

// Looks among the visible cards alone: while the lesson's element is further down the search list
// or hidden, there is nothing to wait for and the result is null.
std::shared_ptr<TSceneElement> TScene::PendingTutorialElement() const {
  const char* id = LessonElementId();
  if (!id) return nullptr;
  for (const std::shared_ptr<TSceneElement>& element : GetVisibleSearchElements())
    if (element->GetId() == TString(id) && element->IsVisible()) return element;
  return nullptr;
}

// Uses the same hit threshold as Press, so both agree on whether a point lies on the lesson's
// object; change them together.
bool TScene::HitsPendingTutorialElement(int x, int y) const {
  std::shared_ptr<TSceneElement> element = PendingTutorialElement();
  return element && ElementUnderPress(x, y, mEndPhase ? -1 : 1) == element;
}

// Fills mSearchList in the order the cards show it. The lesson's element goes first, then the
// columns take turns, one random element each: counts of 2, 0, 1, 0, 0, 0 give an element of
// column 0, one of column 2, then another of column 0. With all set, the counts are ignored and
// the turns go on until no column yields an element.
void TScene::ComposeSearchList(bool all) {
  int counts[6] = {0, 0, 0, 0, 0, 0};
  if (TSettings* settings = Settings()) {
    std::map<int, int> composition = settings->GetLevelComposition(mSceneNumber);
    for (int column = 0; column < 6; ++column) {
      auto it = composition.find(column);
      // A column missing from the composition counts as 0, and a negative count is raised to 0 so
      // that it can't lower the total the loop below waits on.
      counts[column] = it == composition.end() ? 0 : std::max(it->second, 0);
    }
  }
  // Placed first so that the lesson's object is on the visible cards from the start. It uses up
  // one of its column's count, keeping the list's length; if that count is 0 it comes on top.
  if (const char* id = LessonElementId()) {
    int column = SearchLessonOfLevel(mSceneNumber)->column;
    for (const std::shared_ptr<TSceneElement>& element : mCategories[static_cast<size_t>(column)]) {
      if (element->GetId() != TString(id)) continue;
      element->SetSelected(true);
      element->SetSearchMode(kColumnMode[column]);
      mSearchList.push_back(element);
      if (counts[column] > 0) --counts[column];
      break;
    }
  }
  if (!all) {
    auto total = [&] {
      int sum = 0;
      for (int c : counts) sum += c;
      return sum;
    };
    while (total() > 0) {
      for (int column = 0; column < 6; ++column) {
        if (counts[column] <= 0) continue;
        // Lowered before the pick, even when the pick finds nothing. Otherwise a column with fewer
        // eligible elements than its count would keep the total above 0 and the loop would not
        // end; the list just comes out shorter.
        --counts[column];
        std::shared_ptr<TSceneElement> element = PickRandomElement(mCategories[static_cast<size_t>(column)]);
        if (!element) continue;
        element->SetSelected(true);
        element->SetSearchMode(kColumnMode[column]);
        mSearchList.push_back(element);
      }
    }
    return;
  }
  // Ends after a full round in which no column gave an element. This relies on SetSelected making
  // a picked element ineligible for the next round.
  for (bool picked = true; picked;) {
    picked = false;
    for (int column = 0; column < 6; ++column) {
      std::shared_ptr<TSceneElement> element = PickRandomElement(mCategories[static_cast<size_t>(column)]);
      if (!element) continue;
      element->SetSelected(true);
      element->SetSearchMode(kColumnMode[column]);
      mSearchList.push_back(element);
      picked = true;
    }
  }
}

// End elements are passed over because they join the list later, when Press opens the end phase.
// The empty case returns null before the modulo, which would otherwise divide by zero.
std::shared_ptr<TSceneElement> TScene::PickRandomElement(const TElementList& list) {
  TElementList eligible;
  for (const std::shared_ptr<TSceneElement>& element : list)
    if (!element->IsSelected() && element->IsVisible() && !element->IsEndElement()) eligible.push_back(element);
  if (eligible.empty()) return nullptr;
  return eligible[PlatformRandom() % eligible.size()];
}

// The cards are the front of mSearchList, so when a found element is erased the next one moves up
// into view. The result is a separate list, which stays valid when mSearchList changes.
TScene::TElementList TScene::GetVisibleSearchElements() const {
  size_t n = std::min(mSearchList.size(), static_cast<size_t>(kVisibleCards));
  return TElementList(mSearchList.begin(), mSearchList.begin() + static_cast<std::ptrdiff_t>(n));
}

// ---- Presses ----

bool TScene::HandleEffectClick(int x, int y) {
  // The first container that takes the click ends the search, so one click sets off at most one
  // effect.
  for (const std::shared_ptr<TSceneContainer>& container : mContainers)
    if (container->HandleClick(TVec2(static_cast<float>(x), static_cast<float>(y)))) return true;
  return false;
}

// Hides the item but leaves the pointer to the caller: star, chapter element and main character
// slots are reset, while power-ups and clocks stay in their lists, where Serialize reads their
// visibility as the found state.
void TScene::FindSpecial(const std::shared_ptr<TSprite>& item, bool particles) {
  StartFoundAnimation(item, particles);
  HideAndNotify(item);
}

// Tests the kinds in a fixed order and returns at the first hit, so a press finds at most one item
// even where several overlap. Each branch calls AfterFind last, once its own changes are made, so
// that the save includes them.
bool TScene::TestSpecialItems(int x, int y) {
  TSettings* settings = Settings();
  TSceneHost* host = GetSceneHost();
  if (Hits(mChapterElement, x, y, 1)) {
    std::shared_ptr<TSprite> item = mChapterElement;
    if (settings) settings->OnChapterElementFound();
    FindSpecial(item, true);
    PlaySound(mSounds[kSoundChapterElement]);
    int level = settings ? settings->GetCurrentLevel() : mSceneNumber;
    if (host) {
      // Eight levels in a row share a picture: level 8 gives 7 / 8 + 1 = 1 and level 9 gives 8 / 8
      // + 1 = 2.
      host->PresentItem(item, ScreenPosition(item), TVec2(844, 720),
                        TString::Format("chapterelement%d", (level - 1) / 8 + 1), 0, "found_chapterelement");
      host->ShowChildWindow("chapterelementfound");
    }
    mChapterElement.reset();
    EnableTutorialOnce(11, "EnableTutorial('kSpecialElementsTut', true)");
    if (host) host->AfterFind();
    return true;
  }
  for (int n = 0; n < kStarSlots; ++n) {
    std::shared_ptr<TSprite> item = mStars[static_cast<size_t>(n)];
    if (!Hits(item, x, y, -1)) continue;
    FindSpecial(item, false);
    PlaySound(mSounds[kSoundStar]);
    // Read before SetStarFound below, so it counts the earlier stars: the first flies to y 655,
    // the second to 675, the third to 695. Read afterwards, each would land one place too low.
    int found = settings ? settings->GetStarsFound(mSceneNumber) : 0;
    if (host) host->PresentItem(item, ScreenPosition(item), TVec2(174, 655 + 20 * static_cast<float>(found)), "star_scene", 0, "bonus");
    mStars[static_cast<size_t>(n)].reset();
    EnableTutorialOnce(4, "EnableTutorial('kStarsTut', true)");
    if (settings) {
      settings->SetStarFound(mSceneNumber, n, true);
      settings->SetStoredPowerups(settings->GetStoredPowerups() + 1);
    }
    if (host) host->AfterFind();
    return true;
  }
  for (const std::shared_ptr<TSprite>& item : mPowerups) {
    if (!Hits(item, x, y, -1)) continue;
    StopDistracters();
    FindSpecial(item, false);
    if (host) host->AfterFind();
    return true;
  }
  for (const std::shared_ptr<TSprite>& item : mClocks) {
    if (!Hits(item, x, y, -1)) continue;
    // Adds to what is left, so a second clock found with 500 steps to go gives 2000 steps.
    mFreeze += kClockFreezeSteps;
    FindSpecial(item, false);
    PlaySound(mSounds[kSoundClock]);
    if (host) host->PresentItem(item, ScreenPosition(item), TVec2(512, 768), "clock_scene", 1, "found_clock");
    EnableTutorialOnce(14, "EnableTutorial('kClocksTut', true)");
    if (host) host->AfterFind();
    return true;
  }
  if (Hits(mMainCharacter, x, y, 1)) {
    std::shared_ptr<TSprite> item = mMainCharacter;
    if (settings) settings->OnMainCharacterFound();
    FindSpecial(item, true);
    PlaySound(mSounds[kSoundMainCharacter]);
    if (host) {
      host->PresentItem(item, ScreenPosition(item), TVec2(844, 660), "maincharacter", 0, "found_maincharacter");
      host->ShowChildWindow("gabyfound");
    }
    mMainCharacter.reset();
    EnableTutorialOnce(11, "EnableTutorial('kSpecialElementsTut', true)");
    if (host) host->AfterFind();
    return true;
  }
  return false;
}

// Tells which element of the visible cards a press reaches, or null. A solid picture that is no
// card element blocks what lies behind it, but a press area met above it still counts: a press at
// the see-through edge of a listed key lying on a solid table gives the key, while one on the bare
// table gives null.
std::shared_ptr<TSceneElement> TScene::ElementUnderPress(int x, int y, int threshold) const {
  TElementList shown = GetVisibleSearchElements();
  // Matches by address, as the walk meets plain sprites; null means the sprite is not on the
  // visible cards.
  auto shownElement = [&](const std::shared_ptr<TSprite>& sprite) -> std::shared_ptr<TSceneElement> {
    for (const std::shared_ptr<TSceneElement>& element : shown)
      if (element.get() == sprite.get()) return element;
    return nullptr;
  };
  // The topmost shown element whose press area holds the point, above every solid picture so far,
  // and what the first solid picture decided.
  std::shared_ptr<TSceneElement> area;
  std::shared_ptr<TSceneElement> decided;
  auto decides = [&](const std::shared_ptr<TSprite>& sprite, const TDrawSpec& parent) {
    std::shared_ptr<TSceneElement> element = shownElement(sprite);
    // A listed element's own solid pixel wins over a press area found above it, so a thin object's
    // generous area doesn't take presses from the object plainly seen there.
    if (sprite->AlphaAt(x, y, parent) > kSceneSolidAlpha) {
      decided = element ? element : area;
      return true;
    }
    // The first area met is the topmost one, so later ones don't replace it. The walk goes on,
    // since a solid listed element may still lie below.
    if (element && !area && element->HitTest(x, y, parent, threshold, 0)) area = element;
    return false;
  };
  // A sprite's pictures from the top down, as they are drawn: its children in front, itself, its
  // children behind, each list from its last; true once a picture decided.
  std::function<bool(const std::shared_ptr<TSprite>&, const TDrawSpec&)> walk = [&](const std::shared_ptr<TSprite>& sprite,
                                                                                   const TDrawSpec& parent) {
    // A hidden sprite hides its whole subtree. Children get the composed transform, while the
    // sprite's own tests are given its parent's, just as Hits passes ParentSpec.
    if (!sprite->IsVisible()) return false;
    TDrawSpec spec = sprite->mSpec.Compose(parent);
    const std::list<std::shared_ptr<TSprite>>& children = sprite->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if ((*it)->GetLayer() >= 0 && walk(*it, spec)) return true;
    if (sprite->GetTexture() && decides(sprite, parent)) return true;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if ((*it)->GetLayer() < 0 && walk(*it, spec)) return true;
    return false;
  };
  // The containers from the last drawn, each with what its effect draws over its children.
  const TVec2 point(static_cast<float>(x), static_cast<float>(y));
  for (auto it = mContainers.rbegin(); it != mContainers.rend(); ++it) {
    const std::shared_ptr<TSceneEffect>& effect = (*it)->GetEffect();
    // Where the effect covers the point, this container's pictures and those of the containers
    // below are out of reach; what remains is an area found in a container above.
    if (effect && effect->CoversAt(point)) return area;
    if (walk(*it, IdentitySpec())) return decided;
  }
  return area;
}

// Special items come before the cards. After them the press is a find, another card's object
// during a lesson, or a miss, and each outcome has its own result for the caller.
TScenePress TScene::Press(int x, int y) {
  // An open search lesson (tutorial mode) waits for its object alone; before it opens, or once its
  // object is found, every press counts.
  TSettings* settings = Settings();
  std::shared_ptr<TSceneElement> lesson = settings && settings->IsTutorialOn() ? PendingTutorialElement() : nullptr;
  if (!lesson && TestSpecialItems(x, y)) return {TPressOn::kSpecialItem, nullptr};
  TSceneHost* host = GetSceneHost();
  std::shared_ptr<TSceneElement> found = ElementUnderPress(x, y, mEndPhase ? -1 : 1);
  // Another object on the cards is no wrong click: the lesson shows its own again.
  if (found && lesson && found != lesson) return {TPressOn::kOtherObject, nullptr};
  // This holds during a lesson too: a press that reaches no card element is registered as a miss.
  if (!found) {
    PlaySound(mSounds[kSoundClick]);
    if (host) host->RegisterMiss();
    return {};
  }
  // Takes the element off the list first; the size checks below count what is left after this
  // find.
  MarkFound(found, true);
  if (!mEndPhase) {
    // Half of the finds, on average, show a text while there are some left. A shown text is
    // erased, so it doesn't return in this play.
    if (PlatformRandom() % 100 < 50 && !mGossipTexts.empty()) {
      size_t index = PlatformRandom() % mGossipTexts.size();
      TString text = mGossipTexts[index];
      mGossipTexts.erase(mGossipTexts.begin() + static_cast<std::ptrdiff_t>(index));
      // The icon's id is the element's id without its first three characters: "abc12" gives "12",
      // and an id of three characters or fewer gives an empty one.
      ShowGossip(found->GetId().Length() > 3 ? found->GetId().Substr(3) : TString(), text);
    }
    uint32_t now = SceneStepCount();
    // The newest find is in front, so index 2 is the third latest and index 4 the fifth latest. At
    // step 1000 medal 7 needs the third latest find later than step 700, and medal 8 the fifth
    // latest. Finds of the end phase are not timed.
    mFindTimes.push_front(now);
    while (mFindTimes.size() > kFindTimesKept) mFindTimes.pop_back();
    if (settings && mFindTimes.size() >= 3 && now - kQuickFindSteps < mFindTimes[2]) settings->AwardMedal(7, true);
    if (settings && mFindTimes.size() >= 5 && now - kQuickFindSteps < mFindTimes[4]) settings->AwardMedal(8, true);
  }
  PlaySound(mSounds[kSoundFound]);
  if (settings && (mSearchList.size() == 4 || mSearchList.size() == 1)) settings->EnableLevelTutorial();
  // The last regular find opens the end phase within the same press, so Update doesn't meet the
  // empty list and start the transition early. mEndPhase keeps this from running again once the
  // end elements are found; a scene without end elements goes straight to the transition.
  if (mSearchList.empty() && !mEndElements.empty() && !mEndPhase) {
    if (host) host->PrepareEndPhase();
    for (const std::shared_ptr<TSceneElement>& element : mEndElements) {
      element->SetSelected(true);
      mSearchList.push_back(element);
    }
    mEndPhase = true;
    RunWindowSystemText("DoModal('scripts/sceneend.lua')");
    if (host) host->RebuildCards(2);
    PlaySound(mSounds[kSoundExtra]);
  }
  // Called after the end elements have joined, so a save made here lists them and Restore can tell
  // from them that the end phase has begun.
  if (host) host->AfterFind();
  return {TPressOn::kFind, found};
}

// The root joins the sprite tree to be drawn, while mMessages keeps the message for Update to step
// and place. Update drops it once its root has no parent.
void TScene::ShowGossip(const TString& iconId, const TString& text) {
  auto message = std::make_shared<TSceneMessage>();
  message->Init(iconId, text);
  AddChild(message->GetRoot());
  mMessages.push_back(message);
  PlaySound(mSounds[kSoundMessage]);
}

// Shared by Press and Restore, which passes animate as false. The element need not be on the
// search list, and it is added to mFoundList without a check for duplicates, so the caller has to
// rule those out.
void TScene::MarkFound(const std::shared_ptr<TSceneElement>& element, bool animate) {
  // The lesson's object found (now or in a restored play) completes its lesson, opened or not.
  if (const char* id = LessonElementId(); id && element->GetId() == TString(id)) {
    (Settings()->*SearchLessonOfLevel(mSceneNumber)->setDone)(true);
  }
  auto it = std::find(mSearchList.begin(), mSearchList.end(), element);
  if (it != mSearchList.end()) mSearchList.erase(it);
  mFoundList.push_back(element);
  HideAndNotify(element);
  if (animate) StartFoundAnimation(element, true);
}

// The animation stays in mFoundAnims until it is detached, and Update holds back the end
// transition until that list is empty.
void TScene::StartFoundAnimation(const std::shared_ptr<TSprite>& item, bool particles) {
  mFoundAnims.push_back(std::make_shared<TSceneFoundAnim>(item, this, particles));
}

// The transports' count is zeroed before the effects are suspended, because suspending may raise
// it again. A stop during a stop adds up: with 2500 steps left the countdown becomes 8500, and
// mDistracterStart takes that new length.
void TScene::StopDistracters() {
  if (TSceneHost* host = GetSceneHost()) host->ResetTransportReturns();
  for (const std::shared_ptr<TSceneContainer>& container : mContainers) container->SuspendEffect();
  mDistracterCountdown += kDistracterSteps;
  mDistracterStart = mDistracterCountdown;
  PlaySound(mSounds[kSoundDistracterStop]);
}

// ---- The scene step ----

void TScene::Update() {
  // The first step fixes who plays: the current user is noted once and not replaced if the user
  // changes later.
  if (!mPlayed) {
    mPlayed = true;
    if (TSettings* settings = Settings()) mPlayedBy = settings->GetCurrentUser();
  }
  if (GetGlobalBool("scenelog")) LogCardsIfChanged();
  if (mDrawn && !mTransitionBuilt) BuildTransitionPicture();
  // Animations are stepped before the detached ones are removed, so one that ends in this step no
  // longer delays the end check below.
  for (const std::shared_ptr<TSceneContainer>& container : mContainers) container->Update();
  for (const std::shared_ptr<TSceneFoundAnim>& anim : mFoundAnims) anim->Step();
  mFoundAnims.remove_if([](const std::shared_ptr<TSceneFoundAnim>& anim) { return anim->IsDetached(); });
  TSettings* settings = Settings();
  bool tutorial = settings && settings->IsTutorialOn();
  // Scene time, the distracter stop and the freeze stand still together while the tutorial is on
  // or nothing is left to find.
  if (!tutorial && !mSearchList.empty()) {
    // The freeze is tested before it is lowered further down, so a freeze of 1500 steps skips
    // exactly 1500 additions of 10 ms. The cap keeps the time from growing past kMaxSceneTime.
    if (mFreeze == 0) mSceneTime = std::min(mSceneTime + 10, kMaxSceneTime);
    if (mDistracterCountdown > 0) {
      --mDistracterCountdown;
      // Reached just when the countdown passes from 1 to 0, so the effects resume once per stop,
      // however many stops were added together.
      if (mDistracterCountdown == 0)
        for (const std::shared_ptr<TSceneContainer>& container : mContainers) container->ResumeEffect();
    }
    if (mFreeze > 0) --mFreeze;
  }
  // Targets are worked out anew in each step. A message past its kSteps gives its slot back, so
  // the next one aims at 61 instead of 183 and the stack closes up.
  int offset = 0;
  for (const std::shared_ptr<TSceneMessage>& message : mMessages) {
    message->SetTargetY(static_cast<float>(offset + kMessageTop));
    offset += kMessageSlot;
    message->Step();
    if (message->GetStepCount() > TSceneMessage::kSteps) offset -= kMessageSlot;
  }
  mMessages.remove_if([](const std::shared_ptr<TSceneMessage>& message) { return !message->GetRoot()->GetParent(); });
  // 0 means the transition hasn't begun. It waits for both an empty search list and the last found
  // animation, and as the counter is raised in the same step, StartEndTransition runs once per
  // play.
  if (mEndCounter == 0) {
    if (!mSearchList.empty() || !mFoundAnims.empty()) return;
    StartEndTransition();
  }
  ++mEndCounter;
  if (TSceneHost* host = GetSceneHost())
    if (TLuaParticleSystem* hint = host->GetHintParticles()) hint->Update(100);
}

// Test runs (setting "scenelog"): each change of the elements the player may find now, in one
// log line, so an automated player knows what to press.
void TScene::LogCardsIfChanged() {
  TString line = TString::Format("Scene %d: cards", mSceneNumber);
  for (const std::shared_ptr<TSceneElement>& element : GetVisibleSearchElements()) {
    line += " ";
    line += element->GetId();
  }
  // The whole line is compared, so a change in the order of the cards is logged as well, and an
  // empty list logs the bare prefix once.
  if (line == mLoggedCards) return;
  mLoggedCards = line;
  Log("%s", line.CStr());
}

// Called from Update when the last found animation is gone. The transition picture is built here
// if Update hasn't done so yet; without a host the star effect gets a null task and runs on the
// shared one.
void TScene::StartEndTransition() {
  // Nothing is left to find: the play is over and its results count now.
  RecordResults();
  if (!mTransitionBuilt) BuildTransitionPicture();
  TSceneHost* host = GetSceneHost();
  mStarTransition = TFxSprite::Create(0, "fx/star_transition.lua", host ? host->GetEffectTask() : nullptr);
  PlaySound(mSounds[kSoundAward]);
}

// Jumps the counter ahead, so Update won't start the transition again. A play finished before its
// first step gets its player noted here; otherwise the one noted by Update stays.
void TScene::FinishEndTransition() {
  mEndCounter = 401;
  if (mPlayed) return;
  mPlayed = true;
  if (TSettings* settings = Settings()) mPlayedBy = settings->GetCurrentUser();
}

// ---- The saved text ----

namespace {

// An array, not a pointer, so that sizeof gives the length of the tag: 7 with the ending zero, 6
// without.
constexpr char kLevelTag[] = "level=";

// The fields of a saved text, each ended by ";": a piece after the last ";" is not a field.
std::vector<TString> SavedFields(const TString& text) {
  std::vector<TString> fields;
  int start = 0;
  for (int i = 0; i < text.Length(); ++i) {
    if (text.CharAt(i) != ';') continue;
    fields.push_back(text.Substr(start, i - start));
    start = i + 1;
  }
  return fields;
}

// The element of that id, or null.
std::shared_ptr<TSceneElement> ElementOf(const TScene::TElementList& elements, const TString& id) {
  for (const std::shared_ptr<TSceneElement>& element : elements)
    if (element->GetId() == id) return element;
  return nullptr;
}

// The level of the text's tag (0 without one, -1 when the tag names no level) and where the
// fields after it begin.
int ReadLevelTag(const TString& text, int& fieldsStart) {
  // For "level=12;3;" the search stops at index 8, the level is 12 and the fields start at 9.
  // "level=;" and "level=12" without its separator both give -1, and fieldsStart then stays 0.
  const int tag = static_cast<int>(sizeof kLevelTag - 1);
  fieldsStart = 0;
  if (text.Substr(0, tag) != TString(kLevelTag)) return 0;
  int end = tag;
  while (end < text.Length() && text.CharAt(end) != ';') ++end;
  long long level = 0;
  if (end >= text.Length() || !ParseInt(text.Substr(tag, end - tag), level) || level < 1 || level > INT_MAX) return -1;
  fieldsStart = end + 1;
  return static_cast<int>(level);
}

// The fields of Serialize into the play, for a scene of that many special items; why they can't be
// read as a play (one missing or not a number), else null. No list reads past the fields.
const char* ReadPlayFields(const std::vector<TString>& fields, size_t specialItems, TSavedPlay& play) {
  // The cursor all reads share. With two special items, "2;15000;1;0;1;key;0;1;cup;" reads as 2
  // hints, 15000 ms, states 1 and 0, one element to find (key, mode 0) and one found (cup). On
  // failure play keeps what was read up to there.
  size_t next = 0;
  // The next field as a number; false when there is none or it isn't one.
  auto number = [&](long long& value) { return next < fields.size() && ParseInt(fields[next++], value); };
  if (!number(play.hints)) return "has no hint count";
  if (!number(play.time)) return "has no scene time";
  for (size_t i = 0; i < specialItems; ++i) {
    long long state = 0;
    if (!number(state)) return "lacks the special items' states";
    play.specialItems.push_back(state);
  }
  long long count = 0;
  // The count is not believed in advance: no room is reserved for it, and the loop stops at the
  // first missing field, so a count of four billion costs no more than the fields present.
  if (!number(count) || count < 0) return "has no count of elements to find";
  for (long long i = 0; i < count; ++i) {
    // An entry takes two fields, the id and its mode, so both must be there before the id is
    // taken.
    if (next + 2 > fields.size()) return "is cut short in its list of elements to find";
    TSavedPlay::TToFind entry{fields[next++], 0};
    if (!number(entry.mode)) return "has no search mode for an element";
    play.toFind.push_back(entry);
  }
  if (!number(count) || count < 0) return "has no count of elements found";
  for (long long i = 0; i < count; ++i) {
    if (next >= fields.size()) return "is cut short in its list of elements found";
    play.found.push_back(fields[next++]);
  }
  return nullptr;
}

}  // namespace

// Looks at the tag alone; the fields behind it may still be unreadable.
int TScene::LevelOfSavedPlay(const TString& saved) {
  int fieldsStart = 0;
  return ReadLevelTag(saved, fieldsStart);
}

// Reads without knowing the scene, apart from the number of special items, and reports trouble in
// unread instead of failing. A tagged read also accepts a text without a tag: its level is 0 and
// its fields begin at the start.
TSavedPlay TScene::ReadSavedPlay(const TString& text, size_t specialItems, bool tagged) {
  TSavedPlay play;
  int fieldsStart = 0;
  if (tagged) play.level = ReadLevelTag(text, fieldsStart);
  if (play.level < 0)
    play.unread = "names no level it could be";
  else if (const char* why = ReadPlayFields(SavedFields(text.Substr(fieldsStart)), specialItems, play))
    play.unread = why;
  return play;
}

// An empty result means the play fits this scene. The level is judged before unread, because the
// text of another level can fail to parse merely through a different number of special items, and
// its level is the better reason to give. Level 0 fits whichever scene reads it.
TString TScene::SavedPlayProblem(const TSavedPlay& play) const {
  if (play.level < 0) return "names no level it could be";
  if (play.level != 0 && play.level != mSceneNumber) return TString::Format("is of level %d", play.level);
  if (play.unread.Length() > 0) return play.unread;
  // Restore narrows the hint count to int and the time to 32 bits, so both ranges are settled
  // here. A time above kMaxSceneTime passes and is capped there.
  if (play.hints < 0 || play.hints > kMaxHintsUsed)
    return TString::Format("has no hint count within 0 to %d", kMaxHintsUsed);
  if (play.time < 0 || play.time > UINT32_MAX) return TString::Format("has no scene time within 0 to %u ms", UINT32_MAX);
  if (play.specialItems.size() != mPowerups.size() + mClocks.size()) return "lacks the special items' states";
  for (long long state : play.specialItems)
    if (state != 0 && state != 1) return "has special items' states other than 0 and 1";
  // Restore uses the result of ElementOf without a null check, so each id to find or found has to
  // be proved known here.
  auto known = [&](const TString& id) { return ElementOf(mAllElements, id) != nullptr; };
  // Ids may repeat within this limit; Restore skips the repeats.
  if (play.toFind.size() > mAllElements.size()) return "has no count of elements to find";
  for (const TSavedPlay::TToFind& entry : play.toFind) {
    if (!known(entry.id)) return "names an element the scene doesn't hold";
    if (entry.mode != 0 && entry.mode != 1) return "has no search mode for an element";
  }
  if (play.found.size() > mAllElements.size()) return "has no count of elements found";
  for (const TString& id : play.found)
    if (!known(id)) return "names an element the scene doesn't hold";
  // A play that names no element of a scene that has some would end it at once.
  if (play.toFind.empty() && play.found.empty() && !mAllElements.empty()) return "names no element";
  return TString();
}

// Puts the level in front, as in "level=12;", so that RestorePlay can refuse the text of another
// scene.
TString TScene::SavedPlay() const { return TString::Format("%s%d;", kLevelTag, mSceneNumber) + Serialize(); }

bool TScene::RestorePlay(const TString& saved) { return Restore(saved, true); }

// Takes the text of Serialize alone; a level tag in front would be read as the hint count and
// refused.
bool TScene::Deserialize(const TString& text) { return Restore(text, false); }

// The text is read and judged in full before the play is touched, so a refused one leaves no
// half-restored state. The result is false when a fresh play was set up instead.
bool TScene::Restore(const TString& text, bool tagged) {
  TSavedPlay play = ReadSavedPlay(text, mPowerups.size() + mClocks.size(), tagged);
  TString problem = SavedPlayProblem(play);
  if (problem.Length() > 0) {
    // Nothing of a text that isn't this scene's play is trusted: the level starts afresh.
    Log("Scene %d: the saved play %s; the level starts afresh", mSceneNumber, problem.CStr());
    SetupElements(false);
    return false;
  }
  if (play.time > kMaxSceneTime)
    Log("Scene %d: the saved play's scene time %lld ms is past the cap; it goes on from %u ms", mSceneNumber, play.time,
        kMaxSceneTime);
  // Has to precede the assignments below, since it zeroes the hints and the time and shows the
  // power-ups and clocks again.
  ResetPlayState();
  mHintsUsed = static_cast<int>(play.hints);
  mSceneTime = static_cast<uint32_t>(std::min<long long>(play.time, kMaxSceneTime));
  for (size_t i = 0; i < play.specialItems.size(); ++i) {
    // The states follow the order in which Serialize writes them, power-ups before clocks: with 2
    // power-ups, state 3 belongs to clock 1.
    const std::shared_ptr<TSprite>& sprite = i < mPowerups.size() ? mPowerups[i] : mClocks[i - mPowerups.size()];
    sprite->SetVisible(play.specialItems[i] != 0);
    if (auto* container = dynamic_cast<TSceneContainer*>(sprite->GetParent())) {
      container->OnContentChanged();
      container->RefreshCache(sprite);
    }
  }
  for (const TSavedPlay::TToFind& entry : play.toFind) {
    std::shared_ptr<TSceneElement> item = ElementOf(mAllElements, entry.id);
    if (item->IsSelected()) continue;  // listed twice
    item->SetSelected(true);
    item->SetSearchMode(static_cast<int>(entry.mode));
    mSearchList.push_back(item);
  }
  // Done after the search list is filled, so an id named in both lists ends as found, because
  // MarkFound erases it from the search list. The test for repeats is needed as MarkFound doesn't
  // make it.
  for (const TString& id : play.found) {
    std::shared_ptr<TSceneElement> item = ElementOf(mAllElements, id);
    if (std::find(mFoundList.begin(), mFoundList.end(), item) == mFoundList.end()) MarkFound(item, false);
  }
  // The end phase has no field of its own in the saved text; an end element still to be found
  // shows that it had begun.
  for (const std::shared_ptr<TSceneElement>& item : mSearchList)
    if (item->IsEndElement()) mEndPhase = true;
  return true;
}

// Writes the fields in the order ReadPlayFields takes them, each closed by ";", so a change here
// needs the same change there, and an element id must not contain ";". The freeze and the
// distracter countdown are not written; a restored play starts with both at 0.
TString TScene::Serialize() const {
  TString text = TString::Format("%d;%u;", mHintsUsed, mSceneTime);
  for (const std::shared_ptr<TSprite>& sprite : mPowerups) text += sprite->IsVisible() ? "1;" : "0;";
  for (const std::shared_ptr<TSprite>& sprite : mClocks) text += sprite->IsVisible() ? "1;" : "0;";
  text += TString::Format("%d;", static_cast<int>(mSearchList.size()));
  for (const std::shared_ptr<TSceneElement>& element : mSearchList)
    text += element->GetId() + ";" + TString::Format("%d;", element->GetSearchMode());
  text += TString::Format("%d;", static_cast<int>(mFoundList.size()));
  for (const std::shared_ptr<TSceneElement>& element : mFoundList) text += element->GetId() + ";";
  return text;
}

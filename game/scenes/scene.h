// The live scene of one level: a sprite tree of scene containers built step by step from
// "scenes/%d/scene.xml", the one-entry scene cache, and the state of one play (the search list,
// finds, scene time, special items, distracter stop, gossip, quick-find medals, the end
// transition, the saved text of a scene in progress and the results recorded when it goes).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <vector>

#include "core/platform/tasks.h"
#include "core/platform/tstring.h"
#include "core/platform/xml.h"
#include "core/render/sprite.h"
#include "game/core/loadtime.h"

class TFxSprite;
class TSceneContainer;
class TSceneElement;
class TSceneFoundAnim;
class TSceneMessage;
class TSound;
class TTexture;

// A string-table text; "#####" when the label or the table is missing.
TString SceneString(const TString& label);
// A quad over the whole screen in one colour, drawn untextured with that blend mode.
void SceneScreenQuad(const TColor& color, int blend);
// The countdown clock of the top-left corner: "%d:%02d" (minutes, seconds) of the steps left, on
// its picture (none drawn when null).
TString SceneCountdownText(uint32_t steps);
void DrawSceneCountdown(TTexture* picture, uint32_t steps);
// Where the countdown lies on the screen: a plate, the clock picture's centre and scale on it,
// and the box of the time beside the clock.
struct TSceneCountdownLayout {
  TRect plate;
  TVec2 clock;
  float clockScale = 1;
  TRect digits;
};
TSceneCountdownLayout SceneCountdownLayout(const TTexture* picture);
// A rectangle in one colour, untextured, in the renderer's blend mode.
void SceneRectQuad(const TRect& rect, const TColor& color);

// What a press in the scene fell on.
enum class TPressOn {
  kNothing,       // no object there (a miss), or a press the scene refused
  kFind,          // an object on the cards, now found
  kSpecialItem,   // a star, a clock, a power-up, the main character or the chapter piece, taken
  kOtherObject,   // another object on the cards while the open search lesson waits for its own: no miss
  kEffect,        // a container's effect took it
  kLessonWindow,  // the open lesson's own window: the lesson's press, never the scene's
};
struct TScenePress {
  TPressOn on = TPressOn::kNothing;
  std::shared_ptr<TSceneElement> found;  // the object found, with kFind
};

// What a saved play holds, read from its text ("level=<n>;", which an older save lacks, then the
// fields of TScene::Serialize) and not yet held against a scene (TScene::SavedPlayProblem).
struct TSavedPlay {
  struct TToFind {
    TString id;
    long long mode = 0;  // 0 by picture, 1 by description
  };
  int level = 0;   // 0 untagged, -1 a tag that names no level
  TString unread;  // why the text is not a saved play's fields (one missing or not a number); empty when read
  long long hints = 0;
  long long time = 0;                   // ms
  std::vector<long long> specialItems;  // the power-ups' then the clocks' states: 1 still there, 0 taken
  std::vector<TToFind> toFind;
  std::vector<TString> found;
};

class TScene : public TSprite {
 public:
  using TElementList = std::vector<std::shared_ptr<TSceneElement>>;
  static constexpr int kStarSlots = 5;
  // Search elements on the card bar at once.
  static constexpr int kVisibleCards = 8;
  // The scene time stops at a day of play (milliseconds): a saved play's time past it (an older
  // version let it pass) goes on from the cap. The hints are counted up to a cap: a saved play
  // beyond it is not one of this scene's.
  static constexpr uint32_t kMaxSceneTime = 86400000;
  static constexpr int kMaxHintsUsed = 10000;

  // The cached scene of that number, made and cached on first use.
  static std::shared_ptr<TScene> Get(int sceneNumber);
  // The cached scene of that number, else null; never makes one.
  static std::shared_ptr<TScene> Find(int sceneNumber);
  static void ClearCache();
  // Keeps only the scene of that number in the cache.
  static void TrimCache(int sceneNumber);

  explicit TScene(int sceneNumber);
  ~TScene() override;
  void Draw(const TDrawSpec& parent, int depth) override;

  int GetSceneNumber() const { return mSceneNumber; }

  // ---- Loading ----
  void LoadStep();
  float GetLoadProgress() const { return mLoadProgress; }
  bool IsLoaded() const { return mLoaded; }
  // The scene file could not be read or has no "scene": the level can't be played.
  bool HasLoadFailed() const { return mLoadFailed; }
  const std::vector<std::shared_ptr<TSceneContainer>>& GetContainers() const { return mContainers; }

  // Registration while containers and elements are built.
  void AddElement(const std::shared_ptr<TSceneElement>& element);
  void SetMainCharacter(const std::shared_ptr<TSprite>& sprite) { mMainCharacter = sprite; }
  void SetChapterElement(const std::shared_ptr<TSprite>& sprite) { mChapterElement = sprite; }
  void SetStar(const std::shared_ptr<TSprite>& sprite, int n);
  void AddPowerup(const std::shared_ptr<TSprite>& sprite) { mPowerups.push_back(sprite); }
  void AddClock(const std::shared_ptr<TSprite>& sprite) { mClocks.push_back(sprite); }
  // Reads and increments the star counter.
  int TakeStarNumber() { return mStarCounter++; }
  // Whether star n has a slot; the first star past the slots logs once.
  bool CanHoldStar(int n);

  // ---- Play ----
  void SetupElements(bool all);
  void ResetPlayState();
  void ComposeSearchList(bool all);
  std::shared_ptr<TSceneElement> PickRandomElement(const TElementList& list);
  TString Serialize() const;
  // Restores the fields of Serialize as RestorePlay does a play without its level; false when the
  // text was refused: the scene is then reset and composed afresh.
  bool Deserialize(const TString& text);
  // The saved play as the player's file keeps it: "level=<n>;" then the fields of Serialize.
  TString SavedPlay() const;
  // Restores a saved play, read once (ReadSavedPlay), held against the scene (SavedPlayProblem)
  // and restored from what was read. A play saved for another level, or one that is not a play of
  // this scene, is refused with a log line and the level starts afresh; a text without its level
  // (kept from before the level was stored with it) is checked the same way. False when the level
  // starts afresh.
  bool RestorePlay(const TString& saved);
  // A saved play's text read for a scene of that many power-ups and clocks; with `tagged`, it may
  // begin with its level's tag.
  static TSavedPlay ReadSavedPlay(const TString& text, size_t specialItems, bool tagged);
  // Why what was read can't be a play of this scene (another level, an id it doesn't hold, a
  // number out of range, nothing named); empty when it can.
  TString SavedPlayProblem(const TSavedPlay& play) const;
  // The level a saved play's tag names: 0 without a tag, -1 when the tag names none.
  static int LevelOfSavedPlay(const TString& saved);
  // A press at (x, y) on the screen: a special item, else an object on the cards, else a miss
  // (the host told); what it fell on.
  TScenePress Press(int x, int y);
  // The object on the cards a press at (x, y) falls on, else null. The scene's pictures are walked
  // from the top as drawn, and the first solid one there (alpha above kSceneSolidAlpha) decides: an
  // object on the cards is found; any other picture (a thing for show, an object off the cards, a
  // special item, what an effect draws over its container, the background) leaves the topmost
  // object on the cards above it whose press area (what its picture leaves at the threshold as
  // HitTest counts it: its filled holes and margin, or its rectangle for -1) holds the point, if any.
  std::shared_ptr<TSceneElement> ElementUnderPress(int x, int y, int threshold) const;
  // Whether a press at (x, y) on the screen falls on the lesson's object still to be found (ElementUnderPress).
  bool HitsPendingTutorialElement(int x, int y) const;
  bool HandleEffectClick(int x, int y);
  void MarkFound(const std::shared_ptr<TSceneElement>& element, bool animate);
  void StopDistracters();
  // A gossip bubble for a find of the element with that icon id.
  void ShowGossip(const TString& iconId, const TString& text);
  void Update();
  bool IsEndTransitionDone() const { return mEndCounter > 400; }
  // A restored play with nothing left: the transition counts as over and the play as played.
  void FinishEndTransition();
  bool IsEndTransitionStarted() const { return mEndCounter != 0; }
  int GetElementsLeft() const { return static_cast<int>(mSearchList.size()); }
  TElementList GetVisibleSearchElements() const;

  const TElementList& GetSearchList() const { return mSearchList; }
  const TElementList& GetFoundList() const { return mFoundList; }
  const TElementList& GetAllElements() const { return mAllElements; }
  const TElementList& GetEndElements() const { return mEndElements; }
  // The category lists: 0 easy image, 1 easy description, 2 easy silhouette, 3 hard image,
  // 4 hard description, 5 hard silhouette.
  const TElementList& GetCategory(int column) const { return mCategories[column]; }
  bool IsEndPhase() const { return mEndPhase; }
  int GetHintsUsed() const { return mHintsUsed; }
  void AddHintUsed() { mHintsUsed = std::min(mHintsUsed + 1, kMaxHintsUsed); }
  uint32_t GetSceneTime() const { return mSceneTime; }
  int GetFreeze() const { return mFreeze; }
  int GetDistracterCountdown() const { return mDistracterCountdown; }
  int GetDistracterStart() const { return mDistracterStart; }
  uint32_t GetEndCounter() const { return mEndCounter; }
  const std::shared_ptr<TSprite>& GetMainCharacter() const { return mMainCharacter; }
  const std::shared_ptr<TSprite>& GetChapterElement() const { return mChapterElement; }
  const std::shared_ptr<TSprite>& GetStar(int n) const { return mStars[n]; }
  const std::vector<std::shared_ptr<TSprite>>& GetPowerups() const { return mPowerups; }
  const std::vector<std::shared_ptr<TSprite>>& GetClocks() const { return mClocks; }
  const std::vector<TString>& GetGossipTexts() const { return mGossipTexts; }
  const std::list<std::shared_ptr<TSceneMessage>>& GetMessages() const { return mMessages; }
  const std::list<std::shared_ptr<TSceneFoundAnim>>& GetFoundAnims() const { return mFoundAnims; }
  const std::deque<uint32_t>& GetFindTimes() const { return mFindTimes; }
  // Whether a viewer has stepped this scene since it was loaded.
  bool WasPlayed() const { return mPlayed; }
  // The play is over (its end transition began, or the viewer leaves it): the level's results,
  // once per play, only for a play of this level by the player still current.
  void RecordResults();

  // The id of the level's search lesson's element while that lesson is not done, else null.
  const char* LessonElementId() const;
  // The lesson's element while it is still to be found on the cards, else null: the only object a
  // search lesson opens for, sparkles on and, while it is open, lets the player find. Finding it
  // completes the lesson (MarkFound), whether the lesson has opened yet or not.
  std::shared_ptr<TSceneElement> PendingTutorialElement() const;

  // ---- Pictures (scene animations and overlays) ----
  void StartFoundAnimation(const std::shared_ptr<TSprite>& item, bool particles);
  void DrawEndTransition();
  void DrawDistracterFlash();
  void DrawDistracterCountdown();
  void DrawTutorialSpotlight();
  void RebuildDescriptionCards();
  // The countdown's text, "%d:%02d".
  TString CountdownText() const;
  void OnRestore();
  const std::shared_ptr<TTexture>& GetTransitionPicture() const { return mTransitionPicture; }

 private:
  class TRestoreTask : public TAnimTask {
   public:
    explicit TRestoreTask(TScene* scene) : mScene(scene) {}
    bool Run() override {
      mScene->OnRestore();
      return true;
    }
    bool Animate() override { return Run(); }

   private:
    TScene* mScene;
  };

  void LoadFirstStep();
  void FinishLoading();
  bool Restore(const TString& text, bool tagged);
  void BuildTransitionPicture();
  void PlaySound(const std::shared_ptr<TSound>& sound);
  bool TestSpecialItems(int x, int y);
  void FindSpecial(const std::shared_ptr<TSprite>& item, bool particles);
  void StartEndTransition();
  void LogCardsIfChanged();
  void DropSpriteLists();

  int mSceneNumber;
  TRestoreTask* mRestoreTask = nullptr;  // owned by the platform's restore list while listed

  // Loading.
  std::unique_ptr<TXmlNode> mDocument;
  TXmlNode* mSceneNode = nullptr;
  float mLoadProgress = 0;
  bool mLoaded = false;
  bool mLoadFailed = false;
  uint32_t mContainerCount = 0;
  uint32_t mChildrenTaken = 0;
  int mStarCounter = 0;
  bool mLoggedExtraStar = false;
  TString mLoggedCards;  // the last "cards" line (setting "scenelog")
  std::vector<std::shared_ptr<TSceneContainer>> mContainers;
  TElementList mAllElements;
  std::array<TElementList, 6> mCategories;
  TElementList mEndElements;
  std::shared_ptr<TSprite> mMainCharacter;
  std::shared_ptr<TSprite> mChapterElement;
  std::array<std::shared_ptr<TSprite>, kStarSlots> mStars;
  std::vector<std::shared_ptr<TSprite>> mPowerups;
  std::vector<std::shared_ptr<TSprite>> mClocks;

  // Sounds, in the order the first step loads them.
  enum Sound {
    kSoundFound,
    kSoundClick,
    kSoundMessage,
    kSoundAward,
    kSoundDistracterStop,
    kSoundChapterElement,
    kSoundClock,
    kSoundExtra,
    kSoundMainCharacter,
    kSoundStar,
    kSoundCount
  };
  std::array<std::shared_ptr<TSound>, kSoundCount> mSounds;
  std::shared_ptr<TTexture> mTransitionPicture;
  bool mTransitionBuilt = false;
  bool mDrawn = false;  // a frame of the scene has been drawn
  std::shared_ptr<TTexture> mCountdownPicture;
  std::shared_ptr<TTexture> mMessagePicture;
  std::shared_ptr<TTexture> mPlaquePicture;

  // Play.
  TElementList mSearchList;
  TElementList mFoundList;
  bool mEndPhase = false;
  int mHintsUsed = 0;
  uint32_t mSceneTime = 0;
  uint32_t mEndCounter = 0;
  int mDistracterCountdown = 0;
  int mDistracterStart = 0;
  int mFreeze = 0;
  std::vector<TString> mGossipTexts;
  std::list<std::shared_ptr<TSceneMessage>> mMessages;
  std::list<std::shared_ptr<TSceneFoundAnim>> mFoundAnims;
  std::deque<uint32_t> mFindTimes;
  std::shared_ptr<TFxSprite> mStarTransition;
  bool mPlayed = false;
  bool mResultsRecorded = false;
  int mPlayedBy = -1;  // the player index when the scene was first stepped
};

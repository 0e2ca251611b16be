// The window in which the player plays a level's hidden-object scene ("SceneViewerWindow"): it
// steps the scene in 10 ms steps from its modal's clock, draws the scene and the card bar, passes
// presses to the scene, opens the pause screen, does the end-of-scene work once and swaps to the
// level's puzzle when the end transition is over. At most one lives at a time: TSceneViewer::Current().
#pragma once

#include <deque>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "core/render/color.h"
#include "core/render/drawspec.h"
#include "core/ui/window.h"
#include "game/core/timedtask.h"
#include "game/scenes/cardbar.h"
#include "game/scenes/scene.h"
#include "game/scenes/scenehost.h"

class TFxSprite;
class TFxSpriteAnimTask;
class TLuaBindingSet;
class TScene;
class TSceneElement;
class TSound;
class TTextSprite;
class TTexture;

// A found special item flying to its place on the screen (1.2 s of the viewer's clock).
struct TSceneFlyingItem {
  std::shared_ptr<TFxSprite> sprite;
  TVec3 from;
  TVec3 to;
  int startTime = 0;
};

// A word rising from a found special item for 150 steps ("bonus" from a star).
struct TSceneBonusPopup {
  TString word;  // its string-table label
  uint32_t startStep = 0;
  std::shared_ptr<TSprite> root;
  float baseY = 0;
  TMat3 savedTransform;
};

class TSceneViewer : public TWindow, public TGameDelayedTaskListener, public TSceneHost {
 public:
  TSceneViewer();
  ~TSceneViewer() override;

  LF_WINDOW_CLASS(TSceneViewer, TWindow)
  // The scene viewer last made while it lives, else null.
  static TSceneViewer* Current();

  void Init(TWindowStyle& style) override;
  void PostCreate(TWindowStyle& style) override;
  void Draw() override;
  void PostDraw() override;
  bool OnTaskAnimate() override;
  // A press in the scene (Press): true for a find or a press an effect took.
  bool OnMouseDown(const TPoint& point) override;
  // A press at a point of the screen, through the penalty, the cards' rise and a search lesson's
  // hold on the scene: what it fell on.
  TScenePress Press(const TPoint& point);
  bool OnMouseMove(const TPoint& point) override;
  bool OnChar(uint8_t character) override;
  bool OnKeyDown(uint8_t key, int flags) override;
  bool OnMouseHover(const TPoint& point) override;
  void OnDelayedTask(TString name) override;
  virtual TWindowAnim* GetViewerTask() { return GetAnimTask(); }

  // Focus loss, display set-up, full-screen toggle: the pause screen once, the clock resynced.
  virtual void Pause();
  void SendGameMessage(const TString& message);
  void DrawOverlay();
  void DoSceneHint();
  void DoDistracter();
  void DoTutorialFx();
  // Tutorial mode on or off, and the screen script's "EnableTutorial" with the tutorial's name.
  void EnableTutorial(const TString& name, bool on);
  void UpdateFoundCounters();
  void StartMedalAnimation();
  // The spec a sprite's parents draw it through.
  static TDrawSpec ParentSpecOf(const TSprite& sprite);
  // The viewer among a screen's windows (screens opened over it left out); null when it has none.
  static TSceneViewer* InScreen(TWindow* screen);
  // The medal picture number of a medal's server name: 1 to 10, else -1.
  static int GetMedalIndex(const TString& name);

  // TSceneHost.
  uint32_t GetStepCount() const override { return mStepCount; }
  TClock* GetSceneClock() override;
  TFxSpriteAnimTask* GetEffectTask() override { return mFxTask; }
  void AfterFind() override;
  void RegisterMiss() override;
  void PresentItem(const std::shared_ptr<TSprite>& item, const TVec2& from, const TVec2& to, const TString& picture,
                   int rotation, const char* word) override;
  void PrepareEndPhase() override;
  void RebuildCards(int firstIndex) override;
  void ShowChildWindow(const char* name) override;
  TLuaParticleSystem* GetHintParticles() override;
  void ResetTransportReturns() override;
  void AddTransportReturn(int delta) override { mReturnCount += delta; }
  int GetTransportReturnsCopy() const override { return mReturnCountCopy; }

  int GetLevel() const { return mLevel; }
  // The shimmer round a search lesson's object, running while that lesson waits for it.
  const std::shared_ptr<TFxSprite>& GetLessonShimmer() const { return mFindTutorialParticle; }
  const TPlaqueList& GetCards() const { return mCards; }
  // The words rising from found special items.
  const std::list<TSceneBonusPopup>& GetRisingWords() const { return mBonusPopups; }
  bool IsEndHandled() const { return mEndHandled; }
  uint32_t GetAccumulatedTime() const { return mAccumulated; }
  const std::shared_ptr<TSound>& GetAmbient() const { return mAmbient; }
  const std::shared_ptr<TSound>& GetMusic() const { return mMusic; }
  // The ambient loop and music of a level (empty outside 1 to 40).
  static TString AmbientOfLevel(int level);
  static TString MusicOfLevel(int level);
  // Steps a misclick penalty refuses presses, hints and power-ups for.
  static constexpr uint32_t kPenaltySteps = 400;
  // The first step at which presses are taken: 15 x cards + 25.
  uint32_t FirstPressStep() const { return 15 * static_cast<uint32_t>(mVisibleElements.size()) + 25; }

  // Counted by the transport effect; copied at the start of every tick.
  int mReturnCount = 0;
  int mReturnCountCopy = 0;

 private:
  std::shared_ptr<TScene> Scene() const;
  // The scene's screen is the top one (no briefing, pause or lesson over it).
  bool IsOnTop();
  void SceneStep();
  void DoEndOfScene();
  bool PenaltyRuns() const;
  // The level's search lesson waits for its object: one still to be found on the cards.
  bool SearchTutorialPending() const;
  // The level's search lesson's name ("kSearchByImageTut"...), else null.
  const char* SearchLessonName() const;
  void RunInWindow(const char* text);
  // The level's goals for its briefing, as game-state values ("sceneObjects" and its kinds,
  // "sceneExpertTime").
  void PublishGoals();
  void ShowSpecialsFound();
  void ShowChild(const char* name, bool shown);
  // Each found indicator with its tooltip (in the screen around the viewer), where both exist.
  std::vector<std::pair<TWindow*, TWindow*>> Tooltips();
  // Pictures the first frame doesn't show come later, one a tick, so the level opens sooner.
  void LoadLaterPictures();
  void LoadDimPicture();
  // Parts of the tick and the drawing filled in by the hint, presentation and tutorial code.
  void UpdateHint();
  void UpdateExpertBar();
  void UpdateStarsRow();
  void DrawPenalty();
  void DrawHighlights();
  void DrawHighlightBox(const std::shared_ptr<TSprite>& sprite, const TColor& color);
  void UpdateClockIndicator();
  void UpdateStoredPowerups();
  void DrawHintGlow();
  void DrawHintEffect();
  void DrawPresentation();
  void DrawFiveStarBanner();

  std::unique_ptr<TLuaBindingSet> mBindings;
  int mLevel = 0;
  int mStartTime = 0;
  int mElapsed = 0;
  uint32_t mAccumulated = 0;
  uint32_t mStepCount = 0;
  bool mResync = false;
  bool mPauseGuard = true;
  bool mFirstTickDone = false;
  bool mDrawnOnce = false;
  int mTicksDrawn = 0;
  bool mEndHandled = false;
  bool mShowHighlights = false;
  std::vector<std::shared_ptr<TSceneElement>> mVisibleElements;
  TPlaqueList mCards;

 protected:
  // Hint, penalty and presentation state.
  uint32_t mHintUseStep = 0;
  std::shared_ptr<TSceneElement> mHintTarget;
  int mHintBarLeft = 0;
  int mHintBarWidth = 0;
  int mLastHintBarX = -1;
  int mExpertBarLeft = -1;
  int mExpertBarWidth = 0;
  int mLastSceneTimeSeen = -1;
  int mLastStarsCount = -1;
  int mPenaltyStart = 0;
  std::deque<uint32_t> mMisclicks;
  int mFiveStarStart = 0;
  int mLastStoredPowerups = -1;
  // The hint glow's alpha this step; below 0 while it is not drawn.
  float HintGlowAlpha();
  std::list<TSceneFlyingItem> mFlyingItems;
  std::list<TSceneBonusPopup> mBonusPopups;

  TFxSpriteAnimTask* mFxTask = nullptr;  // in the platform's task list until orphaned
  std::shared_ptr<TFxSprite> mHintParticle;
  std::shared_ptr<TFxSprite> mHintEffect;
  std::shared_ptr<TFxSprite> mFindTutorialParticle;
  std::shared_ptr<TFxSprite> mFiveStars;
  std::vector<std::shared_ptr<TFxSprite>> mPreloaded;
  std::shared_ptr<TTexture> mHintGlow;
  std::shared_ptr<TTexture> mFiveStarBanner;
  std::shared_ptr<TTexture> mPenaltyPicture;
  std::shared_ptr<TTextSprite> mPenaltyText;
  std::shared_ptr<TSound> mAmbient;
  std::shared_ptr<TSound> mMusic;
  std::shared_ptr<TSound> mHintSound;
  std::shared_ptr<TSound> mAllStarsSound;
  std::shared_ptr<TSound> mMedalSound;
  std::shared_ptr<TSound> mExpertPauseSound;
};


#include "game/scenes/sceneviewer.h"

#include <algorithm>

#include "core/audio/sound.h"
#include "core/particles/fxsprite.h"
#include "core/platform/config.h"
#include "core/platform/gamestate.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/render/renderer.h"
#include "core/render/textsprite.h"
#include "core/render/texture.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/ui/image.h"
#include "core/ui/modalwindow.h"
#include "core/ui/windowmanager.h"
#include "game/core/gameglobals.h"
#include "game/core/relay.h"
#include "game/core/settings.h"
#include "game/scenes/scene.h"
#include "game/scenes/sceneelement.h"
#include "game/scenes/sceneui.h"
#include "game/scenes/searchlesson.h"

namespace {

// The viewer last made, while it lives.
TSceneViewer* gCurrent = nullptr;

constexpr int kStepMs = 10;
// The most scene steps one tick runs; after a longer stall the rest are dropped, as after a pause.
constexpr uint32_t kMaxStepsPerTick = 25;

}  // namespace

TSceneViewer* TSceneViewer::Current() { return gCurrent; }

// ---- The level's sounds ----

TString TSceneViewer::AmbientOfLevel(int level) {
  if (level < 1 || level > kLevelCount) return TString();
  auto in = [level](std::initializer_list<int> levels) {
    for (int l : levels)
      if (l == level) return true;
    return false;
  };
  if (in({1, 10, 16, 25, 29, 33, 38, 40})) return "audio/ambient/amb_1_outdoor_show";
  if (in({2, 26, 27, 30, 39})) return "audio/ambient/amb_3_indoor_party";
  if (in({3, 6})) return "audio/ambient/amb_9_indoor_eat";
  if (in({5})) return "audio/ambient/amb_5_outdoorsea";
  if (in({7, 8, 17, 19, 20, 22, 23, 28, 36})) return "audio/ambient/amb_8_indoor_generic";
  return "audio/ambient/amb_7_outdoor_generic";
}

TString TSceneViewer::MusicOfLevel(int level) {
  if (level < 1 || level > kLevelCount) return TString();
  return TString::Format("audio/music/lf_mus_theme_%02d", (level - 1) % 8 + 1);
}

// ---- Life cycle ----

TSceneViewer::TSceneViewer() {
  mBindings = NewWindowSystemBindings();
  mBindings->Member("SendGameMessage", this, &TSceneViewer::SendGameMessage);
  mBindings->Member("DoSceneHint", this, &TSceneViewer::DoSceneHint);
  mBindings->Member("DoDistracter", this, &TSceneViewer::DoDistracter);
  mBindings->Member("DoTutorialFx", this, &TSceneViewer::DoTutorialFx);
  SetConfig("vsync", "0");
  gCurrent = this;
  SetSceneHost(this);
  mPenaltyText = TTextSprite::Create(450, 664, 5, "fonts/komika.mvec", 42, TColor(0, 0, 0, 1), 0);
  if (mPenaltyText) mPenaltyText->SetText(SceneString("penalty"));
  mFiveStarBanner = TTexture::Get("fx/5starsover");
  LogLoadTime("scene screen made");
}

TSceneViewer::~TSceneViewer() {
  // The script functions go only while they are still this viewer's.
  mBindings.reset();
  // A viewer made since owns the globals and the play of the level: they stay as it set them.
  bool replaced = gCurrent != nullptr && gCurrent != this;
  if (gCurrent == this) gCurrent = nullptr;
  if (GetSceneHost() == this) SetSceneHost(nullptr);
  if (!replaced) {
    SetGameStateOf("TimeHOG", "0");
    // A lesson's mode belongs to this play: a level left in a lesson leaves none behind.
    if (TSettings* settings = TSettings::Get()) settings->SetTutorialOn(false);
  }
  if (!replaced && GameStateOf("cheat_jump_to_scene") != TString("true")) {
    // A finished scene's time and hints stay on the bus for its puzzle (they score nothing yet).
    if (std::shared_ptr<TScene> scene = Scene()) scene->RecordResults();
    TScene::ClearCache();
  }
  if (mFxTask) mFxTask->Orphan();
  mFxTask = nullptr;
  mCards.clear();
}

std::shared_ptr<TScene> TSceneViewer::Scene() const { return TScene::Find(mLevel); }

TSceneViewer* TSceneViewer::InScreen(TWindow* screen) {
  for (TWindow* child : screen ? screen->GetChildren() : std::list<TWindow*>()) {
    if (child->IsKindOf(ClassId())) return static_cast<TSceneViewer*>(child);
    // A screen opened over this one is its child: its windows are not this screen's.
    if (child->IsKindOf(TModalWindow::ClassId())) continue;
    if (TSceneViewer* viewer = InScreen(child)) return viewer;
  }
  return nullptr;
}

bool TSceneViewer::IsOnTop() {
  TWindowManager* manager = GetWindowManager();
  return !manager || manager->GetTopModal() == GetModalParent();
}

TClock* TSceneViewer::GetSceneClock() {
  TModalWindow* modal = GetModalParent();
  return modal ? &modal->GetClock() : nullptr;
}

void TSceneViewer::Init(TWindowStyle& style) {
  (void)style;
  SetGameStateOf("gamemode", "careermode");
  mLevel = GameStateOf("level").ToInt();
  if (TModalWindow* modal = GetModalParent()) modal->SetFocusWindow(this);
  TSettings* settings = TSettings::Get();
  StartDelayedTask("test_find_person_tutorial", 200, false);
  if (settings && mLevel == 3 && !settings->IsTutorialDone(13)) StartDelayedTask("expert_goal_tutorial", 5000, false);
  if (settings && mLevel == 9 && !settings->IsTutorialDone(12)) StartDelayedTask("kTooltipsTutorial", 5000, false);
  if (settings) settings->SetTutorialOn(false);
  if (std::shared_ptr<TScene> scene = Scene()) mVisibleElements = scene->GetVisibleSearchElements();
  mHintUseStep = 0;
  TString ambient = AmbientOfLevel(mLevel);
  if (ambient.Length() > 0 && (mAmbient = TSound::Get(ambient, false, 1000))) mAmbient->Play(true);
  TString music = MusicOfLevel(mLevel);
  if (music.Length() > 0 && (mMusic = TSound::Get(music, false, 1001))) mMusic->Play(true);
  mHintSound = TSound::Get("audio/sfx/efx_hint", true, 1000);
  mAllStarsSound = TSound::Get("audio/sfx/efx_scene_allstars", true, 1000);
  mMedalSound = TSound::Get("audio/sfx/efx_scene_medalearned", true, 1000);
  mExpertPauseSound = TSound::Get("audio/sfx/efx_expert_bar_pause", true, 1000);
  if (TPlatform* platform = GetPlatform()) {
    mFxTask = new TFxSpriteAnimTask(GetSceneClock());
    platform->AddTask(mFxTask);
    mFxTask->Schedule(16, true, true, false);
    mHintParticle = TFxSprite::Create(0, "sceneui/hintparticle.lua", mFxTask);
    mHintEffect = TFxSprite::Create(0, "fx/hint.lua", mFxTask);
    mFindTutorialParticle = TFxSprite::Create(0, "sceneui/findtutorialparticle.lua", mFxTask);
    mFiveStars = TFxSprite::Create(0, "fx/5stars.lua", mFxTask);
  }
  LogLoadTime("scene screen init");
}

void TSceneViewer::PostCreate(TWindowStyle& style) {
  TWindow::PostCreate(style);
  UpdateFoundCounters();
  if (TWindow* bar = FindChild("hintbar", -1)) {
    mHintBarLeft = bar->GetRect().left;
    // In a frame of its own the bar slides in over the frame's width, which shows it; else its own.
    TWindow* frame = bar->GetParent();
    mHintBarWidth = frame && frame != this ? frame->GetRect().Width() : bar->GetRect().Width();
  }
  mExpertBarLeft = -1;
  mHintGlow = TTexture::Get("sceneui/si_hint_up");
  if (TWindow* button = FindChild("hintbutton", -1); button && mHintGlow && mHintParticle) {
    TRect r = button->GetScreenRect();
    SetSpritePosition(*mHintParticle, static_cast<float>(r.left) + static_cast<float>(mHintGlow->GetWidth()) / 2,
                      static_cast<float>(r.top) + static_cast<float>(mHintGlow->GetHeight()) / 2);
  }
  RebuildCards(0);
  PublishGoals();
  ShowChild("hintbuttonfake", false);
  TSettings* settings = TSettings::Get();
  int stars = settings ? settings->GetStarsFound(mLevel) : 0;
  for (int i = 1; i <= 5; ++i)
    if (i > stars) ShowChild(TString::Format("star%d", i).CStr(), false);
  TWindowAnim* task = GetAnimTask();
  mStartTime = task ? task->GetTime() : 0;
  mStepCount = 0;
  mAccumulated = 0;
  mElapsed = 0;
  mFirstTickDone = false;
  StartAnimation(16, true, true, false);
  if (TWindowManager* manager = GetWindowManager()) manager->SetFocus(this);
  for (const char* path : {"fx/bonus.lua", "fx/element.lua", "fx/element2.lua"}) {
    std::shared_ptr<TFxSprite> sprite = TFxSprite::Create(0, path, nullptr);
    if (!sprite) continue;
    sprite->GetSystem().Done();
    mPreloaded.push_back(sprite);
  }
  LogLoadTime("scene screen built");
}

void TSceneViewer::ShowSpecialsFound() {
  // The level's main character and chapter piece stay found: a resumed play shows them from its
  // first tick (the screen's script hides the indicators as it builds them).
  TSettings* settings = TSettings::Get();
  if (settings && settings->IsMainCharacterFound(mLevel)) ShowChild("gabyfound", true);
  if (settings && settings->IsChapterElementFound(mLevel)) ShowChild("chapterelementfound", true);
}

void TSceneViewer::PublishGoals() {
  // The level's briefing tells its own goals: the objects on the list by kind of card, and the
  // scene time of the expert goal ("m:ss").
  std::shared_ptr<TScene> scene = Scene();
  int picture = 0, outline = 0, description = 0;
  for (const std::shared_ptr<TSceneElement>& element : scene ? scene->GetSearchList() : TScene::TElementList()) {
    if (element->GetSearchMode() == TSceneElement::kByDescription)
      ++description;
    else if (element->IsSilhouette())
      ++outline;
    else
      ++picture;
  }
  TSettings* settings = TSettings::Get();
  int expert = settings ? std::max(settings->GetExpertTime(mLevel), 0) / 1000 : 0;
  SetGameStateOf("sceneObjects", TString::Format("%d", picture + outline + description));
  SetGameStateOf("sceneByPicture", TString::Format("%d", picture));
  SetGameStateOf("sceneByOutline", TString::Format("%d", outline));
  SetGameStateOf("sceneByDescription", TString::Format("%d", description));
  SetGameStateOf("sceneExpertTime", TString::Format("%d:%02d", expert / 60, expert % 60));
}

void TSceneViewer::ShowChild(const char* name, bool shown) { ShowWindow(FindChild(name, -1), shown); }

void TSceneViewer::RunInWindow(const char* text) {
  if (TWindowManager* manager = GetWindowManager()) manager->DoLuaStringInWindow(this, text);
}

// ---- The tick ----

bool TSceneViewer::OnTaskAnimate() {
  mReturnCountCopy = mReturnCount;
  if (!mFirstTickDone) {
    ShowSpecialsFound();
    // Test runs (setting "scenelog"): the time a play starts or resumes at, once the screen is on top.
    std::shared_ptr<TScene> scene = Scene();
    if (scene && GetGlobalBool("scenelog")) Log("Scene %d: first tick at scene time %u ms", mLevel, scene->GetSceneTime());
  }
  TWindowAnim* task = GetAnimTask();
  int now = (task ? task->GetTime() : 0) - mStartTime;
  int delta = now - mElapsed;
  mElapsed = now;
  TPlatform* platform = GetPlatform();
  if (!platform || platform->IsForeground()) {
    mPauseGuard = false;
  } else if (!mFirstTickDone) {
    RunInWindow("DoModal('scripts/pause.lua')");
  }
  mAccumulated += static_cast<uint32_t>(delta);
  uint32_t target = mAccumulated / kStepMs;
  if (mResync) {
    mResync = false;
    mStepCount = target;
  }
  if (target > mStepCount && target - mStepCount > kMaxStepsPerTick) mStepCount = target - kMaxStepsPerTick;
  while (mStepCount < target) SceneStep();
  UpdateHint();
  UpdateExpertBar();
  UpdateStarsRow();
  UpdateStoredPowerups();
  DoEndOfScene();
  std::shared_ptr<TScene> scene = Scene();
  // The swap replaces the top screen: only the scene's own, so a screen above it first closes.
  if (scene && scene->IsEndTransitionDone() && IsOnTop()) {
    StopAnimation();
    RunWindowSystemText("SwapToModal(GetCurrentPuzzle())");
  }
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  if (TGameState* bus = TGameState::Get()) {
    if (bus->QueryJumpToMenu()) SendGameMessage("quit");
  }
  mFirstTickDone = true;
  LoadLaterPictures();
  return true;
}

void TSceneViewer::LoadLaterPictures() {
  // The scene makes its scene-clear picture on the first tick after the first frame.
  if (!mDrawnOnce || mTicksDrawn > 3) return;
  ++mTicksDrawn;
  if (mTicksDrawn == 2 && !mPenaltyPicture) mPenaltyPicture = TTexture::Get("sceneui/penalty");
  if (mTicksDrawn == 3) LoadDimPicture();
}

void TSceneViewer::LoadDimPicture() {
  TWindow* screen = GetParent() ? GetParent() : this;
  TWindow* dim = screen->FindChild("tutorialFadeWindow", -1);
  if (dim && dim->IsKindOf(TImage::ClassId()) && !static_cast<TImage*>(dim)->GetTexture())
    static_cast<TImage*>(dim)->SetTexture(TTexture::Get("backgrounds/dim"), 1);
}

void TSceneViewer::SceneStep() {
  if (std::shared_ptr<TScene> scene = Scene()) scene->Update();
  TPlaqueList cards = mCards;
  StepPlaques(cards);
  ++mStepCount;
}

void TSceneViewer::DoEndOfScene() {
  std::shared_ptr<TScene> scene = Scene();
  if (mEndHandled || !scene || !scene->IsEndTransitionStarted()) return;
  if (TSettings* settings = TSettings::Get()) {
    // The scene's time, which a resumed play carries on, not this viewer's own steps.
    bool expert = static_cast<int64_t>(scene->GetSceneTime()) < settings->GetExpertTime(mLevel);
    if (expert) settings->SetExpertGoal(mLevel, true);
    if (GetGlobalBool("scenelog"))
      Log("Scene %d: the play ends at scene time %u ms, %s", mLevel, scene->GetSceneTime(),
          expert ? "the expert goal reached" : "no expert goal");
    bool all = true;
    for (int level = 1; level <= GetLevelCount(); ++level) all = all && settings->HasExpertLevelAchieved(level);
    if (all) settings->AwardMedal(6, true);
  }
  mEndHandled = true;
  // The scene is over: the hint's place shows it spent, with no bar still filling.
  ShowChild("hintbar", false);
  if (TWindow* button = FindChild("hintbutton", -1); button) {
    ShowWindow(button, false);
    ShowChild("hintbuttonfake", true);
  }
  if (mMusic) {
    mMusic->Stop();
    mMusic.reset();
  }
}

// ---- Drawing ----

void TSceneViewer::Draw() {
  if (!mDrawnOnce) LogLoadTime("scene screen first draw");
  mDrawnOnce = true;
  TRenderer* renderer = TRenderer::Instance();
  bool in2d = renderer->Begin2d();
  if (std::shared_ptr<TScene> scene = Scene()) scene->Draw(IdentitySpec(), -1);
  if (mShowHighlights) DrawHighlights();
  renderer->SetBlendMode(0);
  DrawPenalty();
  if (in2d) renderer->End2d();
}

void TSceneViewer::PostDraw() {
  TRenderer* renderer = TRenderer::Instance();
  bool in2d = renderer->Begin2d();
  TPlaqueList cards = mCards;
  DrawPlaques(cards, GetSceneClock(), TVec2(static_cast<float>(MousePos().x), static_cast<float>(MousePos().y)));
  if (in2d) renderer->End2d();
}

void TSceneViewer::DrawOverlay() {
  TRenderer* renderer = TRenderer::Instance();
  bool in2d = renderer->Begin2d();
  DrawHintGlow();
  if (mHintParticle) mHintParticle->Draw(IdentitySpec(), -1);
  DrawHintEffect();
  if (mFindTutorialParticle) mFindTutorialParticle->Draw(IdentitySpec(), -1);
  DrawPresentation();
  DrawFiveStarBanner();
  if (in2d) renderer->End2d();
}

// ---- Input ----

bool TSceneViewer::PenaltyRuns() const {
  return mPenaltyStart != 0 && mStepCount - static_cast<uint32_t>(mPenaltyStart) <= kPenaltySteps;
}

bool TSceneViewer::SearchTutorialPending() const {
  std::shared_ptr<TScene> scene = Scene();
  return scene && scene->PendingTutorialElement();
}

const char* TSceneViewer::SearchLessonName() const {
  const TSearchLesson* lesson = SearchLessonOfLevel(mLevel);
  return lesson ? lesson->screenName : nullptr;
}

bool TSceneViewer::OnMouseDown(const TPoint& point) {
  TPressOn on = Press(point).on;
  return on == TPressOn::kFind || on == TPressOn::kEffect;
}

TScenePress TSceneViewer::Press(const TPoint& point) {
  std::shared_ptr<TScene> scene = Scene();
  TSettings* settings = TSettings::Get();
  bool tutorial = settings && settings->IsTutorialOn();
  if (!scene || scene->GetElementsLeft() == 0) return {};
  // Test runs (setting "scenelog"): why a press found nothing, so an automated player can say.
  auto refuse = [&](const char* why) {
    if (GetGlobalBool("scenelog")) Log("Scene %d: press at %d,%d, nothing found (%s)", mLevel, point.x, point.y, why);
    return TScenePress{};
  };
  // The tray (the cards and the buttons) is never the scene's.
  if (point.y >= kTrayTop) return {};
  // The rest of a burst of presses on a tip that closed on the first: the tip's, never a miss.
  if (IsPressOfClosedTip(point)) {
    if (GetGlobalBool("scenelog")) Log("Scene %d: press at %d,%d on a tip that just closed", mLevel, point.x, point.y);
    return {TPressOn::kLessonWindow, nullptr};
  }
  if (PenaltyRuns()) return refuse("penalty");
  if (scene->IsEndTransitionStarted()) return refuse("the scene is ending");
  // Tutorial mode holds the scene only while its search lesson waits for its object: left on past
  // that, it ends here and the press counts.
  if (tutorial && !SearchTutorialPending()) {
    EnableTutorial(SearchLessonName() ? SearchLessonName() : "", false);
    tutorial = false;
  }
  // The lesson's press comes from its tip, which shows the object: the cards' rise doesn't hold it.
  if (!tutorial && mStepCount < FirstPressStep()) return refuse("too early");
  if (!tutorial && scene->HandleEffectClick(point.x, point.y)) {
    refuse("taken by an effect");
    return {TPressOn::kEffect, nullptr};
  }
  bool endPhaseBefore = scene->IsEndPhase();
  TScenePress press = scene->Press(point.x, point.y);
  if (press.on == TPressOn::kSpecialItem) {
    if (GetGlobalBool("scenelog")) Log("Scene %d: press at %d,%d took a special item", mLevel, point.x, point.y);
    return press;
  }
  if (press.on == TPressOn::kOtherObject) {
    if (GetGlobalBool("scenelog"))
      Log("Scene %d: press at %d,%d on another object, the lesson shows its own", mLevel, point.x, point.y);
    return press;
  }
  if (press.on != TPressOn::kFind) return refuse("no object to find there");
  const std::shared_ptr<TSceneElement>& found = press.found;
  TScene::TElementList visible = scene->GetVisibleSearchElements();
  if (static_cast<int>(visible.size()) == TScene::kVisibleCards && !scene->IsEndPhase())
    ReplacePlaque(mCards, found, visible.back(), nullptr);
  else
    RemovePlaque(mCards, found);
  if (!endPhaseBefore && scene->IsEndPhase()) {
    // The word before the extra objects holds the scene still: the bar under it shows only what is
    // left to find, the found objects' cards gone rather than standing thrown in their slots.
    DropLeavingPlaques(mCards);
    SnapPlaques(mCards);
  }
  UpdateFoundCounters();
  // The lesson's object, the only one its open lesson takes: the find moves the lesson on (the
  // scene has already marked it done).
  if (tutorial) {
    const TSearchLesson* lesson = SearchLessonOfLevel(mLevel);
    if (lesson && lesson->tips >= 3)
      RunWindowSystemText(TString::Format("EnableTip('%s', 3)", lesson->screenName).CStr());
    else if (lesson)
      RunWindowSystemText(TString::Format("FinishTutorial('%s')", lesson->screenName).CStr());
    if (mFindTutorialParticle)
      if (TScript* script = mFindTutorialParticle->GetSystem().GetScript()) script->DoLuaString("mElapsed = false;");
  }
  return press;
}

bool TSceneViewer::OnChar(uint8_t character) {
  if (character != 27) return false;
  RunInWindow("DoModal('scripts/pause.lua')");
  return true;
}

void TSceneViewer::Pause() {
  mResync = true;
  if (mPauseGuard) return;
  RunInWindow("DoModal('scripts/pause.lua')");
  mPauseGuard = true;
}

void TSceneViewer::AfterFind() {
  if (TSettings* settings = TSettings::Get()) settings->SaveCurrentLevel();
  std::shared_ptr<TScene> scene = Scene();
  if (scene && GetGlobalBool("scenelog")) Log("Scene %d: saved at scene time %u ms", mLevel, scene->GetSceneTime());
}

void TSceneViewer::ShowChildWindow(const char* name) { ShowChild(name, true); }

TLuaParticleSystem* TSceneViewer::GetHintParticles() { return mHintEffect ? &mHintEffect->GetSystem() : nullptr; }

// ---- Cards ----

void TSceneViewer::RebuildCards(int firstIndex) {
  std::shared_ptr<TScene> scene = Scene();
  mVisibleElements = scene ? scene->GetVisibleSearchElements() : TScene::TElementList();
  int i = 0;
  for (const std::shared_ptr<TSceneElement>& element : mVisibleElements)
    mCards.push_back(TSceneElementPlaque::Create(element, firstIndex + i++, false, nullptr));
  SnapPlaques(mCards);
}

// ---- Messages ----

void TSceneViewer::SendGameMessage(const TString& message) {
  TSettings* settings = TSettings::Get();
  // Leaving the level (to the menu, to the map, or to start it again) scores nothing: only a won
  // puzzle stores the level's points. It may be asked from under another screen (a pause over a
  // lesson): the level's one way out replaces this scene's screen, never the one above it.
  if (TLevelExit exit = LevelExitOf(message); exit != TLevelExit::kNone) {
    LeaveLevel(this, exit);
    return;
  }
  if (message == TString("startMedalAnim")) StartMedalAnimation();
  if (message == TString("init_hint_tutorial") && settings && !settings->IsTutorialDone(3))
    RunWindowSystemText("EnableWindow('tutorial_tip1',true)");
  if (message == TString("finish_hint_tutorial") && settings) settings->SetTutorialDone(3, true);
  if (message == TString("init_stars_and_bolts_tutorial") && settings && !settings->IsTutorialDone(4))
    RunWindowSystemText("EnableWindow('tutorial_stars_and_bolts',true)");
  if (message == TString("finish_stars_and_bolts_tutorial") && settings) settings->SetTutorialDone(4, true);
}

// The hint, power-up, penalty and find presentation are in scenehelp.cpp; the tutorial triggers,
// tooltips, developer keys and highlights in scenetutorial.cpp.

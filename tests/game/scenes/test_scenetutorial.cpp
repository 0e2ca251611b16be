// ctest-labels: pixel scenetutorial
// The scene's lessons: the viewer's tutorial triggers, the find shimmer, tooltips and developer keys;
// the tutorial overlay's tips, its wait for the lesson's click and its end; the secret-informer
// screen's report.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/particles/fxsprite.h"
#include "core/platform/config.h"
#include "core/platform/gamestatehandler.h"
#include "core/ui/modalwindow.h"
#include "core/ui/textlabel.h"
#include "game/scenes/cardbar.h"
#include "game/scenes/sceneviewer.h"
#include "game/scenes/tutorialwindow.h"
#include "tests/game/scenes/scene_fixture.h"
#include "tests/game/screens/screen_fixture.h"

namespace {

using scenetest::SceneTest;

// The viewer with its find shimmer reachable.
class TTestViewer : public TSceneViewer {
 public:
  static TWindow* Create() { return new TTestViewer(); }
  const std::shared_ptr<TFxSprite>& Shimmer() const { return mFindTutorialParticle; }
};

// The metrics values set on the bus, in order, as "key=value".
class TRecordingHandler : public TGameStateHandler {
 public:
  bool SetValue(const TString& key, const TString& value) override {
    for (const char* watched : {"TimeSpent", "NumClicks", "begin-status", "add-state", "add-timer", "end-status"})
      if (key == TString(watched)) sets.push_back(std::string(key.CStr()) + "=" + value.CStr());
    return false;
  }
  TString GetValue(const TString&, const TString& value) override { return value; }
  std::vector<std::string> sets;
};

TRecordingHandler* Recorder() {
  static TRecordingHandler* recorder = [] {
    auto* handler = new TRecordingHandler();
    TGameState::AddHandler(handler);  // the handler list owns it
    return handler;
  }();
  return recorder;
}

// The screen's lesson functions record their calls; its game messages are recorded on the way.
const char* kViewerScreen =
    "gCalls = '' "
    "function EnableTutorial(name, on) gCalls = gCalls .. name .. ' ' .. tostring(on) .. ';' end "
    "function EnableTip(name, n) gCalls = gCalls .. 'tip ' .. name .. ' ' .. n .. ';' end "
    "function FinishTutorial(name) gCalls = gCalls .. 'finish ' .. name .. ';' end "
    "MakeDialog { name = 'sceneViewerWindow', TestSceneViewer { name = 'viewer', x = 0, y = 0, w = 1024, h = 768,"
    "  Window { name = 'gabyfound', x = 829, y = 642, w = 60, h = 50 },"
    "  Window { name = 'chapterelementfound', x = 826, y = 703, w = 60, h = 50 } },"
    "  Window { name = 'zudeHover', x = 700, y = 540, w = 100, h = 50 },"
    "  Window { name = 'chapterelementHover', x = 700, y = 600, w = 100, h = 50 },"
    "  Window { name = 'tutorialFadeWindow', x = 0, y = 0, w = 10, h = 10 } } "
    "EnableWindow('zudeHover', false) EnableWindow('chapterelementHover', false) "
    "gMessages = '' "
    "local send = SendGameMessage "
    "function SendGameMessage(m) gMessages = gMessages .. m .. ';' send(m) end";

class SceneTutorial : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    mManager->AddWindowType("TestSceneViewer", &TTestViewer::Create);
    AddFile("scripts/sceneviewer.lua", kViewerScreen);
    AddFile("scripts/puzzle_1.lua", "gOpened = 'puzzle 1'");
    for (const char* fx : {"sceneui/findtutorialparticle.lua", "sceneui/hintparticle.lua"}) AddSourceAsset(fx);
  }
  void TearDown() override {
    SetConfig("cheatmode", "");
    SceneTest::TearDown();
  }
  // The level's scene, its first element `first` at (x, y) inside a container at (cx, cy), and the
  // viewer open on it.
  TSceneViewer* Open(int level, const std::string& first, int x = 300, int y = 200, int cx = 0, int cy = 0) {
    SetGameState("level", TString::Format("%d", level));
    std::string extra = level == 2 ? "search_by=\"description\" description=\"a cup\"" : "search_by=\"image\"";
    std::string xml = "<scene><container xpos=\"" + std::to_string(cx) + "\" ypos=\"" + std::to_string(cy) + "\">" +
                      Element(first, level, x, y, extra);
    for (int i = 0; i < 5; ++i) xml += Element("in_" + std::to_string(i), level, 600 + 40 * i, 400);
    mScene = Load(level, xml + "</container></scene>");
    mScene->SetupElements(false);
    OpenScreen("Window { name = 'from', w = 10, h = 10 }");
    Run("SwapToModal('scripts/sceneviewer.lua')");
    Tick(1, 1);
    return TSceneViewer::Current();
  }
  // The lesson's screen over the scene, with the tips the list names (1 for tutorial_tip1...).
  TTutorialWindow* OpenLesson(const char* lesson, int tipNumber, const std::vector<int>& tips) {
    std::string body = "currentTutorial = '" + std::string(lesson) + "' tipNumber = " + std::to_string(tipNumber) +
                       " PushModal('lesson') MakeDialog { name = 'tutorialOverlaywindow', TutorialOverlayWindow {"
                       " name = 'tutorialOverlaywindow', x = 0, y = 0, w = 1024, h = 768";
    for (int n : tips)
      body += ", Window { name = 'tutorial_tip" + std::to_string(n) + "', x = 560, y = 96, w = 436, h = 166 }";
    Run(body + " } } DoFitToChildren()");
    TModalWindow* top = mManager->GetTopModal();
    for (TWindow* overlay : top ? top->GetChildren() : std::list<TWindow*>())
      if (overlay->IsKindOf(TTutorialWindow::ClassId())) return static_cast<TTutorialWindow*>(overlay);
    return nullptr;
  }
  void AddSourceAsset(const std::string& name) {
    std::ifstream in(std::string(std::getenv("LF_SOURCE_DIR")) + "/assets/" + name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    AddFile(name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  static TPoint Centre(const TSceneElement& element) {
    TVec2 p = ElementScreenPosition(element);
    return TPoint{static_cast<int>(p.x), static_cast<int>(p.y)};
  }
  // A press and release on the overlay at `point`.
  static void Press(TTutorialWindow* lesson, const TPoint& point) {
    lesson->OnMouseDown(point);
    lesson->OnMouseUp(point);
  }
  bool LessonOpen() { return mManager->GetTopModal() && mManager->GetTopModal()->GetName() == TString("tutorialOverlaywindow"); }
  static bool Shown(TWindow* w) { return w && (w->GetFlags() & kWindowShown); }
};

TEST_F(SceneTutorial, LevelOneSavesThenOpensTheImageLessonAt200Ms) {
  TSceneViewer* viewer = Open(1, "in_0357");
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(mScene->GetSearchList()[0]->GetId(), TString("in_0357"));
  Tick(150);
  EXPECT_EQ(Global("gCalls"), "");
  Tick(100);
  EXPECT_EQ(Global("gCalls"), "kSearchByImageTut true;");
  EXPECT_TRUE(mSettings->IsTutorialOn());
  // Saved before tutorial mode went on: in tutorial mode nothing is saved.
  EXPECT_NE(mSettings->GetCurrentLevelSerialization(), TString());
  EXPECT_EQ(mSettings->GetCurrentLevelSerialization(), mScene->SavedPlay());
}

TEST_F(SceneTutorial, TheSearchLessonWaitsForTheSceneToBeOnTop) {
  Open(1, "in_0357");
  Run("PushModal('briefing') MakeDialog { Window { name = 'panel', w = 10, h = 10 } }");
  Tick(600);
  EXPECT_EQ(Global("gCalls"), "");
  Run("DoPopModal('briefing')");
  Tick(250);
  EXPECT_EQ(Global("gCalls"), "kSearchByImageTut true;");
}

TEST_F(SceneTutorial, ADoneLessonStartsNothing) {
  const struct {
    int level;
    int tutorial;  // marked done before the scene
    int wait;
    const char* calls;
  } cases[] = {
      {1, 2, 400, ""},
      {3, 0, 5100, "kExpertBarTut true;"},
      {3, 13, 5100, ""},
      {9, 0, 5100, "kTooltipsTutorial true;"},
      {9, 12, 5100, ""},
  };
  for (const auto& c : cases) {
    for (int id : {2, 12, 13}) mSettings->SetTutorialDone(id, id == c.tutorial);
    Open(c.level, "in_0357");
    Tick(c.wait);
    EXPECT_EQ(Global("gCalls"), c.calls) << c.level << " " << c.tutorial;
    mManager->PopModal();
    Tick(16, 16);
    mScene.reset();
    TScene::ClearCache();
  }
}

TEST_F(SceneTutorial, TheExpertLessonWaitsWhileAnotherTutorialRuns) {
  mSettings->SetTutorialDone(13, false);
  Open(3, "in_0357");
  Tick(4000);
  mSettings->SetTutorialOn(true);
  Tick(1100);
  EXPECT_EQ(Global("gCalls"), "");
}

TEST_F(SceneTutorial, TheImageLessonRunsItsThreeTips) {
  TSceneViewer* viewer = Open(1, "in_0357");
  mSettings->SetTutorialOn(true);
  TTutorialWindow* lesson = OpenLesson("image_tutorial", 3, {1, 2, 3});
  ASSERT_NE(lesson, nullptr);
  ASSERT_EQ(lesson->GetTips().size(), 3u);
  TWindow* tip1 = lesson->GetTips()[0];
  TWindow* tip2 = lesson->GetTips()[1];
  TWindow* tip3 = lesson->GetTips()[2];
  EXPECT_TRUE(Shown(tip1));
  EXPECT_FALSE(Shown(tip2));
  EXPECT_FALSE(Shown(tip3));
  // The scene keeps its clock under the lesson: its presses open once the cards have risen.
  Tick(1500);
  EXPECT_GE(viewer->GetStepCount(), viewer->FirstPressStep());

  Press(lesson, TPoint{10, 10});  // a click anywhere moves on
  EXPECT_EQ(lesson->GetCurrentTip(), tip2);
  EXPECT_TRUE(Shown(tip2) && !Shown(tip1));
  EXPECT_TRUE(lesson->IsHighlightShown());
  EXPECT_EQ(Global("gMessages"), "init_tutorial_faded_window;");

  // Waiting: a miss in the scene and "NextTip" change nothing.
  Press(lesson, TPoint{10, 10});
  Run("NextTip()");
  EXPECT_EQ(lesson->GetCurrentTip(), tip2);
  EXPECT_EQ(Global("gMessages"), "init_tutorial_faded_window;");

  // The lesson's object: the scene takes the find and the lesson moves on.
  std::shared_ptr<TSceneElement> object = mScene->GetSearchList()[0];
  Press(lesson, Centre(*object));
  EXPECT_FALSE(object->IsVisible());
  EXPECT_EQ(lesson->GetCurrentTip(), tip3);
  EXPECT_FALSE(lesson->IsHighlightShown());
  EXPECT_EQ(Global("gMessages"), "init_tutorial_faded_window;finish_tutorial_faded_window;");
  EXPECT_EQ(Global("gCalls"), "tip kSearchByImageTut 3;");
  EXPECT_TRUE(mSettings->IsImageTutorialDone());  // the find completed it

  Press(lesson, TPoint{10, 10});
  EXPECT_FALSE(LessonOpen());
  Tick(16, 16);
  EXPECT_EQ(Eval("NextTip"), "nil");  // gone with the overlay
}

TEST_F(SceneTutorial, ALessonDrivesTheViewerOfTheScreenUnderIt) {
  TSceneViewer* viewer = Open(1, "in_0357");
  mSettings->SetTutorialOn(true);
  TTutorialWindow* lesson = OpenLesson("image_tutorial", 3, {1, 2, 3});
  ASSERT_NE(lesson, nullptr);
  // A viewer made elsewhere since (no screen of its own) is the global one now; the play keeps
  // its own viewer as host.
  auto stray = std::make_unique<TSceneViewer>();
  ASSERT_EQ(TSceneViewer::Current(), stray.get());
  SetSceneHost(viewer);
  // The lesson lends its time to the viewer below it, and hands it the press on the object.
  Tick(1500);
  EXPECT_GE(viewer->GetStepCount(), viewer->FirstPressStep());
  Press(lesson, TPoint{10, 10});
  ASSERT_EQ(lesson->GetCurrentTip(), lesson->GetTips()[1]);
  std::shared_ptr<TSceneElement> object = mScene->GetSearchList()[0];
  Press(lesson, Centre(*object));
  EXPECT_FALSE(object->IsVisible());
  EXPECT_EQ(lesson->GetCurrentTip(), lesson->GetTips()[2]);
  EXPECT_EQ(stray->GetStepCount(), 0u);
}

TEST_F(SceneTutorial, TheDescriptionLessonEndsAtTheFindOnItsSecondTip) {
  Open(2, "dn_0007");
  mSettings->SetTutorialOn(true);
  TTutorialWindow* lesson = OpenLesson("description_tutorial", 2, {1, 2});
  ASSERT_NE(lesson, nullptr);
  Tick(1500);
  Run("NextTip()");  // the button of tip 1
  EXPECT_EQ(Global("gMessages"), "finish_tutorial_faded_window;init_tutorial_faded_window;");
  EXPECT_TRUE(lesson->IsHighlightShown());
  std::shared_ptr<TSceneElement> object = mScene->GetSearchList()[0];
  ASSERT_EQ(object->GetId(), TString("dn_0007"));
  Press(lesson, Centre(*object));
  EXPECT_EQ(Global("gCalls"), "finish kSearchByDescriptionTut;");
  EXPECT_TRUE(mSettings->IsDescriptionTutorialDone());
  EXPECT_TRUE(lesson->IsHighlightShown());  // drawn until the screen goes
  EXPECT_FALSE(LessonOpen());
}

TEST_F(SceneTutorial, WithoutTipTwoNoTipWaits) {
  Open(1, "in_0357");
  TTutorialWindow* lesson = OpenLesson("image_tutorial", 3, {1, 3});
  ASSERT_NE(lesson, nullptr);
  ASSERT_EQ(lesson->GetTips().size(), 2u);
  Press(lesson, TPoint{10, 10});
  EXPECT_EQ(lesson->GetCurrentTip()->GetName(), TString("tutorial_tip3"));
  EXPECT_FALSE(lesson->IsHighlightShown());
  EXPECT_TRUE(LessonOpen());
  Press(lesson, TPoint{10, 10});
  EXPECT_FALSE(LessonOpen());
}

TEST_F(SceneTutorial, AHighlightInAContainerLandsOnTheElement) {
  TTestViewer* viewer = static_cast<TTestViewer*>(Open(1, "in_0357", 250, 130, 200, 100));
  std::shared_ptr<TSceneElement> object = mScene->GetSearchList()[0];
  ASSERT_EQ(object->GetId(), TString("in_0357"));
  // Outside pass 2 the shimmer stays where it was and the fade window stays up.
  TWindow* fade = viewer->GetParent()->FindChild("tutorialFadeWindow", -1);
  ASSERT_NE(viewer->Shimmer(), nullptr);
  mSettings->SetCurrentTutorialPass(1);
  viewer->DoTutorialFx();
  EXPECT_TRUE(Shown(fade));
  EXPECT_FLOAT_EQ(viewer->Shimmer()->mSpec.mTransform.m[2][0], 0);
  // In pass 2 it goes to the object's centre on the screen, (260, 140), not (60, 40) in its
  // container; the fade window goes at once.
  mSettings->SetCurrentTutorialPass(2);
  viewer->DoTutorialFx();
  EXPECT_FALSE(Shown(fade));
  EXPECT_FLOAT_EQ(viewer->Shimmer()->mSpec.mTransform.m[2][0], 260);
  EXPECT_FLOAT_EQ(viewer->Shimmer()->mSpec.mTransform.m[2][1], 140);
  // The lesson's highlight and particles likewise.
  TTutorialWindow* lesson = OpenLesson("image_tutorial", 3, {1, 2, 3});
  Press(lesson, TPoint{10, 10});
  ASSERT_TRUE(lesson->IsHighlightShown());
  ASSERT_NE(lesson->GetHintParticles(), nullptr);
  EXPECT_FLOAT_EQ(lesson->GetHintParticles()->mSpec.mTransform.m[2][0], 260);
  EXPECT_FLOAT_EQ(lesson->GetHintParticles()->mSpec.mTransform.m[2][1], 140);
  EXPECT_FLOAT_EQ(TSceneViewer::ParentSpecOf(*object).mTransform.m[2][0], 200);
  EXPECT_FLOAT_EQ(TSceneViewer::ParentSpecOf(*object).mTransform.m[2][1], 100);
}

TEST_F(SceneTutorial, TooltipsShowWhileThePointerRestsOnTheirIndicator) {
  TSceneViewer* viewer = Open(3, "in_0357");
  TWindow* chapterTip = viewer->GetParent()->FindChild("chapterelementHover", -1);
  TWindow* characterTip = viewer->GetParent()->FindChild("zudeHover", -1);
  EXPECT_FALSE(viewer->OnMouseHover(TPoint{100, 100}));
  EXPECT_TRUE(viewer->OnMouseHover(TPoint{830, 710}));
  EXPECT_TRUE(Shown(chapterTip));
  EXPECT_FALSE(Shown(characterTip));
  EXPECT_FALSE(viewer->OnMouseMove(TPoint{885, 752}));  // still inside (826..886, 703..753)
  EXPECT_TRUE(Shown(chapterTip));
  EXPECT_TRUE(viewer->OnMouseMove(TPoint{886, 752}));
  EXPECT_FALSE(Shown(chapterTip));
}

TEST_F(SceneTutorial, TooltipsAreTheScreensWindowsOfTheMomentNotTheFirstOnes) {
  TSceneViewer* viewer = Open(3, "in_0357");
  TWindow* screen = viewer->GetParent();
  TWindow* first = screen->FindChild("zudeHover", -1);
  ASSERT_TRUE(viewer->OnMouseHover(TPoint{830, 650}));  // on "gabyfound" (829..889, 642..692)
  ASSERT_TRUE(Shown(first));
  ASSERT_TRUE(viewer->OnMouseMove(TPoint{10, 10}));
  // The screen replaces the tooltip: the removed one is never shown again, the new one is.
  screen->RemoveChild(first);
  std::unique_ptr<TWindow> removed(first);
  auto* replacement = new TWindow();
  replacement->SetName("zudeHover");
  replacement->SetPosition(700, 540);
  replacement->SetSize(100, 50);
  replacement->SetFlags(0);  // hidden, as the screen builds its tooltips
  screen->AddChild(replacement, false);
  EXPECT_TRUE(viewer->OnMouseHover(TPoint{830, 650}));
  EXPECT_TRUE(Shown(replacement));
  EXPECT_FALSE(Shown(first));
  EXPECT_TRUE(viewer->OnMouseMove(TPoint{10, 10}));
  EXPECT_FALSE(Shown(replacement));
}

TEST_F(SceneTutorial, DeveloperKeysNeedTheDeveloperCode) {
  TSceneViewer* viewer = Open(1, "in_0357");
  for (uint8_t key : {83, 72, 65}) EXPECT_FALSE(viewer->OnKeyDown(key, 0)) << int(key);
  EXPECT_EQ(Global("gOpened"), "");
  EXPECT_EQ(State("cheat_jump_to_scene"), "");
  SetConfig("cheatmode", "1");
  EXPECT_FALSE(viewer->OnKeyDown(72, 0));  // the highlights
  EXPECT_FALSE(viewer->OnKeyDown(70, 0));
  EXPECT_TRUE(viewer->OnKeyDown(83, 0));
  EXPECT_EQ(Global("gOpened"), "puzzle 1");
}

TEST_F(SceneTutorial, TheInformerScreenReportsOneBlockWithNoClicks) {
  TRecordingHandler* recorder = Recorder();
  recorder->sets.clear();
  OpenScreen("SecretInformerWindow { name = 'informer', x = 0, y = 0, w = 1024, h = 768,"
             " Button { name = 'close', x = 10, y = 10, w = 50, h = 50 } }");
  EXPECT_EQ(recorder->sets, (std::vector<std::string>{"TimeSpent=restart", "TimeSpent=1", "NumClicks=0"}));
  TWindow* informer = Find("informer");
  ASSERT_NE(informer, nullptr);
  EXPECT_TRUE(informer->OnMouseUp(TPoint{500, 500}));  // the veil keeps the release
  recorder->sets.clear();
  Run("DoPopModal('screen')");
  Tick(16, 16);
  EXPECT_EQ(recorder->sets, (std::vector<std::string>{"TimeSpent=0", "begin-status=InformerScreen", "add-state=NumClicks",
                                                      "add-timer=TimeSpent", "end-status=InformerScreen"}));
}

// The scene's own screen scripts and string table: the lessons as the game opens them.
class SceneLessons : public SceneTutorial {
 protected:
  void SetUp() override {
    SceneTutorial::SetUp();
    for (const char* script : {"screenkit", "sceneviewer", "tutorialoverlay"})
      AddFile(std::string("scripts/") + script + ".lua", shelltest::SourceText(std::string("assets/scripts/") + script + ".lua"));
    std::string strings = shelltest::SourceText("assets/strings.xml");
    mPlatform->GetStringTable()->AddRows(strings.data(), strings.size());
    AddPicture("sceneui/star", 40, 40);                  // drawn at half size: 20 x 20
    AddPicture("characters/pellund_portrait", 300, 250);  // at 0.2: 60 x 50
    AddPicture("sceneui/chapterelement1", 120, 100);      // at 0.5: 60 x 50
    // DoModal waits for its screen to close; here it opens it as the viewer's lessons do.
    Run("function DoModal(s) PushModal(s) ReadFile(s) DoFitToChildren() end");
  }
  // Level 5 (no lesson of its own) with five objects, a star at (400, 300) and a clock at (500, 300),
  // its screen open and its first presses allowed.
  TSceneViewer* OpenLevel5() {
    SetGameState("level", "5");
    mSettings->SetShowLevelObjectives(false);
    std::string xml = "<scene><container>";
    for (int i = 0; i < 5; ++i) xml += Element("in_" + std::to_string(i), 5, 100 + 40 * i, 400);
    AddPicture("scenes/5/star", 20, 20);
    AddPicture("scenes/5/clock", 20, 20);
    xml += "<star id=\"star\" xpos=\"400\" ypos=\"300\"/><clock id=\"clock\" xpos=\"500\" ypos=\"300\"/>";
    mScene = Load(5, xml + "</container></scene>");
    mScene->SetupElements(false);
    OpenScreen("Window { name = 'from', w = 10, h = 10 }");
    Run("SwapToModal('scripts/sceneviewer.lua')");
    Tick(1500);
    return TSceneViewer::Current();
  }
  void Click(int x, int y) {
    Mouse(kEventLeftDown, x, y);
    Mouse(kEventLeftUp, x, y);
  }
  TTutorialWindow* Lesson() {
    TModalWindow* top = LessonOpen() ? mManager->GetTopModal() : nullptr;
    for (TWindow* overlay : top ? top->GetChildren() : std::list<TWindow*>())
      if (overlay->IsKindOf(TTutorialWindow::ClassId())) return static_cast<TTutorialWindow*>(overlay);
    return nullptr;
  }
  // The current tip's text as the shipped string table gives it (the tests' screens show keys).
  std::string TipText(TTutorialWindow* lesson) {
    TString key;
    TWindow* label = lesson->GetCurrentTip() ? lesson->GetCurrentTip()->FindChild("text", -1) : nullptr;
    if (!label || !GetLabelText(label, key)) return "<none>";
    return TranslateLabel(key, true, mPlatform->GetStringTable()).CStr();
  }
  static std::string Rect(const TRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom);
  }
};

TEST_F(SceneLessons, TheFirstStarOpensTheStarsLessonOnce) {
  ASSERT_NE(OpenLevel5(), nullptr);
  mSettings->SetTutorialDone(4, false);
  Click(410, 310);
  EXPECT_EQ(mSettings->GetStarsFound(5), 1);
  // The lesson opened with the star's press; that press's release leaves it on tip 1.
  TTutorialWindow* lesson = Lesson();
  ASSERT_NE(lesson, nullptr);
  EXPECT_TRUE(mSettings->IsTutorialDone(4));
  EXPECT_FALSE(mSettings->IsTutorialOn());
  ASSERT_EQ(lesson->GetTips().size(), 2u);
  EXPECT_EQ(TipText(lesson).rfind("Five stars hide", 0), 0u) << TipText(lesson);
  // Tip 1 points at the column of the five stars (158, 639) to (178, 739), the sparkles at its middle.
  EXPECT_EQ(Rect(lesson->GetTargetRect()), "158,639,178,739");
  EXPECT_FLOAT_EQ(lesson->GetHintParticles()->mSpec.mTransform.m[2][0], 168);
  EXPECT_FLOAT_EQ(lesson->GetHintParticles()->mSpec.mTransform.m[2][1], 689);
  // A click anywhere: tip 2 on the power-up button (936, 4, 80 x 80).
  Click(300, 500);
  EXPECT_EQ(lesson->GetCurrentTip(), lesson->GetTips()[1]);
  EXPECT_EQ(Rect(lesson->GetTargetRect()), "936,4,1016,84");
  EXPECT_EQ(TipText(lesson).rfind("Click the power-up", 0), 0u) << TipText(lesson);
  EXPECT_FLOAT_EQ(lesson->GetHintParticles()->mSpec.mTransform.m[2][0], 976);
  Click(300, 500);
  EXPECT_FALSE(LessonOpen());
  Tick(16, 16);
  // The clock found next has its own lesson (its press's release leaves it up).
  Click(510, 310);
  ASSERT_NE(Lesson(), nullptr);
  EXPECT_EQ(TipText(Lesson()).rfind("You found a clock", 0), 0u) << TipText(Lesson());
  EXPECT_TRUE(mSettings->IsTutorialDone(14));
  Click(300, 500);
  EXPECT_FALSE(LessonOpen());
  EXPECT_EQ(mScene->GetFreeze() > 0, true);
}

TEST_F(SceneLessons, EachOneTipLessonPointsAtItsPartOfTheScreen) {
  const struct {
    const char* name;
    int id;
    const char* rect;  // worked out from sceneviewer.lua's layout
    const char* text;  // the start of its tip
  } cases[] = {
      {"kClocksTut", 14, "332,2,692,50", "You found a clock"},
      {"kSpecialElementsTut", 11, "826,642,889,753", "Pellund and a lost piece"},
      {"kDistracterBreakingTut", 7, "936,4,1016,84", "Moving things"},
      {"kExpertBarTut", 13, "332,2,692,50", "The bar at the top"},
      {"kTooltipsTutorial", 12, "826,642,889,753", "Rest the pointer"},
  };
  ASSERT_NE(OpenLevel5(), nullptr);
  for (const auto& c : cases) {
    mSettings->SetTutorialDone(c.id, false);
    Run(std::string("EnableTutorial('") + c.name + "', true)");
    TTutorialWindow* lesson = Lesson();
    ASSERT_NE(lesson, nullptr) << c.name;
    EXPECT_EQ(lesson->GetTips().size(), 1u) << c.name;
    EXPECT_TRUE(mSettings->IsTutorialDone(c.id)) << c.name;
    EXPECT_FALSE(mSettings->IsTutorialOn()) << c.name;
    EXPECT_EQ(Rect(lesson->GetTargetRect()), c.rect) << c.name;
    EXPECT_EQ(TipText(lesson).rfind(c.text, 0), 0u) << c.name << ": " << TipText(lesson);
    Click(300, 500);
    EXPECT_FALSE(LessonOpen()) << c.name;
    Tick(16, 16);
  }
}

// The hint's lesson as the settings object opens it (the hint button does on a player's first
// hint; the level-1 window run presses it): its tip shown by the viewer, the hint button framed.
TEST_F(SceneLessons, TheHintLessonShowsItsTipOnTheHintButton) {
  ASSERT_NE(OpenLevel5(), nullptr);
  mSettings->SetTutorialDone(3, false);
  Run("ShowHintTutorial()");
  TTutorialWindow* lesson = Lesson();
  ASSERT_NE(lesson, nullptr);
  ASSERT_EQ(lesson->GetTips().size(), 1u);
  EXPECT_TRUE(Shown(lesson->GetCurrentTip()));  // by the viewer's "init_hint_tutorial"
  EXPECT_EQ(TipText(lesson).rfind("Stuck? The hint", 0), 0u) << TipText(lesson);
  EXPECT_EQ(Rect(lesson->GetTargetRect()), "866,660,946,740");
  EXPECT_TRUE(mSettings->IsTutorialDone(3));
  EXPECT_EQ(State("show_hint_tutorial"), TString());
  Press(lesson, TPoint{300, 500});
  EXPECT_FALSE(LessonOpen());
}

}  // namespace

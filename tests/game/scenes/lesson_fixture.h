// LessonScreens: the scene's screen with its own scripts, lessons and string table, entered from
// the map as a player enters it, driven by presses through the window manager.
#pragma once

#include <list>
#include <ostream>
#include <string>
#include <vector>

#include "core/particles/fxsprite.h"
#include "core/platform/config.h"
#include "core/script/script.h"
#include "core/ui/modalwindow.h"
#include "game/core/settings.h"
#include "game/scenes/sceneviewer.h"
#include "game/scenes/searchlesson.h"
#include "game/scenes/tutorialwindow.h"
#include "tests/game/scenes/scene_fixture.h"

// A search lesson as a test's parameter: its level.
inline void PrintTo(const TSearchLesson& lesson, std::ostream* out) { *out << "level " << lesson.level; }

namespace lessontest {

// The test name of a search lesson's case: "Level<n>".
inline std::string LessonCaseName(const ::testing::TestParamInfo<TSearchLesson>& info) {
  return "Level" + std::to_string(info.param.level);
}

// How the play goes before the rest of the scene is played.
enum class Early {
  kLessonObject,   // the lesson's object pressed before the lesson opens
  kAnotherObject,  // another object pressed before the lesson opens
  kNoLessonObject  // the scene file lacks the lesson's object; a press before the lesson's time
};
enum class Resume {
  kNo,
  kFromTheMap,     // left to the map after the early press and started again
  kOlderSave,      // the same, the lesson still marked not done (a save of an earlier version)
};

// The scene file's attributes of an object searched from that card column (0 picture, 1
// description, 2 outline).
inline std::string KindOfColumn(int column) {
  const char* kinds[] = {"search_by=\"image\"", "search_by=\"description\" description=\"a cup\"",
                         "search_by=\"image\" image_type=\"silhouette\""};
  return column >= 0 && column < 3 ? kinds[column] : "";
}

struct TRaceCase {
  int level;
  Early early;
  Resume resume;
  // The level's lesson (the game's table), its object and that object's attributes; none for a
  // level without a lesson.
  const TSearchLesson* Lesson() const { return SearchLessonOfLevel(level); }
  std::string Object() const { return Lesson() ? Lesson()->elementId : ""; }
  std::string Kind() const { return Lesson() ? KindOfColumn(Lesson()->column) : ""; }
};

inline std::string Name(const TRaceCase& c) {
  const char* early[] = {"LessonObject", "AnotherObject", "NoLessonObject"};
  const char* resume[] = {"", "ThenTheMap", "ThenTheMapWithAnOlderSave"};
  return "Level" + std::to_string(c.level) + early[static_cast<int>(c.early)] + resume[static_cast<int>(c.resume)];
}

inline void PrintTo(const TRaceCase& c, std::ostream* out) { *out << Name(c); }

// The scene's screen with its own scripts, lessons and string table, entered from the map.
class LessonScreens : public scenetest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    for (const char* script : {"screenkit", "sceneviewer", "tutorialoverlay"})
      AddFile(std::string("scripts/") + script + ".lua", shelltest::SourceText(std::string("assets/scripts/") + script + ".lua"));
    for (const char* fx : {"sceneui/findtutorialparticle.lua", "sceneui/hintparticle.lua"})
      AddFile(fx, shelltest::SourceText(std::string("assets/") + fx));
    UseSourceStrings();
    AddPicture("sceneui/star", 40, 40);
    AddPicture("characters/pellund_portrait", 300, 250);
    AddPicture("sceneui/chapterelement1", 120, 100);
    AddFile("scripts/ingameload.lua", "MakeDialog { InGameLoadWindow { name = 'loader', w = 1024, h = 768 } }");
    AddFile("scripts/loadtomodal.lua", "MakeDialog { LoadToModal { name = 'relay', x = 0, y = 0, w = 1024, h = 768 } }");
    AddFile("scripts/levelscreen.lua", "gOpened = 'map'");
    for (int level : {1, 2, 4, 5}) AddFile("scripts/puzzle_" + std::to_string(level) + ".lua", "gOpened = 'puzzle'");
    // The screens' script waits for messages as the game's does, so a screen opened over the
    // scene (the pause, the hint's lesson) is waited for by the command that opened it, and the
    // buttons' commands run on the waiting script.
    Run("return function() while true do WaitForMessage() end end");
  }

  // The level's scene: the lesson's object with its top-left at `object` (a 20 x 20 picture unless
  // given another) unless left out, five image objects in a row at y 400, and `extra` children.
  void AddScene(const TRaceCase& c, const std::string& extra = "", TPoint object = {300, 200}) {
    std::string xml = "<scene><container xpos=\"0\" ypos=\"0\">";
    if (c.early != Early::kNoLessonObject) xml += Element(c.Object(), c.level, object.x, object.y, c.Kind());
    for (int i = 0; i < 5; ++i) xml += Element("in_" + std::to_string(i), c.level, 600 + 40 * i, 400);
    AddFile("scenes/" + std::to_string(c.level) + "/scene.xml", xml + extra + "</container></scene>");
  }
  // Level 5 (no search lesson) with three stars at (100, 300), (150, 300), (200, 300) and a clock at
  // (250, 300) besides its five objects, entered and past the cards' rise.
  void EnterLevel5WithSpecials() {
    AddPicture("scenes/5/star", 20, 20);
    AddPicture("scenes/5/clock", 20, 20);
    std::string extra;
    for (int x : {100, 150, 200}) extra += "<star id=\"star\" xpos=\"" + std::to_string(x) + "\" ypos=\"300\"/>";
    extra += "<clock id=\"clock\" xpos=\"250\" ypos=\"300\"/>";
    AddScene(TRaceCase{5, Early::kNoLessonObject, Resume::kNo}, extra);
    mSettings->SetLevelStatus(5, "available");
    Enter(5);
    Tick(2000, 50);
  }
  // The level of that lesson entered with every lesson still to do, its object (a w x h picture,
  // its top-left at `object`) first on the cards, and the lesson open on its first tip; the other
  // objects on the cards in mOthers.
  void EnterWithItsLesson(const TSearchLesson& lesson, TPoint object = {300, 200}, int w = 20, int h = 20) {
    for (int id = 1; id <= kTutorialCount; ++id) mSettings->SetTutorialDone(id, false);
    mSettings->SetLevelStatus(lesson.level, "available");
    AddScene(TRaceCase{lesson.level, Early::kLessonObject, Resume::kNo}, "", object);
    AddPicture("scenes/" + std::to_string(lesson.level) + "/" + lesson.elementId, w, h);
    Enter(lesson.level);
    ASSERT_NE(TSceneViewer::Current(), nullptr);
    Tick(1000, 50);
    ASSERT_EQ(TipName(), "tutorial_tip1");
    ASSERT_TRUE(mSettings->IsTutorialOn());
    mObject = mScene->GetSearchList()[0];
    ASSERT_EQ(mObject->GetId(), TString(lesson.elementId));
    mOthers.clear();
    for (const std::shared_ptr<TSceneElement>& element : mScene->GetVisibleSearchElements())
      if (element != mObject) mOthers.push_back(element);
    ASSERT_GE(mOthers.size(), 3u);
  }
  // Seconds since the lesson's sparkles last burst from its object.
  double SparkleAge() {
    TScript* script = Lesson() ? Lesson()->GetHintParticles()->GetSystem().GetScript() : nullptr;
    return script ? script->GetGlobalNumber("mElapsed") : -1;
  }
  std::string TipName() {
    TTutorialWindow* lesson = Lesson();
    return lesson && lesson->GetCurrentTip() ? lesson->GetCurrentTip()->GetName().CStr() : "none";
  }
  // From the map into the level, as the map opens it: the loading window composes the play (or
  // restores the saved one) and opens the scene's screen.
  void Enter(int level) {
    SetGameState("level", TString::Format("%d", level));
    mSettings->SetShowLevelObjectives(false);
    OpenScreen("Window { name = 'from', w = 10, h = 10 }");
    Run("SwapToModal('scripts/ingameload.lua')");
    for (int i = 0; i < 400 && !TSceneViewer::Current(); ++i) Tick(1, 1);
    Tick(1, 1);  // the viewer's modal clock starts with its first pass on top
    mScene = TScene::Find(level);
  }
  // A stall of a loaded machine: the scene's screen ticks once over `ms`, the platform's tasks
  // (the lesson's timer among them) not yet.
  void Stall(int ms) {
    shelltest::gNow += static_cast<uint32_t>(ms);
    TEvent idle;
    FillEvent(idle, kEventIdle);
    mManager->HandleEvent(idle);
  }
  void Click(const TPoint& p) {
    Mouse(kEventMouseMove, p.x, p.y);
    Mouse(kEventLeftDown, p.x, p.y);
    Mouse(kEventLeftUp, p.x, p.y);
  }
  static TPoint Centre(const TSceneElement& element) {
    TVec2 p = ElementScreenPosition(element);
    return TPoint{static_cast<int>(p.x), static_cast<int>(p.y)};
  }
  TTutorialWindow* Lesson() {
    TModalWindow* top = mManager->GetTopModal();
    if (!top || top->GetName() != TString("tutorialOverlaywindow")) return nullptr;
    for (TWindow* child : top->GetChildren())
      if (child->IsKindOf(TTutorialWindow::ClassId())) return static_cast<TTutorialWindow*>(child);
    return nullptr;
  }
  bool LessonDone(int level) { return (mSettings->*SearchLessonOfLevel(level)->isDone)(); }
  // Plays on as a player does: a lesson's tip lit on an object gets a press where its sparkles
  // are, any other tip a press in the open; the scene a press on the first object of its cards.
  // The number of presses made before the level's puzzle opens; -1 when it never does.
  int PlayToThePuzzle() {
    for (int presses = 0; presses < 60; ++presses) {
      if (Global("gOpened") == "puzzle") return presses;
      if (TTutorialWindow* lesson = Lesson()) {
        TPoint open{150, 600};
        if (lesson->IsHighlightShown()) {
          const TMat3& at = lesson->GetHintParticles()->mSpec.mTransform;
          open = TPoint{static_cast<int>(at.m[2][0]), static_cast<int>(at.m[2][1])};
        }
        Click(open);
      } else if (mScene && mScene->GetElementsLeft() > 0) {
        Click(Centre(*mScene->GetVisibleSearchElements().front()));
      }
      Tick(250, 50);
    }
    return Global("gOpened") == "puzzle" ? 60 : -1;
  }

  std::shared_ptr<TSceneElement> mObject;
  std::vector<std::shared_ptr<TSceneElement>> mOthers;
};

}  // namespace lessontest

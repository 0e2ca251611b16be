// ctest-labels: pixel adventure puzzle
// The adventure puzzles: the broadcast (name order, sender included, nesting), the standard item,
// the kitchen solved by mouse with its victory delay, wrong-order drops, the alternating hints and
// their timeout; the box and the hamster solved, the box refusing pieces before the run, and the
// run and the walk ending exactly in place under irregular ticks. The puzzles draw on the OpenGL
// device (headless) so the objects' pictures have their real sizes.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/config.h"
#include "core/platform/platform.h"
#include "core/platform/stringtable.h"
#include "core/render/gl/gl_device.h"
#include "core/render/sprite.h"
#include "game/puzzles/families/adventure.h"
#include "game/puzzles/families/adventureobjects.h"
#include "tests/core/render/texture_test_util.h"
#include "tests/game/puzzles/puzzle_fixture.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The broadcast, without a window

struct TLog {
  // One list shared by the listeners and the controller, so a test checks the order across all of
  // them and not just each one's own calls.
  std::vector<std::string> lines;
};

// A listener that writes down what reaches it. "amy<max:enter_idle" reads as: amy was told of
// max's event "enter_idle"; "max from idle" as: max entered a state, coming from "idle".
class TRecorder : public TAdvPuzzleListener {
 public:
  // Handing the base the controller and a name is all the registering there is: FindListener finds
  // the object from then on. The log is held by reference and has to outlive the recorder.
  TRecorder(TAdventurePuzzleController* controller, const char* name, TLog& log)
      : TAdvPuzzleListener(controller, name), mLog(log) {}
  void OnChanged(TAdvPuzzleListener* sender) override {
    mLog.lines.push_back(std::string(GetName().CStr()) + "<" + sender->GetName().CStr() + ":" + sender->GetEvent().CStr());
    // The reaction runs after the entry is written, so whatever it sets off appears below the
    // event that caused it. Without a reaction the recorder just logs.
    if (react) react(this, sender);
  }
  // The state before the first SetState is empty, which gives entries such as "max from " with
  // nothing behind it.
  void OnEnterState(TString previous) override { mLog.lines.push_back(std::string(GetName().CStr()) + " from " + previous.CStr()); }
  std::function<void(TRecorder*, TAdvPuzzleListener*)> react;

 private:
  TLog& mLog;
};

// Logs as "puzzle" what the controller itself hears, which shows where its own turn comes relative
// to the listeners.
class TRecordingController : public TAdventurePuzzleController {
 public:
  explicit TRecordingController(TLog& log) : mLog(log) {}
  void OnStateChanged(TAdvPuzzleListener* sender) override {
    mLog.lines.push_back(std::string("puzzle<") + sender->GetName().CStr() + ":" + sender->GetEvent().CStr());
  }

 private:
  TLog& mLog;
};

TEST(AdventureBroadcast, ReachesEveryListenerByNameThenThePuzzle) {
  // Log and controller are declared before the recorders, and locals are destroyed in reverse, so
  // both outlive the recorders that refer to them.
  TLog log;
  TRecordingController controller(log);
  // Created in an order that is not alphabetical, so the expected amy, max, zed can only come from
  // sorting by name.
  TRecorder zed(&controller, "zed", log), amy(&controller, "amy", log), max(&controller, "max", log);
  max.SetState("idle");
  // SetState first runs the object's own OnEnterState and then broadcasts "enter_" plus the
  // state's name. The sender hears its own event in its place by name.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"max from ", "amy<max:enter_idle", "max<max:enter_idle",
                                                  "zed<max:enter_idle", "puzzle<max:enter_idle"}));
  // The event lasts just as long as its broadcast, while the state stays.
  EXPECT_EQ(max.GetEvent(), TString());
  EXPECT_EQ(max.GetState(), TString("idle"));

  // The same state again broadcasts again; a second listener of a name replaces the first.
  log.lines.clear();
  // The first amy is still alive here but no longer reached: one "amy" line is expected, and the
  // log stays at five entries. Both objects have the same name, so it is FindListener below that
  // tells which one is registered.
  TRecorder amy2(&controller, "amy", log);
  max.SetState("idle");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"max from idle", "amy<max:enter_idle", "max<max:enter_idle",
                                                  "zed<max:enter_idle", "puzzle<max:enter_idle"}));
  EXPECT_EQ(controller.FindListener("amy"), &amy2);
  EXPECT_EQ(controller.FindListener("nobody"), nullptr);
  // A null sender is accepted and adds no entry, so the count is still the five of the second
  // broadcast.
  controller.NotifyStateChange(nullptr);  // nothing
  EXPECT_EQ(log.lines.size(), 5u);
}

TEST(AdventureBroadcast, NestedStateChangesReachEveryoneAndLeaveTheOuterEventIntact) {
  TLog log;
  TRecordingController controller(log);
  TRecorder a(&controller, "a", log), b(&controller, "b", log), c(&controller, "c", log);
  // b answers a's "enter_go" by changing its own state, and also sends a back to "rest".
  b.react = [&](TRecorder* self, TAdvPuzzleListener* sender) {
    // The test on the event name ends the recursion: b also hears a's "enter_rest", and without
    // this condition it would answer that with yet another round.
    if (sender->GetName() == TString("a") && sender->GetEvent() == TString("enter_go")) {
      // Both changes happen while a's "enter_go" is still on its way: b has it, c and the puzzle
      // do not yet.
      self->SetState("moved");
      a.SetState("rest");
    }
  };
  // Each inner broadcast runs to its end, the puzzle included, before the outer one goes on. By
  // the time c hears of "enter_go", a is already in "rest", yet c must still be given "enter_go"
  // and not "enter_rest" or an empty event.
  a.SetState("go");
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "a from ",  // a enters "go"
                           "a<a:enter_go", "b<a:enter_go",
                           "b from ", "a<b:enter_moved", "b<b:enter_moved", "c<b:enter_moved", "puzzle<b:enter_moved",
                           "a from go", "a<a:enter_rest", "b<a:enter_rest", "c<a:enter_rest", "puzzle<a:enter_rest",
                           "c<a:enter_go", "puzzle<a:enter_go"}));
  EXPECT_EQ(a.GetEvent(), TString());
  EXPECT_EQ(b.GetEvent(), TString());
  EXPECT_EQ(a.GetState(), TString("rest"));
}

// ---------------------------------------------------------------------------------------------
// The puzzles, in a window

struct TPicture {
  // Without the extension, which SetUp adds when it makes the memory file.
  const char* path;
  int w, h;
};

// The sizes decide how far from an object's position the pointer still hits it, so the fixed
// coordinates in the tests depend on them.
constexpr TPicture kPictures[] = {
    {"puzzles/aventure_1/images/fire_button", 50, 50},   {"puzzles/aventure_1/images/cake-empty", 120, 120},
    {"puzzles/aventure_1/images/cake-chocolate", 120, 120}, {"puzzles/aventure_1/images/cake-chantilly", 120, 120},
    {"puzzles/aventure_1/images/cake-roses", 100, 30},   {"puzzles/aventure_1/images/cake-couple", 40, 60},
    {"puzzles/aventure_1/images/mixer-open", 80, 80},    {"puzzles/aventure_1/images/mixer-full", 80, 80},
    {"puzzles/aventure_1/images/mixer", 80, 80},         {"puzzles/aventure_1/images/chantilly-full", 60, 40},
    {"puzzles/aventure_1/images/pan_empty", 80, 60},     {"puzzles/aventure_1/images/pan_full", 80, 60},
    {"puzzles/aventure_1/images/chocolate-inside", 30, 20}, {"puzzles/aventure_1/images/chantilly-table", 60, 60},
    {"puzzles/aventure_1/images/chocolate-table", 60, 40}, {"puzzles/aventure_1/images/roses-table", 60, 40},
    {"puzzles/aventure_1/images/couple-table", 50, 60},  {"puzzles/adventure_2/images/jailclosed", 60, 60},
    {"puzzles/adventure_2/images/jailopen", 60, 60},     {"puzzles/adventure_2/images/girl_up", 80, 120},
    {"puzzles/adventure_2/images/girl_bad", 80, 120},    {"puzzles/adventure_2/images/girl_scared", 80, 120},
    {"puzzles/adventure_2/images/mask_girl", 40, 40},    {"puzzles/adventure_2/images/mask_hamster", 40, 40},
    {"puzzles/adventure_2/images/key", 40, 30},          {"puzzles/adventure_2/images/boxclosed", 120, 90},
    {"puzzles/adventure_2/images/boxopen", 120, 60},     {"puzzles/adventure_2/images/piece1", 30, 30},
    {"puzzles/adventure_2/images/piece2", 30, 30},       {"puzzles/adventure_2/images/piece3", 30, 30},
    {"puzzles/adventure_2/images/piece4", 30, 30},
};

class Adventure : public puzzletest::PuzzleTest {
 protected:
  void SetUp() override {
    PuzzleTest::SetUp();
    // A global setting, not part of the fixture, which is why TearDown empties it again.
    SetConfig("hittestchildren", "1");
    mGl = CreateGlDevice();
    TDisplayParams params;
    params.width = 1024;
    params.height = 768;
    params.bitsPerPixel = 32;
    // A fatal failure here makes gtest skip the test body, but TearDown still runs.
    ASSERT_EQ(mGl->CreateDisplay(params), DEV_OK);
    // The handler gets a bare pointer; mGl stays the owner and has to live as long as the screen
    // is in use.
    TDisplayHandler::Instance()->AttachDevice(mGl.get());
    for (const TPicture& picture : kPictures) AddFile(std::string(picture.path) + ".png", EncodePng(picture.w, picture.h, true));
  }
  void TearDown() override {
    // The base goes first, so that the screen is taken down while its device still exists.
    PuzzleTest::TearDown();
    mGl.reset();
    SetConfig("hittestchildren", "");
  }
  // Opens a puzzle of the class with the given child windows and gets past the intro, which leaves
  // the input unlocked. It also sets mPuzzle, which Object, State and At use, so it has to come
  // before them. The result is null if the window is not a T.
  template <class T>
  T* Open(const char* klass, const char* children = "") {
    OpenPuzzle(std::string(klass) + " { name = 'puzzle', w = 1024, h = 640, " + children + " }");
    PassIntro();
    mPuzzle = dynamic_cast<TAdventurePuzzle*>(Puzzle());
    return dynamic_cast<T*>(Puzzle());
  }
  TAdventure_1* OpenKitchen() {
    return Open<TAdventure_1>("TAdventure_1",
                              "Text { name = 'baker_speech', x = 170, y = 30, w = 290, h = 120, label = '#hello' }, "
                              "Text { name = 'baker_warnings', x = 170, y = 30, w = 290, h = 120, label = '#' }");
  }
  TAdventure_2* OpenBoxRoom() { return Open<TAdventure_2>("TAdventure_2"); }

  std::shared_ptr<TAdvSprite> Object(const char* name) { return mPuzzle->FindObject(name); }
  // The state of an object in the puzzle. It hides the base fixture's State, which reads a game
  // state by key.
  std::string State(const char* name) { return mPuzzle->StateOf(name).CStr(); }
  // Mouse events take whole pixels, so a fraction in the position is cut off.
  TPoint At(const char* name) {
    TVec2 p = Object(name)->GetPosition();
    return TPoint{static_cast<int>(p.x), static_cast<int>(p.y)};
  }
  // Hover, press, carry over the target (a tick lets it notice), release.
  void DragOnto(TPoint from, TPoint to) {
    Mouse(kEventMouseMove, from.x, from.y);
    Tick(32);
    Mouse(kEventLeftDown, from.x, from.y);
    Mouse(kEventMouseMove, to.x, to.y);
    Tick(32);
    Mouse(kEventLeftUp, to.x, to.y);
    Tick(32);
  }
  // Both places are read before the drag starts, so the item is gripped where it lies at that
  // moment.
  void DragOnto(const char* item, const char* target) { DragOnto(At(item), At(target)); }
  // Unlike the base's Click, this ticks between the move and the press, because an object turns
  // "over" on a tick and not on the mouse move itself.
  void ClickOn(const char* name) {
    TPoint p = At(name);
    Mouse(kEventMouseMove, p.x, p.y);
    Tick(32);
    Mouse(kEventLeftDown, p.x, p.y);
    Mouse(kEventLeftUp, p.x, p.y);
    Tick(32);
  }
  // Takes the pointer off whatever it rests on, so that a hover state such as the box's
  // "ready_over" falls back before the next check.
  void Away() {
    Mouse(kEventMouseMove, 5, 5);
    Tick(32);
  }
  // A missing window counts as not shown, just like a disabled one.
  bool Shown(const char* name) {
    TWindow* window = Find(name);
    return window && window->IsEnabled();
  }
  // The text a label stands for in the platform's string table, to compare with what a window
  // displays. Without a table the label itself is returned.
  static std::string Text(const char* label) {
    TPlatform* platform = GetPlatform();
    TStringTable* table = platform ? platform->GetStringTable() : nullptr;
    return table ? table->GetString(label).CStr() : label;
  }

  std::unique_ptr<TDisplayDevice> mGl;
  TAdventurePuzzle* mPuzzle = nullptr;
};

TEST_F(Adventure, StandardItemOverSelectedAndDroppedOnAnEarlierTarget) {
  OpenKitchen();
  std::shared_ptr<TAdvSprite> chocolate = Object("chocolate");
  // Kept to check that the item is back at its place once it has been used.
  const TVec2 home = chocolate->GetPosition();
  Mouse(kEventMouseMove, 595, 596);
  Tick(32);
  EXPECT_EQ(State("chocolate"), "over");
  EXPECT_TRUE(chocolate->AreGearsShown());
  EXPECT_TRUE(chocolate->IsHighlight());
  // Pressed a few pixels away from the hover point, so the later position check shows the object
  // following the press and not the hover.
  Mouse(kEventLeftDown, 600, 590);
  EXPECT_EQ(State("chocolate"), "selected");
  EXPECT_FALSE(chocolate->AreGearsShown());
  EXPECT_TRUE(chocolate->IsHeld());
  EXPECT_EQ(mPuzzle->GetDraggedObject(), TString("chocolate"));
  // While carried, the object is drawn at 0.4 alpha and 0.7 of its size; both must be back at 1
  // after the drop.
  EXPECT_FLOAT_EQ(chocolate->GetSprite()->mSpec.mAlpha, 0.4f);
  EXPECT_FLOAT_EQ(chocolate->GetSprite()->mSpec.mTransform.m[0][0], 0.7f);
  EXPECT_EQ(chocolate->GetPosition(), TVec2(600, 590));  // picked up under the pointer
  Mouse(kEventMouseMove, 844, 196);
  // The carried object moves with the mouse event itself. The target below it needs the next tick
  // to turn "over".
  EXPECT_EQ(chocolate->GetPosition(), TVec2(844, 196));
  Tick(32);
  EXPECT_EQ(State("syrup"), "over");
  Mouse(kEventLeftUp, 844, 196);
  // No tick since the release: the pan's new state, the oven's answer to it and the item's return
  // all happen within the mouse event.
  EXPECT_EQ(State("syrup"), "choco");
  EXPECT_EQ(State("oven"), "ready");
  EXPECT_EQ(State("chocolate"), "inactive");
  EXPECT_FALSE(chocolate->IsHeld());
  EXPECT_EQ(chocolate->GetPosition(), home);
  EXPECT_FLOAT_EQ(chocolate->GetSprite()->mSpec.mAlpha, 1.0f);
  EXPECT_FLOAT_EQ(chocolate->GetSprite()->mSpec.mTransform.m[0][0], 1.0f);
  EXPECT_EQ(mPuzzle->GetDraggedObject(), TString());
  EXPECT_FALSE(chocolate->HitTest(595, 596, -1));  // gone from play
}

TEST_F(Adventure, WrongOrderDropsReturnHome) {
  OpenKitchen();
  // The cases share one kitchen, so a refused drop must leave nothing behind that changes the next
  // one.
  struct Case {
    const char* item;
    const char* target;
  };
  // The flower before the cream, the chocolate on the mixer, the sugar on the pan, the oven before
  // the chocolate (it stays "idle" and cannot be pressed).
  for (const Case& c : {Case{"flower", "cake"}, Case{"chocolate", "mixer"}, Case{"sugar", "syrup"},
                        Case{"doll", "cake"}}) {
    SCOPED_TRACE(c.item);
    const TVec2 home = Object(c.item)->GetPosition();
    // Read before the drag, since a target can turn "over" while an item is held above it; after
    // the release it has to be back in this state.
    const std::string target = State(c.target);
    DragOnto(c.item, c.target);
    EXPECT_EQ(State(c.item), "idle");
    EXPECT_EQ(State(c.target), target);
    EXPECT_EQ(Object(c.item)->GetPosition(), home);
    EXPECT_FLOAT_EQ(Object(c.item)->GetSprite()->mSpec.mAlpha, 1.0f);
    EXPECT_FLOAT_EQ(Object(c.item)->GetSprite()->mSpec.mTransform.m[0][0], 1.0f);
  }
  ClickOn("oven");
  EXPECT_EQ(State("oven"), "idle");
}

TEST_F(Adventure, KitchenSolvedByMouseWinsFourSecondsAfterTheCakeIsReadyPausesExcluded) {
  TAdventure_1* kitchen = OpenKitchen();
  DragOnto("chocolate", "syrup");
  ClickOn("oven");
  EXPECT_EQ(State("oven"), "working");
  EXPECT_EQ(State("syrup"), "working");
  // In a rotation matrix this element is the sine of the angle up to its sign, so 1 means 90
  // degrees. The absolute value leaves the direction open.
  EXPECT_NEAR(std::fabs(Object("oven")->GetSprite()->mSpec.mTransform.m[0][1]), 1.0f, 1e-5);  // a quarter turn
  DragOnto("sugar", "mixer");
  EXPECT_EQ(State("mixer"), "working");
  EXPECT_EQ(State("sugar"), "inactive");
  // The pointer still rests on the mixer after the drop. Moved off, it hovers neither the mixer
  // nor the pan when they finish.
  Away();
  // Long enough for the oven and the mixer, which work at the same time, to both finish.
  Tick(5000);
  EXPECT_EQ(State("syrup"), "ready_idle");
  EXPECT_EQ(State("oven"), "inactive");
  EXPECT_NEAR(Object("oven")->GetSprite()->mSpec.mTransform.m[0][1], 0.0f, 1e-5);  // turned back
  EXPECT_EQ(State("mixer"), "ready_idle");
  // The bowl before the chocolate cake does nothing; the pan, then the bowl.
  DragOnto("mixer", "cake");
  EXPECT_EQ(State("cake"), "idle");
  EXPECT_EQ(State("mixer"), "ready_idle");
  DragOnto("syrup", "cake");
  EXPECT_EQ(State("cake"), "choco_idle");
  EXPECT_EQ(State("syrup"), "inactive");
  DragOnto("mixer", "cake");
  EXPECT_EQ(State("cake"), "unornated");
  EXPECT_EQ(State("mixer"), "inactive");
  EXPECT_TRUE(static_cast<TAdvMixer*>(Object("mixer").get())->IsFull());
  DragOnto("doll", "cake");
  EXPECT_EQ(State("doll"), "inactive");
  // The first decoration leaves the cake's state alone; the second brings the count to 2 and the
  // cake to "ready".
  EXPECT_EQ(State("cake"), "unornated");
  DragOnto(At("flower"), TPoint{516, 300});
  EXPECT_EQ(State("flower"), "inactive");
  EXPECT_EQ(State("cake"), "ready");
  EXPECT_EQ(static_cast<TCake*>(Object("cake").get())->GetDecorations(), 2);
  // The lock comes with the ready cake, well before the victory, so nothing can be moved during
  // the wait.
  EXPECT_TRUE(kitchen->IsUILocked());
  EXPECT_TRUE(Shown("baker_speech"));
  EXPECT_FALSE(Shown("baker_warnings"));
  EXPECT_EQ(LabelOf("baker_speech"), Text("puzzle6_baker4"));

  // Ready was reached before the last tick of DragOnto (32 ms ago). The pause screen stops the
  // puzzle's clock; its 3 s do not count.
  Tick(984);
  Run("SendPuzzleGameMessage('dopause')");
  Tick(16);  // the pause screen opens on the tick
  EXPECT_EQ(Pauses(), 1);
  Tick(3000);
  Run("PopModal('pause')");
  // Counted from the ready cake: 32 + 984 + 16 + 2900 = 3932 ms, just short of the 4000. If the
  // 3000 ms under the pause screen counted too, the sum would be 6932 and the puzzle would already
  // be won.
  Tick(2900);
  EXPECT_FALSE(kitchen->IsVictory());
  // Brings the sum to 4092 ms, past the four seconds.
  Tick(160);
  EXPECT_TRUE(kitchen->IsVictory());
  // Input is ignored from the ready cake on.
  Mouse(kEventMouseMove, 775, 293);
  EXPECT_FALSE(Object("oven")->IsHover());
}

TEST_F(Adventure, KitchenHintsAlternateForTheFirstOpenStepAndTimeOut) {
  TAdventure_1* kitchen = OpenKitchen();
  EXPECT_TRUE(Shown("baker_speech"));
  // Three calls for a pair of hints: the third shows that the choice goes back to the first.
  const char* expected[] = {"puzzle6_baker_hint1", "puzzle6_baker_hint1_2", "puzzle6_baker_hint1"};
  for (const char* label : expected) {
    kitchen->DoHint();
    EXPECT_EQ(kitchen->GetHintText(), TString(label));
    EXPECT_EQ(LabelOf("baker_warnings"), Text(label));
  }
  EXPECT_TRUE(Shown("baker_warnings"));
  EXPECT_FALSE(Shown("baker_speech"));
  EXPECT_EQ(kitchen->GetHintPoint(), TVec2(309, 93));
  // No time passes between the calls above, so the last hint is 9984 ms old here, and 10048 ms
  // after the next tick. Its limit of ten seconds lies between the two.
  Tick(9984);
  EXPECT_TRUE(kitchen->IsHintActive());
  Tick(64);
  EXPECT_FALSE(kitchen->IsHintActive());
  EXPECT_FALSE(Shown("baker_warnings"));
  EXPECT_TRUE(Shown("baker_speech"));
  EXPECT_EQ(kitchen->GetHintText(), TString());

  // Once the chocolate is in, the oven's pair; an object going inactive starts its pair again.
  kitchen->DoHint();
  DragOnto("chocolate", "syrup");
  // The drop clears the hint at once, without waiting for the timeout.
  EXPECT_EQ(kitchen->GetHintText(), TString());
  kitchen->DoHint();
  EXPECT_EQ(kitchen->GetHintText(), TString("puzzle6_baker_hint1_2_1"));
  kitchen->DoHint();
  EXPECT_EQ(kitchen->GetHintText(), TString("puzzle6_baker_hint1_2_2"));
}

TEST_F(Adventure, CancelDragSendsTheCarriedObjectHome) {
  OpenKitchen();
  // The sugar's exact home, so the press does not shift it and the move to the mixer is what
  // carries it off.
  Mouse(kEventMouseMove, 896, 528);
  Tick(32);
  Mouse(kEventLeftDown, 896, 528);
  Mouse(kEventMouseMove, 698, 122);
  Tick(32);
  EXPECT_EQ(State("mixer"), "over");
  // Called with the button still down. The target loses its "over" state and the item is home
  // without a tick or a release.
  mPuzzle->CancelDrag();
  EXPECT_EQ(State("mixer"), "idle");  // no drop
  EXPECT_EQ(State("sugar"), "idle");
  EXPECT_EQ(Object("sugar")->GetPosition(), TVec2(896, 528));
  EXPECT_EQ(mPuzzle->GetDraggedObject(), TString());
}

TEST_F(Adventure, BoxRefusesPiecesBeforeTheRunThenTakesAllFour) {
  TAdventure_2* room = OpenBoxRoom();
  EXPECT_EQ(State("girlmask"), "");  // a plain picture
  // Hovering the closed box makes the girl speak; a piece released on it goes home.
  DragOnto("triangle", "box");
  EXPECT_EQ(State("triangle"), "idle");
  EXPECT_EQ(Object("triangle")->GetPosition(), TVec2(53, 510));
  EXPECT_EQ(static_cast<TAdvBox*>(Object("box").get())->GetPieceCount(), 0);
  EXPECT_EQ(State("girl"), "speaking");
  // The pointer has to leave the box first, since hovering it is what makes the girl speak.
  Away();
  Tick(3100);
  EXPECT_EQ(State("girl"), "idle");

  // Hints: the cage (offset), the key, the cage.
  room->DoHint();
  EXPECT_EQ(room->GetHintPoint(), TVec2(121.5f, 426));
  room->DoHint();
  EXPECT_EQ(room->GetHintPoint(), TVec2(915, 520));
  room->DoHint();
  EXPECT_EQ(room->GetHintPoint(), TVec2(121.5f, 426));

  DragOnto("key", "cage");
  EXPECT_EQ(State("cage"), "inactive");
  EXPECT_EQ(State("key"), "inactive");
  EXPECT_EQ(State("hamster"), "idle_open");
  Away();
  // With the ticks of the drag and of Away, 32 + 32 + 1900 = 1964 ms have passed since the cage
  // opened; the next 200 make it 2164. The hamster starts in between, at two seconds, and its
  // start is what scares the girl and readies the box.
  Tick(1900);
  EXPECT_EQ(State("hamster"), "idle_open");
  EXPECT_EQ(State("box"), "idle");
  Tick(200);
  EXPECT_EQ(State("hamster"), "working");
  EXPECT_EQ(State("girl"), "scared");
  EXPECT_EQ(State("box"), "ready");
  room->DoHint();
  // The triangle's home, the same point as in the check after its refused drop.
  EXPECT_EQ(room->GetHintPoint(), TVec2(53, 510));  // the first loose piece

  // The star goes first although the hint points at the triangle: the box does not insist on the
  // hinted order.
  const char* pieces[] = {"star", "triangle", "circle", "squad"};
  int count = 0;
  for (const char* piece : pieces) {
    SCOPED_TRACE(piece);
    DragOnto(piece, "box");
    EXPECT_EQ(State(piece), "inactive");
    EXPECT_FALSE(Object(piece)->GetSprite()->IsVisible());
    // The count goes up inside the check. gtest evaluates the argument once, so the condition
    // below sees the number of pieces now in the box.
    EXPECT_EQ(static_cast<TAdvBox*>(Object("box").get())->GetPieceCount(), ++count);
    // Up to the third piece the box stays in play and still notices the pointer resting on it, but
    // without a highlight. The fourth makes it inactive, so there is no hover state left to check.
    if (count < 4) {
      EXPECT_EQ(State("box"), "ready_over");
      EXPECT_FALSE(Object("box")->IsHighlight());
      Away();
      EXPECT_EQ(State("box"), "ready");
    }
  }
  EXPECT_EQ(State("box"), "inactive");
  EXPECT_TRUE(room->IsUILocked());
  // 32 ms from the last drop and 3900 here make 3932, short of the four seconds; the next 200 pass
  // them.
  Tick(3900);
  EXPECT_FALSE(room->IsVictory());
  Tick(200);
  EXPECT_TRUE(room->IsVictory());
}

TEST_F(Adventure, HamsterAndGirlEndExactlyInPlaceUnderIrregularTicks) {
  TAdventure_2* room = OpenBoxRoom();
  std::shared_ptr<TAdvSprite> hamster = Object("hamster");
  std::shared_ptr<TAdvSprite> girl = Object("girl");
  // Uneven steps, 196 ms for the eight together, none of them the regular 16 twice in a row.
  const int ticks[] = {7, 33, 17, 41, 3, 29, 16, 50};
  for (int round = 0; round < 2; ++round) {
    std::shared_ptr<TAdvSprite> runner = round == 0 ? hamster : girl;
    // Starts the run directly, without the key, the cage and the two seconds' wait. The task
    // interface is a separate base of the object, hence the cast.
    dynamic_cast<TGameDelayedTaskListener*>(runner.get())->OnDelayedTask("run");
    ASSERT_EQ(runner->GetState(), TString("working"));
    float last = -1;
    // The limit of 1000 steps, about 24.5 s of puzzle time, keeps a runner that never arrives from
    // hanging the test; the state check after the loop then fails.
    for (int i = 0; runner->GetState() == TString("working") && i < 1000; ++i) {
      // Called directly, since Tick would cut the time into even steps.
      room->UpdatePuzzle(ticks[i % 8]);
      const TVec2 p = runner->GetPosition();
      // The hamster is followed along x and the girl along y; neither may ever step back.
      const float moved = round == 0 ? p.x : p.y;
      EXPECT_GE(moved, last);
      last = moved;
    }
    EXPECT_EQ(runner->GetState(), TString("inactive"));
  }
  // The last step seldom ends exactly when the run does. The rest of it must not carry the runner
  // beyond the end point.
  EXPECT_EQ(hamster->GetPosition(), TVec2(900, 437));
  EXPECT_EQ(girl->GetPosition(), TVec2(469, 369));
  EXPECT_FALSE(girl->GetSprite()->IsVisible());
}

}  // namespace

// ctest-labels: unit windows speed
// The window manager: the modal stack and clocks, deferred deletion, mouse capture, messages,
// modal windows and hot keys, the frame throttle and the empty-stack quit.

#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/ui/button.h"
#include "tests/core/render/render_test_util.h"
#include "tests/core/ui/ui_test_util.h"

namespace {

class Manager : public ManagerFixture {};

// The caller hands the window on to PushModal; once popped through DoPopModal it is deleted by the
// manager.
TModalWindow* NamedModal(const char* name) {
  auto* m = new TModalWindow();
  m->SetName(name);
  return m;
}

// A message that logs its own deletion.
struct TLoggedMessage : TMessage {
  TLoggedMessage(int kind, const char* text, TWindow* target) : TMessage(kind, text, target) {}
  // Shows in the log when the manager frees a message. The text can still be read here, since the
  // base class part is destroyed after this body.
  ~TLoggedMessage() override { EventLog().push_back(std::string("deleted ") + GetText().CStr()); }
};

}  // namespace

TEST_F(Manager, PushPausesTheCoveredClockAndDoPopModalResumesIt) {
  // The clock of a modal starts at its push. Pushed at 2000, it reads 100 at 2100 and stands there
  // from the push of the second modal until DoPopModal resumes it at 2600, so at 2700 it reads
  // 200.
  gFakeNow = 2000;
  TModalWindow* a = NamedModal("a");
  mManager->PushModal(a);
  EXPECT_EQ(a->GetParent(), mRoot);
  EXPECT_EQ(a->GetRect(), TRect(0, 0, 100, 80)) << "sized to its parent";
  EXPECT_EQ(mManager->GetFocus(), a);
  gFakeNow = 2100;
  EXPECT_EQ(a->GetClock().GetTime(), 100);
  TModalWindow* b = NamedModal("b");
  mManager->PushModal(b);
  gFakeNow = 2500;
  EXPECT_EQ(a->GetClock().GetTime(), 100) << "paused while covered";
  // Takes the top modal off and moves the focus back, but leaves the clock of the new top
  // standing. Code that calls PopModal directly has to see to the clock itself.
  mManager->PopModal();
  gFakeNow = 2600;
  EXPECT_EQ(a->GetClock().GetTime(), 100) << "PopModal alone does not resume";
  EXPECT_EQ(mManager->GetTopModal(), a);
  EXPECT_EQ(mManager->GetFocus(), a);
  // No modal has this name, so nothing is popped. The call still ends by resuming the clock of
  // whichever modal is on top.
  mManager->DoPopModal("nothing");
  gFakeNow = 2700;
  EXPECT_EQ(a->GetClock().GetTime(), 200) << "resumed even when nothing matched";
}

// The stack is root, a, b, c. Naming a closes c and b as well as a itself, so that no modal is
// left on top of one that has gone.
TEST_F(Manager, DoPopModalOfAnIdPopsEveryModalAboveIt) {
  TModalWindow* a = NamedModal("a");
  mManager->PushModal(a);
  mManager->PushModal(NamedModal("b"));
  TModalWindow* c = NamedModal("c");
  mManager->PushModal(c);
  struct TGone : TWindow {
    ~TGone() override { EventLog().push_back("gone"); }
  };
  // Sits inside the topmost modal, so its destructor logs the moment at which the popped modals
  // are really deleted.
  c->AddChild(new TGone(), false);
  TString id = a->GetIdString();
  mRoot->GetClock().Pause();
  EventLog().clear();
  mManager->DoPopModal(id);
  EXPECT_EQ(mManager->GetTopModal(), mRoot);
  EXPECT_EQ(mManager->GetModalStack().size(), 1u);
  EXPECT_TRUE(mRoot->GetChildren().empty());
  gFakeNow += 50;
  EXPECT_EQ(mRoot->GetClock().GetTime(), 50) << "the clock of the new top resumed";
  EXPECT_TRUE(Handle(Ev(kEventNothing)).empty()) << "deleted later, and type 2 deletes nothing";
  // An ordinary event deletes what is pending. Until then the popped windows still exist, so code
  // running in the middle of an event can finish with them.
  EXPECT_EQ(Handle(Ev(kEventMouseMove, 1, 1)), (std::vector<std::string>{"gone"}));
}

TEST_F(Manager, ClosingModalsPostsOneModalClosedEachAndPoppedSpidersRun) {
  struct TPopped : TRecWindow {
    using TRecWindow::TRecWindow;
    // Called during DoPopModal, before anything is deleted, so the windows are still whole.
    // Children are told before their parent.
    void OnModalPopped() override { EventLog().push_back(std::string(GetName().CStr()) + ":popped"); }
  };
  TModalWindow* a = NamedModal("a");
  mManager->PushModal(a);
  auto* outer = new TPopped("outer");
  outer->AddChild(new TPopped("inner"), false);
  a->AddChild(outer, false);
  EventLog().clear();
  // Copied now, because DeletePending below deletes the modal, while the closing message is
  // compared with its id after that.
  TString id = a->GetIdString();
  mManager->DoPopModal("a");
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"inner:popped", "outer:popped"}));
  EXPECT_EQ(mHost.releases, 0);
  mManager->DeletePending();
  EXPECT_EQ(mHost.releases, 1) << "the freed heap goes back once the screen is deleted";
  mManager->DeletePending();
  EXPECT_EQ(mHost.releases, 1) << "nothing deleted, nothing to give back";
  int closed = 0;
  // Nothing has processed the queue yet, so the notice can be read here. It carries the id string
  // even though the modal was closed by name, and it has no target, since its window is gone.
  for (TMessage* m : mManager->GetQueue())
    if (m->GetKind() == kModalClosed) {
      ++closed;
      EXPECT_EQ(m->GetText(), id);
      EXPECT_EQ(m->GetTarget(), nullptr);
    }
  EXPECT_EQ(closed, 1);
}

// Holds are counted: after two, the first end releases nothing. A deletion made while held leaves
// a debt that the next DeletePending after the last end pays once, even if that pass deletes
// nothing itself.
TEST_F(Manager, AHeldReleaseWaitsForTheLastHoldAndGivesBackOnce) {
  mManager->HoldMemoryRelease(true);
  mManager->HoldMemoryRelease(true);
  mManager->DeleteLater(new TWindow());
  mManager->DeletePending();
  EXPECT_EQ(mHost.releases, 0) << "held: the deleted screen's heap stays";
  mManager->HoldMemoryRelease(false);
  mManager->DeletePending();
  EXPECT_EQ(mHost.releases, 0) << "one hold is left";
  mManager->HoldMemoryRelease(false);
  mManager->DeletePending();
  EXPECT_EQ(mHost.releases, 1) << "owed from the held deletion, given back on the next pass";
  mManager->DeletePending();
  // The count must not drop below zero here. The total of 2 afterwards also shows that the pass
  // just before gave nothing back a second time.
  mManager->HoldMemoryRelease(false);  // an unmatched end counts for nothing
  mManager->DeleteLater(new TWindow());
  mManager->DeletePending();
  EXPECT_EQ(mHost.releases, 2) << "nothing held: each deletion gives back";
}

TEST_F(Manager, DeferredDeletionClearsQueuedTargetsInsideTheWindow) {
  auto* panel = new TRecWindow("panel", TRect(0, 0, 50, 50));
  auto* inner = new TRecWindow("inner", TRect(0, 0, 5, 5));
  panel->AddChild(inner, false);
  mRoot->AddChild(panel, false);
  auto* keep = new TRecWindow("keep", TRect(60, 0, 70, 10));
  keep->mTakes = true;
  mRoot->AddChild(keep, false);
  mManager->PostMessage(new TMessage(kUserMessageBase, "to-inner", inner));
  mManager->PostMessage(new TMessage(kUserMessageBase, "to-keep", keep));
  // The window is unlinked first and then handed over for deletion; DeleteLater takes ownership of
  // it with its children.
  mRoot->RemoveChild(panel);
  mManager->DeleteLater(panel);
  // The target is cleared by DeleteLater itself, not at the later deletion, and for windows nested
  // inside the panel too. Otherwise the queued message would be delivered through a dangling
  // pointer.
  EXPECT_EQ(mManager->GetQueue().front()->GetTarget(), nullptr);
  EXPECT_EQ(mManager->GetQueue().back()->GetTarget(), keep);
  // A message without a target goes to the focus window, so both messages end up here, the one
  // meant for the deleted window included.
  mRoot->SetFocusWindow(keep);
  std::vector<std::string> log = Handle(Ev(kEventRedraw));
  EXPECT_EQ(log, (std::vector<std::string>{"keep:msg 1000 to-inner", "keep:msg 1000 to-keep"}));
}

TEST_F(Manager, CaptureDeliversAReleaseOutsideToThePressedButton) {
  auto* button = new TRecWindow("button", TRect(10, 10, 30, 30), 1u << kEventLeftDown | 1u << kEventLeftUp);
  // Lies under the pointer at (60, 60) and takes all event kinds, so its silence in the log proves
  // that the capture keeps events from it.
  auto* other = new TRecWindow("other", TRect(50, 50, 90, 70), ~0u);
  mRoot->AddChild(button, false);
  mRoot->AddChild(other, false);
  // Enters the button in the capture list. While the list holds a window, mouse events go to it
  // and not to the window under the pointer, in its own coordinates: 60 - 10 = 50.
  mManager->AddMouseOver(button);
  // Outside the button: it is told to leave, stays in the list, and still gets the release.
  EXPECT_EQ(Handle(Ev(kEventLeftUp, 60, 60)), (std::vector<std::string>{"button:leave", "button:up 50,50"}));
  // A window that leaves the list on OnMouseLeave gets nothing more, and nobody else does either.
  button->mLeaveDrops = true;
  EXPECT_EQ(Handle(Ev(kEventMouseMove, 60, 60)), (std::vector<std::string>{"button:leave"}));
  // The list is empty again, so the normal hit test decides: the other window gets the move at 60
  // - 50 = 10 and becomes the hover window.
  EXPECT_EQ(Handle(Ev(kEventMouseMove, 60, 60)), (std::vector<std::string>{"other:move 10,10"}));
  EXPECT_EQ(mManager->GetHover(), other);
}

TEST_F(Manager, MouseLeaveEventTellsTheCapturingWindows) {
  auto* a = new TRecWindow("a", TRect(0, 0, 10, 10));
  mRoot->AddChild(a, false);
  mManager->AddMouseOver(a);
  // Adding a window twice keeps one entry, hence a single leave in the log.
  mManager->AddMouseOver(a);
  EXPECT_EQ(Handle(Ev(kEventMouseLeave)), (std::vector<std::string>{"a:leave"}));
  mManager->PushModal(NamedModal("m"));
  EXPECT_FALSE(mManager->IsMouseOver(a)) << "a push empties the capture list";
}

TEST_F(Manager, MessagesAreRoutedAndPostsDuringDeliveryComeInTheSameCall) {
  struct TPoster : TRecWindow {
    using TRecWindow::TRecWindow;
    bool OnMessage(TMessage* m) override {
      TRecWindow::OnMessage(m);
      // Answers the first text only. The posted message arrives in this same method, so an answer
      // to each one would keep ProcessMessages running without end.
      if (m->GetText() == TString("first"))
        GetWindowManager()->PostMessage(new TMessage(kUserMessageBase, "posted", nullptr));
      return true;
    }
  };
  auto* w = new TPoster("w", TRect(0, 0, 5, 5));
  mRoot->AddChild(w, false);
  mRoot->SetFocusWindow(w);
  mManager->PostMessage(new TMessage(kUserMessageBase, "first", nullptr));
  // Works until the queue is empty, not just through the messages present at the start. Both have
  // no target and therefore reach the focus window.
  mManager->ProcessMessages();
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"w:focus", "w:msg 1000 first", "w:msg 1000 posted"}));
  EXPECT_TRUE(mManager->GetQueue().empty());
}

TEST_F(Manager, UntakenMessagesClimbToTheModalThenItsFocusChildThenAreDeleted) {
  auto* parent = new TRecWindow("parent", TRect(0, 0, 50, 50));
  auto* child = new TRecWindow("child", TRect(0, 0, 5, 5));
  auto* focus = new TRecWindow("focus", TRect(60, 0, 65, 5));
  parent->AddChild(child, false);
  mRoot->AddChild(parent, false);
  mRoot->AddChild(focus, false);
  mRoot->SetFocusWindow(focus);
  EventLog().clear();
  // SendMessage delivers at once and owns the message. Nobody takes it, so it climbs from child to
  // parent to the root, which logs nothing, is then offered to the root's focus child and is
  // deleted before the call returns.
  mManager->SendMessage(new TLoggedMessage(kUserMessageBase, "m", child));
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"child:msg 1000 m", "parent:msg 1000 m", "focus:msg 1000 m",
                                                  "deleted m"}));
}

TEST_F(Manager, QuitNowEndsTheProgramEvenWithATarget) {
  auto* w = new TRecWindow("w", TRect(0, 0, 5, 5));
  w->mTakes = true;
  mRoot->AddChild(w, false);
  // Handled before any routing: the host is asked to quit with code 0, and the target, which would
  // take any message, is not asked.
  mManager->SendMessage(new TMessage(kQuitNow, "", w));
  EXPECT_EQ(mHost.quits, (std::vector<int>{0}));
  EXPECT_TRUE(EventLog().empty()) << "no window saw it";
}

TEST_F(Manager, MessageWithoutAnyModalIsDeleted) {
  // Removes the root, the only modal, so there is no window to route to. The message still has to
  // be freed, as SendMessage owns it.
  mManager->PopModal();
  EventLog().clear();
  mManager->SendMessage(new TLoggedMessage(kUserMessageBase, "lost", nullptr));
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"deleted lost"}));
}

TEST_F(Manager, EmptyStackAfterABaseWindowQuits) {
  Handle(Ev(kEventIdle));
  EXPECT_TRUE(mHost.quits.empty()) << "no base window was ever set; nothing to quit for";
  // An empty stack alone is no reason to quit; the manager also needs a base window to have been
  // set. The next test covers that side.
  mManager->PopModal();
  Handle(Ev(kEventIdle));
  EXPECT_TRUE(mHost.quits.empty());
}

TEST(ManagerBase, EmptyStackAfterTheBaseWindowQuitsWithZero) {
  TTestHost host;
  TWindowManager manager;
  manager.SetHost(&host);
  auto* screen = new TModalWindow();
  manager.SetBaseWindow(screen);
  // The base window is still on the stack, so this idle event must not quit. After the pop the
  // same event does.
  manager.HandleEvent(Ev(kEventIdle));
  EXPECT_TRUE(host.quits.empty());
  manager.PopModal();
  manager.HandleEvent(Ev(kEventIdle));
  EXPECT_EQ(host.quits, (std::vector<int>{0}));
  TRenderer::Destroy();
}

// The normal form puts the modifiers in the order shift, ctrl, alt, writes Control as ctrl and
// turns the key into upper case. The leading @ of a label key is kept, and a lone @ stays as it
// is. Two spellings of one combination thus become the same key.
TEST(HotKey, Normalisation) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"Control-Shift-p", "shift-ctrl-P"}, {"alt-F", "alt-F"}, {"@x", "@X"}, {"x", "X"},
               {"@", "@"}, {"ctrl-alt-x", "ctrl-alt-X"}, {"", ""}};
  for (auto& c : cases) EXPECT_STREQ(NormaliseHotKey(c.in).CStr(), c.out) << c.in;
}

class HotKeys : public ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    mButton = new TButton();
    mButton->SetName("go");
    mButton->SetSize(10, 10);
    mRoot->AddChild(mButton, false);
    // Takes characters but not key downs. Having the focus, it shows whether a character got
    // through or was swallowed.
    mText = new TRecWindow("text", TRect(20, 0, 30, 10), 1u << kEventChar);
    mRoot->AddChild(mText, false);
    mRoot->SetFocusWindow(mText);
  }
  // Counts the presses waiting in the queue, so it has to be called before the messages are
  // processed.
  int Presses() {
    int n = 0;
    for (TMessage* m : mManager->GetQueue())
      if (m->GetKind() == kButtonPress && m->GetText() == TString("go")) ++n;
    return n;
  }
  // The key down goes through the manager; the queue is read before it is processed.
  int PressesFor(int key, int flags) {
    // Empties the queue of earlier presses, so that the count belongs to this key alone.
    mManager->ProcessMessages();
    mText->mTakes = false;
    // Calls the root directly. Handle would process the messages after the event, and Presses
    // would find the queue empty.
    mRoot->DispatchEvent(Ev(kEventKeyDown, 0, 0, key, flags), false);
    return Presses();
  }
  TButton* mButton = nullptr;
  TRecWindow* mText = nullptr;
};

// Without @ the modifiers have to match exactly: ctrl-alt-x does not react to alt and X. A key
// registered with @ ignores them, so Y works both with shift and without.
TEST_F(HotKeys, ModifiersMustMatchExceptForLabelKeys) {
  mRoot->RegisterHotKey("ctrl-alt-x", "go");
  EXPECT_EQ(PressesFor('X', kEventFlagCtrl | kEventFlagAlt), 1);
  EXPECT_EQ(PressesFor('X', kEventFlagAlt), 0);
  mRoot->RegisterHotKey("@y", "go");
  EXPECT_EQ(PressesFor('Y', kEventFlagShift), 1);
  EXPECT_EQ(PressesFor('Y', 0), 1);
  mRoot->RegisterHotKey("@y", "");
  EXPECT_EQ(PressesFor('Y', 0), 0) << "an empty button name removes the key";
  mRoot->RegisterHotKey("", "go");
  EXPECT_TRUE(mRoot->GetHotKeys().size() == 1) << "an empty key registers nothing";
}

TEST_F(HotKeys, SwallowsOnlyTheCharacterRightAfterTheHotKey) {
  mRoot->RegisterHotKey("alt-z", "go");
  // With no focus child and the manager's focus on the root, the key down reaches the modal, which
  // looks up its hot keys. The focus then moves to the text window before the character arrives.
  mRoot->SetFocusWindow(nullptr);
  mManager->SetFocus(mRoot);
  Handle(Ev(kEventKeyDown, 0, 0, 'Z', kEventFlagAlt));
  mManager->SetFocus(mText);
  EXPECT_EQ(Handle(Ev(kEventChar, 0, 0, 'z')), std::vector<std::string>{}) << "the key's own character";
  EXPECT_EQ(Handle(Ev(kEventChar, 0, 0, 'z')), (std::vector<std::string>{"text:char 122,0"}));
  // A hot key that makes no character: the next key press ends the swallow.
  mManager->SetFocus(mRoot);
  Handle(Ev(kEventKeyDown, 0, 0, 'Z', kEventFlagAlt));
  // This time a key up comes between the hot key and the character, and the a is delivered, as
  // code 97.
  Handle(Ev(kEventKeyUp, 0, 0, 'Z'));
  mManager->SetFocus(mText);
  EXPECT_EQ(Handle(Ev(kEventChar, 0, 0, 'a')), (std::vector<std::string>{"text:char 97,0"}));
}

TEST_F(HotKeys, MissingButtonLogsAndStillCounts) {
  TLogCapture log;
  mRoot->RegisterHotKey("q", "nobody");
  // The key counts as handled even though no button answers. The swallow is set as well, so the
  // character that belongs to the key does not turn up in the focus window.
  EXPECT_TRUE(mRoot->OnKeyDown('Q', 0));
  EXPECT_TRUE(IsHotKeySwallow());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"ERROR: Hot key button not found. Button:'nobody'"}));
}

TEST_F(HotKeys, EnterPressesTheDefaultButtonAndEscapeWithoutCancelBubblesDefaultAction) {
  mButton->SetOptions(TButton::kDefault);
  mManager->ProcessMessages();
  EventLog().clear();
  // 13 is Enter. The button press is posted and waits in the queue, while the default action is
  // sent at once and shows up in the log directly.
  EXPECT_TRUE(mRoot->OnChar(13));
  ASSERT_EQ(mManager->GetQueue().size(), 1u);
  EXPECT_EQ(mManager->GetQueue().front()->GetKind(), kButtonPress);
  // The button stays on screen, so the default action goes out too: from the focus window up to
  // the modal, then to the modal's focus child.
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"text:msg 2 ", "text:msg 2 "}));
  mManager->ProcessMessages();
  // Now the focus window takes the message, so it does not climb any further and appears once
  // instead of twice. 27 is Escape; with no cancel button to press, the default action is what
  // remains.
  mText->mTakes = true;
  EventLog().clear();
  EXPECT_TRUE(mRoot->OnChar(27));
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"text:msg 2 "}));
  EXPECT_FALSE(mRoot->OnChar('a'));
}

TEST_F(Manager, CloseWindowMessageClosesTheNamedModal) {
  TModalWindow* a = NamedModal("a");
  mManager->PushModal(a);
  // The text of the message selects the modal by its id string, as DoPopModal does.
  mManager->PostMessage(new TMessage(kCloseWindow, a->GetIdString(), nullptr));
  mManager->PostMessage(new TMessage(kCloseWindow, "", nullptr));
  mManager->ProcessMessages();
  EXPECT_EQ(mManager->GetTopModal(), mRoot);
}

TEST_F(Manager, AnimationsRunOnTheModalClock) {
  auto* w = new TRecWindow("w", TRect(0, 0, 5, 5));
  mRoot->AddChild(w, false);
  mRoot->GetClock().Resume();
  // The interval of 100 is measured on the clock of the modal above the window. The first idle
  // event comes at 0 and does nothing; the one 100 ms later ticks.
  w->StartAnimation(100, true, true, false);
  EXPECT_EQ(Handle(Ev(kEventIdle)), std::vector<std::string>{});
  gFakeNow += 100;
  EXPECT_EQ(Handle(Ev(kEventIdle)), (std::vector<std::string>{"w:tick"}));
  // The push pauses the root's clock, so the 500 ms that follow do not count for the animation,
  // even when the root's tasks are run by hand.
  mManager->PushModal(NamedModal("cover"));
  gFakeNow += 500;
  EventLog().clear();
  mRoot->RunTasks(0);
  EXPECT_TRUE(EventLog().empty()) << "covered: the clock stands";
  w->StopAnimation();
  TWindow loose;
  TLogCapture log;
  EXPECT_EQ(loose.GetAnimTask(), nullptr);
  // Without a modal above there is no clock to run on, so the start is refused with one log line.
  loose.StartAnimation(1, false, true, false);
  EXPECT_EQ(log.Lines().size(), 1u);
}

// The frame pass on the recording device.
class Frames : public ManagerOn<RendererFixture> {
 protected:
  void SetUp() override {
    ManagerOn::SetUp();
    // Made without a size on purpose: SetBaseWindow has to stretch it to the viewport, which the
    // first check below confirms.
    mBase = MakeRoot(0, 0);
    mBase->SetName("base");
    mManager->SetBaseWindow(mBase);
    mBase->AddChild(new TRecWindow("bg", TRect(0, 0, 10, 10)), false);
  }
  // Counts the frames that reached the device. A call to DrawFrame that was held back leaves no
  // Present in the record.
  int Presents() { return static_cast<int>(mDevice->CallsStartingWith("Present").size()); }

  TModalWindow* mBase = nullptr;
};

TEST_F(Frames, ThrottleAndInvalidation) {
  EXPECT_EQ(mBase->GetRect(), TRect(0, 0, kW, kH)) << "sized to the viewport";
  mManager->DrawFrame();
  EXPECT_EQ(Presents(), 1);
  mManager->DrawFrame();
  EXPECT_EQ(Presents(), 1) << "nothing invalidated";
  // 5 ms after the last frame the draw is put off, but the request is kept. At 5 + 7 = 12 ms it
  // goes through, so the limit itself is enough. Two invalidations make one frame.
  gFakeNow += 5;
  mManager->Invalidate();
  mManager->Invalidate();
  mManager->DrawFrame();
  EXPECT_EQ(Presents(), 1) << "within 12 ms";
  gFakeNow += 7;
  mManager->DrawFrame();
  EXPECT_EQ(Presents(), 2);
  // In the background the interval is 200 ms: refused at 199, due at 200. From there on the
  // unfinished present and then the movie hold back the same request, and the frame follows
  // without a new invalidation once both are out of the way.
  mHost.fast = false;
  mManager->Invalidate();
  gFakeNow += 199;
  mManager->DrawFrame();
  EXPECT_EQ(Presents(), 2) << "200 ms in the background";
  gFakeNow += 1;
  mHost.presentDone = false;
  mManager->DrawFrame();
  EXPECT_EQ(Presents(), 2) << "previous present not finished";
  mHost.presentDone = true;
  mManager->SetMovieLock(true);
  mManager->DrawFrame();
  EXPECT_EQ(Presents(), 2) << "a movie covers the game";
  mManager->SetMovieLock(false);
  mManager->DrawFrame();
  EXPECT_EQ(Presents(), 3);
}

// A run under test may ask for fewer fast frames (LF_FRAME_MS); what is no number of milliseconds
// from 12 to 200 is cut into that range or leaves the usual 12. The variable is read once, when
// the host is made: a later change to it changes nothing.
TEST_F(Frames, TheFastIntervalFollowsLfFrameMsWithinTwelveToTwoHundred) {
  struct TEnvHost : TTestHost {
    // Names the base class version explicitly, so the interval read from the environment is used
    // and not an answer of the test host.
    int FastFrameMs() override { return TWindowManagerHost::FastFrameMs(); }
  };
  const struct {
    const char* asked;
    int ms;
  } cases[] = {{nullptr, 12}, {"", 12}, {"50", 50}, {"5", 12}, {"-40", 12}, {"100000", 200},
               {"99999999999999999999", 200}, {"50ms", 12}, {"fast", 12}};
  for (const auto& c : cases) {
    // Takes the text as an argument, so the rules can be checked without touching the environment.
    // 5 is raised to 12 and 100000 cut to 200, as is a number too long for any integer type.
    // Letters after the digits make the whole text invalid, so 50ms gives 12 and not 50.
    EXPECT_EQ(TWindowManagerHost::FastFrameMsAsked(c.asked), c.ms) << (c.asked ? c.asked : "(unset)");
  }
  setenv("LF_FRAME_MS", "50", 1);
  TEnvHost host;
  // Set after the host was made, so the 50 it has already read must stay.
  setenv("LF_FRAME_MS", "100", 1);
  EXPECT_EQ(host.FastFrameMs(), 50) << "read when the host was made";
  // The environment belongs to the whole process; a value left behind would reach hosts made by
  // later tests.
  unsetenv("LF_FRAME_MS");
  EXPECT_EQ(host.FastFrameMs(), 50);
  mManager->SetHost(&host);
  mManager->DrawFrame();
  EXPECT_EQ(Presents(), 1);
  gFakeNow += 49;
  mManager->Invalidate();
  mManager->DrawFrame();
  EXPECT_EQ(Presents(), 1) << "within 50 ms";
  gFakeNow += 1;
  mManager->DrawFrame();
  EXPECT_EQ(Presents(), 2);
  // The other host is a local variable, so the manager has to let go of its pointer before this
  // test returns.
  mManager->SetHost(&mHost);
}

// At rest once nothing waits to be drawn and no frame was drawn for 100 ms; an invalidation or a
// frame ends the rest.
TEST_F(Frames, RestsAfterATenthOfASecondWithoutFrames) {
  EXPECT_FALSE(mManager->IsResting()) << "the first frame is still to draw";
  mManager->DrawFrame();
  EXPECT_FALSE(mManager->IsResting());
  // One millisecond short of the limit is not yet rest; exactly at the limit it is.
  gFakeNow += TWindowManager::kRestAfterMs - 1;
  EXPECT_FALSE(mManager->IsResting());
  gFakeNow += 1;
  EXPECT_TRUE(mManager->IsResting());
  // A waiting frame ends the rest at once. Drawing it does not bring the rest back, because the
  // time is then counted again from the new frame.
  mManager->Invalidate();
  EXPECT_FALSE(mManager->IsResting()) << "a frame waits";
  mManager->DrawFrame();
  EXPECT_EQ(Presents(), 2);
  EXPECT_FALSE(mManager->IsResting()) << "a frame was just drawn";
  gFakeNow += TWindowManager::kRestAfterMs;
  EXPECT_TRUE(mManager->IsResting());
}

TEST_F(Frames, FullScreenOpaqueModalHidesThoseBelowAndOnlyWhileShown) {
  auto* a = new TModalWindow();
  mManager->PushModal(a);
  a->AddChild(new TRecWindow("a-child", TRect(0, 0, 5, 5)), false);
  auto* b = new TModalWindow();
  mManager->PushModal(b);
  // Has to come after the push, which sizes a modal to its parent. Being small, this one cannot
  // hide those below.
  b->SetSize(20, 20);
  b->AddChild(new TRecWindow("b-child", TRect(0, 0, 5, 5)), false);
  // Draws one frame and returns the window names in drawing order, from the bottom modal to the
  // top. The 20 ms step gets past the 12 ms throttle; without it a frame could be held back and
  // the list would come out empty.
  auto names = [&] {
    EventLog().clear();
    mManager->Invalidate();
    gFakeNow += 20;
    mManager->DrawFrame();
    std::vector<std::string> out;
    for (auto& line : EventLog()) out.push_back(line.substr(0, line.find(':')));
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"bg", "a-child", "b-child"}));
  auto* cover = new TRecWindow("cover", TRect(0, 0, kW, kH));
  a->AddChild(cover, false);
  // The opaque child fills the screen and so marks its modal as opaque. The base window's bg is no
  // longer drawn, while the small modal above still is.
  cover->SetFlags(cover->GetFlags() | kWindowOpaque);
  EXPECT_TRUE(a->HasFlag(kWindowOpaque));
  EXPECT_EQ(names(), (std::vector<std::string>{"a-child", "cover", "b-child"}));
  a->SetFlags(a->GetFlags() & ~kWindowShown);
  EXPECT_EQ(names(), (std::vector<std::string>{"bg", "b-child"})) << "a hidden modal covers nothing";
  // Leaves out all but the top modal, even though the base window is shown and nothing covers it.
  mManager->SetTopModalOnly(true);
  EXPECT_EQ(names(), (std::vector<std::string>{"b-child"}));
}

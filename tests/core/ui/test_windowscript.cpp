// ctest-labels: unit winscript
// The window script: screens built from scripts, the message loop on the script's coroutine, the
// message object and every script function of the window system.

#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/ui/button.h"
#include "core/ui/image.h"
#include "core/ui/labeltext.h"
#include "tests/core/ui/winscript_test_util.h"

namespace {

// Child positions are relative to the parent. The panel at 4,4 with size 40 by 30 covers 4,4 to
// 44,34, so "play" lands at 6,6 to 16,16 on the screen and "ok" at 24,6 to 34,16. The clicks at
// 8,8 and 26,8 depend on these numbers.
const char kMenu[] = R"(
MakeDialog {
  Window {
    name = "panel", x = 4, y = 4, w = 40, h = 30,
    Button { name = "play", x = 2, y = 2, w = 10, h = 10 },
    Button { name = "ok", x = 20, y = 2, w = 10, h = 10, close = true },
  },
}
)";

class WinScript : public WinScriptFixture {};

}  // namespace

TEST_F(WinScript, DoModalBuildsTheTreeAndReturnsTheCloseButtonsName) {
  AddScript("scripts/menu.lua", kMenu);
  Start("gResult = DoModal('scripts/menu.lua')");
  // Start runs the script up to its first wait, so the modal is already built and pushed here,
  // before any event is handled.
  ASSERT_TRUE(mScript->IsWaitingForMessage());
  TModalWindow* modal = mManager->GetTopModal();
  // With no modal pushed, GetTopModal returns the screen itself, so a null check would not notice
  // that DoModal failed.
  ASSERT_NE(modal, mScreen);
  EXPECT_STREQ(modal->GetName().CStr(), "scripts/menu.lua");
  TWindow* panel = modal->FindChild("panel", 1);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetRect(), TRect(4, 4, 44, 34));
  TWindow* play = panel->FindChild("play", 1);
  ASSERT_NE(play, nullptr);
  EXPECT_TRUE(play->IsKindOf(TButton::ClassId()));
  EXPECT_EQ(play->GetScreenRect(), TRect(6, 6, 16, 16));
  EXPECT_EQ(modal->GetRect(), TRect(0, 0, 64, 48)) << "sized to the screen when pushed";

  // A click on "play" reaches WaitForMessage as the press message.
  Handle(Ev(kEventLeftDown, 8, 8));
  Handle(Ev(kEventLeftUp, 8, 8));
  EXPECT_EQ(Eval("gLastMessage.type"), "3");
  EXPECT_EQ(Eval("gLastMessage.name"), "play");
  // A field the message object does not have reads as nil instead of raising a script error.
  EXPECT_EQ(Eval("gLastMessage.other"), "nil");
  // Closing returns the close button's name from DoModal.
  // The pointer moves there first: "play" leaves the capture list it joined when pressed.
  Handle(Ev(kEventMouseMove, 26, 8));
  Handle(Ev(kEventLeftDown, 26, 8));
  Handle(Ev(kEventLeftUp, 26, 8));
  Handle(Ev(kEventIdle));
  EXPECT_EQ(Global("gResult"), "ok");
  EXPECT_EQ(mManager->GetTopModal(), mScreen);
  EXPECT_FALSE(mScript->IsYielded()) << "the coroutine ended";
}

TEST_F(WinScript, AScriptThatFailsToLoadIsLoggedAndItsCallerGoesOn) {
  AddScript("scripts/broken.lua", "MakeDialog {\n  Window { name = 'x' \n  Window { }\n}\n");
  AddScript("scripts/menu.lua", kMenu);
  TLogCapture log;
  // The "or" fallbacks turn an empty result into a visible string. An unset global reads as ""
  // through Global, so "on" proves that the call returned and the script went past it.
  Start("gA = DoModal('scripts/broken.lua') or 'on'; gB = DisplayDialog { 'scripts/missing.lua' } or 'on'; "
        "gC = DoModal('scripts/menu.lua') or 'back'");
  Handle(Ev(kEventIdle));
  Handle(Ev(kEventIdle));
  EXPECT_EQ(Global("gA"), "on");
  EXPECT_EQ(Global("gB"), "on");
  EXPECT_TRUE(log.Contains("scripts/broken.lua:3:")) << "the file and line of the fault";
  EXPECT_TRUE(log.Contains("scripts/missing.lua"));
  // The caller went on to the next screen, which works as usual.
  ASSERT_TRUE(mScript->IsWaitingForMessage());
  EXPECT_NE(mManager->GetTopModal()->FindChild("play", -1), nullptr);

  // A swap to a broken script closes the emptied modal: the wait for it ends.
  Run("SwapToModal('scripts/broken.lua')");
  Handle(Ev(kEventIdle));
  Handle(Ev(kEventIdle));
  EXPECT_EQ(mManager->GetTopModal(), mScreen);
  // The closed modal had no return value, so DoModal gave nothing and the fallback was stored.
  EXPECT_EQ(Global("gC"), "back");
  EXPECT_FALSE(mScript->IsYielded()) << "the coroutine ended";
}

TEST_F(WinScript, HandleGetMessageTimesOutOnTheFakeClock) {
  // gGot starts as 'waiting' so that a wait still running can be told from one that ended without
  // a message, which tostring turns into "nil".
  Start("gGot = 'waiting'; local m = HandleGetMessage(500); gGot = tostring(m); gAt = GetTimer()");
  // The fake clock starts at 1000, so the deadline is 1500. At 1499 the script still waits, and
  // one more millisecond ends the wait exactly on the deadline.
  Tick(499);
  EXPECT_EQ(Global("gGot"), "waiting");
  Tick(1);
  EXPECT_EQ(Global("gGot"), "nil");
  EXPECT_EQ(Global("gAt"), "1500");
}

TEST_F(WinScript, MessagesQueuedWhileBusyComeOutNewestFirst) {
  // No script is waiting yet, so both messages are kept. The two waits then take them without
  // yielding, which is why no idle event or tick is needed before the results are read.
  mManager->SendToScript(new TMessage(kUserMessageBase, "first", nullptr), nullptr);
  mManager->SendToScript(new TMessage(kUserMessageBase, "second", nullptr), nullptr);
  Start("gA = WaitForMessage().name; gB = WaitForMessage().name");
  EXPECT_EQ(Global("gA"), "second");
  EXPECT_EQ(Global("gB"), "first");
}

TEST_F(WinScript, AScriptPostedMessageComesBackAsTheSameObject) {
  // rawequal compares identity and bypasses any metamethod, so a new wrapper around the same
  // message would fail the test.
  Start("gSent = CreateNamedMessage(1001, 'mine'); PostMessage(gSent); gBack = WaitForMessage(); "
        "gSame = rawequal(gBack, gSent)");
  // Posting does not deliver at once: the script is still waiting here, and the idle event below
  // hands it the message.
  EXPECT_TRUE(mScript->IsWaitingForMessage());
  Handle(Ev(kEventIdle));
  EXPECT_EQ(Eval("gSame"), "true");
  EXPECT_EQ(Eval("gBack.type"), "1001");
}

TEST_F(WinScript, NestedWaitsRememberAnOuterClose) {
  AddScript("scripts/outer.lua", "MakeDialog { Window { name = 'o', w = 5, h = 5 } }");
  AddScript("scripts/inner.lua", "MakeDialog { Window { name = 'i', w = 5, h = 5 } }");
  Start("gOuter = DoModal('scripts/outer.lua') or 'outer-done'");
  TModalWindow* outer = mManager->GetTopModal();
  // A command run by the waiting coroutine opens a nested modal and waits in it.
  Run("gInner = DoModal('scripts/inner.lua') or 'inner-done'");
  TModalWindow* inner = mManager->GetTopModal();
  ASSERT_NE(inner, outer);
  // The outer modal is closed while the inner wait runs: both go, the inner wait sees the outer
  // close first and remembers it.
  mManager->DoPopModal(outer->GetIdString());
  Handle(Ev(kEventIdle));
  Handle(Ev(kEventIdle));
  EXPECT_EQ(Global("gInner"), "inner-done");
  // The outer close was already taken by the inner wait. If it were not remembered, the outer
  // DoModal would go on waiting for a message that has been used up.
  EXPECT_EQ(Global("gOuter"), "outer-done");
}

TEST_F(WinScript, CloseRequestAndMessagesResumeOnlyAWaitForAMessage) {
  // gN marks how far the coroutine got: 0 in the message wait, 1 in the plain yield, 2 at the end.
  // The plain yield leaves the script yielded but not waiting for a message, the state that the
  // second half of the test needs.
  Start("gN = 0; local m = HandleGetMessage(); gM = tostring(m); gN = 1; coroutine.yield(); gN = 2");
  Handle(Ev(kEventClose));
  EXPECT_EQ(Global("gN"), "1");
  EXPECT_EQ(Global("gM"), "nil") << "a close request resumes with no message";
  EXPECT_TRUE(mScript->IsYielded());
  Handle(Ev(kEventClose));
  EXPECT_EQ(Global("gN"), "1") << "not waiting for a message: left alone";
  // A message for a script busy with another wait is dropped; its command still runs.
  Run("gCmd = function() gRanCmd = 'yes' end");
  lua_State* L = mScript->GetState();
  // The lookup replaces the name with the function on top of the Lua stack, which is where
  // TLuaFunction finds it, as it is given nothing but the state.
  lua_pushstring(L, "gCmd");
  lua_gettable(L, LUA_GLOBALSINDEX);
  // False reports that the message was not delivered. gN staying at 1 shows that running the
  // command did not resume the coroutine.
  EXPECT_FALSE(mScript->DeliverMessage(new TMessage(kUserMessageBase, "x", nullptr), new TLuaFunction(L)));
  EXPECT_EQ(Global("gRanCmd"), "yes");
  EXPECT_EQ(Global("gN"), "1");
}

TEST_F(WinScript, PauseAndFlushMessages) {
  Start("Pause(100, true); gDone = GetTimer()");
  // An ordinary message must neither end the pause nor get lost: it stays in the queue for a later
  // wait.
  mManager->SendToScript(new TMessage(kUserMessageBase, "kept", nullptr), nullptr);
  Tick(10);
  EXPECT_EQ(Global("gDone"), "");
  // The pause began at 1000 and would last until 1100, but the key ends it at 1010. The key
  // message itself is used up, so the queue still holds just "kept".
  mManager->SendToScript(new TMessage(kPressAnyKey, "raw:x", nullptr), nullptr);
  EXPECT_EQ(Global("gDone"), "1010") << "a key ends the pause";
  EXPECT_EQ(Eval("table.getn(gMessageQueue)"), "1");
  EXPECT_EQ(Eval("gMessageQueue[1].name"), "kept");
  Run("FlushMessages()");
  Start("FlushMessages(); gFlushed = table.getn(gMessageQueue)");
  Tick(1);
  EXPECT_EQ(Global("gFlushed"), "0");
}

TEST_F(WinScript, DisplaySplashShowsTheImageWhenNoMovieCanPlay) {
  mFiles.Add("splash.png", EncodePng(32, 24, false));
  Start("DisplaySplash('intro.swf', 'splash.png', 300); gSplashDone = GetTimer()");
  TWindow* image = Find("splashimage");
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(static_cast<TImage*>(image)->GetTexture());
  EXPECT_FALSE(mManager->IsMovieLocked());
  // The loop stops after 40 ticks, 400 ms in all, so a splash that does not end fails the test
  // instead of hanging it.
  for (int i = 0; i < 40 && Global("gSplashDone").empty(); ++i) Tick(10);
  // The wait ends at the first tick past the 300 ms (the clock moves in steps of 10).
  EXPECT_EQ(Global("gSplashDone"), "1310");
  Handle(Ev(kEventIdle));
  EXPECT_EQ(Find("splashimage"), nullptr) << "popped";
  // Neither a movie nor an image: the splash modal does not stay behind.
  Start("DisplaySplash('intro.swf', nil, 300); gNothing = 'done'");
  EXPECT_EQ(Global("gNothing"), "done");
  EXPECT_EQ(mManager->GetTopModal(), mScreen);
}

// One row per script function of the window system.
class Functions : public WinScriptFixture {
 protected:
  // The base fixture must run first because it provides the manager. The modal is pushed before
  // the children are added, and it becomes the current window that script functions act on when
  // they are given no name.
  void SetUp() override {
    WinScriptFixture::SetUp();
    mModal = new TModalWindow();
    mModal->SetName("top");
    mManager->PushModal(mModal);
    // The size is 20 by 10, which the position test relies on when it works out the centred and
    // far-edge coordinates.
    mW = new TRecWindow("w", TRect(1, 2, 21, 12));
    mModal->AddChild(mW, false);
    mButton = new TButton();
    mButton->SetName("b");
    mButton->SetType(TButton::kToggle);
    mModal->AddChild(mButton, true);
  }
  // These pointers are borrowed from the window tree and the fixture does not delete them. Once a
  // test destroys a window, its pointer here must not be used again.
  TModalWindow* mModal = nullptr;
  TRecWindow* mW = nullptr;
  TButton* mButton = nullptr;
};

TEST_F(Functions, LabelsAndHotKeyTexts) {
  // Failures come back as text in the label's place, with a different wording for a missing window
  // and for one that holds no label.
  EXPECT_EQ(Eval("GetLabel('Foo')"), "Foo_is_not_found");
  EXPECT_EQ(Eval("GetLabel('w')"), "w_is_not_a_TText_window_or_TButton");
  // A text window registered through the label accessors.
  struct TLabel : TWindow {
    TString text = "old";
  };
  // The name check guards the cast: returning false turns down other windows, and "label" must
  // therefore be used for a TLabel and nothing else.
  SetLabelTextAccess({[](TWindow* w, TString& t) {
                        if (w->GetName() != TString("label")) return false;
                        t = static_cast<TLabel*>(w)->text;
                        return true;
                      },
                      [](TWindow* w, const TString& t) {
                        if (w->GetName() != TString("label")) return false;
                        static_cast<TLabel*>(w)->text = t;
                        return true;
                      }});
  auto* label = new TLabel();
  label->SetName("label");
  // As a child of the button, the label lets GetLabel('b') and SetLabel('b') be tested on their
  // way through the button to its text.
  mButton->AddChild(label, false);
  EXPECT_EQ(Eval("GetLabel('b')"), "old");
  Run("SetLabel('b', 'Play')");
  EXPECT_STREQ(label->text.CStr(), "Play");
  Run("SetLabel('label', 'Direct')");
  EXPECT_EQ(Eval("GetLabel('label')"), "Direct");
  // The accessors are set through a free function and refer to a type local to this test, so they
  // are removed before later tests can reach them.
  SetLabelTextAccess({});

  // TagHotKey uses the last character of the key and ignores case, marking the first match:
  // 'alt-s' underlines the S, and 't' the first of two. StripKeyFromLabel returns the text and a
  // key, so '&Play' gives "Play" and "@P"; the outer parentheses in a row cut the results down to
  // the text.
  struct {
    const char* expr;
    const char* out;
  } rows[] = {
      {"TagHotKey('alt-s', 'Start')", "<u>S</u>tart"},
      {"TagHotKey('t', 'Start')", "S<u>t</u>art"},
      {"TagHotKey('', 'Start')", "Start"},
      {"TagHotKey('q', 'Start')", "Start"},
      {"(StripKeyFromLabel('&Play'))", "Play"},
      {"select(2, StripKeyFromLabel('&Play'))", "@P"},
      {"select(2, StripKeyFromLabel('Play'))", ""},
      {"(StripKeyFromLabel('Pl&'))", "Pl"},
      {"select(2, StripKeyFromLabel('Pl&'))", ""},
  };
  // The rows need this helper to pick out the second result. It returns one value from arg, the
  // table in which Lua 5.0 collects extra arguments.
  Run("function select(n, ...) return arg[n] end");
  for (auto& r : rows) EXPECT_EQ(Eval(r.expr), r.out) << r.expr;
}

TEST_F(Functions, HotKeysFocusLayersAndToggles) {
  // Only the first call registers anything: an empty key and a nil target are both ignored. The
  // letter is stored in upper case and the modifier as written, so 'ctrl-k' is found under
  // "ctrl-K".
  Run("_RegisterHotkey('ctrl-k', 'b'); _RegisterHotkey('', 'b'); RegisterHotkey('x', nil)");
  EXPECT_EQ(mModal->GetHotKeys().size(), 1u);
  EXPECT_EQ(mModal->GetHotKeys().count("ctrl-K"), 1u);
  Run("RealSetFocus('w')");
  EXPECT_EQ(mManager->GetFocus(), mW);
  // DoSelectLayer takes no window name and works on the current window, so the button has to be on
  // top of the stack.
  mScript->PushWindow(mButton);
  Run("DoSelectLayer(2)");
  EXPECT_EQ(mButton->GetCurrentLayer(), 2);
  Run("DoSelectLayer(7)");
  EXPECT_EQ(mButton->GetCurrentLayer(), 2) << "a layer outside the count is refused";
  // The stack holds the modal and the button. The first pop removes the button and the other two
  // change nothing.
  Run("PopWindow(); PopWindow(); PopWindow()");
  EXPECT_EQ(mScript->GetWindowStack().size(), 1u) << "never below one entry";
  EXPECT_EQ(mScript->GetCurrentWindow(), mModal);
  EXPECT_EQ(Eval("GetButtonToggleState('b')"), "false");
  Run("SetButtonToggleState('b', true)");
  EXPECT_EQ(Eval("GetButtonToggleState('b')"), "true");
  // A window that is not a button reads as not toggled and raises no error.
  EXPECT_EQ(Eval("GetButtonToggleState('w')"), "false");
  // The result tells whether the window was found, not its new state: hiding "w" gives true, and
  // an unknown name gives false.
  EXPECT_EQ(Eval("EnableWindow('w', false)"), "true");
  EXPECT_FALSE(mW->HasFlag(kWindowShown));
  EXPECT_EQ(Eval("EnableWindow('nobody', true)"), "false");
  Run("SetTopModalOnly(true)");
  EXPECT_TRUE(mManager->IsTopModalOnly());
}

TEST_F(Functions, WindowsPositionsBitmapsAndDestruction) {
  std::shared_ptr<TTexture> pic = MakeTexture(10, 6, 0);
  // Registering the texture under the key for "pic" lets the script name the image without any
  // image file.
  mAssets.Register(TTexture::MakeTextureKey("pic", false, false, false), pic);
  // The modal is 64 by 48 and the window 20 by 10. The left edge becomes 64 - 25 = 39, and the
  // centred top is (48 - 10) / 2 = 19.
  Run("SetPosition('w', -25, 80000)");
  EXPECT_EQ(mW->GetRect(), TRect(39, 19, 59, 29)) << "from the far edge; centred";
  // Bitmap returns a function, and the trailing call creates the window. No size is given, so it
  // takes the 10 by 6 of the texture; the scale of 2 below doubles that to 20 by 12.
  Run("Bitmap { name = 'img', image = 'pic' }()");
  TWindow* img = mModal->FindChild("img", -1);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->GetRect(), TRect(0, 0, 10, 6));
  EXPECT_EQ(Eval("ImageLoaded('img')"), "true");
  EXPECT_EQ(Eval("ImageLoaded('w')"), "false");
  Run("SetBitmap('img', 'pic', 2)");
  EXPECT_EQ(img->GetRect(), TRect(0, 0, 20, 12));
  Run("GenericCreate({ typename = 'Nope', name = 'nope' })");
  EXPECT_EQ(mModal->FindChild("nope", -1), nullptr);
  Run("SetWindowName('renamed')");
  EXPECT_STREQ(mModal->GetName().CStr(), "renamed");
  // The old name is put back because the DestroyWindow call below looks for "top".
  mModal->SetName("top");
  auto* far = new TRecWindow("far", TRect(50, 40, 60, 45));
  mModal->AddChild(far, false);
  // The outermost child edges are 60 and 45, both from "far", so 64 by 48 already holds
  // everything.
  Run("DoFitToChildren()");
  EXPECT_EQ(mModal->GetRect(), TRect(0, 0, 64, 48)) << "already larger: never shrinks";

  // The capture begins here so that the count covers just the two refusals: the top modal itself
  // and "far" while it is on the stack. Destroying "w" logs nothing.
  TLogCapture log;
  Run("DestroyWindow('top')");
  Run("DestroyWindow('w')");
  EXPECT_EQ(mModal->FindChild("w", -1), nullptr);
  mScript->PushWindow(far);
  Run("DestroyWindow('far')");
  EXPECT_NE(mModal->FindChild("far", -1), nullptr) << "on the current-window stack";
  EXPECT_EQ(log.Lines().size(), 2u);
  // Unlike DestroyWindow, this also removes "far", which is still on the current-window stack, and
  // it resets the modal's rectangle to empty.
  Run("ClearModalChildren()");
  EXPECT_TRUE(mModal->GetChildren().empty());
  EXPECT_EQ(mModal->GetRect(), TRect(0, 0, 0, 0));
}

TEST_F(Functions, ModalsMessagesAndDepth) {
  // The screen counts as one level and the fixture's modal as the second.
  EXPECT_EQ(Eval("GetWindowDepth()"), "2");
  std::string id = Eval("PushModal('pushed')");
  EXPECT_EQ(id, mManager->GetTopModal()->GetIdString().CStr());
  EXPECT_EQ(Eval("GetWindowDepth()"), "3");
  Run("DoPopModal('" + id + "')");
  EXPECT_EQ(mManager->GetTopModal(), mModal);

  // The type is cut down to a whole number, not rounded: 1000.7 gives 1000.
  EXPECT_EQ(Eval("CreateNamedMessage(1000.7, 'hi').type"), "1000");
  EXPECT_EQ(Eval("CreateNamedMessage(1000, 'hi').name"), "hi");
  // A close message names the modal it is meant for by its id string, taken here from the top
  // modal.
  EXPECT_EQ(Eval("CreateCloseMessage().name"), mModal->GetIdString().CStr());
  EXPECT_EQ(Eval("CreateCloseMessage().type"), "1");

  TLogCapture log;
  // A plain table, a string and a number are not message objects. Each is refused with one log
  // line and nothing reaches the queue, even though the table has a type field.
  Run("PostMessage({ type = 3 }); PostMessage('text'); PostMessageToParent(42)");
  EXPECT_TRUE(mManager->GetQueue().empty());
  EXPECT_EQ(log.Lines().size(), 3u);
  Run("PostMessage(CreateNamedMessage(1002, 'a')); PostMessageToParent(CreateNamedMessage(1003, 'b'))");
  ASSERT_EQ(mManager->GetQueue().size(), 2u);
  EXPECT_EQ(mManager->GetQueue().front()->GetTarget(), nullptr);
  EXPECT_EQ(mManager->GetQueue().back()->GetTarget(), mScreen) << "the top modal's parent";
  EXPECT_EQ(mManager->GetQueue().back()->GetKind(), 1003);

  Run("UpdateWindow()");
  EXPECT_TRUE(mManager->IsInvalidated());
}

TEST_F(Functions, ConfigTimerStringsClipboardAndMovies) {
  gFakeNow = 4321;
  EXPECT_EQ(Eval("GetTimer()"), "4321");
  EXPECT_EQ(Eval("GetConfig('winscripttest_unset', 'dflt')"), "dflt");
  EXPECT_EQ(Eval("IsEnabled('winscripttest_unset')"), "false");
  SetConfig("winscripttest", "2");
  EXPECT_EQ(Eval("GetConfig('winscripttest', 'dflt')"), "2");
  EXPECT_EQ(Eval("IsEnabled('winscripttest')"), "true");
  SetConfig("winscripttest", "");
  // A leading # returns the rest of the string as it stands.
  EXPECT_EQ(Eval("GetString('#raw text')"), "raw text");
  EXPECT_EQ(Eval("StringToClipboard('x')"), "false") << "no platform";
  EXPECT_EQ(Eval("StartMovie('', false, false)"), "false");
  // The same start is tried twice to show that a failed one does not change the next. The checks
  // at the end make sure no movie lock or movie input is left behind.
  EXPECT_EQ(Eval("StartMovie('intro.swf', true, true)"), "false");
  EXPECT_EQ(Eval("StartMovie('intro.swf', true, true)"), "false");
  EXPECT_EQ(Eval("IsMoviePlaying()"), "false");
  Run("StopMovie()");
  EXPECT_FALSE(mManager->IsMovieLocked());
  EXPECT_FALSE(mManager->HasMovieInput());
}

TEST_F(Functions, FillRectDrawsAtOnceAndKeepsTheClipStack) {
  // FillRect draws during the call instead of waiting for a repaint, so a frame must be open
  // around it.
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  TRect clip = mRenderer->GetClipRect();
  size_t before = mDevice->Calls().size();
  // The right edge of 100 lies beyond the 64-wide screen. The clip rectangle must be the same
  // afterwards, or later drawing in the frame would be cut wrongly.
  Run("FillRect({ 2, 3, 100, 5 }, { 1, 0, 0, 1 })");
  EXPECT_GT(mDevice->Calls().size(), before);
  EXPECT_EQ(mRenderer->GetClipRect(), clip);
  mRenderer->EndDraw(false);
}

TEST_F(Functions, SetCommandRunsThroughTheScriptWithTheButtonsName) {
  Run("SetCommand('b', function() gRan = GetButtonName() end)");
  ASSERT_NE(mButton->GetAction(), nullptr);
  mButton->Press();
  // Not waiting: the command and its message are queued for the script.
  EXPECT_EQ(Eval("table.getn(gCommandQueue)"), "1");
  // The message name is the button's name behind the prefix "LuaAction:".
  EXPECT_EQ(Eval("gMessageQueue[1].name"), "LuaAction:b");
  // The first wait takes the queued message; the second runs the queued command once its wait
  // times out.
  Start("WaitForMessage(); WaitForMessage(1)");
  EXPECT_EQ(Global("gRan"), "");
  Tick(1);
  EXPECT_EQ(Global("gRan"), "b");
  // A name with quotes reaches the script as a value, never as script text.
  // A waiting script gets the message and the command at once.
  mButton->SetName("x]]; gBad = 1; --");
  Run("SetCommand('x]]; gBad = 1; --', function() gRan2 = GetButtonName() end)");
  Start("gGot = WaitForMessage().name");
  mButton->Press();
  EXPECT_EQ(Global("gGot"), "LuaAction:x]]; gBad = 1; --");
  EXPECT_EQ(Global("gRan2"), "x]]; gBad = 1; --");
  EXPECT_EQ(Global("gBad"), "");
}

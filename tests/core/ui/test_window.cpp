// ctest-labels: unit windows
// The window base: rectangles, the tree, z-order, hit tests, enabling, id strings, layout from a
// style table, event dispatch with sibling bubbling, and the draw traversal.

#include <climits>

#include "core/script/script.h"
#include "tests/core/render/render_test_util.h"
#include "tests/core/ui/ui_test_util.h"

namespace {

// GetChildren lists the frontmost child first, so an expected list such as {"c", "b", "a"} reads
// from front to back.
std::vector<std::string> Names(const TWindow& w) {
  std::vector<std::string> out;
  for (TWindow* c : w.GetChildren()) out.push_back(c->GetName().CStr());
  return out;
}

}  // namespace

// Left and top edges belong to a rectangle, right and bottom edges do not: (29, 39) is inside
// 10,20,30,40, while x = 30 or y = 40 is outside. The union takes the smaller left and top and the
// larger right and bottom, here min(0, -3) = -3 and max(10, 20) = 20. Two rectangles that merely
// share the edge x = 5 have an empty intersection.
TEST(Rect, ContainsIsHalfOpenAndUnionAndPointsWork) {
  TRect r(10, 20, 30, 40);
  struct {
    TPoint p;
    bool in;
  } cases[] = {{{10, 20}, true}, {{29, 39}, true}, {{30, 20}, false}, {{10, 40}, false}, {{9, 25}, false}};
  for (auto& c : cases) EXPECT_EQ(RectContains(r, c.p), c.in) << c.p.x << "," << c.p.y;
  EXPECT_EQ(RectUnion(TRect(0, 5, 10, 10), TRect(-3, 7, 4, 20)), TRect(-3, 5, 10, 20));
  EXPECT_EQ(RectFromPoints({1, 2}, {3, 4}), TRect(1, 2, 3, 4));
  EXPECT_TRUE(Intersect(TRect(0, 0, 5, 5), TRect(5, 0, 9, 5)).IsEmpty());
}

TEST(Window, IdStringIsEightWideLowerHex) {
  TWindow first;
  int serial = first.GetSerial();
  // Serials count every window constructed; make windows until serial 255 is reached.
  std::vector<std::unique_ptr<TWindow>> made;
  if (serial < 255)
    while (made.empty() || made.back()->GetSerial() < 255) made.push_back(std::make_unique<TWindow>());
  TWindow* w255 = serial == 255 ? &first : made.back().get();
  ASSERT_EQ(w255->GetSerial(), 255);
  // 255 is ff in hex, padded on the left with six spaces to make eight characters. Code that
  // compares id strings has to keep the padding.
  EXPECT_STREQ(w255->GetIdString().CStr(), "      ff");
  TWindow next;
  EXPECT_EQ(next.GetSerial(), 256);
}

TEST(Window, SetFlagsKeepsClassBitsAndOnlyPublicBits) {
  TModalWindow m;
  // The argument asks for all bits but 0x100. Of these only the public range 0xFF00 gets through,
  // less 0x100, and the modal window's own low bits 0x3 stay as they were, which gives 0xFE03.
  // Bits above 0xFFFF and the rest of the low byte are dropped.
  m.SetFlags(0xFFFFFFFF & ~0x100u);
  EXPECT_EQ(m.GetFlags(), 0xFF00u - 0x100u + 0x3u);
}

TEST(Window, ChildrenAreFrontFirstAndZOrderMovesThem) {
  TWindow parent;
  auto* a = new TRecWindow("a");
  auto* b = new TRecWindow("b");
  auto* c = new TRecWindow("c");
  parent.AddChild(a, false);
  parent.AddChild(b, false);
  parent.AddChild(c, false);
  EXPECT_EQ(Names(parent), (std::vector<std::string>{"c", "b", "a"}));
  // The argument of SetZOrder is a move code and not an index: 0 goes to the front, 1 to the back,
  // 2 one step forward and 3 one step back. A step past either end changes nothing.
  a->SetZOrder(3);  // already at the back
  c->SetZOrder(2);  // already at the front
  EXPECT_EQ(Names(parent), (std::vector<std::string>{"c", "b", "a"}));
  a->SetZOrder(0);
  EXPECT_EQ(Names(parent), (std::vector<std::string>{"a", "c", "b"}));
  // One step back from the front of a, c, b gives c, a, b. Read as an index, 3 would have put the
  // window last.
  a->SetZOrder(3);
  EXPECT_EQ(Names(parent), (std::vector<std::string>{"c", "a", "b"}));
  b->SetZOrder(2);
  EXPECT_EQ(Names(parent), (std::vector<std::string>{"c", "b", "a"}));
  c->SetZOrder(1);
  EXPECT_EQ(Names(parent), (std::vector<std::string>{"b", "a", "c"}));
  // PlaceAbove puts the window directly in front of the given sibling; with null it goes behind
  // all its siblings.
  c->PlaceAbove(b);
  EXPECT_EQ(Names(parent), (std::vector<std::string>{"c", "b", "a"}));
  c->PlaceAbove(nullptr);
  EXPECT_EQ(Names(parent), (std::vector<std::string>{"b", "a", "c"}));
  // Adding a listed child again keeps its place.
  parent.AddChild(a, false);
  EXPECT_EQ(Names(parent), (std::vector<std::string>{"b", "a", "c"}));
  // RemoveChild unlinks the window without deleting it. Ownership returns to the caller, hence the
  // delete at the end, while the children still listed go with the parent.
  parent.RemoveChild(a);
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(Names(parent), (std::vector<std::string>{"b", "c"}));
  delete a;
}

// OnNewParent lets a child veto its new parent. AddChild then returns false and undoes both sides
// of the link, so neither the child's parent pointer nor the parent's list keeps a trace of the
// attempt.
TEST(Window, RefusedNewParentDetachesTheChild) {
  struct TRefuser : TWindow {
    bool OnNewParent() override { return false; }
  };
  TWindow parent;
  TRefuser child;
  EXPECT_FALSE(parent.AddChild(&child, true));
  EXPECT_EQ(child.GetParent(), nullptr);
  EXPECT_TRUE(parent.GetChildren().empty());
}

// The destructor takes a window out of its parent's list. Without that the parent would keep a
// dangling pointer and delete the child a second time when it goes itself.
TEST(Window, DeletingAListedChildDetachesIt) {
  TWindow parent;
  auto* child = new TRecWindow("x");
  parent.AddChild(child, false);
  delete child;
  EXPECT_TRUE(parent.GetChildren().empty());
}

// The second argument of FindChild limits the depth: 0 looks at the window itself, 1 adds its
// direct children and -1 searches the whole subtree. "deep" sits two levels down, so depth 1
// misses it. A name that is not there gives null.
TEST(Window, FindChildHonoursDepth) {
  TWindow root;
  root.SetName("root");
  auto* a = new TRecWindow("a");
  auto* deep = new TRecWindow("deep");
  root.AddChild(a, false);
  a->AddChild(deep, false);
  EXPECT_EQ(root.FindChild("root", 0), &root);
  EXPECT_EQ(root.FindChild("a", 1), a);
  EXPECT_EQ(root.FindChild("deep", 1), nullptr);
  EXPECT_EQ(root.FindChild("deep", -1), deep);
  EXPECT_EQ(root.FindChild("none", -1), nullptr);
}

TEST(Window, ScreenRectsAndConversions) {
  TWindow root;
  root.SetPosition(5, 5);
  root.SetSize(100, 100);
  auto* mid = new TRecWindow("mid", TRect(10, 20, 60, 70));
  auto* leaf = new TRecWindow("leaf", TRect(3, 4, 13, 14));
  root.AddChild(mid, false);
  mid->AddChild(leaf, false);
  // Screen positions add up the offsets of all ancestors: 5 + 10 + 3 = 18 across and 5 + 20 + 4 =
  // 29 down, with the leaf's own size of 10 by 10 kept. ClientToParent below adds a single level,
  // so it gives 3,4.
  EXPECT_EQ(leaf->GetScreenRect(), TRect(18, 29, 28, 39));
  EXPECT_EQ(leaf->ClientToScreen({1, 1}), (TPoint{19, 30}));
  EXPECT_EQ(leaf->ScreenToClient({19, 30}), (TPoint{1, 1}));
  EXPECT_EQ(leaf->ClientToParent({0, 0}), (TPoint{3, 4}));
  EXPECT_EQ(leaf->GetClientRect(), TRect(0, 0, 10, 10));
}

TEST(Window, HiddenSubtreesAreNotHitAndNotEnabled) {
  TModalWindow modal;
  modal.SetSize(100, 100);
  auto* panel = new TRecWindow("panel", TRect(0, 0, 50, 50));
  auto* button = new TRecWindow("button", TRect(10, 10, 20, 20));
  auto* front = new TRecWindow("front", TRect(0, 0, 100, 100));
  modal.AddChild(panel, false);
  panel->AddChild(button, false);
  // The search goes down to the deepest shown window under the point: the button lies inside the
  // panel, so it wins over it. At (60, 60) no child is hit and the modal itself is the answer.
  EXPECT_EQ(modal.FindWindowAtPoint({15, 15}, -1), button);
  EXPECT_EQ(modal.FindWindowAtPoint({60, 60}, -1), &modal);
  EXPECT_TRUE(button->IsEnabled());
  // Added last, so it lies in front of the panel and covers the whole modal. The hit test now
  // stops at it and does not look at the siblings behind until its shown flag is cleared.
  modal.AddChild(front, false);
  EXPECT_EQ(modal.FindWindowAtPoint({15, 15}, -1), front);
  front->SetFlags(front->GetFlags() & ~kWindowShown);
  EXPECT_EQ(modal.FindWindowAtPoint({15, 15}, -1), button);
  // Hiding the panel takes the button out of the hit test and disables it, although the button's
  // own shown flag is untouched.
  panel->SetFlags(panel->GetFlags() & ~kWindowShown);
  EXPECT_EQ(modal.FindWindowAtPoint({15, 15}, -1), &modal);
  EXPECT_FALSE(button->IsEnabled());
  // The panel is shown again first, so that the next check depends on the modal's flag alone. A
  // window counts as enabled while the whole chain from it up to its modal is shown.
  panel->SetFlags(panel->GetFlags() | kWindowShown);
  modal.SetFlags(modal.GetFlags() & ~kWindowShown);
  EXPECT_FALSE(button->IsEnabled());
  TWindow loose;
  EXPECT_FALSE(loose.IsEnabled()) << "no modal window above";
}

TEST(Window, FitToChildrenOnlyGrows) {
  TWindow w;
  w.SetSize(50, 10);
  // The child reaches to 30 across and 40 down. The width stays 50, because fitting does not
  // shrink, and the height grows from 10 to 40.
  w.AddChild(new TRecWindow("a", TRect(5, 5, 30, 40)), false);
  w.FitToChildren();
  EXPECT_EQ(w.Width(), 50);
  EXPECT_EQ(w.Height(), 40);
}

// An opaque window that covers the whole modal makes the modal report kWindowOpaque, even from two
// levels down. The window manager relies on that flag to leave out the modals underneath, so it
// has to follow each flag change and removal among the covering windows.
TEST(Window, ModalParentAndCoverReports) {
  TModalWindow modal;
  modal.SetSize(100, 80);
  auto* holder = new TRecWindow("holder", TRect(0, 0, 100, 80));
  auto* cover = new TRecWindow("cover", TRect(0, 0, 100, 80));
  modal.AddChild(holder, false);
  holder->AddChild(cover, false);
  EXPECT_EQ(cover->GetModalParent(), &modal);
  EXPECT_FALSE(modal.HasFlag(kWindowOpaque));
  cover->SetFlags(cover->GetFlags() | kWindowOpaque);
  EXPECT_TRUE(modal.HasFlag(kWindowOpaque));
  // The holder becomes opaque before the cover stops being so, which leaves one covering window at
  // each moment. Clearing one of two must not clear the modal's flag.
  holder->SetFlags(holder->GetFlags() | kWindowOpaque);
  cover->SetFlags(cover->GetFlags() & ~kWindowOpaque);
  EXPECT_TRUE(modal.HasFlag(kWindowOpaque)) << "another covering window remains";
  // Taking the last covering window out of the tree withdraws its report too, though its own flag
  // is still set.
  modal.RemoveChild(holder);
  EXPECT_FALSE(modal.HasFlag(kWindowOpaque));
  delete holder;
}

// Layout through a style table made by a script.
class Layout : public testing::Test {
 protected:
  // The expected numbers in the layout tests are worked out against this parent of 1024 by 768.
  void SetUp() override {
    mParent.SetSize(1024, 768);
    mWindow = new TWindow();
    mParent.AddChild(mWindow, false);
  }
  // Runs the fields as a Lua table constructor and wraps the resulting global in a style. The
  // style is built on the raw table pointer, so mTable has to live as long as mStyle is in use; a
  // second call replaces both.
  void Style(const char* fields) {
    mScript.DoLuaString(TString("style = ") + fields);
    mTable.reset(mScript.GetGlobalTable("style"));
    mStyle = std::make_unique<TWindowStyle>(mTable.get());
  }
  // Members are destroyed in reverse order: the style before its table, then the parent with its
  // windows, and the script last. Keep this order when adding members.
  TScript mScript;
  TWindow mParent;
  // Owned by mParent through AddChild, so the fixture does not delete it.
  TWindow* mWindow = nullptr;
  std::unique_ptr<TLuaTable> mTable;
  std::unique_ptr<TWindowStyle> mStyle;
};

// A position counts from the near edge, but -10 without align, or 160000 - 10, counts from the far
// one: 1024 - 10 = 1014. Around 80000 the window is centred, with the difference as offset: (768 -
// 50) / 2 + 10 = 369. An explicit align, even 0, makes -10 a plain coordinate.
TEST_F(Layout, ResolvesPositionsAndSizes) {
  struct Case {
    // A width of 160000 - 20 ends 20 before the far edge, at 1004, and a negative width ends at
    // the position: 30 - 20 = 10. With align the position names another point of the window: 2 is
    // the right edge (100 - 40 = 60), 1 the horizontal centre (100 - 20 = 80) and 8 the bottom
    // (100 - 20 = 80).
    const char* style;
    // Left, top, right and bottom edges, while the style gives a width and a height.
    TRect rect;
  } cases[] = {
      {"{ x = 10, y = 20, w = 30, h = 40 }", TRect(10, 20, 40, 60)},
      {"{ x = -10, y = 0, w = 50, h = 5 }", TRect(1014, 0, 1064, 5)},
      {"{ x = -10, y = 1, w = 50, h = 5, align = 0 }", TRect(-10, 1, 40, 6)},
      {"{ x = 10, y = 1, w = 160000 - 20, h = 5 }", TRect(10, 1, 1004, 6)},
      {"{ x = 100, y = 1, w = 40, h = 5, align = 2 }", TRect(60, 1, 100, 6)},
      {"{ x = 100, y = 100, w = 40, h = 20, align = 1 + 8 }", TRect(80, 80, 120, 100)},
      {"{ x = 80000, y = 80000 + 10, w = 100, h = 50 }", TRect(462, 369, 562, 419)},
      {"{ x = 160000 - 10, y = 1, w = 100, h = 5 }", TRect(1014, 1, 1114, 6)},
      {"{ x = 30, y = 1, w = -20, h = 5 }", TRect(10, 1, 30, 6)},
      // Decided: kMax - n at kCenter + d starts at 2d and ends n before the far edge.
      {"{ x = 80000, y = 1, w = 160000 - 24, h = 5 }", TRect(0, 1, 1000, 6)},
      {"{ x = 80000 + 12, y = 1, w = 160000 - 24, h = 5 }", TRect(24, 1, 1000, 6)},
      // Decided: -(kMax - n) ends at the position and starts n from the near edge.
      {"{ x = 500, y = 1, w = -(160000 - 100), h = 5 }", TRect(100, 1, 500, 6)},
      // Script numbers far outside any screen are held to a million either way first.
      // Far-side code: 1024 + 1,000,000 - 160,000.
      {"{ x = 1e300, y = 1, w = 10, h = 5 }", TRect(841024, 1, 841034, 6)},
      // From the far edge: 1024 - 1,000,000.
      {"{ x = -1e300, y = 1, w = 10, h = 5 }", TRect(-998976, 1, -998966, 6)},
      // kMax - n with n = -840,000: 1024 - 5 + 840,000 wide.
      {"{ x = 5, y = 1, w = 1e300, h = 5 }", TRect(5, 1, 841024, 6)},
      // Centred: d = 0, so from 0 and 1,000,000 + 1024 - 160,000 wide.
      {"{ x = 80000, y = 1, w = 1e300, h = 5 }", TRect(0, 1, 841024, 6)},
      // -(kMax - n), n = -840,000: ends at the far-side position 841,024.
      {"{ x = 1e300, y = 1, w = -1e300, h = 5 }", TRect(-840000, 1, 841024, 6)},
      // Every align bit: centred on 1,000,000 - 5, then 1024 (768 down) + 999,995 - 160,000.
      {"{ x = 1e300, y = 1e300, w = 10, h = 10, align = 1e300 }", TRect(841019, 840763, 841029, 840773)},
  };
  for (const Case& c : cases) {
    // A fresh window for each case, because a rectangle left by an earlier case could keep later
    // values from being applied.
    auto* w = new TWindow();
    mParent.AddChild(w, false);
    Style(c.style);
    w->Init(*mStyle);
    EXPECT_EQ(w->GetRect(), c.rect) << c.style;
  }
}

// The layout's sums are made in 64 bits and held to the int range.
TEST(Window, ResolvedCoordinatesStayInTheIntRange) {
  // The far-side code adds INT_MAX to INT_MAX - 160000, and the line below goes 5 under INT_MIN.
  // Made in int, both sums would overflow, which is undefined behaviour in C++.
  EXPECT_EQ(TWindow::ResolveCoordinate(INT_MAX, 0, INT_MAX, false), INT_MAX);
  EXPECT_EQ(TWindow::ResolveCoordinate(-5, 0, INT_MIN, false), INT_MIN);
}

TEST_F(Layout, SkipsWhatNeedsASizeOrAParentExtent) {
  Style("{ x = -10 }");
  mWindow->Init(*mStyle);
  EXPECT_EQ(mWindow->GetRect(), TRect());
  Style("{ x = 80000, fit = true }");
  mWindow->Init(*mStyle);
  EXPECT_EQ(mWindow->GetRect(), TRect()) << "centred without a width: not placed by the first pass";
  // The order of calls matters: Init, then the children, then PostCreate. With the child in place
  // the window fits itself to 200 by 30 and can be centred: (1024 - 200) / 2 = 412.
  mWindow->AddChild(new TRecWindow("c", TRect(0, 0, 200, 30)), false);
  mWindow->PostCreate(*mStyle);
  EXPECT_EQ(mWindow->GetRect(), TRect(412, 0, 612, 30)) << "centred on its fitted width";

  TWindow zeroParent;
  auto* child = new TWindow();
  zeroParent.AddChild(child, false);
  // Position and height are plain numbers here, yet they are not applied either: one value that
  // cannot be resolved leaves the whole rectangle empty.
  Style("{ x = 5, y = 5, w = -10, h = 5 }");
  child->Init(*mStyle);
  EXPECT_EQ(child->GetRect(), TRect()) << "a relative width in a parent without width";
}

TEST_F(Layout, SecondPassOnlyFillsWhatIsStillZero) {
  Style("{ name = 'w', x = 10, y = 20, w = 30, h = 40 }");
  mWindow->Init(*mStyle);
  EXPECT_STREQ(mWindow->GetName().CStr(), "w");
  // The rectangle from Init already has a position and a size, so none of these four values is
  // taken over.
  Style("{ x = 99, y = 99, w = 1, h = 1 }");
  mWindow->PostCreate(*mStyle);
  EXPECT_EQ(mWindow->GetRect(), TRect(10, 20, 40, 60));
}

// Dispatch: focus step, modal press-any-key, sibling bubbling with coordinates.
class Dispatch : public ManagerFixture {};

TEST_F(Dispatch, UnhandledEventsBubbleToSiblingsBehindAndThenTheParent) {
  // The last argument is a bit mask of the event kinds the window takes. Only the back window
  // takes the press, so the other two log it and pass it on, and the bubbling ends here.
  auto* back = new TRecWindow("back", TRect(0, 0, 100, 80), 1u << kEventLeftDown);
  auto* panel = new TRecWindow("panel", TRect(10, 10, 60, 60));
  auto* front = new TRecWindow("front", TRect(5, 5, 20, 20));
  mRoot->AddChild(back, false);
  mRoot->AddChild(panel, false);
  panel->AddChild(front, false);
  // (16, 16) on screen: front (point 1,1), then panel (6,6) whose sibling behind is back (16,16).
  EXPECT_EQ(Handle(Ev(kEventLeftDown, 16, 16)),
            (std::vector<std::string>{"front:down 1,1", "panel:down 6,6", "back:down 16,16"}));
}

TEST_F(Dispatch, UnhandledInputReachingAModalPostsPressAnyKey) {
  Handle(Ev(kEventLeftUp, 50, 50));
  Handle(Ev(kEventKeyDown, 0, 0, 'q'));
  ASSERT_EQ(mManager->GetQueue().size(), 0u) << "processed after each event";
  auto* taker = new TRecWindow("taker", TRect(0, 0, 1, 1));
  // mTakes makes the window accept messages, not events. The key therefore still goes unhandled up
  // to the modal, whose message then arrives at the focus window. The release at (50, 50) misses
  // the 1 by 1 window and reaches it as a message alone.
  taker->mTakes = true;
  mRoot->AddChild(taker, false);
  mRoot->SetFocusWindow(taker);
  EXPECT_EQ(Handle(Ev(kEventKeyDown, 0, 0, 'q')),
            (std::vector<std::string>{"taker:key 113,0", "taker:msg 4 raw:q"}));
  EXPECT_EQ(Handle(Ev(kEventLeftUp, 50, 50)), (std::vector<std::string>{"taker:msg 4 mouse:up"}));
}

// Drawing a three-level tree on the recording device.
class DrawTree : public RendererFixture {};

TEST_F(DrawTree, DrawsBackToFrontWithViewportAndClip) {
  EventLog().clear();
  TModalWindow root;
  root.SetSize(64, 48);
  auto* a = new TRecWindow("a", TRect(4, 4, 40, 40));
  auto* b = new TRecWindow("b", TRect(30, 10, 80, 20));
  // Starts above its parent and ends to the right of it. On screen that is 24,2,64,12: the
  // viewport keeps this full rectangle, while the clip is cut to the parent's, giving 24,4,40,12.
  auto* leaf = new TRecWindow("leaf", TRect(20, -2, 60, 8));
  auto* hidden = new TRecWindow("hidden", TRect(0, 0, 5, 5));
  auto* modalChild = new TModalWindow();
  root.AddChild(a, false);
  root.AddChild(b, false);
  a->AddChild(leaf, false);
  a->AddChild(hidden, false);
  // Clears the shown flag along with the other public bits. The child added next is itself shown,
  // so its absence from the log proves that drawing skips the whole hidden subtree.
  hidden->SetFlags(0);
  hidden->AddChild(new TRecWindow("under-hidden", TRect(0, 0, 5, 5)), false);
  root.AddChild(modalChild, false);
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  EXPECT_TRUE(root.DrawTree(0));
  mRenderer->EndDraw(false);
  // The window added first lies at the back and is drawn first, and its children are drawn before
  // its next sibling. The last window reaches to 80, but its clip ends at the root's width of 64.
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"a:draw 4,4,40,40 4,4,40,40",
                                                  "leaf:draw 24,2,64,12 24,4,40,12",
                                                  "b:draw 30,10,80,20 30,10,64,20"}));
  EXPECT_EQ(mRenderer->GetClipRect(), TRect(0, 0, kW, kH)) << "clip stack restored";
}

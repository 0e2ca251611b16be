// ctest-labels: unit widgets
// Buttons and layered windows, the image window and the slider.

#include <algorithm>
#include <cmath>

#include "core/audio/sound.h"
#include "core/audio/sounddevices.h"
#include "core/audio/soundmanager.h"
#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/platform/testseams.h"
#include "core/render/asset.h"
#include "core/script/script.h"
#include "core/ui/button.h"
#include "core/ui/image.h"
#include "core/ui/slider.h"
#include "tests/core/render/render_test_util.h"
#include "tests/core/ui/ui_test_util.h"

namespace {

// The manager fixture on the recording renderer, so textures can be made.
class Widgets : public ManagerOn<RendererFixture> {
 protected:
  void SetUp() override {
    ManagerOn::SetUp();
    AddRoot();
  }
  // The manager goes first, while the textures and the base fixture still exist. The
  // "fixbuttonmask" setting is not part of the fixture, so it is emptied here to keep the mask
  // test's last value from reaching later tests.
  void TearDown() override {
    mManager.reset();
    mTextures.clear();
    SetConfig("fixbuttonmask", "");
    ManagerOn::TearDown();
  }
  void Handle(const TEvent& e) { mManager->HandleEvent(e); }
  // Lists the waiting messages without processing them, each as "kind text target", with "-" for a
  // message without a target. A press of button "ok" inside window "panel" reads "3 ok panel".
  std::vector<std::string> Queue() {
    std::vector<std::string> out;
    for (TMessage* m : mManager->GetQueue())
      out.push_back(std::to_string(m->GetKind()) + " " + m->GetText().CStr() + " " +
                    (m->GetTarget() ? m->GetTarget()->GetName().CStr() : "-"));
    return out;
  }
  // A style over a table made by a script (the script lives as long as the fixture).
  TWindowStyle& Style(const std::string& table) { return mStyles.Make(table); }
  // A blank texture of the size, registered under a name so TTexture::Get finds it.
  std::shared_ptr<TTexture> Named(const char* name, int w, int h) {
    // The key is built with the three flags false, and a lookup with other flags would make
    // another key. The vector holds a reference of its own, so the texture lives until the vector
    // is cleared.
    std::shared_ptr<TTexture> t = MakeTexture(w, h, 0);
    mAssets.Register(TTexture::MakeTextureKey(name, false, false, false), t);
    mTextures.push_back(t);
    return t;
  }
  // Sets the button up through its setters and leaves Init to the caller, so without that call it
  // has no images, sounds or style.
  TButton* AddButton(const char* name, TRect rect, int type = TButton::kPush) {
    auto* b = new TButton();
    b->SetName(name);
    b->SetType(type);
    b->SetPosition(rect.left, rect.top);
    b->SetSize(rect.Width(), rect.Height());
    mRoot->AddChild(b, true);
    return b;
  }

  TStyleMaker mStyles;
  TAssetManager mAssets;
  std::vector<std::shared_ptr<TTexture>> mTextures;
};

}  // namespace

// Layer -1 stands for all layers: a child added while it is selected joins each one. Here "a" is
// in layer 0, "b" in layer 1 and "all" in both. Selecting -1 shows the windows of layer 0, which
// is why "a" is visible and "b" hidden before layer 1 is selected.
TEST_F(Widgets, LayeredWindowShowsOneLayerAndRefusesBadNumbers) {
  TLayeredWindow layered(2);
  auto* a = new TRecWindow("a");
  auto* b = new TRecWindow("b");
  auto* all = new TRecWindow("all");
  layered.AddChild(a, false);
  layered.SelectLayer(1);
  layered.AddChild(b, false);
  layered.SelectLayer(-1);
  layered.AddChild(all, false);
  EXPECT_TRUE(a->HasFlag(kWindowShown));
  EXPECT_FALSE(b->HasFlag(kWindowShown));
  layered.SelectLayer(1);
  EXPECT_FALSE(a->HasFlag(kWindowShown));
  EXPECT_TRUE(b->HasFlag(kWindowShown));
  EXPECT_TRUE(all->HasFlag(kWindowShown));
  TLogCapture log;
  // With two layers the valid numbers are -1, 0 and 1. Both calls are just past an end: each logs
  // one line and leaves layer 1 current.
  layered.SelectLayer(2);
  layered.SelectLayer(-2);
  EXPECT_EQ(layered.GetCurrentLayer(), 1);
  EXPECT_EQ(log.Lines().size(), 2u);
  // Removal has to clear the window from all layers, not just the current one, or layer 0 would
  // keep a dangling pointer after the delete below.
  layered.RemoveChild(all);
  EXPECT_TRUE(std::find(layered.GetLayer(0).begin(), layered.GetLayer(0).end(), all) == layered.GetLayer(0).end());
  delete all;
}

// State 0 is the normal look, 1 pressed and 2 hover. A button that is off uses the state as its
// layer. One that is on uses layer 1 for normal, 0 for pressed and 3 for hover, so pressing a
// toggle previews the look it is about to switch to.
TEST_F(Widgets, StateSelectsTheLayer) {
  struct Case {
    int type;
    bool on;
    int state;
    int layer;
  } cases[] = {
      {TButton::kPush, false, 0, 0},   {TButton::kPush, false, 1, 1},   {TButton::kPush, false, 2, 2},
      {TButton::kToggle, false, 0, 0}, {TButton::kToggle, true, 0, 1},  {TButton::kToggle, false, 1, 1},
      {TButton::kToggle, true, 1, 0},  {TButton::kToggle, false, 2, 2}, {TButton::kToggle, true, 2, 3},
      {TButton::kRadio, true, 2, 3},   {TButton::kRadio, false, 1, 1},
  };
  for (const Case& c : cases) {
    TButton* b = AddButton("b", TRect(0, 0, 10, 10), c.type);
    if (c.on) b->SetOptions(TButton::kToggleOn);
    // Passing through the hover state first makes a following state 0 or 1 a real change, so the
    // layer checked is the one that state selected.
    b->SetState(2);
    b->SetState(c.state);
    EXPECT_EQ(b->GetCurrentLayer(), c.layer) << c.type << " " << c.on << " " << c.state;
    int before = b->GetCurrentLayer();
    b->SetState(3);
    EXPECT_EQ(b->GetCurrentLayer(), before) << "state 3 keeps the layer";
  }
}

// The buttons start with an empty rectangle so that Init can fit them to their image. A single
// image serves normal, pressed and hover alike, so the shown child must be "image0" in all three
// states.
TEST_F(Widgets, GraphicsFillLayersAndAPushButtonWithOneImageShowsItInEveryState) {
  Named("up", 30, 12);
  Named("down", 30, 12);
  TButton* b = AddButton("b", TRect());
  b->Init(Style("{ graphics = { 'up' } }"));
  EXPECT_EQ(b->GetRect(), TRect(0, 0, 30, 12)) << "fitted to the image";
  for (int state : {0, 1, 2}) {
    b->SetState(state);
    TWindow* shown = nullptr;
    for (TWindow* c : b->GetChildren())
      if (c->HasFlag(kWindowShown)) shown = c;
    ASSERT_NE(shown, nullptr) << state;
    EXPECT_STREQ(shown->GetName().CStr(), "image0");
  }
  TButton* t = AddButton("t", TRect());
  // Scale 2 turns the 30 x 12 image into a 60 x 24 button. The empty third entry makes no window
  // of its own: layer 2 lists the same window as layer 1.
  t->Init(Style("{ type = 1, graphics = { 'up', 'down', '', 'up' }, scale = 2 }"));
  EXPECT_EQ(t->GetRect(), TRect(0, 0, 60, 24));
  EXPECT_EQ(t->GetLayer(2).size(), 1u);
  EXPECT_EQ(t->GetLayer(2)[0], t->GetLayer(1)[0]) << "an empty entry lists the previous image";
}

// HandleEvent takes screen positions, while the button's own mouse methods take positions inside
// the button. At (10, 10) with size 20 x 10, screen (15, 15) is the button's {5, 5}, and {50, 50}
// lies outside it.
TEST_F(Widgets, ClickSendsThePressWithNameAndTargetAndAReleaseOutsideSendsNone) {
  auto* panel = new TRecWindow("panel", TRect(0, 0, 60, 40));
  mRoot->AddChild(panel, false);
  auto* b = new TButton();
  b->SetName("ok");
  b->SetPosition(10, 10);
  b->SetSize(20, 10);
  panel->AddChild(b, true);
  // Empties the queue of whatever the setup posted, so that the exact comparison below sees the
  // press alone.
  mManager->ProcessMessages();
  Handle(Ev(kEventMouseMove, 15, 15));
  EXPECT_EQ(b->GetState(), 2);
  Handle(Ev(kEventLeftDown, 15, 15));
  EXPECT_EQ(b->GetState(), 1);
  EXPECT_TRUE(mManager->IsMouseOver(b));
  mManager->SetHost(&mHost);
  // Read the queue before it is processed: post through a manager on a paused processing step.
  b->OnMouseUp({5, 5});
  EXPECT_EQ(Queue(), (std::vector<std::string>{"3 ok panel"}));
  mManager->ProcessMessages();
  EXPECT_EQ(b->GetState(), 2);
  Handle(Ev(kEventLeftDown, 15, 15));
  b->OnMouseUp({50, 50});
  EXPECT_TRUE(Queue().empty()) << "released outside";
  EXPECT_EQ(b->GetState(), 0);
  EXPECT_FALSE(mManager->IsMouseOver(b));
}

// Here both halves of the click go through HandleEvent, which also delivers the queued message:
// the panel has logged it by the time the call returns, with no ProcessMessages in between.
TEST_F(Widgets, ReleaseThroughTheEventPathReachesThePanel) {
  auto* panel = new TRecWindow("panel", TRect(0, 0, 60, 40));
  panel->mTakes = true;
  mRoot->AddChild(panel, false);
  auto* b = new TButton();
  b->SetName("ok");
  b->SetPosition(10, 10);
  b->SetSize(20, 10);
  panel->AddChild(b, true);
  EventLog().clear();
  Handle(Ev(kEventLeftDown, 15, 15));
  Handle(Ev(kEventLeftUp, 200, 200));
  EXPECT_TRUE(EventLog().empty()) << "a release outside presses nothing";
  Handle(Ev(kEventLeftDown, 15, 15));
  Handle(Ev(kEventLeftUp, 16, 16));
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"panel:msg 3 ok"}));
}

TEST_F(Widgets, ToggleAndRadioGroups) {
  TButton* t = AddButton("t", TRect(0, 0, 5, 5), TButton::kToggle);
  t->Press();
  EXPECT_TRUE(t->IsToggleOn());
  EXPECT_EQ(t->GetCurrentLayer(), 1);
  t->Press();
  EXPECT_FALSE(t->IsToggleOn());
  EXPECT_EQ(t->GetCurrentLayer(), 0);

  // Creation order: r1 (group start), r2, r3, r4 (group start), r5.
  std::vector<TButton*> r;
  for (int i = 1; i <= 5; ++i) {
    r.push_back(AddButton(("r" + std::to_string(i)).c_str(), TRect(0, 0, 5, 5), TButton::kRadio));
    if (i == 1 || i == 4) r.back()->AddClassFlags(kWindowBeginGroup);
  }
  // SetOptions sets the flag on one button without switching its group, so all five can be on at
  // once. That lets the presses below show exactly which neighbours they turn off.
  for (TButton* b : r) b->SetOptions(TButton::kToggleOn);
  // r2's group runs from r1 up to the next group start, r4. Pressing r2 turns r1 and r3 off and
  // leaves r4 and r5 on.
  r[1]->Press();
  std::vector<bool> on;
  for (TButton* b : r) on.push_back(b->IsToggleOn());
  EXPECT_EQ(on, (std::vector<bool>{false, true, false, true, true}));
  // r5 is already on, yet setting it on again still switches its group and turns r4 off. The first
  // group keeps its state.
  r[4]->SetToggleState(true);
  on.clear();
  for (TButton* b : r) on.push_back(b->IsToggleOn());
  EXPECT_EQ(on, (std::vector<bool>{false, true, false, false, true}));
}

// Neither button carries kWindowBeginGroup, so there is no group to switch and both end up on.
TEST_F(Widgets, RadioWithoutGroupStartSwitchesNothingElse) {
  TButton* a = AddButton("a", TRect(0, 0, 5, 5), TButton::kRadio);
  TButton* b = AddButton("b", TRect(0, 0, 5, 5), TButton::kRadio);
  a->SetOptions(TButton::kToggleOn);
  b->SetToggleState(true);
  EXPECT_TRUE(a->IsToggleOn());
}

// The threshold is not on the sum of the channels: (19,19,19) adds up to 57 and misses, while
// (20,0,0) hits. The one hit pixel at (2, 0) also shows which mask pixel a button point is mapped
// to.
TEST_F(Widgets, MaskThresholdAndMapping) {
  // A 4 x 2 mask on an 8 x 4 button. Row 0: (19,19,19), then (20,0,0) at (2, 0); row 1 dark.
  uint32_t mask[8] = {0xFF131313, 0xFF131313, 0xFF140000, 0, 0, 0, 0, 0};
  TButton* b = AddButton("b", TRect(0, 0, 8, 4));
  b->SetHitMask(mask, 4, 2);
  struct {
    bool fix;
    TPoint p;
    bool missed;
  } cases[] = {
      {true, {4, 0}, false},  {true, {5, 1}, false}, {true, {1, 0}, true},  {true, {0, 0}, true},
      {true, {8, 0}, true},   {false, {1, 0}, false}, {false, {4, 0}, true}, {false, {0, 0}, true},
  };
  // With the setting on, positions are halved to reach the mask: {5, 1} lands on (2, 0) and hits,
  // {8, 0} lands on column 4, past the edge, and misses. With it off, the expected values fit
  // doubling instead: x 1 reaches column 2 and hits, x 4 reaches column 8 and misses.
  for (auto& c : cases) {
    SetConfig("fixbuttonmask", c.fix ? "1" : "");
    EXPECT_EQ(b->IsMissed(c.p), c.missed) << c.fix << " " << c.p.x << "," << c.p.y;
  }
  // A missed point also ends the hover.
  b->SetState(2);
  // Called for its side effect, so the result is dropped. {0, 0} misses under both mappings, so
  // the setting left by the last case does not matter.
  b->IsMissed({0, 0});
  EXPECT_EQ(b->GetState(), 0);
}

// The order of the two messages matters: the close (kind 1, carrying the modal's id and no target)
// is queued before the press (kind 3, aimed at the modal). After both are processed the root is
// the top modal again.
TEST_F(Widgets, CloseButtonPostsCloseBeforeItsPress) {
  auto* modal = new TModalWindow();
  mManager->PushModal(modal);
  auto* b = new TButton();
  b->SetName("done");
  modal->AddChild(b, true);
  TWindowStyle& style = Style("{ name = 'done', close = true }");
  b->Init(style);
  mManager->ProcessMessages();
  EXPECT_TRUE(b->Press());
  EXPECT_EQ(Queue(), (std::vector<std::string>{"1 " + std::string(modal->GetIdString().CStr()) + " -",
                                               "3 done " + std::string(modal->GetName().CStr())}));
  mManager->ProcessMessages();
  EXPECT_EQ(mManager->GetTopModal(), mRoot);
}

// Stop doubles as the probe: it returns true if the sound was playing and silences it, so each
// check also resets the sound for the next step.
TEST_F(Widgets, SoundsPlayOnlyWhenEnabled) {
  // One second of silence: 44100 frames of 4 bytes, which is two channels of 16 bits. It is long
  // enough for a started sound to be still playing when the test stops it.
  struct TSilence : TSoundDataSource {
    uint32_t Read(void* d, uint32_t pos, uint32_t n) override {
      // Must come before the subtraction below, which is unsigned and would wrap to a huge count
      // for a position past the end.
      if (pos >= 44100 * 4) return 0;
      n = std::min<uint32_t>(n, 44100 * 4 - pos);
      std::fill_n(static_cast<uint8_t*>(d), n, uint8_t{0});
      return n;
    }
    uint64_t GetTotalBytes() override { return 44100 * 4; }
    int GetRate() override { return 44100; }
    int GetChannels() override { return 2; }
    double GetSeconds() override { return 1; }
  };
  struct TBuilder : TSoundDataSourceBuilder {
    std::shared_ptr<TSoundDataSource> Build(const TString&, bool) override { return std::make_shared<TSilence>(); }
  } builder;
  TTestSeamsScope seams;
  seams->soundDevice = TSoundDeviceFactory([](std::unique_ptr<TSoundDevice>& d) {
    d = CreateNullSoundDevice();
    return TSndResult(DS_OK);
  });
  // The registry is given the address of a local object, so it is cleared again before the test
  // returns.
  TSoundDataSourceBuilder::Register("snd", &builder);
  {
    // The inner block ends the sounds and then their manager before the registry is cleared.
    TSoundManager sounds;
    ASSERT_TRUE(sounds.Init());
    TButton* b = AddButton("b", TRect(0, 0, 10, 10));
    b->Init(Style("{ sound = 'click.snd', rolloversound = 'over.snd' }"));
    // The same name and arguments are meant to give the very sound the button plays; a separate
    // copy would never report that it was playing.
    std::shared_ptr<TSound> click = TSound::Get("click.snd", true, 0);
    std::shared_ptr<TSound> over = TSound::Get("over.snd", true, 0);
    b->OnMouseMove({1, 1});
    EXPECT_TRUE(over->Stop()) << "roll-over sound on hover";
    EXPECT_FALSE(click->Stop());
    b->OnMouseDown({1, 1});
    EXPECT_FALSE(click->Stop()) << "no sound for the pressed look";
    b->OnMouseUp({1, 1});
    // One release starts two sounds: the press sound, and the roll-over sound because the button
    // returns from pressed to hover.
    EXPECT_TRUE(click->Stop()) << "press sound";
    EXPECT_TRUE(over->Stop()) << "back to the hover look after the release";
    b->OnMouseLeave();
    // The methods are called directly, past any hit test, so the silence comes from the button
    // checking its own shown flag.
    b->SetFlags(b->GetFlags() & ~kWindowShown);
    b->OnMouseMove({1, 1});
    b->Press();
    EXPECT_FALSE(over->Stop());
    EXPECT_FALSE(click->Stop()) << "a hidden button is silent";
    // Enter on a default button presses without the sound.
    b->SetFlags(b->GetFlags() | kWindowShown);
    b->SetOptions(TButton::kDefault);
    mRoot->OnChar(13);
    EXPECT_FALSE(click->Stop());
  }
  TSoundDataSourceBuilder::ClearRegistry();
}

// Turning swaps the sides, 150 x 60 to 60 x 150, but just when the value changes. The manual 5 x 5
// size therefore survives a second SetRotate(true), until a new texture sets the size afresh.
TEST_F(Widgets, ImageSizeTurnOpacityAndAutoScale) {
  std::shared_ptr<TTexture> pic = MakeTexture(100, 40, 0);
  TImage image(true);
  EXPECT_TRUE(image.HasFlag(kWindowTargetPass));
  EXPECT_TRUE(image.HasFlag(kWindowOpaque));
  image.SetTexture(pic, 1.5f);
  EXPECT_EQ(image.GetRect(), TRect(0, 0, 150, 60));
  image.SetRotate(true);
  EXPECT_EQ(image.GetRect(), TRect(0, 0, 60, 150));
  image.SetSize(5, 5);
  image.SetRotate(true);
  EXPECT_EQ(image.GetRect(), TRect(0, 0, 5, 5)) << "same value: no resize";
  image.SetTexture(MakeTexture(3, 3, 0), 0.5f);
  EXPECT_EQ(image.GetRect(), TRect(0, 0, 2, 2)) << "1.5 rounds half up";

  // An image counts as opaque when its alpha is 1 and its texture has no alpha channel; failing
  // either one clears the flag.
  struct {
    float alpha;
    bool alphaTexture;
    bool opaque;
  } opacity[] = {{1.0f, false, true}, {1.0f, true, false}, {0.5f, false, false}};
  for (auto& c : opacity) {
    TImage i(false);
    i.SetTexture(MakeTexture(4, 4, c.alphaTexture ? TTexture::kAlpha : 0), 1);
    i.SetAlpha(c.alpha);
    EXPECT_EQ(i.HasFlag(kWindowOpaque), c.opaque) << c.alpha << " " << c.alphaTexture;
  }

  // Without a platform the display is 1024 x 768.
  struct {
    int w, h;
    const char* style;
    float scale;
  } autoscale[] = {{640, 480, "{ image = 'a', autoscale = true }", 1.6f},
                   {800, 1000, "{ image = 'a', autoscale = true }", 1.28f},
                   {640, 480, "{ image = 'a', autoscale = true, scale = 2 }", 2.0f},
                   {640, 480, "{ image = 'a' }", 1.0f}};
  for (auto& c : autoscale) {
    // The previous case's texture must leave both the asset manager and the vector, so that the
    // name "a" finds the one with this case's size.
    mAssets.Remove(TTexture::MakeTextureKey("a", false, false, false));
    mTextures.clear();
    Named("a", c.w, c.h);
    TImage i(true);
    mRoot->AddChild(&i, false);
    i.Init(Style(c.style));
    EXPECT_FLOAT_EQ(i.GetScale(), c.scale) << c.style;
    // The image is on the stack, so the root has to let go of it before the loop body ends.
    mRoot->RemoveChild(&i);
  }
  TImage none(true);
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  // Clearing after BeginDraw drops the calls the frame start made, so the list holds the image's
  // own draws.
  mDevice->ClearCalls();
  none.Draw();
  EXPECT_TRUE(mDevice->Draws().empty()) << "no texture: nothing drawn";
  mRenderer->EndDraw(false);
}

TEST_F(Widgets, ImageDrawsItsTextureAtTheOriginWithItsSpec) {
  TImage image(true);
  image.SetTexture(MakeTexture(8, 4, 0), 2.0f);
  image.SetFlipFlags(1);
  image.SetAlpha(0.5f);
  mRoot->AddChild(&image, false);
  image.SetPosition(10, 6);
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  mDevice->ClearCalls();
  image.DrawTree(0);
  mRenderer->EndDraw(false);
  ASSERT_EQ(mDevice->Draws().size(), 1u);
  const TRecordedDraw& d = mDevice->Draws()[0];
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const TDevVertex& v : d.vertices) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y);
    maxY = std::max(maxY, v.y);
    // Half of 255 is 127.5, and the fraction is cut.
    EXPECT_EQ(v.diffuse >> 24, 127u) << "alpha 0.5";
  }
  // 8 x 4 at scale 2 from the window's origin (the viewport is the window's screen rect).
  EXPECT_FLOAT_EQ(minX, 0);
  // The window's position (10, 6) does not show up in the vertices: the corners run from (0, 0) to
  // 8 x 2 = 16 and 4 x 2 = 8.
  EXPECT_FLOAT_EQ(maxX, 16);
  EXPECT_FLOAT_EQ(minY, 0);
  EXPECT_FLOAT_EQ(maxY, 8);
  mRoot->RemoveChild(&image);
}

class Sliders : public Widgets {
 protected:
  // The slider joins the root before Init, so the style is applied to a window that already has a
  // parent.
  TSlider* Make(const char* style) {
    auto* s = new TSlider();
    mRoot->AddChild(s, true);
    s->Init(Style(style));
    return s;
  }
  void Messages(std::vector<std::string>& out) {
    out = EventLog();
    EventLog().clear();
  }
};

// "hslider" decides the direction if given, otherwise the longer side does. The thumb's left edge
// is the value times the free length, 200 - 20 = 180, so 0.5 gives 90. Values are clamped to 0 to
// 1, and NaN becomes 0.
TEST_F(Sliders, OrientationClampAndThumb) {
  Named("thumb", 20, 10);
  TSlider* h = Make("{ name = 's', w = 200, h = 20, sliderimage = 'thumb' }");
  EXPECT_TRUE(h->IsHorizontal());
  TSlider* v = Make("{ w = 200, h = 20, hslider = 0 }");
  EXPECT_FALSE(v->IsHorizontal()) << "hslider 0 wins over the sizes";
  TSlider* v2 = Make("{ w = 20, h = 200 }");
  EXPECT_FALSE(v2->IsHorizontal());
  struct {
    float in, value;
    int thumbX;
  } cases[] = {{1.7f, 1, 180}, {-0.2f, 0, 0}, {0.5f, 0.5f, 90}, {NAN, 0, 0}};
  for (auto& c : cases) {
    h->SetValue(c.in, true);
    EXPECT_FLOAT_EQ(h->GetValue(), c.value) << c.in;
    EXPECT_EQ(h->GetThumb()->GetRect().left, c.thumbX) << c.in;
  }
}

// The thickness comes from the images and replaces the style's width of 20. The first slider has a
// rail 12 wide at scale 2, which makes 24. In the second, |-20| + 8 = 28 is larger than the rail's
// 12 and wins.
TEST_F(Sliders, ThicknessFromRailsAndThumb) {
  Named("rail", 12, 16);
  Named("thumb", 8, 8);
  TSlider* s = Make("{ w = 20, h = 200, railtop = 'rail', scale = 2 }");
  EXPECT_EQ(s->GetThickness(), 24);
  EXPECT_EQ(s->Width(), 24);
  TSlider* t = Make("{ w = 20, h = 200, railtop = 'rail', sliderimage = 'thumb', yoffset = -20 }");
  EXPECT_EQ(t->GetThickness(), 28) << "|yoffset| + thumb width";
}

TEST_F(Sliders, DragSequenceSendsItsMessages) {
  Named("thumb", 20, 10);
  auto* panel = new TRecWindow("panel", TRect(0, 0, 300, 100));
  mRoot->AddChild(panel, false);
  auto* s = new TSlider();
  panel->AddChild(s, true);
  TWindowStyle& style = Style("{ name = 'vol', x = 10, y = 10, w = 200, h = 20, sliderimage = 'thumb', value = 0.25 }");
  EventLog().clear();
  s->Init(style);
  EXPECT_TRUE(EventLog().empty()) << "the style's value is applied silently";
  // A quarter of the thumb's free length: 0.25 x (200 - 20) = 45.
  EXPECT_EQ(s->GetThumb()->GetRect().left, 45);
  // Press on the thumb (screen 10 + 50, 10 + 5), drag to 150 and beyond, release outside.
  Handle(Ev(kEventLeftDown, 60, 15));
  EXPECT_TRUE(s->IsDragging());
  Handle(Ev(kEventMouseMove, 160, 15));
  // The pointer moved 100 pixels since the press. A drag counts against the whole length of 200,
  // not the thumb's 180, so the value rises by 0.5 from 0.25.
  EXPECT_FLOAT_EQ(s->GetValue(), 0.75f);
  Handle(Ev(kEventMouseMove, 290, 90));
  EXPECT_FLOAT_EQ(s->GetValue(), 1.0f);
  Handle(Ev(kEventLeftUp, 290, 90));
  EXPECT_FALSE(s->IsDragging());
  EXPECT_FALSE(mManager->IsMouseOver(s));
  // Kind 9 is sent for each of the two moves and kind 10 once, on release. The release reaches the
  // slider although the pointer is far outside it.
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"panel:msg 9 vol", "panel:msg 9 vol", "panel:msg 10 vol"}));
  // Presses on the rail before and after the thumb (back at 45 .. 65, screen 55 .. 75).
  s->SetValue(0.25f, true);
  EventLog().clear();
  // Screen x 20 is before the thumb and sends kind 11; x 100 is after it and sends kind 12.
  Handle(Ev(kEventLeftDown, 20, 15));
  Handle(Ev(kEventLeftDown, 100, 15));
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"panel:msg 11 vol", "panel:msg 12 vol"}));
  EXPECT_FLOAT_EQ(s->GetValue(), 0.25f) << "page presses leave the value to the parent";
}

// A drag divides by the slider's length, so a length of 0 needs its own path: the move is still
// taken, but the value stays at 0.5 and no message goes out. The press has to be accepted first,
// or the move would not be part of a drag.
TEST_F(Sliders, ZeroLengthRailKeepsItsValueAndSendsNothing) {
  Named("thumb", 20, 10);
  auto* panel = new TRecWindow("panel", TRect(0, 0, 300, 100));
  mRoot->AddChild(panel, false);
  auto* s = new TSlider();
  panel->AddChild(s, true);
  s->Init(Style("{ name = 'z', hslider = 1, sliderimage = 'thumb', value = 0.5 }"));
  s->SetSize(0, s->Height());
  ASSERT_TRUE(s->OnMouseDown({1, 1}));
  EventLog().clear();
  EXPECT_TRUE(s->OnMouseMove({5, 1}));
  EXPECT_FLOAT_EQ(s->GetValue(), 0.5f);
  EXPECT_TRUE(EventLog().empty());
}

// The return value is the height a piece takes up, which gives the start of the next one. The
// stretched middle fills what the two ends leave: 200 - 16 - 16 = 168, from y 16 to 184, where the
// bottom piece begins.
TEST_F(Sliders, RailPiecesStretchTheMiddle) {
  std::shared_ptr<TTexture> top = Named("top", 12, 16);
  std::shared_ptr<TTexture> mid = Named("mid", 12, 4);
  Named("bot", 12, 16);
  TSlider* s = Make("{ w = 20, h = 200, railtop = 'top', railmid = 'mid', railbot = 'bot' }");
  TDxVertex v[6];
  EXPECT_EQ(s->BuildRailPiece(top.get(), 0, false, v), 16);
  EXPECT_EQ(s->BuildRailPiece(mid.get(), 16, true, v), 168);
  float minY = 1e9f, maxY = -1e9f, minX = 1e9f, maxX = -1e9f;
  for (const TDxVertex& x : v) {
    minY = std::min(minY, x.y);
    maxY = std::max(maxY, x.y);
    minX = std::min(minX, x.x);
    maxX = std::max(maxX, x.x);
  }
  EXPECT_EQ(minY, 16);
  EXPECT_EQ(maxY, 184);
  EXPECT_EQ(minX, 0) << "12 wide in a 12-thick slider";
  EXPECT_EQ(maxX, 12);
  // At height 20 the two ends alone need 32, so the middle would come out at -12 and is held at 0.
  s->SetSize(s->Width(), 20);
  EXPECT_EQ(s->BuildRailPiece(mid.get(), 16, true, v), 0) << "never negative";
}

// An action may take its own button out of the window tree. Press is still running on that button,
// so the action hands it to DeleteLater instead of deleting it at once.
TEST_F(Widgets, NativeActionThatTakesTheButtonOffScreenEndsThePress) {
  struct TDetach : TButton::Action {
    void Run(TButton* button) override {
      EventLog().push_back("run " + std::string(button->GetName().CStr()));
      button->GetParent()->RemoveChild(button);
      GetWindowManager()->DeleteLater(button);
    }
  };
  struct TStay : TButton::Action {
    void Run(TButton*) override { EventLog().push_back("stay"); }
  };
  TButton* b = AddButton("gone", TRect(0, 0, 5, 5));
  b->SetAction(new TDetach());
  mManager->ProcessMessages();
  EventLog().clear();
  // The action runs before the press message is posted. With the button detached, Press returns
  // false and posts nothing.
  EXPECT_FALSE(b->Press());
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"run gone"}));
  EXPECT_TRUE(Queue().empty()) << "the press message is dropped without send-to-parent";
  // The counterpart: an action that leaves the button in place lets Press succeed and post its
  // usual message to the parent.
  TButton* s = AddButton("stays", TRect(0, 0, 5, 5));
  s->SetAction(new TStay());
  EXPECT_TRUE(s->Press());
  EXPECT_EQ(Queue(), (std::vector<std::string>{"3 stays root"}));
}

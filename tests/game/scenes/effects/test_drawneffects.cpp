// ctest-labels: unit effects
// The effects that only draw or move their container: alpha pulse, frame animation, boat,
// curtains, keyhole and switch, each against values worked out by hand from the step count.
#include <gtest/gtest.h>

#include <cmath>

#include "game/scenes/effects/curtains.h"
#include "game/scenes/effects/switch.h"
#include "tests/game/scenes/effects/effect_fixture.h"

namespace {

using effecttest::EffectTest;
using effecttest::TQuad;

class DrawnEffects : public EffectTest {};

// The vertex alpha a draw of alpha a carries: truncated to a byte.
int Byte(float a) { return static_cast<int>(a * 255); }

TEST_F(DrawnEffects, AlphaPulseSwingsAroundTheMiddleOverItsPeriod) {
  AddPicture("scenefx/flash", 40, 30);
  std::shared_ptr<TSceneContainer> c = Container("xpos=\"200\" ypos=\"100\" effect=\"alpha\"");
  // Defaults 0.25 to 0.75 over 400 steps: a sine starting at the middle.
  const struct {
    uint32_t step;
    float alpha;
  } cases[] = {{0, 0.5f}, {100, 0.75f}, {200, 0.5f}, {300, 0.25f}, {400, 0.5f}, {50, 0.5f + 0.25f * 0.70710678f}};
  for (const auto& k : cases) {
    At(k.step);
    std::vector<TQuad> q = Drawn(*c);
    ASSERT_EQ(q.size(), 1u) << k.step;
    EXPECT_NEAR(q[0].alpha, Byte(k.alpha), 1) << k.step;
    EXPECT_FALSE(q[0].additive);
    // Centred on the container's position with the texture's size.
    EXPECT_EQ(q[0].left, 180);
    EXPECT_EQ(q[0].top, 85);
    EXPECT_EQ(q[0].right, 220);
    EXPECT_EQ(q[0].bottom, 115);
  }

  // The limits the other way round invert the wave.
  std::shared_ptr<TSceneContainer> inverted =
      Container("effect=\"alpha\" min_alpha=\"0.8\" max_alpha=\"0.2\" duration=\"40\" additive=\"true\"");
  const struct {
    uint32_t step;
    int alpha;
  } wave[] = {{0, Byte(0.5f)}, {10, Byte(0.2f)}, {20, Byte(0.5f)}, {30, Byte(0.8f)}};
  for (const auto& k : wave) {
    At(k.step);
    std::vector<TQuad> q = Drawn(*inverted);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].alpha, k.alpha, 1) << k.step;
    EXPECT_TRUE(q[0].additive);
    EXPECT_FALSE(mAdditiveAfter);  // alpha blending is back after the overlay
  }
}

TEST_F(DrawnEffects, AlphaPulseKeysThatAreNotTheirValuesKeepItPlain) {
  AddPicture("scenefx/flash", 40, 30);
  AddPicture("scenefx/glow", 8, 8);
  // A numeric "additive" is not "true"; a zero period reads as one step, so every step is a
  // whole wave and the overlay stays at the middle.
  std::shared_ptr<TSceneContainer> c =
      Container("effect=\"alpha\" additive=\"1\" duration=\"0\" texture=\"scenefx/glow\"");
  for (uint32_t step : {0u, 1u, 7u, 1234u}) {
    At(step);
    std::vector<TQuad> q = Drawn(*c);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FALSE(q[0].additive);
    EXPECT_NEAR(q[0].alpha, Byte(0.5f), 1) << step;
    EXPECT_EQ(q[0].right - q[0].left, 8);
  }
}

TEST_F(DrawnEffects, AnimShowsEachFrameForItsDurationInStepWithTheScene) {
  // Frames of different widths tell which one is drawn.
  AddPicture("scenefx/anim1", 20, 20);
  AddPicture("scenefx/anim2", 40, 20);
  std::shared_ptr<TSceneContainer> c = Container("xpos=\"300\" ypos=\"200\" effect=\"anim\"");
  const struct {
    uint32_t step;
    float width;
  } cases[] = {{0, 20}, {49, 20}, {50, 40}, {99, 40}, {100, 20}, {149, 20}, {150, 40}};
  for (const auto& k : cases) {
    At(k.step);
    std::vector<TQuad> q = Drawn(*c);
    ASSERT_EQ(q.size(), 1u) << k.step;
    EXPECT_EQ(q[0].right - q[0].left, k.width) << k.step;
    EXPECT_EQ((q[0].left + q[0].right) / 2, 300);
    EXPECT_EQ((q[0].top + q[0].bottom) / 2, 200);
  }

  // One name: a still picture. A list ending in ';' has an empty last frame that draws nothing.
  std::shared_ptr<TSceneContainer> still = Container("effect=\"anim\" texture=\"scenefx/anim2\" duration=\"3\"");
  std::shared_ptr<TSceneContainer> gap = Container("effect=\"anim\" texture=\"scenefx/anim1;\" duration=\"10\"");
  for (uint32_t step : {0u, 5u, 10u, 15u}) {
    At(step);
    std::vector<TQuad> q = Drawn(*still);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].right - q[0].left, 40);
    EXPECT_EQ(Drawn(*gap).size(), (step / 10) % 2 == 0 ? 1u : 0u) << step;
  }
}

TEST_F(DrawnEffects, BoatBobsTheContainerAndAllItHolds) {
  AddPicture("scenes/3/hull", 60, 40);
  std::shared_ptr<TSceneContainer> c =
      Container("xpos=\"200\" ypos=\"300\" effect=\"boat\"", "<element id=\"hull\" xpos=\"200\" ypos=\"300\" search_by=\"image\"/>");
  struct {
    uint32_t step;
    float x, y;
  } cases[] = {
      {0, 200, 300},  // the scene-file place
      // Quarter waves: 0.9 rad/s reaches pi/2 after 174.5 steps, 2.5 rad/s after 62.8 steps.
      {175, 200 + 5 * std::sin(0.9f * 1.75f), 300 + 4 * std::sin(2.5f * 1.75f)},
      {63, 200 + 5 * std::sin(0.9f * 0.63f), 300 + 4 * std::sin(2.5f * 0.63f)},
  };
  for (const auto& k : cases) {
    At(k.step);
    std::vector<TQuad> q = Drawn(*c);
    EXPECT_NEAR(Position(*c).x, k.x, 1e-3) << k.step;
    EXPECT_NEAR(Position(*c).y, k.y, 1e-3) << k.step;
    ASSERT_EQ(q.size(), 1u);  // the hull moves with it
    EXPECT_NEAR(q[0].left, k.x, 1e-3);
    EXPECT_NEAR(q[0].top, k.y, 1e-3);
  }
  EXPECT_NEAR(5 * std::sin(0.9f * 1.75f), 5, 0.01);
  EXPECT_NEAR(4 * std::sin(2.5f * 0.63f), 4, 0.01);

  // Each wave comes back after its own period: 2 pi / 0.9 s (698 steps) and 2 pi / 2.5 s (251).
  At(698);
  Drawn(*c);
  EXPECT_NEAR(Position(*c).x, 200, 0.05);
  At(251);
  Drawn(*c);
  EXPECT_NEAR(Position(*c).y, 300, 0.05);
  EXPECT_GT(std::abs(Position(*c).x - 200), 3);  // the other wave is elsewhere then

  // A stop doesn't stop it; a reset puts it back until the next drawing.
  c->SuspendEffect();
  At(175);
  Drawn(*c);
  EXPECT_NEAR(Position(*c).x, 205, 0.01);
  c->Reset();
  EXPECT_EQ(Position(*c).x, 200);
  EXPECT_EQ(Position(*c).y, 300);
}

TEST_F(DrawnEffects, CurtainsOpenAndCloseOnTheirCycleEvenDuringAStop) {
  AddPicture("scenefx/curtain_left", 100, 200);
  AddPicture("scenefx/curtain_right", 100, 200);
  std::shared_ptr<TSceneContainer> c = Container("xpos=\"50\" ypos=\"20\" effect=\"curtains\"");
  // Closed they cover 50 to 250; open each keeps a tenth at its outer edge.
  const TQuad closedLeft{50, 20, 150, 220, 255, false}, closedRight{150, 20, 250, 220, 255, false};
  const TQuad openLeft{50, 20, 60, 220, 255, false}, openRight{240, 20, 250, 220, 255, false};
  auto expect = [&](uint32_t step, const TQuad& left, const TQuad& right) {
    At(step);
    c->Update();
    std::vector<TQuad> q = Drawn(*c);
    ASSERT_EQ(q.size(), 2u) << step;
    for (int i = 0; i < 2; ++i) {
      const TQuad& want = i == 0 ? left : right;
      EXPECT_NEAR(q[i].left, want.left, 0.01) << step << " curtain " << i;
      EXPECT_NEAR(q[i].right, want.right, 0.01) << step << " curtain " << i;
      EXPECT_EQ(q[i].top, want.top);
      EXPECT_EQ(q[i].bottom, want.bottom);
      EXPECT_EQ(q[i].alpha, 255);
    }
  };
  for (uint32_t step : {0u, 200u, 400u}) expect(step, closedLeft, closedRight);
  for (uint32_t step : {100u, 300u, 500u}) expect(step, openLeft, openRight);
  // Half way to open: s = 0.55, the left curtain 55 wide.
  expect(50, {50, 20, 105, 220, 255, false}, {195, 20, 250, 220, 255, false});

  c->SuspendEffect();
  EXPECT_FALSE(c->GetEffect()->IsActive());
  expect(600, closedLeft, closedRight);
  expect(700, openLeft, openRight);
}

TEST_F(DrawnEffects, KeyholeDarkensAllButThePictureAroundThePointer) {
  AddPicture("scenefx/keyhole", 200, 300);
  std::shared_ptr<TSceneContainer> c = Container("effect=\"keyhole\"");
  SetMousePos(TPoint{512, 384});
  c->SuspendEffect();  // drawn whether active or not
  std::vector<TQuad> q = Drawn(*c);
  const int dark = Byte(0.85f);
  const TQuad expected[] = {
      {412, 234, 612, 534, dark, false},  // the picture
      {0, 0, 412, 768, dark, false},      {612, 0, 1024, 768, dark, false},
      {412, 0, 612, 234, dark, false},    {412, 534, 612, 768, dark, false},
  };
  ASSERT_EQ(q.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(q[i].left, expected[i].left) << i;
    EXPECT_EQ(q[i].top, expected[i].top) << i;
    EXPECT_EQ(q[i].right, expected[i].right) << i;
    EXPECT_EQ(q[i].bottom, expected[i].bottom) << i;
    EXPECT_NEAR(q[i].alpha, dark, 1) << i;
  }
  // The rectangles are black strips of four vertices.
  ASSERT_EQ(mDevice->Draws().size(), 5u);
  EXPECT_EQ(mDevice->Draws()[1].vertices.size(), 4u);
  EXPECT_EQ(mDevice->Draws()[1].vertices[0].diffuse & 0xFFFFFFu, 0u);
  EXPECT_EQ(mDevice->Draws()[1].type, TPrimitive::TriangleStrip);

  // Near the left edge the first rectangle turns inside out; its vertices go as they are.
  SetMousePos(TPoint{50, 100});
  Drawn(*c);
  ASSERT_EQ(mDevice->Draws().size(), 5u);
  const std::vector<TDevVertex>& v = mDevice->Draws()[1].vertices;
  EXPECT_EQ(v[0].x, 0);
  EXPECT_EQ(v[1].x, -50);
  EXPECT_EQ(v[2].x, 0);
  EXPECT_EQ(v[3].x, -50);
}

TEST_F(DrawnEffects, SwitchedContainersTakeTurnsInTheirSlots) {
  std::vector<std::shared_ptr<TSceneContainer>> slots;
  for (const char* slot : {"0", "1", "2", "3", "-1"})
    slots.push_back(Container(std::string("xpos=\"10\" ypos=\"20\" effect=\"switch\" total_slots=\"3\" duration=\"200\" "
                                          "slot=\"") + slot + "\""));
  std::shared_ptr<TSceneContainer> none = Container("xpos=\"10\" ypos=\"20\" effect=\"switch\" total_slots=\"0\"");
  auto shown = [&]() {
    std::string out;
    for (const auto& c : slots) {
      TVec2 p = Position(*c);
      bool home = p.x == 10 && p.y == 20;
      bool away = p.x == 10 + TSceneEffectSwitch::kHiddenOffset && p.y == 20 + TSceneEffectSwitch::kHiddenOffset;
      out += home ? "S" : away ? "-" : "?";
    }
    return out;
  };
  EXPECT_EQ(shown(), "S----");  // placed for step 0 when made
  std::vector<std::pair<int, std::string>> seen;
  for (int step = 0; step < 1000; ++step) {
    for (const auto& c : slots) c->Update();
    none->Update();
    if (step == 0 || step == 199 || step == 200 || step == 399 || step == 400 || step == 599 || step == 600 ||
        step == 799 || step == 800)
      seen.emplace_back(step, shown());
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{0, "S----"},
                                                            {199, "S----"},
                                                            {200, "-S---"},
                                                            {399, "-S---"},
                                                            {400, "--S--"},
                                                            {599, "--S--"},
                                                            {600, "S----"},
                                                            {799, "S----"},
                                                            {800, "-S---"}}));
  EXPECT_EQ(Position(*none).x, 10);  // no slots: where the file put it, for good
  EXPECT_EQ(Position(*none).y, 20);

  // A stop doesn't stop the turns; a reset starts the cycle again at slot 0.
  for (const auto& c : slots) c->SuspendEffect();
  for (const auto& c : slots) c->Update();  // step 1000: slot 2
  EXPECT_EQ(shown(), "--S--");
  for (const auto& c : slots) c->Reset();
  EXPECT_EQ(shown(), "S----");
  for (const auto& c : slots) c->Update();
  EXPECT_EQ(shown(), "S----");

  // A zero slot length reads as one step: the slots change every step.
  std::shared_ptr<TSceneContainer> fast = Container("effect=\"switch\" total_slots=\"2\" duration=\"0\" slot=\"1\"");
  std::string turns;
  for (int i = 0; i < 4; ++i) {
    fast->Update();
    turns += Position(*fast).x == 0 ? "S" : "-";
  }
  EXPECT_EQ(turns, "-S-S");
}

TEST_F(DrawnEffects, SuspendAndResumeKeepThePhaseOfTheSceneTime) {
  AddPicture("scenefx/flash", 10, 10);
  AddPicture("scenefx/anim1", 20, 20);
  AddPicture("scenefx/anim2", 40, 20);
  std::shared_ptr<TSceneContainer> pulse = Container("effect=\"alpha\"");
  std::shared_ptr<TSceneContainer> anim = Container("effect=\"anim\"");
  At(100);
  pulse->SuspendEffect();
  anim->SuspendEffect();
  EXPECT_TRUE(Drawn(*pulse).empty());
  EXPECT_TRUE(Drawn(*anim).empty());
  // Back on at step 350: the wave and the loop are where the scene time puts them, not where
  // they stopped nor at their start.
  At(350);
  pulse->ResumeEffect();
  anim->ResumeEffect();
  std::vector<TQuad> p = Drawn(*pulse);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NEAR(p[0].alpha, Byte(0.5f - 0.25f * 0.70710678f), 1);
  std::vector<TQuad> a = Drawn(*anim);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].right - a[0].left, 40);  // frame 7: anim2
}

}  // namespace

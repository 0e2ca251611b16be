// ctest-labels: unit effects
// The effect base: how keys are read, the time base, random numbers, the pop and switch-off fades,
// the factory, and how a container drives its effect through a distracter stop.
#include <gtest/gtest.h>

#include "game/scenes/effects/alphapulse.h"
#include "game/scenes/effects/effectkinds.h"
#include "tests/game/scenes/effects/effect_fixture.h"

namespace {

using effecttest::EffectTest;

class SceneEffect : public EffectTest {};

// Reaches the base's key readers.
class TKeyProbe : public TSceneEffect {
 public:
  // The tests call the readers through the class name and make no probe. The using lines are what
  // make the base's readers callable from here.
  TKeyProbe() : TSceneEffect(nullptr) {}
  using TSceneEffect::ReadBool;
  using TSceneEffect::ReadFloat;
  using TSceneEffect::ReadInt;
  using TSceneEffect::ReadPeriod;
  using TSceneEffect::ReadText;
  using TSceneEffect::SplitList;
};

// Copies the list into std::string so that it can be compared with a braced list of plain names.
std::vector<std::string> Names(const std::vector<TString>& list) {
  std::vector<std::string> out;
  for (const TString& s : list) out.push_back(s.CStr());
  return out;
}

TEST_F(SceneEffect, KeysKeepTheirDefaultWhenAbsentOrEmpty) {
  TXmlNode node;
  node.Parse("<c n=\"12\" e=\"\" junk=\"x7\" lead=\"7x\" f=\"0.5\" zero=\"0\" neg=\"-3\" t=\"true\" T=\"True\" one=\"1\" "
             "s=\"scenefx/a\"/>");
  // The parsed text hangs under the node that parsed it, so the keys are read from its child "c",
  // not from the node itself.
  const TXmlNode& c = *node.FindChild("c");
  EXPECT_EQ(TKeyProbe::ReadInt(c, "n", 5), 12);
  EXPECT_EQ(TKeyProbe::ReadInt(c, "absent", 5), 5);
  EXPECT_EQ(TKeyProbe::ReadInt(c, "e", 5), 5);
  EXPECT_EQ(TKeyProbe::ReadInt(c, "junk", 5), 0);  // not a number: 0, not the default
  // Reading stops at the first character that is no digit, so "7x" gives 7 while "x7" above gives
  // 0.
  EXPECT_EQ(TKeyProbe::ReadInt(c, "lead", 5), 7);
  EXPECT_FLOAT_EQ(TKeyProbe::ReadFloat(c, "f", 2), 0.5f);
  EXPECT_FLOAT_EQ(TKeyProbe::ReadFloat(c, "e", 2), 2);
  // Lengths of time: 0 would divide by zero and reads as 1; others stay as they are.
  EXPECT_EQ(TKeyProbe::ReadPeriod(c, "zero", 200), 1);
  // The junk text first reads as 0 and is then raised to 1 like a written 0. The default of 200 is
  // only for a key that is absent or empty.
  EXPECT_EQ(TKeyProbe::ReadPeriod(c, "junk", 200), 1);
  EXPECT_EQ(TKeyProbe::ReadPeriod(c, "neg", 200), -3);
  EXPECT_EQ(TKeyProbe::ReadPeriod(c, "absent", 200), 200);
  // Booleans: exactly "true".
  EXPECT_TRUE(TKeyProbe::ReadBool(c, "t", false));
  EXPECT_FALSE(TKeyProbe::ReadBool(c, "T", false));
  // The default is true here to show that a value which is present but not "true" overrides it.
  // The empty key on the next line counts as absent and keeps the default.
  EXPECT_FALSE(TKeyProbe::ReadBool(c, "one", true));
  EXPECT_TRUE(TKeyProbe::ReadBool(c, "e", true));
  EXPECT_STREQ(TKeyProbe::ReadText(c, "s", "d").CStr(), "scenefx/a");
  EXPECT_STREQ(TKeyProbe::ReadText(c, "e", "d").CStr(), "d");
}

TEST_F(SceneEffect, ListsSplitAtEverySemicolonAndKeepEmptyPieces) {
  const struct {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"a", {"a"}},
      {"a;b;c", {"a", "b", "c"}},
      {"a;", {"a", ""}},
      {";a", {"", "a"}},
      {"a;;b", {"a", "", "b"}},
      {"", {""}},
      {";", {"", ""}},
  };
  // A text with n semicolons gives n + 1 pieces, so even the empty text gives one empty name. The
  // frame animation relies on this: "scenefx/anim1;" is two frames, the second of them blank.
  for (const auto& c : cases) EXPECT_EQ(Names(TKeyProbe::SplitList(c.text)), c.names) << c.text;
}

TEST_F(SceneEffect, NowIsTheViewersStepCountAndZeroWithoutOne) {
  At(4321);
  EXPECT_EQ(TSceneEffect::Now(), 4321u);
  SetSceneHost(nullptr);
  EXPECT_EQ(TSceneEffect::Now(), 0u);
}

TEST_F(SceneEffect, RandomNumbersStayBelowTheirBound) {
  // A generator stuck at 0 would pass the bound check on every round, so at least one other value
  // must turn up as well.
  bool sawNonZero = false;
  for (int i = 0; i < 2000; ++i) {
    uint32_t r = TSceneEffect::Random(7);
    EXPECT_LT(r, 7u);
    sawNonZero |= r != 0;
  }
  EXPECT_TRUE(sawNonZero);
  EXPECT_EQ(TSceneEffect::Random(1), 0u);
  EXPECT_EQ(TSceneEffect::Random(0), 0u);  // no remainder by zero
}

TEST_F(SceneEffect, APoppedItemFadesOutOverTenSteps) {
  const struct {
    uint32_t click, now;
    float factor;
  } cases[] = {
      {0, 0, 1},      {0, 5000, 1},   // never clicked
      {100, 100, 1},  {100, 105, 0.5f}, {100, 109, 0.1f}, {100, 110, 0}, {100, 90000, 0},
      {0xFFFFFFFEu, 3, 0.5f},  // across the wrap of the step count: d = 5
  };
  // With d = now - click the factor is 1 - d / 10, held at 0 from d = 10 on: a click at 100 seen
  // at 105 gives 0.5. A click step of 0 means no click, which is why {0, 5000} stays at 1 and
  // doesn't count as long faded. The subtraction is unsigned, so a click just before the wrap
  // still gives a small d.
  for (const auto& c : cases)
    EXPECT_NEAR(TSceneEffect::PopFactor(c.click, c.now), c.factor, 1e-6) << c.click << " " << c.now;
}

TEST_F(SceneEffect, TheSwitchOffFadeFallsOverOneSecondAndComesBackOnActivation) {
  TSceneEffectFade fade;
  // A new fade counts as already active, so a first active update is not reported as a switch-on.
  EXPECT_FALSE(fade.Update(true, 50));
  EXPECT_EQ(fade.Value(), 1);
  const struct {
    bool active;
    uint32_t now;
    bool switchedOn;
    float value;
  } steps[] = {
      {false, 200, false, 1},  {false, 250, false, 0.5f}, {false, 299, false, 0.01f},
      {false, 300, false, 0},  {false, 900, false, 0},     {true, 901, true, 1},
      {true, 902, false, 1},   {false, 1000, false, 1},    {false, 1075, false, 0.25f},
  };
  // The rows run on one fade and depend on their order. The fall is timed from the first inactive
  // update, not from the last active one: it starts at 200, is at 0.5 by 250 and reaches 0 at 300,
  // 100 steps later. Update returns true only on the step that goes from off to on (901), and the
  // value is back at 1 at once. The stop at 1000 starts a new fall, 0.25 after 75 steps.
  for (const auto& s : steps) {
    EXPECT_EQ(fade.Update(s.active, s.now), s.switchedOn) << s.now;
    EXPECT_NEAR(fade.Value(), s.value, 1e-5) << s.now;
  }
  // Reset comes in the middle of a fall, at 0.25, so both the value and the remembered state have
  // to change.
  fade.Reset();
  EXPECT_EQ(fade.Value(), 1);
  EXPECT_TRUE(fade.WasActive());
}

// The scenes make only the kinds installed: the game's registration (the fixture's, as the
// program's start) installs the effects folder's fifteen, in the order the value is compared.
TEST_F(SceneEffect, EveryKindIsInstalledInTheOrderItIsCompared) {
  const std::vector<std::string> expected = {"boat",  "flash", "leaves", "signs",    "chef",   "belt",
                                             "rain",  "smoke", "anim",   "alpha",    "curtains", "switch",
                                             "flour", "keyhole", "transport"};
  // Checks both the effects folder's own table and the list currently installed, which must agree
  // in names and order.
  for (const TSceneEffectKinds* kinds : {&SceneEffectKindTable(), &SceneEffectKinds()}) {
    std::vector<std::string> names;
    for (const TSceneEffectKind& kind : *kinds) names.push_back(kind.name);
    EXPECT_EQ(names, expected);
  }
  for (const std::string& built : expected) EXPECT_NE(GetSceneEffectCreator(built.c_str()), nullptr) << built;
  // Names are compared with their case, so "Boat" finds nothing.
  EXPECT_EQ(GetSceneEffectCreator("Boat"), nullptr);

  AddPicture("scenefx/flash", 10, 10);
  // Installing replaces the whole list and adds nothing to the old one, so an empty list leaves no
  // kind that a container could make.
  InstallSceneEffectKinds({});
  EXPECT_EQ(GetSceneEffectCreator("alpha"), nullptr);
  EXPECT_EQ(Container("effect=\"alpha\"")->GetEffect(), nullptr);
  InstallSceneEffectKinds({{"alpha", nullptr}});  // a kind not built
  EXPECT_EQ(Container("effect=\"alpha\"")->GetEffect(), nullptr);
  // Only "alpha" is installed at this point. A creator can't be set for a kind that is not in the
  // list, and the call says so by returning false.
  EXPECT_FALSE(SetSceneEffectCreator("boat", MakeSceneEffect<TSceneEffectAlphaPulse>));
  // Puts the full table back, this time with a creator for "alpha", so the same container text
  // makes its effect again.
  InstallSceneEffectKinds(SceneEffectKindTable());
  EXPECT_NE(dynamic_cast<TSceneEffectAlphaPulse*>(Container("effect=\"alpha\"")->GetEffect().get()), nullptr);
}

TEST_F(SceneEffect, NoEffectValueInTheTableLeavesAnIdenticalContainer) {
  AddPicture("scenes/3/cup", 30, 20);
  const std::string children = "<element id=\"cup\" xpos=\"10\" ypos=\"5\" search_by=\"image\"/>";
  std::shared_ptr<TSceneContainer> plain = Container("xpos=\"100\" ypos=\"50\"", children);
  // At step 0 a boat would sit at its scene-file place and go unnoticed. At step 150 it would be
  // about 4.9 pixels off in x (5 * sin(1.35)).
  At(150);
  std::vector<effecttest::TQuad> expected = Drawn(*plain);
  ASSERT_EQ(expected.size(), 1u);
  // The value must match a kind as a whole: no other case, no longer word that starts like
  // "smoke", no leading space.
  for (const char* value : {"effect=\"\"", "effect=\"Boat\"", "effect=\"smoky\"", "effect=\" alpha\""}) {
    std::shared_ptr<TSceneContainer> c = Container(std::string("xpos=\"100\" ypos=\"50\" ") + value, children);
    EXPECT_EQ(c->GetEffect(), nullptr) << value;
    // Steps, a stop, a reset and a click all have to work on a container whose effect is null, and
    // leave it where the file put it.
    Steps(*c, 3);
    c->SuspendEffect();
    c->Reset();
    EXPECT_FALSE(c->HandleClick(TVec2(115, 60)));
    EXPECT_EQ(c->GetLiveChildCount(), plain->GetLiveChildCount());
    EXPECT_EQ(Position(*c).x, 100);
    EXPECT_EQ(Position(*c).y, 50);
    std::vector<effecttest::TQuad> quads = Drawn(*c);
    ASSERT_EQ(quads.size(), expected.size()) << value;
    EXPECT_EQ(quads[0].left, expected[0].left);
    EXPECT_EQ(quads[0].top, expected[0].top);
    EXPECT_EQ(quads[0].right, expected[0].right);
    EXPECT_EQ(quads[0].alpha, expected[0].alpha);
  }
}

TEST_F(SceneEffect, OnlyExactlyTrueKeepsAnEffectOnThroughAStop) {
  AddPicture("scenefx/flash", 10, 10);
  const struct {
    const char* always;
    bool on;
  } cases[] = {{"always_on=\"true\"", true}, {"always_on=\"True\"", false}, {"always_on=\"1\"", false},
               {"always_on=\"yes\"", false}, {"always_on=\"\"", false},     {"", false}};
  // An active alpha effect draws exactly one quad and a stopped one none, so the number of quads
  // shows the state from outside as well as IsActive does.
  for (const auto& c : cases) {
    std::shared_ptr<TSceneContainer> container = Container(std::string("effect=\"alpha\" ") + c.always);
    const std::shared_ptr<TSceneEffect>& effect = container->GetEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->IsAlwaysOn(), c.on) << c.always;
    EXPECT_TRUE(effect->IsActive());
    container->SuspendEffect();
    EXPECT_EQ(effect->IsActive(), c.on) << c.always;
    EXPECT_EQ(Drawn(*container).size(), c.on ? 1u : 0u) << c.always;
    // For an effect that stayed on through the stop, the resume must change nothing: it is still
    // active and draws one quad, not two.
    container->ResumeEffect();
    EXPECT_TRUE(effect->IsActive());
    EXPECT_EQ(Drawn(*container).size(), 1u);
  }
}

}  // namespace

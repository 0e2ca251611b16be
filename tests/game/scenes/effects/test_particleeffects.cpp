// ctest-labels: unit effects particleeffects
// Rain, smoke and flour: the scene file's keys as script globals (set only for present keys, before
// the script runs), "gActive" on a stop and its end, the smoke's script name, the flour bag's
// visit and puffs; probe scripts stand in for the particle scripts, then the shipped ones run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/particles/fxsprite.h"
#include "core/script/script.h"
#include "game/scenes/effects/flour.h"
#include "game/scenes/effects/particleeffect.h"
#include "game/scenes/effects/smoke.h"
#include "tests/game/scenes/effects/effect_fixture.h"

namespace {

using effecttest::EffectTest;
using effecttest::TQuad;
using TPhase = TSceneEffectFlour::TPhase;

const char* const kRainGlobals[] = {"dStartX", "dEndX",    "dStartY",         "dEndY",      "dSpeedX",     "dSpeedY",
                                    "dRandomX", "dRandomY", "dRandomRotation", "dEmitSpeed", "dTextureName"};
const char* const kSmokeGlobals[] = {"dSpeedX",   "dSpeedY",   "dEmitSpeed", "dDuration",   "dDurationVariation",
                                     "dMinScale", "dMaxScale", "dAlpha",     "dTextureName"};

class ParticleEffects : public EffectTest {
 protected:
  // A probe script: at its start it lists in gAbsent the globals that are not set, and marks
  // itself in gScript.
  template <size_t N>
  void AddProbe(const std::string& name, const char* const (&globals)[N], int mark) {
    std::string text = "gAbsent = ''\n";
    for (const char* g : globals)
      text += std::string("if ") + g + " == nil then gAbsent = gAbsent .. '" + g + " ' end\n";
    text += "if gActive ~= nil then gAbsent = gAbsent .. 'gActive was set ' end\n";
    text += "gScript = " + std::to_string(mark) + "\nfunction Update(dt) end\n";
    AddFile(name, text);
  }
  static TScript& Script(const TSceneContainer& c) {
    auto* effect = dynamic_cast<TSceneEffectParticles*>(c.GetEffect().get());
    EXPECT_NE(effect, nullptr);
    return *effect->GetSprite()->GetSystem().GetScript();
  }
  static TFxSprite& Sprite(const TSceneContainer& c) {
    return *dynamic_cast<TSceneEffectParticles*>(c.GetEffect().get())->GetSprite();
  }
  // Particle quads drawn in one frame of the container (the particle renderer draws indexed).
  size_t ParticleDraws(TSceneContainer& c) {
    Drawn(c);
    return mDevice->CallsStartingWith("DrawIndexedPrimitive").size();
  }
  // "nil", "false" or "true": the script's gActive.
  static std::string Active(const TSceneContainer& c) {
    TScript& s = Script(c);
    s.DoLuaString("gSeen = 0 if gActive == false then gSeen = 1 elseif gActive == true then gSeen = 2 end");
    const char* names[] = {"nil", "false", "true"};
    return names[static_cast<int>(s.GetGlobalNumber("gSeen"))];
  }
};

TEST_F(ParticleEffects, RainSetsTheGlobalsOfPresentKeysOnlyBeforeItsScriptRuns) {
  AddProbe("scenefx/rain.lua", kRainGlobals, 1);
  std::shared_ptr<TSceneContainer> bare = Container("effect=\"rain\" start_x=\"\"");
  EXPECT_EQ(Script(*bare).GetGlobalNumber("gScript"), 1);
  EXPECT_EQ(Script(*bare).GetGlobalString("gAbsent"),
            TString("dStartX dEndX dStartY dEndY dSpeedX dSpeedY dRandomX dRandomY dRandomRotation dEmitSpeed "
                    "dTextureName "));

  std::shared_ptr<TSceneContainer> c =
      Container("effect=\"rain\" start_x=\"12.5\" end_x=\"900\" start_y=\"-40\" end_y=\"700\" speed_x=\"-60\" "
                "speed_y=\"640\" random_x=\"20\" random_y=\"7\" random_rotation=\"0.5\" emit_speed=\"110\" "
                "texture=\"no/such picture;x\"");
  TScript& s = Script(*c);
  EXPECT_EQ(s.GetGlobalString("gAbsent"), TString(""));
  const struct {
    const char* global;
    double value;
  } numbers[] = {{"dStartX", 12.5}, {"dEndX", 900},    {"dStartY", -40},         {"dEndY", 700},
                 {"dSpeedX", -60},  {"dSpeedY", 640},  {"dRandomX", 20},         {"dRandomY", 7},
                 {"dRandomRotation", 0.5}, {"dEmitSpeed", 110}};
  for (const auto& n : numbers) EXPECT_EQ(s.GetGlobalNumber(n.global), n.value) << n.global;
  // The picture's name goes over unchanged; the effect does not load it.
  EXPECT_EQ(s.GetGlobalString("dTextureName"), TString("no/such picture;x"));
}

TEST_F(ParticleEffects, SmokeSetsItsGlobalsAndPlacesItsSpriteAtItsKeys) {
  AddProbe("scenefx/smoke.lua", kSmokeGlobals, 1);
  std::shared_ptr<TSceneContainer> bare = Container("effect=\"smoke\"");
  EXPECT_EQ(Script(*bare).GetGlobalNumber("gScript"), 1);
  EXPECT_EQ(Script(*bare).GetGlobalString("gAbsent"),
            TString("dSpeedX dSpeedY dEmitSpeed dDuration dDurationVariation dMinScale dMaxScale dAlpha dTextureName "));
  EXPECT_EQ(Sprite(*bare).mSpec.mTransform.m[2][0], 0);
  EXPECT_EQ(Sprite(*bare).mSpec.mTransform.m[2][1], 0);

  std::shared_ptr<TSceneContainer> c =
      Container("effect=\"smoke\" xpos=\"300\" ypos=\"120.5\" speed_y=\"-36\" duration=\"3200\" alpha=\"0.55\" "
                "texture=\"scenefx/smokepuff\"");
  TScript& s = Script(*c);
  EXPECT_EQ(s.GetGlobalString("gAbsent"),
            TString("dSpeedX dEmitSpeed dDurationVariation dMinScale dMaxScale "));
  EXPECT_EQ(s.GetGlobalNumber("dSpeedY"), -36);
  EXPECT_EQ(s.GetGlobalNumber("dDuration"), 3200);
  EXPECT_NEAR(s.GetGlobalNumber("dAlpha"), 0.55, 1e-6);
  EXPECT_EQ(s.GetGlobalString("dTextureName"), TString("scenefx/smokepuff"));
  EXPECT_EQ(Sprite(*c).mSpec.mTransform.m[2][0], 300);
  EXPECT_EQ(Sprite(*c).mSpec.mTransform.m[2][1], 120.5f);
}

TEST_F(ParticleEffects, ParticlesluaNamesAnotherScriptFileButNeverScriptText) {
  AddProbe("scenefx/smoke.lua", kSmokeGlobals, 1);
  AddProbe("scenefx/steam.lua", kSmokeGlobals, 2);
  std::shared_ptr<TSceneContainer> other = Container("effect=\"smoke\" particleslua=\"scenefx/steam.lua\" alpha=\"0.3\"");
  EXPECT_EQ(Script(*other).GetGlobalNumber("gScript"), 2);
  EXPECT_NEAR(Script(*other).GetGlobalNumber("dAlpha"), 0.3, 1e-6);
  // Text that is not a ".lua" name would run as code in the particle state, and a path may not
  // leave the game's folders: the default runs instead.
  AddProbe("../steam.lua", kSmokeGlobals, 3);
  AddProbe("/steam.lua", kSmokeGlobals, 3);
  for (const char* text : {"gScript = 3", "gScript = 3 -- .lua ", ".lua", "../steam.lua", "/steam.lua",
                           "scenefx/../../steam.lua", "c:\\steam.lua"}) {
    std::shared_ptr<TSceneContainer> c = Container(std::string("effect=\"smoke\" particleslua=\"") + text + "\"");
    EXPECT_EQ(Script(*c).GetGlobalNumber("gScript"), 1) << text;
    EXPECT_EQ(Sprite(*c).GetSpec(), TString("scenefx/smoke.lua"));
  }
}

TEST_F(ParticleEffects, AStopSetsGActiveFalseOnceAndItsEndTrue) {
  AddProbe("scenefx/rain.lua", kRainGlobals, 1);
  AddProbe("scenefx/smoke.lua", kSmokeGlobals, 1);
  for (const char* kind : {"rain", "smoke"}) {
    std::shared_ptr<TSceneContainer> c = Container(std::string("effect=\"") + kind + "\"");
    EXPECT_EQ(Active(*c), "nil") << kind;  // not told at creation
    c->Reset();
    EXPECT_EQ(Active(*c), "nil") << kind;  // a reset of an active effect tells nothing
    c->SuspendEffect();
    EXPECT_EQ(Active(*c), "false") << kind;
    Script(*c).DoLuaString("gActive = nil");
    c->SuspendEffect();  // a second stop while stopped sends nothing
    EXPECT_EQ(Active(*c), "nil") << kind;
    c->ResumeEffect();
    EXPECT_EQ(Active(*c), "true") << kind;
    c->SuspendEffect();
    c->Reset();
    EXPECT_EQ(Active(*c), "true") << kind;
  }
  std::shared_ptr<TSceneContainer> always = Container("effect=\"smoke\" always_on=\"true\"");
  always->SuspendEffect();
  EXPECT_EQ(Active(*always), "nil");
}

TEST_F(ParticleEffects, TheShippedScriptsMakeParticlesAndStopMakingThemOnAStop) {
  for (const char* name : {"scenefx/rain.lua", "scenefx/smoke.lua", "scenefx/flour.lua"})
    AddFile(name, shelltest::SourceText(std::string("assets/") + name));
  AddPicture("scenefx/raindrop", 4, 16);
  AddPicture("scenefx/smokepuff", 32, 32);
  AddPicture("scenefx/flourdust", 8, 8);
  std::shared_ptr<TSceneContainer> rain =
      Container("effect=\"rain\" start_x=\"100\" end_x=\"200\" start_y=\"0\" end_y=\"600\" emit_speed=\"50\"");
  std::shared_ptr<TSceneContainer> smoke = Container("effect=\"smoke\" xpos=\"400\" ypos=\"300\" emit_speed=\"10\"");
  for (const auto& c : {rain, smoke}) {
    TLuaParticleSystem& system = Sprite(*c).GetSystem();
    for (int i = 0; i < 10; ++i) system.Update(100);
    int made = system.GetCollection().GetCount();
    EXPECT_GE(made, 5) << Sprite(*c).GetSpec().CStr();
    EXPECT_GT(ParticleDraws(*c), 0u);
    c->SuspendEffect();
    system.Update(100);
    EXPECT_LE(system.GetCollection().GetCount(), made);  // none made, those in the air live on
    EXPECT_GT(system.GetCollection().GetCount(), 0);
    EXPECT_GT(ParticleDraws(*c), 0u);
    for (int i = 0; i < 60; ++i) system.Update(100);
    EXPECT_EQ(system.GetCollection().GetCount(), 0);
    c->ResumeEffect();
    for (int i = 0; i < 5; ++i) system.Update(100);
    EXPECT_GT(system.GetCollection().GetCount(), 0);
  }

  std::shared_ptr<TSceneContainer> flour = Container("effect=\"flour\"");
  TLuaParticleSystem& dust = Sprite(*flour).GetSystem();
  Script(*flour).DoLuaString("CreateParticles(35);");
  dust.Update(10);
  EXPECT_EQ(dust.GetCollection().GetCount(), 35);
}

class Flour : public ParticleEffects {
 protected:
  void SetUp() override {
    ParticleEffects::SetUp();
    AddPicture("scenefx/flour_bag", 80, 100);
    AddFile("scenefx/flour.lua",
            "gCalls = 0\ngTotal = 0\nfunction CreateParticles(n) gCalls = gCalls + 1 gTotal = gTotal + n end\n"
            "function Update(dt) end\n");
  }
  static TSceneEffectFlour& Effect(const TSceneContainer& c) {
    return *dynamic_cast<TSceneEffectFlour*>(c.GetEffect().get());
  }
  // The bag's quad: the one 80 pixels wide centred at x 512.
  std::vector<TQuad> Bag(TSceneContainer& c) {
    std::vector<TQuad> bag;
    for (const TQuad& q : Drawn(c))
      if (q.right - q.left == 80 && q.left == 472) bag.push_back(q);
    return bag;
  }
};

TEST_F(Flour, AVisitIs375StepsWithThreePuffsOf35) {
  std::shared_ptr<TSceneContainer> c = Container("effect=\"flour\"");
  TSceneEffectFlour& f = Effect(*c);
  TScript& s = Script(*c);
  Steps(*c, 800);
  EXPECT_EQ(f.GetPhase(), TPhase::kWaiting);
  EXPECT_EQ(f.GetCounter(), 800);
  EXPECT_TRUE(Bag(*c).empty());
  Steps(*c, 1);
  EXPECT_EQ(f.GetPhase(), TPhase::kLowering);
  std::vector<int> puffs;
  int steps = 0;
  while (f.GetPhase() != TPhase::kWaiting && steps < 1000) {
    Steps(*c, 1);
    ++steps;
    if (static_cast<int>(s.GetGlobalNumber("gCalls")) > static_cast<int>(puffs.size())) puffs.push_back(steps);
  }
  EXPECT_EQ(steps, 375);
  EXPECT_EQ(puffs, (std::vector<int>{97, 188, 279}));
  EXPECT_EQ(s.GetGlobalNumber("gTotal"), 105);
  EXPECT_GE(f.GetWait(), 1500);
  EXPECT_LT(f.GetWait(), 2200);
}

TEST_F(Flour, TheBagHangsAtItsHeightsAtTheKeyCounters) {
  const float h = 100;
  const struct {
    TPhase phase;
    int counter;
    float y;
  } cases[] = {
      {TPhase::kLowering, 0, -50},  {TPhase::kLowering, 25, static_cast<float>(std::sin(M_PI / 4) * 50 - 50)},
      {TPhase::kLowering, 50, 0},   {TPhase::kShaking, 0, 0},
      {TPhase::kShaking, 45, 50},   {TPhase::kShaking, 90, 0},
      {TPhase::kRaising, 0, 0},     {TPhase::kRaising, 50, -50},
  };
  for (const auto& k : cases) EXPECT_NEAR(TSceneEffectFlour::BagY(k.phase, k.counter, h), k.y, 1e-3) << k.counter;
  // A quarter into a shake the bag is pulled up out of view (-h / 2 at b = 22.5).
  EXPECT_NEAR(TSceneEffectFlour::BagY(TPhase::kShaking, 22, h), -50, 0.1);
  EXPECT_NEAR(TSceneEffectFlour::BagY(TPhase::kShaking, 68, h), -50, 0.1);

  // Drawn: centred at (512, y), 80 x 100.
  std::shared_ptr<TSceneContainer> c = Container("effect=\"flour\"");
  Steps(*c, 801 + 25);
  ASSERT_EQ(Effect(*c).GetPhase(), TPhase::kLowering);
  ASSERT_EQ(Effect(*c).GetCounter(), 25);
  std::vector<TQuad> bag = Bag(*c);
  ASSERT_EQ(bag.size(), 1u);
  EXPECT_NEAR(bag[0].top, std::sin(M_PI / 4) * 50 - 100, 1);
  Steps(*c, 26 + 45);
  ASSERT_EQ(Effect(*c).GetPhase(), TPhase::kShaking);
  bag = Bag(*c);
  ASSERT_EQ(bag.size(), 1u);
  EXPECT_NEAR(bag[0].top, 0, 1);  // fully in view at the puff
}

TEST_F(Flour, AStopTakesTheBagAwayAndTheNextVisitWaitsOutItsTime) {
  std::shared_ptr<TSceneContainer> c = Container("effect=\"flour\"");
  TSceneEffectFlour& f = Effect(*c);
  Steps(*c, 801 + 100);
  ASSERT_EQ(f.GetPhase(), TPhase::kShaking);
  c->SuspendEffect();
  EXPECT_EQ(f.GetPhase(), TPhase::kWaiting);
  EXPECT_EQ(f.GetCounter(), 0);
  EXPECT_TRUE(Bag(*c).empty());
  // Stopped, the counter runs on but no visit starts; the wait (still the first, 800) has passed
  // by the end of the stop, so the bag comes on the first active step.
  Steps(*c, 1000);
  EXPECT_EQ(f.GetPhase(), TPhase::kWaiting);
  EXPECT_EQ(f.GetCounter(), 1000);
  c->ResumeEffect();
  Steps(*c, 1);
  EXPECT_EQ(f.GetPhase(), TPhase::kLowering);
  // A reset takes it back to a fresh wait of the same length.
  c->Reset();
  EXPECT_EQ(f.GetPhase(), TPhase::kWaiting);
  EXPECT_EQ(f.GetCounter(), 0);
  Steps(*c, 800);
  EXPECT_EQ(f.GetPhase(), TPhase::kWaiting);
  Steps(*c, 1);
  EXPECT_EQ(f.GetPhase(), TPhase::kLowering);
}

}  // namespace

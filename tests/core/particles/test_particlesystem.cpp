// ctest-labels: unit particles
// Particle systems: members, compiling expressions, creating particles, a fountain against its
// closed form, the shared-script mode.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/particles/particlesystem.h"
#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/platform/testseams.h"
#include "core/script/script.h"

namespace {

// Runs script texts through particle systems and checks what they leave behind: script globals,
// compiled instruction streams, and the raw floats of live particles. A load compiles Init and
// Anim statements into two streams; Init values show up when particles are created, while the Anim
// stream runs on RunAnimStream or Update, both given milliseconds. The first 10 floats of a
// particle are built in, so the first member a script allocates starts at slot 10, which many
// checks read directly. The fixed seed makes random ranges repeatable, and TearDown switches the
// shared-script setting off again for later tests.
class ParticleSystemTest : public testing::Test {
 protected:
  TTestSeamsScope mSeams;  // the seams this fixture fills, put back at its end
  void SetUp() override { mSeams->particleSeed = 99; }
  void TearDown() override { SetConfig("lpsonescript", ""); }

  // A failed load ends only this helper, because a fatal assertion returns from the function it
  // stands in; the calling test goes on.
  static void Run(TLuaParticleSystem& s, const char* text) { ASSERT_TRUE(s.LoadSpec(text)); }
  static double Number(TLuaParticleSystem& s, const char* name) { return s.GetScript()->GetGlobalNumber(name); }
  static int Count(TLuaParticleSystem& s) { return s.GetCollection().GetCount(); }
};

}  // namespace

TEST_F(ParticleSystemTest, CreationKeepsFractionsAndPendingRequests) {
  TLuaParticleSystem s;
  Run(s, "SetNumParticles(10); CreateParticles(2.5)");
  // Particles are made while the pending count is above 0, each taking 1 off: 2.5, 1.5, 0.5, -0.5
  // makes three. The debt carries over, so the next 2.5 counts as 2.
  EXPECT_EQ(Count(s), 3);  // ends with -0.5 pending
  EXPECT_FLOAT_EQ(s.GetPending(), -0.5f);
  s.CreateParticles(2.5f);  // a load would start from 0 pending
  EXPECT_EQ(Count(s), 5);

  // Capacity 3: all live, 4 asked: 3 stay pending; one expires, 0.5 more: one made, 1.5 pending.
  TLuaParticleSystem t;
  // pLife sits in slot 10, grows by 1 per animation step, and expires its particle once it exceeds
  // 2.5.
  Run(t, "pLife = Allocate(1); pLife:Anim(pLife + 1); Anim(fExpire(fLess(2.5, pLife))); "
         "SetNumParticles(3); CreateParticles(3); CreateParticles(4)");
  EXPECT_EQ(Count(t), 3);
  EXPECT_FLOAT_EQ(t.GetPending(), 3);
  // Give one particle a head start so that it alone expires.
  t.GetCollection().GetLive().front()[10] = 2;
  t.RunAnimStream(12);
  EXPECT_EQ(Count(t), 2);
  t.CreateParticles(0.5f);
  EXPECT_EQ(Count(t), 3);
  // The expected counts also lose 1 for the attempt that finds no free slot: 4 became 3 above, and
  // here 3.5 drops to 2.5 for the particle made and to 1.5 for the failed attempt.
  EXPECT_FLOAT_EQ(t.GetPending(), 1.5f);
  // A NaN request must leave the count alone; added in, it would make every later sum NaN.
  t.CreateParticles(std::nanf(""));
  EXPECT_FLOAT_EQ(t.GetPending(), 1.5f);

  // No capacity: nothing happens.
  TLuaParticleSystem u;
  Run(u, "SetNumParticles(0); CreateParticles(5)");
  EXPECT_EQ(Count(u), 0);
  EXPECT_FLOAT_EQ(u.GetPending(), 0);
}

TEST_F(ParticleSystemTest, NewParticlesStartFromTheRendererDefaults) {
  TLuaParticleSystem s;
  Run(s, "pExtra = Allocate(2); SetNumParticles(1); CreateParticles(1)");
  EXPECT_EQ(s.GetStride(), 12);
  const float* p = s.GetCollection().GetLive().front();
  // Slots 0 and 1 are the position, 2 and 3 the up vector (0, -1), 5 to 8 the colour with alpha, 9
  // the frame; the two allocated floats start at 0.
  const float want[12] = {0, 0, 0, -1, 1, 1, 1, 1, 1, 0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(p[i], want[i]) << i;
}

TEST_F(ParticleSystemTest, MembersAndCompileParam) {
  TLuaParticleSystem s;
  TEmitterLocus locus;
  // The parameter is registered before the load so that the script can use dLocus. Its offset of
  // -1 marks it as lying outside the particle, unlike the allocated member at 10.
  EXPECT_EQ(s.RegisterParameter("dLocus", &locus), -1);
  Run(s,
      "local h = Allocate(2); b, w = GetParticleMemberParts(h); lb, lw = GetParticleMemberParts(dLocus); "
      "c1 = CompileParam(5); c2 = CompileParam({1, 2}); c3 = CompileParam({5}); "
      "c4 = CompileParam({}); c5 = CompileParam({1, 2, 3, 4, 5}); c6 = CompileParam('x'); "
      "c7 = CompileParam(Vec2(pScale, 2))");
  EXPECT_EQ(Number(s, "b"), 10);
  EXPECT_EQ(Number(s, "w"), 2);
  EXPECT_EQ(Number(s, "lb"), -1);
  EXPECT_EQ(Number(s, "lw"), 2);
  EXPECT_EQ(Number(s, "c1"), 1);
  EXPECT_EQ(Number(s, "c2"), 2);
  EXPECT_EQ(Number(s, "c3"), 1);
  EXPECT_EQ(s.GetScript()->GetGlobalString("c4"), "");  // no result
  EXPECT_EQ(s.GetScript()->GetGlobalString("c5"), "");
  EXPECT_EQ(Number(s, "c6"), 0);
  EXPECT_EQ(Number(s, "c7"), 1);  // an fVec node, which reports width 1

  // Allocate after the capacity is set is refused.
  TLogCapture log;
  Run(s, "SetNumParticles(2); late = Allocate(1)");
  EXPECT_EQ(s.GetScript()->GetGlobalString("late"), "");
  // The stride is still 12 because the first load's two floats stay allocated and the late one was
  // not added.
  EXPECT_EQ(s.GetStride(), 12);
}

TEST_F(ParticleSystemTest, TheExampleStatementCompilesToSevenInstructions) {
  TLuaParticleSystem s;
  Run(s, "pVelocity = Allocate(2); pPosition:Anim(pPosition + fTimeScale(pVelocity))");
  const TParticleProgram& anim = s.GetAnimStream();
  // Operands come before their function: position, velocity, fTimeScale on one value, the sum of
  // two. Then the destination's offset and width are pushed, and the assignment takes all three:
  // value, offset, width.
  const char* names[] = {"TParticleFunction", "TParticleFunction", "FTimeScale", "FAdd",
                         "TParticleFunction", "TParticleFunction", "FAssign"};
  const int operands[] = {0, 0, 1, 2, 0, 0, 3};
  ASSERT_EQ(anim.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(anim[i].function->GetClassName(), names[i]) << i;
    EXPECT_EQ(anim[i].operandCount, operands[i]) << i;
  }
  EXPECT_EQ(anim[3].function->ResultWidth(2, (const uint8_t[]){2, 2}), 2);
  EXPECT_TRUE(s.GetInitStream().empty());
}

TEST_F(ParticleSystemTest, UnknownOperatorAlertsAndDropsOnlyThatStatement) {
  TLuaParticleSystem s;
  TLogCapture log;
  Run(s, "pA = Allocate(1); pA:Anim(CreateValue('nonsense', {1})); pA:Anim(pA + 1); "
         "SetNumParticles(1); CreateParticles(1)");
  EXPECT_TRUE(log.Contains("Type not found: nonsense"));
  // The six are pA, 1, the sum, offset, width and the assignment. Two runs then count slot 10 from
  // 0 to 2.
  EXPECT_EQ(s.GetAnimStream().size(), 6u);  // the second statement only
  s.RunAnimStream(12);
  s.RunAnimStream(12);
  EXPECT_EQ(s.GetCollection().GetLive().front()[10], 2);
}

TEST_F(ParticleSystemTest, GravityFountainMatchesTheClosedForm) {
  // Statement order matters: gravity is set up before the position statement, so each step moves
  // the particle with the velocity already updated. The other way round, the sum would use n (n -
  // 1) / 2 and end about 2.16 lower, far outside the tolerance.
  const char* spec =
      "RequireVelocity(); SetNumParticles(8); "
      "pPosition:Init(dLocus + fRange(Vec2(-5, -5), Vec2(5, 5))); "
      "pVelocity:Init(fRange(Vec2(-20, -120), Vec2(20, -80))); "
      "SetUpGravity(150); pPosition:Anim(pPosition + fTimeScale(pVelocity)); CreateParticles(8)";
  auto start = [&](TLuaParticleSystem& s, TEmitterLocus& locus) {
    locus.mValue = TVec2(100, 200);
    s.RegisterParameter("dLocus", &locus);
    ASSERT_TRUE(s.LoadSpec(spec));
  };
  TLuaParticleSystem s;
  TEmitterLocus locus;
  start(s, locus);
  ASSERT_EQ(Count(s), 8);
  std::vector<std::vector<float>> initial;
  // The 12 floats are copied, since the updates overwrite the particles in place.
  for (const float* p : s.GetCollection().GetLive()) initial.emplace_back(p, p + 12);
  for (int i = 0; i < 100; ++i) s.Update(12);
  // Velocity moves first, then position: v_n = v0 + n g dt, x_n = x0 + dt (n v0 + g dt n (n + 1) / 2).
  const double dt = 0.012, g = 150, n = 100;
  // Nothing expires in this effect, so the live list keeps its order and the k-th copy belongs to
  // the k-th particle.
  size_t k = 0;
  for (const float* p : s.GetCollection().GetLive()) {
    const std::vector<float>& p0 = initial[k++];
    EXPECT_GE(p0[0], 95);
    EXPECT_LT(p0[0], 105);
    EXPECT_NEAR(p[10], p0[10], 1e-3);
    EXPECT_NEAR(p[11], p0[11] + n * g * dt, 1e-2);
    EXPECT_NEAR(p[0], p0[0] + dt * n * p0[10], 1e-2);
    // Gravity's share after 100 steps is 0.012 x 150 x 0.012 x 5050 = 109.08; the wider tolerance
    // leaves room for float rounding adding up.
    EXPECT_NEAR(p[1], p0[1] + dt * (n * p0[11] + g * dt * n * (n + 1) / 2), 5e-2);
  }
}

TEST_F(ParticleSystemTest, SameSeedSameEffect) {
  std::vector<float> first;
  for (int run = 0; run < 2; ++run) {
    TLuaParticleSystem s;
    Run(s, "SetNumParticles(3); pPosition:Init(fRange(Vec2(0, 0), Vec2(100, 100))); CreateParticles(3)");
    std::vector<float> positions;
    for (const float* p : s.GetCollection().GetLive()) positions.insert(positions.end(), p, p + 2);
    if (run == 0)
      first = positions;
    else
      EXPECT_EQ(positions, first);
  }
}

TEST_F(ParticleSystemTest, UpdateCallsTheScriptInSecondsAndLibraryHelpers) {
  TLuaParticleSystem s;
  Run(s, "seen = 0; gen = NewParticleGenerator(); t = NewTimeout(0.02); out = ''; "
         "function Update(dt) seen = dt; out = out .. gen(20, dt * 1000) .. (t(dt) and 'T' or 'f') .. ' ' end");
  for (int i = 0; i < 5; ++i) s.Update(12);
  EXPECT_DOUBLE_EQ(Number(s, "seen"), 0.012);
  // The generator gives whole particles at 20 per second: 48 ms make 0.96, so still 0, and 60 ms
  // make 1.2, so 1.
  EXPECT_STREQ(s.GetScript()->GetGlobalString("out").CStr(), "0f 0f 0T 0T 1T ");  // the third call is the first after the time ran out
  Run(s, "z = NewParticleGenerator(); z0 = z(0, 1000); z1 = z(20, 60)");
  EXPECT_EQ(Number(s, "z0"), 0);
  EXPECT_EQ(Number(s, "z1"), 1);
  Run(s, "SetBlendMode(kBlendAdditiveAlpha)");
  EXPECT_EQ(static_cast<T2dParticleRenderer*>(s.GetRenderer())->GetBlendMode(), 2);
  // The second call must not allocate again: 10 + 2 floats, not 10 + 4.
  Run(s, "RequireVelocity(); RequireVelocity()");
  EXPECT_EQ(s.GetStride(), 12);
  EXPECT_FALSE(s.IsDone());
  Run(s, "function Update() Done() end");
  // Loading only defines Update; Done takes effect when the function is called.
  EXPECT_FALSE(s.IsDone());
  s.Update(12);
  EXPECT_TRUE(s.IsDone());
}

TEST_F(ParticleSystemTest, SharedScriptModeKeepsUpdatesApart) {
  SetConfig("lpsonescript", "1");
  // On the heap, so that it can be deleted while b and the shared script live on.
  auto* a = new TLuaParticleSystem;
  TLuaParticleSystem b;
  ASSERT_EQ(a->GetScript(), b.GetScript());
  uint32_t ida = a->GetId(), idb = b.GetId();
  EXPECT_EQ(idb, ida + 1);
  ASSERT_TRUE(a->LoadSpec("function Update(dt) CreateParticles(1) end; SetNumParticles(4)"));
  ASSERT_TRUE(b.LoadSpec("function Update(dt) hits = (hits or 0) + 1 end; SetNumParticles(4)"));
  a->Update(12);
  b.Update(12);
  EXPECT_EQ(a->GetCollection().GetCount(), 1);  // CreateParticles bound to a during its update
  EXPECT_EQ(b.GetCollection().GetCount(), 0);
  TScript* script = b.GetScript();
  // Each system's Update is kept in the shared script under its own id, which stops b's definition
  // from replacing a's. Deleting a must clear its global and leave b's working.
  TString nameA = TString::Format("Update%u", ida);
  delete a;
  script->DoLuaString("gone = " + nameA + " == nil and 1 or 0");
  EXPECT_EQ(script->GetGlobalNumber("gone"), 1);
  b.Update(12);
  EXPECT_EQ(script->GetGlobalNumber("hits"), 2);
}

// Offsets, indices and sizes far out of range (or NaN) are refused without touching memory:
// each program below would write or read billions of floats past the particle if a sum
// overflowed. The particle keeps its values.
TEST_F(ParticleSystemTest, HugeOffsetsIndicesAndSizesAreRefused) {
  // The assign operands are value, offset and width, so offset 2147483647 plus width 1 would
  // overflow an int; the others try NaN, negative and oversized floats.
  const char* programs[] = {
      "Anim(CreateValue('assign', { 7, 2147483647, 1 }))",
      "Anim(CreateValue('assign', { 7, 1e10, 1 }))",
      "Anim(CreateValue('assign', { Vec2(7, 7), 3.4e38, 2 }))",
      "Anim(CreateValue('assign', { 7, 0/0, 1 }))",
      "pA:Anim(pA[2147483647])",
      "pA:Anim(pA[-2147483648])",
      "pA:Anim(pA[0/0])",
      "pA:Anim(Vec2(1, 2)[-3.4e38])",
      "pA:Anim(Vec2(1, 2)[1e10])",
      "Anim(CreateValue('newindex', { 3, 2147483647, 7 }))",
      "Anim(CreateValue('newindex', { 3, -3.4e38, 7 }))",
      "pA:Anim(CreateValue('index', { -3.4e38, 1 }))",
      "pA:Anim(CreateValue('index', { -1, 2147483647 }))",
  };
  for (const char* program : programs) {
    TLuaParticleSystem s;
    TEmitterLocus locus;
    s.RegisterParameter("dLocus", &locus);
    TLogCapture log;
    Run(s, (std::string("pA = Allocate(1); pA:Init(5); ") + program + "; SetNumParticles(1); CreateParticles(1)").c_str());
    s.RunAnimStream(12);
    const float* p = s.GetCollection().GetLive().front();
    EXPECT_EQ(p[10], 5) << program;
    EXPECT_EQ(p[0], 0) << program;
  }
  for (const char* size : {"2147483647", "1e10", "3.4e38", "0/0", "-2147483648"}) {
    TLuaParticleSystem s;
    TLogCapture log;
    Run(s, (std::string("pA = Allocate(1); big = Allocate(") + size + ")").c_str());
    // Only pA's single float was added to the built-in 10.
    EXPECT_EQ(s.GetStride(), 11) << size;
    EXPECT_EQ(s.GetScript()->GetGlobalString("big"), "") << size;
  }
}

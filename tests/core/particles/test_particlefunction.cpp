// ctest-labels: unit particles
// The particle function vocabulary: postfix programs over a particle's floats, one row per case.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/particles/particlefunction.h"
#include "core/platform/log.h"
#include "core/platform/random.h"

namespace {

// A step: constants to push, a member handle to read, or an operator with its operand count.
struct TStep {
  std::vector<float> push;
  const char* op = nullptr;
  int operands = 0;
  // The type is wider than the uint32_t that Compile passes on, which leaves -1 free to mean that
  // the step reads no member.
  int64_t handle = -1;
};
TStep P(std::vector<float> v) { return TStep{std::move(v)}; }
TStep Op(const char* name, int n) { return TStep{{}, name, n}; }
// A base from 0 up is a float of the particle; -1 is the first entry of mParams, here dLocus.
TStep Member(int base, int width) { return TStep{{}, nullptr, 0, MakeMemberHandle(base, width)}; }

struct TResult {
  bool ok;
  std::vector<float> top;  // the entry below the stack top after the run
  int entries;
  bool alive;
};

// Compile turns steps into a program and Run executes it on the fixture's floats, parameters and
// stack. The floats and the random generator carry over from run to run within a test, while the
// stack is emptied each time.
class Vocabulary : public testing::Test {
 protected:
  void SetUp() override {
    // A fixed seed makes the random draws, and so the statistical checks, repeatable.
    mRandom.Seed(1234);
    SetParticleRandom(&mRandom);
    // Float i holds 10 * i, so a result shows which float was read: 20 came from float 2.
    for (int i = 0; i < 10; ++i) mAttrs[i] = float(i) * 10;
    mLocus.mName = "dLocus";
    mLocus.mValue = TVec2(400, 300);
    mParams = {&mLocus};
  }
  // The generator is a member of the fixture, so the global pointer to it must be cleared before
  // the fixture goes.
  void TearDown() override { SetParticleRandom(nullptr); }

  // Picks the kind of each step by testing op first, then handle, and takes what is left as
  // constants.
  TParticleProgram Compile(const std::vector<TStep>& steps) {
    TParticleProgram program;
    for (const TStep& s : steps) {
      TParticleInstruction step;
      if (s.op) {
        TParticleCreator create = FindParticleOperator(s.op);
        EXPECT_TRUE(create) << s.op;
        step.function = create();
        step.operandCount = uint8_t(s.operands);
      } else if (s.handle >= 0) {
        step.function = std::make_shared<FGetParticleParam>(uint32_t(s.handle));
      } else {
        switch (s.push.size()) {
          case 1: step.function = std::make_shared<FPush<1>>(s.push.data()); break;
          case 2: step.function = std::make_shared<FPush<2>>(s.push.data()); break;
          case 3: step.function = std::make_shared<FPush<3>>(s.push.data()); break;
          // A step must hold one to four constants, because FPush<4> receives only a pointer and
          // no count.
          default: step.function = std::make_shared<FPush<4>>(s.push.data()); break;
        }
      }
      program.push_back(step);
    }
    return program;
  }

  // Takes the program by reference because its functions keep state between runs, such as cycle
  // counters. Pass the same program again to continue from that state.
  TResult Run(TParticleProgram& program, uint32_t frameTime = 0) {
    TParticleAttributeBlock block;
    uint8_t widths[TParticleValueTable::kMaxEntries];
    const uint8_t members[] = {2, 2, 1, 4, 1};  // 10 floats, as the 2D renderer lays them out
    block.table.widths = widths;
    block.table.SetWidths(0, members, 5);
    // The table points at the fixture's own floats, so what a program writes stays visible in
    // mAttrs after the run.
    block.table.values = mAttrs;
    block.frameTime = frameTime;
    mStack.parameters = &mParams;
    mStack.base = mStack.top = 0;
    TResult r;
    r.ok = RunParticleProgram(program, block, mStack);
    r.entries = mStack.top;
    // The top is read after failed runs too: when 2 * (1,2) fails, both operands are still there
    // and the top is (1,2).
    if (mStack.top > 0) {
      int e = mStack.top - 1;
      const float* v = mStack.storage.values + mStack.storage.offsets[e];
      r.top.assign(v, v + mStack.storage.widths[e]);
    }
    r.alive = block.alive != 0;
    return r;
  }
  // Compiles afresh on each call, so no counter or logged-once state survives from an earlier run.
  TResult Run(const std::vector<TStep>& steps, uint32_t frameTime = 0) {
    TParticleProgram program = Compile(steps);
    return Run(program, frameTime);
  }

  TRandom mRandom;
  float mAttrs[10];
  TEmitterLocus mLocus;
  // Holds plain pointers to members of the fixture and owns nothing.
  std::vector<TParticleFunction*> mParams;
  TParticleStack mStack;
};

}  // namespace

// Indices count from 1: index 3 of member 0 is float 0 + 3 - 1 = 2, which holds 20. The fade
// operands after the start value come in pairs of duration and target. At 1000 with legs (500, 1)
// and (1000, 0), the first leg is over and the second is 500 of 1000 through, giving 0.5.
TEST_F(Vocabulary, OperatorTable) {
  const float nan = std::nanf("");
  struct {
    const char* what;
    std::vector<TStep> steps;
    bool ok;
    std::vector<float> top;
    uint32_t frameTime = 0;
  } rows[] = {
      {"1 + 2", {P({1}), P({2}), Op("add", 2)}, true, {3}},
      {"(1,2) - (0.5,1)", {P({1, 2}), P({0.5f, 1}), Op("sub", 2)}, true, {0.5f, 1}},
      {"(1,2) * 2", {P({1, 2}), P({2}), Op("mul", 2)}, true, {2, 4}},
      {"2 * (1,2) fails", {P({2}), P({1, 2}), Op("mul", 2)}, false, {1, 2}},
      {"(3,6) / 3", {P({3, 6}), P({3}), Op("div", 2)}, true, {1, 2}},
      {"-(1,-2)", {P({1, -2}), Op("unm", 1)}, true, {-1, 2}},
      {"1 < 1", {P({1}), P({1}), Op("lt", 2)}, true, {0}},
      {"1 <= 1", {P({1}), P({1}), Op("le", 2)}, true, {1}},
      {"NaN < 1", {P({nan}), P({1}), Op("fLess", 2)}, true, {0}},
      {"lt of width 2 fails", {P({1, 2}), P({1}), Op("lt", 2)}, false, {1}},
      {"vindex 2 of (5,6,7)", {P({5, 6, 7}), P({2}), Op("vindex", 2)}, true, {6}},
      {"vindex 4 of (5,6,7) fails", {P({5, 6, 7}), P({4}), Op("vindex", 2)}, false, {4}},
      {"vindex 0 fails", {P({5, 6, 7}), P({0}), Op("vindex", 2)}, false, {0}},
      {"index 3 of member 0", {P({0}), P({3}), Op("index", 2)}, true, {20}},
      {"index 2 of dLocus", {P({-1}), P({2}), Op("index", 2)}, true, {300}},
      {"member read", {Member(5, 4)}, true, {50, 60, 70, 80}},
      {"dLocus read", {Member(-1, 2)}, true, {400, 300}},
      {"member past the floats fails", {Member(8, 4)}, false, {}},
      {"timescale (2,4) at 500 ms", {P({2, 4}), Op("fTimeScale", 1)}, true, {1, 2}, 500},
      {"timescale in the init stream", {P({2, 4}), Op("fTimeScale", 1)}, true, {0, 0}},
      {"age at 12 ms", {Op("fAge", 0)}, true, {12}, 12},
      {"vec of two scalars", {P({1}), P({2}), Op("fVec", 2)}, true, {1, 2}},
      {"distance", {P({0, 0}), P({3, 4}), Op("fDistance", 2)}, true, {5}},
      {"alpha", {P({0.1f, 0.2f, 0.3f}), P({0.5f}), Op("fAlpha", 2)}, true, {0.1f, 0.2f, 0.3f, 0.5f}},
      {"alpha of width 2 fails", {P({0.1f, 0.2f}), P({0.5f}), Op("fAlpha", 2)}, false, {0.5f}},
      {"fade -10", {P({-10}), P({0}), P({500}), P({1}), Op("fFade", 4)}, true, {0}},
      {"fade 250", {P({250}), P({0}), P({500}), P({1}), Op("fFade", 4)}, true, {0.5f}},
      {"fade 500", {P({500}), P({0}), P({500}), P({1}), Op("fFade", 4)}, true, {1}},
      {"fade 900", {P({900}), P({0}), P({500}), P({1}), Op("fFade", 4)}, true, {1}},
      {"fade 1000 down", {P({1000}), P({0}), P({500}), P({1}), P({1000}), P({0}), Op("fFade", 6)}, true, {0.5f}},
      {"fade 1500", {P({1500}), P({0}), P({500}), P({1}), P({1000}), P({0}), Op("fFade", 6)}, true, {0}},
      {"fade of a start only", {P({7}), P({3, 4}), Op("fFade", 2)}, true, {3, 4}},
      {"rotation 0", {P({0}), Op("f2dRotation", 1)}, true, {1, 0}},
      {"radius with a width-1 second fails", {P({2}), P({1}), Op("f2dRadius", 2)}, false, {1}},
      {"pick without operands fails", {Op("fPick", 0)}, false, {}},
      // Guards: too few operands, a full stack.
      {"add of one value fails", {P({1}), Op("add", 2)}, false, {1}},
  };
  for (auto& row : rows) {
    TLogCapture log;
    TResult r = Run(row.steps, row.frameTime);
    EXPECT_EQ(r.ok, row.ok) << row.what;
    // Must stop the test on a mismatch, since the loop below indexes both vectors by the size of
    // one.
    ASSERT_EQ(r.top.size(), row.top.size()) << row.what;
    for (size_t i = 0; i < r.top.size(); ++i) EXPECT_NEAR(r.top[i], row.top[i], 1e-5) << row.what << " " << i;
  }
}

TEST_F(Vocabulary, WritesExpiryAndLoggedFailures) {
  // assign (7, 8) to floats 3 and 4; a negative offset and one past the floats fail.
  EXPECT_TRUE(Run({P({7, 8}), P({3}), P({2}), Op("assign", 3)}).ok);
  EXPECT_EQ(mAttrs[3], 7);
  EXPECT_EQ(mAttrs[4], 8);
  EXPECT_FALSE(Run({P({1, 1}), P({-1}), P({2}), Op("assign", 3)}).ok);
  EXPECT_FALSE(Run({P({1, 1}), P({9}), P({2}), Op("assign", 3)}).ok);
  // Two values at offset 9 would need floats 9 and 10, but the last is 9. The write is refused
  // whole, so float 9 keeps its 90.
  EXPECT_EQ(mAttrs[9], 90);
  // newindex writes one float and pushes it.
  TResult r = Run({P({2}), P({2}), P({5}), Op("newindex", 3)});
  EXPECT_TRUE(r.ok);
  // Base 2 with index 2, counted from 1, is float 3.
  EXPECT_EQ(mAttrs[3], 5);
  EXPECT_EQ(r.top, std::vector<float>{5});
  // A base of -1 can be read through index, but newindex refuses to write there.
  EXPECT_FALSE(Run({P({-1}), P({1}), P({5}), Op("newindex", 3)}).ok);
  EXPECT_FALSE(Run({P({9}), P({2}), P({5}), Op("newindex", 3)}).ok);

  EXPECT_TRUE(Run({P({0}), Op("fExpire", 1)}).alive);
  // Any nonzero operand tried here expires the particle, and the pushed result is 1, not the 0.5
  // passed in.
  r = Run({P({0.5f}), Op("fExpire", 1)});
  EXPECT_FALSE(r.alive);
  EXPECT_EQ(r.top, std::vector<float>{1});

  TLogCapture log;
  // Member 4 (width 4 from float 5) indexed with 3 is float 7; member 8 with 3 is past float 9.
  EXPECT_EQ(Run({P({5}), P({3}), Op("index", 2)}).top, std::vector<float>{70});
  EXPECT_FALSE(Run({P({8}), P({3}), Op("index", 2)}).ok);
  EXPECT_TRUE(log.Contains("Out of range parameter index [3]"));
  // dLocus has two floats, so index 3 is past its end, and the message names the parameter.
  EXPECT_FALSE(Run({P({-1}), P({3}), Op("index", 2)}).ok);
  EXPECT_TRUE(log.Contains("Out of range parameter index [3] when indexing dLocus"));
  Run({P({1}), P({2, 3}), Op("fDebug", 2)});
  EXPECT_TRUE(log.Contains("Particle Values: (1.000000) (2.000000,3.000000) "));
  // Too few operands: logged once for the step.
  log.Clear();
  // Compiled once and run twice, because the step itself remembers that it has logged; the
  // overload taking steps would build a new one each time.
  TParticleProgram program = Compile({P({1}), Op("add", 2)});
  Run(program);
  Run(program);
  int lines = 0;
  for (const std::string& line : log.Lines()) lines += line.find("needs 2 operands") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(Vocabulary, StackBoundsAreGuarded) {
  // 255 entries fit; the 256th push fails.
  std::vector<TStep> steps(255, P({1}));
  EXPECT_TRUE(Run(steps).ok);
  steps.push_back(P({1}));
  EXPECT_FALSE(Run(steps).ok);
  // 1020 floats fit: 255 entries of 4; wider members overflow the floats first.
  EXPECT_TRUE(Run(std::vector<TStep>(255, P({1, 2, 3, 4}))).ok);
  // 102 members of 10 floats fill the 1020 exactly, so the 103rd must fail although far fewer than
  // 255 entries are in use.
  std::vector<TStep> wide(103, Member(0, 10));  // 1030 floats
  EXPECT_FALSE(Run(wide).ok);
  // The offset at the top is where the next entry would start, so the refused push must not have
  // moved it past the storage.
  EXPECT_LE(mStack.storage.offsets[mStack.top], TParticleStack::kFloats);
}

TEST_F(Vocabulary, CyclesKeepTheirCountersAndRandomsAreSeeded) {
  TParticleProgram open = Compile({P({0}), P({10}), P({4}), Op("fOpenCycle", 3)});
  TParticleProgram closed = Compile({P({0}), P({10}), P({4}), Op("fClosedCycle", 3)});
  // With 4 steps from 0 to 10, the open cycle divides by 4 and never reaches 10, while the closed
  // one divides by 3 and ends on it. Both wrap to 0 on the fifth run.
  const float wantOpen[] = {0, 2.5f, 5, 7.5f, 0}, wantClosed[] = {0, 10.0f / 3, 20.0f / 3, 10, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(Run(open).top[0], wantOpen[i], 1e-5) << i;
    EXPECT_NEAR(Run(closed).top[0], wantClosed[i], 1e-5) << i;
  }

  std::map<float, int> picks;
  TParticleProgram pick = Compile({P({1}), P({2}), P({3}), Op("fPick", 3)});
  for (int i = 0; i < 600; ++i) ++picks[Run(pick).top.at(0)];
  ASSERT_EQ(picks.size(), 3u);
  // 600 draws over three values average 200 each; the margin of 50 allows for chance.
  for (auto& [value, count] : picks) EXPECT_NEAR(count, 200, 50) << value;

  // fRange draws each component on its own; f2dRadius lies on the circle.
  TParticleProgram range = Compile({P({0, 0}), P({1, 1}), Op("fRange", 2)});
  bool differ = false;
  for (int i = 0; i < 20; ++i) {
    std::vector<float> v = Run(range).top;
    ASSERT_EQ(v.size(), 2u);
    EXPECT_TRUE(v[0] >= 0 && v[0] < 1 && v[1] >= 0 && v[1] < 1);
    // A single draw shared by both components would make them equal in every round.
    differ |= v[0] != v[1];
  }
  EXPECT_TRUE(differ);
  std::vector<float> p = Run({P({2}), Op("f2dRadius", 1)}).top;
  // The angle is random, so only the distance from the origin can be checked.
  EXPECT_NEAR(std::hypot(p.at(0), p.at(1)), 2, 1e-5);
}

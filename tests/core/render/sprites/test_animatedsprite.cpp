// ctest-labels: unit sprites
// Animated sprites on a fake clock: playing, pausing, dying, replaying, removal from their own
// coroutine, the library helpers and frame selection on a shared texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/platform/log.h"
#include "core/platform/platformtime.h"
#include "core/platform/tasks.h"
#include "core/render/animatedtexture.h"
#include "core/render/sprites/animatedsprite.h"
#include "core/script/script.h"
#include "tests/core/render/render_test_util.h"
#include "tests/core/render/sprites/sprite_tasks.h"
#include "tests/core/render/texture_test_util.h"

namespace {

TBytes Text(const std::string& s) { return TBytes(s.begin(), s.end()); }

// Four 2 x 2 frames side by side on an 8 x 2 sheet; the script is added when given.
std::string Anim(const std::string& script = "") {
  std::string xml = "<sequence><img name=\"sheet.png\"/><framelist>";
  for (int i = 0; i < 4; ++i)
    xml += "<frame x=\"" + std::to_string(2 * i) + "\" y=\"0\" w=\"2\" h=\"2\" regx=\"" +
           std::to_string(i) + "\" regy=\"0\"/>";
  xml += "</framelist>";
  if (!script.empty()) xml += "<script luascript=\"" + script + "\"/>";
  return xml + "</sequence>";
}

class AnimatedSpriteTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    mFiles.Add("as/sheet.png", EncodePng(8, 2, true));
    mFiles.Add("as/default.xml", Text(Anim()));
  }
  std::shared_ptr<TAnimatedSprite> Make(const char* anim, int layer = 0) {
    std::shared_ptr<TAnimatedSprite> s = TAnimatedSprite::Create(layer);
    s->SetTexture(TAnimatedTexture::Get(anim, "", ""));
    EXPECT_TRUE(s->GetAnimatedTexture()) << anim;
    s->SetCurrentFrame(0);
    return s;
  }

  // Moves the fake time to t ms after the start, running the task list at every millisecond.
  void RunTo(int t) {
    while (int(TSpriteTasks::now - 1000) < t) {
      ++TSpriteTasks::now;
      mTasks.Run(0);
    }
  }

  double Global(TAnimatedSprite& s, const char* name) { return s.GetRootScript()->GetGlobalNumber(name); }

  TSpriteTasks mSpriteTasks;
  TTaskList& mTasks = mSpriteTasks.list;
  TAssetManager mAssets;
  TMemoryFiles mFiles;
};

}  // namespace

TEST_F(AnimatedSpriteTest, DefaultAnimationShowsEachFrameSixtyMsAndStopsOnTheLast) {
  std::shared_ptr<TAnimatedSprite> s = Make("as/default");
  s->Play("DoAnim");
  EXPECT_TRUE(s->IsPlaying(0));
  struct {
    int t, frame;
  } steps[] = {{0, 0}, {59, 0}, {60, 1}, {119, 1}, {120, 2}, {180, 3}, {239, 3}, {240, 3}, {1000, 3}};
  for (auto step : steps) {
    RunTo(step.t);
    EXPECT_EQ(s->GetCurrentFrame(), step.frame) << "at " << step.t;
  }
  EXPECT_FALSE(s->IsPlaying(0));
}

TEST_F(AnimatedSpriteTest, PauseKeepsPlayingAndDieStops) {
  std::shared_ptr<TAnimatedSprite> s = Make("as/default");
  s->Play("DoAnim");
  RunTo(70);
  ASSERT_EQ(s->GetCurrentFrame(), 1);
  s->Pause(true, -1);
  RunTo(400);
  EXPECT_EQ(s->GetCurrentFrame(), 1);
  EXPECT_TRUE(s->IsPlaying(0));  // suspended, so still playing
  s->Pause(false, -1);           // resumes 1 ms later
  RunTo(401);
  EXPECT_EQ(s->GetCurrentFrame(), 2);
  s->Die();
  EXPECT_FALSE(s->IsPlaying(-1));
  RunTo(1000);
  EXPECT_EQ(s->GetCurrentFrame(), 2);
  // The next play builds a new state and starts over.
  s->Play("DoAnim");
  EXPECT_EQ(s->GetCurrentFrame(), 0);
  EXPECT_TRUE(s->IsPlaying(0));
}

TEST_F(AnimatedSpriteTest, IsPlayingAndPauseReachAnimatedChildren) {
  std::shared_ptr<TAnimatedSprite> parent = Make("as/default");
  std::shared_ptr<TSprite> group = TSprite::Create(0);
  std::shared_ptr<TAnimatedSprite> child = Make("as/default");
  parent->AddChild(group);
  parent->AddChild(child);
  child->Play("DoAnim");
  EXPECT_FALSE(parent->IsPlaying(0));
  EXPECT_TRUE(parent->IsPlaying(1));
  // Without a thread of its own, the parent's pause doesn't reach its children.
  parent->Pause(true, -1);
  RunTo(60);
  EXPECT_EQ(child->GetCurrentFrame(), 1);
  parent->Play("");  // a thread, no function
  parent->Pause(true, -1);
  RunTo(300);
  EXPECT_EQ(child->GetCurrentFrame(), 1);
}

TEST_F(AnimatedSpriteTest, ReplayAbandonsTheOldCoroutine) {
  mFiles.Add("as/count.xml", Text(Anim("n = 0; function Count() while true do n = n + 1; WaitLuaNextFrame(10) end end")));
  std::shared_ptr<TAnimatedSprite> s = Make("as/count");
  s->Play("Count");
  RunTo(25);
  EXPECT_EQ(Global(*s, "n"), 3);  // at 0, 10, 20
  s->Play("Count");               // same state: n carries over
  EXPECT_EQ(Global(*s, "n"), 4);
  RunTo(55);
  EXPECT_EQ(Global(*s, "n"), 7);  // only the new coroutine counts: 35, 45, 55
  s->Play("Count");
  RunTo(60);
  EXPECT_EQ(Global(*s, "n"), 8);
}

TEST_F(AnimatedSpriteTest, WaitWithoutArgumentSuspendsUntilResumed) {
  mFiles.Add("as/wait.xml", Text(Anim("function W() SetCurrentFrame(1); WaitLuaNextFrame(); SetCurrentFrame(2) end")));
  std::shared_ptr<TAnimatedSprite> s = Make("as/wait");
  s->Play("W");
  RunTo(500);
  EXPECT_EQ(s->GetCurrentFrame(), 1);
  EXPECT_TRUE(s->IsPlaying(0));
  s->Pause(false, 0);
  RunTo(501);
  EXPECT_EQ(s->GetCurrentFrame(), 2);
  EXPECT_FALSE(s->IsPlaying(0));
}

TEST_F(AnimatedSpriteTest, RemoveSpriteInsideItsOwnCoroutine) {
  mFiles.Add("as/remove.xml",
             Text(Anim("function Later() WaitLuaNextFrame(10); RemoveSprite(); SetCurrentFrame(3); "
                       "x = 1; WaitLuaNextFrame(10) end; "
                       "function Now() RemoveSprite(); SetCurrentFrame(2) end")));
  std::shared_ptr<TSprite> parent = TSprite::Create(0);
  std::weak_ptr<TAnimatedSprite> weak;
  {
    std::shared_ptr<TAnimatedSprite> s = Make("as/remove");
    parent->AddChild(s);
    s->Play("Later");
    weak = s;
  }
  ASSERT_FALSE(weak.expired());  // the parent holds it
  RunTo(10);  // removed during its step, freed once the step has returned
  EXPECT_TRUE(parent->GetChildren().empty());
  RunTo(11);
  EXPECT_TRUE(weak.expired());
  RunTo(40);

  // Removed before the first wait, from Play.
  std::shared_ptr<TAnimatedSprite> s = Make("as/remove");
  parent->AddChild(s);
  TAnimatedSprite* raw = s.get();
  weak = s;
  s.reset();
  raw->Play("Now");
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(parent->GetChildren().empty());
}

TEST_F(AnimatedSpriteTest, LibraryHelpers) {
  mFiles.Add("as/lib.xml", Text(Anim("function F() delay(5); fadeout(2); frames{2,4}; "
                                     "a1 = alpha; r1 = random(5, 5) end")));
  mFiles.Add("as/other.xml", Text(Anim("function Other() end")));
  std::shared_ptr<TAnimatedSprite> s = Make("as/lib");
  s->Play("F");
  EXPECT_EQ(s->GetCurrentFrame(), 1);
  EXPECT_FLOAT_EQ(s->mSpec.mAlpha, 0.5f);
  RunTo(5);
  EXPECT_EQ(s->GetCurrentFrame(), 3);
  EXPECT_FLOAT_EQ(s->mSpec.mAlpha, 0.0f);
  RunTo(10);
  EXPECT_EQ(Global(*s, "a1"), 0);
  EXPECT_EQ(Global(*s, "r1"), 5);

  // Random(5, 10) stays in 5..9 and reaches every value.
  TScript* script = s->GetRootScript();
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    script->DoLuaString("r = Random(5, 10)");
    seen.insert(int(Global(*s, "r")));
  }
  EXPECT_EQ(seen, (std::set<int>{5, 6, 7, 8, 9}));

  // Load changes the animation the script sees, not the picture.
  std::shared_ptr<TTexture> drawn = s->GetTexture();
  script->DoLuaString("ok = Load('as/other', '', '') and 1 or 0; text = GetScript()");
  EXPECT_EQ(Global(*s, "ok"), 1);
  EXPECT_EQ(script->GetGlobalString("text"), "function Other() end");
  EXPECT_EQ(s->GetTexture(), drawn);
}

TEST_F(AnimatedSpriteTest, SharedTextureFramesAndBounds) {
  std::shared_ptr<TAnimatedSprite> a = Make("as/default"), b = Make("as/default");
  ASSERT_EQ(a->GetAnimatedTexture(), b->GetAnimatedTexture());
  a->SetCurrentFrame(0);
  b->SetCurrentFrame(2);
  b->mSpec.mTransform.m[2][0] = 20;
  // Past the end: kept by the sprite, not selected on the texture; -1 hides.
  a->SetCurrentFrame(9);
  EXPECT_EQ(a->GetCurrentFrame(), 9);
  EXPECT_EQ(a->GetAnimatedTexture()->GetCurrentFrame(), 2);
  a->SetCurrentFrame(0);

  mDevice->ClearCalls();
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  {
    T2dDrawScope scope;
    a->Draw(IdentitySpec(), -1);
    b->Draw(IdentitySpec(), -1);
  }
  mRenderer->EndDraw(false);
  ASSERT_EQ(mDevice->Draws().size(), 2u);
  int sw, sh;
  a->GetAnimatedTexture()->GetSurfaceSize(sw, sh);
  auto minU = [](const TRecordedDraw& d) {
    float u = d.vertices[0].u;
    for (const TDevVertex& v : d.vertices) u = std::min(u, v.u);
    return u;
  };
  EXPECT_FLOAT_EQ(minU(mDevice->Draws()[0]), 0.0f);
  EXPECT_FLOAT_EQ(minU(mDevice->Draws()[1]), 4.0f / float(sw));

  // Bounds use the sprite's frame pivot: frame 2 has pivot (2, 0), so its 2 x 2 box starts 2
  // pixels left of the position; mirrored, the pivot is 2 - 2 = 0.
  TRect r;
  b->GetBounds(r, IdentitySpec(), 0);
  EXPECT_EQ(r, TRect(18, 0, 20, 2));
  b->mSpec.mFlags = TDrawSpec::kMirror;
  b->GetBounds(r, IdentitySpec(), 0);
  EXPECT_EQ(r, TRect(20, 0, 22, 2));
  EXPECT_EQ(b->mSpec.mFlags, TDrawSpec::kMirror);  // the pivot flag was only borrowed
  a->SetCurrentFrame(-1);
  EXPECT_EQ(a->GetFrameCount(), 4);
  EXPECT_EQ(TAnimatedSprite::Create(0)->GetFrameCount(), 1);
}

TEST_F(AnimatedSpriteTest, PlayErrorsAreLogged) {
  std::shared_ptr<TAnimatedSprite> bare = TAnimatedSprite::Create(0);
  bare->Play("DoAnim");  // no animated texture: ignored
  EXPECT_FALSE(bare->GetRootScript());
  std::shared_ptr<TAnimatedSprite> s = Make("as/default");
  TLogCapture log;
  s->Play("Missing");
  bool found = false;
  for (const std::string& line : log.Lines())
    found |= line.rfind("TAnimatedSprite::Play: lua_resume error: '", 0) == 0 &&
             line.find("when attempting to call function 'Missing' in 'as/sheet.png") != std::string::npos;
  EXPECT_TRUE(found);
  EXPECT_FALSE(s->IsPlaying(0));
}

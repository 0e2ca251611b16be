// ctest-labels: unit particles
// Effect sprites and their step task on a fake clock.
#include <gtest/gtest.h>

#include <string>

#include "core/particles/fxsprite.h"
#include "core/platform/log.h"
#include "core/platform/platformtime.h"
#include "core/platform/testseams.h"
#include "core/render/sprites/animatedsprite.h"
#include "core/script/script.h"
#include "tests/core/render/render_test_util.h"
#include "tests/core/render/sprites/sprite_tasks.h"
#include "tests/core/render/texture_test_util.h"

namespace {

TBytes Text(const std::string& s) { return TBytes(s.begin(), s.end()); }

const char* const kCounting = "steps = 0; SetNumParticles(4); function Update(dt) steps = steps + 1 end";

class FxSpriteTest : public RendererFixture {
 protected:
  TTestSeamsScope mSeams;  // the seams this fixture fills, put back at its end
  void SetUp() override {
    RendererFixture::SetUp();
    mSeams->particleSeed = 3;
    mFiles.Add("fx/count.lua", Text(kCounting));
  }
  void TearDown() override { RendererFixture::TearDown(); }

  void DrawTree(TSprite& root) {
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    {
      T2dDrawScope scope;
      root.Draw(IdentitySpec(), -1);
    }
    mRenderer->EndDraw(false);
  }

  static double Steps(TFxSprite& s) { return s.GetSystem().GetScript()->GetGlobalNumber("steps"); }

  TSpriteTasks mSpriteTasks;
  TTaskList& mTasks = mSpriteTasks.list;
  TAssetManager mAssets;
  TMemoryFiles mFiles;
};

}  // namespace

TEST_F(FxSpriteTest, StepsOnlyAfterTheFirstDrawInWholeTwelveMsSteps) {
  TFxSpriteAnimTask task;
  std::shared_ptr<TFxSprite> fx = TFxSprite::Create(0, "fx/count.lua", &task);
  EXPECT_EQ(task.GetSpriteCount(), 1u);
  TSpriteTasks::now += 100;
  task.Animate();
  EXPECT_EQ(Steps(*fx), 0);  // never drawn
  DrawTree(*fx);
  struct {
    int advance, steps;
  } calls[] = {{11, 0}, {25, 2}, {12, 3}, {100, 7}};  // the 11 ms and 1 ms are lost; 4 at most
  for (auto c : calls) {
    TSpriteTasks::now += uint32_t(c.advance);
    task.Animate();
    EXPECT_EQ(Steps(*fx), c.steps) << c.advance;
  }
}

TEST_F(FxSpriteTest, EmitterFollowsTheTree) {
  std::shared_ptr<TSprite> parent = TSprite::Create(0);
  parent->mSpec.mTransform.m[2][0] = 10;
  parent->mSpec.mTransform.m[2][1] = 10;
  std::shared_ptr<TFxSprite> fx = TFxSprite::Create(0, "", nullptr);
  fx->mSpec.mTransform.m[2][0] = 100;
  fx->mSpec.mTransform.m[2][1] = 50;
  parent->AddChild(fx);
  EXPECT_EQ(fx->GetLocus(), TVec2(400, 300));
  DrawTree(*parent);
  EXPECT_EQ(fx->GetLocus(), TVec2(110, 60));
  EXPECT_EQ(fx->GetUp(), TVec2(0, -1));
  // A parent turned a quarter: up is (m10, -m11) of the composed matrix, whose linear rows are
  // now (0, 1) and (-1, 0).
  parent->mSpec.mTransform.Rotate(1.5707963f);
  DrawTree(*parent);
  EXPECT_NEAR(fx->GetUp().x, -1, 1e-6);
  EXPECT_NEAR(fx->GetUp().y, 0, 1e-6);
}

TEST_F(FxSpriteTest, EmptySpecStartsLaterAndDoneLeavesTheParent) {
  TFxSpriteAnimTask task;
  std::shared_ptr<TSprite> parent = TSprite::Create(0);
  std::shared_ptr<TFxSprite> fx = TFxSprite::Create(0, "", &task);
  EXPECT_EQ(task.GetSpriteCount(), 0u);
  EXPECT_FALSE(fx->Start("fx/missing.lua", &task, false));
  EXPECT_EQ(task.GetSpriteCount(), 0u);
  mFiles.Add("fx/once.lua", Text("SetNumParticles(4); CreateParticles(4); function Update() Done() end"));
  EXPECT_TRUE(fx->Start("fx/once.lua", &task, true));
  EXPECT_EQ(fx->GetSpec(), "fx/once.lua");
  EXPECT_EQ(task.GetSpriteCount(), 1u);
  parent->AddChild(fx);
  DrawTree(*parent);
  TSpriteTasks::now += 12;
  task.Animate();  // the update calls Done
  EXPECT_EQ(fx->GetParent(), parent.get());
  TSpriteTasks::now += 12;
  task.Animate();  // gone from the task and the tree, particles and all
  EXPECT_EQ(fx->GetParent(), nullptr);
  EXPECT_EQ(task.GetSpriteCount(), 0u);
  EXPECT_EQ(fx->GetSystem().GetCollection().GetCount(), 4);
}

TEST_F(FxSpriteTest, CreateFxStartsChildrenBesideTheSpecFolder) {
  mFiles.Add("fx/smoke/puff.lua", Text("SetNumParticles(1); CreateFx({x = 5, y = 6, layer = 2.7, spec = 'spark.lua'})"));
  mFiles.Add("fx/spark.lua", Text(kCounting));
  std::shared_ptr<TFxSprite> fx = TFxSprite::Create(0, "fx/smoke/puff.lua", nullptr);
  EXPECT_EQ(fx->GetSpecFolder(), "fx");
  ASSERT_EQ(fx->GetChildren().size(), 1u);
  std::shared_ptr<TFxSprite> child = TFxSprite::Cast(fx->GetChildren().front());
  ASSERT_TRUE(child);
  EXPECT_EQ(child->GetSpec(), "fx/spark.lua");
  EXPECT_EQ(child->GetLayer(), 2);
  EXPECT_EQ(child->mSpec.mTransform.m[2][0], 5);
  EXPECT_EQ(child->mSpec.mTransform.m[2][1], 6);
  // Children run on the shared task; depth 1 draws them (and marks them drawn).
  EXPECT_EQ(TFxSpriteAnimTask::Get()->GetSpriteCount(), 2u);
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  {
    T2dDrawScope scope;
    fx->Draw(IdentitySpec(), 1);
  }
  mRenderer->EndDraw(false);
  EXPECT_TRUE(child->IsDrawn());
  TSpriteTasks::now += 15;
  mTasks.Run(0);
  EXPECT_EQ(Steps(*child), 1);

  // Without a folder the whole path is the folder.
  EXPECT_EQ(TFxSprite::Create(0, "puff.lua", nullptr)->GetSpecFolder(), "puff.lua");
}

TEST_F(FxSpriteTest, AnOrphanedTaskIsDeletedWithoutReadingItsClock) {
  struct TOwner {
    TClock clock;
    TFxSpriteAnimTask* task;
    std::shared_ptr<TFxSprite> fx;
    explicit TOwner(TTaskList& list) : task(new TFxSpriteAnimTask(&clock)) {
      clock.Resume();
      list.Add(task);
      task->Schedule(16, true, true, false);
      fx = TFxSprite::Create(0, "fx/count.lua", task);
    }
    ~TOwner() { task->Orphan(); }
  };
  auto* owner = new TOwner(mTasks);
  DrawTree(*owner->fx);
  TSpriteTasks::now += 16;
  mTasks.Run(0);
  EXPECT_EQ(Steps(*owner->fx), 1);
  delete owner;  // the clock goes with it
  TSpriteTasks::now += 16;
  mTasks.Run(0);  // deletes the task; ASan reports any read of the freed clock
  mTasks.Run(0);
}

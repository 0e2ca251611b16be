// Effect sprites: a node of the sprite tree that owns one particle system, feeds it its emitter
// position and up direction from its place in the tree and draws its particles between its
// children; and the task that steps started effects in fixed 12 ms steps.
#pragma once

#include <memory>
#include <set>

#include "core/particles/particlesystem.h"
#include "core/platform/tasks.h"
#include "core/render/sprite.h"

class TFxSprite;

class TFxSpriteAnimTask : public TAnimTask {
 public:
  // Owners may make their own and schedule them; the task steps on the given clock.
  explicit TFxSpriteAnimTask(TClock* clock = nullptr);
  ~TFxSpriteAnimTask() override;

  // The shared task, made on first use, added to the sprite task list and scheduled every 15 ms.
  static TFxSpriteAnimTask* Get();

  void Add(const std::shared_ptr<TFxSprite>& sprite);
  size_t GetSpriteCount() const { return mSprites.size(); }
  // The owner goes away: the task forgets its clock and finishes at its list's next pass.
  void Orphan();

  bool Ready(int mode) override;
  bool Run() override;
  bool Animate() override;

 private:
  std::set<std::weak_ptr<TFxSprite>, std::owner_less<std::weak_ptr<TFxSprite>>> mSprites;
  int mLastTime;
  bool mHeldSprites = false;
  bool mOrphaned = false;
};

class TFxSprite : public TSprite {
 public:
  static TClassId ClassId();
  // A sprite on the layer, started with the spec path when it is not empty (on the task, or
  // the shared one).
  static std::shared_ptr<TFxSprite> Create(int layer, const TString& specPath,
                                           TFxSpriteAnimTask* task = nullptr);
  static std::shared_ptr<TFxSprite> Cast(const std::shared_ptr<TSprite>& sprite) {
    return SpriteCast<TFxSprite>(sprite);
  }

  TString GetClassName() const override;
  bool IsKindOf(TClassId id) const override;
  ~TFxSprite() override;
  void Draw(const TDrawSpec& parent, int depth) override;

  // (Re)starts the effect; false when the spec can't be loaded.
  bool Start(const TString& specPath, TFxSpriteAnimTask* task, bool reset);

  TLuaParticleSystem& GetSystem() { return mSystem; }
  bool IsDrawn() const { return mDrawn; }
  TString GetSpec() const { return mSpecPath; }
  TString GetSpecFolder() const { return mSpecFolder; }
  TVec2 GetLocus() const { return mLocus.mValue; }
  TVec2 GetUp() const { return mUp.mValue; }

  TVec3 mOffset{0, 0, 0};

 protected:
  explicit TFxSprite(int layer);

 private:
  void BindScript(lua_State* state);
  int LuaCreateFx(lua_State* state);

  TEmitterLocus mLocus;
  TEmitterUp mUp;
  TLuaParticleSystem mSystem;
  TString mSpecPath;  // of the last successful start
  TString mSpecFolder;
  bool mDrawn = false;
};

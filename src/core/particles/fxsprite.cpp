/*
 * Ties particle effects to the sprite tree. Create makes a sprite, and Start loads its spec and
 * puts it on an animation task; Draw then passes the sprite's place in the tree to the particle
 * system, and the task steps the system in fixed slices. Stepping waits for the first Draw,
 * because the emitter position and direction are unknown until then. The task holds sprites
 * weakly, so being on it does not keep a sprite alive.
 */
#include "core/particles/fxsprite.h"

#include <algorithm>

#include "core/particles/particlestate.h"
#include "core/render/sprites/animatedsprite.h"
#include "core/render/texture.h"
#include "core/script/script.h"
#include "core/script/scriptbind.h"

namespace {

constexpr int kStepMs = 12;
constexpr unsigned kMaxSteps = 4;

}  // namespace

// ---- The task -----------------------------------------------------------------------------------

TFxSpriteAnimTask::TFxSpriteAnimTask(TClock* clock) : TAnimTask(clock), mLastTime(GetTime()) {}

TFxSpriteAnimTask::~TFxSpriteAnimTask() {
  // The shared pointer is cleared so that a later Get makes a new task instead of returning this
  // one.
  if (ParticleState().sharedTask == this) ParticleState().sharedTask = nullptr;
}

TFxSpriteAnimTask* TFxSpriteAnimTask::Get() {
  if (!ParticleState().sharedTask) {
    ParticleState().sharedTask = new TFxSpriteAnimTask();
    if (TTaskList* list = TAnimatedSprite::GetTaskList()) list->Add(ParticleState().sharedTask);
    ParticleState().sharedTask->Schedule(15, true, true, false);
  }
  return ParticleState().sharedTask;
}

void TFxSpriteAnimTask::Add(const std::shared_ptr<TFxSprite>& sprite) {
  mSprites.insert(sprite);
  mHeldSprites = true;
}

void TFxSpriteAnimTask::Orphan() {
  // Ready then returns true at once so that the list reaches Run, whose false ends the task
  // without using the owner's clock.
  mOrphaned = true;
  mClock = nullptr;
}

bool TFxSpriteAnimTask::Ready(int mode) { return mOrphaned || TAnimTask::Ready(mode); }

bool TFxSpriteAnimTask::Run() { return !mOrphaned && TAnimTask::Run(); }

bool TFxSpriteAnimTask::Animate() {
  int now = GetTime();
  // 30 ms give 2 steps and 100 ms are capped at 4; time not stepped is not carried over, as
  // mLastTime moves to now. A long stall is therefore made up by at most 48 ms of simulation.
  unsigned steps = std::min(unsigned(now - mLastTime) / kStepMs, kMaxSteps);
  for (auto it = mSprites.begin(); it != mSprites.end();) {
    std::shared_ptr<TFxSprite> sprite = it->lock();
    if (!sprite) {
      it = mSprites.erase(it);
      continue;
    }
    if (sprite->GetSystem().IsDone()) {
      it = mSprites.erase(it);
      // The local shared_ptr keeps the sprite alive after its parent lets go.
      if (TSprite* parent = sprite->GetParent()) parent->RemoveChild(sprite);
      continue;
    }
    for (unsigned i = 0; i < steps && sprite->IsDrawn(); ++i) sprite->GetSystem().Update(kStepMs);
    ++it;
  }
  mLastTime = now;
  // A task of its own on platform time ends once its effects are gone; the shared one and
  // tasks on an owner's clock stay until shutdown or their owner orphans them.
  if (this != ParticleState().sharedTask && !mClock && mHeldSprites && mSprites.empty()) return false;
  return true;
}

// ---- The sprite ---------------------------------------------------------------------------------

TClassId TFxSprite::ClassId() { return reinterpret_cast<TClassId>(&TFxSprite::ClassId); }

TFxSprite::TFxSprite(int layer) : TSprite(layer) {
  mSystem.SetBindOwner([this](lua_State* state) { BindScript(state); });
}

TFxSprite::~TFxSprite() = default;

TString TFxSprite::GetClassName() const { return "TFxSprite"; }

bool TFxSprite::IsKindOf(TClassId id) const { return id == ClassId() || TSprite::IsKindOf(id); }

void TFxSprite::BindScript(lua_State* state) {
  LuaBindMember(state, "CreateFx", this, &TFxSprite::LuaCreateFx);
  // LuaCreateFx finds its parent through this global, so it must be set again whenever the script
  // state is new.
  lua_pushstring(state, "gParent");
  lua_pushlightuserdata(state, this);
  lua_settable(state, LUA_GLOBALSINDEX);
}

std::shared_ptr<TFxSprite> TFxSprite::Create(int layer, const TString& specPath, TFxSpriteAnimTask* task) {
  std::shared_ptr<TFxSprite> sprite(new TFxSprite(layer));
  int slash = specPath.FindChar('/');
  // The folder of fire/smoke is fire; a path without a slash is its own folder.
  sprite->mSpecFolder = slash >= 0 ? specPath.Substr(0, slash) : specPath;
  sprite->BindScript(sprite->mSystem.GetScript()->GetState());
  if (specPath.Length() > 0) sprite->Start(specPath, task, false);
  return sprite;
}

bool TFxSprite::Start(const TString& specPath, TFxSpriteAnimTask* task, bool reset) {
  if (reset) {
    mDrawn = false;
    mSystem.Reset();
    BindScript(mSystem.GetScript()->GetState());
  }
  if (specPath.Length() == 0) return true;
  // Registered before LoadSpec so that the spec can refer to them while loading. The system gets
  // pointers to members, which Draw updates in place.
  mSystem.RegisterParameter("dLocus", &mLocus);
  mSystem.RegisterParameter("dUp", &mUp);
  if (!mSystem.LoadSpec(specPath)) return false;
  mSpecPath = specPath;
  // A sprite that no shared_ptr owns has no self to add, so the task would not step it; Create
  // therefore makes the shared_ptr first.
  std::shared_ptr<TFxSprite> self = std::static_pointer_cast<TFxSprite>(weak_from_this().lock());
  if (self) (task ? task : TFxSpriteAnimTask::Get())->Add(self);
  return true;
}

void TFxSprite::Draw(const TDrawSpec& parent, int depth) {
  if (!mVisible) return;
  TDrawSpec spec = mSpec.Compose(parent);
  const TMat3& m = spec.mTransform;
  // Row 2 holds the translation and row 1 the up axis; with y negated, an identity transform gives
  // an up of (0, -1).
  mLocus.mValue = TVec2(m.m[2][0], m.m[2][1]);
  mUp.mValue = TVec2(m.m[1][0], -m.m[1][1]);
  mDrawn = true;
  DrawChildren(spec, depth, true);
  if (mTexture) mTexture->Draw(spec);
  mSystem.SetAlpha(std::clamp(spec.mAlpha, 0.0f, 1.0f));
  mSystem.Draw(mOffset);
  DrawChildren(spec, depth, false);
}

int TFxSprite::LuaCreateFx(lua_State* state) {
  lua_pushstring(state, "gParent");
  lua_gettable(state, LUA_GLOBALSINDEX);
  auto* parent = static_cast<TFxSprite*>(lua_touserdata(state, -1));
  lua_pop(state, 1);
  if (!parent || !lua_istable(state, 1)) return 0;
  auto field = [state](const char* name) {
    lua_pushstring(state, name);
    lua_gettable(state, 1);
  };
  field("x");
  float x = float(lua_tonumber(state, -1));
  field("y");
  float y = float(lua_tonumber(state, -1));
  field("layer");
  int layer = luaL_numbertoint(lua_tonumber(state, -1));
  field("spec");
  TString spec = lua_isnil(state, -1) ? TString() : LuaToString(state, -1);
  lua_pop(state, 4);
  // Script specs are relative to the parent's folder: smoke under fire becomes fire/smoke.
  if (parent->mSpecFolder.Length() > 0 && spec.Length() > 0) spec = parent->mSpecFolder + "/" + spec;
  std::shared_ptr<TFxSprite> child = Create(layer, spec, nullptr);
  child->mSpec.mTransform.m[2][0] = x;
  child->mSpec.mTransform.m[2][1] = y;
  child->mSpec.mTransform.m[2][2] = 1;
  parent->AddChild(child);
  return 0;
}

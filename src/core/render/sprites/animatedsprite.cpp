/*
 * Plays an animation's Lua script on a sprite and selects the texture frame the script asks for.
 * InitScript builds a Lua state with the sprite's methods bound into it, StartThread makes a
 * coroutine on that state, and Play resumes it up to its first wait; from there the task list runs
 * it. A script may stop or remove the very sprite it runs for, so a stopped task is parked in a
 * retired slot and deleted later, not at once.
 */
#include "core/render/sprites/animatedsprite.h"

#include <climits>

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/random.h"
#include "core/platform/testseams.h"
#include "core/render/animatedtexture.h"
#include "core/script/script.h"
#include "core/script/scriptbind.h"
#include "gAnimationScriptChunk.h"

namespace {

// Drops a sprite after the task pass has left the coroutine that asked to remove it.
class TReleaseTask : public TTask {
 public:
  explicit TReleaseTask(std::shared_ptr<TSprite> sprite) : mSprite(std::move(sprite)) {}
  bool Run() override {
    mSprite.reset();
    return false;
  }

 private:
  std::shared_ptr<TSprite> mSprite;
};

}  // namespace

// The coroutine task of a sprite. It holds its sprite while it runs, so that a script which
// removes its own sprite from the tree doesn't free the state it is running in.
class TAnimatedSprite::TThread : public TScript {
 public:
  TThread(TLuaThread* thread, TAnimatedSprite* owner) : TScript(thread->GetState()), mOwner(owner) {
    mThread = thread;
  }

  bool Run() override {
    std::shared_ptr<TSprite> hold = mOwner->weak_from_this().lock();
    bool result = TScript::Run();
    // A count of 1 means the script dropped every other owner. Letting hold go here would destroy
    // the sprite, whose destructor deletes this task while Run is still on the stack, so the
    // reference moves to a queued task.
    if (hold && hold.use_count() == 1) {
      if (TTaskList* list = TAnimatedSprite::GetTaskList())
        list->Add(new TReleaseTask(std::move(hold)));
    }
    return result;
  }

 private:
  TAnimatedSprite* mOwner;
};

// The upper end is excluded: with a = 3, b = 7 and a random 10 the result is 3 + 10 % 4 = 5, and 7
// never comes out. The test for equal ends also keeps the remainder from dividing by zero.
uint32_t AnimationRandom(uint32_t a, uint32_t b) {
  if (a == b) return a;
  uint32_t r;
  if (TPlatform* platform = GetPlatform()) {
    r = platform->AmbientRandom();
  } else {
    static TRandom random;
    r = random.Next();
  }
  return a + r % (b - a);
}

namespace {

int LuaRandom(lua_State* state) {
  auto arg = [state](int i) { return static_cast<uint32_t>(ScriptInt(lua_tonumber(state, i), INT_MIN, INT_MAX)); };
  lua_pushnumber(state, lua_Number(AnimationRandom(arg(1), arg(2))));
  return 1;
}

}  // namespace

void TAnimatedSprite::SetTaskList(TTaskList* list) { EditTestSeams().spriteTasks = list; }

// A list set through SetTaskList wins over the platform's. Without either the result is null, so
// callers test it.
TTaskList* TAnimatedSprite::GetTaskList() {
  if (TTaskList* tasks = TestSeams().spriteTasks) return tasks;
  TPlatform* platform = GetPlatform();
  return platform ? &platform->GetTaskList() : nullptr;
}

// The function's own address serves as the id, so no table of ids has to be kept.
TClassId TAnimatedSprite::ClassId() { return reinterpret_cast<TClassId>(&TAnimatedSprite::ClassId); }

TAnimatedSprite::TAnimatedSprite(int layer) : TSprite(layer) {}

std::shared_ptr<TAnimatedSprite> TAnimatedSprite::Create(int layer) {
  // The constructor is protected, which rules out make_shared; the shared_ptr made here is what
  // lets weak_from_this work later.
  return std::shared_ptr<TAnimatedSprite>(new TAnimatedSprite(layer));
}

TAnimatedSprite::~TAnimatedSprite() {
  // The first call moves live tasks into the retired slots and the second deletes them, so one
  // call alone would leak them.
  RetireScripts();
  RetireScripts();
}

TString TAnimatedSprite::GetClassName() const { return "TAnimatedSprite"; }

bool TAnimatedSprite::IsKindOf(TClassId id) const { return id == ClassId() || TSprite::IsKindOf(id); }

void TAnimatedSprite::SetTexture(const std::shared_ptr<TTexture>& texture) {
  TSprite::SetTexture(texture);
  mAnimatedTexture = TAnimatedTexture::Cast(texture);
}

void TAnimatedSprite::SetCurrentFrame(int n) {
  if (n < -1) return;
  mFrame = n;
  if (mAnimatedTexture && n < mAnimatedTexture->GetFrameCount()) mAnimatedTexture->SetCurrentFrame(n);
}

int TAnimatedSprite::GetFrameCount() const {
  return mAnimatedTexture ? mAnimatedTexture->GetFrameCount() : 1;
}

// The clock isn't owned and must outlive its use here. A coroutine that exists switches over at
// once; later ones take mClock in StartThread.
void TAnimatedSprite::SetClock(TClock* clock) {
  mClock = clock;
  if (mThread) mThread->SetClock(clock);
}

void TAnimatedSprite::Draw(const TDrawSpec& parent, int depth) {
  // The current frame is state of the texture, which other sprites may share, so this sprite's own
  // frame is selected again before each draw.
  if (mAnimatedTexture) mAnimatedTexture->SetCurrentFrame(mFrame);
  TSprite::Draw(parent, depth);
}

bool TAnimatedSprite::HitTest(int x, int y, const TDrawSpec& parent, int threshold, int depth) {
  if (mAnimatedTexture) mAnimatedTexture->SetCurrentFrame(mFrame);
  return TSprite::HitTest(x, y, parent, threshold, depth);
}

void TAnimatedSprite::GetBounds(TRect& out, const TDrawSpec& parent, int depth) {
  TDrawSpec p = parent;
  if (mAnimatedTexture) {
    const TAnimatedTexture::TFrame* f = mAnimatedTexture->GetFrame(mAnimatedTexture->GetCurrentFrame());
    if (f && f->HasTransform()) p.mTransform = f->Transform() * p.mTransform;
  }
  // Without a pivot of its own the sprite borrows the frame's registration point for the base
  // call. The flag is set in mSpec only for that time and cleared at the end; a pivot the owner
  // set is left alone.
  bool setPivot = !(mSpec.mFlags & TDrawSpec::kUsePivot) && mAnimatedTexture;
  if (setPivot) {
    mSpec.mFlags |= TDrawSpec::kUsePivot;
    TVec2 pivot = mAnimatedTexture->GetFrameRegistration(mFrame);
    // Mirroring measures the point from the opposite edge: with a width of 100, x = 30 becomes 70.
    if (mSpec.mFlags & TDrawSpec::kMirror) pivot.x = float(mAnimatedTexture->GetWidth()) - pivot.x;
    if (mSpec.mFlags & TDrawSpec::kFlip) pivot.y = float(mAnimatedTexture->GetHeight()) - pivot.y;
    mSpec.mPivot = pivot;
  }
  if (mAnimatedTexture) mAnimatedTexture->SetCurrentFrame(mFrame);
  TSprite::GetBounds(out, p, depth);
  if (setPivot) mSpec.mFlags &= ~TDrawSpec::kUsePivot;
}

namespace {

// Deletes the retired task; the current one leaves the task list, stops and becomes the retired
// one (it may be the caller's own coroutine, so it is never deleted here).
void Retire(TScript*& current, TScript*& retired) {
  delete retired;
  retired = nullptr;
  if (!current) return;
  // Off the list before it is parked, so the list keeps no pointer to a task that a later call
  // deletes.
  if (TTaskList* list = TAnimatedSprite::GetTaskList()) list->Remove(current);
  current->Unschedule();
  retired = current;
  current = nullptr;
}

}  // namespace

// Leaves the root script alone, so the next coroutine finds the same Lua state with its globals.
void TAnimatedSprite::RetireThread() { Retire(mThread, mRetiredThread); }

void TAnimatedSprite::RetireScripts() {
  Retire(mThread, mRetiredThread);
  Retire(mScript, mRetiredScript);
}

void TAnimatedSprite::InitScript() {
  RetireScripts();
  mScript = new TScript();
  mScript->SetClock(mClock);
  if (TTaskList* list = GetTaskList()) list->Add(mScript);
  lua_State* state = mScript->GetState();
  int top = lua_gettop(state);
  if (lua_dobuffer(state, reinterpret_cast<const char*>(gAnimationScriptChunk), gAnimationScriptChunk_size,
                   "ganimationscript") != 0)
    Log("TAnimatedSprite::InitScript: ganimationscript: %s", LuaErrorText(state, -1).CStr());
  lua_settop(state, top);
  // The bindings must stand before the animation's script text runs below, since its top level may
  // already call them. They refer to this sprite by bare pointer.
  LuaBindMember(state, "SetCurrentFrame", this, &TAnimatedSprite::SetCurrentFrame);
  LuaBindMember(state, "WaitLuaNextFrame", this, &TAnimatedSprite::WaitLuaNextFrame);
  LuaBindMember(state, "Die", this, &TAnimatedSprite::Die);
  LuaBindMember(state, "Pause", this, &TAnimatedSprite::Pause);
  LuaBindMember(state, "IsPlaying", this, &TAnimatedSprite::IsPlaying);
  LuaBindMember(state, "Load", this, &TAnimatedSprite::Load);
  LuaBindMember(state, "GetScript", this, &TAnimatedSprite::GetScript);
  LuaBindMember(state, "SetAlpha", this, &TAnimatedSprite::SetAlpha);
  LuaBindMember(state, "SetLayer", this, &TAnimatedSprite::SetLayerFromScript);
  LuaBindMember(state, "RemoveSprite", this, &TAnimatedSprite::RemoveSprite);
  lua_register(state, "Random", LuaRandom);
  if (mAnimatedTexture) {
    TString dir = mAnimatedTexture->GetDirectory();
    // The directory is joined with nothing in between, so "anim/" adds "anim/?" and "anim/?.lua".
    TScript::SetSearchPath(
        TString::Format("?;?.lua;scripts/?;scripts/?.lua;%s?;%s?.lua", dir.CStr(), dir.CStr()));
    mScript->DoLuaString(mAnimatedTexture->GetScript());
  }
}

// Needs mScript, in whose state the coroutine is made. Any earlier coroutine is retired first, so
// a sprite runs one at a time.
void TAnimatedSprite::StartThread() {
  RetireThread();
  mThread = new TThread(new TLuaThread(mScript->GetState()), this);
  if (mClock) mThread->SetClock(mClock);
  if (TTaskList* list = GetTaskList()) list->Add(mThread);
}

void TAnimatedSprite::Play(const TString& function) {
  // The script may remove this sprite from its parent before its first wait.
  std::shared_ptr<TSprite> hold = weak_from_this().lock();
  if (!mScript) {
    if (!mAnimatedTexture) return;
    InitScript();
  }
  StartThread();
  if (function.Length() == 0) return;
  // Held in a local because the script may call Die, which clears mThread; the task is then only
  // parked, not deleted.
  lua_State* state = mThread->GetState();
  LuaPushString(state, function);
  // Swaps the name on the stack for the global it names. An unknown name gives nil, and the resume
  // then fails into the log.
  lua_gettable(state, LUA_GLOBALSINDEX);
  int status = lua_resume(state, 0);
  if (status != 0) {
    TString source = mAnimatedTexture ? mAnimatedTexture->GetSourceName() : TString();
    Log("TAnimatedSprite::Play: lua_resume error: '%s' when attempting to call function '%s' in '%s'",
        LuaErrorText(state, -1).CStr(), function.CStr(), source.CStr());
    lua_pop(state, 1);
  }
}

// One argument schedules the coroutine's task by that number. With any other count the task is
// unscheduled and sleeps until something schedules it again, as Pause(false) does.
int TAnimatedSprite::WaitLuaNextFrame(lua_State* state) {
  if (mThread) {
    if (lua_gettop(state) == 1)
      mThread->Schedule(int(luaL_numbertoint(lua_tonumber(state, 1))), true, true, false);
    else
      mThread->Unschedule();
  }
  if (LuaCanYield(state)) return lua_yield(state, 0);
  return 0;
}

// Depth drops by one per level: 0 asks this sprite only, 1 adds its children, and -1 never reaches
// 0 and so covers the subtree. A child that isn't animated is skipped with all below it.
bool TAnimatedSprite::IsPlaying(int depth) {
  if (mThread && mThread->IsYielded()) return true;
  if (depth == 0) return false;
  for (const TSpriteRef& child : mChildren)
    if (std::shared_ptr<TAnimatedSprite> a = Cast(child))
      if (a->IsPlaying(depth - 1)) return true;
  return false;
}

void TAnimatedSprite::Pause(bool pause, int depth) {
  if (!mThread) return;
  if (mScript) {
    if (pause)
      mThread->Unschedule();
    else
      mThread->Schedule(1, true, true, false);
  }
  if (depth == 0) return;
  for (const TSpriteRef& child : mChildren)
    if (std::shared_ptr<TAnimatedSprite> a = Cast(child)) a->Pause(pause, depth - 1);
}

// May be called from inside the sprite's own coroutine, so the tasks are only parked; a later
// retirement or the destructor deletes them.
void TAnimatedSprite::Die() { RetireScripts(); }

bool TAnimatedSprite::Load(const TString& name, const TString& image, const TString& mask) {
  mAnimatedTexture = TAnimatedTexture::Get(name, image, mask);
  return mAnimatedTexture != nullptr;
}

TString TAnimatedSprite::GetScript() {
  return mAnimatedTexture ? mAnimatedTexture->GetScript() : TString();
}

void TAnimatedSprite::RemoveSprite() {
  // Keeps the sprite alive through the call, as the parent's list may hold its last other
  // reference.
  std::shared_ptr<TSprite> self = weak_from_this().lock();
  if (self && mParent) mParent->RemoveChild(self);
}

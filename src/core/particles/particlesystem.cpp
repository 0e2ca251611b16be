/*
 * Runs a particle effect from a Lua script, whose calls come back into the system to lay out
 * members, size the storage and compile expression tables into instruction lists. Reset prepares
 * the script state and runs the renderer's layout script, LoadSpec runs the effect's code, then
 * Update calls the script's update function and runs the anim program over the live particles. In
 * shared mode systems use one Lua state and take turns owning its globals, which are therefore
 * bound again before a system's code runs.
 */
#include "core/particles/particlesystem.h"

#include <cmath>
#include <cstring>

#include "core/particles/particlestate.h"
#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/platform/guid.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/random.h"
#include "core/platform/testseams.h"
#include "core/render/sprites/assetmap.h"
#include "core/render/texture.h"
#include "core/script/lua/lfauxlib.h"
#include "core/script/lua/lflualib.h"
#include "core/script/script.h"
#include "core/script/scriptbind.h"
#include "core/script/scriptcode.h"
#include "gParticleLibraryChunk.h"

namespace {

// Particles one system may hold.
constexpr int kMaxParticles = 100000;

bool SharedMode() { return GetGlobalBool("lpsonescript"); }

int TruncArg(lua_State* state, int index) { return luaL_numbertoint(lua_tonumber(state, index)); }

// Both ends are included while the draw stays below 1: with lo 3, hi 6 and a draw of 0.5, 0.5 * 4
// is 2 and the result 5. The span is worked out in double, since hi - lo could overflow an int.
int LuaRandomRange(lua_State* state) {
  int lo = TruncArg(state, 1), hi = TruncArg(state, 2);
  double r = ParticleRandom() ? ParticleRandom()->NextDouble() : 0.0;
  lua_pushnumber(state, lo + std::trunc(r * (double(hi) - double(lo) + 1)));
  return 1;
}

int LuaRandomFloat(lua_State* state) {
  lua_pushnumber(state, double(float(ParticleUnitRandom())));
  return 1;
}

void SetGlobalFunction(lua_State* state, const char* name, lua_CFunction f) {
  lua_pushstring(state, name);
  lua_pushcfunction(state, f);
  lua_settable(state, LUA_GLOBALSINDEX);
}

// System 7 keeps its update function in the global Update7, so specs sharing one script don't
// replace each other's.
TString UpdateName(uint32_t id) { return TString::Format("Update%u", id); }

}  // namespace

// Undoes PushHandle: a full userdata holds a pointer-sized box with the handle in it, a light one
// carries the handle as the pointer itself.
uint32_t LuaToMemberHandle(lua_State* state, int index) {
  int type = lua_type(state, index);
  if (type == LUA_TLIGHTUSERDATA) return uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(state, index)));
  if (type != LUA_TUSERDATA) return 0;
  void* box = nullptr;
  std::memcpy(&box, lua_touserdata(state, index), sizeof box);
  return uint32_t(reinterpret_cast<uintptr_t>(box));
}

int TLuaParticleSystem::GetInstanceCount() { return ParticleState().instances; }

// The first system makes the generator and later ones reuse it. Reset comes last because it runs
// the renderer's layout script and binds script functions to this object.
TLuaParticleSystem::TLuaParticleSystem(TParticleRenderer* renderer)
    : mRenderer(renderer ? renderer : new T2dParticleRenderer), mOwnsRenderer(renderer == nullptr) {
  if (!ParticleRandom()) {
    auto* random = new TRandom;
    TPlatform* platform = GetPlatform();
    if (TestSeams().particleSeed) {
      random->Seed(*TestSeams().particleSeed);
    } else if (platform && platform->RunSeed()) {
      // A test run's effects draw from its seed too, each generator from the next words.
      const uint32_t words[3] = {*platform->RunSeed(), 2, ParticleState().generators++};
      random->SeedArray(words, 3);
    } else {
      uint8_t guid[16];
      CreateGuid(guid);
      uint32_t words[4];
      std::memcpy(words, guid, sizeof words);
      random->SeedArray(words, 4);
    }
    SetParticleRandom(random);
  }
  ++ParticleState().instances;
  if (SharedMode()) mId = ParticleState().nextId++;
  Reset();
}

// The last system also frees the generator. A private script is deleted here, the shared one only
// with its last user, and a renderer passed to the constructor stays the caller's.
TLuaParticleSystem::~TLuaParticleSystem() {
  if (--ParticleState().instances == 0) {
    delete ParticleRandom();
    SetParticleRandom(nullptr);
  }
  if (mScript && mScript == ParticleState().sharedScript) {
    if (--ParticleState().sharedUsers == 0) {
      delete ParticleState().sharedScript;
      ParticleState().sharedScript = nullptr;
    } else {
      lua_State* state = mScript->GetState();
      LuaPushString(state, UpdateName(mId));
      lua_pushnil(state);
      lua_settable(state, LUA_GLOBALSINDEX);
      // A threshold of 0 makes Lua collect at once, which frees the update function just set to
      // nil if nothing else refers to it.
      lua_setgcthreshold(state, 0);
      lua_setgcthreshold(state, 20);
    }
  } else {
    delete mScript;
  }
  mScript = nullptr;
  mCollection.Clear();
  if (mOwnsRenderer) delete mRenderer;
}

// Loads a chunk and runs it without arguments or results. A chunk that doesn't load is only
// logged, so callers can't tell that nothing ran.
void TLuaParticleSystem::RunText(const TString& text, const char* chunkName, int length) {
  lua_State* state = mScript->GetState();
  int top = lua_gettop(state);
  size_t n = size_t(length < 0 ? text.Length() : length);
  if (luaL_loadbuffer(state, text.CStr(), n, chunkName) != 0) {
    Log("Lua Error: %s\n\twhen parsing %s", LuaErrorText(state, -1).CStr(), chunkName);
  } else {
    mScript->RunFunction(0, 0);
  }
  lua_settop(state, top);
}

// In a shared state these globals belong to the system that bound them last, which is why LoadSpec
// and Update call this before running script code.
void TLuaParticleSystem::BindFunctions() {
  lua_State* state = mScript->GetState();
  LuaBindMember(state, "SetRendererOption1", this, &TLuaParticleSystem::LuaSetRendererOption);
  LuaBindMember(state, "SetRendererOption2", this, &TLuaParticleSystem::LuaSetRendererOption);
  LuaBindMember(state, "SetRendererOption3", this, &TLuaParticleSystem::LuaSetRendererOption);
  LuaBindMember(state, "SetRendererOption4", this, &TLuaParticleSystem::LuaSetRendererOption);
  LuaBindMember(state, "SetNumParticles", this, &TLuaParticleSystem::LuaSetNumParticles);
  LuaBindMember(state, "_SetTexture", this, &TLuaParticleSystem::LuaSetTexture);
  LuaBindMember(state, "CreateParticles", this, &TLuaParticleSystem::LuaCreateParticles);
  LuaBindMember(state, "Allocate", this, &TLuaParticleSystem::LuaAllocate);
  LuaBindMember(state, "CompileParam", this, &TLuaParticleSystem::LuaCompileParam);
  LuaBindMember(state, "GetParticleMemberParts", this, &TLuaParticleSystem::LuaGetParticleMemberParts);
  LuaBindMember(state, "GetParticleCount", this, &TLuaParticleSystem::LuaGetParticleCount);
  LuaBindMember(state, "AccumulateInitStream", this, &TLuaParticleSystem::LuaAccumulateInitStream);
  LuaBindMember(state, "AccumulateAnimStream", this, &TLuaParticleSystem::LuaAccumulateAnimStream);
  LuaBindMember(state, "Done", this, &TLuaParticleSystem::LuaDone);
}

void TLuaParticleSystem::Reset() {
  mArenaFill = 0;
  mCompile.clear();
  mAnim.clear();
  mInit.clear();
  mCompileBroken = false;
  mParameters.clear();
  mMemberWidths.clear();
  // The collection was given a pointer into mStorage, so it is cleared before the storage goes.
  mCollection.Clear();
  mStorage.clear();
  mStorage.shrink_to_fit();

  bool newState = false;
  if (SharedMode() && ParticleState().sharedScript) {
    if (mScript != ParticleState().sharedScript) {
      if (mScript) delete mScript;
      mScript = ParticleState().sharedScript;
      ++ParticleState().sharedUsers;
    }
  } else {
    if (mScript && mScript != ParticleState().sharedScript) delete mScript;
    mScript = new TScript();
    newState = true;
    lua_State* state = mScript->GetState();
    luaopen_math(state);
    lua_settop(state, 0);
    // PushHandle looks this table up by name for each handle, so it must exist before a script
    // allocates members.
    lua_pushstring(state, "ParticleMemberMT");
    lua_newtable(state);
    lua_settable(state, LUA_GLOBALSINDEX);
    SetGlobalFunction(state, "RandomRange", &LuaRandomRange);
    SetGlobalFunction(state, "RandomFloat", &LuaRandomFloat);
    if (SharedMode()) {
      ParticleState().sharedScript = mScript;
      ParticleState().sharedUsers = 1;
    }
    // Script functions that build expression nodes of the operators of the same names.
    const std::vector<TString>& names = ParticleOperatorNames();
    // For a name such as fVec the text reads: function fVec(...) return CreateValue('fVec',arg);
    // end. CreateValue is looked up at the call, so it needn't be defined yet.
    for (size_t i = size_t(FirstScriptOperator()); i < names.size(); ++i) {
      TString text = TString::Format("function %s(...) return CreateValue('%s',arg); end", names[i].CStr(),
                                     names[i].CStr());
      RunText(text, "TLuaParticleSystem operators");
    }
  }
  // The library chunk and the layout script may call the bound functions. A joined script needs
  // this too, as its globals still point at another system.
  BindFunctions();
  if (newState) {
    lua_State* state = mScript->GetState();
    int top = lua_gettop(state);
    if (lua_dobuffer(state, reinterpret_cast<const char*>(gParticleLibraryChunk), gParticleLibraryChunk_size,
                     "particles.lua") != 0)
      Log("TLuaParticleSystem: particles.lua: %s", LuaErrorText(state, -1).CStr());
    lua_settop(state, top);
  }
  // Members allocated by the layout script start at float 0, ahead of the spec's own.
  // CreateParticles counts on this when it copies the renderer's defaults to the front of each
  // particle.
  mStride = 0;
  RunText(mRenderer->GetLayoutScript(), "TLuaParticleSystem ParticleRenderer init string");
}

// Any spec with ".lua" in it is taken as a path. True doesn't promise that the script ran well,
// since RunText only logs a chunk that fails to load.
bool TLuaParticleSystem::LoadSpec(const TString& spec) {
  mPending = 0;
  if (mScript == ParticleState().sharedScript && mScript) BindFunctions();
  if (spec.Find(".lua") < 0) {
    RunText(spec, "TLuaParticleSystem spec");
  } else {
    if (!FileExists(spec)) return false;
    // For fx/rain.lua the slash is at 2 and the folder becomes fx/; without a slash it is empty.
    // LuaSetTexture looks there too.
    int slash = spec.FindChar('/', TString::kBackwards);
    mSpecFolder = slash >= 0 ? spec.Substr(0, slash + 1) : TString();
    std::shared_ptr<TScriptCode> code = TScriptCode::Get(spec, mSpecFolder + "?;assets/?;assets/fx/?", nullptr);
    if (!code) return false;
    mCode = code;
    RunText(code->GetCode(), spec.CStr(), code->GetLength());
  }
  if (mScript == ParticleState().sharedScript && mScript) {
    // The next spec run in this state may replace the plain global Update, so this system's
    // function is kept under its own name for CallUpdate.
    lua_State* state = mScript->GetState();
    LuaPushString(state, UpdateName(mId));
    lua_pushstring(state, "Update");
    lua_gettable(state, LUA_GLOBALSINDEX);
    lua_settable(state, LUA_GLOBALSINDEX);
  }
  // Cleared after the spec has run, so a Done call in its set-up code doesn't last.
  mDone = false;
  return true;
}

void TLuaParticleSystem::CallUpdate(double seconds) {
  lua_State* state = mScript->GetState();
  int top = lua_gettop(state);
  bool shared = mScript == ParticleState().sharedScript;
  LuaPushString(state, shared ? UpdateName(mId) : TString("Update"));
  lua_gettable(state, LUA_GLOBALSINDEX);
  lua_pushnumber(state, seconds);
  mScript->RunFunction(1, 0);
  lua_settop(state, top);
}

// The script runs first, so particles it creates in this step are already animated for the full
// ms. The script gets seconds (40 ms arrives as 0.04), the anim program milliseconds.
void TLuaParticleSystem::Update(int ms) {
  if (mScript == ParticleState().sharedScript && mScript) {
    BindFunctions();
    if (mBindOwner) mBindOwner(mScript->GetState());
  }
  CallUpdate(double(ms) / 1000.0);
  RunAnimStream(ms);
}

// Parameters take negative bases to keep them apart from members, whose bases start at 0: the
// first function gets -1, the second -2. The system stores the bare pointer and doesn't delete it,
// so the function must outlive its use by the programs.
int TLuaParticleSystem::RegisterParameter(const TString& name, TParticleFunction* function) {
  mParameters.push_back(function);
  int n = int(mParameters.size());
  uint32_t handle = MakeMemberHandle(-n, function->ResultWidth(0, nullptr));
  lua_State* state = mScript->GetState();
  LuaPushString(state, name);
  PushHandle(state, handle);
  lua_settable(state, LUA_GLOBALSINDEX);
  function->mName = name;
  return -n;
}

void TLuaParticleSystem::PushHandle(lua_State* state, uint32_t handle) {
  void* box = reinterpret_cast<void*>(uintptr_t(handle));
  std::memcpy(lua_newuserdata(state, sizeof box), &box, sizeof box);
  lua_pushstring(state, "ParticleMemberMT");
  lua_gettable(state, LUA_GLOBALSINDEX);
  if (lua_istable(state, -1))
    lua_setmetatable(state, -2);
  else
    lua_pop(state, 1);
}

void TLuaParticleSystem::SetAlpha(float alpha) { mAlpha = std::clamp(alpha, 0.0f, 1.0f); }

void TLuaParticleSystem::Draw(const TVec3& offset) {
  if (mCollection.GetCount() > 0)
    mRenderer->Draw(offset, mAlpha, mCollection.GetLive(), mCollection.GetCapacity());
}

void TLuaParticleSystem::CreateParticles(float n) {
  // A NaN or infinite n would stay in mPending and spoil later calls.
  if (mCollection.GetCapacity() == 0 || !std::isfinite(n)) return;
  mPending += n;
  TParticleStack stack;
  stack.parameters = &mParameters;
  TParticleAttributeBlock block;
  uint8_t widths[TParticleValueTable::kMaxEntries];
  block.table.widths = widths;
  block.table.SetWidths(0, mMemberWidths.data(), uint32_t(mMemberWidths.size()));
  // A renderer with more defaults than the particle has floats mustn't write past the particle.
  int defaults = std::min(mRenderer->GetDefaultCount(), int(mStride));
  while (mPending > 0) {
    mPending -= 1;
    float* particle = mCollection.Create();
    if (!particle) break;
    std::memset(particle, 0, sizeof(float) * mStride);
    std::memcpy(particle, mRenderer->GetDefaults(), sizeof(float) * size_t(defaults));
    block.table.values = particle;
    block.frameTime = 0;
    block.alive = 1;
    stack.base = stack.top = 0;
    RunParticleProgram(mInit, block, stack);
  }
}

// The program retires a particle by clearing block.alive, and Retire gives the iterator to go on
// from. Negative times count as 0, since frameTime is unsigned.
void TLuaParticleSystem::RunAnimStream(int ms) {
  if (mCollection.GetCount() == 0) return;
  TParticleStack stack;
  stack.parameters = &mParameters;
  TParticleAttributeBlock block;
  uint8_t widths[TParticleValueTable::kMaxEntries];
  block.table.widths = widths;
  block.table.SetWidths(0, mMemberWidths.data(), uint32_t(mMemberWidths.size()));
  block.frameTime = uint32_t(std::max(ms, 0));
  TParticleList& live = mCollection.GetLive();
  for (auto it = live.begin(); it != live.end();) {
    block.table.values = *it;
    block.alive = 1;
    stack.base = stack.top = 0;
    RunParticleProgram(mAnim, block, stack);
    it = block.alive ? std::next(it) : mCollection.Retire(it);
  }
}

// Appends the expression just compiled, so several calls build up one program in order. If a part
// of it failed, the whole expression is dropped and the flag cleared, so the next one starts
// fresh.
void TLuaParticleSystem::Accumulate(TParticleProgram& stream) {
  if (mCompileBroken) {
    mCompile.clear();
    mCompileBroken = false;
    return;
  }
  for (TParticleInstruction& step : mCompile) stream.push_back(std::move(step));
  mCompile.clear();
}

// ---- Script functions ---------------------------------------------------------------------------

int TLuaParticleSystem::LuaSetRendererOption(lua_State* state) {
  int n = std::min(lua_gettop(state) - 1, 4);
  std::vector<float> values;
  for (int i = 0; i < n; ++i) values.push_back(float(lua_tonumber(state, 2 + i)));
  mRenderer->SetOption(LuaToString(state, 1), values);
  return 0;
}

// Sizes the storage for n particles of mStride floats: 200 particles of 10 floats take 2000. Old
// particles are dropped first, as assign may move the storage they point into.
int TLuaParticleSystem::LuaSetNumParticles(lua_State* state) {
  int n = TruncArg(state, 1);
  if (n > kMaxParticles) {
    Log("SetNumParticles: %d particles is too many; %d kept", n, kMaxParticles);
    n = kMaxParticles;
  }
  n = std::max(n, 0);
  mCollection.Clear();
  mStorage.assign(size_t(n) * mStride, 0.0f);
  mCollection.Resize(n, mStride, mStorage.empty() ? nullptr : mStorage.data());
  return 0;
}

// Tries the name as an asset first, then lets the map load it from the spec's folder. If both
// fail, the renderer is handed null.
int TLuaParticleSystem::LuaSetTexture(lua_State* state) {
  TString name = LuaToString(state, 1);
  TAssetMap map;
  std::shared_ptr<TTexture> texture;
  map.AddAsset(name);
  if (map.HasAsset(name)) texture = map.GetTexture(name);
  if (!texture) {
    map.SetAutoLoad(true);
    texture = map.GetTexture(mSpecFolder + name);
  }
  mRenderer->SetTexture(texture);
  return 0;
}

int TLuaParticleSystem::LuaCreateParticles(lua_State* state) {
  CreateParticles(float(lua_tonumber(state, 1)));
  return 0;
}

// Gives the next n floats of each particle to a new member: with 5 in use, Allocate(3) returns a
// handle for base 5 and width 3, and the stride becomes 8. Once there is capacity the storage has
// been laid out for the old stride, so the call is refused.
int TLuaParticleSystem::LuaAllocate(lua_State* state) {
  int n = TruncArg(state, 1);
  if (mCollection.GetCapacity() > 0 || n < 1 || n > TParticleValueTable::kMaxEntries - int(mStride)) {
    Log("Allocate(%d) refused: members are allocated before SetNumParticles, %d floats at most (%d in use)", n,
        TParticleValueTable::kMaxEntries, int(mStride));
    return 0;
  }
  uint32_t handle = MakeMemberHandle(mStride, n);
  mStride = uint8_t(mStride + n);
  mMemberWidths.push_back(uint8_t(n));
  PushHandle(state, handle);
  return 1;
}

// Turns one script value into steps on mCompile and returns its width in floats. A number pushes 1
// float, a handle reads a member or parameter, {1,2,3} becomes one constant push of width 3, and a
// table with cmd becomes an operator step after its operands.
int TLuaParticleSystem::LuaCompileParam(lua_State* state) {
  lua_settop(state, 1);
  int type = lua_type(state, 1);
  if (type == LUA_TNUMBER) {
    float v = float(lua_tonumber(state, 1));
    mCompile.push_back({std::make_shared<FPush<1>>(&v)});
    lua_pushnumber(state, 1);
    return 1;
  }
  if (type == LUA_TUSERDATA || type == LUA_TLIGHTUSERDATA) {
    uint32_t handle = LuaToMemberHandle(state, 1);
    mCompile.push_back({std::make_shared<FGetParticleParam>(handle)});
    lua_pushnumber(state, HandleWidth(handle));
    return 1;
  }
  if (type != LUA_TTABLE) {
    lua_pushnumber(state, 0);
    return 1;
  }
  int n = LuaFastGetN(state, 1);
  lua_pushstring(state, "cmd");
  lua_gettable(state, 1);
  bool hasCmd = !lua_isnil(state, -1);
  TString name = lua_type(state, -1) == LUA_TSTRING ? LuaToString(state, -1) : TString();
  lua_pop(state, 1);
  if (!hasCmd) {
    // A numeric string doesn't count as a number here. An empty table passes the test, and like
    // one of more than four numbers it returns no value.
    bool numbers = true;
    for (int i = 1; i <= n && numbers; ++i) {
      lua_rawgeti(state, 1, i);
      numbers = lua_type(state, -1) == LUA_TNUMBER;
      lua_pop(state, 1);
    }
    if (numbers) {
      if (n < 1 || n > 4) return 0;
      float v[4];
      for (int i = 0; i < n; ++i) {
        lua_rawgeti(state, 1, i + 1);
        v[i] = float(lua_tonumber(state, -1));
        lua_pop(state, 1);
      }
      TParticleFunctionRef push;
      if (n == 1) push = std::make_shared<FPush<1>>(v);
      if (n == 2) push = std::make_shared<FPush<2>>(v);
      if (n == 3) push = std::make_shared<FPush<3>>(v);
      if (n == 4) push = std::make_shared<FPush<4>>(v);
      mCompile.push_back({push});
      lua_pushnumber(state, n);
      return 1;
    }
  }
  // An operator node: its operands are t.params, or t itself for a plain table of expressions.
  if (name.Length() > 0) {
    lua_pushstring(state, "params");
    lua_gettable(state, 1);
  } else {
    // A mixed table such as {x, 1} is joined by this operator, with the table itself as the
    // operand list.
    name = "fVec";
    lua_pushvalue(state, 1);
  }
  int operands = lua_istable(state, -1) ? LuaFastGetN(state, -1) : 0;
  int width = CompileOperator(state, name, operands);
  lua_settop(state, 1);
  lua_pushnumber(state, std::max(width, 0));
  return 1;
}

// The operand list is on top of the stack. Returns the result width, -1 when nothing was compiled.
int TLuaParticleSystem::CompileOperator(lua_State* state, const TString& name, int operands) {
  int list = lua_gettop(state);
  if (operands > TParticleStack::kCapacity) {
    Log("CompileParam: %s has %d operands; %d at most", name.CStr(), operands, TParticleStack::kCapacity);
    mCompileBroken = true;
    return -1;
  }
  // Steps compiled during this call land in mCompile ahead of the operator's own, the order a
  // stack machine needs. The table it returns holds each operand's width.
  lua_pushstring(state, "CompileParameters");
  lua_gettable(state, LUA_GLOBALSINDEX);
  lua_pushvalue(state, list);
  lua_call(state, 1, 1);
  uint8_t widths[TParticleStack::kCapacity];
  for (int i = 0; i < operands; ++i) {
    lua_rawgeti(state, -1, i + 1);
    widths[i] = uint8_t(luaL_numbertoint(lua_tonumber(state, -1)));
    lua_pop(state, 1);
  }
  TParticleCreator create = FindParticleOperator(name);
  if (!create) {
    lua_pushstring(state, "_ALERT");
    lua_gettable(state, LUA_GLOBALSINDEX);
    LuaPushString(state, TString::Format("Type not found: %s", name.CStr()));
    lua_pcall(state, 1, 0, 0);
    // The steps already compiled for the operands can't stand alone, so the flag makes Accumulate
    // discard the whole expression.
    mCompileBroken = true;
    return -1;
  }
  TParticleInstruction step;
  step.function = create();
  step.operandCount = uint8_t(operands);
  const uint8_t* stored;
  if (operands <= 3) {
    std::memcpy(step.inlineWidths, widths, size_t(operands));
    stored = step.inlineWidths;
  } else {
    std::memcpy(mArena + mArenaFill, widths, size_t(operands));
    stored = mArena + mArenaFill;
    mArenaFill = uint8_t(mArenaFill + operands);
  }
  int width = step.function->ResultWidth(operands, stored);
  // Up to three widths live inside the step itself. The step moves between vectors, so a pointer
  // to its own array would go stale; null is stored instead.
  step.operandWidths = operands <= 3 ? nullptr : stored;
  mCompile.push_back(std::move(step));
  return width;
}

int TLuaParticleSystem::LuaGetParticleMemberParts(lua_State* state) {
  uint32_t handle = LuaToMemberHandle(state, 1);
  lua_pushnumber(state, HandleBase(handle));
  lua_pushnumber(state, HandleWidth(handle));
  return 2;
}

int TLuaParticleSystem::LuaGetParticleCount(lua_State* state) {
  lua_pushnumber(state, mCollection.GetCount());
  return 1;
}

int TLuaParticleSystem::LuaAccumulateInitStream(lua_State*) {
  Accumulate(mInit);
  return 0;
}

int TLuaParticleSystem::LuaAccumulateAnimStream(lua_State*) {
  Accumulate(mAnim);
  return 0;
}

int TLuaParticleSystem::LuaDone(lua_State*) {
  // Update and Draw don't look at this flag, so the owner has to ask IsDone and stop.
  mDone = true;
  return 0;
}

// A particle effect run by its script: set-up code declares the particle's members, capacity,
// texture and expressions; the expressions compile into an init and an anim program; every step
// the script's Update decides how many particles to create, then the anim program runs over the
// live ones.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/particles/particlefunction.h"
#include "core/particles/particlerenderer.h"
#include "core/platform/tstring.h"
#include "core/script/lua/lfapi.h"

class TScript;
class TScriptCode;

class TLuaParticleSystem {
 public:
  // Without a renderer the system makes and owns a T2dParticleRenderer.
  explicit TLuaParticleSystem(TParticleRenderer* renderer = nullptr);
  virtual ~TLuaParticleSystem();
  TLuaParticleSystem(const TLuaParticleSystem&) = delete;
  TLuaParticleSystem& operator=(const TLuaParticleSystem&) = delete;

  // A ".lua" file (found beside the spec, under "assets/" or "assets/fx/"), or script text.
  virtual bool LoadSpec(const TString& spec);
  // One step of ms milliseconds.
  virtual void Update(int ms);

  void Reset();
  // Binds the script global name to parameter function -n (returned) of the system.
  int RegisterParameter(const TString& name, TParticleFunction* function);
  void SetAlpha(float alpha);
  void Draw(const TVec3& offset);
  bool IsDone() const { return mDone; }
  void Done() { mDone = true; }

  TScript* GetScript() const { return mScript; }
  TParticleRenderer* GetRenderer() const { return mRenderer; }
  TParticleCollection& GetCollection() { return mCollection; }
  int GetStride() const { return mStride; }
  float GetPending() const { return mPending; }
  uint32_t GetId() const { return mId; }
  const TParticleProgram& GetInitStream() const { return mInit; }
  const TParticleProgram& GetAnimStream() const { return mAnim; }
  TString GetSpecFolder() const { return mSpecFolder; }
  void CreateParticles(float n);
  void RunAnimStream(int ms);

  // In the shared-script mode, called before each update after the system's own functions are
  // bound again, so that an owner can bind its globals too.
  void SetBindOwner(std::function<void(lua_State*)> bind) { mBindOwner = std::move(bind); }

  // Systems alive now.
  static int GetInstanceCount();

 private:
  void BindFunctions();
  // Text, or length bytes of a binary chunk.
  void RunText(const TString& text, const char* chunkName, int length = -1);
  void CallUpdate(double seconds);
  int CompileOperator(lua_State* state, const TString& name, int operands);
  void Accumulate(TParticleProgram& stream);
  void PushHandle(lua_State* state, uint32_t handle);

  // Script functions.
  int LuaSetRendererOption(lua_State* state);
  int LuaSetNumParticles(lua_State* state);
  int LuaSetTexture(lua_State* state);
  int LuaCreateParticles(lua_State* state);
  int LuaAllocate(lua_State* state);
  int LuaCompileParam(lua_State* state);
  int LuaGetParticleMemberParts(lua_State* state);
  int LuaGetParticleCount(lua_State* state);
  int LuaAccumulateInitStream(lua_State* state);
  int LuaAccumulateAnimStream(lua_State* state);
  int LuaDone(lua_State* state);

  TParticleRenderer* mRenderer;
  bool mOwnsRenderer;
  TParticleCollection mCollection;
  TScript* mScript = nullptr;
  uint32_t mId = 0;
  std::shared_ptr<TScriptCode> mCode;
  TString mSpecFolder;
  std::vector<float> mStorage;
  uint8_t mStride = 0;
  std::vector<uint8_t> mMemberWidths;
  std::vector<TParticleFunction*> mParameters;
  uint8_t mArena[1024] = {};
  uint8_t mArenaFill = 0;
  TParticleProgram mInit, mAnim, mCompile;
  bool mCompileBroken = false;
  float mAlpha = 1;
  bool mDone = false;
  float mPending = 0;
  std::function<void(lua_State*)> mBindOwner;
};

// Reads a member handle boxed in a (full or light) userdata at the index; 0 for other values.
uint32_t LuaToMemberHandle(lua_State* state, int index);

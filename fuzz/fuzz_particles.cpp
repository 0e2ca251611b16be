// fuzz-libs: lf_particles
// Particle programs: the input is an effect script, loaded as a file through the particle system
// (compiled, then run with the particle library) under a memory limit and an instruction budget;
// particles are created and animated for a few frames.
#include <cstdint>

#include "core/particles/particlefunction.h"
#include "core/particles/particlesystem.h"
#include "core/platform/file.h"
#include "core/platform/testseams.h"
#include "core/script/lua/lfauxlib.h"
#include "core/script/lua/lflualib.h"
#include "core/script/script.h"

namespace {

int gHooksLeft = 0;

void Budget(lua_State* state, lua_Debug*) {
  if (--gHooksLeft <= 0) luaL_error(state, "step budget spent");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool seeded = [] {
    EditTestSeams().particleSeed = 7;
    return true;
  }();
  (void)seeded;
  FileRegisterMemory("fx/fuzz.lua", size ? data : reinterpret_cast<const uint8_t*>(""), uint32_t(size));
  {
    TLuaParticleSystem system;
    TEmitterLocus locus;
    system.RegisterParameter("dLocus", &locus);
    lua_State* state = system.GetScript()->GetState();
    LuaSetMemoryLimit(state, 64u << 20);
    gHooksLeft = 500;
    lua_sethook(state, Budget, LUA_MASKCOUNT, 1000);
    if (system.LoadSpec("fx/fuzz.lua")) {
      system.CreateParticles(4);
      for (int frame = 0; frame < 4 && gHooksLeft > 0; ++frame) system.Update(16);
      system.RunAnimStream(16);
    }
  }
  FileRegisterMemory("fx/fuzz.lua", nullptr, 0);
  return 0;
}

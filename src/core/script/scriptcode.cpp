/*
 * Compiles a Lua script file into a binary chunk and shares the result through the asset manager.
 * Get asks the registry first; on a miss it compiles the file in a Lua state of its own, gathers
 * the dumped blocks in a TChunkBuffer and registers the outcome under the path.
 */
#include "core/script/scriptcode.h"

#include <climits>
#include <string>

#include "core/script/lua/lfauxlib.h"
#include "core/script/luawrapper.h"

namespace {

struct TChunkBuffer {
  std::string bytes;
};

}  // namespace

TScriptCode::TScriptCode(const char* bytes, int length) : mCode(bytes, length), mLength(length) {}

// The address of this function serves as the class id, so no number has to be assigned by hand.
TClassId TScriptCode::ClassId() { return reinterpret_cast<TClassId>(&TScriptCode::ClassId); }

TString TScriptCode::GetClassName() const { return "TScriptCode"; }

bool TScriptCode::IsKindOf(TClassId id) const { return id == ClassId() || id == TAsset::ClassId(); }

TScriptCode::~TScriptCode() = default;

std::shared_ptr<TScriptCode> TScriptCode::FromAsset(const std::shared_ptr<TAsset>& asset) {
  return AssetCast<TScriptCode>(asset);
}

int TScriptCode::WriteChunk(lua_State* state, const void* block, size_t size, void* data) {
  (void)state;
  static_cast<TChunkBuffer*>(data)->bytes.append(static_cast<const char*>(block), size);
  return 1;
}

void SetLuaPath(lua_State* state, const TString& searchPath) {
  lua_pushliteral(state, "LUA_PATH");
  LuaPushString(state, searchPath);
  lua_settable(state, LUA_GLOBALSINDEX);
}

std::shared_ptr<TScriptCode> TScriptCode::Get(const TString& path, const TString& searchPath, TString* error) {
  if (path.Length() == 0) return nullptr;
  TAssetManager* manager = TAssetManager::Instance();
  if (manager != nullptr) {
    // A hit ignores searchPath and leaves *error as it was.
    if (std::shared_ptr<TScriptCode> cached = manager->FindAs<TScriptCode>(path)) return cached;
  }

  lua_State* state = lua_open();
  SetLuaPath(state, searchPath.Length() == 0 ? TString("assets/?;../?;?") : searchPath);
  std::shared_ptr<TScriptCode> code;
  if (luaL_loadfile(state, path.CStr()) != 0) {
    // The message lives in the Lua state, so it has to be taken before lua_close.
    if (error != nullptr) *error = LuaToString(state, -1);
  } else {
    TChunkBuffer buffer;
    lua_dump(state, &TScriptCode::WriteChunk, &buffer);
    // The asset keeps its length as an int; a longer chunk gives no asset.
    if (buffer.bytes.size() <= static_cast<size_t>(INT_MAX))
      code = std::make_shared<TScriptCode>(buffer.bytes.data(), static_cast<int>(buffer.bytes.size()));
  }
  lua_close(state);
  if (manager != nullptr) manager->Register(path, code);
  return code;
}

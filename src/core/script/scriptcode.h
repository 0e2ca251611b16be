// A compiled script file as an asset: the binary chunk of the file, kept in the asset registry
// under the file's name so that running the file again skips the compiler.
#pragma once

#include <cstddef>
#include <memory>

#include "core/platform/tstring.h"
#include "core/render/asset.h"
#include "core/script/lua/lfapi.h"

class TScriptCode : public TAsset {
 public:
  TScriptCode(const char* bytes, int length);

  static TClassId ClassId();
  TString GetClassName() const override;
  bool IsKindOf(TClassId id) const override;
  ~TScriptCode() override;

  static std::shared_ptr<TScriptCode> FromAsset(const std::shared_ptr<TAsset>& asset);

  // A copy of the chunk bytes (zero bytes included).
  TString GetCode() const { return mCode; }
  int GetLength() const { return mLength; }

  // The compiled chunk of the script file at path, from the registry when it is live there;
  // empty on failure, with the loader's message in *error when error is not null.
  static std::shared_ptr<TScriptCode> Get(const TString& path, const TString& searchPath, TString* error);

  // lua_dump writer: appends a block to the TChunkBuffer at data.
  static int WriteChunk(lua_State* state, const void* block, size_t size, void* data);

 private:
  TString mCode;
  int mLength;
};

// Sets the global LUA_PATH of the state to the search path.
void SetLuaPath(lua_State* state, const TString& searchPath);

// The assets one screen, scene or effect keeps loaded, by the names it asked for. A bare name
// becomes a file through the standard extensions and is loaded by the class of its kind.
#pragma once

#include <map>
#include <memory>

#include "core/platform/tstring.h"
#include "core/render/asset.h"

class TTexture;
class TSound;

class TAssetMap {
 public:
  TAssetMap() = default;
  virtual ~TAssetMap();
  TAssetMap(const TAssetMap&) = delete;
  TAssetMap& operator=(const TAssetMap&) = delete;

  void Clear();
  // With an asset: stored under the name as it is. Without: found and loaded (see the .cpp).
  void AddAsset(const TString& name, const std::shared_ptr<TAsset>& asset = nullptr,
                bool silent = false);
  // Names up to a null pointer.
  void AddAssets(const char* const* names);
  bool HasAsset(const TString& name);
  std::shared_ptr<TTexture> GetTexture(const TString& name);
  std::shared_ptr<TSound> GetSound(const TString& name);
  void SetAutoLoad(bool on) { mAutoLoad = on; }
  bool GetAutoLoad() const { return mAutoLoad; }

  // "%s;%d;%d": the name, 0 and the number after "group=" in the options (0 without).
  static TString MakeSoundKey(const TString& name, const TString& options);

 private:
  // The entry as a T, loading it when auto-load is on; the log line's format takes the name and
  // the auto-load setting.
  template <class T>
  std::shared_ptr<T> Lookup(const TString& name, const char* missingFormat);

  std::map<TString, std::shared_ptr<TAsset>> mAssets;
  bool mAutoLoad = false;
};

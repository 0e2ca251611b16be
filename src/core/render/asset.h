// Assets (loadable resources held by shared pointers) and the registry that finds live ones by key.
#pragma once

#include <map>
#include <memory>

#include "core/platform/tstring.h"

// A class id is the address of a function of the class.
using TClassId = const void*;

class TAsset : public std::enable_shared_from_this<TAsset> {
 public:
  TAsset() = default;
  TAsset(const TAsset&) = delete;
  TAsset& operator=(const TAsset&) = delete;

  static TClassId ClassId();

  virtual TString GetClassName() const;
  // True for the class's own id and the ids of its bases.
  virtual bool IsKindOf(TClassId id) const;
  virtual ~TAsset();
  // Drop, and later rebuild, what the asset holds on the display device. Both may be repeated.
  virtual void ReleaseDeviceData();
  virtual void RestoreDeviceData();
};

// The asset as a T, sharing ownership; empty when the asset is empty or not of kind T.
template <class T>
std::shared_ptr<T> AssetCast(const std::shared_ptr<TAsset>& asset) {
  if (!asset || !asset->IsKindOf(T::ClassId())) return nullptr;
  return std::static_pointer_cast<T>(asset);
}

// Weak references to assets by key. Never keeps an asset alive.
class TAssetManager {
 public:
  // The first manager made becomes the instance until it is destroyed.
  TAssetManager();
  virtual ~TAssetManager();
  TAssetManager(const TAssetManager&) = delete;
  TAssetManager& operator=(const TAssetManager&) = delete;

  // Null while no manager exists.
  static TAssetManager* Instance();

  // The live asset under the key, else empty. A key without an entry gets an empty one.
  std::shared_ptr<TAsset> Find(const TString& key);
  // Find, taking the asset only when it is of kind T (another class counts as absent).
  template <class T>
  std::shared_ptr<T> FindAs(const TString& key) {
    return AssetCast<T>(Find(key));
  }
  // Replaces any entry of the key.
  void Register(const TString& key, const std::shared_ptr<TAsset>& asset);
  void Remove(const TString& key);
  // Entries, live, expired and empty alike.
  int GetCount() const;
  // In key order: erases entries whose asset is gone; live assets drop their device data.
  void ReleaseAll();
  // In key order: live assets rebuild their device data; expired entries stay.
  void RestoreAll();

 private:
  std::map<TString, std::weak_ptr<TAsset>> mAssets;
};

/*
 * Keeps assets findable by key through weak references, so that the holders of the shared pointers
 * alone decide how long an asset lives. The first manager constructed publishes itself in the
 * render state, and the release and restore passes call the device hooks of live assets. A lookup
 * leaves an empty entry behind for an unknown key, and the release pass sweeps such entries out
 * together with expired ones.
 */
#include "core/render/asset.h"

#include <utility>
#include <vector>

#include "core/render/renderstate.h"

namespace {

using TEntries = std::vector<std::pair<TString, std::weak_ptr<TAsset>>>;
}  // namespace

TClassId TAsset::ClassId() { return reinterpret_cast<TClassId>(&TAsset::ClassId); }

TString TAsset::GetClassName() const { return "TAsset"; }

bool TAsset::IsKindOf(TClassId id) const { return id == ClassId(); }

TAsset::~TAsset() = default;

void TAsset::ReleaseDeviceData() {}

void TAsset::RestoreDeviceData() {}

TAssetManager::TAssetManager() {
  if (!RenderState().assetManager) RenderState().assetManager = this;
}

TAssetManager::~TAssetManager() {
  if (RenderState().assetManager == this) RenderState().assetManager = nullptr;
}

TAssetManager* TAssetManager::Instance() { return RenderState().assetManager; }

std::shared_ptr<TAsset> TAssetManager::Find(const TString& key) { return mAssets[key].lock(); }

void TAssetManager::Register(const TString& key, const std::shared_ptr<TAsset>& asset) {
  mAssets[key] = asset;
}

void TAssetManager::Remove(const TString& key) { mAssets.erase(key); }

int TAssetManager::GetCount() const { return static_cast<int>(mAssets.size()); }

// Both passes walk a copy of the entries: an asset's device call, or its destruction when the
// pass drops the last holder, may register or remove keys.
void TAssetManager::ReleaseAll() {
  TEntries entries(mAssets.begin(), mAssets.end());
  for (auto& [key, weak] : entries) {
    if (std::shared_ptr<TAsset> asset = weak.lock()) {
      asset->ReleaseDeviceData();
      continue;
    }
    // Looked up again because an earlier asset's call may have removed the key or registered a new
    // asset under it since the copy was made.
    auto it = mAssets.find(key);
    if (it != mAssets.end() && it->second.expired()) mAssets.erase(it);
  }
}

void TAssetManager::RestoreAll() {
  TEntries entries(mAssets.begin(), mAssets.end());
  for (auto& [key, weak] : entries) {
    if (std::shared_ptr<TAsset> asset = weak.lock()) asset->RestoreDeviceData();
  }
}

// A triangle mesh read from a ".mesh" file: vertices of eight fixed-point values and 16-bit
// indices, three per triangle. Kept in memory and read again when the display is restored.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/platform/vecmath.h"
#include "core/render/asset.h"

class TModel : public TAsset {
 public:
  struct TVertex {
    TVec3 position;
    TVec3 normal;
    TVec2 uv;
  };
  struct TMesh {
    std::vector<TVertex> vertices;
    std::vector<uint16_t> indices;  // 3 x the triangle count
    TString path;
  };

  TModel() = default;
  static TClassId ClassId();
  static std::shared_ptr<TModel> Cast(const std::shared_ptr<TAsset>& asset) {
    return AssetCast<TModel>(asset);
  }
  // The live model of the file, else a new one loaded and registered; empty on failure.
  static std::shared_ptr<TModel> Get(const TString& fileName);

  TString GetClassName() const override;
  bool IsKindOf(TClassId id) const override;
  ~TModel() override;
  void ReleaseDeviceData() override {}
  void RestoreDeviceData() override;

  bool Init(const TString& path);
  // Reads the file's bytes into a new mesh; false, with a log line, when they are not a mesh.
  bool Read(const uint8_t* bytes, size_t size, const TString& path);
  // Null until a load got past the tag.
  const TMesh* GetMesh() const { return mMesh.get(); }

 private:
  std::unique_ptr<TMesh> mMesh;
};

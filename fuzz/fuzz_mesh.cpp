// fuzz-libs: lf_render
// ".mesh" triangle meshes: counts checked against the bytes left.
#include <cstdint>

#include "core/render/model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TModel model;
  if (!model.Read(data, size, "fuzz/input.mesh")) return 0;
  const TModel::TMesh* mesh = model.GetMesh();
  if (mesh->indices.size() % 3 != 0) __builtin_trap();
  return 0;
}

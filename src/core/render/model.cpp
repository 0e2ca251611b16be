/*
 * Loads triangle meshes from a small binary format and shares them through the asset manager. Get
 * returns a registered model or builds one with Init, which reads the whole file into memory and
 * passes it to Read for checking and unpacking. The path kept in the mesh lets RestoreDeviceData
 * load it again.
 */
#include "core/render/model.h"

#include <string_view>

#include "core/platform/file.h"
#include "core/platform/log.h"

namespace {

// Largest file read: 65535 vertices and 65535 triangles fit well below it.
constexpr int kMaxMeshBytes = 8 << 20;

// Low byte first, whatever the machine's order: 0x34 0x12 gives 0x1234.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

TClassId TModel::ClassId() { return reinterpret_cast<TClassId>(&TModel::ClassId); }

TString TModel::GetClassName() const { return "TModel"; }

bool TModel::IsKindOf(TClassId id) const { return id == ClassId() || TAsset::IsKindOf(id); }

TModel::~TModel() = default;

std::shared_ptr<TModel> TModel::Get(const TString& fileName) {
  TAssetManager* manager = TAssetManager::Instance();
  if (manager)
    if (std::shared_ptr<TModel> found = manager->FindAs<TModel>(fileName)) return found;
  std::shared_ptr<TModel> model = std::make_shared<TModel>();
  if (!model->Init(fileName)) return nullptr;
  // Registered only after a successful Init, so a failed load is tried again on the next Get.
  if (manager) manager->Register(fileName, model);
  return model;
}

void TModel::RestoreDeviceData() {
  if (!mMesh) return;
  // A copy, because Init destroys mMesh and the path in it before using its argument.
  TString path = mMesh->path;
  Init(path);
}

bool TModel::Init(const TString& path) {
  mMesh.reset();
  if (path.Find(".mesh") < 0) return false;
  TFile* file = FileOpen(path, 0);
  if (!file) {
    Log("TModel::Init: Failed to load %s", path.CStr());
    return false;
  }
  int length = file->Length();
  std::vector<uint8_t> bytes;
  // Checked before the resize, where a negative length would turn into a huge size.
  bool read = length >= 0 && length <= kMaxMeshBytes;
  if (read) {
    bytes.resize(size_t(length));
    read = FileRead(file, bytes.data(), length) == length;
  }
  FileClose(file);
  if (!read) {
    Log("TModel::Init: Failed to read %s", path.CStr());
    return false;
  }
  return Read(bytes.data(), bytes.size(), path);
}

bool TModel::Read(const uint8_t* bytes, size_t size, const TString& path) {
  mMesh = std::make_unique<TMesh>();
  if (size < 4 || std::string_view(reinterpret_cast<const char*>(bytes), 4) != "TRIS") return false;
  if (size < 8) {
    Log("TModel::Init: %s ends before its counts", path.CStr());
    return false;
  }
  size_t v = U16(bytes + 4), t = U16(bytes + 6);
  // Each vertex takes 16 bytes and each triangle 6: 3 vertices and 1 triangle need 54 bytes after
  // the 8-byte header. Extra bytes are ignored.
  if (size - 8 < v * 16 + t * 6) {
    Log("TModel::Init: %s ends before its %zu vertices and %zu triangles", path.CStr(), v, t);
    return false;
  }
  const uint8_t* p = bytes + 8;
  // Numbers are signed 16-bit thousandths: 0xFC18 is -1000 and gives -1.0. Each call advances p,
  // so the calls below must keep the file's order.
  auto value = [&p]() {
    float f = float(int16_t(U16(p))) / 1000.0f;
    p += 2;
    return f;
  };
  mMesh->vertices.resize(v);
  for (TVertex& vertex : mMesh->vertices) {
    vertex.position.x = value();
    vertex.position.y = value();
    vertex.position.z = value();
    vertex.normal.x = value();
    vertex.normal.y = value();
    vertex.normal.z = value();
    vertex.uv.x = value();
    vertex.uv.y = value();
  }
  mMesh->indices.resize(t * 3);
  for (uint16_t& index : mMesh->indices) {
    index = U16(p);
    p += 2;
  }
  mMesh->path = path;
  return true;
}

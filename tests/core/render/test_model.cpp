// ctest-labels: unit sprites
// Meshes from ".mesh" files: values, shared models and damaged files.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/platform/log.h"
#include "core/render/model.h"
#include "tests/core/render/texture_test_util.h"

namespace {

// Builds small mesh files in memory and checks what TModel::Get makes of them. Put16 appends a
// value low byte first, and Mesh uses it to lay out a whole file. A test hands those bytes to
// mFiles under a path and then loads the same path, so the file has to be added before the call to
// Get. Failed loads are seen as an empty pointer and, for two of the files, as a line in the log.
void Put16(TBytes& b, int v) {
  b.push_back(uint8_t(v & 0xFF));
  b.push_back(uint8_t((v >> 8) & 0xFF));
}

// "TRIS", the counts, the vertices' values (eight each) and the indices.
TBytes Mesh(int v, int t, const std::vector<int>& values, const std::vector<int>& indices) {
  TBytes b = {'T', 'R', 'I', 'S'};
  Put16(b, v);
  Put16(b, t);
  // The counts are written as given and not compared with the lists, so a test can announce more
  // indices than it supplies.
  for (int x : values) Put16(b, x);
  for (int i : indices) Put16(b, i);
  return b;
}

class ModelTest : public testing::Test {
 protected:
  TAssetManager mAssets;
  TMemoryFiles mFiles;
};

}  // namespace

TEST_F(ModelTest, ValuesAreFixedPointWithThreeDecimals) {
  // Stored values are thousandths in signed 16 bits: 1500 becomes 1.5, and -250 is written as
  // 0xFF06 and must come back as -0.25. In each group of eight, the first two are the position and
  // the last two the uv; the second vertex covers both ends of the range.
  std::vector<int> values = {1500, -250, 0, 1, 2, 3, 1000, -1000,  //
                             32767, -32768, 7, 8, 9, 10, 11, 12,   //
                             0, 0, 0, 0, 0, 0, 0, 0};
  mFiles.Add("m/tri.mesh", Mesh(3, 1, values, {2, 0, 1}));
  std::shared_ptr<TModel> m = TModel::Get("m/tri.mesh");
  ASSERT_TRUE(m && m->GetMesh());
  const TModel::TMesh& mesh = *m->GetMesh();
  ASSERT_EQ(mesh.vertices.size(), 3u);
  EXPECT_FLOAT_EQ(mesh.vertices[0].position.x, 1.5f);
  EXPECT_FLOAT_EQ(mesh.vertices[0].position.y, -0.25f);
  EXPECT_FLOAT_EQ(mesh.vertices[0].uv.x, 1.0f);
  EXPECT_FLOAT_EQ(mesh.vertices[0].uv.y, -1.0f);
  EXPECT_FLOAT_EQ(mesh.vertices[1].position.x, 32.767f);
  EXPECT_FLOAT_EQ(mesh.vertices[1].position.y, -32.768f);
  EXPECT_EQ(mesh.indices, (std::vector<uint16_t>{2, 0, 1}));
  EXPECT_EQ(mesh.path, "m/tri.mesh");
  EXPECT_EQ(TModel::Get("m/tri.mesh"), m);

  // Restoring reads the file again.
  mFiles.Add("m/tri.mesh", Mesh(0, 0, {}, {}));
  m->RestoreDeviceData();
  EXPECT_TRUE(m->GetMesh()->vertices.empty());
  EXPECT_TRUE(m->GetMesh()->indices.empty());
}

TEST_F(ModelTest, DamagedAndMisnamedFilesFail) {
  mFiles.Add("m/caps.MESH", Mesh(0, 0, {}, {}));
  mFiles.Add("m/tag.mesh", TBytes{'T', 'R', 'I', 'X', 0, 0, 0, 0});
  mFiles.Add("m/short.mesh", Mesh(2, 1, std::vector<int>(16, 5), {0, 1}));  // one index missing
  // Five bytes: the file stops in the middle of its first count.
  mFiles.Add("m/counts.mesh", TBytes{'T', 'R', 'I', 'S', 1});
  TLogCapture log;
  EXPECT_FALSE(TModel::Get("m/caps.MESH"));
  EXPECT_FALSE(TModel::Get("m/missing.mesh"));
  EXPECT_TRUE(log.Contains("TModel::Init: Failed to load m/missing.mesh"));
  EXPECT_FALSE(TModel::Get("m/tag.mesh"));
  log.Clear();
  EXPECT_FALSE(TModel::Get("m/short.mesh"));
  EXPECT_TRUE(log.Contains("m/short.mesh"));
  EXPECT_FALSE(TModel::Get("m/counts.mesh"));
}

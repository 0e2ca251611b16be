// ctest-labels: unit sprites
// Asset maps: the extension search, the loaders by kind, the keys and the fixed log lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/audio/datasource.h"
#include "core/audio/sound.h"
#include "core/platform/log.h"
#include "core/render/animatedtexture.h"
#include "core/render/model.h"
#include "core/render/sprites/assetmap.h"
#include "core/script/scriptcode.h"
#include "tests/core/render/render_test_util.h"
#include "tests/core/render/texture_test_util.h"

namespace {

// Fills asset maps from in-memory files and checks which file, loader and registry key a name
// leads to. Sounds go through a fake builder that notes its requests and hands out a source
// without data, so the tests see what the map asked for without decoding audio. Looking in the
// asset manager as well as in the map shows the keys under which an asset is registered. The
// builder has to be registered before a sound is added.
class TSilence : public TSoundDataSource {
 public:
  uint32_t Read(void*, uint32_t, uint32_t) override { return 0; }
  uint64_t GetTotalBytes() override { return 0; }
  int GetRate() override { return 44100; }
  int GetChannels() override { return 1; }
  double GetSeconds() override { return 0; }
};

// Every request is recorded; ".spx" files give nothing.
class TSilenceBuilder : public TSoundDataSourceBuilder {
 public:
  std::shared_ptr<TSoundDataSource> Build(const TString& name, bool streaming) override {
    mRequests.push_back(std::string(name.CStr()) + (streaming ? " stream" : " memory"));
    // The null source makes the load fail, which the s/hiss case needs for its error line.
    if (name.Find(".spx") >= 0) return nullptr;
    return std::make_shared<TSilence>();
  }
  std::vector<std::string> mRequests;
};

TBytes Text(const std::string& s) { return TBytes(s.begin(), s.end()); }

// The image name is relative to the description's folder, so a/both.xml needs a/sheet.png beside
// it.
const char* const kAnim =
    "<sequence><img name=\"sheet.png\"/><framelist><frame w=\"2\" h=\"2\"/></framelist></sequence>";

class AssetMapTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    // The registry gets a plain pointer to a member, so TearDown has to clear it before mSounds is
    // destroyed. Both extensions share one builder and so one request list.
    TSoundDataSourceBuilder::Register("ogg", &mSounds);
    TSoundDataSourceBuilder::Register("spx", &mSounds);
  }
  void TearDown() override {
    TSoundDataSourceBuilder::ClearRegistry();
    RendererFixture::TearDown();
  }

  TAssetManager mAssets;
  TMemoryFiles mFiles;
  TSilenceBuilder mSounds;
  // Declared last and so destroyed first: the map drops its assets while the manager, files and
  // builder still exist.
  TAssetMap mMap;
};

}  // namespace

TEST_F(AssetMapTest, ExtensionsAreTriedInOrderAndTheKindPicksTheLoader) {
  mFiles.Add("a/both.xml", Text(kAnim));
  mFiles.Add("a/both.png", EncodePng(4, 4, true));
  mFiles.Add("a/sheet.png", EncodePng(4, 4, true));
  mFiles.Add("a/pic.jpg", EncodeJpeg(4, 4));
  mFiles.Add("a/pic.png", EncodePng(4, 4, true));
  mFiles.Add("a/exact.png", EncodePng(2, 2, true));
  // A decoy: it would be loaded as an animation if extensions were tried before the name as
  // written.
  mFiles.Add("a/exact.png.xml", Text(kAnim));
  mFiles.Add("a/tris.mesh", TBytes{'T', 'R', 'I', 'S', 0, 0, 0, 0});
  mFiles.Add("a/code.lua", Text("x = 1"));

  mMap.AddAsset("a\\both");
  mMap.AddAsset("a/pic");
  mMap.AddAsset("a/exact.png");
  mMap.AddAsset("a/tris");
  mMap.AddAsset("a/code");
  // ".xml" comes before ".png"; a backslashed name is the slashed one.
  std::shared_ptr<TTexture> both = mMap.GetTexture("a/both");
  ASSERT_TRUE(both);
  EXPECT_TRUE(TAnimatedTexture::Cast(both));
  EXPECT_EQ(mMap.GetTexture("a\\both"), both);
  EXPECT_EQ(mAssets.Find("a/both::"), both);
  // ".jpg" before ".png".
  std::shared_ptr<TTexture> pic = mMap.GetTexture("a/pic");
  ASSERT_TRUE(pic);
  // Position 0 means that the source name starts with the path; more text may follow it.
  EXPECT_EQ(pic->GetSourceName().Find("a/pic.jpg"), 0) << pic->GetSourceName().CStr();
  EXPECT_EQ(mAssets.Find("a/pic:tex"), pic);
  // A name that exists as written is not extended: a plain texture.
  std::shared_ptr<TTexture> exact = mMap.GetTexture("a/exact.png");
  ASSERT_TRUE(exact);
  EXPECT_FALSE(TAnimatedTexture::Cast(exact));
  EXPECT_TRUE(TModel::Cast(mAssets.Find("a/tris")));
  EXPECT_TRUE(TScriptCode::FromAsset(mAssets.Find("a/code")));
  EXPECT_TRUE(mMap.HasAsset("a/code"));

  // A live registered asset is taken without loading again.
  TAssetMap second;
  second.AddAsset("a/pic");
  EXPECT_EQ(second.GetTexture("a/pic"), pic);

  mMap.Clear();
  EXPECT_FALSE(mMap.HasAsset("a/code"));
}

TEST_F(AssetMapTest, SoundsKeepTheirOptionsAndGroup) {
  mFiles.Add("s/boom.ogg", TBytes{1});
  mFiles.Add("s/hiss.spx", TBytes{1});
  // The group number ends at the first character that is no digit, so "37x" gives 37. The options
  // stay part of the name, and a lookup without them finds nothing.
  mMap.AddAsset("s/boom?group=37x");
  std::shared_ptr<TSound> boom = mMap.GetSound("s/boom?group=37x");
  ASSERT_TRUE(boom);
  EXPECT_EQ(mSounds.mRequests, (std::vector<std::string>{"s/boom.ogg memory"}));
  EXPECT_EQ(mAssets.Find("s/boom?group=37x;0;37"), boom);  // the map's key
  EXPECT_EQ(mAssets.Find("s/boom.ogg;1;37"), boom);        // the sound's own: it joined group 37
  EXPECT_FALSE(mMap.GetSound("s/boom"));

  TLogCapture log;
  mMap.AddAsset("s/hiss?group=2");
  // The options go behind the extension that was found, and the failed load leaves no entry.
  EXPECT_TRUE(log.Contains("TAssetMap::AddAsset: Error loading s/hiss.spx?group=2"));
  EXPECT_FALSE(mMap.HasAsset("s/hiss?group=2"));
  // A sound is no texture, and asking says nothing.
  log.Clear();
  EXPECT_FALSE(mMap.GetTexture("s/boom?group=37x"));
  EXPECT_TRUE(log.Lines().empty());

  EXPECT_EQ(TAssetMap::MakeSoundKey("n", ""), "n;0;0");
  EXPECT_EQ(TAssetMap::MakeSoundKey("n", "?x=1"), "n;0;0");
  // The group is found behind other options too; without one it is 0.
  EXPECT_EQ(TAssetMap::MakeSoundKey("n", "?a=1&group=12"), "n;0;12");
}

TEST_F(AssetMapTest, MissingAssetsLogTheFixedLines) {
  TLogCapture log;
  EXPECT_FALSE(mMap.GetTexture("none"));
  EXPECT_TRUE(log.Contains("Texture asset not found: none (auto load set to false)"));
  EXPECT_FALSE(mMap.HasAsset("none"));  // the empty entry counts as absent

  log.Clear();
  mMap.SetAutoLoad(true);
  EXPECT_FALSE(mMap.GetTexture("none"));
  ASSERT_EQ(log.Lines().size(), 2u);
  // The load is tried inside the lookup, so its line comes first and the lookup's own line second.
  EXPECT_TRUE(log.Contains("TAssetMap::AddAsset: Failed to find asset none with any standard extension "
                           "(jpg/jp2/png/anm/xml/ogg/mesh)"));
  EXPECT_NE(log.Lines()[1].find("Texture asset not found: none (auto load set to true)"), std::string::npos);

  log.Clear();
  EXPECT_FALSE(mMap.GetSound("quiet"));
  EXPECT_TRUE(log.Contains("Sound asset not found: quiet"));

  log.Clear();
  // Without a given asset the name is searched for as usual; the last argument keeps the failure
  // out of the log.
  mMap.AddAsset("gone", nullptr, true);
  EXPECT_TRUE(log.Lines().empty());

  // A kind without a loader is not loaded.
  mFiles.Add("t/readme.txt", TBytes{'x'});
  mMap.AddAsset("t/readme.txt");
  // The file exists as written, so the search succeeds and the loading step is the one that fails.
  EXPECT_TRUE(log.Contains("TAssetMap::AddAsset: Error loading t/readme.txt"));
}

TEST_F(AssetMapTest, GivenAssetsAndNameListsFillTheMap) {
  std::shared_ptr<TTexture> t = MakeTexture(2, 2, 0);
  mMap.AddAsset("mine\\pic", t);
  EXPECT_EQ(mMap.GetTexture("mine/pic"), t);
  mFiles.Add("l/a.png", EncodePng(2, 2, true));
  mFiles.Add("l/b.png", EncodePng(2, 2, true));
  // The null pointer ends the list.
  const char* names[] = {"l/a", "l/b", nullptr};
  mMap.AddAssets(names);
  EXPECT_TRUE(mMap.HasAsset("l/a") && mMap.HasAsset("l/b"));
  // The map keeps its assets alive; clearing releases them.
  std::weak_ptr<TTexture> weak = mMap.GetTexture("l/a");
  mMap.Clear();
  EXPECT_TRUE(weak.expired());
}

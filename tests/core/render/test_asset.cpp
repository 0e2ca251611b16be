// ctest-labels: unit render
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/render/asset.h"

namespace {

// Checks the asset registry with small fake assets whose device calls are written to gCalls, so a
// test can compare the order of a release or restore pass. Tests register shared pointers, keep or
// drop them, and then look at lookups, the entry count and the recorded calls. The log is global
// and outlives a test, so the fixture empties it before each one.
std::vector<std::string> gCalls;

class TCounted : public TAsset {
 public:
  explicit TCounted(std::string name) : mName(std::move(name)) {}
  // The function's own address serves as the id, so a class gets an identity by defining its own
  // ClassId, with no table of numbers to maintain.
  static TClassId ClassId() { return reinterpret_cast<TClassId>(&TCounted::ClassId); }
  static std::shared_ptr<TCounted> Cast(const std::shared_ptr<TAsset>& a) {
    return AssetCast<TCounted>(a);
  }
  TString GetClassName() const override { return "TCounted"; }
  // Asks the base class after its own id, so a TCounted also passes as a TAsset; without that call
  // the check against TAsset::ClassId() would fail.
  bool IsKindOf(TClassId id) const override { return id == ClassId() || TAsset::IsKindOf(id); }
  void ReleaseDeviceData() override { gCalls.push_back("release " + mName); }
  void RestoreDeviceData() override { gCalls.push_back("restore " + mName); }

 private:
  std::string mName;
};

// Has its own id but keeps the inherited class name "TAsset", which shows that casts go by
// IsKindOf and not by the name.
class TOther : public TAsset {
 public:
  static TClassId ClassId() { return reinterpret_cast<TClassId>(&TOther::ClassId); }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || TAsset::IsKindOf(id); }
};

// Removes another key and re-registers itself under a new one while the pass runs.
class TMeddler : public TAsset {
 public:
  // Registered under "b", this asset is reached before "c", so the running pass loses an entry it
  // has not visited yet and gains "z" behind it. shared_from_this() needs a shared_ptr owner,
  // hence make_shared in the test.
  void ReleaseDeviceData() override {
    TAssetManager::Instance()->Remove("c");
    TAssetManager::Instance()->Register("z", shared_from_this());
  }
};

class AssetTest : public testing::Test {
 protected:
  void SetUp() override { gCalls.clear(); }
  // Built anew for each test and the first manager alive, so it is also what Instance() returns;
  // TMeddler depends on that.
  TAssetManager mManager;
};

}  // namespace

TEST_F(AssetTest, InstanceFollowsTheManager) {
  EXPECT_EQ(TAssetManager::Instance(), &mManager);
  {
    TAssetManager second;  // not the instance while the first lives
    EXPECT_EQ(TAssetManager::Instance(), &mManager);
  }
  EXPECT_EQ(TAssetManager::Instance(), &mManager);
}

TEST_F(AssetTest, RegisterFindAndExpiry) {
  auto a = std::make_shared<TCounted>("a");
  mManager.Register("a.png:tex", a);
  EXPECT_EQ(mManager.Find("a.png:tex"), a);
  EXPECT_EQ(a.use_count(), 1);  // the manager holds no strong reference

  a.reset();
  EXPECT_EQ(mManager.Find("a.png:tex"), nullptr);
  EXPECT_EQ(mManager.GetCount(), 1);  // the expired entry stays

  auto again = std::make_shared<TCounted>("a2");
  mManager.Register("a.png:tex", again);
  EXPECT_EQ(mManager.Find("a.png:tex"), again);
  EXPECT_EQ(mManager.GetCount(), 1);

  mManager.Remove("a.png:tex");
  // Removing an unknown key is accepted and, unlike a lookup, adds no entry.
  mManager.Remove("never");
  EXPECT_EQ(mManager.GetCount(), 0);
}

TEST_F(AssetTest, LookupOfMissingKeyLeavesEntryUntilReleaseAll) {
  EXPECT_EQ(mManager.Find("missing"), nullptr);
  // The failed lookup itself inserted an empty entry, so the count is 1 before anything is
  // registered.
  EXPECT_EQ(mManager.GetCount(), 1);
  auto live = std::make_shared<TCounted>("live");
  mManager.Register("b", live);
  {
    auto gone = std::make_shared<TCounted>("gone");
    mManager.Register("c", gone);
  }
  EXPECT_EQ(mManager.GetCount(), 3);
  mManager.ReleaseAll();
  // Of "missing" (empty), "b" (live) and "c" (expired) only "b" survives, and only its asset gets
  // a release call.
  EXPECT_EQ(mManager.GetCount(), 1);
  EXPECT_EQ(gCalls, std::vector<std::string>{"release live"});
}

TEST_F(AssetTest, PassesRunInKeyOrderAndOncePerEntry) {
  auto x = std::make_shared<TCounted>("x");
  auto y = std::make_shared<TCounted>("y");
  mManager.Register("m", y);
  mManager.Register("b", x);
  mManager.Register("x", x);  // the same asset under a second key
  {
    auto gone = std::make_shared<TCounted>("gone");
    mManager.Register("a", gone);
  }
  mManager.RestoreAll();
  // The keys sort as a, b, m, x: "a" has expired, "b" gives x, "m" gives y and "x" gives x again.
  // Calls are made per key, not per asset.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"restore x", "restore y", "restore x"}));
  EXPECT_EQ(mManager.GetCount(), 4);  // restoring skips expired entries without erasing them
  gCalls.clear();
  mManager.ReleaseAll();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"release x", "release y", "release x"}));
  // Releasing erases the expired "a", so 4 entries become 3.
  EXPECT_EQ(mManager.GetCount(), 3);
}

TEST_F(AssetTest, PassSurvivesRegistryChangesFromDeviceCalls) {
  auto meddler = std::make_shared<TMeddler>();
  auto c = std::make_shared<TCounted>("c");
  mManager.Register("b", meddler);
  mManager.Register("c", c);
  mManager.ReleaseAll();
  EXPECT_EQ(mManager.Find("c"), nullptr);  // removed during the pass, left a fresh empty entry
  EXPECT_EQ(mManager.Find("z"), meddler);
}

TEST_F(AssetTest, TypedCastsRejectOtherClasses) {
  std::shared_ptr<TAsset> counted = std::make_shared<TCounted>("k");
  std::shared_ptr<TAsset> other = std::make_shared<TOther>();
  EXPECT_EQ(TCounted::Cast(counted), counted);
  EXPECT_EQ(TCounted::Cast(other), nullptr);
  EXPECT_EQ(TCounted::Cast(nullptr), nullptr);
  EXPECT_EQ(AssetCast<TAsset>(other), other);  // every asset is a TAsset
  EXPECT_EQ(counted->GetClassName(), TString("TCounted"));
  EXPECT_EQ(other->GetClassName(), TString("TAsset"));
  EXPECT_TRUE(counted->IsKindOf(TAsset::ClassId()));
  EXPECT_FALSE(std::make_shared<TAsset>()->IsKindOf(TCounted::ClassId()));

  // A cached asset found under a key of another class counts as absent.
  mManager.Register("shared.key", other);
  EXPECT_EQ(mManager.FindAs<TCounted>("shared.key"), nullptr);
  EXPECT_EQ(mManager.FindAs<TOther>("shared.key"), other);
  auto cast = TCounted::Cast(counted);
  counted.reset();
  EXPECT_EQ(cast.use_count(), 1);  // the cast shares ownership
}

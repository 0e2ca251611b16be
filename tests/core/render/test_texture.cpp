// ctest-labels: unit textures
// Textures on the recording device: keys and caching, loading, surface sizes and formats, alpha,
// masks, lock, drawing, blits, release and restore.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/render/asset.h"
#include "tests/core/render/render_test_util.h"
#include "tests/core/render/texture_test_util.h"

namespace {

using TexturePtr = std::shared_ptr<TTexture>;

// Opaque pixel whose red differs by position, so a mask read at the wrong place shows up. Pixel
// (3, 5) has red 3 x 30 + 5 = 95. In an 8 x 8 image the largest value is 217, which fits the byte;
// in wider images red wraps, and the carry falls on alpha bits that are already set.
uint32_t MaskRed(int x, int y) { return 0xFF000000u | uint32_t(x * 30 + y) << 16; }

// An asset that is not a texture, used to occupy a texture's key.
class TOther : public TAsset {
 public:
  // The function's own address serves as the id, which sets it apart from ids made from other
  // functions.
  static TClassId ClassId() { return reinterpret_cast<TClassId>(&TOther::ClassId); }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || TAsset::IsKindOf(id); }
};

// Every test starts with the same four small images in memory files and an asset manager of its
// own. Tests that need other images add them under new names first.
class Textures : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    mFiles.Add("tex/a.png", EncodePng(8, 8, true));   // with alpha
    mFiles.Add("tex/o.png", EncodePng(8, 8, false));  // opaque
    mFiles.Add("tex/wide.png", EncodePng(300, 100, false));
    mFiles.Add("tex/j.jpg", EncodeJpeg(8, 8));
  }
  void TearDown() override {
    // Settings outlive a test, so the two that tests here change are emptied before the next one
    // runs.
    SetConfig("automergemask", "");
    SetConfig("softwaretextureculling", "");
    RendererFixture::TearDown();
  }
  // Restarts the renderer at a depth, on a device that needs square textures or not.
  void Restart(int bits, bool square) {
    Start(bits);
    // The caps are copied, changed and written back before the device is attached again, so the
    // handler is handed a device that already has the new limits.
    TDeviceCaps caps = mDevice->GetCaps();
    caps.squareTexturesOnly = square;
    mDevice->SetCaps(caps);
    mHandler->AttachDevice(mDevice.get());
  }
  // Uses EXPECT because a function that returns a value can't use ASSERT; if the call fails, the
  // caller gets the description as it then stands.
  TSurfaceDesc Desc(const TexturePtr& t) {
    TSurfaceDesc desc;
    EXPECT_EQ(mDevice->GetSurfaceDesc(t->GetSurface(), &desc), DEV_OK);
    return desc;
  }
  uint32_t TexturePixel(const TexturePtr& t, int x, int y) {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!t->Lock(pixels, pitch)) {
      ADD_FAILURE() << "the texture doesn't lock";
      return 0;
    }
    // The pitch counts pixels here, not bytes, as it indexes 32-bit values. The value is copied
    // out before Unlock, after which the pointer must not be used.
    uint32_t v = pixels[y * pitch + x];
    t->Unlock();
    return v;
  }

  TAssetManager mAssets;
  TMemoryFiles mFiles;
};

TEST_F(Textures, KeysFindTheSameTexture) {
  mFiles.Add("tex/m.png", EncodePng(8, 8, false));
  // A callable rather than a texture, so that each request can be made twice and the second
  // compared with the first.
  struct Case {
    std::function<TexturePtr()> get;
    std::string key;
  } cases[] = {
      {[] { return TTexture::Get("tex/a.png", 0); }, "tex/a.png:tex"},
      {[] { return TTexture::Get("tex/a.png", TTexture::kGetAlpha); }, "tex/a.png:a:tex"},
      {[] { return TTexture::Get("tex/a.png", TTexture::kGetMipmap); }, "tex/a.png:m:tex"},
      {[] { return TTexture::Get("tex/a.png", 3); }, "tex/a.png:a:m:tex"},
      {[] { return TTexture::Get("tex/a.png?slow", 0); }, "tex/a.png?slow:tex"},
      {[] { return TTexture::GetSimple("tex/a.png"); }, "tex/a.png:s:tex"},
      {[] { return TTexture::GetWithAlphaImage("tex/j.jpg", "tex/m.png", true); },
       "tex/j.jpg:tex/m.png:m:tex"},
  };
  // Keeps each texture alive to the end of the test. Otherwise a later texture could get a freed
  // one's address and the inequality checks would mean nothing.
  std::vector<TexturePtr> held;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TexturePtr t = c.get();
    ASSERT_TRUE(t);
    EXPECT_EQ(mAssets.Find(c.key.c_str()), t);
    EXPECT_EQ(c.get(), t);
    for (const TexturePtr& other : held) EXPECT_NE(other, t);
    held.push_back(t);
  }
  // Flags 0 and 4 share a key: the first caller's alpha decision stays.
  EXPECT_EQ(TTexture::Get("tex/a.png", TTexture::kGetNoAlpha), held[0]);
  // The request above asked for no alpha, yet it got the texture first loaded with flags 0, which
  // took its alpha from the file.
  EXPECT_TRUE(held[0]->HasAlpha());
  // Backslashes in a name become slashes, so both spellings lead to one key.
  EXPECT_EQ(TTexture::MakeTextureKey("a\\b\\c.png", true, false, false), TString("a/b/c.png:a:tex"));
}

TEST_F(Textures, KeyOfAnotherClassCountsAsAbsent) {
  auto other = std::make_shared<TOther>();
  // The test holds the other asset throughout, so the key is taken by a live object when Get runs.
  // Get must load the file and put the texture in its place.
  mAssets.Register("tex/a.png:tex", other);
  TexturePtr t = TTexture::Get("tex/a.png");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetWidth(), 8);
  EXPECT_EQ(mAssets.Find("tex/a.png:tex"), t);
}

// Sides are rounded up to powers of two and the spare room is halved into padding: 300 x 100 goes
// on 512 x 128 with (512 - 300) / 2 = 106 and (128 - 100) / 2 = 14. A square-only device makes
// that 512 x 512, so the vertical padding grows to 206. The simple texture stays 512 x 128 even
// there, and the blank one with alpha keeps its exact 20 x 10.
TEST_F(Textures, SurfaceSizesAndFormats) {
  struct Case {
    int bits;
    bool square;
    std::function<TexturePtr()> get;
    int surfaceW, surfaceH, padX, padY;
    TDevFormat format;  // Unknown: not checked
    TSurfaceKind kind;
    bool mipmaps;
  } cases[] = {
      {32, false, [] { return TTexture::Get("tex/wide.png"); }, 512, 128, 106, 14,
       TDevFormat::X8R8G8B8, TSurfaceKind::Texture, false},
      {32, true, [] { return TTexture::Get("tex/wide.png"); }, 512, 512, 106, 206,
       TDevFormat::X8R8G8B8, TSurfaceKind::Texture, false},
      {32, false, [] { return TTexture::Get("tex/a.png", 1); }, 8, 8, 0, 0, TDevFormat::A8R8G8B8,
       TSurfaceKind::Texture, true},
      {32, false, [] { return TTexture::Get("tex/a.png?mipmap"); }, 8, 8, 0, 0,
       TDevFormat::A8R8G8B8, TSurfaceKind::Texture, true},
      {16, false, [] { return TTexture::Get("tex/a.png"); }, 8, 8, 0, 0, TDevFormat::A4R4G4B4,
       TSurfaceKind::Texture, false},
      {16, false, [] { return TTexture::Get("tex/o.png"); }, 8, 8, 0, 0, TDevFormat::R5G6B5,
       TSurfaceKind::Texture, false},
      {32, true, [] { return TTexture::GetSimple("tex/wide.png"); }, 512, 128, 106, 14,
       TDevFormat::Unknown, TSurfaceKind::Plain, false},
      {32, false, [] { return TTexture::Create(20, 10, true); }, 20, 10, 0, 0,
       TDevFormat::A8R8G8B8, TSurfaceKind::Texture, false},
      {32, true, [] { return TTexture::Create(20, 10, false); }, 32, 32, 6, 11,
       TDevFormat::X8R8G8B8, TSurfaceKind::Texture, false},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i++);
    // Depth and caps differ between cases, so the renderer is restarted before the texture is
    // asked for.
    Restart(c.bits, c.square);
    TexturePtr t = c.get();
    ASSERT_TRUE(t);
    TSurfaceDesc desc = Desc(t);
    EXPECT_EQ(desc.width, c.surfaceW);
    EXPECT_EQ(desc.height, c.surfaceH);
    EXPECT_EQ(desc.kind, c.kind);
    EXPECT_EQ(desc.mipmaps, c.mipmaps);
    if (c.format != TDevFormat::Unknown) {
      EXPECT_EQ(desc.format.format, c.format);
    }
    EXPECT_EQ(t->GetData()->mPadX, c.padX);
    EXPECT_EQ(t->GetData()->mPadY, c.padY);
    int w, h;
    t->GetSurfaceSize(w, h);
    // Image plus padding on both sides, rounded up to an even number: 300 + 2 x 106 = 512 stays
    // 512, since the added 1 is masked off again.
    EXPECT_EQ(w, (t->GetWidth() + 2 * c.padX + 1) & ~1);
    EXPECT_EQ(h, (t->GetHeight() + 2 * c.padY + 1) & ~1);
  }
}

// The source name is the image name, a dot, then the alpha image's name, which is empty here;
// hence the trailing dot in the expected strings.
TEST_F(Textures, LoadingNamesAndOptions) {
  mFiles.Add("tex/caps.png", EncodePng(4, 4, false));
  mFiles.Add("tex/big.png", EncodePng(1500, 200, false));
  // Exactly at the limit of 1024, so it still loads without "slow".
  mFiles.Add("tex/k.png", EncodePng(1024, 1024, false));
  // Valid PNG data under another extension, so it is the name that makes the load fail and not the
  // contents.
  mFiles.Add("tex/x.bmp", EncodePng(4, 4, false));
  mFiles.Add("tex/both.jpg", EncodeJpeg(4, 4));
  mFiles.Add("tex/both.png", EncodePng(2, 2, false));
  struct Case {
    const char* name;
    const char* source;  // null: the load fails
  } cases[] = {
      {"tex/a", "tex/a.png."},
      {"tex/j", "tex/j.jpg."},
      {"tex/both", "tex/both.png."},          // ".png" is tried first
      {"tex/a?alpha", "tex/a.png?alpha."},    // the extension goes before the options
      {"tex/missing.png", nullptr},
      {"tex/missing", nullptr},
      {"tex/caps.PNG", nullptr},  // extension tests are case-sensitive
      {"tex/x.bmp", nullptr},
      {"tex/big.png", nullptr},  // over 1024 without "slow"
      {"tex/big.png?slow", "tex/big.png?slow."},
      {"tex/k.png", "tex/k.png."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TexturePtr t = TTexture::Get(c.name);
    ASSERT_EQ(bool(t), c.source != nullptr);
    if (t) {
      EXPECT_EQ(std::string(t->GetSourceName().CStr()), c.source);
    }
  }
  TexturePtr slow = TTexture::Get("tex/big.png?slow");
  EXPECT_TRUE(slow->IsSimple());
  // The slow texture is a simple one, and its width of 1500 is rounded up to 2048.
  EXPECT_EQ(Desc(slow).width, 2048);
}

// Flags 0 follow the file, 4 refuses alpha and 2 forces it, while "?alpha" in the name wins over
// 4. The case with 4 has a file of its own because flags 0 and 4 share a key.
TEST_F(Textures, AlphaDecision) {
  mFiles.Add("tex/a2.png", EncodePng(8, 8, true));
  struct Case {
    const char* name;
    unsigned flags;
    bool alpha;
  } cases[] = {
      {"tex/a.png", 0, true},  {"tex/o.png", 0, false},       {"tex/a2.png", 4, false},
      {"tex/o.png", 2, true},  {"tex/o.png?alpha", 4, true},  {"tex/j.jpg", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TexturePtr t = TTexture::Get(c.name, c.flags);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->HasAlpha(), c.alpha);
  }
}

// With the setting on, a mask of the image's own size is merged into its alpha. A 16-pixel mask
// for an 8-pixel image still gives the texture an alpha channel, but every sampled pixel stays
// opaque. With the setting empty the mask is ignored.
TEST_F(Textures, JpegMaskGivesAlpha) {
  struct Case {
    const char* setting;
    int maskSide;
    bool merged, alpha;
  } cases[] = {{"1", 8, true, true}, {"1", 16, false, true}, {"", 8, false, false}};
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i);
    // A new name for each case gives it a new key, so no case can be handed an earlier one's
    // texture.
    std::string base = "tex/m" + std::to_string(i++);
    mFiles.Add(base + ".jpg", EncodeJpeg(8, 8));
    mFiles.Add(base + ".mask.png", EncodePng(c.maskSide, c.maskSide, false, MaskRed));
    SetConfig("automergemask", c.setting);
    TexturePtr t = TTexture::Get((base + ".jpg").c_str());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->HasAlpha(), c.alpha);
    // Where the mask is merged, its red becomes the alpha: pixel (3, 5) gets 95. Elsewhere the
    // sampled alpha is 255.
    for (auto [x, y] : {std::pair{0, 0}, {3, 5}, {7, 7}})
      EXPECT_EQ(TexturePixel(t, x, y) >> 24, c.merged ? (MaskRed(x, y) >> 16 & 0xFF) : 0xFFu);
  }
}

TEST_F(Textures, AlphaImageName) {
  mFiles.Add("tex/al.png", EncodePng(8, 8, false, MaskRed));
  struct Case {
    const char* alphaName;
    const char* source;
  } cases[] = {
      {"tex/al.png", "tex/j.jpg.tex/al.png"},
      {"tex/al", "tex/j.jpg.tex/al.png"},  // ".jpg" then ".png" appended
      {"tex/none.png", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alphaName);
    TexturePtr t = TTexture::GetWithAlphaImage("tex/j.jpg", c.alphaName, false);
    ASSERT_EQ(bool(t), c.source != nullptr);
    if (!t) continue;
    EXPECT_EQ(std::string(t->GetSourceName().CStr()), c.source);
    // The alpha image's red becomes the texture's alpha, here 3 x 30 + 2 = 92.
    EXPECT_EQ(TexturePixel(t, 3, 2) >> 24, MaskRed(3, 2) >> 16 & 0xFF);
  }
}

TEST_F(Textures, ReleaseAndRestoreReloadFromFile) {
  mFiles.Add("tex/r.png", EncodePng(8, 8, true));
  TexturePtr file = TTexture::Get("tex/r.png");
  TexturePtr blank = TTexture::Create(20, 10, true);
  ASSERT_TRUE(file && blank);
  // A reference, so the later checks read the running total and not a copy.
  int64_t& memory = mHandler->GetData().textureMemory;
  // Each surface counts as its rows times its pitch in bytes, 8 rows for the file texture and 10
  // for the blank one.
  EXPECT_EQ(memory, 8 * Desc(file).pitch + 10 * Desc(blank).pitch);

  mAssets.ReleaseAll();
  EXPECT_FALSE(file->GetSurface());
  EXPECT_FALSE(blank->GetSurface());
  EXPECT_EQ(memory, 0);
  mAssets.RestoreAll();
  ASSERT_TRUE(file->GetSurface());
  ASSERT_TRUE(blank->GetSurface());
  // The pixels come back from the file. The blank texture has no file, so only its size and
  // surface are checked.
  EXPECT_EQ(TexturePixel(file, 5, 6), Gradient(5, 6));
  EXPECT_EQ(blank->GetWidth(), 20);
  EXPECT_EQ(Desc(blank).width, 20);
  EXPECT_EQ(memory, 8 * Desc(file).pitch + 10 * Desc(blank).pitch);

  // The accounting stays inside the back end: the overlay's keys are not written.
  EXPECT_EQ(GetConfig("texture_ram_allocated").Length(), 0);
  EXPECT_EQ(GetConfig("max_texture_ram_allocated").Length(), 0);
  blank.reset();
  file.reset();
  EXPECT_EQ(memory, 0);
}

// Covers both ways a reload can fail: the image itself is gone, or the image is there and only its
// alpha image is gone. The display must not count as broken for either.
TEST_F(Textures, RestoreOfDeletedFileFailsWithoutBreaking) {
  mFiles.Add("tex/gone.png", EncodePng(8, 8, false));
  mFiles.Add("tex/gone2.png", EncodePng(8, 8, false));
  TexturePtr t = TTexture::Get("tex/gone.png");
  TexturePtr withAlpha = TTexture::GetWithAlphaImage("tex/j.jpg", "tex/gone2.png", false);
  ASSERT_TRUE(t && withAlpha);
  mAssets.ReleaseAll();
  // Removed after the first load and before the restore, so that the restore is the step that
  // fails.
  mFiles.Remove("tex/gone.png");
  mFiles.Remove("tex/gone2.png");
  TLogCapture log;
  mAssets.RestoreAll();
  EXPECT_FALSE(t->GetSurface());
  EXPECT_TRUE(log.Contains("TDxTextureData::Restore: Failed to restore from file tex/gone.png."));
  EXPECT_TRUE(log.Contains(
      "TDxTextureData::Restore: Failed to restore from file tex/j.jpg and tex/gone2.png."));
  EXPECT_NE(GetDisplayStatus(), TDisplayStatus::kBroken);
}

TEST_F(Textures, BlankKeyGoesWithTheTexture) {
  TexturePtr t = TTexture::Create(8, 8, false);
  TString key = TTexture::MakeBlankTextureKey(t.get());
  EXPECT_EQ(mAssets.Find(key), t);
  // Counted while the texture is still alive. The manager's entry does not keep it alive, so
  // dropping the last pointer must take exactly one entry away.
  int count = mAssets.GetCount();
  t.reset();
  EXPECT_EQ(mAssets.GetCount(), count - 1);
}

TEST_F(Textures, BlankTextureWithoutDisplay) {
  mDevice->DestroyDisplay();
  TexturePtr blank = TTexture::Create(20, 10, false);
  ASSERT_TRUE(blank);
  EXPECT_FALSE(blank->GetSurface());
  // Without a display there is no surface, and the texture itself reports the rounded size: 20 x
  // 10 becomes 32 x 16.
  EXPECT_EQ(blank->GetWidth(), 32);
  EXPECT_EQ(blank->GetHeight(), 16);
}

// At 16 bits each channel keeps its upper four bits: 0x80FF4020 is stored as 0x8F42. Reading back
// fills the lower four with zeros, giving 0x80F04020, so red drops from FF to F0.
TEST_F(Textures, LockHandsOutSurfaceOrConvertedCopy) {
  struct Case {
    int bits;
    uint32_t written;     // written through the texture's lock at (1, 2)
    uint32_t surface;     // then found in the surface's own format
    uint32_t readBack;
  } cases[] = {{32, 0x80FF4020u, 0x80FF4020u, 0x80FF4020u},
               {16, 0x80FF4020u, 0x8F42u, 0x80F04020u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    Restart(c.bits, false);
    TexturePtr t = TTexture::Create(4, 4, true);
    ASSERT_TRUE(t);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(t->Lock(pixels, pitch));
    // Callers see a pitch of 4 pixels at either depth, whatever the surface's own pitch is.
    EXPECT_EQ(pitch, 4);
    pixels[2 * pitch + 1] = c.written;
    t->Unlock();
    TLockedRect lock;
    ASSERT_EQ(mDevice->Lock(t->GetSurface(), nullptr, &lock), DEV_OK);
    uint32_t raw = 0;
    // This pitch is in bytes, unlike the texture's. One pixel is bits / 8 bytes, which is both the
    // offset of x = 1 and the amount copied; at 16 bits it fills only the low half of raw, which
    // starts at zero.
    std::memcpy(&raw, static_cast<uint8_t*>(lock.bits) + 2 * lock.pitch + c.bits / 8, c.bits / 8);
    mDevice->Unlock(t->GetSurface());
    EXPECT_EQ(raw, c.surface);
    EXPECT_EQ(TexturePixel(t, 1, 2), c.readBack);
  }
}

// The 300 x 100 image centred on (160, 70) runs from (10, 20) to (310, 120). Flag 1 mirrors it
// sideways, and 3 upside down as well. Mirroring moves the vertices and leaves the texture
// coordinates alone, so the first vertex keeps u = 0 but goes to x = 310.
TEST_F(Textures, DrawBuildsACentredFan) {
  TexturePtr t = TTexture::Get("tex/wide.png");
  ASSERT_TRUE(t);
  struct Case {
    int flags;
    float x0, y0, u0, v0;  // first vertex
  } cases[] = {{0, 10, 20, 0, 0}, {3, 310, 120, 0, 0}, {1, 310, 20, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    ASSERT_TRUE(mRenderer->Begin2d());
    // Cleared after the frame and the 2D state have begun, so that only the calls of DrawAt are
    // counted.
    mDevice->ClearCalls();
    t->DrawAt(160, 70, 1, 1, 0, c.flags);
    EXPECT_EQ(mRenderer->GetTexture(), t);
    mRenderer->End2d();
    mRenderer->EndDraw(false);
    ASSERT_EQ(mDevice->Draws().size(), 1u);
    const TRecordedDraw& d = mDevice->Draws()[0];
    EXPECT_EQ(d.type, TPrimitive::TriangleFan);
    ASSERT_EQ(d.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(d.vertices[0].x, c.x0);
    EXPECT_FLOAT_EQ(d.vertices[0].y, c.y0);
    EXPECT_FLOAT_EQ(d.vertices[0].u, c.u0);
    // The coordinates end at the image's edge, not the surface's, so the unused part of the 512 x
    // 128 surface is not drawn.
    EXPECT_FLOAT_EQ(d.vertices[2].u, 300.0f / 512);
    EXPECT_FLOAT_EQ(d.vertices[2].v, 100.0f / 128);
  }
  // Outside the 2D state nothing is drawn.
  mDevice->ClearCalls();
  t->DrawAt(160, 70, 1, 1, 0, 0);
  EXPECT_TRUE(mDevice->Draws().empty());
}

// The image reaches 4 pixels each way from its position. At x = -5 it ends at -1 and is culled; at
// -4 it ends at 0 and is drawn. At y = 53 it begins at 49, which counts as below the screen.
TEST_F(Textures, SoftwareCulling) {
  TexturePtr t = TTexture::Get("tex/a.png");  // 8 x 8, centred on the position
  struct Case {
    const char* setting;
    float x, y;
    bool drawn;
  } cases[] = {
      {"1", 20, 20, true},  {"1", -5, 20, false}, {"1", -4, 20, true},  // touching the left edge
      {"1", 20, 53, false}, {"", -5, 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.setting << " " << c.x << "," << c.y);
    SetConfig("softwaretextureculling", c.setting);
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    ASSERT_TRUE(mRenderer->Begin2d());
    mDevice->ClearCalls();
    t->DrawAt(c.x, c.y, 1, 1, 0, 0);
    EXPECT_EQ(mDevice->Draws().size(), c.drawn ? 1u : 0u);
    mRenderer->End2d();
    mRenderer->EndDraw(false);
  }
  // The setting is read when a frame begins: switched on within a frame it culls from the next.
  SetConfig("softwaretextureculling", "");
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  ASSERT_TRUE(mRenderer->Begin2d());
  SetConfig("softwaretextureculling", "1");
  mDevice->ClearCalls();
  t->DrawAt(-5, 20, 1, 1, 0, 0);
  // Still drawn although it lies off the screen, because this frame began with the setting empty.
  EXPECT_EQ(mDevice->Draws().size(), 1u);
  mRenderer->End2d();
  mRenderer->EndDraw(false);
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  ASSERT_TRUE(mRenderer->Begin2d());
  mDevice->ClearCalls();
  t->DrawAt(-5, 20, 1, 1, 0, 0);
  EXPECT_TRUE(mDevice->Draws().empty());
  mRenderer->End2d();
  mRenderer->EndDraw(false);
}

// The source rectangle is cut to the 8 x 8 image, so (-5, 2, 100, 6) becomes (0, 2, 8, 6). The
// target starts at the given (3, 4) and takes the cut size, ending at (11, 8); the 5 pixels cut
// off at the left don't shift it.
TEST_F(Textures, BlitOnlyOutsideAFrame) {
  TexturePtr t = TTexture::Get("tex/a.png");
  ASSERT_TRUE(t);
  std::string src = std::to_string(t->GetSurface().id);
  TRect rect(-5, 2, 100, 6);
  t->Blit(3, 4, &rect, nullptr);
  ASSERT_EQ(mDevice->CallsStartingWith("Blt").size(), 1u);
  EXPECT_NE(mDevice->CallsStartingWith("Blt")[0].find("(3,4,11,8) <- " + src + " (0,2,8,6)"),
            std::string::npos)
      << mDevice->CallsStartingWith("Blt")[0];
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  t->Blit(0, 0, nullptr, nullptr);
  mRenderer->EndDraw(false);
  // The recorded calls were not cleared, so the count of 1 is the first blit alone and the one
  // inside the frame added nothing.
  EXPECT_EQ(mDevice->CallsStartingWith("Blt").size(), 1u);
}

}  // namespace

namespace {

TEST_F(Textures, SurfaceCreationFailures) {
  struct Case {
    TDevResult result;
    bool blankKept;   // TTexture::Create still gives a texture
    bool logged;      // "DX Error" with the source name
    bool lowMemory;   // the display goes to its low-memory set-up
  } cases[] = {
      {DDERR_OUTOFVIDEOMEMORY, false, true, true},
      {DDERR_GENERIC, false, true, false},
      {DevCode(0x8876024Eu), true, false, false},  // too big: rebuilt by a restore
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.result);
    // Starts afresh for each case, so the low-memory state set by the first one is not seen by the
    // next. The failure is armed only afterwards, so that it meets the texture's surface and not
    // one made while starting.
    Start(32);
    TLogCapture log;
    mDevice->FailNext("CreateSurface", c.result);
    TexturePtr blank = TTexture::Create(8, 8, true);
    EXPECT_EQ(bool(blank), c.blankKept);
    if (blank) {
      EXPECT_FALSE(blank->GetSurface());
    }
    EXPECT_EQ(log.Contains("File dxtexturedata"), c.logged);
    EXPECT_EQ(mHandler->GetData().lowMemoryVideo, c.lowMemory);
    // A file texture keeps loading without a surface; it waits for the next restore.
    mDevice->FailNext("CreateSurface", c.result);
    TexturePtr file = TTexture::Get("tex/a.png");
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->GetSurface());
    // The armed failure was used up by the load, so this restore can create the surface.
    file->RestoreDeviceData();
    EXPECT_TRUE(file->GetSurface());
  }
}

}  // namespace

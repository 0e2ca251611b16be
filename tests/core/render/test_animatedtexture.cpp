// ctest-labels: unit sprites
// Animated textures: XML and ".anm" descriptions, frame selection and frame drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/platform/log.h"
#include "core/render/animatedtexture.h"
#include "tests/core/render/anim_test_util.h"
#include "tests/core/render/render_test_util.h"
#include "tests/core/render/texture_test_util.h"

namespace {

// Loads animation descriptions from in-memory files through TAnimatedTexture::Get, then checks the
// parsed frames, the log lines of rejected files and the quads that frames draw. The descriptions
// are XML text or bytes from TAnmWriter, and they refer to the sheet.png that the fixture puts in
// the same folder. For drawing, a test selects a frame and DrawnBox turns the recorded draw into a
// rectangle. Loaded textures are shared by name through the asset manager, so a name that has
// loaded is removed there before a different file is read under it.
TBytes Text(const std::string& s) { return TBytes(s.begin(), s.end()); }

// The frames differ so that each rule shows: a is the widest and c the tallest, only a gives a
// pivot and only b a transform. The img node's pivot (3, 4) matches no frame's, so a frame that
// took it would be noticed. The node between the frames must not be counted as one.
const char* const kXml =
    "<sequence name=\"walk\" source=\"walk.psd\">"
    "<img name=\"sheet.png\" w=\"64\" h=\"32\" regx=\"3\" regy=\"4\"/>"
    "<framelist>"
    "<frame name=\"a\" x=\"0\" y=\"0\" w=\"40\" h=\"20\" regx=\"10\" regy=\"5\">"
    "<anchor name=\"hand\" x=\"7\" y=\"8\"/></frame>"
    "<other/>"
    "<frame name=\"b\" x=\"40\" y=\"0\" w=\"8\" h=\"6\" alpha=\"0.5\" xform=\"2 0 0 2 0 0\"/>"
    "<frame name=\"c\" x=\"48\" y=\"0\" w=\"16\" h=\"30\"/>"
    "</framelist></sequence>";

class AnimatedTextureTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    // The size matches the frames of kXml, which fill the 64 pixels side by side (40 + 8 + 16),
    // and makes u equal to x / 64.
    mFiles.Add("anim/sheet.png", EncodePng(64, 32, true));
  }

  // Corners of the one quad drawn with the spec, as (min x, min y, max x, max y).
  TRect DrawnBox(TAnimatedTexture& t, const TDrawSpec& spec, float* u0 = nullptr) {
    // Earlier draws are dropped, so the count below covers this call alone.
    mDevice->ClearCalls();
    EXPECT_TRUE(mRenderer->BeginDraw(false));
    {
      // The inner block ends the scope before EndDraw, while drawing is still open.
      T2dDrawScope scope;
      t.Draw(spec);
    }
    mRenderer->EndDraw(false);
    // The box of -1s stands for anything but exactly one draw; the hidden-frame check expects it.
    if (mDevice->Draws().size() != 1) return TRect(-1, -1, -1, -1);
    const auto& v = mDevice->Draws()[0].vertices;
    float x0 = v[0].x, y0 = v[0].y, x1 = x0, y1 = y0;
    for (const TDevVertex& p : v) {
      // Minimum and maximum over all vertices, because mirroring changes which vertex is the left
      // or right one.
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    if (u0) *u0 = std::min({v[0].u, v[1].u, v[2].u, v[3].u});
    // Rounded before the cast, since a plain cast would turn 19.9999 into 19.
    return TRect(int(std::lround(x0)), int(std::lround(y0)), int(std::lround(x1)), int(std::lround(y1)));
  }

  TAssetManager mAssets;
  TMemoryFiles mFiles;
};

}  // namespace

TEST_F(AnimatedTextureTest, XmlFramesInheritPivotAndTransform) {
  mFiles.Add("anim/walk.xml", Text(kXml));
  std::shared_ptr<TAnimatedTexture> t = TAnimatedTexture::Get("anim/walk", "", "");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetFrameCount(), 3);
  EXPECT_EQ(t->GetSequenceName(), "walk");
  EXPECT_EQ(t->GetDirectory(), "anim/");
  EXPECT_EQ(t->GetMaxFrameWidth(), 40);
  EXPECT_EQ(t->GetMaxFrameHeight(), 30);
  EXPECT_EQ(t->GetFrameRect(1), TRect(40, 0, 48, 6));
  // Index 3 is one past the last frame and gives an empty rectangle instead of an error.
  EXPECT_EQ(t->GetFrameRect(3), TRect());
  // b and c take a's pivot; c takes b's transform.
  EXPECT_EQ(t->GetFrameRegistration(2), TVec2(10, 5));
  // Values pass only to later frames: a comes before b and stays without a transform.
  EXPECT_FALSE(t->GetFrame(0)->HasTransform());
  EXPECT_TRUE(t->GetFrame(2)->HasTransform());
  EXPECT_EQ(t->GetFrame(2)->transform[3], 2.0f);
  EXPECT_EQ(t->GetFrame(1)->alpha, 0.5f);
  ASSERT_EQ(t->GetFrame(0)->anchors.size(), 1u);
  EXPECT_EQ(t->GetFrame(0)->anchors[0].name, "hand");
  // The XML has no script, so a default one is built from the frame count. Its frame numbers start
  // at 1, while GetFrame counts from 0.
  EXPECT_EQ(t->GetScript(), "function DoAnim()\n    delay(60);\n    frames{1,2,3};\nend\n");
  // Same name, same texture; another image override is another texture.
  EXPECT_EQ(TAnimatedTexture::Get("anim/walk", "", ""), t);
  mFiles.Add("anim/other.png", EncodePng(64, 32, true));
  std::shared_ptr<TAnimatedTexture> other = TAnimatedTexture::Get("anim/walk", "other.png", "");
  // The override is looked up in the description's folder, as the image it replaces would be.
  ASSERT_TRUE(other);
  EXPECT_NE(other, t);
  EXPECT_EQ(other->GetImageName(), "other.png");
}

TEST_F(AnimatedTextureTest, XmlMissingPartsLogAndFail) {
  // Each text has the parts that are checked earlier and lacks the next one, so it reaches exactly
  // one of the messages.
  struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"<x/>", "Animation anim/bad.xml does not contain a sequence node"},
      {"<sequence><framelist><frame w=\"1\"/></framelist></sequence>",
       "Animation anim/bad.xml does not contain an img node"},
      {"<sequence><img name=\"sheet.png\"/></sequence>",
       "Animation anim/bad.xml does not contain a framelist node"},
      {"<sequence><img name=\"sheet.png\"/><framelist/></sequence>",
       "Animation anim/bad.xml does not contain any frames!"},
  };
  for (auto c : cases) {
    mFiles.Add("anim/bad.xml", Text(c.text));
    // A new capture each round, so that a line from an earlier case can't satisfy the check.
    TLogCapture log;
    EXPECT_FALSE(TAnimatedTexture::Get("anim/bad.xml", "", "")) << c.text;
    EXPECT_TRUE(log.Contains(c.line)) << c.line;
    mFiles.Remove("anim/bad.xml");
  }
}

TEST_F(AnimatedTextureTest, AnmVersionsAndTheXmlPreference) {
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    const float twice[6] = {2, 0, 0, 2, 0, 0};
    TAnmWriter w;
    w.Head(version, "sheet.png").Tag("FRMS").Int(2);
    // After the version come pivot, corner, size, alpha, transform and name; this frame has pivot
    // (10, 5) and covers 40 x 20 at (0, 0).
    w.Frame(version, 10, 5, 0, 0, 40, 20, 0.25f, kNoXform, "a");
    w.Frame(version, 1, 2, 40, 0, 8, 6, 0.75f, twice, "b");
    w.Tag("SCRP").Str("function DoAnim() end");
    std::string name = "anim/v" + std::to_string(version);
    mFiles.Add(name + ".anm", w.Bytes());
    std::shared_ptr<TAnimatedTexture> t = TAnimatedTexture::Get(TString(name.c_str()), "", "");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetFrameCount(), 2);
    // A version 1 frame is opaque whatever alpha the writer was given; version 2 keeps the 0.25.
    EXPECT_EQ(t->GetFrame(0)->alpha, version == 1 ? 1.0f : 0.25f);
    EXPECT_EQ(t->GetFrameRegistration(1), TVec2(1, 2));
    EXPECT_EQ(t->GetFrameRect(1), TRect(40, 0, 48, 6));
    EXPECT_EQ(t->GetFrame(1)->transform[0], 2.0f);
    EXPECT_EQ(t->GetScript(), "function DoAnim() end");
    EXPECT_EQ(t->GetImageName(), "sheet.png");
  }
  // With both files present the XML one wins.
  mFiles.Add("anim/v2.xml", Text(kXml));
  // The loop registered this name from the ".anm" file. Without the removal, Get could return that
  // texture and never look at the files.
  mAssets.Remove("anim/v2::");
  std::shared_ptr<TAnimatedTexture> t = TAnimatedTexture::Get("anim/v2", "", "");
  ASSERT_TRUE(t);
  // The XML has three frames and the ".anm" file two, so the count tells which one was read.
  EXPECT_EQ(t->GetFrameCount(), 3);
}

TEST_F(AnimatedTextureTest, DamagedAnmFilesFailWithoutReadingPastTheEnd) {
  TAnmWriter good;
  good.Head(2, "sheet.png").Tag("FRMS").Int(1).Frame(2, 0, 0, 0, 0, 4, 4, 1, kNoXform, "a");
  TBytes whole = good.Bytes();
  // Every cut inside the data fails (a cut exactly at the end is a file without script).
  for (size_t n = 0; n < whole.size(); ++n) {
    // The cuts run from an empty file to one that lacks only its last byte.
    mFiles.Add("anim/cut.anm", TBytes(whole.begin(), whole.begin() + long(n)));
    TLogCapture log;
    EXPECT_FALSE(TAnimatedTexture::Get("anim/cut.anm", "", "")) << n;
    mFiles.Remove("anim/cut.anm");
  }
  // Huge counts and lengths.
  TAnmWriter frames;
  // The count promises over two billion frames and no byte follows, so the loader has to stop at
  // the end of the data.
  frames.Head(2, "sheet.png").Tag("FRMS").Int(0x7FFFFFFF);
  TAnmWriter text;
  // A text length just below INT_MAX: adding 16 to it already overflows an int, so a bounds check
  // of the form position + length would wrap.
  text.Tag("ANIM").Int(0).Int(2).Int(0x7FFFFFF0);
  TAnmWriter tag;
  // The first tag is wrong here, where the other files start with "ANIM".
  tag.Tag("ANIX").Int(0).Int(2);
  for (const TAnmWriter* w : {&frames, &text, &tag}) {
    mFiles.Add("anim/huge.anm", w->Bytes());
    TLogCapture log;
    EXPECT_FALSE(TAnimatedTexture::Get("anim/huge.anm", "", ""));
    mFiles.Remove("anim/huge.anm");
  }
  // The whole file without script gets the default script.
  mFiles.Add("anim/ok.anm", whole);
  std::shared_ptr<TAnimatedTexture> t = TAnimatedTexture::Get("anim/ok.anm", "", "");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetScript(), "function DoAnim()\n    delay(60);\n    frames{1};\nend\n");
}

// A frame whose corner would overflow (or that has a negative side) fails the file with a line
// naming the frame, in both formats; before the check, GetFrameRect added x + w past INT_MAX.
TEST_F(AnimatedTextureTest, FramesOutsideAnySheetFailTheFile) {
  // In turn: x + w is 2147484000, 353 past INT_MAX; y + h is one past it; a negative width; a
  // negative corner; and a height that overflows nothing but is larger than any sheet may be.
  struct {
    int x, y, w, h;
  } bad[] = {{2147483000, 0, 1000, 4}, {0, 2147483647, 4, 1}, {0, 0, -4, 4}, {-1, 0, 4, 4}, {0, 0, 4, 2000000}};
  for (auto f : bad) {
    std::string frame = std::to_string(f.x) + ", " + std::to_string(f.y) + ", " + std::to_string(f.w) + " x " +
                        std::to_string(f.h);
    TAnmWriter w;
    w.Head(2, "sheet.png").Tag("FRMS").Int(2);
    // A good frame comes first, so the message has to name frame 2, counted from 1.
    w.Frame(2, 0, 0, 0, 0, 4, 4, 1, kNoXform, "a");
    w.Frame(2, 0, 0, f.x, f.y, f.w, f.h, 1, kNoXform, "b");
    mFiles.Add("anim/far.anm", w.Bytes());
    std::string xml = "<sequence><img name=\"sheet.png\"/><framelist><frame x=\"0\" y=\"0\" w=\"4\" h=\"4\"/>"
                      "<frame x=\"" + std::to_string(f.x) + "\" y=\"" + std::to_string(f.y) + "\" w=\"" +
                      std::to_string(f.w) + "\" h=\"" + std::to_string(f.h) + "\"/></framelist></sequence>";
    mFiles.Add("anim/far.xml", Text(xml));
    // The full file names make Get read each format; without extension the XML file would win both
    // times.
    for (const char* file : {"anim/far.anm", "anim/far.xml"}) {
      TLogCapture log;
      EXPECT_FALSE(TAnimatedTexture::Get(file, "", "")) << file << " " << frame;
      EXPECT_TRUE(log.Contains(std::string("Animation ") + file + ": frame 2 (" + frame + ") lies outside any sheet"))
          << file << " " << frame;
    }
    mFiles.Remove("anim/far.anm");
    mFiles.Remove("anim/far.xml");
  }
  // A number past int's range in XML is taken as the nearest int, so it fails the same way.
  mFiles.Add("anim/far.xml", Text("<sequence><img name=\"sheet.png\"/><framelist>"
                                  "<frame x=\"99999999999999999999\" y=\"0\" w=\"4\" h=\"4\"/></framelist></sequence>"));
  TLogCapture log;
  EXPECT_FALSE(TAnimatedTexture::Get("anim/far.xml", "", ""));
  EXPECT_TRUE(log.Contains("frame 1 (2147483647, 0, 4 x 4)"));
}

TEST_F(AnimatedTextureTest, SetCurrentFrameRulesAndFrameSize) {
  mFiles.Add("anim/walk.xml", Text(kXml));
  std::shared_ptr<TAnimatedTexture> t = TAnimatedTexture::Get("anim/walk", "", "");
  ASSERT_TRUE(t);
  t->SetCurrentFrame(2);
  // The width is that of the selected frame, here c's 16, not the sheet's 64.
  EXPECT_EQ(t->GetWidth(), 16);
  t->SetCurrentFrame(3);   // past the end: ignored
  t->SetCurrentFrame(-2);  // below -1: ignored
  EXPECT_EQ(t->GetCurrentFrame(), 2);
  // Unlike -2, -1 is a valid choice: it is stored, hides the picture and makes the width 0.
  t->SetCurrentFrame(-1);
  EXPECT_EQ(t->GetCurrentFrame(), -1);
  EXPECT_EQ(t->GetWidth(), 0);
  EXPECT_EQ(DrawnBox(*t, TDrawSpec(TVec2(30, 30), 1, 1, 0)), TRect(-1, -1, -1, -1));  // hidden
}

TEST_F(AnimatedTextureTest, FramesDrawWithPivotMirrorTransformAndClippedSource) {
  mFiles.Add("anim/walk.xml", Text(kXml));
  std::shared_ptr<TAnimatedTexture> t = TAnimatedTexture::Get("anim/walk", "", "");
  ASSERT_TRUE(t);
  t->SetCurrentFrame(0);  // 40 x 20, pivot (10, 5)
  TDrawSpec at(TVec2(30, 30), 1, 1, 0);
  // The pivot lands on the position: left 30 - 10 = 20, top 30 - 5 = 25, then 40 x 20 from there.
  EXPECT_EQ(DrawnBox(*t, at), TRect(20, 25, 60, 45));
  // Mirrored: pivot x becomes 40 - 10 = 30.
  TDrawSpec mirrored(TVec2(30, 30), 1, 1, TDrawSpec::kMirror);
  // Left is 30 - 30 = 0; the top stays at 25, because only x is mirrored.
  EXPECT_EQ(DrawnBox(*t, mirrored), TRect(0, 25, 40, 45));
  // Frame 1 (8 x 6, pivot (10, 5)) doubled around its pivot.
  t->SetCurrentFrame(1);
  // The pivot's distance doubles with the size: left 30 - 2 * 10 = 10, top 30 - 2 * 5 = 20, size
  // 16 x 12.
  EXPECT_EQ(DrawnBox(*t, at), TRect(10, 20, 26, 32));
  // A source rectangle inside the frame is moved by the frame's corner and clipped to it: u
  // starts at (40 + 4) / 64.
  t->SetCurrentFrame(0);
  TDrawSpec part = at;
  part.mFlags |= TDrawSpec::kUseSourceRect;
  part.mSourceRect = {4, 0, 100, 10};  // clipped to 40 wide
  float u0 = 0;
  TRect box = DrawnBox(*t, part, &u0);
  // The right edge 100 is cut to the frame's 40, which leaves 40 - 4 = 36.
  EXPECT_EQ(box.Width(), 36);
  EXPECT_EQ(box.Height(), 10);
  // Frame 0 starts at x 0 on the sheet, so u starts at (0 + 4) / 64 = 0.0625.
  EXPECT_FLOAT_EQ(u0, 4.0f / 64.0f);
}

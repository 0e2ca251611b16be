// fuzz-libs: lf_render
// Frame animations, ".anm" (input starting with "ANIM") or XML: every count and string length
// checked against the bytes left, every frame's rectangle, pivot and anchors read back.
#include <cstdint>
#include <cstring>

#include "core/platform/xml.h"
#include "core/render/animatedtexture.h"

namespace {

class TFuzzAnimation : public TAnimatedTexture {
 public:
  TFuzzAnimation() : TAnimatedTexture("fuzz/input") {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzAnimation animation;
  bool ok;
  if (size >= 4 && std::memcmp(data, "ANIM", 4) == 0) {
    ok = animation.ReadAnm(data, size);
  } else {
    TXmlNode document;
    document.Parse(reinterpret_cast<const char*>(data), int(size));
    ok = animation.ReadXml(document);
  }
  if (!ok) return 0;
  int64_t sum = animation.GetMaxFrameWidth() + animation.GetMaxFrameHeight();
  for (int i = -1; i <= animation.GetFrameCount(); ++i) {
    TRect r = animation.GetFrameRect(i);
    TVec2 pivot = animation.GetFrameRegistration(i);
    animation.SetCurrentFrame(i);
    sum += r.Width() + r.Height() + animation.GetWidth() + animation.GetHeight() + int64_t(pivot.x != pivot.x);
    if (const TAnimatedTexture::TFrame* f = animation.GetFrame(i)) {
      for (const TAnimatedTexture::TAnchor& a : f->anchors) sum += a.name.Length();
      if (f->HasTransform()) sum += int64_t(f->Transform().m[2][0] != 0);
    }
  }
  return sum == -1 ? 1 : 0;
}

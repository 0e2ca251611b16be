// The clickable distracters under test: scripted random numbers (a queue, then a fixed number),
// the effect of a container by its kind, the pop sound from the content build, and a variant on
// the OpenGL device for pixel-exact clicks.
#pragma once

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/audio/oggdatasource.h"
#include "core/audio/soundmanager.h"
#include "core/render/gl/gl_device.h"
#include "tests/game/scenes/effects/effect_fixture.h"

namespace effecttest {

// Opaque on the left half, transparent on the right.
inline uint32_t HalfOpaque(int x, int) { return x < 15 ? 0xFFCC4422u : 0x00000000u; }

class DistracterTest : public EffectTest {
 protected:
  // Never below any chance of the kinds here (its remainders: 7295 of 10000, 295 of 1000, 95 of 100).
  static constexpr uint32_t kNever = 0xFFFFFFFFu;

  void SetUp() override {
    EffectTest::SetUp();
    TSceneEffect::SetRandomSource([this] {
      ++mDraws;
      if (mScript.empty()) return mFallback;
      uint32_t next = mScript.front();
      mScript.pop_front();
      return next;
    });
  }
  void TearDown() override {
    TSceneEffect::SetRandomSource(nullptr);
    EffectTest::TearDown();
  }

  template <class T>
  std::shared_ptr<T> Effect(const std::shared_ptr<TSceneContainer>& c) {
    return c ? std::dynamic_pointer_cast<T>(c->GetEffect()) : nullptr;
  }
  void Script(std::initializer_list<uint32_t> numbers) { mScript.insert(mScript.end(), numbers); }
  // The pop sound the content build made; false when there is none (no content build).
  bool AddSound(const std::string& name) {
    std::filesystem::path file = std::filesystem::path(std::getenv("LF_BINARY_DIR")) / "assets" / (name + ".ogg");
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    AddFile(name + ".ogg", TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    RegisterOggDataSourceBuilder();
    return true;
  }
  // Sounds started since the last idle pass, playing or done.
  size_t Streams() { return Sound()->GetActiveCount() + Sound()->GetFinishedCount(); }

  std::deque<uint32_t> mScript;
  uint32_t mFallback = kNever;
  int mDraws = 0;
};

// Drawing and hit tests on the OpenGL device (headless), so pictures have real pixels.
class DistracterClickTest : public DistracterTest {
 protected:
  void SetUp() override {
    DistracterTest::SetUp();
    mGl = CreateGlDevice();
    TDisplayParams params;
    params.width = 1024;
    params.height = 768;
    params.bitsPerPixel = 32;
    ASSERT_EQ(mGl->CreateDisplay(params), DEV_OK);
    TDisplayHandler::Instance()->AttachDevice(mGl.get());
  }
  void TearDown() override {
    DistracterTest::TearDown();
    mGl.reset();
  }
  // A picture whose left half is opaque and right half transparent, 30 pixels wide.
  void AddHalfPicture(const std::string& name, int h) { AddFile(name + ".png", EncodePng(30, h, true, &HalfOpaque)); }
  bool Click(const std::shared_ptr<TSceneContainer>& c, float x, float y) { return c->HandleClick(TVec2(x, y)); }

  std::unique_ptr<TDisplayDevice> mGl;
};

}  // namespace effecttest

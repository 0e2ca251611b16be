// The spot-the-difference and jigsaw puzzles on the puzzle fixture: the generic and family
// sounds made from one sound of the content build, so a test can see which of them plays, and
// on request the OpenGL device to draw on.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/audio/oggdatasource.h"
#include "core/audio/sound.h"
#include "core/particles/fxsprite.h"
#include "core/platform/log.h"
#include "core/render/asset.h"
#include "tests/core/render/gl/device_test_util.h"
#include "tests/game/puzzles/puzzle_fixture.h"

namespace spotjigsawtest {

inline const char kError[] = "audio/sfx/efx_puzzle_generic_error";
inline const char kOk1[] = "audio/sfx/efx_puzzle_generic_ok1";
inline const char kOk2[] = "audio/sfx/efx_puzzle_generic_ok2";
inline const char kMark[] = "audio/sfx/efx_puzzle_spot_mark";
inline const char kRightPlace[] = "audio/sfx/efx_puzzle_jigsaw_right_place";

class SpotJigsawTest : public puzzletest::PuzzleTest {
 protected:
  void SetUp() override {
    // Sounds are shared through the asset manager: the test's and the puzzle's are one object.
    mAssetCache = std::make_unique<TAssetManager>();
    PuzzleTest::SetUp();
    std::filesystem::path built = std::filesystem::path(std::getenv("LF_BINARY_DIR")) / "assets" / "audio" / "sfx" /
                                  "efx_puzzle_generic_error.ogg";
    std::ifstream in(built, std::ios::binary);
    ASSERT_TRUE(in) << built << " is made by the content build";
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    for (const char* name : {kError, kOk1, kOk2, kMark, kRightPlace}) AddFile(std::string(name) + ".ogg", bytes);
    RegisterOggDataSourceBuilder();
  }
  void TearDown() override {
    PuzzleTest::TearDown();
    mGl.reset();
  }

 public:
  // Instances of the sound playing now (the right-place sound is kept in memory).
  static size_t Playing(const char* name) {
    bool inMemory = std::string(name) == kRightPlace;
    std::shared_ptr<TSound> sound = TSound::Get(name, inMemory, 1000);
    return sound && sound->GetData() ? sound->GetData()->mPlaying.size() : 0;
  }
  static size_t OkPlaying() { return Playing(kOk1) + Playing(kOk2); }
  static void Hush() {
    for (const char* name : {kError, kOk1, kOk2, kMark, kRightPlace}) {
      if (std::shared_ptr<TSound> sound = TSound::Get(name, std::string(name) == kRightPlace, 1000)) sound->Stop();
    }
  }

 protected:
  static TVec2 EffectAt(const std::shared_ptr<TFxSprite>& effect) {
    return TVec2(effect->mSpec.mTransform.m[2][0], effect->mSpec.mTransform.m[2][1]);
  }
  bool Shown(const char* name) {
    TWindow* window = Find(name);
    return window && window->HasFlag(kWindowShown);
  }
  // Every file the content build made in an assets folder, as memory files of the same names.
  void AddBuiltFolder(const std::string& folder) {
    std::filesystem::path dir = std::filesystem::path(std::getenv("LF_BINARY_DIR")) / "assets" / folder;
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir << " is made by the content build";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::ifstream in(entry.path(), std::ios::binary);
      AddFile(folder + "/" + entry.path().filename().string(),
              TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
  }

  // From now on the puzzle draws on the OpenGL device (headless, the software rasteriser).
  void UseGl() {
    mGl = AttachGlScreen();
    ASSERT_NE(mGl, nullptr);
  }
  // The screen as the frame pass draws it now (UseGl first): 0xAARRGGBB, top row first.
  std::vector<uint32_t> Frame() {
    shelltest::gNow += 20;  // past the frame pass's interval
    mManager->Invalidate();
    mManager->DrawFrame();
    return ReadPixels(*mGl, mGl->GetBackBuffer());
  }

  std::unique_ptr<TAssetManager> mAssetCache;
  std::unique_ptr<TDisplayDevice> mGl;

  // A level's real scripts: the frame and this family's.
  void UseFamilyScripts() {
    UseScript("scripts/puzzles/spotjigsaw.lua");
    UseScript("scripts/puzzles/spotjigsaw_levels.lua");
  }
};

}  // namespace spotjigsawtest

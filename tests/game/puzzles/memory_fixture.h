// The memory puzzles' tests: the puzzle fixture drawing on the OpenGL device (headless), so the
// cards' hit tests see real pixels, with small card animations as memory files.
//
// Every test card is 60 x 80 pixels, opaque but for a transparent 8 x 8 corner at its top left.
// "test/back" and "test/front_N" (N = 1 to 4, a colour each) turn in three 30 ms frames:
// "DoAnim" plays 1, 2, 3 and "DoAnimBackwards" 3, 2, 1.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "core/audio/oggdatasource.h"
#include "core/audio/sound.h"
#include "game/puzzles/families/memory.h"
#include "game/puzzles/memcard.h"
#include "tests/core/render/gl/device_test_util.h"
#include "tests/game/puzzles/puzzle_fixture.h"

namespace memtest {

constexpr int kCardW = 60, kCardH = 80, kCorner = 8;
constexpr uint32_t kBackColour = 0xFF2040A0;
constexpr uint32_t kFrontColours[] = {0xFFCC4422, 0xFF22AA44, 0xFFEEBB22, 0xFF8844CC};

template <uint32_t Colour>
uint32_t CardPixel(int x, int y) {
  return (x % kCardW < kCorner && y < kCorner) ? 0 : Colour;
}

class MemoryTest : public puzzletest::PuzzleTest {
 protected:
  void SetUp() override {
    PuzzleTest::SetUp();
    mGl = CreateGlDevice();
    TDisplayParams params;
    params.width = 1024;
    params.height = 768;
    params.bitsPerPixel = 32;
    ASSERT_EQ(mGl->CreateDisplay(params), DEV_OK);
    TDisplayHandler::Instance()->AttachDevice(mGl.get());
    AddAnimation("test/back", &CardPixel<kBackColour>);
    AddAnimation("test/front_1", &CardPixel<kFrontColours[0]>);
    AddAnimation("test/front_2", &CardPixel<kFrontColours[1]>);
    AddAnimation("test/front_3", &CardPixel<kFrontColours[2]>);
    AddAnimation("test/front_4", &CardPixel<kFrontColours[3]>);
    // The sounds are a few seconds long here, so that one still plays when a test looks (the real
    // ones end within a fraction of a second of real time).
    for (const char* sound : {"efx_puzzle_memory_flip", "efx_puzzle_memory_correct", "efx_puzzle_memory_wrong"})
      AddBuiltAsset("audio/music/lf_mus_sting_01.ogg", std::string("audio/sfx/") + sound + ".ogg");
    RegisterOggDataSourceBuilder();
    UseScript("puzzles/memory_1/fx/hintparticle.lua");
  }
  void TearDown() override {
    PuzzleTest::TearDown();
    mGl.reset();
  }

  // A file the content build made, as the memory file AS.
  void AddBuiltAsset(const std::string& name, const std::string& as) {
    std::ifstream in(std::string(std::getenv("LF_BINARY_DIR")) + "/assets/" + name, std::ios::binary);
    ASSERT_TRUE(in) << name << " is not in the build's assets";
    AddFile(as, TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  // A three-frame turning animation of w x h cells, frameMs a frame.
  void AddAnimation(const std::string& name, TPixelFn pixel, int w = kCardW, int h = kCardH, int frameMs = 30) {
    std::string base = name.substr(name.rfind('/') + 1);
    AddFile(name + ".png", EncodePng(3 * w, h, true, pixel));
    std::string xml = "<sequence name=\"" + base + "\" source=\"" + base + ".png\"><img name=\"" + base +
                      ".png\" w=\"" + std::to_string(3 * w) + "\" h=\"" + std::to_string(h) + "\"/><framelist>";
    for (int i = 0; i < 3; ++i)
      xml += "<frame name=\"f" + std::to_string(i) + "\" x=\"" + std::to_string(i * w) + "\" y=\"0\" w=\"" +
             std::to_string(w) + "\" h=\"" + std::to_string(h) + "\" regx=\"" + std::to_string(w / 2) +
             "\" regy=\"" + std::to_string(h / 2) + "\"/>";
    std::string delay = "delay(" + std::to_string(frameMs) + "); ";
    xml += "</framelist><script luascript=\"function DoAnim() " + delay + "frames{1,2,3}; end function DoAnimBackwards() " +
           delay + "frames{3,2,1}; end\"/></sequence>";
    AddFile(name + ".xml", xml);
  }
  // A card command: its name, top-left corner, pair (front "<deck>/front_<pair>") and extra keys.
  std::string Card(const std::string& name, int x, int y, int pair, const std::string& extra = "") const {
    return "MemPuzzleCard { name = '" + name + "', x = " + std::to_string(x) + ", y = " + std::to_string(y) +
           ", pairId = " + std::to_string(pair) + ", back_anim = '" + mDeck + "/back', front_anim = '" + mDeck +
           "/front_" +
           std::to_string(pair) + "'" + (extra.empty() ? "" : ", " + extra) + " }";
  }
  // A memory puzzle of the class over the cards "card_1".."card_N" with these pairs, 100 pixels
  // apart on a row from (100, 100); the intro passed unless asked otherwise.
  TMemGame* OpenGame(const char* klass, const std::vector<int>& pairs, int pairsToWin, const char* winner,
                     bool passIntro = true) {
    std::string cards;
    for (size_t i = 0; i < pairs.size(); ++i)
      cards += Card("card_" + std::to_string(i + 1), 100 + 100 * int(i), 100, pairs[i]) + ", ";
    Run("PairsToWin = " + std::to_string(pairsToWin) + " totalCardNumber = " + std::to_string(pairs.size()) +
        " winningCardId = " + (winner ? "'" + std::string(winner) + "'" : std::string("nil")));
    OpenPuzzle(std::string(klass) + " { name = 'puzzle', w = 1024, h = 640, " + cards +
               "Window { name = 'topCard', x = 0, y = 0, w = 0, h = 0 } }");
    if (passIntro) PassIntro();
    return dynamic_cast<TMemGame*>(Puzzle());
  }
  TMemPuzzleCard* CardNamed(const std::string& name) { return dynamic_cast<TMemPuzzleCard*>(Find(name.c_str())); }
  TMemPuzzleCard* CardAt(int n) { return CardNamed("card_" + std::to_string(n)); }
  // A click on the middle of card n of OpenGame's row.
  void ClickCard(int n) { Click(100 + 100 * (n - 1) + kCardW / 2, 100 + kCardH / 2); }
  static bool Playing(const std::shared_ptr<TSound>& sound) { return sound && !sound->GetData()->mPlaying.empty(); }
  static void Silence(const std::shared_ptr<TSound>& sound) {
    if (sound) sound->Stop();
  }
  // The screen as the frame pass draws it now: 0xAARRGGBB, top row first.
  std::vector<uint32_t> Frame() {
    shelltest::gNow += 20;  // past the frame pass's interval
    mManager->Invalidate();
    mManager->DrawFrame();
    return ReadPixels(*mGl, mGl->GetBackBuffer());
  }

  std::unique_ptr<TDisplayDevice> mGl;
  std::string mDeck = "test";  // the folder of the cards' animations
};

}  // namespace memtest

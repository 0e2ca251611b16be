// ctest-labels: pixel unit photo
// The photo-shot puzzles headless: the pieces' shot windows, paths and photo animations, and the
// puzzles played on the fake clock with hints forcing where the figures peak.
#include "game/puzzles/families/photoshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/render/sprite.h"
#include "core/render/texture.h"
#include "tests/game/puzzles/puzzle_fixture.h"
#include "tests/game/screens/screens_fixture.h"

namespace {

uint32_t Opaque(int, int) { return 0xFF808080u; }

// ---- The pieces --------------------------------------------------------------------------------

class PhotoPieces : public ::testing::Test {
 protected:
  shelltest::RecordingDisplay mDisplay;
};

TEST_F(PhotoPieces, ShotWindows) {
  // A sprite standing still on (100, 50) over a 1000 ms path (home = peak), and an element in state 1
  // over 1000 ms at (300, 200); both 40 x 20 opaque.
  auto sprite = std::make_shared<TPhotoSprite>("model", TSprite::Create(0, TTexture::Create(40, 20, true)),
                                               TVec2(100, 50), TVec2(100, 50), 1000, 0, false);
  auto fake = std::make_shared<TPhotoSprite>("fake", TSprite::Create(0, TTexture::Create(40, 20, true)),
                                             TVec2(100, 50), TVec2(100, 50), 1000, 0, true);
  auto element = TPhotoElement::Create(0, 0, 0, "none");
  TPhotoStateInfo info;
  info.duration = 1000;
  info.from = info.to = TVec2(300, 200);
  info.hitMin = 0.3f;
  info.hitMax = 1.0f;
  info.image = TTexture::Create(40, 20, true);
  element->SetStateInfo(1, info);

  EXPECT_FALSE(sprite->CanBeShot(TPoint{100, 50})) << "at rest";
  sprite->StartMove();
  fake->StartMove();
  element->SetState(1);
  struct Step {
    int ms;  // moved on before the check; elapsed is the sum
    bool sprite, element;
  };
  // The sprite's window includes its minimum, the element's excludes it; both include the end.
  const Step steps[] = {{0, false, false}, {290, false, false}, {10, true, false},
                        {10, true, true},  {690, true, true},   {0, true, true}};
  int elapsed = 0;
  for (const Step& s : steps) {
    if (s.ms) {
      sprite->Update(s.ms);
      element->Update(s.ms);
      fake->Update(s.ms);
    }
    elapsed += s.ms;
    EXPECT_EQ(sprite->CanBeShot(TPoint{100, 50}), s.sprite) << elapsed << " ms";
    EXPECT_EQ(element->CanBeShot(TPoint{300, 200}), s.element) << elapsed << " ms";
    EXPECT_FALSE(fake->CanBeShot(TPoint{100, 50})) << "a fake, " << elapsed << " ms";
  }
  ASSERT_EQ(elapsed, 1000);
  EXPECT_FALSE(sprite->CanBeShot(TPoint{130, 50})) << "off the picture";
  EXPECT_FALSE(element->CanBeShot(TPoint{300, 215})) << "off the picture";
  element->SetNeverHit(true);
  EXPECT_FALSE(element->CanBeShot(TPoint{300, 200})) << "never hit";
  sprite->SetShot(true);
  EXPECT_FALSE(sprite->CanBeShot(TPoint{100, 50})) << "shot";
  EXPECT_FALSE(sprite->Update(16));
  EXPECT_FALSE(sprite->GetSprite()->IsVisible());
}

TEST_F(PhotoPieces, PathsOutAndBack) {
  const TVec2 home(100, 400), peak(300, 200);
  auto sprite = std::make_shared<TPhotoSprite>("model", TSprite::Create(0, TTexture::Create(8, 8, true)), home, peak,
                                               1000, 500, false);
  auto element = TPhotoElement::Create(0, 0, 0, "none");
  TPhotoStateInfo info;
  info.duration = 1000;
  info.from = home;
  info.to = peak;
  element->SetStateInfo(2, info);
  sprite->StartMove();
  element->SetState(2);
  // Each Update places the figure at the elapsed time it had before the step.
  struct Sample {
    int ms;
    TVec2 at;
  };
  const Sample samples[] = {{0, home}, {500, peak}, {1000, home}};
  int last = 0;
  for (const Sample& s : samples) {
    if (s.ms > last) {
      sprite->Update(s.ms - last);
      element->Update(s.ms - last);
      last = s.ms;
    }
    sprite->Update(0);
    element->Update(0);
    EXPECT_NEAR(sprite->GetPosition().x, s.at.x, 0.01) << s.ms << " ms";
    EXPECT_NEAR(sprite->GetPosition().y, s.at.y, 0.01) << s.ms << " ms";
    EXPECT_NEAR(element->GetX(), s.at.x, 0.01) << s.ms << " ms";
    EXPECT_NEAR(element->GetY(), s.at.y, 0.01) << s.ms << " ms";
  }
  // A quarter of the way: sin(pi / 4) of the way to the peak.
  EXPECT_NEAR(PeekPosition(home, peak, 250, 1000).x, 100 + 200 * std::sqrt(0.5), 0.01);
  // Both stopped at the end of the path.
  EXPECT_FALSE(sprite->IsMoving());
  EXPECT_FALSE(sprite->GetSprite()->IsVisible());
  EXPECT_EQ(element->GetState(), 0);
  EXPECT_FALSE(element->Update(16));

  // A state never stored: all zeros, no division by zero, ends at once where it started.
  element->SetState(7);
  TPhotoStateInfo none = element->GetStateInfo(7);
  EXPECT_EQ(none.duration, 0);
  EXPECT_EQ(none.image, nullptr);
  EXPECT_TRUE(element->Update(16));
  EXPECT_EQ(element->GetX(), 0);
  EXPECT_EQ(element->GetY(), 0);
  EXPECT_EQ(element->GetState(), 0);
  element->SetState(-3);
  EXPECT_EQ(element->GetState(), 0) << "negative states are ignored";
}

TEST_F(PhotoPieces, PhotoAnimationChains) {
  struct Case {
    int32_t start;
    std::vector<int32_t> chain;
    int firstChangeAfter;  // ms: the first kind lasts longer than this, by less than a step
    bool pictureShownAtEnd;
  };
  const Case cases[] = {{TPhoto::kShow, {1, 3, 0}, 3000, true}, {TPhoto::kBurn, {2, 4, 0}, 2000, false}};
  for (const Case& c : cases) {
    auto photo = TPhoto::Create(0, 67, 175, "none", TVec2(109, 377));
    photo->Load();
    photo->SetShowPicture(true);
    photo->StartAnimation(c.start, TVec2(500, 300));
    std::vector<int32_t> seen{photo->GetAnimation()};
    int firstChange = -1;
    for (int t = 0; t < 6000; t += 16) {
      photo->Update(16);
      if (photo->GetAnimation() != seen.back()) {
        if (firstChange < 0) firstChange = t + 16;
        seen.push_back(photo->GetAnimation());
      }
    }
    EXPECT_EQ(seen, c.chain) << "from " << c.start;
    EXPECT_GT(firstChange, c.firstChangeAfter) << "from " << c.start;
    EXPECT_LE(firstChange, c.firstChangeAfter + 32) << "from " << c.start;
    EXPECT_EQ(photo->IsPictureShown(), c.pictureShownAtEnd) << "from " << c.start;
    // At rest the photo sits at half size on its slot.
    TVec2 at;
    float scale = 0, angle = 1;
    photo->GetPlacement(at, scale, angle);
    EXPECT_EQ(at.x, 67);
    EXPECT_EQ(at.y, 175);
    EXPECT_EQ(scale, 0.5f);
  }
  // The pop holds its end: the row point at full size.
  auto photo = TPhoto::Create(0, 67, 175, "none", TVec2(109, 377));
  photo->StartAnimation(TPhoto::kPop, TVec2(0, 0));
  for (int t = 0; t < 700; t += 16) photo->Update(16);
  TVec2 at;
  float scale = 0, angle = 0;
  photo->GetPlacement(at, scale, angle);
  EXPECT_EQ(photo->GetAnimation(), TPhoto::kPop);
  EXPECT_NEAR(at.x, 109, 0.01);
  EXPECT_NEAR(at.y, 377, 7.01);  // the wobble of 7 sin(elapsed / 500)
  EXPECT_EQ(scale, 1.0f);
}

TEST_F(PhotoPieces, PictureSurvivesARestore) {
  auto photo = TPhoto::Create(0, 67, 175, "none", TVec2(109, 377));
  photo->Load();
  auto write = [](const std::shared_ptr<TTexture>& t, uint32_t (*fn)(int, int)) {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(t->Lock(pixels, pitch));
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) pixels[y * pitch + x] = fn(x, y);
    t->Unlock();
  };
  auto pattern = [](int x, int y) { return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t(x ^ y); };
  write(photo->GetPictureTexture(), pattern);
  photo->SavePicture();
  // The device is lost: the old texture's pixels are gone.
  write(photo->GetPictureTexture(), [](int, int) { return 0u; });
  photo->RestorePicture();
  const std::shared_ptr<TTexture>& restored = photo->GetPictureTexture();
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->GetWidth(), 256);
  uint32_t* pixels = nullptr;
  int pitch = 0;
  ASSERT_TRUE(restored->Lock(pixels, pitch));
  int wrong = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) wrong += pixels[y * pitch + x] != pattern(x, y);
  restored->Unlock();
  EXPECT_EQ(wrong, 0);
}

// ---- The puzzles -------------------------------------------------------------------------------

class PhotoShot : public puzzletest::PuzzleTest {
 protected:
  void Image(const std::string& name, int w, int h, TPixelFn fn = Opaque) {
    AddFile(name + ".png", EncodePng(w, h, true, fn));
  }
  TPhotoShotCore* Shot() { return dynamic_cast<TPhotoShotCore*>(Puzzle()); }
  void Open(const char* type) {
    OpenPuzzle(std::string(type) + " { name = 'puzzle', x = 0, y = 0, w = 1024, h = 640 }");
    ASSERT_NE(Shot(), nullptr);
    PassIntro();
  }
  int Kind(int photo) { return Shot()->GetPhotos().at(photo)->GetAnimation(); }
  // Ticks until the condition holds; false after `limit` ms.
  template <typename F>
  bool TickUntil(F done, int limit) {
    for (int t = 0; t < limit; t += TPuzzle::kTickMs) {
      if (done()) return true;
      Tick(TPuzzle::kTickMs);
    }
    return done();
  }
  // The photo phase is over 3000 ms and a tick after the shot.
  void EndPhase() {
    Tick(3100);
    ASSERT_FALSE(Shot()->IsPhotoPhase());
  }
  void ExpectWonAfterLastPhase() {
    EXPECT_TRUE(Shot()->IsVictorySequence());
    EXPECT_TRUE(Shot()->IsUILocked());
    EXPECT_FALSE(Shot()->GetCamera()->IsVisible());
    Tick(2800);
    EXPECT_FALSE(Puzzle()->IsVictory());
    Tick(300);
    EXPECT_TRUE(Puzzle()->IsVictory()) << "3000 ms after the last phase";
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Kind(k), TPhoto::kPop) << "photo " << k << " spread";
    Tick(3300);
    EXPECT_EQ(EndPopups(), 1);
  }
};

TEST_F(PhotoShot, ModelsWonWithHints) {
  for (int n = 1; n <= 5; ++n) Image(TString::Format("puzzles/pictureshot_2/images/model%d", n).CStr(), 60, 60);
  Open("TPictureShot_2");
  auto* puzzle = dynamic_cast<TPictureShot_2*>(Shot());
  ASSERT_NE(puzzle, nullptr);
  ASSERT_EQ(puzzle->GetModels().size(), 5u);
  EXPECT_EQ(puzzle->GetCamera()->GetX(), 512) << "the viewfinder starts in the play area's middle";
  EXPECT_EQ(puzzle->GetCamera()->GetY(), 320);

  // A click on a spot where nothing peaks: a miss in slot 4, which the next shot takes again.
  Click(600, 600);
  EXPECT_TRUE(puzzle->IsPhotoPhase());
  EXPECT_EQ(Kind(4), TPhoto::kBurn);
  Click(600, 600);
  EXPECT_EQ(Kind(3), TPhoto::kResting) << "no photo during the phase";
  EndPhase();

  for (int shot = 0; shot < 5; ++shot) {
    Run("DoHint()");
    std::shared_ptr<TPhotoSprite> model;
    for (const auto& m : puzzle->GetModels())
      if (m->IsHintQueued()) model = m;
    ASSERT_TRUE(model) << "shot " << shot;
    EXPECT_EQ(model, puzzle->GetModels().front()) << "the first model left is hinted";
    // The hint's model starts first, once rested; it is photographed at its peak.
    ASSERT_TRUE(TickUntil([&] { return model->IsMoving() && model->GetElapsed() >= model->GetPathTime() / 2; },
                          12000))
        << model->GetName().CStr();
    TVec2 at = model->GetPosition();
    Click(static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_EQ(Kind(4 - shot), TPhoto::kShow) << "good photos fill the slots from 4 down";
    EXPECT_TRUE(model->IsShot());
    EXPECT_EQ(puzzle->GetModels().size(), size_t(4 - shot));
    EXPECT_TRUE(puzzle->GetPhotographedStates().empty()) << "no target element";
    EndPhase();
  }
  ExpectWonAfterLastPhase();
}

TEST_F(PhotoShot, TargetStatesWonWithHints) {
  for (int n = 1; n <= 5; ++n) Image(TString::Format("puzzles/pictureshot_4/images/boy%d", n).CStr(), 60, 80);
  Open("TPictureShot_4");
  auto* puzzle = dynamic_cast<TPictureShot_4*>(Shot());
  ASSERT_NE(puzzle, nullptr);
  const std::shared_ptr<TPhotoElement>& boy = puzzle->GetTargetElement();
  ASSERT_TRUE(boy);
  // The record holds the picture's centre: top-left (203, 275) of a 60 x 80 picture.
  EXPECT_EQ(boy->GetStateInfo(2).to.x, 233);
  EXPECT_EQ(boy->GetStateInfo(2).to.y, 315);
  EXPECT_EQ(puzzle->GetPhotoSlotPosition(2).y, 113);

  std::vector<int32_t> forced;
  for (int shot = 0; shot < 5; ++shot) {
    Run("DoHint()");
    int32_t state = puzzle->GetForcedState();
    ASSERT_GE(state, 1);
    ASSERT_LE(state, 5);
    for (int32_t done : forced) EXPECT_NE(state, done) << "a state already photographed";
    forced.push_back(state);
    ASSERT_TRUE(TickUntil([&] { return boy->GetState() == state && boy->GetElapsed() >= 1000; }, 12000));
    Click(static_cast<int>(boy->GetX()), static_cast<int>(boy->GetY()));
    EXPECT_EQ(Kind(4 - shot), TPhoto::kShow);
    EndPhase();
  }
  EXPECT_EQ(puzzle->GetPhotographedStates(), forced);
  // Every state photographed: none is left to pick, and the hint asks for none.
  EXPECT_EQ(puzzle->PickTargetState(), -1);
  ExpectWonAfterLastPhase();
}

TEST_F(PhotoShot, MissPlaqueOfTheLevelScript) {
  UseScript("scripts/puzzles/photoshot.lua");
  OpenLevel(12);
  PassIntro();
  ASSERT_NE(dynamic_cast<TPictureShot_2*>(Shot()), nullptr);
  TWindow* plaque = Find("misstext");
  ASSERT_NE(plaque, nullptr);
  EXPECT_FALSE(plaque->IsEnabled()) << "hidden at the start";
  // No frame picture here: the photo's display point is the click itself, the plaque centred on it.
  Click(600, 500);
  EXPECT_TRUE(plaque->IsEnabled());
  EXPECT_EQ(plaque->GetRect().left, 600 - 120);
  EXPECT_EQ(plaque->GetRect().top, 500 - 42);
  Tick(2900);
  EXPECT_TRUE(plaque->IsEnabled()) << "until the phase ends";
  Tick(200);
  EXPECT_FALSE(plaque->IsEnabled());
}

// The test log (setting "puzzlelog"): numbered lines of each subject's shot window, each photo's
// verdict and the camera's return, for the end-to-end solver.
TEST_F(PhotoShot, TestLogFollowsTheShotWindows) {
  for (int n = 1; n <= 5; ++n) Image(TString::Format("puzzles/pictureshot_4/images/boy%d", n).CStr(), 60, 80);
  struct Setting {
    Setting() { SetConfig("puzzlelog", "1"); }
    ~Setting() { SetConfig("puzzlelog", "0"); }
  } setting;
  TLogCapture log;
  Open("TPictureShot_4");
  auto* puzzle = dynamic_cast<TPictureShot_4*>(Shot());
  ASSERT_NE(puzzle, nullptr);
  const std::shared_ptr<TPhotoElement>& boy = puzzle->GetTargetElement();
  Click(600, 600);
  EndPhase();
  // Lines as "NAME #N: TEXT (T ms)": the text and time of each, the numbers counted on by one.
  struct Line {
    std::string text;
    int ms;
  };
  auto lines = [&] {
    std::vector<Line> out;
    int previous = -1;
    for (const std::string& line : log.Lines()) {
      if (line.rfind("TPictureShot_4 #", 0) != 0) continue;
      size_t colon = line.find(": ");
      size_t open = line.rfind(" (");
      int number = std::stoi(line.substr(16, colon - 16));
      if (previous >= 0) {
        EXPECT_EQ(number, previous + 1) << line;
      }
      previous = number;
      out.push_back({line.substr(colon + 2, open - colon - 2), std::stoi(line.substr(open + 2))});
    }
    return out;
  };
  std::vector<Line> start = lines();
  auto at = [&](const char* text) {
    auto it = std::find_if(start.begin(), start.end(), [&](const Line& l) { return l.text == text; });
    return it - start.begin();
  };
  EXPECT_LT(at("photo at 600 600 missed"), at("camera back"));
  EXPECT_LT(at("camera back"), static_cast<long>(start.size()));

  // State 2 (forced by the developer key) runs from (233, 415) to (233, 315), picture centres,
  // over 2000 ms; it counts above 0.3 of its run, where the sine puts it 80.9 % of the way: y 334.1.
  ASSERT_TRUE(TickUntil([&] { return boy->GetState() == 0; }, 4000));
  log.Clear();
  CheatMode(true);
  puzzle->OnKeyDown('2', 0);
  CheatMode(false);
  ASSERT_TRUE(TickUntil([&] { return boy->GetState() == 2 && boy->GetElapsed() >= 1000; }, 12000));
  Click(static_cast<int>(boy->GetX()), static_cast<int>(boy->GetY()));
  EndPhase();
  std::vector<Line> run = lines();
  ASSERT_EQ(run.size(), 4u);
  EXPECT_EQ(run[0].text.substr(0, 34), "target2 in its shot window at 233 ");
  int y = std::stoi(run[0].text.substr(34));
  EXPECT_GE(y, 332);
  EXPECT_LE(y, 334);
  EXPECT_EQ(run[1].text.substr(0, 9), "photo at ");
  EXPECT_EQ(run[1].text.substr(run[1].text.size() - 5), " good");
  EXPECT_EQ(run[2].text, "target2 out of its shot window");
  EXPECT_NEAR(run[2].ms - run[0].ms, 1400, 2 * TPuzzle::kTickMs) << "the window is 70 % of the run";
  EXPECT_EQ(run[3].text, "camera back");
  SetConfig("puzzlelog", "0");
  log.Clear();
  Tick(4000);
  EXPECT_TRUE(lines().empty()) << "nothing logged with the setting off";
}

TEST_F(PhotoShot, BrideNeverPeeksBeforeFiveSeconds) {
  Open("TPictureShot_1");
  auto* puzzle = dynamic_cast<TPictureShot_1*>(Shot());
  ASSERT_NE(puzzle, nullptr);
  int firstPeek = -1;
  for (int t = 0; t < 8000 && firstPeek < 0; t += TPuzzle::kTickMs) {
    Tick(TPuzzle::kTickMs);
    if (puzzle->GetBride()->GetState() != 0) firstPeek = t + TPuzzle::kTickMs;
  }
  EXPECT_GT(firstPeek, 5000);
  EXPECT_LE(firstPeek, 7600) << "the longest wait is 7499 ms";
}

}  // namespace

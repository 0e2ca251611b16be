/*
 * Shows a found achievement for a limited time and records the find. PostCreate takes the
 * achievement and level from the game state and starts the matching picture's movement;
 * OnTaskAnimate then counts the lifetime down, pops the window and calls RecordFind. For
 * "secret_informer_piece" it also times two stages, first the statue and then the piece, which
 * PostDraw draws from PieceFactor. Times are in the animation task's milliseconds, as differences
 * from mLastTick.
 */
#include "game/screens/ingameachievement.h"

#include <cmath>
#include <numbers>

#include "core/platform/gamestate.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/render/renderer.h"
#include "core/render/sprites/assetmap.h"
#include "core/render/texture.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/script/windowstyle.h"
#include "core/ui/windowmanager.h"
#include "game/core/settings.h"
#include "game/core/windowmovement.h"

namespace {

// Beyond pi / 2: a sine taken up to this angle reaches 1 and then drops back to about 0.92.
constexpr float kOvershootAngle = 1.9634954f;  // 5 pi / 8

// The picture each achievement flies in, with its target and duration keys.
struct TAchievementMove {
  // The remaining fields name a child window and three style keys; the numbers themselves come
  // from the window's style.
  const char* achievement;
  const char* child;
  const char* x;
  const char* y;
  const char* time;
};
constexpr TAchievementMove kMoves[] = {
    {"main_character", "main_character_found", "MainCharFoundX", "MainCharFoundY", "foundMainCharAnimTime"},
    {"chapter_element_1", "chapter_element_found", "chapElement1X", "chapElement1Y", "foundChapElementAnimTime"},
    {"trophy_find_3_in_10", "trophy_find_3_in_10", "trophyFind3in10X", "trophyFind3in10Y", "trophyFind3in10Animtime"},
    {"trophy_find_5_in_15", "trophy_find_5_in_15", "trophyFind5in15X", "trophyFind5in15Y", "trophyFind5in15Animtime"},
};

// Compares whole names, from "chapter_element_1" up to kChapterCount, so a number outside that
// range does not count.
bool IsChapterElement(const TString& achievement) {
  for (int i = 1; i <= kChapterCount; ++i)
    if (achievement == TString::Format("chapter_element_%d", i)) return true;
  return false;
}

}  // namespace

TIngameAchievementScreen::TIngameAchievementScreen() : mAlive(std::make_shared<uint8_t>(1)) {}

// The movement tasks were given this flag, and zeroing it marks their windows as gone.
TIngameAchievementScreen::~TIngameAchievementScreen() { *mAlive = 0; }

void TIngameAchievementScreen::Init(TWindowStyle& style) {
  mStatueElapsed = 0;
  mLifeLeft = style.GetTime("windowLifeTime", 3000);
  StartAnimation(10, true, false, true);
  // The lifetime counts from now, also in a modal whose clock has run for a while.
  TWindowAnim* task = GetAnimTask();
  mLastTick = task ? task->GetTime() : 0;
}

void TIngameAchievementScreen::PostCreate(TWindowStyle& style) {
  TWindow::PostCreate(style);
  if (TGameState* bus = TGameState::Get()) {
    mAchievement = bus->GetState("last_achievement");
    mLevel = bus->GetState("level").ToInt();
  }
  mStatue = FindChild("secretinformerstatue", -1);
  TPlatform* platform = GetPlatform();
  auto move = [&](TWindow* child, const char* x, const char* y, const char* time) {
    // A picture the layout lacks simply doesn't move.
    if (child == nullptr || platform == nullptr) return;
    const TRect& r = child->GetRect();
    platform->AddTask(new TGenericWindowMovement(mAlive, child, r.left, r.top, style.GetPlace(x),
                                                 style.GetPlace(y), style.GetTime(time), 0, kOvershootAngle));
  };

  if (mAchievement == "secret_informer_piece") {
    mStatueTime = style.GetTime("statueAnimTime");
    move(mStatue, "SecretInfoX", "SecretInfoY", "statueAnimTime");
    TSettings* settings = TSettings::Get();
    if (settings && settings->GetAssetMap())
      mPiece = settings->GetAssetMap()->GetTexture(TString::Format("pieces/%d", mLevel));
    // Turns the style's corner position into the piece's centre, which is what is drawn at: a
    // piece 80 pixels wide placed at 300 gets x = 340. Without a texture the half size is 0.
    TVec2 half = mPiece ? TVec2(mPiece->GetWidth() / 2.0f, mPiece->GetHeight() / 2.0f) : TVec2(0, 0);
    mPieceEnd = TVec2(style.GetPlace("FinalStatuePiecePosX") + half.x, style.GetPlace("FinalStatuePiecePosY") + half.y);
    // The scenes make no sprite for the piece: its flight starts where it ends.
    Log("IngameAchievement: no piece sprite in the scene of level %d, the piece starts on the statue", mLevel);
    mPieceStart = mPieceEnd;
    mPieceTime = style.GetTime("totalStatuePieceAnimTime");
    mPieceElapsed = 0;
    // The piece is recorded as soon as the window is made, not on closing; RecordFind leaves this
    // achievement out.
    if (settings) settings->SetSpecialPieceFound(mLevel, true);
    return;
  }
  // Every chapter element flies in the picture of the first.
  TString row = IsChapterElement(mAchievement) ? TString("chapter_element_1") : mAchievement;
  // An achievement without a row here moves nothing; the window still runs its lifetime.
  for (const TAchievementMove& m : kMoves)
    if (row == m.achievement) move(FindChild(m.child, -1), m.x, m.y, m.time);
}

void TIngameAchievementScreen::RecordFind() {
  TSettings* settings = TSettings::Get();
  if (settings == nullptr) return;
  // Trophies match neither test, so nothing is recorded for them here.
  if (mAchievement == "main_character")
    settings->SetMainCharacterFound(mLevel, true);
  else if (IsChapterElement(mAchievement))
    settings->SetChapterElementFound(mLevel, true);
}

bool TIngameAchievementScreen::OnTaskAnimate() {
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  if (mClosed) return true;
  TWindowAnim* task = GetAnimTask();
  int now = task ? task->GetTime() : mLastTick;
  int dt = now - mLastTick;
  // Tested before the subtraction and strictly below 0, so the window closes a little late: 3000
  // ms in steps of 10 reaches 0 on tick 300, -10 on tick 301 and closes on tick 302.
  if (mLifeLeft < 0) {
    // Closed once: a later tick before the window goes must not record or pop again.
    mClosed = true;
    RunWindowSystemText("PopModal('ingameachievementwindow')");
    RecordFind();
    return true;
  }
  mLifeLeft -= dt;
  if (mAchievement == "secret_informer_piece") {
    if (mPieceFlying) {
      // The last step may pass the end; the next tick sets it back to mPieceTime, and PieceFactor
      // limits it as well.
      if (mPieceElapsed < static_cast<unsigned>(mPieceTime)) mPieceElapsed += dt;
      else mPieceElapsed = mPieceTime;
    }
    // The piece leaves once the statue has arrived.
    if (!mPieceFlying) {
      // Stands after the flight step on purpose of order: the tick that sets mPieceFlying leaves
      // mPieceElapsed at 0, and the piece first advances on the next one.
      if (mStatueElapsed < static_cast<unsigned>(mStatueTime)) {
        mStatueElapsed += dt;
      } else {
        mStatueElapsed = mStatueTime;
        mPieceFlying = true;
      }
    }
  }
  mLastTick = now;
  return true;
}

// The flight's progress from 0 to 1, fast at first and slowing at the end: 500 of 1000 ms gives
// sin(pi / 4), about 0.71. A flight time of 0 or less counts as finished, which also avoids
// dividing by it.
float TIngameAchievementScreen::PieceFactor() const {
  if (!mPieceFlying) return 0;
  if (mPieceTime <= 0) return 1;
  unsigned elapsed = mPieceElapsed < static_cast<unsigned>(mPieceTime) ? mPieceElapsed : mPieceTime;
  return std::sin(static_cast<float>(elapsed) / static_cast<float>(mPieceTime) * std::numbers::pi_v<float> / 2);
}

TVec2 TIngameAchievementScreen::GetPiecePosition() const {
  float s = PieceFactor();
  // A weighted mean of start and end. PostCreate sets both to the same point, so the result stays
  // there for any factor.
  return TVec2(s * mPieceEnd.x + (1 - s) * mPieceStart.x, s * mPieceEnd.y + (1 - s) * mPieceStart.y);
}

void TIngameAchievementScreen::PostDraw() {
  if (mAchievement != "secret_informer_piece" || !mPiece) return;
  T2dDrawScope scope;
  TVec2 at = GetPiecePosition();
  // The same factor turns the piece once around, so it ends at a full turn and upright when the
  // flight is over.
  mPiece->DrawAt(at.x, at.y, 1, 1, 2 * std::numbers::pi_v<float> * PieceFactor(), 0);
}

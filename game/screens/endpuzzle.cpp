/*
 * Runs the result pop-up of a finished puzzle from a single tick counter. PostCreate reads the
 * level, time and score from the game state, fills in the texts and starts the panel's slide; from
 * then on OnTaskAnimate advances mTick and drives the dimming, the expert sound and the score
 * count. PostDraw derives the row covers from the same mTick, so picture and sound stay in step.
 * Init must come first, as it resets the tick and the expert flags that PostCreate then sets.
 */
#include "game/screens/endpuzzle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/audio/sound.h"
#include "core/platform/gamestate.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/stringtable.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/windowstyle.h"
#include "core/ui/image.h"
#include "core/ui/modalwindow.h"
#include "core/ui/text.h"
#include "core/ui/windowmanager.h"
#include "game/core/settings.h"
#include "game/core/windowmovement.h"

namespace {

constexpr uint8_t kEscape = 27;

// Falls back to the label itself when there is no platform or string table, so the points line
// still reads "points".
TString Text(const char* label) {
  TPlatform* platform = GetPlatform();
  TStringTable* table = platform ? platform->GetStringTable() : nullptr;
  return table ? table->GetString(label) : TString(label);
}

}  // namespace

// The six bands share the same left and right edges, and each starts where the one above ends
// (140, 270, 355, 435, 515, 560, up to 690), so no strip of the result stays uncovered between two
// rows.
TEndPuzzle::TEndPuzzle()
    : mAlive(std::make_shared<uint8_t>(1)),
      mRows{TRect(744, 140, 954, 270), TRect(744, 270, 954, 355), TRect(744, 355, 954, 435),
            TRect(744, 435, 954, 515), TRect(744, 515, 954, 560), TRect(744, 560, 954, 690)} {
  mBindings = NewWindowSystemBindings();
  mBindings->Member("ShowLastComics", this, &TEndPuzzle::ShowLastComics);
}

// The flag was handed to the panel's movement task, so it is zeroed before anything else; the
// script functions are bound to this object, so their set goes next.
TEndPuzzle::~TEndPuzzle() {
  *mAlive = 0;
  mBindings.reset();
}

bool TEndPuzzle::ShowLastComics() {
  TSettings* settings = TSettings::Get();
  return GameStateOf("level").ToInt() == GetLevelCount() && settings && settings->IsShowComics();
}

TString TEndPuzzle::FormatSceneTime(int64_t milliseconds) {
  // Whole seconds only, the rest is cut off: 125999 ms gives 125 s and "2:05".
  int64_t seconds = milliseconds / 1000;
  return TString::Format("%d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
}

int TEndPuzzle::ScenePoints(int level, int64_t sceneMs, int64_t expertMs) {
  // Integer division makes chapters of eight levels: level 8 gives 7 / 8 + 1 = 1 and 5000 points,
  // level 9 gives 10000.
  int points = 5000 * ((level - 1) / 8 + 1);
  // The bonus grows as the time falls: 60000 ms against an expert time of 120000 adds 15000 * 0.5
  // = 7500. With an expert time of 0 and no negative scene time this branch is skipped, so there
  // is no division by zero.
  if (sceneMs < expertMs)
    points += static_cast<int>(15000.0 * (1.0 - static_cast<double>(sceneMs) / static_cast<double>(expertMs)));
  return points;
}

TWindow* TEndPuzzle::Child(TWindow* root, const char* name) {
  TWindow* window = root ? root->FindChild(name, -1) : nullptr;
  if (!window) Log("EndPuzzlePop: no window '%s'", name);
  return window;
}

TText* TEndPuzzle::TextChild(TWindow* root, const char* name) {
  TWindow* window = Child(root, name);
  // A missing window was already logged by Child; the line below is for a window of another kind,
  // which must not be cast.
  if (!window) return nullptr;
  if (window->IsKindOf(TText::ClassId())) return static_cast<TText*>(window);
  Log("EndPuzzlePop: window '%s' is not a text", name);
  return nullptr;
}

void TEndPuzzle::SetAlpha(TWindow* root, const char* name, float alpha) {
  TWindow* window = Child(root, name);
  if (!window) return;
  if (window->IsKindOf(TImage::ClassId()))
    static_cast<TImage*>(window)->SetAlpha(alpha);
  else
    Log("EndPuzzlePop: window '%s' is not an image", name);
}

void TEndPuzzle::Init(TWindowStyle& style) {
  (void)style;
  mTick = 0;
  mCountSound = TSound::Get("audio/sfx/efx_score_number_increase", true, 1000);
  mExpertSound.reset();
  mExpertEarned = false;
  mExpertPlayed = false;
  if (TModalWindow* modal = GetModalParent()) modal->SetFocusWindow(this);
  StartAnimation(10, true, false, true);
}

void TEndPuzzle::PostCreate(TWindowStyle& style) {
  TWindow::PostCreate(style);
  SetAlpha(GetParent(), "alphabackgroundimage", 0);
  TSettings* settings = TSettings::Get();
  int level = GameStateOf("level").ToInt();
  int stars = settings ? settings->GetStarsFound(level) : 0;
  // The stored time is in seconds; widening before the multiplication keeps it from overflowing an
  // int.
  int64_t sceneMs = int64_t(GameStateOf("lastSceneTime").ToInt()) * 1000;
  int64_t expertMs = settings ? settings->GetExpertTime(level) : 0;
  // Strictly below: a time equal to the expert time earns neither medal sound nor bonus. Without
  // settings the expert time is 0, which no scene time of 0 or more can beat.
  mExpertEarned = sceneMs < expertMs;
  if (mExpertEarned) mExpertSound = TSound::Get("audio/sfx/efx_expert_medal_earned", true, 1000);
  // The won play's score, as its finish stored it.
  mFinalScore = static_cast<unsigned>(std::max(0, GameStateOf("lastLevelScore").ToInt()));

  TWindow* panel = Child(this, "backgroundimage");
  if (TText* score = TextChild(panel, "final_level_score")) {
    mCounters["final_level_score"] = score;
    score->SetText("0");
  }
  if (panel) {
    if (TPlatform* platform = GetPlatform()) {
      platform->AddTask(new TGenericWindowMovement(mAlive, panel, panel->GetRect().left, panel->GetRect().top,
                                                   style.GetPlace("finalPosX"), style.GetPlace("finalPosY"),
                                                   style.GetTime("animTime"), style.GetTime("animDelayTime"),
                                                   (std::numbers::pi_v<float> / 2)));
    }
    // Hides the stars not found: with 3 found, starimage4 and starimage5 become transparent.
    for (int star = stars + 1; star <= 5; ++star) SetAlpha(panel, TString::Format("starimage%d", star).CStr(), 0);
  }
  if (TText* points = TextChild(this, "scenepoints"))
    points->SetText(TString::Format("%d %s", ScenePoints(level, sceneMs, expertMs), Text("points").CStr()));
  if (TText* time = TextChild(this, "scenetimenumber")) time->SetText(FormatSceneTime(sceneMs));
}

bool TEndPuzzle::OnTaskAnimate() {
  if (TWindowManager* manager = GetWindowManager()) {
    manager->Invalidate();
    // A request from OnKeyDown waits for the next tick, so several presses between two ticks open
    // one pause.
    if (mPauseRequested) manager->DoLuaStringInWindow(this, "DoModal('scripts/lightpause.lua')");
  }
  mPauseRequested = false;
  if (mTick <= 100) {
    // Looked up with FindChild because Child would log a missing image on every one of these
    // ticks. The alpha is mTick / 100, so 0.5 at tick 50.
    if (TWindow* dim = GetParent() ? GetParent()->FindChild("alphabackgroundimage", -1) : nullptr) {
      if (dim->IsKindOf(TImage::ClassId())) static_cast<TImage*>(dim)->SetAlpha(static_cast<float>(mTick) / 100);
    }
  }
  // The expert sound comes with the reveal of the second row.
  if (mTick >= kExpertTick && mExpertEarned && !mExpertPlayed) {
    if (mExpertSound) mExpertSound->Play(false);
    mExpertPlayed = true;
    mExpertTick = mTick;
  }
  if (mTick >= kCountStart && mTick <= kCountEnd) {
    // Runs from 0 to exactly 1, so the last step shows the full score: at tick 400 a score of
    // 12000 reads 6000.
    double x = static_cast<double>(mTick - kCountStart) / 100.0;
    auto it = mCounters.find("final_level_score");
    if (it != mCounters.end())
      it->second->SetText(TString::Format("%u", static_cast<unsigned>(static_cast<double>(mFinalScore) * x)));
    // Met once, since mTick grows by one a call.
    if (mTick == kCountEnd) {
      if (mCountSound) mCountSound->Play(false);
      ++mCountCues;
    }
  }
  ++mTick;
  return true;
}

void TEndPuzzle::PostDraw() {
  TWindow* panel = FindChild("backgroundimage", -1);
  std::shared_ptr<TTexture> texture;
  if (panel && panel->IsKindOf(TImage::ClassId())) texture = static_cast<TImage*>(panel)->GetTexture();
  T2dDrawScope scope;
  TRenderer* renderer = TRenderer::Instance();
  for (unsigned i = 0; i < mRows.size(); ++i) {
    // Row i stays covered until tick 40 * i + 120 and is free after 70 more: row 0 opens from 120
    // to 190, row 5 from 320 to 390. Row 1 starts at 160, which is kExpertTick, so changing these
    // numbers means changing that constant too.
    if (mTick > 40 * i + 190) continue;
    float d = 1;
    if (mTick >= 40 * i + 120) d = 1 - static_cast<float>(mTick - (40 * i + 120)) / 70;
    if (!texture) continue;
    // The panel's place in this window's pixels; the rows are screen rectangles.
    TPoint at = ScreenToClient(panel->ClientToScreen({0, 0}));
    // The cover is the panel's own picture drawn again over its contents and clipped to this row.
    // Its third DrawAt argument falls from 1 to 0 along a sine: at tick 155 row 0 has d = 0.5 and
    // sin(pi / 4), about 0.71. Each push needs its pop before the next row.
    renderer->PushClipRect(mRows[i]);
    texture->DrawAt(static_cast<float>(at.x) + static_cast<float>(panel->Width()) / 2,
                    static_cast<float>(at.y) + static_cast<float>(panel->Height()) / 2,
                    std::sin(d * std::numbers::pi_v<float> / 2), 1, 0, 0);
    renderer->PopClipRect();
  }
}

bool TEndPuzzle::OnKeyDown(uint8_t key, int flags) {
  (void)flags;
  if (static_cast<int8_t>(key) != static_cast<int8_t>(kEscape)) return false;
  mPauseRequested = true;
  return true;
}

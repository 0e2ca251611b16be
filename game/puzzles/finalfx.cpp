/*
 * Keeps a small fade clock and turns it into two opacities. The start message resets the count and
 * starts the animation task, the ticks add the time passed, and Draw asks the two alpha methods,
 * which work from that count alone. At the end the count rests on the duration, so the picture
 * holds until a stop hides the window.
 */
#include "game/puzzles/finalfx.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/platform/gamestate.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/ui/windowmanager.h"

namespace {

bool IsPaused() {
  TGameState* bus = TGameState::Get();
  return bus && bus->GetState("pause") == TString("1");
}
}  // namespace

TFinalFx_1::TFinalFx_1() {
  mBindings = NewWindowSystemBindings();
  mBindings->Member("SendPuzzleFinalFxMessage", this, &TFinalFx_1::SendPuzzleFinalFxMessage);
  mImage = TTexture::Get("backgrounds/scene_transition2", 0);
}

TFinalFx_1::~TFinalFx_1() {
  mBindings.reset();
  mImage.reset();
}

void TFinalFx_1::Init(TWindowStyle& style) {
  (void)style;
  SetName("Puzzle_FX");
  mLastTickTime = 0;
  mOpening = false;
}

void TFinalFx_1::PostCreate(TWindowStyle& style) {
  TWindow::PostCreate(style);
  SetFlags(GetFlags() & ~kWindowShown);
}

void TFinalFx_1::SendPuzzleFinalFxMessage(const TString& message) {
  if (message == TString("start")) {
    mOpening = true;
    mElapsed = 0;
    TWindowAnim* task = GetAnimTask();
    // Starts from the task's present time, so that the first tick adds just the time since this
    // message.
    mLastTickTime = task ? task->GetTime() : 0;
    mDuration = kFadeMs;
    StartAnimation(16, true, true, false);
    SetFlags(GetFlags() | kWindowShown);
  } else if (message == TString("stop")) {
    StopAnimation();
    SetFlags(GetFlags() & ~kWindowShown);
  }
}

bool TFinalFx_1::OnTaskAnimate() {
  if (IsPaused()) return true;
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  TWindowAnim* task = GetAnimTask();
  int32_t now = task ? task->GetTime() : mLastTickTime;
  // The cap keeps both sines from running past their end: 1990 plus 16 gives 2000, not 2006.
  if (mOpening) mElapsed = std::min(mElapsed + (now - mLastTickTime), mDuration);
  mLastTickTime = now;
  return true;
}

float TFinalFx_1::GetImageAlpha() const {
  if (!mOpening || mDuration <= 0) return 1.0f;
  // A quarter of a sine wave: 1000 of 2000 ms gives about 0.71, and 2000 gives 1.
  return std::sin(static_cast<float>(mElapsed) / static_cast<float>(mDuration) * (std::numbers::pi_v<float> / 2));
}

float TFinalFx_1::GetFlashAlpha() const {
  if (!mOpening || mDuration <= 0) return 0.0f;
  // Half a sine wave: 0 at the start, 1 at 1000 ms and 0 again at 2000.
  return std::sin(static_cast<float>(mElapsed) / static_cast<float>(mDuration) * std::numbers::pi_v<float>);
}

void TFinalFx_1::Draw() {
  if (!mImage) return;
  T2dDrawScope scope;
  float x = static_cast<float>(Width()) / 2;
  float y = static_cast<float>(Height()) / 2;
  mImage->DrawAt(x, y, GetImageAlpha(), 1.0f, 0, 0);
  if (!mOpening) return;
  TRenderer* renderer = TRenderer::Instance();
  renderer->SetBlendMode(2);
  mImage->DrawAt(x, y, GetFlashAlpha(), 1.0f, 0, 0);
  // Back to normal blending, or whatever is drawn next would be added too.
  renderer->SetBlendMode(0);
}

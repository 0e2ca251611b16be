/*
 * Paints the window's area in one colour whose alpha follows a running time. PostCreate reads the
 * style and starts the "init" delay; when that ends, the animation begins and its ticks add up in
 * mElapsed. CurrentAlpha turns this into the alpha that Draw uses, and ColorFadeMessage reverses
 * the direction and rewinds the time.
 */
#include "game/screens/colorfadewindow.h"

#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/script/windowstyle.h"
#include "core/ui/windowmanager.h"

TColorFadeWindow::TColorFadeWindow() {
  mBindings = NewWindowSystemBindings();
  mBindings->Member("ColorFadeMessage", this, &TColorFadeWindow::ColorFadeMessage);
}

TColorFadeWindow::~TColorFadeWindow() = default;

void TColorFadeWindow::PostCreate(TWindowStyle& style) {
  TWindow::PostCreate(style);
  StartDelayedTask("init", style.GetTime("initDelayTime"), false);
  mFadeTime = style.GetTime("fadeTime");
  mColor = style.GetColor("color", TColor(0, 0, 0, 1));
}

void TColorFadeWindow::OnDelayedTask(TString name) {
  if (name != TString("init")) return;
  mStarted = true;
  StartAnimation(10, true, false, true);
}

bool TColorFadeWindow::OnTaskAnimate() {
  if (!mStarted) return true;
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  TWindowAnim* task = GetAnimTask();
  // Without an animation task the time stands still, as the difference added below is then zero.
  int now = task ? task->GetTime() : mLastTick;
  mElapsed += now - mLastTick;
  // The cap holds the factor at 1, so the finished fade keeps its last alpha while ticks go on.
  if (mElapsed > mFadeTime) mElapsed = mFadeTime;
  mLastTick = now;
  return true;
}

void TColorFadeWindow::ColorFadeMessage(const TString& message) {
  if (message != TString("doFadeOut")) return;
  mFadingOut = true;
  // Only the elapsed time restarts; mLastTick stays, so the next tick adds just the time since the
  // previous one.
  mElapsed = 0;
}

float TColorFadeWindow::CurrentAlpha() const {
  // With a fade time of 500 and 125 elapsed the factor is 0.25: fading in gives a quarter of the
  // colour's alpha, fading out three quarters.
  float factor = mFadeTime > 0 ? static_cast<float>(mElapsed) / static_cast<float>(mFadeTime) : 1.0f;
  return mColor.a * (mFadingOut ? 1.0f - factor : factor);
}

void TColorFadeWindow::Draw() {
  if (!mStarted) return;
  T2dDrawScope scope;
  TRenderer* renderer = TRenderer::Instance();
  TColor colour = mColor;
  colour.a = CurrentAlpha();
  TColor32 packed = TColor32::FromColor(colour);
  float w = static_cast<float>(Width());
  float h = static_cast<float>(Height());
  const float corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
  TDxVertex vertices[4];
  for (int i = 0; i < 4; ++i) {
    vertices[i] = TDxVertex{corners[i][0], corners[i][1], 0.1f, 0.5f, packed, TColor32(0, 0, 0, 255), 0, 0};
  }
  renderer->SetBlendMode(0);
  renderer->SetTexture(nullptr);
  renderer->DrawVertices(5, TVertexSet(vertices, 4));
}

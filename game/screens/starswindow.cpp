/*
 * Draws a particle effect picked by the layout's "fx" value, with an optional dark veil beneath
 * it. PostCreate puts a task on the platform's list to step the effect by the modal screen's
 * clock, and starts a separate animation that only requests redraws at the same 16 ms pace.
 */
#include "game/screens/starswindow.h"

#include "core/particles/fxsprite.h"
#include "core/platform/platform.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/script/windowstyle.h"
#include "core/ui/modalwindow.h"
#include "core/ui/windowmanager.h"

namespace {

constexpr int kEffectStepMs = 16;
constexpr float kVeilAlpha = 0.55f;

}  // namespace

TStarsWindow::~TStarsWindow() {
  // The platform's list deletes the task, so it is orphaned here, not deleted, and this happens
  // before the effect using it is released.
  if (mTask != nullptr) mTask->Orphan();
  mEffect.reset();
}

void TStarsWindow::Init(TWindowStyle& style) { (void)style; }

TString TStarsWindow::EffectScript(int choice) {
  // A choice of 3 gives "fx/backgroundfx_3.lua"; 0 and 1 fall through to the falling stars.
  if (choice >= 2 && choice <= 6) return TString::Format("fx/backgroundfx_%d.lua", choice);
  return "fx/fallingstar.lua";
}

void TStarsWindow::PostCreate(TWindowStyle& style) {
  TWindow::PostCreate(style);
  // A second pass would add another task and lose the pointer to the first.
  if (mTask != nullptr) return;
  TString script = EffectScript(style.GetInt("fx", 0, 0, 6));
  TModalWindow* modal = GetModalParent();
  if (TPlatform* platform = GetPlatform()) {
    mTask = new TFxSpriteAnimTask(modal ? &modal->GetClock() : nullptr);
    platform->AddTask(mTask);
    mTask->Schedule(kEffectStepMs, true, true, false);
  }
  mEffect = TFxSprite::Create(0, script, mTask);  // without a platform: on the shared task
  mDrawVeil = style.GetBool("drawBlackAlpha", false);
  // The effect steps only on drawn frames: the screen is redrawn at the effect's pace.
  StartAnimation(kEffectStepMs, true, true, false);
}

bool TStarsWindow::OnTaskAnimate() {
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  return true;
}

void TStarsWindow::Draw() {
  T2dDrawScope scope;
  TRenderer* renderer = TRenderer::Instance();
  if (mDrawVeil) {
    // The corners run in zigzag order, top pair then bottom pair, not around the edge; the draw
    // call depends on that order.
    const float corners[4][2] = {{0, 0}, {1024, 0}, {0, 768}, {1024, 768}};
    TColor32 veil = TColor32::FromColor(TColor(0, 0, 0, kVeilAlpha));
    TDxVertex vertices[4];
    for (int i = 0; i < 4; ++i)
      vertices[i] = TDxVertex{corners[i][0], corners[i][1], 0.1f, 0.5f, veil, TColor32(0, 0, 0, 255), 0, 0};
    renderer->SetBlendMode(0);
    renderer->SetTexture(nullptr);
    renderer->DrawVertices(5, TVertexSet(vertices, 4));
  }
  if (mEffect) mEffect->Draw(TDrawSpec(TVec2(0, 0), 1, 1, 0), -1);
}

/*
 * Shows the briefing over a dimmed screen. The constructor binds the script function and starts
 * the sound, Init starts the animation that keeps asking for redraws, and PostCreate hands the
 * panel's slide to a platform task. That task moves the panel on its own; this class only shares
 * the mAlive flag with it and clears the flag on destruction.
 */
#include "game/screens/beginlevelpop.h"

#include "core/audio/sound.h"
#include "core/platform/platform.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/script/scriptbind.h"
#include "core/script/windowstyle.h"
#include "core/ui/windowmanager.h"
#include "game/core/gameglobals.h"
#include "game/core/settings.h"
#include "game/core/windowmovement.h"

namespace {

constexpr float kOvershootAngle = 1.9634954f;  // 5 pi / 8
constexpr float kDimAlpha = 0.55f;

}  // namespace

void ShowSceneBriefingNoMore() {
  if (TSettings* settings = TSettings::Get()) settings->SetShowLevelObjectives(false);
}

TBeginLevelPop::TBeginLevelPop() : mAlive(std::make_shared<uint8_t>(1)) {
  if (TScript* script = GetWindowSystemScript())
    LuaBindFunction(script->GetState(), "ShowSceneBriefingNoMore", &ShowSceneBriefingNoMore);
  mSound = TSound::Get("audio/sfx/efx_new_sms_message", true, 1000);
  if (mSound) mSound->Play(false);
}

TBeginLevelPop::~TBeginLevelPop() { *mAlive = 0; }

void TBeginLevelPop::Init(TWindowStyle& style) {
  (void)style;
  StartAnimation(10, true, false, true);
}

void TBeginLevelPop::PostCreate(TWindowStyle& style) {
  TWindow::PostCreate(style);
  TWindow* panel = FindChild("backgroundimage", -1);
  TPlatform* platform = GetPlatform();
  if (panel == nullptr || platform == nullptr) return;
  // The same x is passed as start and end, so the panel moves only vertically, from cellInitPosY
  // to cellFinalPosY. A style without the panel never gets this far.
  int x = style.GetPlace("cellInitPosX");
  platform->AddTask(new TGenericWindowMovement(mAlive, panel, x, style.GetPlace("cellInitPosY"), x,
                                               style.GetPlace("cellFinalPosY"), style.GetTime("animTime"),
                                               style.GetTime("animDelayTime"), kOvershootAngle));
}

void TBeginLevelPop::Draw() {
  T2dDrawScope scope;
  TColor32 black = TColor32::FromColor(TColor(0, 0, 0, kDimAlpha));
  // Zeroing the vertices matters: the loop fills in only position and colour.
  TDxVertex v[4] = {};
  const float corners[4][2] = {{0, 0}, {kScreenWidth, 0}, {0, kScreenHeight}, {kScreenWidth, kScreenHeight}};
  for (int i = 0; i < 4; ++i) {
    v[i].x = corners[i][0];
    v[i].y = corners[i][1];
    v[i].diffuse = black;
  }
  TRenderer* renderer = TRenderer::Instance();
  renderer->SetTexture(nullptr);
  renderer->DrawVertices(5, TVertexSet(v, 4));
}

bool TBeginLevelPop::OnTaskAnimate() {
  // Each tick asks for a redraw, without which the panel's movement might not reach the screen.
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  return true;
}

/*
 * Veils the screen and brackets its own lifetime with game-state values: the constructor restarts
 * the time and zeroes the clicks, the destructor sends the report. In between, each animation tick
 * only asks for a redraw.
 */
#include "game/scenes/secretinformer.h"

#include "core/platform/gamestate.h"
#include "core/render/renderer.h"
#include "core/script/windowstyle.h"
#include "core/ui/windowmanager.h"
#include "game/scenes/scene.h"

TSecretInformerScreen::TSecretInformerScreen() {
  if (TGameState* bus = TGameState::Get()) {
    bus->SetState("TimeSpent", "restart");
    bus->SetState("TimeSpent", 1);
    bus->SetState("NumClicks", 0);
  }
}

TSecretInformerScreen::~TSecretInformerScreen() {
  if (TGameState* bus = TGameState::Get()) {
    bus->SetState("TimeSpent", 0);
    // The state and timer names go between begin-status and end-status, which carry the same
    // screen name, so keep this order.
    bus->SetState("begin-status", "InformerScreen");
    bus->SetState("add-state", "NumClicks");
    bus->SetState("add-timer", "TimeSpent");
    bus->SetState("end-status", "InformerScreen");
  }
}

void TSecretInformerScreen::Init(TWindowStyle& style) {
  // Only the name: the layout comes with PostCreate.
  SetName(style.GetString("name", ""));
  StartAnimation(10, true, false, true);
}

bool TSecretInformerScreen::OnTaskAnimate() {
  if (TWindowManager* manager = ::GetWindowManager()) manager->Invalidate();
  return true;
}

void TSecretInformerScreen::Draw() {
  TRenderer* renderer = TRenderer::Instance();
  bool in2d = renderer->Begin2d();
  // At 0.55 alpha, 45% of the picture below still shows.
  SceneScreenQuad(TColor(0, 0, 0, 0.55f), 0);
  if (in2d) renderer->End2d();
}

#include "game/scenes/secretinformer.h"

#include "core/platform/gamestate.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/ui/windowmanager.h"

TWindow* TSecretInformerScreen::Create() { return new TSecretInformerScreen(); }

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
  TColor32 c = TColor32::FromColor(TColor(0, 0, 0, 0.55f));
  TDxVertex v[4] = {};
  const float corners[4][2] = {{0, 0}, {1024, 0}, {0, 768}, {1024, 768}};
  for (int i = 0; i < 4; ++i) {
    v[i].x = corners[i][0];
    v[i].y = corners[i][1];
    v[i].diffuse = c;
  }
  renderer->SetTexture(nullptr);
  renderer->DrawVertices(5, TVertexSet(v, 4));
  if (in2d) renderer->End2d();
}

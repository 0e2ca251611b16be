/*
 * Shows a trophy effect on each earned medal the settings do not yet mark as seen. PostCreate does
 * the work once, hanging the effects under one root sprite and marking their medals; the ticks
 * then ask for redraws and PostDraw draws the root with its children.
 */
#include "game/screens/medalswindow.h"

#include "core/particles/fxsprite.h"
#include "core/platform/gamestate.h"
#include "core/platform/platform.h"
#include "core/render/renderer.h"
#include "core/render/sprite.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/script/windowstyle.h"
#include "core/ui/windowmanager.h"
#include "game/core/onlinescores.h"
#include "game/core/settings.h"

namespace {

// The trophy effect sits this far from the top left of its medal's picture.
constexpr float kEffectDx = 71, kEffectDy = 68;

// The object pointer is unused; it is there to fit the form in which ObjectFunction is given a
// function and its object.
bool LaunchPrivacyPolicy(TMedals*) { return OpenPrivacyPolicy(); }

}  // namespace

TMedals::TMedals() {
  mBindings = NewWindowSystemBindings();
  mBindings->ObjectFunction("LaunchPrivacyPolicy", this, &LaunchPrivacyPolicy);
  SetGameStateOf("MedalScreenTime", 1);
}

TMedals::~TMedals() {
  SetGameStateOf("MedalScreenTime", 0);
}

void TMedals::PostCreate(TWindowStyle& style) {
  mEffects = TSprite::Create(0);
  if (TSettings* settings = TSettings::Get()) {
    for (int n = 0; n < settings->NumEarnedMedals(); ++n) {
      TString name = settings->GetMedalName(n);
      if (settings->GetSawMedal(name)) continue;
      int slot = 0;
      while (slot < kMedalCount && settings->GetQVMedalName(slot) != name) ++slot;
      float x = 0, y = 0;
      // The slot is the medal's index in the settings' display order, and the style table of that
      // number holds x and y as entries 1 and 2.
      if (std::unique_ptr<TLuaTable> pos{style.GetTable(TString::Format("pos_medal_%d", slot).CStr())}) {
        x = static_cast<float>(pos->GetNumberAt(1, 0));
        y = static_cast<float>(pos->GetNumberAt(2, 0));
      }
      std::shared_ptr<TFxSprite> fx = TFxSprite::Create(0, "fx/trophyfx.lua");
      // A medal placed at (100, 200) gets its effect at (171, 268).
      fx->mSpec = TDrawSpec(TVec2(x + kEffectDx, y + kEffectDy), 1, 1, 0);
      mEffects->AddChild(fx);
      if (TScript* fxScript = fx->GetSystem().GetScript()) fxScript->DoLuaString("mElapsed = 0;");
      // Marked as soon as its effect exists, so a later visit passes this medal over.
      settings->SetSawMedal(name, true);
    }
  }
  StartAnimation(10, true, false, true);
}

bool TMedals::OnTaskAnimate() {
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  return true;
}

void TMedals::PostDraw() {
  if (!mEffects) return;
  T2dDrawScope scope;
  mEffects->Draw(IdentitySpec(), -1);
}

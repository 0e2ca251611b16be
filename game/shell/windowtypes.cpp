#include "game/shell/windowtypes.h"

#include "core/ui/windowmanager.h"
#include "game/shell/ingameload.h"
#include "game/shell/metamap.h"
#include "game/shell/rolloverwindow.h"
#include "game/shell/secretinfbutton.h"

const std::vector<TGameWindowType>& GameWindowTypes() {
  static const std::vector<TGameWindowType> kTypes = {
      {"RolloverWindow", &TRolloverWindow::Create},
      {"InGameLoadWindow", &TInGameLoadWindow::Create},
      {"LoadToModal", &LoadToModal::Create},
      {"MetamapWindow", &TMetamap::Create},
      {"SecretInfoButton", &TSecretInfButton::Create},
  };
  return kTypes;
}

void RegisterGameWindowTypes(TWindowManager& manager) {
  for (const TGameWindowType& type : GameWindowTypes()) manager.AddWindowType(type.name, type.creator);
}

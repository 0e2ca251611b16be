#include "game/shell/windowtypes.h"

#include "core/ui/windowmanager.h"
#include "game/shell/rolloverwindow.h"

const std::vector<TGameWindowType>& GameWindowTypes() {
  static const std::vector<TGameWindowType> kTypes = {
      {"RolloverWindow", &TRolloverWindow::Create},
  };
  return kTypes;
}

void RegisterGameWindowTypes(TWindowManager& manager) {
  for (const TGameWindowType& type : GameWindowTypes()) manager.AddWindowType(type.name, type.creator);
}

#include "game/shell/windowtypes.h"

#include "core/ui/windowmanager.h"

const std::vector<TGameWindowType>& GameWindowTypes() {
  static const std::vector<TGameWindowType> kTypes = {};
  return kTypes;
}

void RegisterGameWindowTypes(TWindowManager& manager) {
  for (const TGameWindowType& type : GameWindowTypes()) manager.AddWindowType(type.name, type.creator);
}

// The game's window types: one list, registered by name with the window manager at start-up.
#pragma once

#include <vector>

#include "core/ui/window.h"

class TWindowManager;

struct TGameWindowType {
  const char* name;
  TWindowCreator creator;
};

// In registration order, every type the game names; a class not built yet has a stand-in.
const std::vector<TGameWindowType>& GameWindowTypes();
void RegisterGameWindowTypes(TWindowManager& manager);

// A table of window types: each feature library (core, scenes, puzzles, screens) exports its own,
// and the program joins them into the one list it registers at start-up (game/app/windowtypes.h).
#pragma once

#include <vector>

#include "core/ui/window.h"

struct TGameWindowType {
  const char* name;
  TWindowCreator creator;
};

using TGameWindowTypes = std::vector<TGameWindowType>;

// The core's types: the navigation relay.
const TGameWindowTypes& CoreWindowTypes();

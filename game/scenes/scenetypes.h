// The scenes' window types, which the program's list joins (game/app/windowtypes.h).
#pragma once

#include "game/core/windowtypes.h"

const TGameWindowTypes& SceneWindowTypes();

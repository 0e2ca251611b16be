// The table of the effect kinds this folder makes, in the order a container's "effect" value is
// compared: the program installs it into the scenes (InstallSceneEffectKinds,
// game/scenes/sceneeffect.h) with its window types.
#pragma once

#include "game/scenes/sceneeffect.h"

const TSceneEffectKinds& SceneEffectKindTable();

// The scenes' side of the player model's TLevelScenes (game/core/levelscenes.h): the scene cache
// of TScene. The program installs it at start-up, before the settings are made.
#pragma once

class TLevelScenes;

// The one implementation, over TScene's cache.
TLevelScenes& SceneCacheOfLevels();
// Installs it (SetLevelScenes).
void InstallLevelScenes();

// What the player model asks of the levels' scenes: the scene cache and a level's saved play. The
// scenes implement it (game/scenes/levelscenes.h) and the program installs it at start-up; without
// one installed, nothing is cached and no scene has a play to save.
#pragma once

#include "core/platform/tstring.h"

class TLevelScenes {
 public:
  virtual ~TLevelScenes() = default;

  // Drops every cached scene (a player's change, the level map reloaded, the settings going).
  virtual void ClearCache() = 0;
  // The play of the level's loaded scene as its save text; empty when none is loaded or it failed.
  virtual TString SavedPlay(int level) = 0;
  // The level a save text was written for; 0 for a text without one (an older save).
  virtual int LevelOfSavedPlay(const TString& saved) = 0;
  // A cached scene of the level composes its search afresh (the level just completed).
  virtual void ResetElements(int level) = 0;
};

// The installed scenes, else null.
TLevelScenes* GetLevelScenes();
void SetLevelScenes(TLevelScenes* scenes);
// The installed scenes' ClearCache; nothing without scenes.
void ClearSceneCache();

/*
 * Joins five tables of window types into one list and feeds it to the window manager, then adds
 * script functions and scene effect kinds.
 */
#include "game/app/windowtypes.h"

#include "core/ui/windowmanager.h"
#include "game/puzzles/families/familytypes.h"
#include "game/puzzles/puzzletypes.h"
#include "game/scenes/effects/effectkinds.h"
#include "game/scenes/scenetypes.h"
#include "game/screens/screentypes.h"
#include "game/screens/serversubmit.h"

const TGameWindowTypes& GameWindowTypes() {
  // Built on the first call and kept, so later callers share one vector; an empty table simply
  // adds nothing to it.
  static const TGameWindowTypes kTypes = [] {
    TGameWindowTypes all;
    for (const TGameWindowTypes* table : {&CoreWindowTypes(), &SceneWindowTypes(), &PuzzleWindowTypes(),
                                          &PuzzleFamilyWindowTypes(), &ScreenWindowTypes()})
      all.insert(all.end(), table->begin(), table->end());
    return all;
  }();
  return kTypes;
}

void RegisterGameWindowTypes(TWindowManager& manager) {
  for (const TGameWindowType& type : GameWindowTypes()) manager.AddWindowType(type.name, type.creator);
  TServerSubmit::RegisterScriptFunctions(manager);
  RegisterPuzzleScriptFunctions(manager);
  InstallSceneEffectKinds(SceneEffectKindTable());
}

// The navigation relay: a one-frame window that swaps its modal to the screen script named by
// "loadToModalTarget", so the screen it leaves is gone before the next one is built.
#pragma once

#include "core/ui/window.h"

class LoadToModal : public TWindow {
 public:
  LF_WINDOW_CLASS(LoadToModal, TWindow)
  LoadToModal();
  ~LoadToModal() override;

  void PostCreate(TWindowStyle& style) override;
  bool OnTaskAnimate() override;

 private:
  bool mFirstTick = false;
};

// Sets "loadToModalTarget" and swaps the top modal to the relay, which opens "scripts/" + target.
void SwapThroughRelay(const TString& target);

// The ways out of a level, the same from its scene and from its puzzle.
enum class TLevelExit {
  kNone,
  kMainMenu,     // "quit"
  kMap,          // "quitToCareerLevelScreen"
  kRestart,      // "restart level"
  kFinish,       // "finishlevel": the level's comics when they are due, else the map
  kFinalComics,  // "showsfinalcomics"
};

// The way out a level's message names, else kNone.
TLevelExit LevelExitOf(const TString& message);

// Leaves the level whose screen holds `level` by that way out, even from under other screens (a
// pause over a lesson, the puzzle's intro): the commands waiting over the level are dropped where
// they wait (nothing of theirs runs after their wait), every screen opened over the level's closes,
// then the level's screen gives way to the exit's. Quitting and restarting need the settings.
void LeaveLevel(TWindow* level, TLevelExit exit);

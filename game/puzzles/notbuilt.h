// "PuzzleNotBuilt": the puzzle of a level whose family could not build it (its script missing,
// unreadable or stopping half way). It logs the style's "reason", which names the file, and is
// won on its first tick with no intro and no completion delay, whatever the test switches say, so
// the level counts as solved and never leaves a screen that can't end.
#pragma once

#include "game/puzzles/puzzle.h"

class TPuzzleNotBuilt : public TPuzzle {
 public:
  static TWindow* Create() { return new TPuzzleNotBuilt(); }
  TString GetClassName() const override { return "PuzzleNotBuilt"; }
  void InitPuzzle(TWindowStyle& style) override;
  void SetupPuzzle() override;
  bool UpdatePuzzle(int elapsed) override;

 private:
  bool mWon = false;
};

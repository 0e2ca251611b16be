// Stand-ins for window types whose class is not built yet. Each logs "<type>: not built yet" once
// and gives a window in its place, so a screen that names the type still opens: a puzzle class
// gets a puzzle that is won at once and goes straight to the end pop-up, any other type an empty
// window. A family replaces its line in game/shell/windowtypes.cpp with its own creator.
#pragma once

#include <algorithm>
#include <cstddef>

#include "game/puzzles/puzzle.h"

// A type name as a template argument: NotBuiltWindow<"SceneViewerWindow">.
template <std::size_t N>
struct TTypeName {
  constexpr TTypeName(const char (&text)[N]) { std::copy_n(text, N, name); }
  char name[N];
};

// Logs "<type>: not built yet" the first time the flag is clear.
void LogNotBuiltYet(const char* type, bool& logged);

// The puzzle in place of one not built yet: no intro, victory on its first tick and no
// completion delay, so the result is recorded and the end pop-up opens at once. For tests of the
// frame (config "puzzletest" = "2") it plays as an empty puzzle instead: the intro shows, and a
// click in the play area once the input is unlocked wins it with the usual completion effect.
class TPuzzleStandIn : public TPuzzle {
 public:
  explicit TPuzzleStandIn(const char* type) : mType(type) {}
  TString GetClassName() const override { return mType; }
  void SetupPuzzle() override;
  bool UpdatePuzzle(int elapsed) override;
  bool OnMouseDown(const TPoint& p) override;

 protected:
  // Won at once even under the frame's test switch.
  void WinAtOnce() { mForceWin = true; }

 private:
  TString mType;
  bool mForceWin = false;
  bool mWaits = false;
  bool mWon = false;
};

// "PuzzleNotBuilt": the puzzle of a level whose family could not build it (its script missing,
// unreadable or stopping half way). It logs the style's "reason", which names the file, and is
// won at once whatever the test switches say, so the level counts as solved and never leaves a
// screen that can't end.
class TPuzzleNotBuilt : public TPuzzleStandIn {
 public:
  TPuzzleNotBuilt() : TPuzzleStandIn("PuzzleNotBuilt") {}
  static TWindow* Create() { return new TPuzzleNotBuilt(); }
  void InitPuzzle(TWindowStyle& style) override;
};

template <TTypeName Type>
TWindow* NotBuiltWindow() {
  static bool logged = false;
  LogNotBuiltYet(Type.name, logged);
  return new TWindow();
}

template <TTypeName Type>
TWindow* NotBuiltPuzzle() {
  static bool logged = false;
  LogNotBuiltYet(Type.name, logged);
  return new TPuzzleStandIn(Type.name);
}

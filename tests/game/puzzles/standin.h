// Stand-ins for the tests: a puzzle class made bare again, to test the frame every puzzle shares
// without a family's play. Each logs "<type>: not built yet" once and gives a window in its place:
// a puzzle type a puzzle that is won at once and goes straight to the end pop-up (under config
// "puzzletest" = "2" an empty puzzle whose intro shows and which a click in the play area wins
// once the input is unlocked), any other type an empty window.
#pragma once

#include <algorithm>
#include <cstddef>

#include "core/platform/config.h"
#include "core/platform/log.h"
#include "game/puzzles/puzzle.h"

// A type name as a template argument: NotBuiltWindow<"SceneViewerWindow">.
template <std::size_t N>
struct TTypeName {
  constexpr TTypeName(const char (&text)[N]) { std::copy_n(text, N, name); }
  char name[N];
};

// Logs "<type>: not built yet" the first time the flag is clear.
inline void LogNotBuiltYet(const char* type, bool& logged) {
  if (logged) return;
  logged = true;
  Log("%s: not built yet", type);
}

class TPuzzleStandIn : public TPuzzle {
 public:
  explicit TPuzzleStandIn(const char* type) : mType(type) {}
  TString GetClassName() const override { return mType; }

  void SetupPuzzle() override {
    mWaits = GetConfig("puzzletest") == TString("2");
    if (!mWaits) MarkIntroShown();
  }

  bool UpdatePuzzle(int elapsed) override {
    (void)elapsed;
    if (!mWaits && !mWon) {
      mWon = true;
      SetFinalFxDuration(0);
      SetVictory(true);
    }
    return true;
  }

  bool OnMouseDown(const TPoint& p) override {
    if (!mWaits || IsUILocked() || IsVictory() || !IsInPlayArea(p)) return false;
    SetVictory(true);
    return true;
  }

 private:
  TString mType;
  bool mWaits = false;
  bool mWon = false;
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

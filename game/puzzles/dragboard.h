// The pieces of a board the player drags onto places (the chips and chairs of the code puzzles,
// the jigsaw's pieces): picking the topmost piece under the cursor, dragging it inside the play
// area, the hovered piece, and the hint that shows one piece the way to its place for two seconds
// (a ghost flying from the piece to the place, the place flashing, the hint effect over it). Which
// place takes a dropped piece, and what a drop means, stay the puzzle's own rules.
//
// A piece without a name is decoration or already placed: it is drawn, never picked or hovered.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/platform/vecmath.h"
#include "core/render/color.h"
#include "core/ui/window.h"
#include "game/puzzles/puzzle.h"

class TFxSprite;
class TPuzzleSprite;

class TDragBoard {
 public:
  static constexpr float kHintMs = 2000;
  // The least alpha of a pixel that picks its piece: any part of it the player can see.
  static constexpr int kPickAlpha = 10;
  // A held piece's centre stays half its size inside these edges (and 0): the board above the
  // bottom bar.
  static constexpr float kDragRight = 1024;
  static constexpr float kDragBottom = 641;

  // How a family's pieces look while held, hovered and hinted.
  struct TLook {
    float heldAlpha = 1;
    float heldScale = 1;
    // The hovered piece is drawn again in this colour under its glow; none: the glow alone.
    std::optional<TColor> hoverTint;
    // The alpha of the ghost that flies to the hinted piece's place.
    float ghostAlpha = 1;
  };

  explicit TDragBoard(const TLook& look) : mLook(look) {}

  // Pieces in drawing order, the last on top.
  std::vector<std::shared_ptr<TPuzzleSprite>>& Pieces() { return mPieces; }
  const std::vector<std::shared_ptr<TPuzzleSprite>>& Pieces() const { return mPieces; }
  std::shared_ptr<TPuzzleSprite> FindPiece(const TString& name) const;
  // Moves the piece to the top of the pile.
  void Raise(const std::shared_ptr<TPuzzleSprite>& piece);

  // Mouse down: the topmost named piece under the point is raised, held and centred on the point
  // (true); nothing under it holds nothing (false). Nothing is hovered after either.
  bool Pick(const TPoint& p);
  // Mouse move: the held piece follows (true), or the topmost named piece under the point becomes
  // the hovered one and is raised (false).
  bool Move(const TPoint& p);
  // Puts the held piece down where it is, back in its resting look; the board holds nothing after.
  std::shared_ptr<TPuzzleSprite> Release();
  // The held piece goes home; nothing is held or hovered after.
  void Cancel();
  void ClearHover() { mHovered.reset(); }

  // Any drag is cancelled and the hint runs for kHintMs: the piece (when given) is shown the way to
  // the place, and the hint effect starts there (when a place is given).
  void StartHint(const std::shared_ptr<TPuzzleSprite>& piece, const std::optional<TVec2>& place);
  // Counts the hint's time; at its end the hint stops, and with release the piece shown is let go.
  void AdvanceHint(float elapsed, bool release);
  // 0.1 without a hint; else rises from 0 to 1 and back over the hint's time.
  float HintPulse() const;

  // The pieces, the hint, then the held piece (with a glow when glowHeld) or the hovered one, and
  // the hint effect on top.
  void Draw(bool glowHeld) const;

  void SetHintEffect(std::shared_ptr<TFxSprite> effect) { mHintEffect = std::move(effect); }
  const std::shared_ptr<TFxSprite>& GetHintEffect() const { return mHintEffect; }
  const std::shared_ptr<TPuzzleSprite>& GetHeld() const { return mHeld; }
  const std::shared_ptr<TPuzzleSprite>& GetHovered() const { return mHovered; }
  const std::shared_ptr<TPuzzleSprite>& GetHinted() const { return mHinted; }
  bool IsHintRunning() const { return mHintRunning; }
  float GetHintTime() const { return mHintTime; }
  // Where the hint's ghost stands at that pulse: on its way from the piece to the place.
  TVec2 GhostPosition(float pulse) const;

 private:
  std::shared_ptr<TPuzzleSprite> RaiseAt(const TPoint& p);
  void DragTo(const TPoint& p);
  void DrawHint() const;
  void DrawHovered() const;

  TLook mLook;
  std::vector<std::shared_ptr<TPuzzleSprite>> mPieces;
  std::shared_ptr<TPuzzleSprite> mHeld;
  std::shared_ptr<TPuzzleSprite> mHovered;
  std::shared_ptr<TPuzzleSprite> mHinted;
  TVec2 mHintPlace;
  bool mHintRunning = false;
  float mHintTime = 0;
  std::shared_ptr<TFxSprite> mHintEffect;
};

// A puzzle played on one drag board: the board's input (a pick plays the ok sound), its hint
// clock, and a cancelled drag that sends the held piece home. Input waits through a hint, the
// locked UI and the victory. A family adds its drop rule (OnMouseUp), its hint and its drawing.
class TDragPuzzle : public TPuzzle {
 public:
  explicit TDragPuzzle(const TDragBoard::TLook& look) : mBoard(look) {}

  bool UpdatePuzzle(int elapsed) override;
  void OnFinalFxTick() override;
  void CancelDrag() override { mBoard.Cancel(); }
  bool OnMouseDown(const TPoint& p) override;
  bool OnMouseMove(const TPoint& p) override;

  // State, for the tests.
  const TDragBoard& GetBoard() const { return mBoard; }
  const std::vector<std::shared_ptr<TPuzzleSprite>>& GetPieces() const { return mBoard.Pieces(); }
  std::shared_ptr<TPuzzleSprite> FindPiece(const TString& name) const { return mBoard.FindPiece(name); }
  const std::shared_ptr<TPuzzleSprite>& GetHeldPiece() const { return mBoard.GetHeld(); }
  const std::shared_ptr<TPuzzleSprite>& GetHoveredPiece() const { return mBoard.GetHovered(); }
  const std::shared_ptr<TPuzzleSprite>& GetHintedPiece() const { return mBoard.GetHinted(); }
  const std::shared_ptr<TFxSprite>& GetHintEffect() const { return mBoard.GetHintEffect(); }
  bool IsHintRunning() const { return mBoard.IsHintRunning(); }
  float GetHintTime() const { return mBoard.GetHintTime(); }
  float GetHintPulse() const { return mBoard.HintPulse(); }

 protected:
  bool InputBlocked() const { return IsVictory() || IsUILocked() || mBoard.IsHintRunning(); }

  TDragBoard mBoard;
};

// The code-cracking puzzles:
//   TPasswordCracker_1  four pictures dragged into four slots; a test counts the slots holding
//                       their own piece (the code is a shuffle in which slot 0 never takes piece 0)
//   TPasswordCracker_2  a digit code the window script drives ("CreateVictoryPannel", "FillDigit",
//                       "GetNextUnfilledDigit", "ResetDigits", "DoTest"); the right code slides the
//                       door open
//   TPasswordCracker_3  named pieces dragged onto named targets ("AddPiece", "AddVictoryPosition");
//                       with every target taken, the chips in place light a chain 3, 2, 6, 4, 1, 5
//   TPasswordCracker_5  the same with chairs: a wrong seating shows "EnableError(n)" for 5000 ms
// Each test and check writes one log line with its count ("TPasswordCracker_1: test, 2 of 4 right").
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/platform/tstring.h"
#include "core/platform/vecmath.h"
#include "game/puzzles/dragboard.h"
#include "game/puzzles/puzzle.h"

class TFxSprite;
class TGameElement;
class TLuaBindingSet;
class TPuzzleSprite;
class TSound;
class TTexture;

class TPasswordCracker_1 : public TPuzzle {
 public:
  static constexpr int kSlotCount = 4;
  // A dropped piece lands in the first slot whose centre is nearer than this.
  static constexpr float kSnapDistance = 23;
  static constexpr int kHintMs = 4000;
  static constexpr int kFlashMs = 250;
  static constexpr int kVictoryDelayMs = 3000;
  // A dragged piece's centre stays inside this area, inset by half the piece.
  static constexpr float kDragLeft = 328, kDragTop = 127, kDragRight = 892, kDragBottom = 396;
  static const std::array<TVec2, kSlotCount> kHomes;
  static const std::array<TVec2, kSlotCount> kSlotCentres;

  TPasswordCracker_1();
  ~TPasswordCracker_1() override;

  LF_WINDOW_CLASS(TPasswordCracker_1, TPuzzle)

  void InitPuzzle(TWindowStyle& style) override;
  void SetupPuzzle() override;
  bool UpdatePuzzle(int elapsed) override;
  void DoHint() override;
  void CancelDrag() override;
  void PostDraw() override;
  bool OnMouseDown(const TPoint& p) override;
  bool OnMouseUp(const TPoint& p) override;
  bool OnMouseMove(const TPoint& p) override;

  // Script function: with every slot filled, counts the slots holding their code piece, shows the
  // count on "test_number" and wins with four; false otherwise (and with a slot empty).
  bool DoTest();

  // State, for the debug view and the tests.
  const std::array<int, kSlotCount>& GetCode() const { return mCode; }
  int GetOccupant(int slot) const { return mSlots[static_cast<size_t>(slot)].occupant; }
  std::shared_ptr<TGameElement> GetPiece(int id) const;
  // Piece ids in drawing order (the last on top).
  std::vector<int> GetDrawOrder() const;
  bool AreAllSlotsFilled() const { return mAllSlotsFilled; }
  int GetHintPiece() const;
  int GetHintClock() const { return mHintClock; }
  bool IsFlashing() const { return mFlash != nullptr; }
  int GetDraggedPiece() const;
  int GetHoveredPiece() const;
  bool IsSolved() const { return mSolved; }

 private:
  struct TSlot {
    TVec2 centre;
    int occupant = -1;
  };

  void PlacePieceInSlot(int slot, int piece);
  int TakePieceFromSlot(int piece);
  bool DropOnSlot(const std::shared_ptr<TGameElement>& piece);
  void MoveDraggedPiece(const TPoint& p);
  void SetPiecePosition(int piece, float x, float y);
  void EnableTestButton(bool on);
  bool InputBlocked() const;
  std::shared_ptr<TGameElement> PieceAt(const TPoint& p) const;
  void MoveToEnd(const std::shared_ptr<TGameElement>& piece);
  void MoveToFront(const std::shared_ptr<TGameElement>& piece);
  void DrawPulsing(const std::shared_ptr<TGameElement>& piece, float x, float y) const;

  std::vector<std::shared_ptr<TGameElement>> mPieces;
  std::array<TSlot, kSlotCount> mSlots;
  std::array<int, kSlotCount> mCode{};
  std::array<TVec2, kSlotCount> mHomes;
  std::shared_ptr<TGameElement> mDragged;
  std::shared_ptr<TGameElement> mHovered;
  std::shared_ptr<TTexture> mFlash;
  int mFlashClock = 0;
  bool mAllSlotsFilled = false;
  std::shared_ptr<TGameElement> mHintPiece;
  TVec2 mHintTarget;
  int mHintClock = 0;
  std::shared_ptr<TFxSprite> mHintEffect;
  std::shared_ptr<TSound> mCorrectSound, mWrongSound, mTestSound;
  bool mSolved = false;
  bool mCountShown = false;  // a test's count stands on "test_number"
  std::unique_ptr<TLuaBindingSet> mBindings;
};

class TPasswordCracker_2 : public TPuzzle {
 public:
  static constexpr int kHintMs = 6000;
  static constexpr int kBlinkCycleMs = 900;
  static constexpr int kBlinkShownMs = 400;
  static constexpr int kDoorSlide = 323;
  static constexpr int kDoorMs = 2500;
  static constexpr int kVictoryDelayMs = 2000;
  // "CreateVictoryPannel" makes at most this many digits.
  static constexpr int kMaxDigits = 12;
  static constexpr float kHintEffectX = 768, kHintEffectY = 189;

  TPasswordCracker_2();
  ~TPasswordCracker_2() override;

  LF_WINDOW_CLASS(TPasswordCracker_2, TPuzzle)

  void InitPuzzle(TWindowStyle& style) override;
  bool UpdatePuzzle(int elapsed) override;
  void DoHint() override;
  void PostDraw() override;

  // Script functions.
  bool DoTest();
  void FillDigit(int position, int digit);
  int GetNextUnfilledDigit();
  void ResetDigits();
  void CreateVictoryPannel(int count, int lowest, int highest);

  // State, for the debug view and the tests.
  const std::map<int, int>& GetCode() const { return mCode; }
  const std::map<int, int>& GetEntered() const { return mEntered; }
  TString GetDigitText(int position) const;
  bool IsHintActive() const { return mHintActive; }
  int GetHintClock() const { return mHintClock; }
  bool IsSolved() const { return mSolved; }
  TVec2 GetHintEffectPosition() const;
  // "Right Sequence: {. 4 .. 0 .. 7 .}" for the code 4, 0, 7.
  TString GetDebugText() const;

 private:
  // The code's digit at the position; a position the code lacks joins it with digit 0.
  int CodeDigit(int position);
  void SetDigitText(int position, const TString& text);

  std::map<int, int> mEntered;
  std::map<int, int> mCode;
  std::map<int, TString> mDisplay;
  std::shared_ptr<TFxSprite> mHintEffect;
  int mHintClock = kHintMs;
  bool mHintActive = false;
  std::shared_ptr<TSound> mCorrectSound, mWrongSound, mTestSound;
  bool mSolved = false;
  std::unique_ptr<TLuaBindingSet> mBindings;
};

class TPasswordCracker_3 : public TDragPuzzle {
 public:
  // A dropped piece takes the first target (in name order) nearer than this.
  static constexpr float kReach = 45;
  static constexpr float kHintMs = TDragBoard::kHintMs;
  static constexpr int kVictoryDelayMs = 2000;
  // The chain the lights follow: each one after the first needs the one before it.
  static constexpr std::array<int, 6> kChain{3, 2, 6, 4, 1, 5};

  TPasswordCracker_3();
  ~TPasswordCracker_3() override;

  LF_WINDOW_CLASS(TPasswordCracker_3, TDragPuzzle)

  void InitPuzzle(TWindowStyle& style) override;
  void DoHint() override;
  void PostDraw() override;
  bool OnMouseUp(const TPoint& p) override;
  // Every target holds a piece: which hold their own?
  virtual void CheckPlacement();

  // Script functions.
  void AddVictoryPosition(const TString& name, float x, float y);
  // The mark the board draws for every place (the chairs' dashed ovals): its centre this far below
  // the target's, and its half width and height. A piece released with its centre on a place's
  // mark, or between the mark and the target, takes that place.
  void SetPlaceMark(float below, float halfWidth, float halfHeight);
  // (x, y) is the picture's top-left corner; the piece's place and home are its centre.
  void AddPiece(const TString& name, const TString& image, float x, float y);
  void ScriptDoHint() { DoHint(); }

  TString PieceNameAt(const TVec2& position) const;
  // The first target in name order nearer than kReach to the piece, or whose place mark lies under
  // the piece's centre; none when neither.
  const TVec2* TargetNear(const TPuzzleSprite& piece) const;

  // State, for the tests.
  const std::map<TString, TVec2>& GetTargets() const { return mTargets; }
  // A piece is held near a target: it glows.
  bool IsNearTarget() const;
  bool IsSolved() const { return mSolved; }

 protected:
  // The board: pieces, hint ghost, dragged and hovered looks, hint effect.
  void DrawBoard();
  // The drop of the dragged piece, if any.
  void DropDragged();
  // Runs the check when every target holds a piece (never with no targets).
  void CheckWhenFull();
  // The targets named pattern 1..N (N the target count) that hold their own piece; lights[i] is
  // set for each such i (lights has at least N + 1 entries).
  int CountInPlace(const char* pattern, std::vector<bool>& lights) const;
  void Win();

  std::map<TString, TVec2> mTargets;
  std::shared_ptr<TSound> mPlacementSound;
  bool mSolved = false;

 private:
  struct TPlaceMark {
    float below = 0, halfWidth = 0, halfHeight = 0;
  };
  std::shared_ptr<TPuzzleSprite> PieceAt(const TVec2& position) const;
  bool OnPlaceMark(const TVec2& target, const TVec2& at) const;

  std::optional<TPlaceMark> mMark;
  std::unique_ptr<TLuaBindingSet> mBindings;
};

class TPasswordCracker_5 : public TPasswordCracker_3 {
 public:
  static constexpr int kErrorMs = 5000;

  LF_WINDOW_CLASS(TPasswordCracker_5, TPasswordCracker_3)

  // Drawn under the child windows, so the error pop-up covers the chairs.
  void Draw() override;
  void PostDraw() override {}
  bool OnMouseUp(const TPoint& p) override;
  void DoHint() override;
  void CheckPlacement() override;
  void OnDelayedTask(TString name) override;

 private:
  // Failed checks whose pop-up time has not run out: the last one hides the pop-up.
  int mPendingErrors = 0;
};

// The swap puzzles: pieces lie on the board at shuffled places; a click selects one, a click on
// another exchanges the two. One board (TSwapBoard) plays them all; each class is a small policy
// over it: its names, images and folders, whether the selection gets an animated overlay, whether
// clicks give sounds, how the highlight follows the pointer, how selections are tinted.
//
//   TSwapJigSaw_1, TSwapJigSaw_3, TSwapOrder_1   pieces from style tables, overlay and sounds
//   TSwapJigSaw_2, TSwapOrder_2                  the plain board: silent, green selections
//   TSwapOrder_3                                 cards placed by the script ("AddPos", "CreateCards"),
//                                                each with one or more accepted final places
//   TPasswordCracker_4                           the order code: pieces stay on the board, "DoTest"
//                                                counts those in place and blinks the count
//
// A piece that a swap puts on one of its final places flashes for 300 ms and leaves the board;
// with none left the board is won ("victory" 2000 ms later, held while the game is paused).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/platform/tstring.h"
#include "core/platform/vecmath.h"
#include "game/puzzles/puzzle.h"
#include "game/puzzles/puzzlesprite.h"

class TFxSprite;
class TSound;
class TText;
class TWindowStyle;

using TSwapPieceList = std::vector<std::shared_ptr<TPuzzleSprite>>;

// Reads a style table of places (name -> { x = .., y = .. }) into the map; every inner key other
// than "x" sets y. Answers the number of table-valued entries; a missing table reads nothing.
int ReadSwapPositionTable(TWindowStyle& style, const char* key, std::map<TString, TVec2>& into);

class TSwapBoard : public TPuzzle {
 public:
  // What a class changes of the board's behaviour.
  struct TPolicy {
    bool selectionOverlay;  // the first selection plays the selection animation
    bool clickSounds;       // error sound on a click that places nothing, ok sound on a placing swap
    bool okSoundOnWin;
    bool hoverHides;        // the highlight disappears when the pointer leaves the pieces
    bool greenSelection;    // selected pieces are drawn green under their glow
  };
  static constexpr int kSwapPhaseMs = 300;
  static constexpr int kVictoryDelayMs = 2000;

  // scriptCheck: the class offers "CheckFirstPositions" to its script.
  TSwapBoard(const TPolicy& policy, bool scriptCheck);
  ~TSwapBoard() override;

  void Draw() override;
  bool OnMouseUp(const TPoint& p) override;
  bool OnMouseMove(const TPoint& p) override;
  bool UpdatePuzzle(int elapsed) override;
  void DoHint() override;

  // Takes the active pieces that stand on a final place off the board.
  void CheckFirstPositions();

  // State, for tests and tools.
  const TSwapPieceList& GetPieces() const { return mPieces; }
  std::shared_ptr<TPuzzleSprite> FindPiece(const TString& name) const;
  int GetRemaining() const { return mRemaining; }
  bool IsSwapping() const { return mSwapping; }
  bool IsWon() const { return mWon; }
  const std::shared_ptr<TPuzzleSprite>& GetFirstSelection() const { return mFirst; }
  const std::shared_ptr<TPuzzleSprite>& GetSecondSelection() const { return mSecond; }
  const std::shared_ptr<TPuzzleSprite>& GetHighlight() const { return mHighlight; }
  const std::shared_ptr<TFxSprite>& GetHintEffect() const { return mHintEffect; }
  const std::shared_ptr<TSound>& GetRightPlaceSound() const { return mRightPlaceSound; }
  const std::vector<TVec2>& GetFinalPositions(const TString& name) const;
  bool IsAtFinalPosition(const TPuzzleSprite& piece) const;
  // Where a hint for the piece points: its first final place that no other entitled piece holds,
  // else its last one; (0, 0) without any.
  TVec2 HintTarget(const TPuzzleSprite& piece) const;

 protected:
  // The selection animation's name; empty for none.
  virtual TString SelectionAnimation() const { return TString(); }

  void LoadRightPlaceSound();
  // A new last piece at its starting place ((0, 0) when it has none); with finalsDefault, a piece
  // without a final place gets (0, 0) as its only one.
  void AddPiece(const TString& name, const TString& image, bool finalsDefault);
  // The highlight on the image, over the first final place of the named piece when there is one.
  void MakeHighlight(const TString& image, const TString& startPiece);
  void MakeHintEffect(const TString& script);
  void SetStartPosition(const TString& name, const TVec2& position) { mInitial[name] = position; }
  void AddFinalPosition(const TString& name, const TVec2& position) { mFinals[name].push_back(position); }
  void SetFinalPosition(const TString& name, const TVec2& position) { mFinals[name] = {position}; }
  // Every place of the table read as the only final place of its name; answers the count.
  int ReadFinalTable(TWindowStyle& style, const char* key);
  void ReadStartTable(TWindowStyle& style, const char* key) { ReadSwapPositionTable(style, key, mInitial); }
  std::map<TString, TVec2>& StartPositions() { return mInitial; }
  void ResetFinalList(const TString& name) { mFinals[name].clear(); }

  int mRemaining = 0;

 private:
  bool InputBlocked() const;
  void Select(const std::shared_ptr<TPuzzleSprite>& piece);
  void ClickPiece(const std::shared_ptr<TPuzzleSprite>& piece);
  void EndSwapPhase();
  void StartWin();
  void TakeOff(const std::shared_ptr<TPuzzleSprite>& piece);
  TVec2 FirstActivePosition() const;
  void SetHighlightVisible(bool visible);

  TPolicy mPolicy;
  TSwapPieceList mPieces;
  std::map<TString, std::vector<TVec2>> mFinals;
  std::map<TString, TVec2> mInitial;
  std::shared_ptr<TPuzzleSprite> mHighlight;
  std::shared_ptr<TPuzzleSprite> mFirst;
  std::shared_ptr<TPuzzleSprite> mSecond;
  std::shared_ptr<TPuzzleSprite> mFirstPlaced;
  std::shared_ptr<TPuzzleSprite> mSecondPlaced;
  int mSwapElapsed = 0;
  bool mSwapping = false;
  bool mWon = false;
  std::shared_ptr<TFxSprite> mHintEffect;
  std::shared_ptr<TSound> mRightPlaceSound;
  std::unique_ptr<TLuaBindingSet> mBindings;
};

// Pieces from "pieceInitPos" and "pieceFinalPos", named "pieceName" + i, images, highlight and
// selection animation in "puzzles/<kind>_<N>/" (N = "swapJigsawNumber", at least 1).
class TSwapNamedBoard : public TSwapBoard {
 public:
  TSwapNamedBoard(const char* kind, const char* hintScript, bool okSoundOnWin);

  void InitPuzzle(TWindowStyle& style) override;
  void SetupPuzzle() override;

  int GetFolderNumber() const { return mFolderNumber; }

 protected:
  TString SelectionAnimation() const override;
  // The folder of the images and the highlight, "<kind>_<N>".
  virtual TString ImageFolder() const;
  virtual TString PieceName(int i) const;
  virtual TString PieceImage(int i) const;

  const char* mKind;
  const char* mHintScript;
  int mFolderNumber = 1;
  TString mPieceName;
};

class TSwapJigSaw_1 : public TSwapNamedBoard {
 public:
  TSwapJigSaw_1();
  LF_WINDOW_CLASS(TSwapJigSaw_1, TSwapNamedBoard)

 protected:
  TSwapJigSaw_1(const char* hintScript) : TSwapNamedBoard("swapjigsaw", hintScript, true) {}
};

// Pieces "piece_<i>" from the image folder "swapjigsaw_<gSwapJigsawNumber>" (or "swapjigsaw_3"
// while that number is below 1); the selection animation stays in "swapjigsaw_<swapJigsawNumber>".
class TSwapJigSaw_3 : public TSwapJigSaw_1 {
 public:
  TSwapJigSaw_3();
  LF_WINDOW_CLASS(TSwapJigSaw_3, TSwapJigSaw_1)
  void InitPuzzle(TWindowStyle& style) override;

 protected:
  TString ImageFolder() const override;
  TString PieceName(int i) const override;
  TString PieceImage(int i) const override;

 private:
  int mImageFolderNumber = 0;
};

class TSwapOrder_1 : public TSwapNamedBoard {
 public:
  TSwapOrder_1();
  LF_WINDOW_CLASS(TSwapOrder_1, TSwapNamedBoard)
};

// The plain board: fixed names and folders, no overlay, no sounds, selections drawn green, a
// highlight that stays on the last piece the pointer crossed.
class TSwapPlainBoard : public TSwapBoard {
 public:
  struct TNames {
    const char* startKey;
    const char* finalKey;
    const char* prefix;  // piece i is named prefix + i
    const char* folder;
  };
  explicit TSwapPlainBoard(const TNames& names);

  void InitPuzzle(TWindowStyle& style) override;
  void SetupPuzzle() override;

 private:
  TNames mNames;
};

class TSwapJigSaw_2 : public TSwapPlainBoard {
 public:
  TSwapJigSaw_2();
  LF_WINDOW_CLASS(TSwapJigSaw_2, TSwapPlainBoard)
};

class TSwapOrder_2 : public TSwapPlainBoard {
 public:
  TSwapOrder_2();
  LF_WINDOW_CLASS(TSwapOrder_2, TSwapPlainBoard)
};

// Cards declared by the script: "AddPos"(name, x, y, final) gives a starting place, or one more
// accepted final place; "CreateCards" builds the board once and takes off the cards already placed.
class TSwapOrder_3 : public TSwapBoard {
 public:
  TSwapOrder_3();
  ~TSwapOrder_3() override;
  LF_WINDOW_CLASS(TSwapOrder_3, TSwapBoard)

  void InitPuzzle(TWindowStyle& style) override;
  void SetupPuzzle() override;

  void AddPos(const TString& name, double x, double y, bool final);
  void CreateCards();

  int GetFolderNumber() const { return mFolderNumber; }

 protected:
  TString SelectionAnimation() const override;

 private:
  int mFolderNumber = 1;
  TString mCardName;
  bool mCardsMade = false;
  std::unique_ptr<TLuaBindingSet> mCardBindings;
};

// The order code: numbered pieces "piece_<i>" are put in order by swaps; "DoTest" shows how many
// stand in place, blinking, and with all of them the granted text, then the puzzle is won.
class TPasswordCracker_4 : public TPuzzle {
 public:
  static constexpr int kBlinkMs = 3000;
  static constexpr int kBlinkCycleMs = 900;
  static constexpr int kBlinkShownMs = 500;
  static constexpr int kVictoryDelayMs = 3000;

  TPasswordCracker_4();
  ~TPasswordCracker_4() override;
  LF_WINDOW_CLASS(TPasswordCracker_4, TPuzzle)

  void InitPuzzle(TWindowStyle& style) override;
  void SetupPuzzle() override;
  bool UpdatePuzzle(int elapsed) override;
  void DoHint() override;
  void Draw() override;
  void PostDraw() override;
  bool OnMouseUp(const TPoint& p) override;
  bool OnMouseMove(const TPoint& p) override;

  void CheckFirstPositions();
  void DoTest();

  const TSwapPieceList& GetPieces() const { return mPieces; }
  const std::shared_ptr<TPuzzleSprite>& GetSelected() const { return mSelected; }
  const std::shared_ptr<TPuzzleSprite>& GetHighlight() const { return mHighlight; }
  const std::shared_ptr<TFxSprite>& GetHintEffect() const { return mHintEffect; }
  bool IsBlinking() const { return mBlinking; }
  bool IsSolved() const { return mSolved; }
  int CountInPlace() const;

 private:
  bool InputBlocked() const;
  bool InPlace(const TPuzzleSprite& piece) const;
  // The child "test_number" when it is a text window.
  TText* ResultWindow();
  void SelectPiece(const std::shared_ptr<TPuzzleSprite>& piece);

  TSwapPieceList mPieces;
  int mPieceCount = 0;
  std::map<TString, TVec2> mFinals;
  std::map<TString, TVec2> mInitial;
  std::shared_ptr<TPuzzleSprite> mHighlight;
  std::shared_ptr<TPuzzleSprite> mSelected;
  std::shared_ptr<TFxSprite> mHintEffect;
  int mBlinkClock = 0;
  bool mBlinking = false;
  bool mSolved = false;
  std::unique_ptr<TLuaBindingSet> mBindings;
};

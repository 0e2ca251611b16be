// Spot the difference and free jigsaws.
//
// TSpotDif_1: seven fixed pairs of points, one in each half of the picture; a press on either
// point of a pair finds it (the pair goes, two pencil marks stay). TSpotDif_2 and TSpotDif_3: the
// script adds the pairs of areas ("AddDifference"); a release on an area finds every difference
// of its name. All found: the input locks and "victory" follows 2000 ms later (pause-aware).
//
// TJigSaw_1 and TJigSaw_2: the script adds pieces and their places; a piece dropped less than
// 45 pixels from its place snaps there for good. The last one shows "full_picture", locks the
// input and wins 1500 ms later. A hint flies a ghost of the topmost loose piece to its place.
#pragma once

#include <functional>

#include <list>
#include <map>
#include <memory>
#include <vector>

#include "core/platform/tstring.h"
#include "core/platform/vecmath.h"
#include "game/puzzles/puzzle.h"

class TAnimGameElement;
class TFxSprite;
class TGameElement;
class TLuaBindingSet;
class TPuzzleSprite;
class TSound;

// Shared by the spot-the-difference classes: the hint effect, the mark sound and the counter.
class TSpotDifBase : public TPuzzle {
 public:
  static constexpr int kVictoryDelayMs = 2000;

  void OnDelayedTask(TString name) override;
  const std::shared_ptr<TFxSprite>& GetHintEffect() const { return mHintEffect; }

 protected:
  TSpotDifBase();
  ~TSpotDifBase() override;

  // Writes the text of the text window "number_found" below the puzzle; a missing window, or
  // one that is no text window, is skipped with a log line.
  void SetCounterText(const TString& text);
  // Moves the hint effect there and starts it again.
  void ShowHintAt(const TVec2& point);
  void PlayMarkSound();
  void DrawHintEffect();
  // Runs draw with the clip narrowed to the picture ("picture_left" or "picture_right" beside the
  // puzzle) that holds the point of the puzzle window, so a mark never crosses into the other
  // picture or over the frames; a point in no picture draws unclipped.
  void DrawInPicture(const TVec2& at, const std::function<void()>& draw);

  std::shared_ptr<TFxSprite> mHintEffect;
  std::shared_ptr<TSound> mMarkSound;
};

class TSpotDif_1 : public TSpotDifBase {
 public:
  static constexpr int kPairs = 7;
  // The points of each difference: first the right half's, then the left half's (512 to the left).
  static const TVec2 kPoints[kPairs];

  TSpotDif_1();
  ~TSpotDif_1() override;

  static TWindow* Create();
  static TWindowClassId ClassId() { return reinterpret_cast<TWindowClassId>(&TSpotDif_1::Create); }
  static TWindow* (*GetCreator())() { return &TSpotDif_1::Create; }
  TString GetClassName() const override { return "TSpotDif_1"; }
  bool IsKindOf(TWindowClassId id) const override { return id == ClassId() || TWindow::IsKindOf(id); }

  void Draw() override;
  bool OnMouseDown(const TPoint& p) override;
  void SetupPuzzle() override;
  void DoHint() override;

  void MarkFound(int number);
  // The pairs not found yet, by difference number.
  const std::map<int, std::vector<std::shared_ptr<TGameElement>>>& GetDifferences() const { return mDifferences; }
  const std::list<std::shared_ptr<TAnimGameElement>>& GetPencilMarks() const { return mPencilMarks; }

 private:
  void AddDifferencePair(const std::shared_ptr<TGameElement>& first, const std::shared_ptr<TGameElement>& second);

  std::map<int, std::vector<std::shared_ptr<TGameElement>>> mDifferences;
  std::list<std::shared_ptr<TAnimGameElement>> mPencilMarks;
};

// The areas of TSpotDif_2 and TSpotDif_3: an area named "found" has been found.
class TSpotDif_2 : public TSpotDifBase {
 public:
  TSpotDif_2();
  ~TSpotDif_2() override;

  static TWindow* Create();
  static TWindowClassId ClassId() { return reinterpret_cast<TWindowClassId>(&TSpotDif_2::Create); }
  static TWindow* (*GetCreator())() { return &TSpotDif_2::Create; }
  TString GetClassName() const override { return "TSpotDif_2"; }
  bool IsKindOf(TWindowClassId id) const override { return id == ClassId() || TWindow::IsKindOf(id); }

  void Draw() override;
  bool OnMouseUp(const TPoint& p) override;
  void SetupPuzzle() override;
  void DoHint() override;

  // Script functions. A width or height below 1 is refused with a log line.
  void AddDifference(const TString& name, int x, int y, int w, int h, int dx);
  void UpdateFoundDiff();

  void MarkFound(const TString& name);
  int CountFound() const;
  const std::map<int, std::vector<std::shared_ptr<TPuzzleSprite>>>& GetDifferences() const { return mDifferences; }

 protected:
  // The variant's pencil animation and hint particle script.
  virtual const char* PencilAnimation() const { return "puzzles/spotdif_2/anim/anim_spot_pencil"; }
  virtual const char* HintScript() const { return "puzzles/spotdif_2/fx/hintparticle.lua"; }
  // The two calls of the last find, in the variant's order.
  virtual void LockAndCheer();
  void DrawDebugAreas();

 private:
  std::map<int, std::vector<std::shared_ptr<TPuzzleSprite>>> mDifferences;
  std::unique_ptr<TLuaBindingSet> mBindings;
};

// TSpotDif_2 with its own pencil and hint, cheering before it locks.
class TSpotDif_3 : public TSpotDif_2 {
 public:
  static TWindow* Create();
  static TWindowClassId ClassId() { return reinterpret_cast<TWindowClassId>(&TSpotDif_3::Create); }
  static TWindow* (*GetCreator())() { return &TSpotDif_3::Create; }
  TString GetClassName() const override { return "TSpotDif_3"; }
  bool IsKindOf(TWindowClassId id) const override { return id == ClassId() || TWindow::IsKindOf(id); }

 protected:
  const char* PencilAnimation() const override { return "puzzles/spotdif_3/anim/anim_spot_pencil"; }
  const char* HintScript() const override { return "puzzles/spotdif_3/fx/hintparticle.lua"; }
  void LockAndCheer() override;
};

class TJigSaw_1 : public TPuzzle {
 public:
  static constexpr float kSnapDistance = 45;
  static constexpr int kVictoryDelayMs = 1500;
  static constexpr float kHintMs = 2000;
  static constexpr int kPickAlpha = 10;
  // The lowest a piece's centre may go: half its height above this line.
  static constexpr float kDragBottom = 641;

  TJigSaw_1();
  ~TJigSaw_1() override;

  static TWindow* Create();
  static TWindowClassId ClassId() { return reinterpret_cast<TWindowClassId>(&TJigSaw_1::Create); }
  static TWindow* (*GetCreator())() { return &TJigSaw_1::Create; }
  TString GetClassName() const override { return "TJigSaw_1"; }
  bool IsKindOf(TWindowClassId id) const override { return id == ClassId() || TWindow::IsKindOf(id); }

  void Draw() override;
  bool OnMouseDown(const TPoint& p) override;
  bool OnMouseUp(const TPoint& p) override;
  bool OnMouseMove(const TPoint& p) override;
  void InitPuzzle(TWindowStyle& style) override;
  bool UpdatePuzzle(int elapsed) override;
  void OnFinalFxTick() override;
  void DoHint() override;
  void CancelDrag() override;
  void OnDelayedTask(TString name) override;

  virtual void DragPieceTo(const TPoint& p);
  virtual void AddVictoryPosition(const TString& name, float x, float y);
  virtual void AddPiece(const TString& name, const TString& image, float x, float y);
  virtual void AddVictoryPositionCenter(const TString& name, float left, float top, const TString& image);
  virtual void AddPieceCenter(const TString& name, const TString& image, float left, float top);
  // 0.1 without a hint; else rises from 0 to 1 and back over the hint's 2000 ms.
  virtual float GetHintPulse() const;

  // The place of a name; a name without one gets (0, 0).
  TVec2 VictoryPosition(const TString& name);
  const std::list<std::shared_ptr<TPuzzleSprite>>& GetPieces() const { return mPieces; }
  int GetPiecesLeft() const { return mPiecesLeft; }
  const std::shared_ptr<TPuzzleSprite>& GetHeldPiece() const { return mHeld; }
  const std::shared_ptr<TPuzzleSprite>& GetHintedPiece() const { return mHinted; }
  const std::shared_ptr<TPuzzleSprite>& GetHoveredPiece() const { return mHovered; }
  bool IsHintRunning() const { return mHintRunning; }
  float GetHintTime() const { return mHintTime; }
  const std::shared_ptr<TFxSprite>& GetHintEffect() const { return mHintEffect; }

 protected:
  virtual const char* HintScript() const { return "puzzles/jigsaw_1/fx/hintparticle.lua"; }

 private:
  bool InputBlocked() const;
  // The topmost loose piece under the point, moved to the top of the pile; none when no loose
  // piece is there.
  std::shared_ptr<TPuzzleSprite> RaisePieceAt(const TPoint& p);
  void AdvanceHint(float elapsed, bool releaseHinted);
  void DrawHint();
  void DrawHovered();

  std::map<TString, TVec2> mVictoryPositions;
  std::list<std::shared_ptr<TPuzzleSprite>> mPieces;
  int mPiecesLeft = 0;
  std::shared_ptr<TPuzzleSprite> mHeld;
  std::shared_ptr<TPuzzleSprite> mHinted;
  std::shared_ptr<TPuzzleSprite> mHovered;
  bool mHintRunning = false;
  float mHintTime = 0;
  std::shared_ptr<TFxSprite> mHintEffect;
  std::shared_ptr<TSound> mRightPlaceSound;
  std::unique_ptr<TLuaBindingSet> mBindings;
};

class TJigSaw_2 : public TJigSaw_1 {
 public:
  static TWindow* Create();
  static TWindowClassId ClassId() { return reinterpret_cast<TWindowClassId>(&TJigSaw_2::Create); }
  static TWindow* (*GetCreator())() { return &TJigSaw_2::Create; }
  TString GetClassName() const override { return "TJigSaw_2"; }
  bool IsKindOf(TWindowClassId id) const override { return id == ClassId() || TWindow::IsKindOf(id); }

 protected:
  const char* HintScript() const override { return "puzzles/jigsaw_2/fx/hintparticle.lua"; }
};

// Spot the difference and free jigsaws.
//
// TSpotDif_1: seven fixed pairs of points, one in each half of the picture; a press on either
// point of a pair finds it (the pair goes, two pencil marks stay, each ring kept inside its picture). TSpotDif_2 and TSpotDif_3: the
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
#include "game/puzzles/dragboard.h"
#include "game/puzzles/puzzle.h"

class TAnimGameElement;
class TFxSprite;
class TGameElement;
class TLuaBindingSet;
class TPuzzleSprite;
class TSound;
struct TRect;

// Shared by the spot-the-difference classes: the hint effect, the mark sound and the counter.
class TSpotDifBase : public TPuzzle {
 public:
  static constexpr int kVictoryDelayMs = 2000;

  const std::shared_ptr<TFxSprite>& GetHintEffect() const { return mHintEffect; }

 protected:
  TSpotDifBase();
  ~TSpotDifBase() override;

  // Writes the text of the text window "number_found" below the puzzle; a missing window, or
  // one that is no text window, is skipped with a log line.
  void SetCounterText(const TString& text);
  void PlayMarkSound();
  void DrawHintEffect();
  // Runs draw with the clip narrowed to the picture ("picture_left" or "picture_right" beside the
  // puzzle) that holds the point of the puzzle window, so a mark never crosses into the other
  // picture or over the frames; a point in no picture draws unclipped.
  void DrawInPicture(const TVec2& at, const std::function<void()>& draw);
  // The point of the puzzle window moved inward, as little as it takes, to lie at least reach from
  // every edge of the picture holding it, so a ring of that reach round it stays inside the
  // picture; a point in no picture stays where it is.
  TVec2 InsidePicture(const TVec2& at, float reach);

  std::shared_ptr<TFxSprite> mHintEffect;
  std::shared_ptr<TSound> mMarkSound;

 private:
  // Whether a picture holds the point of the puzzle window; rect is then its screen rectangle.
  bool PictureHolding(const TVec2& at, TRect& rect);
};

class TSpotDif_1 : public TSpotDifBase {
 public:
  static constexpr int kPairs = 7;
  // How far a pencil ring reaches from its centre, the picture's frame included: a point nearer
  // a picture's edge gets its ring moved inward.
  static constexpr float kRingReach = 48;
  // The points of each difference: first the right half's, then the left half's (512 to the left).
  static const TVec2 kPoints[kPairs];

  TSpotDif_1();
  ~TSpotDif_1() override;

  LF_WINDOW_CLASS(TSpotDif_1, TSpotDifBase)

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

  LF_WINDOW_CLASS(TSpotDif_2, TSpotDifBase)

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
  LF_WINDOW_CLASS(TSpotDif_3, TSpotDif_2)

 protected:
  const char* PencilAnimation() const override { return "puzzles/spotdif_3/anim/anim_spot_pencil"; }
  const char* HintScript() const override { return "puzzles/spotdif_3/fx/hintparticle.lua"; }
  void LockAndCheer() override;
};

class TJigSaw_1 : public TDragPuzzle {
 public:
  static constexpr float kSnapDistance = 45;
  static constexpr int kVictoryDelayMs = 1500;
  static constexpr float kHintMs = TDragBoard::kHintMs;
  static constexpr int kPickAlpha = TDragBoard::kPickAlpha;
  // The lowest a piece's centre may go: half its height above this line.
  static constexpr float kDragBottom = TDragBoard::kDragBottom;

  TJigSaw_1();
  ~TJigSaw_1() override;

  LF_WINDOW_CLASS(TJigSaw_1, TDragPuzzle)

  void Draw() override;
  bool OnMouseUp(const TPoint& p) override;
  void InitPuzzle(TWindowStyle& style) override;
  void DoHint() override;

  virtual void AddVictoryPosition(const TString& name, float x, float y);
  virtual void AddPiece(const TString& name, const TString& image, float x, float y);
  virtual void AddVictoryPositionCenter(const TString& name, float left, float top, const TString& image);
  virtual void AddPieceCenter(const TString& name, const TString& image, float left, float top);

  // The place of a name; a name without one gets (0, 0).
  TVec2 VictoryPosition(const TString& name);
  int GetPiecesLeft() const { return mPiecesLeft; }

 protected:
  virtual const char* HintScript() const { return "puzzles/jigsaw_1/fx/hintparticle.lua"; }

 private:
  std::map<TString, TVec2> mVictoryPositions;
  int mPiecesLeft = 0;
  std::shared_ptr<TSound> mRightPlaceSound;
  std::unique_ptr<TLuaBindingSet> mBindings;
};

class TJigSaw_2 : public TJigSaw_1 {
 public:
  LF_WINDOW_CLASS(TJigSaw_2, TJigSaw_1)

 protected:
  const char* HintScript() const override { return "puzzles/jigsaw_2/fx/hintparticle.lua"; }
};

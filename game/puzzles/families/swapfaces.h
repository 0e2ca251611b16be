// The face-building puzzles and their button:
//   TSwapFaces_1      a face of four parts (hair, eyes, nose, mouth), each one of four elements,
//                     chosen by the script ("SetPart", "ChangeElement") and tested ("TestFace")
//                     against the style's wanted face; a part found right keeps only its own button
//                     in the four-by-four grid; marks flash on the chosen buttons after each test.
//   TSwapFaces_2      the face lives in the script: the class plays the sounds it asks for
//                     ("PlaySwapAudio"), shows its hint for 5000 ms and wins on "swapvictory".
//   TSwapImageButton  ("SwapImageButton") a button drawing its child image "image2" tinted.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "core/platform/tstring.h"
#include "core/platform/vecmath.h"
#include "core/render/color.h"
#include "core/ui/button.h"
#include "game/puzzles/puzzle.h"

class TAnimatedSprite;
class TFxSprite;
class TImage;
class TLuaBindingSet;

class TSwapFaces_1 : public TPuzzle {
 public:
  static constexpr int kParts = 4;
  static constexpr int kElements = 4;
  static constexpr int kMarkMs = 250;
  static constexpr const char* kPartNames[kParts] = {"hair", "eye", "nose", "mouth"};

  // The chosen element of each part, 0-based, in the order hair, eye, nose, mouth.
  using TFace = std::array<int, kParts>;

  TSwapFaces_1();
  ~TSwapFaces_1() override;

  LF_WINDOW_CLASS(TSwapFaces_1, TPuzzle)

  void PostCreate(TWindowStyle& style) override;
  void Draw() override;
  void PostDraw() override;
  void InitPuzzle(TWindowStyle& style) override;
  bool UpdatePuzzle(int elapsed) override;
  void DoHint() override;

  // Script functions. Kinds: 0 hair, 1 eyes, 2 nose, 3 mouth; n counts from 1.
  void ChangeElement(double kind, bool forward);
  bool TestFace();
  void SetPart(const TString& name, double n);

  // The start face from three random numbers: hair and mouth and eyes below 3, the nose 1; a face
  // that would already be the wanted one gets the next hair.
  static TFace StartFace(uint32_t hair, uint32_t eyes, uint32_t mouth, const TFace& wanted);

  // State, for the tests and the solver's log.
  TFace GetFace() const;
  const TFace& GetWanted() const { return mWanted; }
  bool GetButtonCentre(int part, int element, TVec2& out) const;
  int GetMarkTime() const { return mMarkTime; }
  const std::shared_ptr<TFxSprite>& GetHintEffect() const { return mHintEffect; }

 private:
  std::shared_ptr<TAnimatedSprite> PartSprite(int part) const;
  int Element(int part) const;
  void SetElement(int part, int element);
  void HideOtherButtons(int part, int element);
  bool ReadGrid();

  std::array<TString, kElements> mHairImages;
  int mHair = 0;
  std::shared_ptr<TAnimatedSprite> mEyes, mNose, mMouth;
  std::array<TVec2, kParts> mAnchors;
  TFace mWanted{};
  bool mGrid = false;
  std::map<TString, TVec2> mButtonCentres;
  std::shared_ptr<TFxSprite> mHintEffect;
  int mMarkTime = 0;
  std::unique_ptr<TLuaBindingSet> mBindings;
};

class TSwapFaces_2 : public TPuzzle {
 public:
  static constexpr int kHintMs = 5000;

  TSwapFaces_2();
  ~TSwapFaces_2() override;

  LF_WINDOW_CLASS(TSwapFaces_2, TPuzzle)

  void PostDraw() override;
  void SendPuzzleGameMessage(const TString& message) override;
  void DoHint() override;
  void OnDelayedTask(TString name) override;

  // Script functions: "ChangeElement" and "SetPart" do nothing here.
  void ChangeElement(double kind, bool forward);
  bool TestFace();
  void SetPart(const TString& name, double n);
  void PlaySwapAudio(bool ok);

 private:
  std::unique_ptr<TLuaBindingSet> mBindings;
};

class TSwapImageButton : public TButton {
 public:
  TSwapImageButton();
  ~TSwapImageButton() override;

  LF_WINDOW_CLASS(TSwapImageButton, TButton)
  void PostCreate(TWindowStyle& style) override;
  void Draw() override;

  TImage* GetImage2() const { return mImage2; }
  const TColor& GetBackColor() const { return mBackColor; }

 private:
  TImage* mImage2 = nullptr;  // a child, not owned
  TColor mBackColor{0, 0, 0, 0};
};

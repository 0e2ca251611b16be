// The objects of the two adventure puzzles (see adventure.h for the framework they live in).
// The kitchen: the chocolate, sugar, flower and doll are standard items; the pan ("syrup") cooks
// the chocolate once the oven button is pressed; the mixer whips the sugar; the cake takes the pan,
// the mixer's bowl, then the flower and the doll, and is "ready" with both.
// The box and the hamster: the key opens the cage; the hamster runs off to x 900 two seconds later,
// the girl is scared and walks 200 px down out of sight; from the run on the box takes the four
// pieces and opens with the fourth.
#pragma once

#include <memory>

#include "game/core/timedtask.h"
#include "game/puzzles/families/adventure.h"

class TSound;

// Makes an object of class T as TAdvSprite::Create makes a plain one.
template <class T>
std::shared_ptr<T> CreateAdvObject(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
                                   TAdventurePuzzleController* controller) {
  return std::make_shared<T>(name, sprite, position, controller);
}

// ---------------------------------------------------------------------------------------------
// The kitchen

#define LF_ADV_ITEM(Class)                                                                      \
  class Class : public TAdvStandardItem {                                                       \
   public:                                                                                      \
    Class(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,   \
          TAdventurePuzzleController* controller);                                              \
  }
LF_ADV_ITEM(TChocolate);
LF_ADV_ITEM(TSuggar);
LF_ADV_ITEM(TAdvFlower);
LF_ADV_ITEM(TDoll);
LF_ADV_ITEM(TAdvKey);
LF_ADV_ITEM(TAdvBoxPiece);
#undef LF_ADV_ITEM

// The pan: takes the chocolate, cooks 5 s once the oven is on, then goes to the cake.
// What the pan and the mixer share: "idle" lights up as "over" while its ingredient is dragged over
// it and a drop there starts the work state; when the work's task ends it is "ready_idle", lights up
// as "ready_over" under a free pointer and can be picked up ("selected") and carried to the cake.
class TAdvCookware : public TAdvSprite, public TGameDelayedTaskListener {
 public:
  TAdvCookware(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
               TAdventurePuzzleController* controller, const char* ingredient, const char* workState,
               const char* endTask);
  void OnLeaveState(TString next) override;
  void Update(int elapsed) override;
  void Select() override;
  void Deselect() override;
  void OnDelayedTask(TString name) override;

 private:
  const char* mIngredient;
  const char* mWorkState;
  const char* mEndTask;
};

class TChocoSyrup : public TAdvCookware {
 public:
  static constexpr int kCookMs = 5000;
  TChocoSyrup(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
              TAdventurePuzzleController* controller);
  void OnChanged(TAdvPuzzleListener* sender) override;
  void OnEnterState(TString previous) override;

 private:
  std::shared_ptr<TSound> mCooking;
};

// The mixer: takes the sugar, whips 5 s, then its bowl goes to the cake; the body stays.
class TAdvMixer : public TAdvCookware {
 public:
  static constexpr int kMixMs = 5000;
  TAdvMixer(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
         TAdventurePuzzleController* controller);
  void OnChanged(TAdvPuzzleListener* sender) override;
  void OnEnterState(TString previous) override;
  // With the bowl full, the body first, where it was built.
  void Draw() override;
  bool IsFull() const { return mFull; }

 private:
  bool mFull = false;
  std::shared_ptr<TSound> mMixing;
};

// The oven's button: pressable once the chocolate is in the pan; a quarter turn while on.
class TAdvOvenButton : public TAdvSprite {
 public:
  TAdvOvenButton(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
                 TAdventurePuzzleController* controller);
  void OnChanged(TAdvPuzzleListener* sender) override;
  void OnEnterState(TString previous) override;
  void OnLeaveState(TString next) override;
  void Update(int elapsed) override;
  void Select() override;
};

// The cake: chocolate, then cream, then the two decorations in either order.
class TCake : public TAdvSprite {
 public:
  TCake(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
        TAdventurePuzzleController* controller);
  void OnEnterState(TString previous) override;
  void OnLeaveState(TString next) override;
  void Update(int elapsed) override;
  void Deselect() override;
  int GetDecorations() const { return mDecorations; }

 private:
  int mDecorations = 0;
};

// ---------------------------------------------------------------------------------------------
// The box and the hamster

class TAdvCage : public TAdvSprite, public TGameDelayedTaskListener {
 public:
  TAdvCage(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
           TAdventurePuzzleController* controller);
  void OnEnterState(TString previous) override;
  void OnLeaveState(TString next) override;
  void Update(int elapsed) override;
  void Deselect() override;
};

class TAdvBox : public TAdvSprite, public TGameDelayedTaskListener {
 public:
  static constexpr int kPieces = 4;
  TAdvBox(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
          TAdventurePuzzleController* controller);
  void OnChanged(TAdvPuzzleListener* sender) override;
  void OnEnterState(TString previous) override;
  void OnLeaveState(TString next) override;
  void Update(int elapsed) override;
  void Deselect() override;
  int GetPieceCount() const { return mPieces; }

 private:
  int mPieces = 0;
};

class TAdvHamster : public TAdvSprite, public TGameDelayedTaskListener {
 public:
  static constexpr int kRunMs = 3000;
  static constexpr float kRunToX = 900;
  static constexpr int kStartDelayMs = 2000;
  TAdvHamster(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
              TAdventurePuzzleController* controller);
  void OnChanged(TAdvPuzzleListener* sender) override;
  void OnEnterState(TString previous) override;
  void Update(int elapsed) override;
  void OnDelayedTask(TString name) override;

 private:
  int mTimer = 0;
};

class TAdvGirl : public TAdvSprite, public TGameDelayedTaskListener {
 public:
  static constexpr int kSpeakMs = 3000;
  static constexpr int kWalkMs = 1000;
  static constexpr float kWalkDown = 200;
  static constexpr int kStartDelayMs = 2000;
  TAdvGirl(const TString& name, const std::shared_ptr<TSprite>& sprite, const TVec2& position,
           TAdventurePuzzleController* controller);
  void OnChanged(TAdvPuzzleListener* sender) override;
  void OnEnterState(TString previous) override;
  void Update(int elapsed) override;
  void OnDelayedTask(TString name) override;
  // While speaking, her words above her head.
  void Draw() override;

 private:
  int mTimer = 0;
};

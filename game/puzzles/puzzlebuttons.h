// The two buttons of a puzzle's bottom bar. The hint button ("PuzzleHintButton") locks itself
// after each use for a recharge time that grows with the uses (15, 30, 45, 60, then 75 s), fills
// "sceneui/si_hint_over" over itself from the left meanwhile, then glows once; the puzzle switches it with "DisableHintButton()" and
// "EnableHintButton()". The pause button ("PuzzlePauseButton") lets its mouse-up go on to the
// parents. What either button does when pressed is its style's command.
#pragma once

#include <map>
#include <memory>

#include "core/ui/button.h"
#include "game/core/timedtask.h"

class TTexture;
class TLuaBindingSet;

class TPuzzleHintButton : public TButton, public TGameDelayedTaskListener {
 public:
  static constexpr int kGlowMs = 500;
  static constexpr int kUsesInTable = 5;

  TPuzzleHintButton();
  ~TPuzzleHintButton() override;

  LF_WINDOW_CLASS(TPuzzleHintButton, TButton)

  void PostDraw() override;
  bool OnMouseDown(const TPoint& p) override;
  bool OnMouseUp(const TPoint& p) override;
  bool OnMouseMove(const TPoint& p) override;
  bool OnMouseHover(const TPoint& p) override;
  void OnStateChange(int newState, int oldState) override;
  void OnDelayedTask(TString name) override;

  // Script functions.
  void DisableHintButton();
  void EnableHintButton();

  // Recharge time of a use index: the table's, the last entry from the fifth use on.
  int RechargeTimeFor(int uses) const;
  // From the running timer: elapsed ms of the recharge or of the glow.
  void ReportElapsed(int elapsed);
  // Columns of "sceneui/si_hint_over" shown over the button while it recharges.
  int GetFilledWidth();

  bool IsEnabledForHints() const { return mEnabled; }
  bool IsCharging() const { return mCharging; }
  bool IsGlowing() const { return mGlowing; }
  float GetProgress() const { return mProgress; }
  int GetUses() const { return mUses; }
  int GetRechargeTime() const { return mRechargeTime; }

 private:
  // Enabled on layer 2, or disabled on layer 1; either way no charge or glow runs.
  void SetHintEnabled(bool on);

  // Counts a recharge or the glow on its own clock, not held by a pause.
  class THintEffectTimer : public TTimedTrigger {
   public:
    THintEffectTimer(TPuzzleHintButton* button, const TString& name, int duration);
    bool IsCounting(int elapsed) override;
    void Fire() override;

   private:
    TPuzzleHintButton* mButton;  // guarded by the alive flag
  };

  void StartTimer(const TString& name, int duration);
  void ShowLabel(bool show);
  std::shared_ptr<TTexture> OverImage();

  bool mEnabled = true;
  bool mCharging = false;
  bool mGlowing = false;
  int mRechargeTime = 3000;
  float mProgress = 0;
  int mUses = 0;
  std::map<int, int> mRechargeTable;
  std::unique_ptr<TLuaBindingSet> mBindings;
};

class TPuzzlePauseButton : public TButton {
 public:
  LF_WINDOW_CLASS(TPuzzlePauseButton, TButton)
  // The press runs, and the parents see the mouse-up too.
  bool OnMouseUp(const TPoint& p) override;
};

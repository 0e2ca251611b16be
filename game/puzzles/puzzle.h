// The base window of every mini-puzzle. It owns what all puzzles share: the five script functions,
// the 16 ms tick on the modal's clock, the intro pop-up, pause, victory and the 3200 ms completion
// delay, the result and the end pop-up, the music and the generic sounds, the hint particle under
// the hint button and the developer keys. A family derives from it and fills in the puzzle through
// the virtual operations below (InitPuzzle, SetupPuzzle, UpdatePuzzle, DoHint, CancelDrag...).
//
// A family's success normally goes: StartDelayedTask("victory", its delay, ...) and
// DisableHintButton(); the base's OnDelayedTask then calls SetVictory(true) on "victory".
#pragma once

#include <cstdint>
#include <memory>

#include "core/audio/sound.h"
#include "core/platform/tasks.h"
#include "core/ui/window.h"
#include "game/core/timedtask.h"

class TAnimatedSprite;
class TFxSprite;
class TFxSpriteAnimTask;
class TLuaBindingSet;

class TPuzzle : public TWindow, public TGameDelayedTaskListener, public TSoundCallBack {
 public:
  static constexpr int kTickMs = 16;
  static constexpr uint32_t kFinalFxMs = 3200;
  static constexpr int kPlayAreaWidth = 1024;
  static constexpr int kPlayAreaHeight = 640;
  static constexpr float kHintParticleX = 107;
  static constexpr float kHintParticleY = 692;

  TPuzzle();
  ~TPuzzle() override;

  // TWindow
  void Init(TWindowStyle& style) override;
  void PostDraw() override;
  bool OnTaskAnimate() override;
  bool OnMouseLeave() override;
  bool OnKeyDown(uint8_t key, int flags) override;

  // The puzzle's own operations, in the order a family meets them.
  virtual void InitPuzzle(TWindowStyle& style) { (void)style; }
  // Per tick with the ms since the previous counted tick; false ends the ticking.
  virtual bool UpdatePuzzle(int elapsed) {
    (void)elapsed;
    return true;
  }
  virtual void ResetVictoryTiming();
  // Each tick between victory and FinishPuzzle.
  virtual void OnFinalFxTick() {}
  // "quit", "dopause", "quitToCareerLevelScreen", "restart level", "finishlevel",
  // "showsfinalcomics", "setvictory"; a family handles its own words first and passes the rest on.
  virtual void SendPuzzleGameMessage(const TString& message);
  // Records the result and opens "scripts/endpuzzle.lua"; runs once per puzzle.
  virtual void FinishPuzzle();
  // An animated sprite on the animation of that name, frame 0.
  virtual std::shared_ptr<TAnimatedSprite> CreateAnimatedSprite(const TString& name);
  // Builds the scene: images, sprites, child windows, effects.
  virtual void SetupPuzzle() {}
  virtual void DoHint() {}
  virtual void SetFinalFxDuration(uint32_t ms) { mFinalFxDuration = ms; }
  // True starts the completion effect, switches the hint button off, stops the music and plays
  // the award sting.
  virtual void SetVictory(bool victory);
  virtual bool IsVictory() const { return mVictory; }
  virtual int GetFrameDelta() const { return mFrameDelta; }
  // Rebuilds render textures lost with the display device.
  virtual void OnRestoreAssets() {}
  // Drops or puts back whatever the player holds.
  virtual void CancelDrag() {}

  // TGameDelayedTaskListener: "do_puzzle_intro" opens the intro, "victory" calls SetVictory(true);
  // a family with tasks of its own calls this first.
  void OnDelayedTask(TString name) override;
  // TSoundCallBack: the level sting ended, the theme plays again.
  void OnSoundFinished(const std::shared_ptr<TSoundInstance>& instance, const std::shared_ptr<TSound>& next) override;

  // Script functions.
  void DoFx(const TString& name);
  void DoFirstUsefulClick() {}
  void SetPuzzleUIlock(bool locked);
  void ScriptSendPuzzleGameMessage(const TString& message) { SendPuzzleGameMessage(message); }
  void ScriptDoHint() { DoHint(); }

  // For the families.
  void DisableHintButton();
  void EnableHintButton();
  // Ok sound 1 when forced or the random number is odd, else ok sound 2.
  void PlayOkSound(bool forceFirst);
  void PlayErrorSound();
  // lo + random mod (hi - lo); lo when hi <= lo.
  static uint32_t RandomRange(uint32_t lo, uint32_t hi);
  // Above the bottom bar: 0 <= x < 1024, 0 <= y < 640.
  static bool IsInPlayArea(const TPoint& p);
  // Sends a move to the deepest visible child under the point (for puzzles that capture the mouse).
  void RouteMouseMove(const TPoint& p);
  bool IsUILocked() const { return mUILock; }
  bool IsDebugOverlay() const { return mDebugOverlay; }
  bool IsFinished() const { return mFinished; }
  uint32_t GetFinalFxElapsed() const { return mFinalFxElapsed; }
  uint32_t GetFinalFxDuration() const { return mFinalFxDuration; }
  const std::shared_ptr<TFxSprite>& GetHintParticle() const { return mHintParticle; }
  const std::shared_ptr<TSound>& GetMusic() const { return mMusic; }
  const std::shared_ptr<TSound>& GetLevelSting() const { return mLevelSting; }
  // The sting number a level gets: 9 to 11 up to level 8, 1 to 11 after.
  static int StingNumberFor(int level, uint32_t random);

 protected:
  // A puzzle that needs no intro (the puzzle not built) marks it shown before the first tick.
  void MarkIntroShown() { mIntroShown = true; }

 private:
  class TRestoreTask : public TAnimTask {
   public:
    explicit TRestoreTask(TPuzzle* puzzle) : mPuzzle(puzzle) {}
    bool Animate() override { return true; }
    bool Run() override {
      mPuzzle->OnRestoreAssets();
      return true;
    }

   private:
    TPuzzle* mPuzzle;
  };

  void RunInPuzzle(const char* text);

  bool mMouseGuard = false;
  bool mVictory = false;
  bool mUILock = true;
  uint32_t mFinalFxElapsed = 0;
  uint32_t mFinalFxDuration = 0;
  bool mDebugOverlay = false;
  bool mIntroShown = false;
  bool mPauseRequested = false;
  bool mFinished = false;
  int mLastTickTime = 0;
  int mFrameDelta = 0;
  std::shared_ptr<TFxSprite> mHintParticle;
  TFxSpriteAnimTask* mFxTask = nullptr;  // owned by the platform task list
  std::shared_ptr<TSound> mMusic;
  std::shared_ptr<TSound> mAwardSting;
  std::shared_ptr<TSound> mLevelSting;
  std::shared_ptr<TSound> mOk1;
  std::shared_ptr<TSound> mOk2;
  std::shared_ptr<TSound> mError;
  std::unique_ptr<TRestoreTask> mRestore;
  std::unique_ptr<TLuaBindingSet> mBindings;
};

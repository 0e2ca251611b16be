// The end-of-puzzle pop-up ("EndPuzzlePop"): the screen dims, the result panel "backgroundimage"
// slides into place and its six rows are revealed one after the other (scene time, points, stars,
// expert medal, level score); the level score counts up from tick 350 to 450 of its 10 ms ticks.
// Escape opens the light pause. "ShowLastComics" answers whether the final comics follow.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "core/render/rect.h"
#include "core/ui/window.h"
#include "game/core/timedtask.h"

class TSound;
class TText;
class TLuaBindingSet;

class TEndPuzzle : public TWindow {
 public:
  LF_WINDOW_CLASS(TEndPuzzle, TWindow)
  static constexpr unsigned kExpertTick = 160;
  static constexpr unsigned kCountStart = 350;
  static constexpr unsigned kCountEnd = 450;

  TEndPuzzle();
  ~TEndPuzzle() override;

  void Init(TWindowStyle& style) override;
  void PostCreate(TWindowStyle& style) override;
  void PostDraw() override;
  bool OnTaskAnimate() override;
  bool OnKeyDown(uint8_t key, int flags) override;

  // Script function: the level is the last one and its final comics are still to be seen.
  bool ShowLastComics();

  // "%d:%02d" of whole seconds (minutes may pass 59).
  static TString FormatSceneTime(int64_t milliseconds);
  // The scene points of a level: 5000 a chapter, and below the expert time a bonus of up to 15000.
  static int ScenePoints(int level, int64_t sceneMs, int64_t expertMs);

  unsigned GetTick() const { return mTick; }
  unsigned GetFinalScore() const { return mFinalScore; }
  bool IsExpertEarned() const { return mExpertEarned; }
  // The tick at which the expert sound played (or was due, without the sound file); 0 before.
  unsigned GetExpertSoundTick() const { return mExpertTick; }
  // How often the count sound was due: once, at tick 450.
  int GetCountSoundCues() const { return mCountCues; }

 private:
  // A named child, or null with one log line.
  TWindow* Child(TWindow* root, const char* name);
  TText* TextChild(TWindow* root, const char* name);
  void SetAlpha(TWindow* root, const char* name, float alpha);

  TAliveFlag mAlive;
  std::map<TString, TText*> mCounters;
  std::array<TRect, 6> mRows;
  unsigned mTick = 0;
  unsigned mFinalScore = 0;
  bool mPauseRequested = false;
  int mCountCues = 0;
  std::shared_ptr<TSound> mCountSound;
  std::shared_ptr<TSound> mExpertSound;
  bool mExpertEarned = false;
  bool mExpertPlayed = false;
  unsigned mExpertTick = 0;
  std::unique_ptr<TLuaBindingSet> mBindings;
};

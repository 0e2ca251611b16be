// The level map's own window: the map picture and music, the new-level animation (a person walks
// in, a message slides in and out, the ranking number with a burst of hint particles), the map's
// script functions, Escape to the main menu and the developer cheat keys.
#pragma once

#include <memory>

#include "core/ui/window.h"
#include "game/core/timedtask.h"

class TTexture;
class TSound;
class TFxSprite;
class TLuaBindingSet;

class TMetamap : public TWindow, public TGameDelayedTaskListener {
 public:
  LF_WINDOW_CLASS(TMetamap, TWindow)
  // Milliseconds of window clock from the second tick until the map takes clicks.
  static constexpr int kUnblockDelay = 500;

  TMetamap();
  ~TMetamap() override;

  void Init(TWindowStyle& style) override;
  void PostCreate(TWindowStyle& style) override;
  void Draw() override;
  void PostDraw() override;
  bool OnTaskAnimate() override;
  bool OnMouseDown(const TPoint&) override { return true; }
  bool OnMouseMove(const TPoint&) override { return true; }
  bool OnKeyDown(uint8_t key, int flags) override;
  void OnDelayedTask(TString name) override;

  // Script functions.
  void SendLevelScreenMessage(const TString& message);
  bool IsBlocked() { return mBlocked; }

  bool IsArrowShown() const { return mArrowShown; }
  const std::shared_ptr<TFxSprite>& GetHintParticles() const { return mHintParticles; }
  // The ranking shown for a furthest level reached: 79 at level 1 down to 1 at the last level.
  static int RankingFor(int maxLevel);

 private:
  void StartMessageAnimation(TWindowStyle& style, int maxLevel);
  void StartPersonAnimation(TWindowStyle& style, int maxLevel);
  void UpdateRanking(bool particles, int maxLevel);

  std::shared_ptr<TTexture> mBackground;
  bool mArrowShown = false;
  std::shared_ptr<TFxSprite> mHintParticles;
  std::shared_ptr<TSound> mMusic;
  bool mFirstTickDone = false;
  unsigned mUnblockTime = 0;
  bool mBlocked = true;
  std::unique_ptr<TLuaBindingSet> mBindings;
};

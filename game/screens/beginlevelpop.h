// The level briefing pop-up ("BeginLevelPopUp"): dims the screen, slides its panel
// "backgroundimage" down into place and plays the message sound once.
#pragma once

#include <memory>

#include "core/ui/window.h"
#include "game/core/timedtask.h"

class TSound;
class TLuaBindingSet;

class TBeginLevelPop : public TWindow {
 public:
  LF_WINDOW_CLASS(TBeginLevelPop, TWindow)
  TBeginLevelPop();
  ~TBeginLevelPop() override;

  void Init(TWindowStyle& style) override;
  void PostCreate(TWindowStyle& style) override;
  void Draw() override;
  bool OnTaskAnimate() override;

 private:
  TAliveFlag mAlive;
  std::shared_ptr<TSound> mSound;
};

// "ShowSceneBriefingNoMore": the briefing of the level in "level" is not shown again. It needs no
// window, so it stays bound for the screen scripts as long as the settings object lives.
void ShowSceneBriefingNoMore();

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
  TBeginLevelPop();
  ~TBeginLevelPop() override;

  static TWindow* Create();
  static TWindowClassId ClassId() { return reinterpret_cast<TWindowClassId>(&TBeginLevelPop::Create); }
  TString GetClassName() const override { return "TBeginLevelPop"; }
  bool IsKindOf(TWindowClassId id) const override { return id == ClassId() || TWindow::IsKindOf(id); }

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

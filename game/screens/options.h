// The options screen's own window: sets its controls from the stored preferences when the screen
// opens, applies slider movements to the sound groups at once, and keeps the slider positions as
// the current player's volumes when the script calls "SaveVolumes". The "fullscreen" box follows
// the display when it changes while the screen is open (Alt+Enter).
#pragma once

#include <memory>

#include "core/ui/window.h"

class TLuaBindingSet;
class TButton;
class TSlider;

class TOptions : public TWindow {
 public:
  LF_WINDOW_CLASS(TOptions, TWindow)
  TOptions();
  ~TOptions() override;

  void PostCreate(TWindowStyle& style) override;
  void Draw() override;
  bool OnMessage(TMessage* message) override;
  // Stores the sliders as the current player's "soundlevel" and "musiclevel" (thousandths).
  void SaveVolumes();

 private:
  TSlider* FindSlider(const char* name);
  TButton* FindToggle(const char* name);

  bool mShownFullScreen = false;  // the display's state the box last followed

  std::unique_ptr<TLuaBindingSet> mBindings;
};

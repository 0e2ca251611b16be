// The main menu's own window ("MainMenu"): the greeting and the children that depend on whether
// players exist, the menu music while the menu lives, the menu's time for the metrics, and the
// animated decoration drawn above the screen (MainMenuOverlay). Also "XSellsWindow", a plain
// window the cross-sell screen places.
#pragma once

#include <functional>
#include <memory>

#include "core/platform/tstring.h"
#include "core/script/bindingset.h"
#include "core/ui/window.h"

class TAnimTask;
class TAnimatedSprite;
class TClock;
class TSound;
class TSoundInstance;
class TSprite;
class TTexture;

// The decoration's timetable: which parts one frame shows. Times are in ms.
class TMenuOverlayTimetable {
 public:
  // What one frame shows; a flash alpha below 0 is not drawn.
  struct TFrame {
    bool lights = false;
    bool phoneRinging = false;
    float phoneAngle = 0;
    bool eye = false;
    float flashAlpha[2] = {-1, -1};
  };
  // Answers a random number; the platform's ambient draws by default (the flashes only show).
  using TRandomSource = std::function<uint32_t()>;

  explicit TMenuOverlayTimetable(TRandomSource random = nullptr);

  // Moves the timetable on to time t and answers what that frame shows.
  TFrame Step(int t);

  unsigned GetNextRing() const { return mNextRing; }
  unsigned GetNextEye() const { return mNextEye; }
  unsigned GetNextFlash(int slot) const { return mNextFlash[slot]; }

 private:
  TRandomSource mRandom;
  unsigned mNextFlash[2];
  unsigned mNextEye = 5000;
  unsigned mNextRing = 5000;
};

// The menu's animated decoration, drawn on the clock of the menu window's animation task: a
// ringing phone, blinking lights, a blinking eye, two light flashes and an animated light.
class MainMenuOverlay {
 public:
  MainMenuOverlay(TAnimTask* task, TClock* clock);
  void Draw();

 private:
  TAnimTask* mTask;
  TMenuOverlayTimetable mTimetable;
  std::shared_ptr<TAnimatedSprite> mLight;
  std::shared_ptr<TTexture> mFlashTexture, mPhoneTexture, mLightsTexture, mEyeTexture;
  std::shared_ptr<TSprite> mPhone;
};

class TMainMenu : public TWindow {
 public:
  LF_WINDOW_CLASS(TMainMenu, TWindow)
  TMainMenu();
  ~TMainMenu() override;

  void Init(TWindowStyle& style) override;
  void PostCreate(TWindowStyle& style) override;
  void PostDraw() override;
  bool OnTaskAnimate() override;

  // The greeting update ("SetWelcomeName").
  void SetWelcomeName();
  MainMenuOverlay* GetOverlay() { return mOverlay.get(); }
  bool IsMusicPlaying() const;

 private:
  void Hide(const char* child);

  std::shared_ptr<TSound> mMusic;
  std::shared_ptr<TSoundInstance> mPlaying;
  std::shared_ptr<MainMenuOverlay> mOverlay;
  TLuaBindingSet mBindings;
};

class XSellsWindow : public TWindow {
 public:
  LF_WINDOW_CLASS(XSellsWindow, TWindow)
};

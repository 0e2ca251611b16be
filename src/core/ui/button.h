// Buttons: up to four state images in layers, press and roll-over sounds, an optional hit mask,
// push, toggle and radio behaviour, default and cancel roles, and a command run on a press.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ui/layeredwindow.h"

class TSound;
class TTexture;
class TLuaFunction;

class TButton : public TLayeredWindow {
 public:
  enum : int { kPush = 0, kToggle = 1, kRadio = 2 };
  enum : uint8_t { kSendToParent = 0x1, kToggleOn = 0x2, kClose = 0x4, kDefault = 0x8, kCancel = 0x10 };

  class Action {
   public:
    virtual ~Action() = default;
    virtual void Run(TButton* button) = 0;
  };
  // Runs a script function through the window script.
  class LuaAction : public Action {
   public:
    explicit LuaAction(TLuaFunction* function) : mFunction(function) {}
    ~LuaAction() override;
    void Run(TButton* button) override;

   private:
    TLuaFunction* mFunction;
  };

  TButton();
  ~TButton() override;

  LF_WINDOW_CLASS(TButton, TLayeredWindow)
  bool OnNewParent() override;
  void Init(TWindowStyle& style) override;
  void PostCreate(TWindowStyle& style) override;
  bool OnMouseDown(const TPoint& p) override;
  bool OnMouseUp(const TPoint& p) override;
  bool OnMouseMove(const TPoint& p) override;
  bool OnMouseLeave() override;
  virtual bool Press();
  virtual void OnStateChange(int newState, int oldState);
  virtual void SetState(int state);

  int GetType() const { return static_cast<int>(mButtonFlags & 0xF); }
  void SetType(int type) { mButtonFlags = (mButtonFlags & ~0xFu) | (static_cast<uint32_t>(type) & 0xF); }
  int GetState() const;
  uint8_t GetOptions() const { return mOptions; }
  void SetOptions(uint8_t options) { mOptions = options; }
  bool IsDefault() const { return (mOptions & kDefault) != 0; }
  bool IsCancel() const { return (mOptions & kCancel) != 0; }
  bool IsToggleOn() const { return (mOptions & kToggleOn) != 0; }
  void SetAction(Action* action);
  Action* GetAction() const { return mAction.get(); }
  void SetToggleState(bool on);
  void Toggle();
  // Sends the press (close message, return value, press message, command); true when the button
  // is no longer on the screen afterwards.
  bool SendPress();
  TString GetLabel();
  void SetLabel(const TString& text);
  void SetSound(int slot, std::shared_ptr<TSound> sound);
  void SetHitMask(const std::shared_ptr<TTexture>& texture);
  void SetHitMask(const uint32_t* pixels, int width, int height);
  bool IsMissed(const TPoint& p);

 private:
  uint32_t mButtonFlags = 0;
  uint8_t mOptions = 0;
  std::unique_ptr<Action> mAction;
  std::shared_ptr<TSound> mSounds[3];
  std::vector<uint32_t> mMask;
  int mMaskWidth = 0;
  int mMaskHeight = 0;
};

// Switches off the radio buttons of one group (between two group starts) except one button.
class TRadioButtonSpider : public TWindowSpider {
 public:
  explicit TRadioButtonSpider(TButton* on) : mOn(on) {}
  bool Visit(TWindow* window) override;
  int mPass = 0;
  bool mInGroup = false;
  TWindow* mGroupStart = nullptr;

 private:
  TButton* mOn;
};

// The message queue on SDL: SDL events become the window-system messages the event pump reads.
#pragma once

#include "core/platform/sysmessage.h"

#include <SDL.h>

#include <cstdint>
#include <deque>

// The window procedure side: sees every SDL event when it arrives, before it becomes a message.
class TSdlWindowProc {
 public:
  virtual ~TSdlWindowProc() = default;
  // May change the event (the pointer position of a mouse move).
  virtual void WindowProc(SDL_Event& event) = 0;
  // SDL id of the main window, 0 when there is none.
  virtual uint32_t GetMainWindowId() = 0;
  // A message the host program sent to the main window.
  virtual void HostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    (void)message;
    (void)wParam;
    (void)lParam;
  }
};

// Virtual-key code and extended-key flag of an SDL key; false for keys without one. Letters,
// digits and punctuation follow the keyboard layout; the keypad follows Num Lock.
bool VirtualKeyOf(const SDL_Keysym& keysym, int& virtualKey, bool& extended);

// The pointer's place in the window as of the last mouse event taken from SDL: the event being
// handled, never one still waiting in SDL's queue. False before the first mouse event.
bool SdlPointerInWindow(int& x, int& y);

class TSdlMessageQueue : public TMessageQueue {
 public:
  // A pointer resting this long inside the hover square gives a hover message.
  static constexpr uint32_t kHoverTimeMs = 400;
  static constexpr int kHoverRange = 2;  // pixels either way

  explicit TSdlMessageQueue(TSdlWindowProc* windowProc);

  bool Peek(TSysMessage& message, bool wide) override;
  bool TakeQuit() override;
  void Dispatch(const TSysMessage& message) override;
  void Wait(uint32_t ms) override;
  bool TrackHover() override;
  bool TrackLeave() override;
  void SetCapture(bool focus) override;
  void ReleaseCapture() override;

 private:
  void Receive(SDL_Event& event, bool wide);
  void QueueKey(const SDL_KeyboardEvent& key);
  void QueueText(const char* text, bool wide);
  void QueueMouseButton(const SDL_MouseButtonEvent& button);
  void QueueWheel(const SDL_MouseWheelEvent& wheel);
  void QueueMouseMove(int x, int y);
  void QueuePaint();
  void Push(uint32_t id, uintptr_t wParam, intptr_t lParam);
  bool QueueHoverWhenDue();
  uintptr_t MouseKeyState() const;
  uint8_t Modifiers() const;
  // Alt+F4 and the termination signals: the window's close request.
  void RequestClose();

  TSdlWindowProc* mWindowProc;
  std::deque<TSysMessage> mMessages;
  uint16_t mModState = 0;  // SDL modifiers of the last key event
  uint32_t mButtons = 0;   // kMouseKey* buttons held
  int mPointerX = 0;
  int mPointerY = 0;
  uint8_t mHoverArmed = 0;
  int mHoverX = 0;
  int mHoverY = 0;
  uint32_t mHoverSince = 0;
};

// Window-system messages as the event pump reads them, and the queue that delivers them.
// Message numbers, key and mouse parameters follow the Windows conventions the pump expects.
#pragma once

#include <cstdint>

enum : uint32_t {
  kMsgPaint = 0x000F,
  kMsgClose = 0x0010,
  kMsgQuit = 0x0012,
  kMsgKeyDown = 0x0100,
  kMsgKeyUp = 0x0101,
  kMsgChar = 0x0102,
  kMsgSysKeyDown = 0x0104,
  kMsgSysKeyUp = 0x0105,
  kMsgMouseMove = 0x0200,
  kMsgLButtonDown = 0x0201,
  kMsgLButtonUp = 0x0202,
  kMsgRButtonDown = 0x0204,
  kMsgRButtonUp = 0x0205,
  kMsgMButtonDown = 0x0207,
  kMsgMButtonUp = 0x0208,
  kMsgMouseWheel = 0x020A,
  kMsgXButtonDown = 0x020B,
  kMsgXButtonUp = 0x020C,
  kMsgCaptureChanged = 0x0215,
  kMsgMouseHover = 0x02A1,
};

// Key messages: lParam bits.
enum : uint32_t {
  kKeyParamExtended = 1u << 24,
  kKeyParamAlt = 1u << 29,
  kKeyParamRepeat = 1u << 30,
  kKeyParamRelease = 1u << 31,
};

// Mouse messages: key-state bits in the low word of wParam. The wheel's signed step (120 per
// notch, forward positive) and the extra button's number (1 or 2) sit in the high word.
enum : uint32_t {
  kMouseKeyLeft = 0x01,
  kMouseKeyRight = 0x02,
  kMouseKeyShift = 0x04,
  kMouseKeyControl = 0x08,
  kMouseKeyMiddle = 0x10,
  kMouseKeyExtra1 = 0x20,
  kMouseKeyExtra2 = 0x40,
};

// Modifier keys held while a message is handled (what the key-state query reports).
enum : uint8_t { kModShift = 1, kModCtrl = 2 };

// Window handles in messages: 0 none, kMainWindow the game's window, any other value another
// window.
enum : uintptr_t { kMainWindow = 1 };

struct TSysMessage {
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  uintptr_t window = kMainWindow;  // the window the message is for
  uint8_t modifiers = 0;           // kMod* bits
};

// 1 when kMouseKeyShift, | 2 when kMouseKeyControl is set in the low word.
int MouseKeyFlags(uintptr_t wParam);

// The message queue of the main thread.
class TMessageQueue {
 public:
  virtual ~TMessageQueue() = default;

  // Takes the next message; wide: characters as UTF-16 units, else as 8-bit characters.
  virtual bool Peek(TSysMessage& message, bool wide) = 0;
  // Takes a waiting quit message only; the others stay.
  virtual bool TakeQuit() = 0;
  // Translates (character messages for keys) and hands the message to the window.
  virtual void Dispatch(const TSysMessage& message) = 0;
  // Waits until a message arrives, at most ms.
  virtual void Wait(uint32_t ms) = 0;

  // Asks for one hover message once the pointer rests; true when accepted.
  virtual bool TrackHover() = 0;
  // Asks for a leave notice when the pointer leaves the window; true when accepted.
  virtual bool TrackLeave() = 0;
  // Button pressed: the window keeps the mouse (and with focus also takes the keyboard).
  virtual void SetCapture(bool focus) = 0;
  virtual void ReleaseCapture() = 0;
};

// The program's own quit request (with its exit code): the queue delivers it as kMsgQuit once
// nothing else waits. Process-wide, like a thread's quit flag.
void PostQuit(int exitCode);
// Takes the posted quit, if any.
bool TakePostedQuit(int* exitCode = nullptr);
bool IsQuitPosted();

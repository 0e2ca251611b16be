// Engine events: what one call of the event pump reports.
#pragma once

#include <cstdint>

struct TEvent {
  int32_t type = 0;
  int32_t code = 0;   // key code, character, button code or state; 0 where it does not apply
  int32_t x = 0;      // pointer position in game coordinates (signed 16-bit range)
  int32_t y = 0;
  int32_t flags = 0;  // kEventFlag* bits
};

// No event has type 16.
enum TEventType : int32_t {
  kEventIdle = 1,
  kEventNothing = 2,
  kEventClose = 3,
  kEventQuit = 4,
  kEventLeftDown = 5,
  kEventMouseButton = 6,  // code: the kMouse* values
  kEventLeftUp = 7,
  kEventMouseMove = 8,
  kEventMouseLeave = 9,
  kEventMouseHover = 10,
  kEventKeyDown = 11,
  kEventKeyUp = 12,
  kEventChar = 13,         // character of the 8-bit code page
  kEventUnicodeChar = 14,  // Unicode code point
  kEventRedraw = 15,
  kEventDisplayReady = 17,
  kEventActivate = 18,          // code 1 active, 0 inactive
  kEventFullScreenToggle = 19,  // code: the new full-screen state
};

enum : int32_t { kEventFlagShift = 1, kEventFlagCtrl = 2, kEventFlagAlt = 4, kEventFlagExtended = 8 };

// Codes of kEventMouseButton.
enum : int32_t {
  kMouseRightUp = 0,
  kMouseRightDown = 1,
  kMouseMiddleUp = 2,
  kMouseMiddleDown = 3,
  kMouseExtra1Down = 4,
  kMouseExtra2Down = 5,
  kMouseWheelForward = 6,
  kMouseWheelBack = 7,
};

// Engine key codes; keys not named here keep their virtual-key codes.
enum : int32_t {
  kKeyUp = -128,
  kKeyDown = -127,
  kKeyLeft = -126,
  kKeyRight = -125,
  kKeyInsert = -124,
  kKeyPageUp = -123,
  kKeyPageDown = -122,
  kKeyDelete = -1,
  kKeyBackspace = 8,
  kKeyTab = 9,
  kKeyEnter = 13,
  kKeyEscape = 27,
};

// Engine key code of a virtual-key code.
int TranslateKey(int virtualKey);

// Fills every field; x and y are kept as signed 16-bit values.
void FillEvent(TEvent& event, int type, int x = 0, int y = 0, int code = 0, int flags = 0);

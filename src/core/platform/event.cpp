/*
 * Turns virtual-key codes into engine key codes and fills event records for the pump.
 */
#include "core/platform/event.h"

int TranslateKey(int virtualKey) {
  switch (virtualKey) {
    case 38: return kKeyUp;
    case 40: return kKeyDown;
    case 37: return kKeyLeft;
    case 39: return kKeyRight;
    case 45: return kKeyInsert;
    case 33: return kKeyPageUp;
    case 34: return kKeyPageDown;
    case 46: return kKeyDelete;
    case 106: return '*';
    case 107:
    case 187: return '+';
    case 108: return '\n';
    case 109:
    case 189: return '-';
    case 110:
    case 190: return '.';
    case 111:
    case 191: return '/';
    case 186: return ';';
    case 188: return ',';
    case 192: return '`';
    case 219: return '[';
    case 220: return '\\';
    case 221: return ']';
    case 222: return '\'';
    default: break;
  }
  // Number-pad digits arrive as 96 to 105 and become characters: 101 gives '0' + 5, which is '5'.
  if (virtualKey >= 96 && virtualKey <= 105) return '0' + (virtualKey - 96);
  return virtualKey;
}

void FillEvent(TEvent& event, int type, int x, int y, int code, int flags) {
  event.type = type;
  event.code = code;
  // The cast wraps instead of clamping, so an x of 40000 is stored as -25536.
  event.x = static_cast<int16_t>(x);
  event.y = static_cast<int16_t>(y);
  event.flags = flags;
}

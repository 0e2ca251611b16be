/*
 * Turns SDL events into window-system messages held in one queue, which Peek empties from the
 * front. Receive shows an event to the window procedure first, then a Queue method packs its
 * fields and Push appends the message. Once SDL has nothing left, Peek tries a due hover, then
 * host messages, then the posted quit. Key messages from Peek must go on to Dispatch, which makes
 * the control characters and the Alt+F4 close. Pointer, button and modifier state is kept between
 * events because later messages need it.
 */
#include "core/platform/sdl/sdlmessagequeue.h"

#include "core/platform/enginecontext.h"
#include "core/platform/platformservices.h"
#include "core/platform/platformtime.h"
#include "core/platform/utf16.h"

#include <atomic>
#include <cstdlib>

namespace {

// Read by the display (and its cursor thread) when a mouse message asks where the pointer is. SDL's
// own mouse state runs ahead of the events still queued: a click handled late would otherwise take
// the place the pointer moved to after it.
struct TPointerPosition {
  std::atomic<bool> known{false};
  std::atomic<int> x{0};
  std::atomic<int> y{0};
};
TPointerPosition& Pointer() { return Context().Part<TPointerPosition>(); }

void NotePointer(int x, int y) {
  TPointerPosition& pointer = Pointer();
  pointer.x.store(x);
  pointer.y.store(y);
  // Stored last, so a thread that sees it true finds coordinates already written.
  pointer.known.store(true);
}

constexpr int kVirtualKeyAlt = 18;
constexpr int kVirtualKeyF4 = 115;
constexpr int kWheelStep = 120;

// Window position in a mouse message's lParam: x in the low word, y in the high word.
intptr_t PackPoint(int x, int y) {
  // The mask keeps a negative coordinate as 16-bit two's complement, so the reader must
  // sign-extend each word: (-1, 5) packs to 0x0005FFFF.
  const uint32_t low = static_cast<uint32_t>(x) & 0xFFFF;
  const uint32_t high = static_cast<uint32_t>(y) & 0xFFFF;
  return static_cast<intptr_t>(low | (high << 16));
}

// Layout-dependent keys by the character they make.
int VirtualKeyOfCharacter(SDL_Keycode sym) {
  // SDL names letter keys in lower case, virtual keys use the capital: 'q' gives 81.
  if (sym >= 'a' && sym <= 'z') return static_cast<int>(sym - 'a' + 'A');
  if (sym >= '0' && sym <= '9') return static_cast<int>(sym);
  switch (sym) {
    case ';': return 186;
    case '=':
    case '+': return 187;
    case ',': return 188;
    case '-': return 189;
    case '.': return 190;
    case '/': return 191;
    case '`': return 192;
    case '[': return 219;
    case '\\': return 220;
    case ']': return 221;
    case '\'': return 222;
    // 0 sends VirtualKeyOf to the position table. On a French layout the unshifted 2 key makes an
    // accented letter, ends here and still becomes '2' by its place.
    default: return 0;
  }
}

struct TKeyCode {
  int virtualKey;
  bool extended;
};

// Keys by position.
TKeyCode VirtualKeyOfScancode(SDL_Scancode scancode, bool numLock) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return {'A' + (scancode - SDL_SCANCODE_A), false};
  // SDL numbers the digit row 1 to 9 and then 0, so 0 can't join this range and has its own case
  // below.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return {'1' + (scancode - SDL_SCANCODE_1), false};
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return {112 + (scancode - SDL_SCANCODE_F1), false};
  // SDL's scancodes jump between F12 and F13 while the virtual keys run on: F12 is 112 + 11 = 123
  // and F13 is 124.
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
    return {124 + (scancode - SDL_SCANCODE_F13), false};
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    // Without Num Lock the keypad is the cursor block (without the extended flag).
    static const int kCursorBlock[9] = {35, 40, 34, 37, 12, 39, 36, 38, 33};
    // Keypad 1 has index 0 and gives 97 with Num Lock, else 35 (End); keypad 5 has index 4 and
    // gives 101 or 12.
    const int index = scancode - SDL_SCANCODE_KP_1;
    return {numLock ? 97 + index : kCursorBlock[index], false};
  }
  switch (scancode) {
    case SDL_SCANCODE_0: return {'0', false};
    case SDL_SCANCODE_RETURN: return {13, false};
    case SDL_SCANCODE_ESCAPE: return {27, false};
    case SDL_SCANCODE_BACKSPACE: return {8, false};
    case SDL_SCANCODE_TAB: return {9, false};
    case SDL_SCANCODE_SPACE: return {32, false};
    case SDL_SCANCODE_MINUS: return {189, false};
    case SDL_SCANCODE_EQUALS: return {187, false};
    case SDL_SCANCODE_LEFTBRACKET: return {219, false};
    case SDL_SCANCODE_RIGHTBRACKET: return {221, false};
    case SDL_SCANCODE_BACKSLASH: return {220, false};
    case SDL_SCANCODE_NONUSHASH: return {222, false};
    case SDL_SCANCODE_SEMICOLON: return {186, false};
    case SDL_SCANCODE_APOSTROPHE: return {222, false};
    case SDL_SCANCODE_GRAVE: return {192, false};
    case SDL_SCANCODE_COMMA: return {188, false};
    case SDL_SCANCODE_PERIOD: return {190, false};
    case SDL_SCANCODE_SLASH: return {191, false};
    case SDL_SCANCODE_NONUSBACKSLASH: return {226, false};
    case SDL_SCANCODE_CAPSLOCK: return {20, false};
    case SDL_SCANCODE_PRINTSCREEN: return {44, true};
    case SDL_SCANCODE_SCROLLLOCK: return {145, false};
    case SDL_SCANCODE_PAUSE: return {19, false};
    case SDL_SCANCODE_INSERT: return {45, true};
    case SDL_SCANCODE_HOME: return {36, true};
    case SDL_SCANCODE_PAGEUP: return {33, true};
    case SDL_SCANCODE_DELETE: return {46, true};
    case SDL_SCANCODE_END: return {35, true};
    case SDL_SCANCODE_PAGEDOWN: return {34, true};
    case SDL_SCANCODE_RIGHT: return {39, true};
    case SDL_SCANCODE_LEFT: return {37, true};
    case SDL_SCANCODE_DOWN: return {40, true};
    case SDL_SCANCODE_UP: return {38, true};
    case SDL_SCANCODE_NUMLOCKCLEAR: return {144, true};
    case SDL_SCANCODE_KP_DIVIDE: return {111, true};
    case SDL_SCANCODE_KP_MULTIPLY: return {106, false};
    case SDL_SCANCODE_KP_MINUS: return {109, false};
    case SDL_SCANCODE_KP_PLUS: return {107, false};
    // Same code as Return; only the extended flag tells the two apart, as it does for left and
    // right Ctrl and Alt.
    case SDL_SCANCODE_KP_ENTER: return {13, true};
    case SDL_SCANCODE_KP_0: return {numLock ? 96 : 45, false};
    case SDL_SCANCODE_KP_PERIOD: return {numLock ? 110 : 46, false};
    case SDL_SCANCODE_KP_COMMA: return {108, false};
    case SDL_SCANCODE_APPLICATION: return {93, true};
    case SDL_SCANCODE_LCTRL: return {17, false};
    case SDL_SCANCODE_RCTRL: return {17, true};
    case SDL_SCANCODE_LSHIFT:
    // Both Shift keys give the same code and flag, so a message can't tell which one was pressed.
    case SDL_SCANCODE_RSHIFT: return {16, false};
    case SDL_SCANCODE_LALT: return {kVirtualKeyAlt, false};
    case SDL_SCANCODE_RALT: return {kVirtualKeyAlt, true};
    case SDL_SCANCODE_LGUI: return {91, true};
    case SDL_SCANCODE_RGUI: return {92, true};
    default: return {0, false};
  }
}

// The character a key down makes besides SDL's text input: Backspace, Tab, Enter, Escape and
// Ctrl with a letter. 0 for none.
int CharacterOfKey(int virtualKey, uint8_t modifiers, bool alt) {
  const bool ctrl = (modifiers & kModCtrl) != 0;
  switch (virtualKey) {
    case 8: return ctrl ? 127 : 8;
    case 9: return ctrl ? 0 : 9;
    case 13: return ctrl ? 10 : 13;
    case 27: return 27;
    default: break;
  }
  // Ctrl+C gives 67 - 65 + 1 = 3. With Alt also held the combination is AltGr, whose character
  // arrives as text input, so none is made here.
  if (ctrl && !alt && virtualKey >= 'A' && virtualKey <= 'Z') return virtualKey - 'A' + 1;
  return 0;
}

}  // namespace

// Asks the layout first and falls back to the key's position. On false both outputs keep their old
// values.
bool VirtualKeyOf(const SDL_Keysym& keysym, int& virtualKey, bool& extended) {
  const SDL_Scancode scancode = keysym.scancode;
  // The main block follows the layout where the key makes a plain character.
  const bool mainBlock = (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_0) ||
                         (scancode >= SDL_SCANCODE_MINUS && scancode <= SDL_SCANCODE_SLASH) ||
                         scancode == SDL_SCANCODE_NONUSBACKSLASH;
  if (mainBlock) {
    // Uses the unshifted character of the key: on a French layout the key in the Q position
    // reports 'a' and becomes 'A', though its scancode says Q.
    if (int key = VirtualKeyOfCharacter(keysym.sym)) {
      virtualKey = key;
      extended = false;
      return true;
    }
  }
  const TKeyCode code = VirtualKeyOfScancode(scancode, (keysym.mod & KMOD_NUM) != 0);
  if (!code.virtualKey) return false;
  virtualKey = code.virtualKey;
  extended = code.extended;
  return true;
}

// The window procedure is held, not owned, and must outlive the queue. It may be null: events
// still become messages, but host messages, focus requests and the Alt+F4 close are then skipped.
TSdlMessageQueue::TSdlMessageQueue(TSdlWindowProc* windowProc) : mWindowProc(windowProc) {}

bool SdlPointerInWindow(int& x, int& y) {
  TPointerPosition& pointer = Pointer();
  // Before the first mouse event x and y are left untouched.
  if (!pointer.known.load()) return false;
  x = pointer.x.load();
  y = pointer.y.load();
  return true;
}

// Each pass delivers a message, takes in one piece of input and starts over, or gives up. The loop
// is needed because one SDL event may yield no message or several.
bool TSdlMessageQueue::Peek(TSysMessage& message, bool wide) {
  // Without SDL's event subsystem polling is skipped, while queued messages, host messages and the
  // quit still get through.
  const bool sdlEvents = SDL_WasInit(SDL_INIT_EVENTS) != 0;
  for (;;) {
    // Messages already made go out before more SDL events are read, which keeps them in order of
    // arrival.
    if (!mMessages.empty()) {
      message = mMessages.front();
      mMessages.pop_front();
      return true;
    }
    // Events queued after a poll cycle began wait behind its end: read them now.
    SDL_Event event;
    if (sdlEvents && (SDL_PollEvent(&event) ||
                      (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) && SDL_PollEvent(&event)))) {
      Receive(event, wide);
      continue;
    }
    // Checked only when SDL has no event left, so a waiting move or leave can restart or cancel
    // the hover before it fires.
    if (QueueHoverWhenDue()) continue;
    uint32_t hostMessage = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    // The null test comes first: with no window procedure to receive it, a host message isn't
    // taken from the link. A taken one goes straight to the procedure and never becomes a message
    // for the caller.
    if (mWindowProc && GetHostWindowLink()->TakeMessage(hostMessage, wParam, lParam)) {
      mWindowProc->HostMessage(hostMessage, wParam, lParam);
      continue;
    }
    // The program's quit comes after everything else.
    int exitCode = 0;
    if (TakePostedQuit(&exitCode)) {
      message = TSysMessage{};
      message.message = kMsgQuit;
      // A negative exit code turns into a large unsigned value here, so the reader has to cast it
      // back to int.
      message.wParam = static_cast<uintptr_t>(exitCode);
      return true;
    }
    return false;
  }
}

// Looks past messages still waiting in the queue and drops the exit code.
bool TSdlMessageQueue::TakeQuit() { return TakePostedQuit(); }

void TSdlMessageQueue::Dispatch(const TSysMessage& message) {
  const int key = static_cast<int>(message.wParam & 0xFFFF);
  const bool alt = (static_cast<uintptr_t>(message.lParam) & kKeyParamAlt) != 0;
  if (message.message == kMsgKeyDown) {
    if (int character = CharacterOfKey(key, message.modifiers, alt)) {
      TSysMessage charMessage;
      charMessage.message = kMsgChar;
      charMessage.wParam = static_cast<uintptr_t>(character);
      charMessage.lParam = message.lParam;
      charMessage.modifiers = message.modifiers;
      // Goes to the front so that the character directly follows its key: with Enter's release
      // already queued, the caller gets key down, character 13, key up. Push would place it after
      // the release.
      mMessages.push_front(charMessage);
    }
  } else if (message.message == kMsgSysKeyDown && alt && key == kVirtualKeyF4) {
    // Only a system key gets here. Ctrl+Alt+F4 is queued as an ordinary key down and doesn't close
    // the window.
    RequestClose();
  }
}

// Pumps without ending a poll cycle, so that events arriving during the wait are read by the
// next Peek.
void TSdlMessageQueue::Wait(uint32_t ms) {
  // Returns at once when a message or quit is already there, since sleeping would only hold it
  // back.
  if (!mMessages.empty() || IsQuitPosted() || !SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_PumpEvents();
  // The sleep isn't cut short by new input, so ms is also the longest extra delay an event can
  // suffer here.
  if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) SDL_Delay(ms);
}

// Starts the wait from the last known pointer place; calling it again restarts the full time. One
// call gives at most one hover message.
bool TSdlMessageQueue::TrackHover() {
  mHoverArmed = 1;
  mHoverX = mPointerX;
  mHoverY = mPointerY;
  mHoverSince = PlatformTime();
  return true;
}

// SDL reports every time the pointer leaves the window.
bool TSdlMessageQueue::TrackLeave() { return true; }

// SDL keeps the mouse while a button is held by itself; only the keyboard focus is taken here.
void TSdlMessageQueue::SetCapture(bool focus) {
  if (!focus || !mWindowProc) return;
  // With no main window the id is 0, SDL finds no window and nothing happens.
  if (SDL_Window* window = SDL_GetWindowFromID(mWindowProc->GetMainWindowId()))
    SDL_SetWindowInputFocus(window);
}

void TSdlMessageQueue::ReleaseCapture() {}

void TSdlMessageQueue::Receive(SDL_Event& event, bool wide) {
  // SDL_QUIT comes only from SIGTERM and SIGINT (closing the last window doesn't make one): the
  // program quits as after the quit question's Yes.
  if (event.type == SDL_QUIT) {
    // Returning here keeps SDL_QUIT from the window procedure. Peek reports the posted quit once
    // its other sources are empty.
    PostQuit(0);
    return;
  }
  // In window pixels, before the window procedure turns a move into game coordinates.
  if (event.type == SDL_MOUSEMOTION) NotePointer(event.motion.x, event.motion.y);
  if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
    NotePointer(event.button.x, event.button.y);
  // The procedure may rewrite the event, and the cases below read what it left. mPointerX and
  // mPointerY can therefore differ from the window pixels stored by NotePointer.
  if (mWindowProc) mWindowProc->WindowProc(event);
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      QueueKey(event.key);
      break;
    case SDL_TEXTINPUT:
      QueueText(event.text.text, wide);
      break;
    case SDL_MOUSEMOTION:
      QueueMouseMove(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      QueueMouseButton(event.button);
      break;
    case SDL_MOUSEWHEEL:
      QueueWheel(event.wheel);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) QueuePaint();
      // A pointer outside the window can't rest in it; hovering stays off until the next
      // TrackHover.
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) mHoverArmed = 0;
      break;
    default:
      break;
  }
}

void TSdlMessageQueue::QueueKey(const SDL_KeyboardEvent& key) {
  int virtualKey = 0;
  bool extended = false;
  // A key without a virtual code makes no message and leaves mModState as it was.
  if (!VirtualKeyOf(key.keysym, virtualKey, extended)) return;
  // Set before Push, which stamps the modifiers on the message. Mouse messages use this value too,
  // until the next key event.
  mModState = key.keysym.mod;
  const bool ctrl = (mModState & KMOD_CTRL) != 0;
  // Releasing Alt itself is still an Alt key message.
  const bool alt = (mModState & KMOD_ALT) != 0 || (key.type == SDL_KEYUP && virtualKey == kVirtualKeyAlt);
  uint32_t lParam = 1;
  if (extended) lParam |= kKeyParamExtended;
  if (alt) lParam |= kKeyParamAlt;
  // With Ctrl held an Alt combination is an ordinary key (AltGr).
  const bool system = alt && !ctrl;
  uint32_t id;
  if (key.type == SDL_KEYDOWN) {
    if (key.repeat) lParam |= kKeyParamRepeat;
    id = system ? kMsgSysKeyDown : kMsgKeyDown;
  } else {
    // A release also carries the repeat flag, so that flag means auto-repeat only on a key down.
    lParam |= kKeyParamRepeat | kKeyParamRelease;
    id = system ? kMsgSysKeyUp : kMsgKeyUp;
  }
  Push(id, static_cast<uintptr_t>(virtualKey), static_cast<intptr_t>(lParam));
}

void TSdlMessageQueue::QueueText(const char* text, bool wide) {
  // An Alt combination makes a system character, which the game doesn't read.
  if ((mModState & KMOD_LALT) && !(mModState & KMOD_CTRL)) return;
  const char16_t* units = Utf8ToWide(text);
  for (const char16_t* unit = units; *unit; ++unit) {
    uint32_t character = *unit;
    if (!wide) {
      // Skips the second half of a surrogate pair so that one character gives one '?': U+1F600 is
      // D83D DE00 and would otherwise give two. In wide mode both halves are sent as separate
      // messages.
      if (character >= 0xD800 && character <= 0xDBFF && unit[1] >= 0xDC00 && unit[1] <= 0xDFFF) ++unit;
      // The 8-bit code page holds the first 256 code points.
      if (character > 0xFF) character = '?';
    }
    Push(kMsgChar, character, 1);
  }
}

void TSdlMessageQueue::QueueMouseButton(const SDL_MouseButtonEvent& button) {
  struct TButton {
    uint32_t bit, down, up;
    uintptr_t extra;  // number of an extra button
  };
  TButton b;
  switch (button.button) {
    case SDL_BUTTON_LEFT: b = {kMouseKeyLeft, kMsgLButtonDown, kMsgLButtonUp, 0}; break;
    case SDL_BUTTON_RIGHT: b = {kMouseKeyRight, kMsgRButtonDown, kMsgRButtonUp, 0}; break;
    case SDL_BUTTON_MIDDLE: b = {kMouseKeyMiddle, kMsgMButtonDown, kMsgMButtonUp, 0}; break;
    case SDL_BUTTON_X1: b = {kMouseKeyExtra1, kMsgXButtonDown, kMsgXButtonUp, 1}; break;
    case SDL_BUTTON_X2: b = {kMouseKeyExtra2, kMsgXButtonDown, kMsgXButtonUp, 2}; break;
    // Further buttons make no message and change neither the held buttons nor the pointer place.
    default: return;
  }
  const bool down = button.type == SDL_MOUSEBUTTONDOWN;
  // Updated before MouseKeyState is read, so a press lists its own button as held and a release
  // doesn't.
  if (down)
    mButtons |= b.bit;
  else
    mButtons &= ~b.bit;
  mPointerX = button.x;
  mPointerY = button.y;
  // The high word names the extra button: the second one adds 2 << 16 = 0x20000. The other buttons
  // add 0 there.
  Push(down ? b.down : b.up, MouseKeyState() | (b.extra << 16), PackPoint(button.x, button.y));
}

void TSdlMessageQueue::QueueWheel(const SDL_MouseWheelEvent& wheel) {
  // SDL reports a flipped wheel with reversed sign; negating it restores the physical direction.
  int steps = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
  // Purely sideways scrolling has y = 0 and makes no message.
  if (steps == 0) return;
  // The limit keeps the product within 16 bits: 100 * 120 = 12000 fits, while 300 * 120 = 36000
  // wouldn't.
  steps = steps > 100 ? 100 : (steps < -100 ? -100 : steps);
  // Going through int16_t keeps the sign in the high word: one step down is -120, stored as
  // 0xFF88.
  const uint16_t delta = static_cast<uint16_t>(static_cast<int16_t>(steps * kWheelStep));
  // The message takes its position from the last mouse move or button event.
  Push(kMsgMouseWheel, MouseKeyState() | (static_cast<uintptr_t>(delta) << 16),
       PackPoint(mPointerX, mPointerY));
}

void TSdlMessageQueue::QueueMouseMove(int x, int y) {
  mPointerX = x;
  mPointerY = y;
  // Leaving the hover square starts the wait again from here.
  if (mHoverArmed && (std::abs(x - mHoverX) > kHoverRange || std::abs(y - mHoverY) > kHoverRange)) {
    mHoverX = x;
    mHoverY = y;
    mHoverSince = PlatformTime();
  }
  // Moves aren't merged; each one SDL delivers becomes its own message, in order with the clicks
  // around it.
  Push(kMsgMouseMove, MouseKeyState(), PackPoint(x, y));
}

void TSdlMessageQueue::QueuePaint() { Push(kMsgPaint, 0, 0); }

void TSdlMessageQueue::Push(uint32_t id, uintptr_t wParam, intptr_t lParam) {
  TSysMessage message;
  message.message = id;
  message.wParam = wParam;
  message.lParam = lParam;
  // Recorded when the message is queued, so a modifier key read later doesn't change messages
  // already waiting.
  message.modifiers = Modifiers();
  mMessages.push_back(message);
}

bool TSdlMessageQueue::QueueHoverWhenDue() {
  // Armed at 1000 ms, the hover is due from 1400 ms on, provided no move has restarted the wait.
  if (!mHoverArmed || PlatformTime() - mHoverSince < kHoverTimeMs) return false;
  // Disarmed before queuing, otherwise Peek's next pass would find the hover due again and never
  // finish.
  mHoverArmed = 0;
  Push(kMsgMouseHover, MouseKeyState(), PackPoint(mPointerX, mPointerY));
  return true;
}

uintptr_t TSdlMessageQueue::MouseKeyState() const {
  // Buttons come from the mouse events, Shift and Ctrl from the last key event.
  uintptr_t state = mButtons;
  if (mModState & KMOD_SHIFT) state |= kMouseKeyShift;
  if (mModState & KMOD_CTRL) state |= kMouseKeyControl;
  return state;
}

uint8_t TSdlMessageQueue::Modifiers() const {
  uint8_t modifiers = 0;
  // Either Shift key matches, and likewise either Ctrl. Alt isn't reported here; key messages
  // carry it in lParam.
  if (mModState & KMOD_SHIFT) modifiers |= kModShift;
  if (mModState & KMOD_CTRL) modifiers |= kModCtrl;
  return modifiers;
}

void TSdlMessageQueue::RequestClose() {
  SDL_Event close;
  // Clears the fields not set below, so the procedure doesn't read leftover stack values.
  SDL_zero(close);
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.timestamp = SDL_GetTicks();
  if (!mWindowProc) return;
  close.window.windowID = mWindowProc->GetMainWindowId();
  // Calls the procedure directly instead of pushing the event to SDL, so the close request is
  // handled before Dispatch returns and Receive never sees it.
  mWindowProc->WindowProc(close);
}

/*
 * Gives Lua scripts their window functions and carries messages between the window manager and the
 * script's coroutine. A window type's generated constructor marks its table with a type name;
 * ScriptGenericCreate looks that name up, makes the window and hands it to CreateWindow, which
 * attaches it to the current window and pushes it, so later children go inside it until the script
 * pops it. ScriptHandleGetMessage parks the coroutine, and DeliverMessage, HandOffCall,
 * ResumeForClose or a timeout wakes it, with mWaitState telling this wait from other yields.
 * Script functions may run on another Lua thread than mState, so values that are to be kept or
 * wrapped go through OwnThread first.
 */
#include "core/ui/windowscript.h"

#include <cctype>

#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/script/gamestatescript.h"
#include "core/script/scriptbind.h"
#include "core/script/windowstyle.h"
#include "core/ui/button.h"
#include "core/ui/flashhost.h"
#include "core/ui/image.h"
#include "core/ui/labeltext.h"
#include "core/ui/text.h"
#include "core/ui/xsellwindow.h"
#include "core/ui/modalwindow.h"
#include "core/ui/slider.h"
#include "core/ui/windowmanager.h"
#include "gScreenInit.h"

namespace {

// Accepts only userdata that carries the message metatable, so foreign userdata yields null
// instead of being read as a message pointer. Both metatables are popped before the value is read
// again, which keeps a relative index such as -1 pointing at the same value.
TMessage** MessageSlot(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
  luaL_getmetatable(L, kMessageMetatable);
  bool ours = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return ours ? static_cast<TMessage**>(lua_touserdata(L, index)) : nullptr;
}

// The userdata owns its message, so collection deletes it. The slot is cleared so that a later
// ToMessage on the same userdata gets null and not a dangling pointer.
int MessageGc(lua_State* L) {
  if (TMessage** slot = MessageSlot(L, 1)) {
    delete *slot;
    *slot = nullptr;
  }
  return 0;
}

// Serves field reads on a message: "type" gives the kind as a number, "name" gives the text, and
// other keys give nil. A value that is no live message returns no result at all.
int MessageIndex(lua_State* L) {
  TMessage* message = ToMessage(L, 1);
  if (!message) return 0;
  const char* key = lua_tostring(L, 2);
  TString name = key ? key : "";
  if (name == "type") {
    lua_pushnumber(L, message->GetKind());
  } else if (name == "name") {
    LuaPushString(L, message->GetText());
  } else {
    lua_pushnil(L);
  }
  return 1;
}

// Guards AddWindowType, which pastes the name into Lua source. "Text_2" passes; an empty name,
// "2Text" and "My-Text" do not. The casts to unsigned char are needed because the ctype functions
// are undefined for negative values.
bool IsIdentifier(const TString& name) {
  int n = name.Length();
  if (n == 0 || std::isdigit(static_cast<unsigned char>(name.CharAt(0)))) return false;
  for (int i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(name.CharAt(i));
    if (!(std::isalnum(c) || c == '_')) return false;
  }
  return true;
}

TWindowManager* Manager() { return GetWindowManager(); }

TModalWindow* TopModal() { return Manager() ? Manager()->GetTopModal() : nullptr; }

// lua_tonumber gives 0 for a missing or non-numeric argument, so callers see no difference between
// that and a real 0.
int ToIntArg(lua_State* L, int index) { return static_cast<int>(luaL_numbertoint(lua_tonumber(L, index))); }

using TScriptMember = int (TWindowScript::*)(lua_State*);

// Pairs a global Lua name with the member that serves it; the constructor binds each pair to this
// script object.
struct TScriptFunction {
  const char* name;
  TScriptMember member;
};

// The script surface of the window script, registered in this order.
const TScriptFunction kScriptFunctions[] = {
    {"PostCreate", &TWindowScript::ScriptPostCreate},
    {"GetLabel", &TWindowScript::ScriptGetLabel},
    {"_RegisterHotkey", &TWindowScript::ScriptRegisterHotkey},
    {"SetLabel", &TWindowScript::ScriptSetLabel},
    {"TagHotKey", &TWindowScript::ScriptTagHotKey},
    {"_SetBitmap", &TWindowScript::ScriptSetBitmap},
    {"SetPosition", &TWindowScript::ScriptSetPosition},
    {"SetCommand", &TWindowScript::ScriptSetCommand},
    {"StripKeyFromLabel", &TWindowScript::ScriptStripKeyFromLabel},
    {"SetWindowName", &TWindowScript::ScriptSetWindowName},
    {"FillRect", &TWindowScript::ScriptFillRect},
    {"GetTimer", &TWindowScript::ScriptGetTimer},
    {"GetConfig", &TWindowScript::ScriptGetConfig},
    {"IsEnabled", &TWindowScript::ScriptIsEnabled},
    {"DoSelectLayer", &TWindowScript::ScriptDoSelectLayer},
    {"EnableWindow", &TWindowScript::ScriptEnableWindow},
    {"GetButtonToggleState", &TWindowScript::ScriptGetButtonToggleState},
    {"SetButtonToggleState", &TWindowScript::ScriptSetButtonToggleState},
    {"PopWindow", &TWindowScript::ScriptPopWindow},
    {"RealSetFocus", &TWindowScript::ScriptRealSetFocus},
    {"StringToClipboard", &TWindowScript::ScriptStringToClipboard},
    {"UpdateWindow", &TWindowScript::ScriptUpdateWindow},
    {"PushModal", &TWindowScript::ScriptPushModal},
    {"ClearModalChildren", &TWindowScript::ScriptClearModalChildren},
    {"GetWindowDepth", &TWindowScript::ScriptGetWindowDepth},
    {"DoPopModal", &TWindowScript::ScriptDoPopModal},
    {"HandleGetMessage", &TWindowScript::ScriptHandleGetMessage},
    {"GenericCreate", &TWindowScript::ScriptGenericCreate},
    {"CreateNamedMessage", &TWindowScript::ScriptCreateNamedMessage},
    {"CreateCloseMessage", &TWindowScript::ScriptCreateCloseMessage},
    {"PostMessage", &TWindowScript::ScriptPostMessage},
    {"PostMessageToParent", &TWindowScript::ScriptPostMessageToParent},
    {"_GetString", &TWindowScript::ScriptGetString},
    {"StartMovie", &TWindowScript::ScriptStartMovie},
    {"IsMoviePlaying", &TWindowScript::ScriptIsMoviePlaying},
    {"StopMovie", &TWindowScript::ScriptStopMovie},
    {"ImageLoaded", &TWindowScript::ScriptImageLoaded},
    {"DestroyWindow", &TWindowScript::ScriptDestroyWindow},
    {"DoFitToChildren", &TWindowScript::ScriptDoFitToChildren},
};

// Pairs a type name with its factory. The name must pass IsIdentifier, as it becomes a global Lua
// function in AddWindowType.
struct TWindowType {
  const char* name;
  TWindowCreator creator;
};

// The engine's window types, registered in this order.
const TWindowType kEngineWindowTypes[] = {
    {"Slider", &TSlider::Create},
    {"Bitmap", &TImage::Create},
    {"Button", &TButton::Create},
    {"Text", &TText::Create},
    {"TextEdit", &TTextEdit::Create},
    {"XSellWindow", &TXSellWindow::Create},
    {"Window", &TWindow::Create},
};

}  // namespace

// Leaves one new userdata on the stack and hands the message to Lua: MessageGc deletes it, so the
// caller must not. The metatable must already be registered by the TWindowScript constructor.
void PushMessage(lua_State* state, TMessage* message) {
  auto** slot = static_cast<TMessage**>(lua_newuserdata(state, sizeof(TMessage*)));
  *slot = message;
  luaL_getmetatable(state, kMessageMetatable);
  lua_setmetatable(state, -2);
}

// Returns a borrowed pointer that lives only as long as the userdata does; null for other values
// and for a message already released.
TMessage* ToMessage(lua_State* state, int index) {
  TMessage** slot = MessageSlot(state, index);
  return slot ? *slot : nullptr;
}

// The function's own address serves as the class id, which makes it unique in the program without
// a central list of numbers.
TWindowClassId TLuaMessageWrapper::ClassId() {
  return reinterpret_cast<TWindowClassId>(&TLuaMessageWrapper::ClassId);
}

namespace {
TMessage* TopMessage(lua_State* state) { return ToMessage(state, -1); }
}  // namespace

// Copies kind, text and target from the message on top of the stack. Bases are initialised before
// members, so these reads happen before mAnchor is given the state. With no message on top the
// wrapper is a kGeneric message with empty text and no target, and stands for itself.
TLuaMessageWrapper::TLuaMessageWrapper(lua_State* state)
    : TMessage(TopMessage(state) ? TopMessage(state)->GetKind() : kGeneric,
               TopMessage(state) ? TopMessage(state)->GetText() : TString(),
               TopMessage(state) ? TopMessage(state)->GetTarget() : nullptr),
      mAnchor(state),
      mScriptMessage(nullptr) {
  // The anchored value is pushed just long enough to read its message pointer, then popped again.
  mAnchor.Push();
  mScriptMessage = ToMessage(state, -1);
  lua_pop(state, 1);
  if (!mScriptMessage) mScriptMessage = this;
}

// Has a side effect that PushMessageValue depends on: the script's own value is left on the Lua
// stack. The returned message is not the caller's to delete.
TMessage* TLuaMessageWrapper::GetScriptMessage() const {
  mAnchor.Push();
  return mScriptMessage;
}

// The order matters: functions, type constructors and the message metatable are in place before
// RunScreenInit, so the startup chunk can use them all.
TWindowScript::TWindowScript() : TScript(nullptr) {
  for (const TScriptFunction& f : kScriptFunctions) LuaBindMember(mState, f.name, this, f.member);
  for (const TWindowType& t : kEngineWindowTypes) AddWindowType(t.name, t.creator);
  TText::InstallLabelAccess();
  // Without __gc a message boxed by PushMessage would leak, and without __index a script could not
  // read its type or name.
  luaL_newmetatable(mState, kMessageMetatable);
  lua_pushstring(mState, "__gc");
  lua_pushcfunction(mState, &MessageGc);
  lua_settable(mState, -3);
  lua_pushstring(mState, "__index");
  lua_pushcfunction(mState, &MessageIndex);
  lua_settable(mState, -3);
  lua_pop(mState, 1);
  RunScreenInit();
}

TWindowScript::~TWindowScript() {
  StopMovie();
  lua_setgcthreshold(mState, 0);
  mTypes.clear();
  mWindows.clear();
  if (GetWindowSystemScript() == this) SetWindowSystemScript(nullptr);
}

// Runs the embedded startup chunk, then empties the stack so that neither its results nor an error
// message stay behind.
void TWindowScript::RunScreenInit() {
  lua_dobuffer(mState, reinterpret_cast<const char*>(gScreenInit), gScreenInit_size, "gScreenInit");
  lua_settop(mState, 0);
}

// Entries are nulled and not erased, so the window stack keeps its depth and the other entries
// keep their places. Code that walks mWindows must therefore test for null, as ScriptDestroyWindow
// does.
void TWindowScript::ForgetWindow(TWindow* window) {
  for (TWindow*& entry : mWindows)
    if (entry && entry->IsInside(window)) entry = nullptr;
}

// Defines a global Lua function named after the type and records its factory. For "Button", the
// call Button{...} runs Creating('Button', table) at once, sets table.typename to 'Button' and
// returns a closure; DoWindow(table) runs only when that closure is called. A name that is not an
// identifier is logged and dropped, and a repeated name replaces the earlier factory.
void TWindowScript::AddWindowType(const TString& name, TWindowCreator creator) {
  if (!IsIdentifier(name)) {
    Log("AddWindowType: '%s' is not a script name", name.CStr());
    return;
  }
  TString text = TString::Format(
      "function %s( table )\tCreating( '%s', table );\ttable.typename='%s';\n\treturn function() DoWindow( table ) "
      "end end;",
      name.CStr(), name.CStr(), name.CStr());
  DoLuaString(text);
  mTypes[name] = creator;
}

// Returns null for an unregistered name, in which case ScriptGenericCreate makes no window.
TWindowCreator TWindowScript::FindWindowType(const TString& name) const {
  auto it = mTypes.find(name);
  return it == mTypes.end() ? nullptr : it->second;
}

// Expects the window's table on top of mState. False means the window was not attached, because
// there is no current window or AddChild refused it; the caller then still owns it and must delete
// it.
bool TWindowScript::CreateWindow(TWindow* window) {
  TWindow* current = GetCurrentWindow();
  if (!current || !current->AddChild(window, true)) return false;
  // TLuaTable gets a copy, so the caller's table stays on the stack.
  lua_pushvalue(mState, -1);
  TLuaTable table(mState);
  TWindowStyle style(&table);
  window->Init(style);
  // Comes after Init, so the window is attached and set up before it becomes the parent for what
  // the script creates next. ScriptPopWindow is the counterpart. The two globals then give the
  // script the size that Init settled.
  PushWindow(window);
  SetGlobalNumber("gDialogWidth", window->Width());
  SetGlobalNumber("gDialogHeight", window->Height());
  return true;
}

// Pushes one value and takes over the message, which the caller must not touch afterwards. Null
// becomes a kCommandOnly message, so a command sent alone still has a message before it. For a
// wrapper the script gets back the very value it posted, and only the wrapper is deleted; other
// messages pass to Lua's ownership.
void TWindowScript::PushMessageValue(TMessage* message) {
  if (!message) {
    PushMessage(mState, new TMessage(kCommandOnly, TString(), nullptr));
  } else if (message->IsKindOf(TLuaMessageWrapper::ClassId())) {
    static_cast<TLuaMessageWrapper*>(message)->GetScriptMessage();
    delete message;
  } else {
    PushMessage(mState, message);
  }
}

// Takes ownership of both arguments, either of which may be null. A coroutine waiting for a
// message is resumed with them; one yielded for another reason has the command called at once and
// the message dropped, with false returned; a script that is not yielded gets them appended to its
// Lua queues.
bool TWindowScript::DeliverMessage(TMessage* message, TLuaFunction* command) {
  if (IsYielded()) {
    if (mWaitState == kWaitForMessage) {
      PushMessageValue(message);
      int args = 1;
      if (command) {
        command->Push();
        delete command;
        ++args;
      }
      // Must be set before Resume: the resumed script may call HandleGetMessage again, which sets
      // kWaitForMessage, and a later assignment here would wipe out that new wait.
      mWaitState = 1;
      if (Resume(args) != 0) mWaitState = 0;
      // Once the coroutine is no longer yielded, a timeout left over from its wait has nothing to
      // resume.
      if (!IsYielded()) Unschedule();
      return true;
    }
    if (command) {
      command->Call();
      delete command;
    }
    delete message;
    return false;
  }
  // The value travels through a temporary global because the Lua text cannot hold a userdata or a
  // closure; the same text clears the global so it keeps no extra reference.
  if (message) {
    lua_pushstring(mState, "gMessageToQueue");
    PushMessageValue(message);
    lua_settable(mState, LUA_GLOBALSINDEX);
    DoLuaString("table.insert(gMessageQueue,gMessageToQueue); gMessageToQueue=nil;");
  }
  if (command) {
    lua_pushstring(mState, "gMessageCommand");
    command->Push();
    lua_settable(mState, LUA_GLOBALSINDEX);
    delete command;
    DoLuaString("table.insert(gCommandQueue,gMessageCommand); gMessageCommand=nil;");
  }
  return true;
}

bool TWindowScript::HandOffCall() {
  // Only a wait for a message runs the closure it is given; otherwise the call runs at once.
  if (!IsWaitingForMessage()) return TScript::HandOffCall();
  // Slips nil beneath the closure on top of the stack, so the wait returns (nil, closure): the
  // same message-then-command order as in DeliverMessage, though with nil where that passes a
  // kCommandOnly message.
  lua_pushnil(mState);
  lua_insert(mState, -2);
  mWaitState = 1;
  int status = Resume(2);
  if (!IsYielded()) Unschedule();
  return status == 0;
}

// Wakes a waiting script with no values, so its wait ends without a message or command. Does
// nothing if the script is not waiting for a message.
void TWindowScript::ResumeForClose() {
  if (!IsWaitingForMessage()) return;
  mWaitState = 1;
  if (Resume(0) != 0) mWaitState = 0;
  if (!IsYielded()) Unschedule();
}

// The state changes before the base class runs, so a script that starts a new wait during the
// resume keeps its kWaitForMessage.
bool TWindowScript::Animate() {
  // The task resumes a wait that timed out; the coroutine leaves HandleGetMessage.
  if (IsWaitingForMessage()) mWaitState = 1;
  return TScript::Animate();
}

// May be called with no movie. Close comes before the host object is destroyed.
void TWindowScript::StopMovie() {
  if (!mMovie) return;
  mMovie->Close();
  mMovie.reset();
}

// Restores the stack height from before the close, so whatever the close leaves on the stack
// cannot shift values the surrounding code relies on.
void TWindowScript::AbortMovie() {
  if (!mMovie) return;
  int top = lua_gettop(mState);
  StopMovie();
  lua_settop(mState, top);
}

// Moves the top n values from the calling coroutine to mState and returns the state that now holds
// them. They leave L, so a caller that still needs them pushes copies first. When L is mState
// already, nothing moves.
lua_State* TWindowScript::OwnThread(lua_State* L, int n) {
  if (L == mState) return L;
  lua_xmove(L, mState, n);
  return mState;
}

// Searches from the top modal only, so names in windows below it are found only if FindChild
// reaches them from there. Null also covers an empty modal stack.
TWindow* TWindowScript::FindUnderTop(const TString& name) const {
  TModalWindow* top = TopModal();
  return top ? top->FindChild(name, -1) : nullptr;
}

// A copy of the table is pushed because OwnThread may move it off the caller's stack.
int TWindowScript::ScriptPostCreate(lua_State* L) {
  TWindow* current = GetCurrentWindow();
  if (!current || !lua_istable(L, 1)) return 0;
  lua_pushvalue(L, 1);
  TLuaTable table(OwnThread(L, 1));
  TWindowStyle style(&table);
  current->PostCreate(style);
  return 0;
}

// Reports failure in the returned text: asking for "ok" when no such window exists gives
// "ok_is_not_found". With no modal at all the result is an empty string.
int TWindowScript::ScriptGetLabel(lua_State* L) {
  TString name = LuaToString(L, 1);
  if (!TopModal()) {
    lua_pushstring(L, "");
    return 1;
  }
  TWindow* window = FindUnderTop(name);
  TString text;
  if (!window)
    text = name + "_is_not_found";
  else if (window->IsKindOf(TButton::ClassId()))
    text = static_cast<TButton*>(window)->GetLabel();
  else if (!GetLabelText(window, text))
    text = name + "_is_not_a_TText_window_or_TButton";
  LuaPushString(L, text);
  return 1;
}

int TWindowScript::ScriptRegisterHotkey(lua_State* L) {
  TString key = LuaToString(L, 1);
  TString button = LuaToString(L, 2);
  if (key.Length() != 0)
    if (TModalWindow* top = TopModal()) top->RegisterHotKey(key, button);
  return 0;
}

// A name that is not found is ignored without a message, unlike in ScriptGetLabel.
int TWindowScript::ScriptSetLabel(lua_State* L) {
  TString name = LuaToString(L, 1);
  TString text = LuaToString(L, 2);
  TWindow* window = FindUnderTop(name);
  if (!window) return 0;
  if (window->IsKindOf(TButton::ClassId()))
    static_cast<TButton*>(window)->SetLabel(text);
  else
    SetLabelText(window, text);
  return 0;
}

// Underlines the hotkey in a label, using the last character of the key and ignoring case. Key
// "@S" with label "Restart" matches at position 2 and gives "Re<u>s</u>tart", the label's own case
// kept. An empty key or one with no match returns the label unchanged.
TString TagHotKey(const TString& key, const TString& label) {
  if (key.Length() == 0) return label;
  char k = key.CharAt(key.Length() - 1);
  int p = label.FindChar(k, TString::kIgnoreCase);
  if (p < 0) return label;
  return label.Substr(0, p) + "<u>" + label.Substr(p, 1) + "</u>" + label.Substr(p + 1);
}

// Splits the marker from a label: "&Play" gives the label "Play" and the key "@P", a form whose
// last character TagHotKey can use. Without '&' the label is unchanged and the key empty.
void StripKeyFromLabel(const TString& label, TString& stripped, TString& key) {
  stripped = label;
  key = TString();
  int p = label.FindChar('&');
  if (p < 0) return;
  unsigned char c = static_cast<unsigned char>(label.CharAt(p + 1));
  // A zero byte or one above 191 after the marker gives no key, but the '&' is still removed
  // below.
  if (c >= 1 && c <= 191) {
    char raw[2] = {'@', static_cast<char>(c)};
    key = TString(raw, 2);
  }
  stripped.Erase(p, 1);
}

int TWindowScript::ScriptTagHotKey(lua_State* L) {
  LuaPushString(L, TagHotKey(LuaToString(L, 1), LuaToString(L, 2)));
  return 1;
}

// A name that is missing or not an image is ignored. An omitted third argument arrives as 0.
int TWindowScript::ScriptSetBitmap(lua_State* L) {
  TWindow* window = FindUnderTop(LuaToString(L, 1));
  if (window && window->IsKindOf(TImage::ClassId()))
    static_cast<TImage*>(window)->SetTexture(TTexture::Get(LuaToString(L, 2), 0),
                                             static_cast<float>(lua_tonumber(L, 3)));
  return 0;
}

// ResolveAxis works on local copies of position and size, and only the position is applied, so
// this call does not resize the window.
int TWindowScript::ScriptSetPosition(lua_State* L) {
  TWindow* window = FindUnderTop(LuaToString(L, 1));
  if (!window) return 0;
  int x = ToIntArg(L, 2), y = ToIntArg(L, 3);
  int w = window->Width(), h = window->Height();
  window->ResolveAxis(x, w, false, false, false, false);
  window->ResolveAxis(y, h, true, false, false, false);
  window->SetPosition(x, y);
  return 0;
}

// The command is the last argument, taken from the top of the stack. It is moved to the script's
// own thread because it is called later, when the calling coroutine may be gone.
int TWindowScript::ScriptSetCommand(lua_State* L) {
  TWindow* window = FindUnderTop(LuaToString(L, 1));
  if (!window || !window->IsKindOf(TButton::ClassId())) return 0;
  static_cast<TButton*>(window)->SetAction(new TButton::LuaAction(new TLuaFunction(OwnThread(L, 1))));
  return 0;
}

int TWindowScript::ScriptStripKeyFromLabel(lua_State* L) {
  TString stripped, key;
  StripKeyFromLabel(LuaToString(L, 1), stripped, key);
  LuaPushString(L, stripped);
  LuaPushString(L, key);
  return 2;
}

int TWindowScript::ScriptSetWindowName(lua_State* L) {
  if (TWindow* current = GetCurrentWindow()) current->SetName(LuaToString(L, 1));
  return 0;
}

// Takes two tables of four numbers each, the rectangle and the colour; missing entries count as 0.
// Each round pushes one value from each table and pops both, which keeps the stack level.
int TWindowScript::ScriptFillRect(lua_State* L) {
  if (!lua_istable(L, 1) || !lua_istable(L, 2)) return 0;
  int r[4];
  float c[4];
  for (int i = 0; i < 4; ++i) {
    lua_rawgeti(L, 1, i + 1);
    r[i] = ToIntArg(L, -1);
    lua_rawgeti(L, 2, i + 1);
    c[i] = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 2);
  }
  TRect rect(r[0], r[1], r[2], r[3]);
  // Clips to the base window when there is one; otherwise the rectangle is used as given.
  if (TWindowManager* manager = Manager())
    if (TModalWindow* base = manager->GetBaseWindow()) rect = Intersect(rect, base->GetRect());
  TRenderer* renderer = TRenderer::Instance();
  renderer->PushClipRect(rect);
  renderer->FillRect(rect, TColor(c[0], c[1], c[2], c[3]), nullptr);
  renderer->PopClipRect();
  return 0;
}

// Reads the manager's host, so a host set through SetHost also decides the time scripts see. Gives
// 0 without a manager.
int TWindowScript::ScriptGetTimer(lua_State* L) {
  lua_pushnumber(L, Manager() ? Manager()->Host().GetTime() : 0);
  return 1;
}

int TWindowScript::ScriptGetConfig(lua_State* L) {
  LuaPushString(L, GetConfig(LuaToString(L, 1), LuaToString(L, 2)));
  return 1;
}

// Reads a global boolean by name; it does not look at any window, despite the neighbouring
// ScriptEnableWindow.
int TWindowScript::ScriptIsEnabled(lua_State* L) {
  lua_pushboolean(L, GetGlobalBool(LuaToString(L, 1)) ? 1 : 0);
  return 1;
}

int TWindowScript::ScriptDoSelectLayer(lua_State* L) {
  TWindow* current = GetCurrentWindow();
  if (current && current->IsKindOf(TLayeredWindow::ClassId()))
    static_cast<TLayeredWindow*>(current)->SelectLayer(ToIntArg(L, 1));
  return 0;
}

// Searches from the top modal outwards through its parents and changes the first match only. It
// sets or clears kWindowShown, so disabling hides. Returns true if a window was found.
int TWindowScript::ScriptEnableWindow(lua_State* L) {
  TString name = LuaToString(L, 1);
  bool enable = lua_toboolean(L, 2) != 0;
  for (TWindow* level = TopModal(); level; level = level->GetParent()) {
    TWindow* window = level->FindChild(name, -1);
    if (!window) continue;
    if (enable) {
      window->SetFlags(window->GetFlags() | kWindowShown);
    } else {
      window->SetFlags(window->GetFlags() & ~kWindowShown);
      // A button being hidden gets its leave call here, since it may be under the mouse at this
      // moment.
      if (window->IsKindOf(TButton::ClassId())) window->OnMouseLeave();
    }
    if (Manager()) Manager()->Invalidate();
    lua_pushboolean(L, 1);
    return 1;
  }
  lua_pushboolean(L, 0);
  return 1;
}

// The first window with the name decides: if it is no button the answer is false, even if a button
// of that name exists further out.
int TWindowScript::ScriptGetButtonToggleState(lua_State* L) {
  TString name = LuaToString(L, 1);
  for (TWindow* level = TopModal(); level; level = level->GetParent()) {
    TWindow* window = level->FindChild(name, -1);
    if (!window) continue;
    bool on = window->IsKindOf(TButton::ClassId()) && static_cast<TButton*>(window)->IsToggleOn();
    lua_pushboolean(L, on ? 1 : 0);
    return 1;
  }
  lua_pushboolean(L, 0);
  return 1;
}

// Does not stop at the first match: buttons found under this name at outer levels are set as well.
int TWindowScript::ScriptSetButtonToggleState(lua_State* L) {
  TString name = LuaToString(L, 1);
  bool on = lua_toboolean(L, 2) != 0;
  for (TWindow* level = TopModal(); level; level = level->GetParent()) {
    TWindow* window = level->FindChild(name, -1);
    if (window && window->IsKindOf(TButton::ClassId())) static_cast<TButton*>(window)->SetToggleState(on);
  }
  return 0;
}

int TWindowScript::ScriptPopWindow(lua_State*) {
  PopWindow();
  return 0;
}

// A name that is not found passes null to SetFocus.
int TWindowScript::ScriptRealSetFocus(lua_State* L) {
  TWindow* current = GetCurrentWindow();
  TWindow* window = current ? current->FindChild(LuaToString(L, 1), -1) : nullptr;
  if (Manager()) Manager()->SetFocus(window);
  return 0;
}

int TWindowScript::ScriptStringToClipboard(lua_State* L) {
  TPlatform* platform = GetPlatform();
  lua_pushboolean(L, platform && platform->SetClipboardText(LuaToString(L, 1)) ? 1 : 0);
  return 1;
}

int TWindowScript::ScriptUpdateWindow(lua_State*) {
  if (Manager()) Manager()->Invalidate();
  return 0;
}

// Returns the new window's id string, the same kind of id that ScriptCreateCloseMessage puts in
// its message.
int TWindowScript::ScriptPushModal(lua_State* L) {
  TWindowManager* manager = Manager();
  if (!manager) return 0;
  auto* modal = new TModalWindow();
  modal->SetName(LuaToString(L, 1));
  manager->PushModal(modal);
  LuaPushString(L, modal->GetIdString());
  return 1;
}

// Empties the top modal but leaves it on the stack, ready to be filled again. Its tasks go before
// its children, so no task is left to act on a deleted child.
int TWindowScript::ScriptClearModalChildren(lua_State*) {
  if (TModalWindow* top = TopModal()) {
    top->RemoveAllTasks();
    top->DeleteChildren();
    top->SetSize(0, 0);
    top->SetPosition(0, 0);
  }
  return 0;
}

// Counts the top modal and its chain of parents, so the result is 0 with no modal and 1 for a
// modal without a parent.
int TWindowScript::ScriptGetWindowDepth(lua_State* L) {
  int depth = 0;
  for (TWindow* w = TopModal(); w; w = w->GetParent()) ++depth;
  lua_pushnumber(L, depth);
  return 1;
}

int TWindowScript::ScriptDoPopModal(lua_State* L) {
  if (Manager()) Manager()->DoPopModal(LuaToString(L, 1));
  return 0;
}

// Suspends the calling coroutine until something resumes it; the values given to that resume
// become this call's results in Lua. A single argument schedules a timeout, and any other count
// cancels an earlier one. lua_yield must be the return expression, as Lua requires.
int TWindowScript::ScriptHandleGetMessage(lua_State* L) {
  if (lua_gettop(L) == 1)
    Schedule(ToIntArg(L, 1), true, true, false);
  else
    Unschedule();
  mWaitState = kWaitForMessage;
  lua_pushstring(L, "gYieldResult");
  lua_gettable(L, LUA_GLOBALSINDEX);
  return lua_yield(L, 1);
}

// Creates nothing if the argument is no table or its typename is unknown.
int TWindowScript::ScriptGenericCreate(lua_State* L) {
  if (!lua_istable(L, 1)) return 0;
  lua_settop(L, 1);
  // The window is made from the table on top of this script's own thread.
  lua_pushvalue(L, 1);
  lua_State* own = OwnThread(L, 1);
  // On the script's own thread nothing was moved, so the extra copy is dropped and the table is on
  // top in both cases.
  if (own == L) lua_settop(L, 1);
  int top = lua_gettop(own);
  lua_pushvalue(own, -1);
  TLuaTable table(own);
  TWindowStyle style(&table);
  TString type = style.GetString("typename", "");
  TWindowCreator creator = FindWindowType(type);
  TWindow* window = creator ? creator() : nullptr;
  // A window that CreateWindow did not attach has no owner, so it is deleted here.
  if (window && !CreateWindow(window)) delete window;
  // Removes the moved table and all above it from the script's thread. When the threads are the
  // same, Lua clears the stack as the function returns.
  if (own != L) lua_settop(own, top - 1);
  return 0;
}

int TWindowScript::ScriptCreateNamedMessage(lua_State* L) {
  PushMessage(L, new TMessage(ToIntArg(L, 1), LuaToString(L, 2), nullptr));
  return 1;
}

// The message names the window that is current now, not the one current when it is delivered. With
// no current window the text is empty.
int TWindowScript::ScriptCreateCloseMessage(lua_State* L) {
  TWindow* current = GetCurrentWindow();
  PushMessage(L, new TMessage(kCloseWindow, current ? current->GetIdString() : TString(), nullptr));
  return 1;
}

// Posts the last argument. A copy of the value is wrapped, so the script may go on holding its
// message while the manager receives the wrapper. For toParent the target is fixed here, from the
// top modal at the time of posting.
bool TWindowScript::PostScriptMessage(lua_State* L, bool toParent) {
  if (lua_gettop(L) < 1 || !ToMessage(L, -1)) {
    Log("PostMessage: the argument is not a message");
    return false;
  }
  TWindowManager* manager = Manager();
  if (!manager) return false;
  lua_pushvalue(L, -1);
  auto* wrapper = new TLuaMessageWrapper(OwnThread(L, 1));
  if (toParent) wrapper->SetTarget(TopModal() ? TopModal()->GetParent() : nullptr);
  manager->PostMessage(wrapper);
  return true;
}

int TWindowScript::ScriptPostMessage(lua_State* L) {
  PostScriptMessage(L, false);
  return 0;
}

int TWindowScript::ScriptPostMessageToParent(lua_State* L) {
  PostScriptMessage(L, true);
  return 0;
}

// A leading '#' marks literal text: "#Play" returns "Play" without a lookup. Otherwise the label
// is looked up with arguments 2 to 6 passed along, or returned as it is when there is no string
// table.
int TWindowScript::ScriptGetString(lua_State* L) {
  TString label = LuaToString(L, 1);
  if (label.CharAt(0) == '#') {
    LuaPushString(L, label.Substr(1));
    return 1;
  }
  TPlatform* platform = GetPlatform();
  TStringTable* table = platform ? platform->GetStringTable() : nullptr;
  if (!table) {
    LuaPushString(L, label);
    return 1;
  }
  LuaPushString(L, table->GetString(label, LuaToString(L, 2), LuaToString(L, 3), LuaToString(L, 4),
                                    LuaToString(L, 5), LuaToString(L, 6)));
  return 1;
}

// An empty path returns false before StopMovie, so a running movie goes on. Any other path ends
// the current movie first, even if the new one then fails to start; a failed host is dropped at
// once.
int TWindowScript::ScriptStartMovie(lua_State* L) {
  TString path = LuaToString(L, 1);
  if (path.Length() == 0) {
    lua_pushboolean(L, 0);
    return 1;
  }
  StopMovie();
  mMovie = std::make_unique<TFlashHost>(path);
  bool started = mMovie->Start(false, lua_toboolean(L, 2) != 0, lua_toboolean(L, 3) != 0);
  if (!started) mMovie.reset();
  lua_pushboolean(L, started ? 1 : 0);
  return 1;
}

int TWindowScript::ScriptIsMoviePlaying(lua_State* L) {
  lua_pushboolean(L, mMovie && mMovie->IsPlaying() ? 1 : 0);
  return 1;
}

int TWindowScript::ScriptStopMovie(lua_State*) {
  StopMovie();
  return 0;
}

// False can also mean that there is no such window or that it is not an image.
int TWindowScript::ScriptImageLoaded(lua_State* L) {
  TWindow* window = FindUnderTop(LuaToString(L, 1));
  bool loaded = window && window->IsKindOf(TImage::ClassId()) && static_cast<TImage*>(window)->GetTexture();
  lua_pushboolean(L, loaded ? 1 : 0);
  return 1;
}

// Looks under the current window and refuses, with a log line, if the target holds a modal window
// or one still on the creation stack. Deleting those would leave the manager's modal stack or
// mWindows with dangling pointers.
int TWindowScript::ScriptDestroyWindow(lua_State* L) {
  TString name = LuaToString(L, 1);
  TWindow* current = GetCurrentWindow();
  TWindow* window = current ? current->FindChild(name, -1) : nullptr;
  if (!window || !window->GetParent()) return 0;
  bool onStack = false;
  for (TWindow* entry : mWindows)
    if (entry && entry->IsInside(window)) onStack = true;
  bool holdsModal = window->HasFlag(kWindowModal);
  if (TWindowManager* manager = Manager())
    for (TModalWindow* modal : manager->GetModalStack())
      if (modal->IsInside(window)) holdsModal = true;
  if (holdsModal || onStack) {
    Log("DestroyWindow: '%s' is %s; not destroyed", name.CStr(),
        holdsModal ? "a modal window (close it with DoPopModal)" : "a window being built");
    return 0;
  }
  // Detached first, so the parent no longer refers to it. Deletion is then left to the manager,
  // because this script call may have come from a handler inside that very window.
  window->GetParent()->RemoveChild(window);
  if (TWindowManager* manager = Manager())
    manager->DeleteLater(window);
  else
    delete window;
  return 0;
}

int TWindowScript::ScriptDoFitToChildren(lua_State*) {
  if (TWindow* current = GetCurrentWindow()) current->FitToChildren();
  return 0;
}

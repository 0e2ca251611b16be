// The window system's script: the one state in which window scripts, navigation texts and the
// built-in screen-definition chunk run. It keeps the current-window stack, the window types, the
// wait state of its coroutine and the movie player, and gives scripts the window functions and the
// message object.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/script/script.h"
#include "core/ui/message.h"
#include "core/ui/window.h"

class TFlashHost;
class TWindowManager;

inline constexpr char kMessageMetatable[] = "qvMessageMetatable";
inline constexpr int kWaitForMessage = 3;

// Pushes a new message object that owns the message.
void PushMessage(lua_State* state, TMessage* message);
// The message carried by the value at index when it is a message object, else null.
TMessage* ToMessage(lua_State* state, int index);

// A message posted from a script: it keeps the script's own message object alive in the registry
// and copies its kind, text and target.
class TLuaMessageWrapper : public TMessage {
 public:
  // Takes the message object on top of the stack (popped).
  explicit TLuaMessageWrapper(lua_State* state);
  ~TLuaMessageWrapper() override = default;

  static TWindowClassId ClassId();
  TString GetClassName() const override { return "TLuaMessageWrapper"; }
  bool IsKindOf(TWindowClassId id) const override { return id == ClassId() || TMessage::IsKindOf(id); }
  TMessage* GetDelivered() override { return mScriptMessage; }

  // Pushes the script object; answers the message it carries.
  TMessage* GetScriptMessage() const;

 private:
  TLuaObjectWrapper mAnchor;
  TMessage* mScriptMessage;
};

class TWindowScript : public TScript {
 public:
  TWindowScript();
  ~TWindowScript() override;

  void PushWindow(TWindow* window) { mWindows.push_back(window); }
  void PopWindow() {
    if (mWindows.size() > 1) mWindows.pop_back();
  }
  void ResetWindowStack(TWindow* window) {
    mWindows.clear();
    mWindows.push_back(window);
  }
  TWindow* GetCurrentWindow() const { return mWindows.empty() ? nullptr : mWindows.back(); }
  const std::vector<TWindow*>& GetWindowStack() const { return mWindows; }
  // Clears stack entries that lie inside the window.
  void ForgetWindow(TWindow* window);

  void AddWindowType(const TString& name, TWindowCreator creator);
  TWindowCreator FindWindowType(const TString& name) const;
  // Attaches the window to the current window, runs its Init over the table on top of the stack
  // and makes it current.
  bool CreateWindow(TWindow* window);

  // 3 while the coroutine waits in HandleGetMessage; back to 1 when it is resumed from there.
  int GetWaitState() const { return mWaitState; }
  bool IsWaitingForMessage() const { return IsYielded() && mWaitState == kWaitForMessage; }
  // Takes ownership of both (either may be null). True when the waiting coroutine got them or they
  // were queued; false when a waiting coroutine was busy with something else.
  bool DeliverMessage(TMessage* message, TLuaFunction* command);
  bool HandOffCall() override;
  bool Animate() override;
  // A close request resumes the coroutine only while it waits for a message.
  void ResumeForClose();

  bool SetLocalizeLabels(bool on) {
    bool previous = mLocalizeLabels != 0;
    mLocalizeLabels = on ? 1 : 0;
    return previous;
  }
  bool GetLocalizeLabels() const { return mLocalizeLabels != 0; }

  void StopMovie();
  void AbortMovie();

  // Runs the built-in screen-definition chunk.
  void RunScreenInit();

  // Script functions (each reads its own arguments).
  int ScriptPostCreate(lua_State* L);
  int ScriptGetLabel(lua_State* L);
  int ScriptRegisterHotkey(lua_State* L);
  int ScriptSetLabel(lua_State* L);
  int ScriptTagHotKey(lua_State* L);
  int ScriptSetBitmap(lua_State* L);
  int ScriptSetPosition(lua_State* L);
  int ScriptSetCommand(lua_State* L);
  int ScriptStripKeyFromLabel(lua_State* L);
  int ScriptSetWindowName(lua_State* L);
  int ScriptFillRect(lua_State* L);
  int ScriptGetTimer(lua_State* L);
  int ScriptGetConfig(lua_State* L);
  int ScriptIsEnabled(lua_State* L);
  int ScriptDoSelectLayer(lua_State* L);
  int ScriptEnableWindow(lua_State* L);
  int ScriptGetButtonToggleState(lua_State* L);
  int ScriptSetButtonToggleState(lua_State* L);
  int ScriptPopWindow(lua_State* L);
  int ScriptRealSetFocus(lua_State* L);
  int ScriptStringToClipboard(lua_State* L);
  int ScriptUpdateWindow(lua_State* L);
  int ScriptPushModal(lua_State* L);
  int ScriptClearModalChildren(lua_State* L);
  int ScriptGetWindowDepth(lua_State* L);
  int ScriptDoPopModal(lua_State* L);
  int ScriptHandleGetMessage(lua_State* L);
  int ScriptGenericCreate(lua_State* L);
  int ScriptCreateNamedMessage(lua_State* L);
  int ScriptCreateCloseMessage(lua_State* L);
  int ScriptPostMessage(lua_State* L);
  int ScriptPostMessageToParent(lua_State* L);
  int ScriptGetString(lua_State* L);
  int ScriptStartMovie(lua_State* L);
  int ScriptIsMoviePlaying(lua_State* L);
  int ScriptStopMovie(lua_State* L);
  int ScriptImageLoaded(lua_State* L);
  int ScriptDestroyWindow(lua_State* L);
  int ScriptDoFitToChildren(lua_State* L);

 private:
  // A command runs on a coroutine of its own (RunCommand in the screen library): the values a
  // window keeps (its style's table and functions, a command, a posted message) live on this
  // script's own thread, which outlives the command. Moves the top n values of L there when L is
  // another thread; answers the thread that holds them.
  lua_State* OwnThread(lua_State* L, int n);
  // Under the top modal (the modal itself first); null without one.
  TWindow* FindUnderTop(const TString& name) const;
  bool PostScriptMessage(lua_State* L, bool toParent);
  // Pushes the script value of a message: the posted object of a wrapper, else a new object.
  void PushMessageValue(TMessage* message);

  std::vector<TWindow*> mWindows;
  std::map<TString, TWindowCreator> mTypes;
  int mWaitState = 1;
  uint8_t mLocalizeLabels = 0;
  std::unique_ptr<TFlashHost> mMovie;
};

// "StripKeyFromLabel" and "TagHotKey" as plain functions.
void StripKeyFromLabel(const TString& label, TString& stripped, TString& key);
TString TagHotKey(const TString& key, const TString& label);

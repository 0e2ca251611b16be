// The script host: a state with the libraries and host globals, script texts and files, protected
// calls with _ALERT as the message handler, and a function run as the state's coroutine, resumed
// on each pass of the task list the script sits in.
#pragma once

#include <initializer_list>
#include <vector>

#include "core/platform/tasks.h"
#include "core/platform/tstring.h"
#include "core/render/color.h"
#include "core/script/lua/lfapi.h"
#include "core/script/luawrapper.h"

// By the type of the top value (popped): nil false, a boolean its value, a number true unless 0;
// a string or another type logs and gives false.
bool PopBool(lua_State* state);

// Owns a thread of a state, anchored in the registry while it lives.
class TLuaThread {
 public:
  explicit TLuaThread(lua_State* state);
  virtual ~TLuaThread();
  TLuaThread(const TLuaThread&) = delete;
  TLuaThread& operator=(const TLuaThread&) = delete;

  lua_State* GetState() const { return mThread; }

 private:
  TLuaObjectWrapper* mAnchor;
  lua_State* mThread;
};

// One value handed to a script function by `TScript::CallGlobal`: nil, a boolean, a number, a text, or a
// list of texts (a table 1..n). Data always travels this way, never pasted into script text.
class TScriptArg {
 public:
  TScriptArg() = default;  // nil
  TScriptArg(bool value) : mKind(Kind::kBool), mNumber(value ? 1 : 0) {}
  TScriptArg(int value) : mKind(Kind::kNumber), mNumber(value) {}
  TScriptArg(double value) : mKind(Kind::kNumber), mNumber(value) {}
  TScriptArg(const char* text) : mKind(Kind::kText), mText(text) {}
  TScriptArg(const TString& text) : mKind(Kind::kText), mText(text) {}
  TScriptArg(std::vector<TString> list) : mKind(Kind::kList), mList(std::move(list)) {}

  void Push(lua_State* state) const;

 private:
  enum class Kind { kNil, kBool, kNumber, kText, kList };
  Kind mKind = Kind::kNil;
  double mNumber = 0;
  TString mText;
  std::vector<TString> mList;
};

class TScript : public TAnimTask {
 public:
  // With a null state the script opens its own (a root script) and sets _SCRIPT.
  explicit TScript(lua_State* state = nullptr);
  ~TScript() override;
  TScript(const TScript&) = delete;
  TScript& operator=(const TScript&) = delete;

  // A script on a new thread of this state; the caller owns it.
  TScript* NewThread();

  lua_State* GetState() const { return mState; }

  void DoLuaString(const TString& text, int length = -1, int results = 0);
  // Calls the global function name with the values, like DoLuaString runs a text: while the coroutine
  // waits the call is handed to it (at most six values then), and errors are logged and alerted. False
  // when the global is not a function or the call failed.
  bool CallGlobal(const char* name, std::initializer_list<TScriptArg> args = {});
  bool RunScript(const TString& path);
  // Calls the function below the args arguments on top; 0 or the protected call's status.
  int RunFunction(int args, int results);
  int Resume(int args);
  bool IsYielded() const;
  bool Animate() override;
  // Offered a closure (on top) while the coroutine waits; true when it took the call.
  virtual bool HandOffCall();

  TString GetGlobalString(const char* name);
  void SetGlobalString(const char* name, const TString& text);
  void SetGlobalNumber(const char* name, double value);
  void SetGlobalBool(const char* name, bool value);
  double GetGlobalNumber(const char* name);
  // The global's number through ScriptInt (luawrapper.h): held to [low, high].
  int GetGlobalInt(const char* name, int low, int high);
  // A new table wrapper (the caller deletes it), or null when the global is not a table.
  TLuaTable* GetGlobalTable(const char* name);

  // Stack routines: convert the top value and pop it.
  TString PopString() { return PopString(mState); }
  double PopNumber() { return PopNumber(mState); }
  bool PopBool() { return ::PopBool(mState); }
  TColor PopColor() { return PopColor(mState); }
  static TString PopString(lua_State* state);
  static double PopNumber(lua_State* state);
  // Elements 1 to 4 of the table on top; a value that is not a table gives def.
  static TColor PopColor(lua_State* state, const TColor& def = TColor());

  static void SetSearchPath(const TString& path);
  static TString GetSearchPath();

  // Hands the wrapper to the root script, which deletes it before its next call or resume.
  void ReleaseLater(TLuaObjectWrapper* wrapper);
  void AddPendingRelease(TLuaObjectWrapper* wrapper);

 protected:
  void OpenLibraries();
  void DeletePendingReleases();

  lua_State* mState;
  TLuaThread* mThread = nullptr;
  std::vector<TLuaObjectWrapper*> mPendingReleases;

 private:
  int CallFunction(int args, int results, bool* resumed);
  void RestoreTop(int top, bool wasYielded, bool resumed);
  // Logs a failed call (error value on top; left there) and hands the message to LuaErrorMessage.
  void ReportError(const char* verb, const TString& what);
  // The root script named by _SCRIPT of the state, or null.
  TScript* RootScript();
};

// The script host: a state with the libraries and host globals, script texts and files, protected
// calls with _ALERT as the message handler, and a function run as the state's coroutine, resumed
// on each pass of the task list the script sits in.
#pragma once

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
  double GetGlobalNumber(const char* name);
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
  // The root script named by _SCRIPT of the state, or null.
  TScript* RootScript();
};

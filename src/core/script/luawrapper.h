// Native holders of script values: one registry entry per wrapper, keyed by the wrapper's address.
#pragma once

#include "core/platform/tstring.h"
#include "core/render/color.h"
#include "core/script/lua/lfapi.h"

// Holds one script value in the registry of its state. Not copyable.
class TLuaObjectWrapper {
 public:
  // Takes the value on top of the stack (popped).
  explicit TLuaObjectWrapper(lua_State* state);
  virtual ~TLuaObjectWrapper();
  TLuaObjectWrapper(const TLuaObjectWrapper&) = delete;
  TLuaObjectWrapper& operator=(const TLuaObjectWrapper&) = delete;

  void Push() const;
  // The value's string form (empty when it has none); the stack is kept.
  TString GetString() const;
  lua_State* GetState() const { return mState; }

 protected:
  lua_State* mState;
};

class TLuaFunction : public TLuaObjectWrapper {
 public:
  explicit TLuaFunction(lua_State* state) : TLuaObjectWrapper(state) {}
  // Calls the held function without arguments under a protected call with _ALERT as the message
  // handler; nothing when the value is not a function. The stack is kept.
  void Call() const;
};

class TLuaTable : public TLuaObjectWrapper {
 public:
  explicit TLuaTable(lua_State* state) : TLuaObjectWrapper(state) {}

  // Push t[name] / t[i] and answer true when it is not nil; a nil is popped.
  bool PushField(const char* name) const;
  bool PushIndex(int i) const;

  TString GetString(const char* name, const TString& def) const;
  TString GetStringAt(int i, const TString& def) const;
  double GetNumber(const char* name, double def) const;
  double GetNumberAt(int i, double def) const;
  // A new table wrapper (the caller deletes it), or null when the value is not a table.
  TLuaTable* GetTable(const char* name) const;
  TLuaTable* GetTableAt(int i) const;
  // Elements 1 to 4 of the table at i, each defaulting to the component of def.
  TColor GetColorAt(int i, const TColor& def) const;
  // The next value (a new wrapper, the caller deletes it) after the key held by key, which is
  // replaced by the new key; null at the end. Start with a null key.
  TLuaObjectWrapper* GetNext(TLuaObjectWrapper*& key) const;

  using TLuaObjectWrapper::GetString;
};

// Restores the stack top it saw when made.
class TLuaStackGuard {
 public:
  explicit TLuaStackGuard(lua_State* state) : mState(state), mTop(lua_gettop(state)) {}
  ~TLuaStackGuard() { lua_settop(mState, mTop); }
  TLuaStackGuard(const TLuaStackGuard&) = delete;
  TLuaStackGuard& operator=(const TLuaStackGuard&) = delete;

 private:
  lua_State* mState;
  int mTop;
};

// A script number as an int, never cast unchecked: truncated as the interpreter's own counts
// are (NaN and infinities as 0, past the int range its nearest end), then held to [low, high].
// Every script number that becomes an int in C++ is read this way.
int ScriptInt(double value, int low, int high);

void LuaPushString(lua_State* state, const TString& text);
// Empty for a value without a string form.
TString LuaToString(lua_State* state, int index);
// The text _ALERT and the host log for an error value: its string form, or
// "(error object is a <type> value)".
TString LuaErrorText(lua_State* state, int index);

/*
 * Runs script texts, files and global functions in a Lua state and drives a function they return
 * as a coroutine. The calls meet in CallFunction, which puts _ALERT below the function as message
 * handler and, while a coroutine waits, first packs the call into a closure that HandOffCall may
 * take. Callers save the stack top and the yielded state beforehand, and RestoreTop uses both to
 * clean up. A root script owns the state, while scripts from NewThread share its globals and find
 * the root through _SCRIPT. Wrappers queued for release are deleted by the root before its next
 * call or resume.
 */
#include "core/script/script.h"

#include <algorithm>
#include <memory>

#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/script/lua/lfauxlib.h"
#include "core/script/lua/lflualib.h"
#include "core/script/scriptbind.h"
#include "core/script/scriptcode.h"

namespace {

// One path serves all scripts of the process. Being a function static, it is built on first use,
// so code running during static initialization can call this too.
TString& SearchPath() {
  static TString path("assets/?;?;../?;../../?");
  return path;
}

// GetClosure passes on this many values.
constexpr size_t kMaxHandedValues = 6;
// The inner function keeps the outer call's arg table as an upvalue, so the closure needs no
// arguments when it runs later. The number of arg entries spelled out here must match
// kMaxHandedValues.
const char kGetClosureText[] =
    "function GetClosure( f, ... ) return function() return f( arg[1], arg[2], arg[3], arg[4], arg[5], "
    "arg[6] ); end; end";

// Text dumps of tables for DebugOut.
const char kDumpTableChunk[] = R"lua(
function _Internal_DumpEntry(key, value, indent)
  local pad = string.rep(" ", indent)
  if type(value) == "table" then
    _accumulated_table_data = _accumulated_table_data .. pad .. tostring(key) .. " -> {\n"
    _Internal_DumpTable(value, indent + 2)
    _accumulated_table_data = _accumulated_table_data .. pad .. "}\n"
  else
    _accumulated_table_data = _accumulated_table_data .. pad .. tostring(key) .. " -> " .. tostring(value) .. "\n"
  end
end

function _Internal_DumpTable(t, indent)
  if indent > 10 then
    _accumulated_table_data = _accumulated_table_data .. string.rep(" ", indent) .. "...\n"
    return
  end
  table.foreach(t, function(key, value) _Internal_DumpEntry(key, value, indent) end)
end

function DumpTable(t)
  _accumulated_table_data = ""
  _Internal_DumpTable(t, 2)
  DebugOut("Dump Table: \n" .. _accumulated_table_data)
  _accumulated_table_data = ""
end
)lua";

// As a message handler this returns nothing, so the failed call's error value becomes nil.
// ReportError skips a value that is not a string, and the error is not reported twice.
int Alert(lua_State* state) {
  Log("Lua error: %s", LuaErrorText(state, 1).CStr());
  return 0;
}

void DiscardText(const TString& text) { (void)text; }

int DebugOutThunk(lua_State* state) {
  auto* binding = luabind::Upvalue<TLuaFunctionBinding<TLuaStringFunction>>(state);
  return LuaCallStringFunction(binding->function, state, 1);
}

// Returns the elements of the table in argument 1 as separate results: {5, 7} gives 5 and 7. The
// stack is grown first because the count comes from the script.
int ToParams(lua_State* state) {
  int n = LuaFastGetN(state, 1);
  luaL_checkstack(state, n, "too many results to unpack");
  for (int i = 1; i <= n; i++) lua_rawgeti(state, 1, i);
  return n;
}

void PushGlobal(lua_State* state, const char* name) {
  lua_pushstring(state, name);
  lua_gettable(state, LUA_GLOBALSINDEX);
}

}  // namespace

int LuaCallStringFunction(TLuaStringFunction function, lua_State* state, int first) {
  function(LuaToString(state, first));
  return 0;
}

// lua_newthread leaves the thread on the parent's stack, and the wrapper pops it into the parent's
// registry. That reference keeps the collector from freeing the thread while mThread is in use.
TLuaThread::TLuaThread(lua_State* state) : mAnchor(nullptr), mThread(lua_newthread(state)) {
  mAnchor = new TLuaObjectWrapper(state);
}

TLuaThread::~TLuaThread() { delete mAnchor; }

TScript::TScript(lua_State* state) : mState(state) {
  Unschedule();
  // Only a root script sets _SCRIPT; a thread script arrives with a state and must not replace the
  // root's entry.
  if (mState == nullptr) {
    mState = lua_open();
    lua_pushliteral(mState, "_SCRIPT");
    lua_pushlightuserdata(mState, this);
    lua_settable(mState, LUA_GLOBALSINDEX);
  }
  OpenLibraries();
}

TScript::~TScript() {
  // Deleting a wrapper writes to the registry, so it has to happen before lua_close.
  DeletePendingReleases();
  if (mThread != nullptr) {
    TScript* root = RootScript();
    // The root's queue may hold wrappers that refer to this thread's state, so it is emptied
    // before the thread loses its anchor.
    if (root != nullptr && root != this) root->DeletePendingReleases();
    delete mThread;
  } else {
    lua_close(mState);
  }
}

void TScript::OpenLibraries() {
  luaopen_base(mState);
  luaopen_string(mState);
  luaopen_table(mState);
  lua_register(mState, "_ALERT", Alert);
  luabind::SetGlobalClosure(mState, "DebugOut", TLuaFunctionBinding<TLuaStringFunction>{&DiscardText},
                            &DebugOutThunk);
  lua_register(mState, "toparams", ToParams);
  int top = lua_gettop(mState);
  lua_dobuffer(mState, kDumpTableChunk, sizeof(kDumpTableChunk) - 1, "DumpTable");
  // Drops whatever the chunk, or its failure, left on the stack.
  lua_settop(mState, top);
}

TScript* TScript::NewThread() {
  auto* thread = new TLuaThread(mState);
  auto* script = new TScript(thread->GetState());
  // A set mThread marks the state as borrowed: the destructor then deletes the thread instead of
  // closing the state.
  script->mThread = thread;
  return script;
}

TScript* TScript::RootScript() {
  lua_pushliteral(mState, "_SCRIPT");
  // The raw read bypasses metamethods on the globals table. A value that is not a userdata comes
  // back as null, which callers check.
  lua_rawget(mState, LUA_GLOBALSINDEX);
  auto* root = static_cast<TScript*>(lua_touserdata(mState, -1));
  lua_pop(mState, 1);
  return root;
}

void TScript::DeletePendingReleases() {
  std::vector<TLuaObjectWrapper*> pending;
  // The list is emptied before the deletions, so a wrapper queued meanwhile waits for the next
  // round instead of disturbing the loop.
  pending.swap(mPendingReleases);
  for (TLuaObjectWrapper* wrapper : pending) delete wrapper;
}

void TScript::ReleaseLater(TLuaObjectWrapper* wrapper) {
  TScript* root = RootScript();
  (root != nullptr ? root : this)->AddPendingRelease(wrapper);
}

void TScript::AddPendingRelease(TLuaObjectWrapper* wrapper) { mPendingReleases.push_back(wrapper); }

void TScript::SetSearchPath(const TString& path) { SearchPath() = path; }

TString TScript::GetSearchPath() { return SearchPath(); }

bool TScript::IsYielded() const { return LuaIsYielded(mState) != 0; }

// The default declines the call and pops the closure. CallFunction keeps its own reference, pushes
// the closure again and runs it directly.
bool TScript::HandOffCall() {
  lua_pop(mState, 1);
  return false;
}

int TScript::RunFunction(int args, int results) {
  bool resumed = false;
  return CallFunction(args, results, &resumed);
}

// Returns 0 with the results on the stack, or the failed call's status with the error value on
// top. *resumed is set when the call was handed off or its result was started as a coroutine,
// which tells RestoreTop that a saved top may no longer apply.
int TScript::CallFunction(int args, int results, bool* resumed) {
  DeletePendingReleases();
  if (IsYielded() && results <= 1) {
    // The waiting coroutine owns this thread: the call becomes a closure that it may run.
    int function = lua_gettop(mState) - args;
    PushGlobal(mState, "GetClosure");
    if (lua_isnil(mState, -1)) {
      lua_pop(mState, 1);
      lua_dostring(mState, kGetClosureText);
      PushGlobal(mState, "GetClosure");
    }
    // With f, a, b at 1 to 3 and args = 2, function is 1. The two inserts give _ALERT, GetClosure,
    // f, a, b, so the call passes args + 1 = 3 values and its handler sits at 1.
    lua_insert(mState, function);
    PushGlobal(mState, "_ALERT");
    lua_insert(mState, function);
    int status = lua_pcall(mState, args + 1, 1, function);
    lua_remove(mState, function);
    if (status != 0) return status;
    // The constructor pops the closure into the registry, so it survives whatever HandOffCall does
    // with the pushed copy.
    TLuaObjectWrapper anchor(mState);
    anchor.Push();
    if (HandOffCall()) {
      *resumed = true;
      return 0;
    }
    anchor.Push();
    // The closure already carries the arguments.
    args = 0;
  }

  int function = lua_gettop(mState) - args;
  PushGlobal(mState, "_ALERT");
  // The handler has to sit below the function, as lua_pcall removes the function and its
  // arguments. With top 5 and args 2 the handler lands at 3 and the function moves to 4; removing
  // 3 afterwards slides the results down.
  lua_insert(mState, function);
  int status = lua_pcall(mState, args, results, function);
  lua_remove(mState, function);
  if (status != 0) {
    if (results > 1) Log("TScript::RunFunction failure. Too many return results? (%d, FAILURE CODE %d)", results, status);
    return status;
  }

  // Only a call asking for exactly one result can start a coroutine, and never while another one
  // waits on this state.
  if (!IsYielded() && results == 1 && lua_isfunction(mState, -1)) {
    // The function becomes the state's coroutine, resumed on each pass of the task list.
    if (mNextRun == -1) Schedule(0, true, true, false);
    *resumed = true;
    int resumeStatus = lua_resume(mState, 0);
    if (resumeStatus != 0) {
      // The error value takes the place of the function as the call's result.
      Log("lua_resume error: %s", LuaErrorText(mState, -1).CStr());
      Unschedule();
    } else if (!IsYielded()) {
      Unschedule();
    }
  }
  // An error inside the freshly started coroutine is logged above but not returned, since the call
  // that produced the function succeeded.
  return 0;
}

// Chooses the cleanup by what the call did to the stack. When a waiting coroutine took the call
// and then ended, no branch applies: top was measured in that coroutine's frame and means nothing
// any more.
void TScript::RestoreTop(int top, bool wasYielded, bool resumed) {
  if (!resumed) {
    lua_settop(mState, top);
  } else if (IsYielded()) {
    // The stack now shows the waiting coroutine's values; the caller's lie below them.
    lua_settop(mState, 0);
  } else if (!wasYielded) {
    lua_settop(mState, top);
  }
}

void TScript::DoLuaString(const TString& text, int length, int results) {
  SetLuaPath(mState, GetSearchPath());
  // A negative or too large length means the whole text: for 10 characters both -1 and 50 become
  // 10.
  if (length < 0 || length > text.Length()) length = text.Length();
  int top = lua_gettop(mState);
  bool wasYielded = IsYielded();
  bool resumed = false;
  const char* verb = "parsing";
  int status = luaL_loadbuffer(mState, text.CStr(), static_cast<size_t>(length), text.CStr());
  if (status == 0) {
    verb = "running";
    // One result is requested even if the caller wants none, so that a returned function is
    // noticed and run as the coroutine. RestoreTop then drops it.
    status = CallFunction(0, results == 0 ? 1 : results, &resumed);
  }
  if (status == 0) {
    if (results == 0) RestoreTop(top, wasYielded, resumed);
    return;
  }
  ReportError(verb, text);
}

void TScript::ReportError(const char* verb, const TString& what) {
  if (!lua_isstring(mState, -1)) return;
  TString message = TString::Format("Lua Error: %s\n\twhen %s", LuaToString(mState, -1).CStr(), verb);
  Log("DoLuaString %s %s", message.CStr(), what.CStr());
  int errorTop = lua_gettop(mState);
  // _ALERT lands at errorTop + 1 and serves as handler for the call of LuaErrorMessage, which
  // scripts may leave undefined.
  PushGlobal(mState, "_ALERT");
  PushGlobal(mState, "LuaErrorMessage");
  if (!lua_isnil(mState, -1)) {
    LuaPushString(mState, message);
    lua_pcall(mState, 1, 0, errorTop + 1);
  }
  // Takes away the handler and any leftovers, so the original error value is on top again.
  lua_settop(mState, errorTop);
}

void TScriptArg::Push(lua_State* state) const {
  switch (mKind) {
    case Kind::kNil:
      lua_pushnil(state);
      break;
    case Kind::kBool:
      lua_pushboolean(state, mNumber != 0);
      break;
    case Kind::kNumber:
      lua_pushnumber(state, mNumber);
      break;
    case Kind::kText:
      LuaPushString(state, mText);
      break;
    case Kind::kList:
      lua_newtable(state);
      for (size_t i = 0; i < mList.size(); i++) {
        // Lua lists start at 1: the texts "a", "b" become t[1] and t[2]. With key and value
        // pushed, the table is at -3.
        lua_pushnumber(state, static_cast<double>(i + 1));
        LuaPushString(state, mList[i]);
        lua_settable(state, -3);
      }
      break;
  }
}

bool TScript::CallGlobal(const char* name, std::initializer_list<TScriptArg> args) {
  int top = lua_gettop(mState);
  PushGlobal(mState, name);
  if (!lua_isfunction(mState, -1)) {
    lua_settop(mState, top);
    Log("TScript::CallGlobal: %s is not a function", name);
    return false;
  }
  bool wasYielded = IsYielded();
  // While a coroutine waits, the call travels through GetClosure, which would silently drop a
  // seventh value, so the call is refused instead.
  if (wasYielded && args.size() > kMaxHandedValues) {
    lua_settop(mState, top);
    Log("TScript::CallGlobal: %s gets %d values; a waiting script takes at most %d", name,
        static_cast<int>(args.size()), static_cast<int>(kMaxHandedValues));
    return false;
  }
  for (const TScriptArg& arg : args) arg.Push(mState);
  bool resumed = false;
  // Zero results are requested, so a function returned by the global is discarded, whereas
  // DoLuaString would start it as a coroutine.
  int status = CallFunction(static_cast<int>(args.size()), 0, &resumed);
  if (status == 0) {
    RestoreTop(top, wasYielded, resumed);
    return true;
  }
  // ReportError reads the error value from the top, so the stack is reset only afterwards.
  ReportError("calling", name);
  lua_settop(mState, top);
  return false;
}

bool TScript::RunScript(const TString& path) {
  int top = lua_gettop(mState);
  bool wasYielded = IsYielded();
  if (path.Length() == 0 || !FileExists(path)) return false;
  TString error;
  std::shared_ptr<TScriptCode> code = TScriptCode::Get(path, GetSearchPath(), &error);
  int status = 0;
  if (code) {
    TString bytes = code->GetCode();
    status = luaL_loadbuffer(mState, bytes.CStr(), static_cast<size_t>(code->GetLength()), path.CStr());
  }
  if (!code || status != 0) {
    // A message from TScriptCode::Get takes precedence; otherwise the loader has left its own on
    // top.
    if (error.Length() == 0 && status != 0) error = LuaToString(mState, -1);
    PushGlobal(mState, "_ALERT");
    LuaPushString(mState, error);
    lua_pcall(mState, 1, 0, 0);
    lua_settop(mState, top);
    return false;
  }
  bool resumed = false;
  // Asking for one result lets a file return a function that then runs as the coroutine.
  status = CallFunction(0, 1, &resumed);
  if (status != 0) Log("Failed to run script %s: %d", path.CStr(), status);
  RestoreTop(top, wasYielded, resumed);
  return status == 0;
}

int TScript::Resume(int args) {
  DeletePendingReleases();
  // The args values on top become the results of the yield the coroutine is waiting in.
  int status = lua_resume(mState, args);
  if (status != 0) {
    Log("lua_resume ERROR: %s", LuaErrorText(mState, -1).CStr());
    lua_pop(mState, 1);
  }
  return status;
}

bool TScript::Animate() {
  // A coroutine that failed or ran to its end is unscheduled; one that yielded again keeps its
  // place for the next pass.
  if (Resume(0) != 0) Unschedule();
  if (!IsYielded()) Unschedule();
  return true;
}

TString TScript::GetGlobalString(const char* name) {
  PushGlobal(mState, name);
  TString text = LuaToString(mState, -1);
  lua_pop(mState, 1);
  return text;
}

void TScript::SetGlobalString(const char* name, const TString& text) {
  lua_pushstring(mState, name);
  LuaPushString(mState, text);
  lua_settable(mState, LUA_GLOBALSINDEX);
}

void TScript::SetGlobalNumber(const char* name, double value) {
  lua_pushstring(mState, name);
  lua_pushnumber(mState, value);
  lua_settable(mState, LUA_GLOBALSINDEX);
}

void TScript::SetGlobalBool(const char* name, bool value) {
  lua_pushstring(mState, name);
  lua_pushboolean(mState, value ? 1 : 0);
  lua_settable(mState, LUA_GLOBALSINDEX);
}

double TScript::GetGlobalNumber(const char* name) {
  PushGlobal(mState, name);
  // A missing global reads as 0, the same as a value that cannot be converted.
  double value = lua_tonumber(mState, -1);
  lua_pop(mState, 1);
  return value;
}

int TScript::GetGlobalInt(const char* name, int low, int high) {
  // With the range 1 to 255, a global of 300 gives 255 and a missing one, read as 0, gives 1.
  return ScriptInt(GetGlobalNumber(name), low, high);
}

TLuaTable* TScript::GetGlobalTable(const char* name) {
  PushGlobal(mState, name);
  if (lua_istable(mState, -1)) return new TLuaTable(mState);
  lua_pop(mState, 1);
  return nullptr;
}

TString TScript::PopString(lua_State* state) {
  TString text = LuaToString(state, -1);
  lua_pop(state, 1);
  return text;
}

double TScript::PopNumber(lua_State* state) {
  double value = lua_tonumber(state, -1);
  lua_pop(state, 1);
  return value;
}

TColor TScript::PopColor(lua_State* state, const TColor& def) {
  if (!lua_istable(state, -1)) {
    lua_pop(state, 1);
    return def;
  }
  float parts[4];
  for (int i = 0; i < 4; i++) {
    // Each push moves the table one slot further down, so its index goes from -1 to -4 while
    // elements 1 to 4 are read.
    lua_rawgeti(state, -1 - i, i + 1);
  }
  for (int i = 3; i >= 0; i--) {
    // Element 4 is on top, hence the countdown. A missing element becomes 0 here, while GetColorAt
    // takes the component of its default.
    parts[i] = static_cast<float>(lua_tonumber(state, -1));
    lua_pop(state, 1);
  }
  lua_pop(state, 1);
  return TColor(parts[0], parts[1], parts[2], parts[3]);
}

bool PopBool(lua_State* state) {
  bool value = false;
  switch (lua_type(state, -1)) {
    case LUA_TNIL:
      break;
    case LUA_TBOOLEAN:
      value = lua_toboolean(state, -1) != 0;
      break;
    case LUA_TNUMBER:
      // Numbers need their own case because lua_toboolean counts 0 as true.
      value = lua_tonumber(state, -1) != 0;
      break;
    case LUA_TSTRING:
      Log("PopBool used on lua string %s", LuaToString(state, -1).CStr());
      break;
    default:
      Log("PopBool used on a type that isn't a number, a boolean, or nil. (type: %d)", lua_type(state, -1));
      break;
  }
  lua_pop(state, 1);
  return value;
}

// Call-stack inspection for messages: lua_getstack and lua_getinfo.
#include <cstring>

#include "core/script/lua/lfapi.h"
#include "core/script/lua/lfdebug.h"
#include "core/script/lua/lfstate.h"

namespace {

// Answers questions about active calls for error messages. lua_getstack turns a level into an
// index above L->base_ci and stores it in ar->i_ci; lua_getinfo turns the index back into a
// CallInfo and fills one group of fields per option letter. The index holds only while that call
// stays on the stack.
const Proto* protoof(const TValue* func) {
  if (!ttisfunction(func) || clvalue(func)->isC) return nullptr;
  return static_cast<LClosure*>(clvalue(func))->p;
}

void funcinfo(lua_Debug* ar, const TValue* func) {
  const Proto* p = protoof(func);
  if (p == nullptr) {
    ar->source = "=[C]";
    ar->linedefined = -1;
    ar->what = "C";
  } else {
    ar->source = p->source ? getstr(p->source) : "=?";
    ar->linedefined = p->lineDefined;
    ar->what = p->lineDefined == 0 ? "main" : "Lua";
  }
  std::string id = luaO_chunkid(ar->source, LUA_IDSIZE);
  std::strncpy(ar->short_src, id.c_str(), LUA_IDSIZE - 1);
  ar->short_src[LUA_IDSIZE - 1] = '\0';
}

}  // namespace

int lua_getstack(lua_State* L, int level, lua_Debug* ar) {
  // With ci three entries above base_ci, levels 0 to 2 pass and level 1 gives i_ci 2; base_ci
  // itself is never reported.
  if (level < 0 || level >= L->ci - L->base_ci) return 0;
  ar->i_ci = static_cast<int>(L->ci - L->base_ci) - level;
  return 1;
}

int lua_getinfo(lua_State* L, const char* what, lua_Debug* ar) {
  const CallInfo* ci = nullptr;
  TValue func;
  // The function is popped even when the call then returns 0. As ci stays null, 'l' gives -1 and
  // 'n' an empty namewhat.
  if (*what == '>') {
    func = *(L->top - 1);
    L->top--;
    what++;
  } else {
    ci = L->base_ci + ar->i_ci;
    func = *ci->func;
  }
  if (!ttisfunction(&func)) return 0;
  int status = 1;
  for (; *what; what++) {
    switch (*what) {
      case 'S':
        funcinfo(ar, &func);
        break;
      case 'l':
        if (ci == nullptr || !luaG_currentline(ci, &ar->currentline)) ar->currentline = -1;
        break;
      case 'u':
        ar->nups = clvalue(&func)->nupvalues;
        break;
      case 'n':
        ar->namewhat = ci ? luaG_getfuncname(L, ci, &ar->name) : nullptr;
        if (ar->namewhat == nullptr) {
          ar->namewhat = "";
          ar->name = nullptr;
        }
        break;
      case 'f':
        *L->top = func;
        api_incr_top(L);
        break;
      default:
        status = 0;
        break;
    }
  }
  return status;
}

// Script globals bound to one object, owned by a set: clearing the set (or destroying it) sets
// back to nil each global that still holds one of its own closures, so no script call reaches
// the object once it is gone; a global rebound by someone else since is left alone.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/script/scriptbind.h"

class TLuaBindingSet {
 public:
  // A null state binds nothing. The state must outlive the set (or the set be cleared first).
  explicit TLuaBindingSet(lua_State* state) : mState(state) {}
  ~TLuaBindingSet() { Clear(); }
  TLuaBindingSet(const TLuaBindingSet&) = delete;
  TLuaBindingSet& operator=(const TLuaBindingSet&) = delete;

  template <class T, class R, class... A>
  void Member(const char* name, T* object, R (T::*member)(A...)) {
    if (mState == nullptr) return;
    LuaBindMember(mState, name, object, member);
    Remember(name);
  }
  template <class T, class R, class... A>
  void ObjectFunction(const char* name, T* object, R (*function)(T*, A...)) {
    if (mState == nullptr) return;
    LuaBindObjectFunction(mState, name, object, function);
    Remember(name);
  }

  void Clear();
  lua_State* GetState() const { return mState; }
  size_t Size() const { return mBound.size(); }

 private:
  void Remember(const char* name);

  lua_State* mState;
  std::vector<std::pair<std::string, int>> mBound;  // global name, registry reference
};

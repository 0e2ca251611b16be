// Listing of compiled functions: one line per instruction, for tests and for people.
#pragma once

#include <string>

#include "core/script/lua/lfobject.h"

// The listing of f and, after it, of every nested function (depth first). With lines, each
// instruction also shows its source line.
std::string luaU_listing(const Proto* f, bool lines);

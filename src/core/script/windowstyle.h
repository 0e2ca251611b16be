// The style of a window made from a script table: keys are looked up in the table, then in the
// global gCurrentDefaultStyle and the chain of its "parent" tables.
#pragma once

#include "core/platform/tstring.h"
#include "core/render/color.h"
#include "core/script/luawrapper.h"

class TWindowStyle {
 public:
  // The table is not owned.
  explicit TWindowStyle(TLuaTable* table) : mTable(table) {}
  virtual ~TWindowStyle() = default;

  // With a table (or another value) on top: pushes the value of key and answers true, or leaves
  // the stack as it was and answers false. A "parent" chain deeper than 64 levels (a loop) counts
  // as not found, logged the first time.
  bool Find(const char* key, bool firstLevel);

  double GetNumber(const char* key, double def);
  // The number through ScriptInt (luawrapper.h): held to [low, high]; def when absent.
  int GetInt(const char* key, int def, int low, int high);
  // A position (layout coordinates, the far-side and centre codes included): through GetInt, held
  // to +-1,000,000.
  int GetPlace(const char* key, int def = 0) { return GetInt(key, def, -kMaxPlace, kMaxPlace); }
  // A time in ms (a delay, a duration, a lifetime): through GetInt, held to 0 to one hour.
  int GetTime(const char* key, int def = 0) { return GetInt(key, def, 0, kMaxTimeMs); }
  static constexpr int kMaxPlace = 1000000;
  static constexpr int kMaxTimeMs = 60 * 60 * 1000;
  TString GetString(const char* key, const TString& def);
  TColor GetColor(const char* key, const TColor& def);
  bool GetBool(const char* key, bool def);
  // New wrappers (the caller deletes them), or null when absent or of another type.
  TLuaTable* GetTable(const char* key);
  TLuaFunction* GetFunction(const char* key);

  TLuaTable* GetLuaTable() const { return mTable; }

 private:
  bool FindAt(const char* key, bool firstLevel, int depth);
  // Pushes the table and finds key; true with the value on top.
  bool PushValue(const char* key);

  TLuaTable* mTable;
};

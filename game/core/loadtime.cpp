/*
 * Measures level loading from a start time kept between calls.
 */
#include "game/core/loadtime.h"

#include <chrono>

#include "core/platform/config.h"
#include "core/platform/log.h"

void LogLoadTime(const char* what, bool restart) {
  static std::chrono::steady_clock::time_point start;
  const auto now = std::chrono::steady_clock::now();
  // Set before the setting is checked, so the start is right even if logging is switched on later.
  if (restart) start = now;
  if (!GetGlobalBool("loadlog")) return;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
  Log("Level load: %lld ms %s", static_cast<long long>(ms), what);
}

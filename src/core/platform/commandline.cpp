/*
 * Keeps one command line for the whole process and looks switches up by plain substring search, so
 * a name is also found inside another argument.
 */
#include "core/platform/commandline.h"

namespace {

// Built at first use, so callers don't depend on static initialization order.
TString& Stored() {
  static TString commandLine;
  return commandLine;
}

}  // namespace

void SetCommandLine(const TString& commandLine) { Stored() = commandLine; }

const TString& GetCommandLine() { return Stored(); }

bool HasSwitch(const char* name) { return Stored().Find(name) >= 0; }

TString SwitchValue(const char* name) {
  const TString& line = Stored();
  int at = line.Find(name);
  if (at < 0) return TString();
  return line.Substr(at + TString(name).Length());
}

bool IsContainerMode() { return HasSwitch("-pq="); }

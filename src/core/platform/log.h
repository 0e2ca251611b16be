#pragma once

#include "core/platform/tstring.h"

#include <string>
#include <vector>

// Opens "logfile.txt" in the folder (created when missing, one level) and deletes
// the previous run's file. A null folder, or a hosted program outside container
// mode, logs nothing.
void OpenLog(const char* folder, bool hosted = false, bool containerMode = false);
TString GetLogPath();

// Writes one time-stamped line. Never fails.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Bytes of the process resident in memory now, and the most it has held (0 when unknown).
int GetMemoryInUse();
int GetPeakMemoryInUse();

// Collects the message of every Log call while it lives (innermost capture wins).
class TLogCapture {
 public:
  TLogCapture();
  ~TLogCapture();
  TLogCapture(const TLogCapture&) = delete;
  TLogCapture& operator=(const TLogCapture&) = delete;

  const std::vector<std::string>& Lines() const { return mLines; }
  // True when some line contains the text.
  bool Contains(const std::string& text) const;
  void Clear() { mLines.clear(); }

 private:
  friend void Log(const char* format, ...);
  std::vector<std::string> mLines;
  TLogCapture* mPrevious = nullptr;
};

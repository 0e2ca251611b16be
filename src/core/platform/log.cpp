/*
 * Writes time-stamped lines to a log file that is opened and closed again for each line, and reads
 * the process's memory use from /proc. The write position is kept in the platform state between
 * calls; past a limit it jumps back, so the file keeps the start of the run and a rolling tail.
 * Log, OpenLog and the captures share one mutex. Captures chain through mPrevious, so they must be
 * destroyed in reverse order of creation.
 */
#include "core/platform/log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "core/platform/platformstate.h"
#include "core/platform/testseams.h"

namespace {

constexpr long kWrapLimit = 102400;
constexpr long kWrapStart = 51200;
const char kWrapBanner[] = "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";

TString TimeText() {
  time_t now = time(nullptr);
  char text[64] = "";
  if (ctime_r(&now, text) == nullptr) return TString();
  size_t length = strlen(text);
  // The newline that ctime_r puts at the end would split the log line in two.
  if (length > 0 && text[length - 1] == '\n') text[length - 1] = '\0';
  return TString(text);
}

}  // namespace

void OpenLog(const char* folder, bool hosted, bool containerMode) {
  std::lock_guard<std::mutex> lock(PlatformState().logMutex);
  if (folder == nullptr || (hosted && !containerMode)) {
    // An empty path makes Log skip the file; captures still collect.
    PlatformState().logPath = TString();
    return;
  }
  if (access(folder, F_OK) != 0) mkdir(folder, 0777);
  PlatformState().logPath = TString(folder) + TString("/logfile.txt");
  remove(PlatformState().logPath.CStr());
  PlatformState().logWritePosition = 0;
}

TString GetLogPath() { return PlatformState().logPath; }

void Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  TString message = TString::FormatV(format, args);
  va_end(args);
  TString line = TimeText() + TString(": ") + message + TString("\n");

  std::lock_guard<std::mutex> lock(PlatformState().logMutex);
  FILE* file = nullptr;
  if (PlatformState().logPath.Length() != 0) {
    // "r+" keeps the contents and honours the seek below, which append mode would not; it fails on
    // a missing file, so "w" then creates one.
    file = fopen(PlatformState().logPath.CStr(), "r+");
    if (file == nullptr) file = fopen(PlatformState().logPath.CStr(), "w");
  }

  if (TLogCapture* capture = TestSeams().logCapture.Get())
    capture->mLines.emplace_back(message.CStr(), static_cast<size_t>(message.Length()));

  if (file == nullptr) return;
  // At position 102390 a 50-byte line is still written there and leaves 102440; the next call
  // therefore puts the banner and its line at 51200. Older text beyond the new position stays
  // until it is overwritten.
  if (PlatformState().logWritePosition <= kWrapLimit) {
    fseek(file, PlatformState().logWritePosition, SEEK_SET);
  } else {
    fseek(file, kWrapStart, SEEK_SET);
    fwrite(kWrapBanner, 1, sizeof(kWrapBanner) - 1, file);
  }
  fwrite(line.CStr(), 1, static_cast<size_t>(line.Length()), file);
  PlatformState().logWritePosition = ftell(file);
  fflush(file);
  fclose(file);
}

namespace {

int ClampBytes(long long bytes) { return bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes); }

}  // namespace

int GetMemoryInUse() {
  FILE* file = fopen("/proc/self/statm", "r");
  if (!file) return 0;
  long long size = 0, resident = 0;
  // The values count pages: 2500 resident pages of 4096 bytes give 10240000 bytes.
  const bool read = fscanf(file, "%lld %lld", &size, &resident) == 2;
  fclose(file);
  return read ? ClampBytes(resident * sysconf(_SC_PAGESIZE)) : 0;
}

int GetPeakMemoryInUse() {
  FILE* file = fopen("/proc/self/status", "r");
  if (!file) return 0;
  char line[256];
  long long kb = 0;
  // Without a VmHWM line kb stays 0 and the resident size alone decides the result.
  while (fgets(line, sizeof line, file))
    if (sscanf(line, "VmHWM: %lld kB", &kb) == 1) break;
  fclose(file);
  // The kernel updates its high-water mark lazily; what is resident now counts too.
  return std::max(ClampBytes(kb * 1024), GetMemoryInUse());
}

// Set and cleared under the log's lock: a thread that logs meanwhile writes into a capture that
// lives until it is out of the seam.
TLogCapture::TLogCapture() {
  std::lock_guard<std::mutex> lock(PlatformState().logMutex);
  mPrevious = TestSeams().logCapture.Get();
  EditTestSeams().logCapture = this;
}

TLogCapture::~TLogCapture() {
  std::lock_guard<std::mutex> lock(PlatformState().logMutex);
  EditTestSeams().logCapture = mPrevious;
}

bool TLogCapture::Contains(const std::string& text) const {
  for (const std::string& line : mLines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

/*
 * Records state values and timers from key and value updates and appends stamped CSV lines to the
 * output file. Play time is the total read from the time file plus the milliseconds since this
 * object was made, and writing the time file stores that sum for the next run. The data folder
 * must be set before the time file can be read or written. The hardware report is written last, on
 * destruction.
 */
#include "core/services/metricslog.h"

#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/platformtime.h"
#include "core/services/hardwarereport.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr const char kElapsedTime[] = "elapsed-time";
// "elapsed-time" and one separator character come before the timer's name.
constexpr int kElapsedNameStart = 13;

bool StartsWith(const TString& text, const char* start) { return text.Find(start) == 0; }

// The text from pos on; empty when the text is shorter.
TString Tail(const TString& text, int pos) { return text.Length() > pos ? text.Substr(pos) : TString(); }

// A decimal number, clamped to the int range; 0 when none.
int32_t DecimalValue(const TString& text) {
  long long value = std::strtoll(text.CStr(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int32_t>(value);
}

bool HasParentStep(const TString& name) {
  const char* text = name.CStr();
  // Only a whole path part counts: "a/../b" is refused, while "a..b" passes. The search moves on
  // by one character, so overlapping dots are looked at too.
  for (const char* at = std::strstr(text, ".."); at != nullptr; at = std::strstr(at + 1, "..")) {
    bool startsPart = at == text || at[-1] == '/' || at[-1] == '\\';
    bool endsPart = at[2] == '\0' || at[2] == '/' || at[2] == '\\';
    if (startsPart && endsPart) return true;
  }
  return false;
}

}  // namespace

int32_t MetricsNow() {
  // The platform's timer is used once there is a platform object, and PlatformTimer until then.
  if (TPlatform* platform = GetPlatform()) return platform->GetTimer();
  return PlatformTimer();
}

TString MetricsField(const TString& text) {
  TString field = text;
  // Inner quotes are doubled before the outer ones are added, or the outer ones would be doubled
  // too.
  field.Replace("\"", "\"\"", TString::kAll);
  char first = text.CharAt(0);
  // Text that starts with a digit and has no comma stays bare: 12 is written as it is, while
  // "3,5", "abc" and "-5" get quotes.
  if (text.FindChar(',') >= 0 || first < '0' || first > '9') field = "\"" + field + "\"";
  return field;
}

TMetricsLog::TMetricsLog() : mRunStart(MetricsNow()) {}

TMetricsLog::~TMetricsLog() { WriteHardwareReport(); }

void TMetricsLog::SetUserDataDir(const TString& folder) {
  mUserDataDir = folder;
  // Built again here because the file name may have been set before the folder.
  mOutputPath = mUserDataDir + mOutputFile;
  mTimeFilePath = mUserDataDir + "/time.dat";
  // Noted now and used on destruction, where the hardware file is written only if it is still
  // missing.
  mHardwareFileWanted = !FileExists("user:dxdiag.xml");
}

void TMetricsLog::SetOutputFile(const TString& name) {
  if (HasParentStep(name)) {
    // The earlier file name and path stay in force.
    Log("Metrics: output file '%s' refused", name.CStr());
    return;
  }
  mOutputFile = name.CharAt(0) == '/' ? name : "/" + name;
  // Without a data folder the name would land at the file system's root.
  mOutputPath = mUserDataDir.Length() > 0 ? mUserDataDir + mOutputFile : TString();
}

void TMetricsLog::ReadTimeFile() {
  if (mTimeFilePath.Length() == 0) return;
  FILE* file = std::fopen(mTimeFilePath.CStr(), "rb");
  if (file == nullptr) return;
  unsigned char bytes[4];
  if (std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes) {
    // Low byte first, as WriteTimeFile stores it: 0x60, 0xEA, 0, 0 is 60000 ms. The value is
    // replaced, not added to, so reading the file twice does not count it twice.
    mEarlierPlayTime = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                       static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  } else {
    Log("Metrics: %s is cut short; play time starts again", mTimeFilePath.CStr());
  }
  std::fclose(file);
}

void TMetricsLog::WriteTimeFile() {
  if (mTimeFilePath.Length() == 0) return;
  uint32_t total = GetPlayTime();
  unsigned char bytes[4] = {static_cast<unsigned char>(total), static_cast<unsigned char>(total >> 8),
                            static_cast<unsigned char>(total >> 16), static_cast<unsigned char>(total >> 24)};
  SaveWholeDiskFile(mTimeFilePath, bytes, sizeof bytes);
}

int TMetricsLog::GetRunTime() const {
  // The unsigned subtraction stays right when the timer wraps: from 0x7FFFFFFF to 0x80000001 is 2
  // ms.
  return static_cast<int>(static_cast<uint32_t>(MetricsNow()) - static_cast<uint32_t>(mRunStart));
}

uint32_t TMetricsLog::GetPlayTime() const { return mEarlierPlayTime + static_cast<uint32_t>(GetRunTime()); }

TString TMetricsLog::GetStamp() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The stamp fills three columns: date, time, and play time in whole seconds.
  return TString::Format("%02d.%02d.%04d,%02d:%02d:%02d,%u", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                         local.tm_hour, local.tm_min, local.tm_sec, GetPlayTime() / 1000u);
}

void TMetricsLog::WriteLine(const TString& name, const std::vector<TString>& texts) {
  if (mOutputPath.Length() == 0) return;
  TString line = name + "," + GetStamp();
  for (const TString& text : texts) line += "," + MetricsField(text);
  line += "\r\n";
  // Opened for appending and closed again for each line, so earlier lines are kept. Binary mode
  // leaves the "\r\n" unchanged.
  FILE* file = std::fopen(mOutputPath.CStr(), "ab");
  if (file == nullptr) return;
  std::fwrite(line.CStr(), 1, static_cast<size_t>(line.Length()), file);
  std::fclose(file);
}

int32_t TMetricsLog::Elapsed(const TTimer& timer) const {
  // A stopped timer holds its elapsed time in value; a running one holds the moment it started.
  if (!timer.running) return timer.value;
  return static_cast<int32_t>(static_cast<uint32_t>(MetricsNow()) - static_cast<uint32_t>(timer.value));
}

void TMetricsLog::UpdateTimer(const TString& key, const TString& value) {
  mStateValues[key] = value;
  if (StartsWith(key, kElapsedTime)) {
    int32_t ms = DecimalValue(value);
    // Sets the timer named after the prefix to the given time and leaves it stopped; a negative
    // time becomes 0.
    mTimers[Tail(key, kElapsedNameStart)] = TTimer{false, ms > 0 ? ms : 0};
    return;
  }
  TTimer& timer = mTimers[key];
  int32_t now = MetricsNow();
  if (value == "0") {
    // Freezes the elapsed time. A timer that is already stopped keeps its value.
    if (timer.running) timer = TTimer{false, Elapsed(timer)};
  } else if (StartsWith(value, "restart")) {
    timer = TTimer{true, now};
  } else if (!timer.running) {
    // Resumes by moving the start back by the time already counted: 3000 ms resumed at 10000 gives
    // a start of 7000, so at 12000 the timer shows 5000. A running timer is left alone.
    timer = TTimer{true, static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(timer.value))};
  }
}

TString TMetricsLog::QueryTimer(const TString& key, const TString& current) {
  if (!StartsWith(key, kElapsedTime)) return current;
  // The number is padded to twelve characters. Asking for an unknown timer creates it, unlike
  // GetTimerElapsed, which only looks.
  return TString::Format("%12d", Elapsed(mTimers[Tail(key, kElapsedNameStart)]));
}

TString TMetricsLog::GetStateValue(const TString& key) const {
  auto found = mStateValues.find(key);
  return found != mStateValues.end() ? found->second : TString();
}

bool TMetricsLog::GetTimerElapsed(const TString& name, int& elapsed) const {
  auto found = mTimers.find(name);
  if (found == mTimers.end()) return false;
  elapsed = Elapsed(found->second);
  return true;
}

void TMetricsLog::WriteHardwareReport() {
  // Direct3D 9 does not exist here.
  WriteLine("DxInfo", {"DirectX 9 lib not found or couldn't load"});
  // Checked again because the file may have appeared since the folder was set.
  if (mHardwareFileWanted && !FileExists("user:dxdiag.xml")) WriteHardwareFile("user:dxdiag.xml");
  std::vector<TString> names, texts;
  // Without a readable hardware file the report ends after its first line.
  if (!ReadHardwareFile("user:dxdiag.xml", names, texts)) return;
  WriteLine("DxDiagNames", names);
  WriteLine("DxDiag", texts);
}

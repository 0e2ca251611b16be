// The metrics recorder: the last value of every game-state key, named timers, the metrics file
// ("metrics.txt" in the user data folder, one CSV line per record), the play time kept across runs
// in "time.dat", and the hardware report appended when the recorder goes.
#pragma once

#include "core/platform/tstring.h"

#include <cstdint>
#include <map>
#include <vector>

// One CSV field: double quotes doubled; quoted when the text holds a comma or does not begin with
// a decimal digit (so an empty text becomes two double quotes).
TString MetricsField(const TString& text);

class TMetricsLog {
 public:
  TMetricsLog();
  // Writes the hardware report lines.
  ~TMetricsLog();
  TMetricsLog(const TMetricsLog&) = delete;
  TMetricsLog& operator=(const TMetricsLog&) = delete;

  // The folder the metrics and time files live in; remembers that the hardware file is wanted.
  void SetUserDataDir(const TString& folder);
  // A file name inside the user data folder; "/" is put in front when missing. A name that
  // climbs out with ".." is refused.
  void SetOutputFile(const TString& name);
  const TString& GetOutputPath() const { return mOutputPath; }

  // The time file holds the total play time in milliseconds, 4 bytes little-endian.
  void ReadTimeFile();
  void WriteTimeFile();
  int GetRunTime() const;
  uint32_t GetPlayTime() const;
  uint32_t GetEarlierPlayTime() const { return mEarlierPlayTime; }

  // "dd.mm.yyyy,hh:mm:ss,<play seconds>" in local time.
  TString GetStamp() const;
  // name, stamp, then each text as a CSV field; "\r\n" ends the line. Nothing without an output path.
  void WriteLine(const TString& name, const std::vector<TString>& texts);

  // Every key the handler does not consume: remembered as a state value and run as a timer.
  void UpdateTimer(const TString& key, const TString& value);
  // For "elapsed-time" + separator + name: the timer's milliseconds, right-aligned in 12
  // characters; any other key keeps its current value.
  TString QueryTimer(const TString& key, const TString& current);
  // The last value seen for the key, empty when none.
  TString GetStateValue(const TString& key) const;
  // The timer's elapsed milliseconds; false when no such timer exists.
  bool GetTimerElapsed(const TString& name, int& elapsed) const;

  // "DxInfo", then "DxDiagNames" and "DxDiag" from "user:dxdiag.xml" (written first when it is
  // missing and the hardware sources can describe the display).
  void WriteHardwareReport();

 private:
  // A stopped timer holds its elapsed time; a running one the time it would have started at to
  // hold its elapsed time now.
  struct TTimer {
    bool running = false;
    int32_t value = 0;
  };
  int32_t Elapsed(const TTimer& timer) const;

  TStringMap mStateValues;
  std::map<TString, TTimer> mTimers;
  int32_t mRunStart = 0;
  uint32_t mEarlierPlayTime = 0;
  TString mUserDataDir;
  TString mOutputFile = "/metrics.txt";
  TString mOutputPath;
  TString mTimeFilePath;
  bool mHardwareFileWanted = false;
};

// The recorder's clock: platform time while a platform exists, else the engine timer.
int32_t MetricsNow();

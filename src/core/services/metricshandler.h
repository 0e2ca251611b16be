// The metrics handler on the game-state bus. The game declares its plan with keys: "begin-status",
// "begin-session" and "begin-elapsed(N)" open a block, "add-state", "add-timer" and "add-value" add
// values to it, a key beginning with "end-" closes it. A status block is written at its end, a
// session block at shutdown, an elapsed block once the play time reaches N minutes. Every other key
// feeds the recorder's state values and timers.
#pragma once

#include "core/platform/gamestatehandler.h"
#include "core/services/metricslog.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// One value of a block, read when the block is written.
class TGameStateValue {
 public:
  virtual ~TGameStateValue() = default;
  virtual TString GetValue(const TMetricsLog& log) const = 0;
};

// The last value the recorder saw for a state key.
class TStatusValue : public TGameStateValue {
 public:
  explicit TStatusValue(const TString& key) : mKey(key) {}
  TString GetValue(const TMetricsLog& log) const override;

 private:
  TString mKey;
};

// A timer's elapsed milliseconds; "0" when there is no such timer.
class TElapsedTimeValue : public TGameStateValue {
 public:
  explicit TElapsedTimeValue(const TString& timer) : mTimer(timer) {}
  TString GetValue(const TMetricsLog& log) const override;

 private:
  TString mTimer;
};

class TConstValue : public TGameStateValue {
 public:
  explicit TConstValue(const TString& text) : mText(text) {}
  TString GetValue(const TMetricsLog&) const override { return mText; }

 private:
  TString mText;
};

// A named list of values: one CSV line. Copies share the value objects.
class TStatusBlock {
 public:
  TStatusBlock() = default;
  explicit TStatusBlock(const TString& name) : mName(name) {}
  virtual ~TStatusBlock() = default;

  const TString& GetName() const { return mName; }
  void SetName(const TString& name) { mName = name; }
  void Add(std::shared_ptr<TGameStateValue> value) { mValues.push_back(std::move(value)); }
  const std::vector<std::shared_ptr<TGameStateValue>>& GetValues() const { return mValues; }

 private:
  TString mName;
  std::vector<std::shared_ptr<TGameStateValue>> mValues;
};

class TMetricsGameStateHandler : public TGameStateHandler {
 public:
  TMetricsGameStateHandler() = default;
  ~TMetricsGameStateHandler() override;

  bool SetValue(const TString& key, const TString& value) override;
  TString GetValue(const TString& key, const TString& value) override;
  bool QueryRestartMode() override;
  bool QueryJumpToMenu() override;
  bool QueryMuteGame() override;
  bool QueryPause() override;
  // Writes every session block.
  void Shutdown() override;
  // Writes a finished block.
  virtual void SubmitBlock(const TStatusBlock& block, TMetricsLog& log) = 0;

  TMetricsLog& GetLog() { return mLog; }

 protected:
  // The end of the run, run by the most derived destructor while SubmitBlock still reaches it:
  // the elapsed blocks whose minute has come, then the time file.
  void Finish();

 private:
  enum TBlockState : int { kOutside = 0, kSession = 1, kStatus = 2, kElapsed = 3, kSkipping = 4 };

  // True when the block grammar takes the key.
  bool ProcessKey(const TString& key, const TString& value);
  void BeginElapsed(const TString& key, const TString& value);
  // Writes and forgets the elapsed blocks whose minute the play time has reached.
  void CheckElapsedBlocks();
  void ReportError(const TString& message);
  TStatusBlock* CurrentBlock();

  TMetricsLog mLog;
  int mState = kOutside;
  bool mEnabled = false;
  bool mFinished = false;
  // The block being filled: the status block, or the key of the session or elapsed block.
  std::unique_ptr<TStatusBlock> mStatusBlock;
  TString mSessionName;
  uint32_t mElapsedMinutes = 0;
  std::map<TString, TStatusBlock> mSessionBlocks;
  std::map<uint32_t, TStatusBlock> mElapsedBlocks;
};

// Writes each block as one line of the metrics file.
class TVantrelHandler : public TMetricsGameStateHandler {
 public:
  ~TVantrelHandler() override;
  void SubmitBlock(const TStatusBlock& block, TMetricsLog& log) override;
};

// The handler the engine adds when "postmetrics" is on; the file is posted at exit.
class TPostMetricsHandler : public TVantrelHandler {
 public:
  static TPostMetricsHandler* Create();
};

/*
 * Turns key and value calls into metrics lines. Each call first writes the elapsed blocks that
 * have come due; a key that is set then goes to the block grammar, and what that does not take
 * goes to the recorder. mState tells which kind of block is open, and a block holds value objects
 * that are read when it is written, not when they are added. Elapsed blocks wait until a data
 * folder or an output file has been set.
 */
#include "core/services/metricshandler.h"

#include <cstdlib>

namespace {

constexpr int kMinuteMs = 60000;

bool StartsWith(const TString& text, const char* start) { return text.Find(start) == 0; }

// The minutes of "begin-elapsed(N)": the number from the 15th character on; 0 when it is missing,
// not a number, not positive or too large.
uint32_t ElapsedMinutes(const TString& key) {
  // "begin-elapsed(" is 14 characters long. For "begin-elapsed(30)" the number is read from "30)"
  // and ends at the bracket.
  constexpr int kNumberStart = 14;
  if (key.Length() <= kNumberStart) return 0;
  const char* text = key.CStr() + kNumberStart;
  char* end = nullptr;
  long long minutes = std::strtoll(text, &end, 10);
  if (end == text || minutes <= 0 || minutes > 0xFFFFFFFFll) return 0;
  return static_cast<uint32_t>(minutes);
}

}  // namespace

TString TStatusValue::GetValue(const TMetricsLog& log) const { return log.GetStateValue(mKey); }

TString TElapsedTimeValue::GetValue(const TMetricsLog& log) const {
  int elapsed = 0;
  if (!log.GetTimerElapsed(mTimer, elapsed)) return "0";
  return TString::Format("%d", elapsed);
}

TMetricsGameStateHandler::~TMetricsGameStateHandler() = default;

bool TMetricsGameStateHandler::SetValue(const TString& key, const TString& value) {
  // Comes before the key is handled, so a block that is due shows the values from before this
  // call.
  CheckElapsedBlocks();
  if (ProcessKey(key, value)) return true;
  // Stops here so that the key becomes neither a state value nor a timer.
  if (key == "commondatadir") return false;
  if (key == "userdatadir") {
    mLog.SetUserDataDir(value);
    // Needs the path set just above. The earlier play time it reads decides which elapsed blocks
    // are already behind the player.
    mLog.ReadTimeFile();
    mEnabled = true;
  } else if (key == "outputfile") {
    mLog.SetOutputFile(value);
    mLog.ReadTimeFile();
    mEnabled = true;
  } else {
    mLog.UpdateTimer(key, value);
  }
  return false;
}

TString TMetricsGameStateHandler::GetValue(const TString& key, const TString& value) {
  CheckElapsedBlocks();
  return mLog.QueryTimer(key, value);
}

// This and the three queries below ask for nothing; they serve as further occasions to write
// blocks that are due.
bool TMetricsGameStateHandler::QueryRestartMode() {
  CheckElapsedBlocks();
  return false;
}

bool TMetricsGameStateHandler::QueryJumpToMenu() {
  CheckElapsedBlocks();
  return false;
}

bool TMetricsGameStateHandler::QueryMuteGame() {
  CheckElapsedBlocks();
  return false;
}

bool TMetricsGameStateHandler::QueryPause() {
  CheckElapsedBlocks();
  return false;
}

void TMetricsGameStateHandler::Shutdown() {
  // The blocks are written in the order of their names and stay in the map.
  for (const auto& [name, block] : mSessionBlocks) SubmitBlock(block, mLog);
  TGameStateHandler::Shutdown();
}

void TMetricsGameStateHandler::Finish() {
  if (mFinished) return;
  mFinished = true;
  CheckElapsedBlocks();
  mLog.WriteTimeFile();
}

TStatusBlock* TMetricsGameStateHandler::CurrentBlock() {
  switch (mState) {
    case kSession:
      // The begin key has already created the entry, so the lookup finds the block being filled.
      // ProcessKey deals with the outside and skipping states before it calls this, and so does
      // not get null.
      return &mSessionBlocks[mSessionName];
    case kStatus:
      return mStatusBlock.get();
    case kElapsed:
      return &mElapsedBlocks[mElapsedMinutes];
    default:
      return nullptr;
  }
}

bool TMetricsGameStateHandler::ProcessKey(const TString& key, const TString& value) {
  if (mState == kOutside) {
    if (key == "begin-status") {
      mState = kStatus;
      mStatusBlock = std::make_unique<TStatusBlock>(value);
    } else if (key == "begin-session") {
      mState = kSession;
      mSessionName = value;
      // A session can be opened again under the same name; its new values are added behind the
      // earlier ones.
      TStatusBlock& block = mSessionBlocks[value];
      if (block.GetName().Length() == 0) block.SetName(value);
    } else if (StartsWith(key, "begin-elapsed")) {
      BeginElapsed(key, value);
    } else {
      return false;
    }
    return true;
  }

  // The keys of a skipped block are swallowed up to its end key. Otherwise "add-timer" and the
  // like would reach the recorder and start timers of their own.
  if (mState == kSkipping) {
    if (StartsWith(key, "end-")) mState = kOutside;
    return true;
  }

  TStatusBlock* block = CurrentBlock();
  if (key == "add-state") {
    block->Add(std::make_shared<TStatusValue>(value));
  } else if (key == "add-timer") {
    block->Add(std::make_shared<TElapsedTimeValue>(value));
  } else if (key == "add-value") {
    block->Add(std::make_shared<TConstValue>(value));
  } else if (StartsWith(key, "end-")) {
    // Only a status block is written here; session and elapsed blocks stay in their maps. The end
    // key's kind is not compared, so any "end-" key closes whichever block is open.
    if (mState == kStatus) {
      SubmitBlock(*mStatusBlock, mLog);
      mStatusBlock.reset();
    }
    mState = kOutside;
  }
  // Inside a block unknown keys are taken as well and do not reach the recorder.
  return true;
}

void TMetricsGameStateHandler::BeginElapsed(const TString& key, const TString& value) {
  uint32_t minutes = ElapsedMinutes(key);
  if (minutes == 0) {
    ReportError("Incorrect time value in: " + key);
    mState = kSkipping;
    return;
  }
  // A checkpoint passed in an earlier run is not written again.
  if (mLog.GetEarlierPlayTime() / kMinuteMs >= minutes) {
    // With 600000 ms from earlier runs, block 10 is skipped and block 11 is opened.
    mState = kSkipping;
    return;
  }
  mState = kElapsed;
  mElapsedMinutes = minutes;
  mElapsedBlocks[minutes].SetName(value);
}

void TMetricsGameStateHandler::CheckElapsedBlocks() {
  // The map is ordered by minutes, so once the first block is not due, no later one is. A block
  // for minute 5 waits at 299999 ms and goes out at 300000.
  while (mEnabled && !mElapsedBlocks.empty()) {
    auto first = mElapsedBlocks.begin();
    if (mLog.GetPlayTime() / kMinuteMs < first->first) return;
    // The block still being filled waits for its end key.
    if (mState == kElapsed && first->first == mElapsedMinutes) return;
    SubmitBlock(first->second, mLog);
    mElapsedBlocks.erase(first);
  }
}

void TMetricsGameStateHandler::ReportError(const TString& message) { mLog.WriteLine("TVantrelHandlerError", {message}); }

// Called here because SubmitBlock still leads to this class; in the base destructor it would be
// pure virtual.
TVantrelHandler::~TVantrelHandler() { Finish(); }

void TVantrelHandler::SubmitBlock(const TStatusBlock& block, TMetricsLog& log) {
  if (log.GetOutputPath().Length() == 0) return;
  std::vector<TString> texts;
  texts.reserve(block.GetValues().size());
  // The values are read now, in the order they were added, which fixes the order of the columns.
  for (const auto& value : block.GetValues()) texts.push_back(value->GetValue(log));
  log.WriteLine(block.GetName(), texts);
}

TPostMetricsHandler* TPostMetricsHandler::Create() { return new TPostMetricsHandler(); }

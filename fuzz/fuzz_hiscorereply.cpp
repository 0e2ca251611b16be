// fuzz-libs: lf_services
// The score server's replies: the common check, the table list, the score list and the
// submission reply, each read from the same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "core/services/hiscorereply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  TString reply(bytes.c_str());
  TString message;
  std::vector<THiscoreCategory> tables;
  std::vector<THiscoreRow> rows;
  int playerRow = -1;
  bool hasScore = false, hasMedals = false;
  CheckHiscoreReply(reply, true, message);
  ParseHiscoreTables(reply, false, tables, message);
  ParseHiscoreScores(reply, true, rows, playerRow, message, 500);
  if (playerRow >= int(rows.size()) || rows.size() > 500) __builtin_trap();
  ParseHiscoreSubmission(reply, false, hasScore, hasMedals, message);
  return 0;
}

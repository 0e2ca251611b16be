// Readers of the score server's replies: the common check, the table list, the score list and the
// submission reply. Every reader logs what it rejects and leaves a message for the player.
#pragma once

#include <vector>

#include "core/platform/tstring.h"
#include "core/services/hiscorestore.h"

struct THiscoreCategory {
  TString id;    // sent as "table"
  TString name;  // shown to the player
};

// The check every reply passes: a "hiscore" element without "message" or "protocolError".
// message is emptied, then takes the server's text for the player; a protocol error's text only
// when verbose.
bool CheckHiscoreReply(const TString& reply, bool verbose, TString& message);

// "hiscore" > "tables" > "table" (attributes "table" and "name"). tables is emptied first.
bool ParseHiscoreTables(const TString& reply, bool verbose, std::vector<THiscoreCategory>& tables,
                        TString& message);

// "hiscore" > "scores" > "score" rows in document order, at most maxRows (the rows asked for;
// the rest is ignored with a log line); playerRow is the first kept row marked account="true"
// (-1 when none). rows is emptied first.
bool ParseHiscoreScores(const TString& reply, bool verbose, std::vector<THiscoreRow>& rows, int& playerRow,
                        TString& message, int maxRows);

// A submission's reply: passes the check; hasScore / hasMedals tell its "score" and "medals" children.
bool ParseHiscoreSubmission(const TString& reply, bool verbose, bool& hasScore, bool& hasMedals,
                            TString& message);

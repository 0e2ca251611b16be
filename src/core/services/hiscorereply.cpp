/*
 * Turns the score server's XML replies into tables, rows and flags. Every public function first
 * resets its results and passes the reply through Checked, which logs and rejects replies that
 * carry an error. Only then does it read the elements it is meant for. A false result can come
 * with an empty message, so callers must go by the return value and not by the text.
 */
#include "core/services/hiscorereply.h"

#include "core/platform/log.h"
#include "core/platform/xml.h"

namespace {

// Parses the reply and runs the check; the "hiscore" element, or null when the reply fails.
TXmlNode* Checked(TXmlNode& root, const TString& reply, bool verbose, TString& message) {
  message = TString();
  // An empty reply is not parsed; root then has no "hiscore" child and the reply fails below like
  // a malformed one.
  if (reply.Length() > 0) root.Parse(reply.CStr(), reply.Length());
  TXmlNode* hiscore = root.FindChild("hiscore");
  if (!hiscore) {
    Log("HiScore XML parsing error!");
    return nullptr;
  }
  // A "message" element makes the whole reply fail, whatever else it holds, and its text reaches
  // the caller regardless of verbose.
  if (TXmlNode* text = hiscore->FindChild("message")) {
    message = text->GetText();
    Log("HiScore User Message: %s", message.CStr());
    // A reply with a protocol error as well logs it too.
    if (TXmlNode* error = hiscore->FindChild("protocolError"))
      Log("HiScore Protocol Error: %s", error->GetText().CStr());
    return nullptr;
  }
  if (TXmlNode* error = hiscore->FindChild("protocolError")) {
    TString text = error->GetText();
    Log("HiScore Protocol Error: %s", text.CStr());
    // Protocol errors are shown to the caller only when verbose; otherwise they are just logged
    // and message stays empty.
    if (verbose && text.Length() > 0) message = text;
    return nullptr;
  }
  return hiscore;
}

}  // namespace

bool CheckHiscoreReply(const TString& reply, bool verbose, TString& message) {
  // Checked returns a pointer into this tree, so root has to live in the caller for as long as the
  // element is used.
  TXmlNode root;
  return Checked(root, reply, verbose, message) != nullptr;
}

bool ParseHiscoreTables(const TString& reply, bool verbose, std::vector<THiscoreCategory>& tables,
                        TString& message) {
  tables.clear();
  TXmlNode root;
  TXmlNode* hiscore = Checked(root, reply, verbose, message);
  TXmlNode* list = hiscore ? hiscore->FindChild("tables") : nullptr;
  // A missing "tables" element is a failure, whereas an empty one succeeds with no tables.
  if (!list) return false;
  TString name;
  TXmlNode* node = nullptr;
  list->BeginChildren();
  while (list->NextChild(name, node)) {
    if (name != "table") continue;
    tables.push_back(THiscoreCategory{node->GetAttribute("table"), node->GetAttribute("name")});
  }
  return true;
}

bool ParseHiscoreScores(const TString& reply, bool verbose, std::vector<THiscoreRow>& rows, int& playerRow,
                        TString& message, int maxRows) {
  rows.clear();
  playerRow = -1;
  TXmlNode root;
  TXmlNode* hiscore = Checked(root, reply, verbose, message);
  if (!hiscore) return false;
  TXmlNode* list = hiscore->FindChild("scores");
  if (!list) {
    Log("HiScores parsed incorrectly");
    return false;
  }
  TString name;
  TXmlNode* node = nullptr;
  list->BeginChildren();
  while (list->NextChild(name, node)) {
    if (name != "score") continue;
    // Extra rows are not an error: with maxRows 2 and three scores, the first two are kept and the
    // result is true.
    if (int(rows.size()) >= maxRows) {
      Log("HiScores: the reply holds more than the %d rows asked for; the rest is ignored", maxRows);
      break;
    }
    THiscoreRow row;
    row.rank = node->GetAttribute("rank").ToInt();
    row.score = node->GetAttribute("score").ToInt();
    row.name = node->GetAttribute("name");
    row.gameData = node->GetAttribute("data");
    row.serverData = node->GetAttribute("serverData");
    row.version = node->GetAttribute("ver");
    row.guid = node->GetAttribute("guid");
    row.anonymous = node->GetAttribute("anonymous") == "true" ? 1 : 0;
    // Taken before the push, so the size is the index this row is about to get. The first row
    // marked as the account's wins; -1 remains when none of the kept rows is.
    if (playerRow < 0 && node->GetAttribute("account") == "true") playerRow = int(rows.size());
    rows.push_back(std::move(row));
  }
  return true;
}

// True means only that the reply was accepted; both flags can still be false when it holds neither
// element.
bool ParseHiscoreSubmission(const TString& reply, bool verbose, bool& hasScore, bool& hasMedals,
                            TString& message) {
  hasScore = hasMedals = false;
  TXmlNode root;
  TXmlNode* hiscore = Checked(root, reply, verbose, message);
  if (!hiscore) return false;
  hasScore = hiscore->FindChild("score") != nullptr;
  hasMedals = hiscore->FindChild("medals") != nullptr;
  return true;
}

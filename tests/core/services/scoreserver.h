// A score server for the tests: speaks the score protocol over HTTP on 127.0.0.1 at an ephemeral
// port, one connection at a time on its own thread. It deciphers submissions with the game's
// key, keeps one board per table, checks passwords of the accounts it knows, and records every
// request. A test can replace the replies or make the server slow. It stops by itself once its
// time is up.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace scoretest {

// One decoded form field.
using TField = std::pair<std::string, std::string>;

struct TRequestRecord {
  std::string body;                 // the form as sent
  std::vector<TField> fields;       // decoded, in order
  std::string document;             // the deciphered "score" or "medals" document
  std::string Field(const char* name) const;
  bool Has(const char* name) const;
  std::vector<std::string> Names() const;
};

struct TBoardRow {
  std::string name;
  int score = 0;
  std::string guid;
  bool anonymous = false;
};

class TScoreServer {
 public:
  // key: the game's data key. lifeSeconds: the server stops serving after this long.
  explicit TScoreServer(std::string key, int lifeSeconds = 20);
  ~TScoreServer();
  TScoreServer(const TScoreServer&) = delete;
  TScoreServer& operator=(const TScoreServer&) = delete;

  std::string Url() const;
  int Port() const { return mPort; }

  // Server tables: id and display name. Two by default ("all", "week").
  void SetTables(std::vector<std::pair<std::string, std::string>> tables);
  void AddAccount(const std::string& user, const std::string& password);
  void AddRow(const std::string& table, TBoardRow row);
  // Every later reply is this text (empty: the protocol's own replies again).
  void SetReply(const std::string& reply);
  // Later requests get their reply only after this many milliseconds (while the client stays).
  void SetDelay(int ms) { mDelayMs = ms; }

  std::vector<TRequestRecord> Requests();
  // Connections the client closed before the reply went out.
  int Abandoned() const { return mAbandoned; }
  // Blocks until the server stops (its time is up or Stop is called).
  void Wait();
  // Stops serving; later connections are refused.
  void Stop();

 private:
  void Serve(int lifeSeconds);
  std::string Answer(TRequestRecord& record);
  std::string Board(const std::string& table, const std::string& user);

  std::string mKey;
  int mListen = -1;
  int mPort = 0;
  std::thread mThread;
  std::atomic<bool> mStop{false};
  std::atomic<int> mDelayMs{0};
  std::atomic<int> mAbandoned{0};
  std::mutex mMutex;
  std::vector<std::pair<std::string, std::string>> mTables;
  std::map<std::string, std::string> mAccounts;
  std::map<std::string, std::vector<TBoardRow>> mBoards;
  std::string mReply;
  std::vector<TRequestRecord> mRequests;
};

// "%XX" and "+" decoded.
std::string FormDecode(const std::string& text);

}  // namespace scoretest

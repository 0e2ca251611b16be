/*
 * Serves the score protocol from a worker thread, so that a test can point a real HTTP client at
 * it. Serve accepts a connection, reads the whole request, splits its form into a TRequestRecord,
 * and lets Answer decipher the document and build the XML reply. The test's thread sets up tables,
 * accounts, rows and fixed replies and reads the records back. mMutex guards that shared data;
 * Answer and Board take no lock themselves and rely on Serve holding it.
 */
#include "tests/core/services/scoreserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "core/platform/datacipher.h"
#include "core/platform/xml.h"

namespace scoretest {

namespace {

using Clock = std::chrono::steady_clock;

// Polls in slices of 20 ms, so a stop or a passed deadline is noticed soon. A hang-up also makes
// poll return above zero; the accept or recv that follows then reports it.
bool WaitReadable(int fd, Clock::time_point end, const std::atomic<bool>& stop) {
  pollfd p{fd, POLLIN, 0};
  while (!stop && Clock::now() < end)
    if (poll(&p, 1, 20) > 0) return true;
  return false;
}

// One recv may bring only part of a request, so pieces are joined until the blank line and the
// announced body are there. With the blank line at 100 and Content-Length 20, reading ends at 100
// + 4 + 20 = 124 bytes. On a close, an error, the deadline or a stop, the text so far is returned,
// perhaps incomplete.
std::string ReadRequest(int fd, Clock::time_point end, const std::atomic<bool>& stop) {
  std::string text;
  char chunk[4096];
  while (WaitReadable(fd, end, stop)) {
    ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    text.append(chunk, size_t(n));
    size_t head = text.find("\r\n\r\n");
    if (head == std::string::npos) continue;
    size_t length = 0;
    size_t at = text.find("Content-Length: ");
    // The header counts only before the blank line, so the same words in a body are ignored; 16
    // skips the name, colon and space.
    if (at != std::string::npos && at < head) length = std::strtoul(text.c_str() + at + 16, nullptr, 10);
    if (text.size() >= head + 4 + length) break;
  }
  return text;
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Reply(const std::string& inner) { return "<?xml version=\"1.0\"?>\n<hiscore>" + inner + "</hiscore>\n"; }

}  // namespace

// "a%26b+c" becomes "a&b c". A "%" with fewer than two characters after it is kept as it stands.
std::string FormDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size()) {
      out += char(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The first of several fields with the same name wins. A missing field and an empty one both give
// "", so Has is needed to tell them apart.
std::string TRequestRecord::Field(const char* name) const {
  for (const TField& f : fields)
    if (f.first == name) return f.second;
  return "";
}

bool TRequestRecord::Has(const char* name) const {
  return std::any_of(fields.begin(), fields.end(), [&](const TField& f) { return f.first == name; });
}

std::vector<std::string> TRequestRecord::Names() const {
  std::vector<std::string> names;
  for (const TField& f : fields) names.push_back(f.first);
  return names;
}

TScoreServer::TScoreServer(std::string key, int lifeSeconds) : mKey(std::move(key)) {
  mTables = {{"all", "All time"}, {"week", "This week"}};
  mListen = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  // The address was bound with port 0, which lets the system pick a free port; reading it back
  // makes the port known to Url.
  getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len);
  mPort = ntohs(addr.sin_port);
  listen(mListen, 8);
  mThread = std::thread([this, lifeSeconds] { Serve(lifeSeconds); });
}

TScoreServer::~TScoreServer() { Stop(); }

// The order matters: the flag ends Serve's loops, the join waits for the thread, and only then is
// the socket closed, so the thread can't poll a closed descriptor. A second call finds nothing to
// join and mListen at -1, so the destructor may follow an explicit Stop.
void TScoreServer::Stop() {
  mStop = true;
  Wait();
  // Later connections are refused.
  if (mListen >= 0) close(mListen);
  mListen = -1;
}

void TScoreServer::Wait() {
  if (mThread.joinable()) mThread.join();
}

std::string TScoreServer::Url() const { return "http://127.0.0.1:" + std::to_string(mPort) + "/go/hiscore"; }

void TScoreServer::SetTables(std::vector<std::pair<std::string, std::string>> tables) {
  std::lock_guard<std::mutex> lock(mMutex);
  mTables = std::move(tables);
}

void TScoreServer::AddAccount(const std::string& user, const std::string& password) {
  std::lock_guard<std::mutex> lock(mMutex);
  mAccounts[user] = password;
}

void TScoreServer::AddRow(const std::string& table, TBoardRow row) {
  std::lock_guard<std::mutex> lock(mMutex);
  mBoards[table].push_back(std::move(row));
}

void TScoreServer::SetReply(const std::string& reply) {
  std::lock_guard<std::mutex> lock(mMutex);
  mReply = reply;
}

std::vector<TRequestRecord> TScoreServer::Requests() {
  std::lock_guard<std::mutex> lock(mMutex);
  return mRequests;
}

void TScoreServer::Serve(int lifeSeconds) {
  Clock::time_point end = Clock::now() + std::chrono::seconds(lifeSeconds);
  while (WaitReadable(mListen, end, mStop)) {
    int fd = accept(mListen, nullptr, nullptr);
    if (fd < 0) break;
    std::string request = ReadRequest(fd, end, mStop);
    size_t head = request.find("\r\n\r\n");
    TRequestRecord record;
    if (head != std::string::npos) record.body = request.substr(head + 4);
    size_t start = 0;
    // Pairs are split before decoding, so an escaped "&" or "=" inside a value doesn't cut it.
    // "a=1&b" gives a with "1" and b with "".
    while (start < record.body.size()) {
      size_t amp = record.body.find('&', start);
      if (amp == std::string::npos) amp = record.body.size();
      std::string pair = record.body.substr(start, amp - start);
      size_t eq = pair.find('=');
      record.fields.emplace_back(FormDecode(pair.substr(0, eq)),
                                 eq == std::string::npos ? "" : FormDecode(pair.substr(eq + 1)));
      start = amp + 1;
    }
    std::string body;
    {
      // Answer runs first because it fills in record.document, which the stored copy needs. The
      // lock ends before the delay, so a test can read the request while its client still waits.
      std::lock_guard<std::mutex> lock(mMutex);
      body = Answer(record);
      mRequests.push_back(record);
    }
    // A slow server: the reply waits, unless the client goes away first.
    bool left = false;
    Clock::time_point due = Clock::now() + std::chrono::milliseconds(mDelayMs.load());
    char c;
    while (!left && !mStop && Clock::now() < due && Clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      // Data that still arrives is dropped byte by byte; 0 or less from recv means the client has
      // left. A stop or the end of the lifetime cuts the delay short, and the reply is still sent.
      if (poll(&p, 1, 20) > 0 && recv(fd, &c, 1, 0) <= 0) left = true;
    }
    if (left) {
      mAbandoned++;
    } else {
      std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
      // MSG_NOSIGNAL makes a closed connection an error return instead of a SIGPIPE, which would
      // end the test process.
      send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
    close(fd);
  }
}

std::string TScoreServer::Board(const std::string& table, const std::string& user) {
  // Sorting a copy keeps the stored board in order of arrival, and the stable sort leaves equal
  // scores in that order.
  std::vector<TBoardRow> rows = mBoards[table];
  std::stable_sort(rows.begin(), rows.end(), [](const TBoardRow& a, const TBoardRow& b) { return a.score > b.score; });
  std::string out = "<scores>";
  int rank = 0;
  bool marked = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Equal scores share the rank of the first of them: 100, 90, 90, 80 get 1, 2, 2, 4.
    if (i == 0 || rows[i].score != rows[i - 1].score) rank = int(i) + 1;
    bool mine = !marked && !user.empty() && !rows[i].anonymous && rows[i].name == user;
    marked = marked || mine;
    out += "<score rank=\"" + std::to_string(rank) + "\" score=\"" + std::to_string(rows[i].score) + "\" name=\"" +
           Escape(rows[i].name) + "\" guid=\"" + rows[i].guid + "\" anonymous=\"" +
           (rows[i].anonymous ? "true" : "false") + "\"" + (mine ? " account=\"true\"" : "") + "/>";
  }
  return out + "</scores>";
}

std::string TScoreServer::Answer(TRequestRecord& record) {
  std::string action = record.Field("action");
  std::string sealed = action == "submit" ? record.Field("score") : action == "medals" ? record.Field("medals") : "";
  // Deciphering comes before the fixed reply is looked at, so a test that uses SetReply still
  // finds the document in the record. If it fails, the document stays empty.
  if (!sealed.empty()) {
    TDataCipher cipher(TString(mKey.c_str()));
    std::vector<char> plain(sealed.size() + 16, '\0');
    if (cipher.Decrypt(sealed.data(), int(sealed.size()), plain.data(), int(plain.size()) - 1, true) == 0)
      record.document.assign(plain.data(), size_t(cipher.GetLastLength()));
  }
  if (!mReply.empty()) return mReply;

  if (action == "tables") {
    std::string out = "<tables>";
    for (const auto& [id, name] : mTables) out += "<table table=\"" + id + "\" name=\"" + Escape(name) + "\"/>";
    return Reply(out + "</tables>");
  }
  if (action == "get") {
    if (!record.Has("type")) return Reply("<protocolError>Missing required parameter: type</protocolError>");
    std::string table = record.Has("table") ? record.Field("table") : mTables.empty() ? "" : mTables[0].first;
    return Reply(Board(table, record.Field("username")));
  }
  if (action != "submit" && action != "medals") return Reply("<protocolError>Unknown action</protocolError>");

  TXmlNode root;
  root.Parse(record.document.c_str(), int(record.document.size()));
  TXmlNode* element = root.FindChild(action == "submit" ? "score" : "medals");
  if (!element) return Reply("<protocolError>Unreadable document</protocolError>");
  std::string user = element->GetAttribute("name").CStr();
  std::string password = element->GetAttribute("password").CStr();
  // An empty password makes the score anonymous and skips the account check. Otherwise an unknown
  // user and a wrong password get the same message, and no row is stored.
  bool anonymous = password.empty();
  if (!anonymous) {
    auto known = mAccounts.find(user);
    if (known == mAccounts.end() || known->second != password)
      return Reply("<message>hiscore.error.invalidUsernameOrPassword: wrong user name or password</message>");
  }
  if (action == "medals") return Reply("<medals/>");
  TBoardRow row{user, element->GetAttribute("score").ToInt(), element->GetAttribute("guid").CStr(), anonymous};
  for (const auto& table : mTables) {
    std::vector<TBoardRow>& board = mBoards[table.first];
    // The guid identifies a score: sent again, it overwrites its row in each table, even with a
    // lower score, instead of adding a second one.
    auto same = std::find_if(board.begin(), board.end(), [&](const TBoardRow& r) { return r.guid == row.guid; });
    if (same != board.end())
      *same = row;
    else
      board.push_back(row);
  }
  return Reply("<score/>");
}

}  // namespace scoretest

// An HTTPS server for the tests on 127.0.0.1 with a certificate of its own, made when it starts
// (self-signed, for the name 127.0.0.1): clients trust it only when told to. It answers each
// connection with the same reply and stops by itself after a few seconds.
#pragma once

#include <atomic>
#include <string>
#include <thread>

struct ssl_ctx_st;

namespace scoretest {

class TTlsServer {
 public:
  // certFile: where the server's certificate is written (PEM), for a client to trust. status:
  // the reply's status line after "HTTP/1.1 "; headers: more header lines, each ending "\r\n".
  TTlsServer(const std::string& certFile, std::string reply, std::string status = "200 OK",
             std::string headers = std::string());
  ~TTlsServer();
  TTlsServer(const TTlsServer&) = delete;
  TTlsServer& operator=(const TTlsServer&) = delete;

  std::string Url() const { return "https://127.0.0.1:" + std::to_string(mPort) + "/go/hiscore"; }
  // Handshakes that ended in a reply.
  int Served() const { return mServed; }

 private:
  void Serve();

  std::string mReply;
  std::string mHead;
  ssl_ctx_st* mContext = nullptr;
  int mListen = -1;
  int mPort = 0;
  std::atomic<bool> mStop{false};
  std::atomic<int> mServed{0};
  std::thread mThread;
};

}  // namespace scoretest

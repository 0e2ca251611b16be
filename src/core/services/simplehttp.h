// Asynchronous HTTP and HTTPS requests on worker threads, URL encoding and GUID texts.
#pragma once

#include "core/platform/platformservices.h"
#include "core/platform/tstring.h"

#include <memory>

struct TSimpleHttpRequest;

// Transfer limits of every request.
constexpr long kHttpConnectTimeoutMs = 5000;
// How long a stop waits for the stopped requests' workers to end.
constexpr int kHttpWorkerEndWaitMs = 3000;
constexpr long kHttpTotalTimeoutMs = 60000;
constexpr long kHttpLowSpeedBytes = 1;  // slower than this for kHttpLowSpeedSeconds fails
constexpr long kHttpLowSpeedSeconds = 20;
constexpr int kHttpDefaultMaxReply = 16 * 1024 * 1024;

// Request option bits.
enum : int { kHttpNoCacheWrite = 1, kHttpIgnoreCertName = 2 };

class TSimpleHttp : public THttpClient {
 public:
  TSimpleHttp();
  ~TSimpleHttp() override;
  TSimpleHttp(const TSimpleHttp&) = delete;
  TSimpleHttp& operator=(const TSimpleHttp&) = delete;

  // An empty output file name receives into memory; else a file-layer name written as bytes.
  void SetUrl(const TString& url, bool post, const TString& outputFile = TString()) override;
  void AddParam(const TString& name, const TString& value) override;
  void AddParam(const TString& name, int value);
  // Starts the request on its own thread; the returned record belongs to that thread.
  TSimpleHttpRequest* Send(int options);
  void Send(bool flag) override { Send(flag ? 1 : 0); }
  int GetStatus() override;
  // The received bytes, NUL-terminated, once the status is done; else null. Valid until the next
  // SetUrl, Send or destruction.
  const char* GetData() const;

  // Replies longer than this fail.
  void SetMaxReplyBytes(int bytes) { mMaxReply = bytes; }
  // Certificates of later requests are checked against this PEM file instead of the system's
  // store (empty: the system's store).
  void SetCaFile(const TString& path) { mCaFile = path; }

 private:
  void Release();

  TString mUrl;
  TString mOutputFile;
  TString mForm;
  TString mExtraHeader;
  bool mFirstField = true;
  bool mPost = false;
  int mMaxReply = kHttpDefaultMaxReply;
  TString mCaFile;
  std::shared_ptr<TSimpleHttpRequest> mRequest;
};

// The platform's HTTP client factory: TPlatformFactories::httpClient = CreateSimpleHttp.
THttpClient* CreateSimpleHttp();

// Requests of the current context whose worker thread has not ended yet.
int SimpleHttpLiveWorkers();
// Stops the current context's running requests (each at its next callback, logged as abandoned)
// and joins their workers; requests sent later run as usual. The end of the context does it too,
// before the parts the workers use (the log, the file layer) go. A worker that has not ended
// kHttpWorkerEndWaitMs after the stop (held in a name lookup, which no callback interrupts) is
// left to end on its own, logged: from then on it touches nothing of the engine (no log line, no
// file; a reply file it opened stays open), only its own request record and libcurl's handle.
void SimpleHttpStopWorkers();

// Percent-encodes (upper-case hex) the reserved characters " \"#$%&+,/:;<=>?@[\\]^`{|}", control
// bytes, DEL and every byte from 0x80 up (UTF-8 text goes as its encoded bytes); the rest is kept.
TString UrlEncode(const TString& text);

// A fresh GUID as 32 lower-case hex digits.
TString CreateGuidString();
// The same text for given GUID bytes.
TString GuidToString(const uint8_t guid[16]);

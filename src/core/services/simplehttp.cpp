#include "core/services/simplehttp.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/enginecontext.h"
#include "core/platform/file.h"
#include "core/platform/guid.h"
#include "core/platform/log.h"
#include "core/platform/testseams.h"

struct TSimpleHttpRequest {
  std::string url;
  std::string outputFile;
  std::string extraHeader;
  std::string body;
  std::string caFile;
  bool post = false;
  int options = 0;
  int maxReply = 0;
  void (*nameLookup)() = nullptr;  // the seam, read when the request was sent

  // Written by the worker only.
  TFile* file = nullptr;
  bool fileTried = false;
  bool fileFailed = false;
  bool tooLong = false;
  int received = 0;
  std::vector<char> buffer;  // memory output, NUL-terminated

  std::atomic<bool> released{false};
  std::atomic<bool> stopped{false};  // by its context: at the context's end or the program's
  std::atomic<bool> ended{false};    // its worker has nothing left to do
  std::atomic<int> status{THttpClient::kRunning};

  // The worker reaches the engine (the log, the file layer) only under this lock and while it is
  // not left behind; its end is signalled under it.
  std::mutex engineMutex;
  std::condition_variable endedSignal;
  bool leftBehind = false;

  void Run();
  // The worker's end: signalled to a stop that waits for it.
  void End();
  bool OpenOutput();
  size_t Write(const char* bytes, size_t n);
  void Report(const std::string& line);
};

namespace {

// The HTTP workers of the run (a part of the engine context): the thread of each request, joined
// before the context's platform parts go. A worker logs and writes files: the parts it reaches are
// made first, so they go after this one. A stopped request ends at its next callback (curl calls
// the progress callback at least once a second), so the join is prompt, except in a name lookup,
// which libcurl waits out when the request ends: past kHttpWorkerEndWaitMs such a worker is left
// behind (detached), shut off from the engine.
class THttpWorkers {
 public:
  THttpWorkers() {
    RequirePlatformParts();
    TestSeams();
  }
  ~THttpWorkers() { StopAll(); }

  void Start(const std::shared_ptr<TSimpleHttpRequest>& request) {
    std::lock_guard<std::mutex> lock(mMutex);
    JoinEnded();
    mWorkers.push_back({std::thread([request] {
                          request->Run();
                          request->End();
                        }),
                        request});
  }

  // Stops the requests running now (later ones run as usual) and joins their workers; those not
  // ended within kHttpWorkerEndWaitMs are left behind.
  void StopAll() {
    std::vector<TWorker> workers;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      for (TWorker& worker : mWorkers) worker.request->stopped.store(true);
      workers.swap(mWorkers);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHttpWorkerEndWaitMs);
    for (TWorker& worker : workers) {
      TSimpleHttpRequest& request = *worker.request;
      std::unique_lock<std::mutex> lock(request.engineMutex);
      if (request.endedSignal.wait_until(lock, deadline, [&] { return request.ended.load(); })) {
        lock.unlock();
        worker.thread.join();
        continue;
      }
      // Its record stays with its thread (which holds it) until the thread ends.
      request.leftBehind = true;
      lock.unlock();
      worker.thread.detach();
      Log("HTTP request still running %d ms after it was stopped: left to end on its own", kHttpWorkerEndWaitMs);
    }
  }

  int Live() {
    std::lock_guard<std::mutex> lock(mMutex);
    JoinEnded();
    return static_cast<int>(mWorkers.size());
  }

 private:
  struct TWorker {
    std::thread thread;
    std::shared_ptr<TSimpleHttpRequest> request;
  };

  // Joins the workers that have ended; the caller holds the lock.
  void JoinEnded() {
    for (auto it = mWorkers.begin(); it != mWorkers.end();) {
      if (!it->request->ended.load()) {
        ++it;
        continue;
      }
      it->thread.join();
      it = mWorkers.erase(it);
    }
  }

  std::mutex mMutex;
  std::vector<TWorker> mWorkers;
};

bool IsHttpUrl(const std::string& url) {
  auto startsWith = [&](const char* prefix) { return strncasecmp(url.c_str(), prefix, strlen(prefix)) == 0; };
  return startsWith("http://") || startsWith("https://");
}

size_t WriteCallback(char* bytes, size_t size, size_t count, void* user) {
  return static_cast<TSimpleHttpRequest*>(user)->Write(bytes, size * count);
}

size_t HeaderCallback(char*, size_t size, size_t count, void* user) {
  auto* request = static_cast<TSimpleHttpRequest*>(user);
  if (!request->OpenOutput()) return 0;
  return size * count;
}

int ProgressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* request = static_cast<TSimpleHttpRequest*>(user);
  return request->released.load() || request->stopped.load() ? 1 : 0;
}

// A request stopped before its name lookup starts makes none.
int ResolverStartCallback(void*, void*, void* user) {
  auto* request = static_cast<TSimpleHttpRequest*>(user);
  if (request->nameLookup) request->nameLookup();
  return request->released.load() || request->stopped.load() ? 1 : 0;
}

// Why a request failed, for its one log line; never the body.
std::string FailureReason(CURLcode result, const TSimpleHttpRequest& request, long httpCode) {
  if (request.tooLong || result == CURLE_FILESIZE_EXCEEDED)
    return "the reply is over the cap of " + std::to_string(request.maxReply) + " bytes";
  if (result == CURLE_ABORTED_BY_CALLBACK || request.released.load() || request.stopped.load()) return "abandoned";
  if (result == CURLE_WRITE_ERROR) return "the reply could not be written";
  if (result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_CACERT_BADFILE ||
      result == CURLE_SSL_CONNECT_ERROR)
    return std::string("the server's certificate or secure connection was refused (") +
           curl_easy_strerror(result) + ")";
  if (result == CURLE_UNSUPPORTED_PROTOCOL) return "a redirect to a refused protocol";
  if (result == CURLE_TOO_MANY_REDIRECTS) return "too many redirects";
  if (result == CURLE_OK) return "a redirect (" + std::to_string(httpCode) + ") not followed";
  return curl_easy_strerror(result);
}

}  // namespace

void TSimpleHttpRequest::End() {
  {
    std::lock_guard<std::mutex> lock(engineMutex);
    ended.store(true);
  }
  endedSignal.notify_all();
}

void TSimpleHttpRequest::Report(const std::string& line) {
  std::lock_guard<std::mutex> lock(engineMutex);
  if (!leftBehind) Log("%s", line.c_str());
}

bool TSimpleHttpRequest::OpenOutput() {
  if (outputFile.empty()) return true;
  if (!fileTried) {
    std::lock_guard<std::mutex> lock(engineMutex);
    fileTried = true;
    if (!leftBehind) file = FileOpen(TString(outputFile.c_str()), kFileWriteBinary);
    fileFailed = file == nullptr;
  }
  return !fileFailed;
}

size_t TSimpleHttpRequest::Write(const char* bytes, size_t n) {
  if (released.load() || !OpenOutput()) return 0;
  if (n > static_cast<size_t>(maxReply - received)) {
    tooLong = true;
    return 0;
  }
  if (file) {
    std::lock_guard<std::mutex> lock(engineMutex);
    if (leftBehind || FileWrite(file, bytes, static_cast<int>(n)) != static_cast<int>(n)) return 0;
  } else {
    buffer.insert(buffer.end() - 1, bytes, bytes + n);
  }
  received += static_cast<int>(n);
  return n;
}

void TSimpleHttpRequest::Run() {
  if (outputFile.empty()) buffer.assign(1, '\0');
  if (!IsHttpUrl(url)) {
    Report(std::string("Error creating connection (") + (post ? "POST" : "InternetOpenUrl") + ") 0");
    status.store(THttpClient::kFailed);
    return;
  }
  bool https = strncasecmp(url.c_str(), "https:", 6) == 0;
  const std::string kind = https ? "HTTPS" : post ? "POST" : "InternetOpenUrl";

  CURL* curl = curl_easy_init();
  if (!curl) {
    Report("Error creating connection (" + kind + ") 0");
    status.store(THttpClient::kFailed);
    return;
  }
  curl_slist* headers = nullptr;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // An https request never goes on in clear, and a submission is never sent again elsewhere.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, post ? 0L : 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "qvlib");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kHttpConnectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kHttpTotalTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kHttpLowSpeedBytes);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kHttpLowSpeedSeconds);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxReply));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteCallback);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, HeaderCallback);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_RESOLVER_START_FUNCTION, ResolverStartCallback);
  curl_easy_setopt(curl, CURLOPT_RESOLVER_START_DATA, this);
  if (post) {
    headers = curl_slist_append(
        headers, extraHeader.empty() ? "Content-Type: application/x-www-form-urlencoded" : extraHeader.c_str());
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  }

  CURLcode result = curl_easy_perform(curl);
  long connectError = 0, httpCode = 0;
  curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &connectError);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &httpCode);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);

  if (result == CURLE_OK && !OpenOutput()) result = CURLE_WRITE_ERROR;
  if (file) {
    std::lock_guard<std::mutex> lock(engineMutex);
    if (!leftBehind) FileClose(file);
  }
  file = nullptr;

  // A redirect that was not followed is no reply.
  bool unfollowed = result == CURLE_OK && httpCode >= 300 && httpCode < 400;
  if (fileFailed) {
    Report("HTTP request failed (" + kind + "): the output file could not be opened");
    status.store(THttpClient::kFileNotOpened);
  } else if (result == CURLE_OK && !unfollowed) {
    status.store(THttpClient::kDone);
  } else {
    if ((result == CURLE_COULDNT_CONNECT || result == CURLE_COULDNT_RESOLVE_HOST ||
         result == CURLE_OPERATION_TIMEDOUT) && received == 0) {
      Report("Error creating connection (" + kind + ") " + std::to_string(connectError));
    } else {
      Report("HTTP request failed (" + kind + "): " + FailureReason(result, *this, httpCode));
    }
    status.store(THttpClient::kFailed);
  }
}

TSimpleHttp::TSimpleHttp() = default;

TSimpleHttp::~TSimpleHttp() { Release(); }

void TSimpleHttp::Release() {
  if (!mRequest) return;
  mRequest->released.store(true);
  mRequest.reset();
}

void TSimpleHttp::SetUrl(const TString& url, bool post, const TString& outputFile) {
  // curl's setup is the process's, done once whatever the context.
  static std::once_flag curlInit;
  std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  mUrl = url;
  mOutputFile = outputFile;
  mPost = post;
  mForm = TString();
  mExtraHeader = TString();
  mFirstField = true;
  Release();
}

void TSimpleHttp::AddParam(const TString& name, const TString& value) {
  TString pair = name + "=" + UrlEncode(value);
  if (mPost) {
    if (!mFirstField) mForm += '&';
    mForm += pair;
  } else {
    mUrl += mFirstField ? '?' : '&';
    mUrl += pair;
  }
  mFirstField = false;
}

void TSimpleHttp::AddParam(const TString& name, int value) { AddParam(name, TString::Format("%d", value)); }

TSimpleHttpRequest* TSimpleHttp::Send(int options) {
  Release();
  auto request = std::make_shared<TSimpleHttpRequest>();
  request->url = mUrl.CStr();
  request->outputFile = mOutputFile.CStr();
  request->extraHeader = mExtraHeader.CStr();
  request->body.assign(mForm.CStr(), static_cast<size_t>(mForm.Length()));
  request->caFile = mCaFile.CStr();
  request->post = mPost;
  request->options = options;
  request->maxReply = mMaxReply;
  request->nameLookup = TestSeams().httpNameLookup.Get();
  mRequest = request;
  Context().Part<THttpWorkers>().Start(request);
  return mRequest.get();
}

int TSimpleHttp::GetStatus() { return mRequest ? mRequest->status.load() : kFailed; }

const char* TSimpleHttp::GetData() const {
  if (!mRequest || mRequest->status.load() != kDone || mRequest->buffer.empty()) return nullptr;
  return mRequest->buffer.data();
}

THttpClient* CreateSimpleHttp() { return new TSimpleHttp; }

int SimpleHttpLiveWorkers() {
  THttpWorkers* workers = Context().Find<THttpWorkers>();
  return workers != nullptr ? workers->Live() : 0;
}

void SimpleHttpStopWorkers() {
  if (THttpWorkers* workers = Context().Find<THttpWorkers>()) workers->StopAll();
}

TString UrlEncode(const TString& text) {
  static const char kEncoded[] = " \"#$%&+,/:;<=>?@[\\]^`{|}";
  static const char kHex[] = "0123456789ABCDEF";
  TString out;
  const char* bytes = text.CStr();
  for (int i = 0; i < text.Length(); ++i) {
    char c = bytes[i];
    unsigned char byte = static_cast<unsigned char>(c);
    // Control bytes (CR and LF above all) and bytes from 0x80 up have no place in a URL or a form.
    if (byte < 0x20 || byte >= 0x7F || strchr(kEncoded, c)) {
      out += '%';
      out += kHex[(static_cast<unsigned char>(c) >> 4) & 15];
      out += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      out += c;
    }
  }
  return out;
}

TString GuidToString(const uint8_t guid[16]) {
  uint32_t words[4];
  for (int w = 0; w < 4; ++w) {
    const uint8_t* b = guid + 4 * w;
    words[w] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  return TString::Format("%08x%08x%08x%08x", words[0], words[1], words[2], words[3]);
}

TString CreateGuidString() {
  uint8_t guid[16];
  CreateGuid(guid);
  return GuidToString(guid);
}

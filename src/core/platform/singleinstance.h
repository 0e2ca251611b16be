// One running copy per program path: an abstract-namespace Unix socket held while the program
// runs (the kernel drops it with the process, so a crash leaves no stale lock). A later copy
// connects to it to ask the running one to come to the front.
#pragma once

#include "core/platform/tstring.h"

class TSingleInstance {
 public:
  enum TResult { kAcquired, kOtherRunning, kFailed };

  TSingleInstance() = default;
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  // Socket name for a program path: the path lower-cased without "/" and ":", plus "_MUTEX";
  // a hash of it when that is too long for a socket name.
  static TString InstanceName(const TString& modulePath);

  // Takes the name; when another process holds it, asks that one to come forward.
  TResult Acquire(const TString& name);
  // Requests from later copies that arrived since the last call (never blocks).
  int TakeRequests();
  void Release();

 private:
  int mSocket = -1;
};

// One running copy per program path and user: an abstract-namespace Unix socket held while the program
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

  // Socket name for a program path and a user id: the path lower-cased without "/" and ":", then
  // "_", the user id and "_MUTEX"; a hash of path and user when that is too long for a socket
  // name. Abstract names are machine-wide, so the user id keeps each user's copy apart.
  static TString InstanceName(const TString& modulePath, unsigned user);
  // The same for the calling user.
  static TString InstanceName(const TString& modulePath);

  // Takes the name; when another process holds it, asks that one to come forward.
  TResult Acquire(const TString& name);
  // Requests from later copies that arrived since the last call (never blocks).
  int TakeRequests();
  void Release();

 private:
  int mSocket = -1;
};

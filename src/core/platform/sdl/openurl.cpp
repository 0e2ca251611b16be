/*
 * Passes links to SDL's opener or to a named program it starts directly. The two opening functions
 * don't check the scheme, so a caller asks IsOpenableUrl first, as TPlatformImpl::OpenURL does.
 */
#include "core/platform/sdl/openurl.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <thread>

#include "core/platform/testseams.h"

extern char** environ;

namespace {

int SdlOpener(const char* url) { return SDL_OpenURL(url); }

}  // namespace

bool IsOpenableUrl(const TString& url) {
  int colon = url.FindChar(':');
  // A colon at position 0 leaves an empty scheme, which is refused like a link with no colon.
  if (colon <= 0) return false;
  TString scheme = url.Substr(0, colon);
  scheme.ToLower();
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

int OpenUrlWithSystem(const TString& url) {
  return (TestSeams().urlOpener ? TestSeams().urlOpener.Get() : &SdlOpener)(url.CStr()) == 0 ? kOpenUrlDone
                                                                                             : kOpenUrlFailed;
}

int OpenUrlWithProgram(const TString& program, const TString& url) {
  if (program.Length() == 0) return kOpenUrlFailed;
  TString programCopy = program;
  TString urlCopy = url;
  char* argv[] = {const_cast<char*>(programCopy.CStr()), const_cast<char*>(urlCopy.CStr()), nullptr};
  pid_t pid = 0;
  // Success tells that the program was started, not that it opened the link.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return kOpenUrlFailed;
  // Reap the child whenever it ends.
  std::thread([pid] {
    // An ended child stays a zombie until it is waited for; the detached thread does that without
    // holding up the caller.
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return kOpenUrlDone;
}

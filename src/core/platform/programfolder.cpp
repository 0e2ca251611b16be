/*
 * Finds the executable's folder through /proc and keeps it in the engine context, guarded by a
 * mutex. Setting a folder first means the lookup isn't made.
 */
#include "core/platform/programfolder.h"

#include <limits.h>
#include <unistd.h>

#include <mutex>

#include "core/platform/enginecontext.h"

namespace {

// The engine context's part: the folder, found on first use or set.
struct TFolderState {
  std::mutex mutex;
  bool known = false;
  TString folder;
};

TFolderState& State() { return Context().Part<TFolderState>(); }

TString FolderOfExecutable() {
  TString full = GetProgramPath();
  int slash = full.FindChar('/', TString::kBackwards);
  // Keeps the slash: "/opt/game/run" gives "/opt/game/".
  return slash < 0 ? TString() : full.Substr(0, slash + 1);
}

}  // namespace

TString GetProgramPath() {
  char path[PATH_MAX];
  // readlink adds no NUL, so its length is passed on.
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  return n > 0 ? TString(path, static_cast<int>(n)) : TString();
}

TString GetProgramFolder() {
  TFolderState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.known) {
    state.folder = FolderOfExecutable();
    // An empty result is kept too, so a failed lookup isn't repeated.
    state.known = true;
  }
  return state.folder;
}

void SetProgramFolder(const TString& folder) {
  TFolderState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.folder = folder;
  int n = folder.Length();
  if (n > 0 && folder.CharAt(n - 1) != '/') state.folder += '/';
  state.known = true;
}

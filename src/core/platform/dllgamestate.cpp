/*
 * Loads handler modules, shared libraries with ".qvmod" in their file names, and passes game state
 * calls on to the handler object each one creates. LoadHandlerModules searches the assets folder,
 * gives each file found its own TDllGameState and registers those whose Load succeeds. Without a
 * handler the forwarding methods answer false, or in GetValue the value passed in. A library has
 * to stay open as long as its handler lives, since the handler's code is in it.
 */
#include "core/platform/dllgamestate.h"

#include "core/platform/gamestate.h"
#include "core/platform/log.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Names of the regular files directly in the folder that contain ".qvmod",
// in the order of their lower-cased names.
std::vector<std::string> FindModuleFiles(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> found;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return {};
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    std::string lowered = Lowered(name);
    // The text may stand anywhere in the name and in either case, so "Mod.QVMOD.bak" is taken too.
    if (lowered.find(".qvmod") == std::string::npos) continue;
    struct stat info;
    // stat follows links, so a link to a regular file counts as one.
    if (stat((folder + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    found.emplace_back(lowered, name);
  }
  closedir(dir);
  // readdir promises no order, and this one decides the order in which handlers are registered.
  // Names that differ only in case are ordered by their real spelling.
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& entry : found) names.push_back(std::move(entry.second));
  return names;
}

}  // namespace

TDllGameState::TDllGameState() : mModule(new TModule) {}

TDllGameState::~TDllGameState() {
  // The module's own function destroys the handler it created, and this must come before dlclose,
  // which may unmap that function's code.
  if (mModule->handler != nullptr && mModule->destroy != nullptr) mModule->destroy(mModule->handler);
  if (mModule->library != nullptr) dlclose(mModule->library);
  delete mModule;
}

bool TDllGameState::Load(const TString& fileName) {
  if (fileName.Length() == 0 || fileName.CharAt(0) != '/') {
    Log("Handler module %s: not an absolute path", fileName.CStr());
    return false;
  }
  // RTLD_NOW makes a missing function fail here instead of at a later call. RTLD_LOCAL keeps a
  // module's symbols out of the lookups of libraries loaded later, as the modules share the same
  // export names.
  mModule->library = dlopen(fileName.CStr(), RTLD_NOW | RTLD_LOCAL);
  if (mModule->library == nullptr) {
    const char* error = dlerror();
    Log("Handler module %s: %s", fileName.CStr(), error != nullptr ? error : "cannot be loaded");
    return false;
  }
  mModule->create = reinterpret_cast<TCreateHandlerFunc>(dlsym(mModule->library, LF_HANDLER_CREATE_NAME));
  mModule->destroy = reinterpret_cast<TDestroyHandlerFunc>(dlsym(mModule->library, LF_HANDLER_DESTROY_NAME));
  // Failures from here on leave the library open; the destructor closes it when the caller deletes
  // the object.
  if (mModule->create == nullptr || mModule->destroy == nullptr) {
    Log("Handler module %s: missing " LF_HANDLER_CREATE_NAME " or " LF_HANDLER_DESTROY_NAME, fileName.CStr());
    return false;
  }
  mModule->handler = mModule->create();
  if (mModule->handler == nullptr) {
    Log("Handler module %s: no handler created", fileName.CStr());
    return false;
  }
  Log("Handler module %s loaded", fileName.CStr());
  return true;
}

bool TDllGameState::SetValue(const TString& key, const TString& value) {
  return mModule->handler != nullptr && mModule->handler->SetValue(key, value);
}

TString TDllGameState::GetValue(const TString& key, const TString& value) {
  return mModule->handler != nullptr ? mModule->handler->GetValue(key, value) : value;
}

bool TDllGameState::QueryRestartMode() {
  return mModule->handler != nullptr && mModule->handler->QueryRestartMode();
}

bool TDllGameState::QueryJumpToMenu() {
  return mModule->handler != nullptr && mModule->handler->QueryJumpToMenu();
}

bool TDllGameState::QueryMuteGame() {
  return mModule->handler != nullptr && mModule->handler->QueryMuteGame();
}

bool TDllGameState::QueryPause() { return mModule->handler != nullptr && mModule->handler->QueryPause(); }

int LoadHandlerModules(const TString& assetsFolder) {
  std::string folder = assetsFolder.CStr();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  int added = 0;
  for (const std::string& name : FindModuleFiles(folder)) {
    // The path is absolute only if the assets folder is, and Load refuses others.
    TString path = TString((folder + "/" + name).c_str());
    Log("Loading handler module %s", path.CStr());
    auto* module = new TDllGameState();
    if (module->Load(path)) {
      // Once registered, the object is no longer deleted here; a module that failed to load is
      // deleted at once, and the loop goes on with the next.
      TGameState::AddHandler(module);
      ++added;
    } else {
      delete module;
    }
  }
  return added;
}

/*
 * Wraps a score server that lives in a shared library loaded at run time. Load opens the library,
 * looks up its functions by name and creates one server, whose handle the other methods pass along
 * with their arguments. After a request the caller follows its progress with GetStatus and fetches
 * the answer with GetContents. The object owns both the library and the server, and releases them
 * together.
 */
#include "core/services/hiscoremodule.h"

#include <dlfcn.h>

#include "core/platform/log.h"

// Null marks a function the library does not export. dlsym returns bare addresses, so neither the
// compiler nor the loader notices when a signature here differs from the library's; the two have
// to be changed together.
struct THiscoreModule::TFunctions {
  int32_t (*create)() = nullptr;
  void (*setInfo)(int32_t, const char*, const char*, const char**, int, const char**, int) = nullptr;
  void (*loadDef)(int32_t) = nullptr;
  void (*categories)(int32_t, const char*) = nullptr;
  void (*scores)(int32_t, const char*, const char*, const char*, const char*) = nullptr;
  void (*submitScore)(int32_t, const char*, const char*, const char*, const char*, const char*, const char*,
                      const char*, int, const char*, const char*) = nullptr;
  void (*submitMedals)(int32_t, const char*, const char*, const char*, const char*, const char*, const char*) = nullptr;
  int (*status)(int32_t) = nullptr;
  const char* (*contents)(int32_t) = nullptr;
  void (*free)(int32_t) = nullptr;
};

namespace {

template <class F>
void Bind(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
}

// The pointers are borrowed from the strings, so texts must outlive the result and stay unchanged
// meanwhile.
std::vector<const char*> Pointers(const std::vector<TString>& texts) {
  std::vector<const char*> out;
  for (const TString& text : texts) out.push_back(text.CStr());
  return out;
}

}  // namespace

std::unique_ptr<THiscoreModule> THiscoreModule::Load(const TString& folder) {
  // With no folder the path would be a bare file name, which dlopen looks for in the system's
  // library directories.
  if (folder.Length() == 0) return nullptr;
  TString path = folder + kHiscoreModuleName;
  // RTLD_NOW makes a library with unresolved symbols fail here and not in the middle of a later
  // call; RTLD_LOCAL keeps its symbols from being used to resolve those of other libraries.
  void* library = dlopen(path.CStr(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  std::unique_ptr<THiscoreModule> module(new THiscoreModule());
  // Stored at once, so that every later return closes the library through the destructor.
  module->mLibrary = library;
  module->mFunctions = std::make_unique<TFunctions>();
  TFunctions& f = *module->mFunctions;
  Bind(library, "HiscoreServer_CreateLocalServer", f.create);
  Bind(library, "HiscoreServer_SetServerInfo", f.setInfo);
  Bind(library, "HiscoreServer_LoadServerDefFile", f.loadDef);
  Bind(library, "HiscoreServer_RequestCategoryInformation", f.categories);
  Bind(library, "HiscoreServer_RequestScores", f.scores);
  Bind(library, "HiscoreServer_SubmitScore", f.submitScore);
  Bind(library, "HiscoreServer_SubmitMedals", f.submitMedals);
  Bind(library, "HiscoreServer_GetStatus", f.status);
  Bind(library, "HiscoreServer_GetContents", f.contents);
  Bind(library, "HiscoreServer_FreeLocalServer", f.free);
  // setInfo, loadDef and free may be absent; their callers test for null. The functions checked
  // here are called without a test, so a new untested call needs its function added to this list.
  if (!f.create || !f.categories || !f.scores || !f.submitScore || !f.submitMedals || !f.status || !f.contents) {
    Log("HiScores: %s lacks a request, status or contents function; the network is used", path.CStr());
    // No server has been created yet, so the destructor is left with only the library to close.
    f.free = nullptr;
    return nullptr;
  }
  module->mHandle = f.create();
  return module;
}

// The server is freed first, because the free function is code inside the library and is gone
// after dlclose. The destructor stands in this file because the unique_ptr needs the complete
// TFunctions to delete it.
THiscoreModule::~THiscoreModule() {
  if (mFunctions && mFunctions->free && mHandle != 0) mFunctions->free(mHandle);
  if (mLibrary) dlclose(mLibrary);
}

void THiscoreModule::SetServerInfo(const TString& gameId, const TString& key, const std::vector<TString>& modes,
                                   const std::vector<TString>& medals) {
  if (!mFunctions->setInfo) return;
  // These arrays exist only until the call returns; each is passed with its count.
  std::vector<const char*> modeNames = Pointers(modes), medalNames = Pointers(medals);
  mFunctions->setInfo(mHandle, gameId.CStr(), key.CStr(), modeNames.data(), int(modeNames.size()), medalNames.data(),
                      int(medalNames.size()));
}

void THiscoreModule::LoadServerDefFile() {
  if (mFunctions->loadDef) mFunctions->loadDef(mHandle);
}

void THiscoreModule::RequestCategories(const TString& gameId) { mFunctions->categories(mHandle, gameId.CStr()); }

void THiscoreModule::RequestScores(const TString& gameId, const TString& mode, const char* table, const char* user) {
  mFunctions->scores(mHandle, gameId.CStr(), mode.CStr(), table, user);
}

void THiscoreModule::SubmitScore(const TString& gameId, const TString& mode, const TString& user,
                                 const TString& password, const TString& guid, const TString& version,
                                 const TString& gameData, int score, const TString& key, const TString& extra) {
  mFunctions->submitScore(mHandle, gameId.CStr(), mode.CStr(), user.CStr(), password.CStr(), guid.CStr(),
                          version.CStr(), gameData.CStr(), score, key.CStr(), extra.CStr());
}

void THiscoreModule::SubmitMedals(const TString& gameId, const TString& mode, const TString& user,
                                  const TString& password, const TString& fragment, const TString& key) {
  mFunctions->submitMedals(mHandle, gameId.CStr(), mode.CStr(), user.CStr(), password.CStr(), fragment.CStr(),
                           key.CStr());
}

int THiscoreModule::GetStatus() { return mFunctions->status(mHandle); }

TString THiscoreModule::GetContents() {
  const char* text = mFunctions->contents(mHandle);
  // The text is copied out of the library's memory; null becomes an empty string, so the caller
  // can't tell the two apart.
  return text ? TString(text) : TString();
}

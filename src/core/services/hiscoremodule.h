// The optional local score server: a module "qvservlet_stub.so" in the program's folder that
// answers the score requests in place of the network. Its functions are called only when it
// exports them; a module without its request, status or contents functions is not used.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/platform/tstring.h"

inline constexpr const char kHiscoreModuleName[] = "qvservlet_stub.so";

class THiscoreModule {
 public:
  // Loads the module from the folder (ending in "/") and creates its server; null when there is
  // no usable module.
  static std::unique_ptr<THiscoreModule> Load(const TString& folder);
  ~THiscoreModule();
  THiscoreModule(const THiscoreModule&) = delete;
  THiscoreModule& operator=(const THiscoreModule&) = delete;

  // The game's modes and medals, or the module's own definition file when there is no game id.
  void SetServerInfo(const TString& gameId, const TString& key, const std::vector<TString>& modes,
                     const std::vector<TString>& medals);
  void LoadServerDefFile();
  void RequestCategories(const TString& gameId);
  // table and user: null when absent.
  void RequestScores(const TString& gameId, const TString& mode, const char* table, const char* user);
  void SubmitScore(const TString& gameId, const TString& mode, const TString& user, const TString& password,
                   const TString& guid, const TString& version, const TString& gameData, int score, const TString& key,
                   const TString& extra);
  void SubmitMedals(const TString& gameId, const TString& mode, const TString& user, const TString& password,
                    const TString& fragment, const TString& key);
  // 0 running, 1 done, other values failed.
  int GetStatus();
  TString GetContents();

 private:
  struct TFunctions;
  THiscoreModule() = default;

  void* mLibrary = nullptr;
  int32_t mHandle = 0;
  std::unique_ptr<TFunctions> mFunctions;
};

// A handler module for the bus tests. It records every pair it is offered and
// answers them as game-state key "modseen"; it consumes "modsecret" and pauses
// while "pause" is non-zero. Built with LF_NULL_HANDLER it creates no handler.
#include "core/platform/gamestatehandler.h"

#include <string>

namespace {

class TRecordingHandler : public TGameStateHandler {
 public:
  bool SetValue(const TString& key, const TString& value) override {
    mSeen += std::string(key.CStr()) + "=" + value.CStr() + ";";
    if (key == "pause") mPaused = value.ToInt() != 0;
    return key == "modsecret";
  }
  TString GetValue(const TString& key, const TString& value) override {
    if (key == "modseen") return TString(mSeen.c_str());
    return value;
  }
  bool QueryPause() override { return mPaused; }

 private:
  std::string mSeen;
  bool mPaused = false;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) TGameStateHandler* CreateHandler() {
#ifdef LF_NULL_HANDLER
  return nullptr;
#else
  return new TRecordingHandler;
#endif
}

extern "C" __attribute__((visibility("default"))) void DestroyHandler(TGameStateHandler* handler) {
  delete handler;
}

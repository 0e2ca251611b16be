// A local score server module for the tests: records every call in a text the test reads back
// (StubCalls) and answers each request at once with a fixed reply of its kind.
#include <cstdint>
#include <string>

namespace {

// Grows in call order for as long as the module is loaded; each entry ends with ";", and nothing
// here clears it.
std::string gCalls;
// Holds the reply of the latest request only, so a caller must fetch it before making the next
// request.
std::string gReply;

// Keeps a null argument apart from an empty one in the record, and avoids building a string from
// null.
std::string Text(const char* text) { return text ? text : "<null>"; }

}  // namespace

extern "C" {

// The pointer leads into gCalls, so the next recorded call may invalidate it; copy the text to
// keep it.
const char* StubCalls() { return gCalls.c_str(); }

int32_t HiscoreServer_CreateLocalServer() {
  gCalls += "create;";
  // A fixed handle that turns up again in the record, as in "info 7", "deffile 7" and "free 7",
  // which shows that the caller passes it on.
  return 7;
}

void HiscoreServer_SetServerInfo(int32_t handle, const char* game, const char* key, const char** modes, int modeCount,
                                 const char** medals, int medalCount) {
  gCalls += "info " + std::to_string(handle) + " " + Text(game) + " " + Text(key);
  for (int i = 0; i < modeCount; ++i) gCalls += " mode=" + Text(modes[i]);
  for (int i = 0; i < medalCount; ++i) gCalls += " medal=" + Text(medals[i]);
  gCalls += ";";
}

void HiscoreServer_LoadServerDefFile(int32_t handle) { gCalls += "deffile " + std::to_string(handle) + ";"; }

void HiscoreServer_RequestCategoryInformation(int32_t, const char* game) {
  gCalls += "tables " + Text(game) + ";";
  gReply = "<hiscore><tables><table table=\"local\" name=\"On this computer\"/></tables></hiscore>";
}

void HiscoreServer_RequestScores(int32_t, const char* game, const char* mode, const char* table, const char* user) {
  gCalls += "get " + Text(game) + " " + Text(mode) + " " + Text(table) + " " + Text(user) + ";";
  gReply = "<hiscore><scores><score rank=\"1\" score=\"5\" name=\"Local\"/></scores></hiscore>";
}

void HiscoreServer_SubmitScore(int32_t, const char* game, const char* mode, const char* user, const char* password,
                               const char* guid, const char* version, const char* data, int score, const char* key,
                               const char* extra) {
  // Of the guid only the length is recorded, so the text doesn't depend on its value. A null guid
  // counts as 6, the length of "<null>".
  gCalls += "submit " + Text(game) + " " + Text(mode) + " " + Text(user) + " " + Text(password) + " " +
            std::to_string(std::string(Text(guid)).size()) + " " + Text(version) + " " + Text(data) + " " +
            std::to_string(score) + " " + Text(key) + " " + Text(extra) + ";";
  gReply = "<hiscore><score/></hiscore>";
}

void HiscoreServer_SubmitMedals(int32_t, const char* game, const char* mode, const char* user, const char* password,
                                const char* fragment, const char* key) {
  gCalls += "medals " + Text(game) + " " + Text(mode) + " " + Text(user) + " " + Text(password) + " " + Text(fragment) +
            " " + Text(key) + ";";
  gReply = "<hiscore><medals/></hiscore>";
}

// Needs no waiting state, since each request function has set gReply before it returns. Neither
// this call nor GetContents is recorded, so repeated polling leaves the record unchanged.
int HiscoreServer_GetStatus(int32_t) { return 1; }

const char* HiscoreServer_GetContents(int32_t) { return gReply.c_str(); }

void HiscoreServer_FreeLocalServer(int32_t handle) { gCalls += "free " + std::to_string(handle) + ";"; }
}

/*
 * Works out where a game keeps its data on a Linux-style system and supplies the path and
 * directory helpers for that. The per-user and desktop folders are derived from environment
 * variables and the XDG user-dirs file, the shared one from a root held in the platform state, so
 * SetAllUsersDataRoot has to run before a lookup that should see its folder. GetAppDataFolder
 * creates the folders it reports, while GetDesktopFolder only builds a path. GetFullPath and
 * TDirIterator keep no state between separate uses.
 */
#include "core/platform/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/platform/config.h"
#include "core/platform/platformstate.h"

namespace {

const char* const kDefaultAllUsersRoot = "/var/games";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// An XDG base folder: the variable when it holds an absolute path, else $HOME/fallback.
std::string XdgBase(const char* variable, const char* fallback) {
  // A relative value counts as unset. With HOME empty too the result is empty, which both callers
  // treat as failure.
  std::string value = Env(variable);
  if (!value.empty() && value[0] == '/') return value;
  std::string home = Env("HOME");
  if (home.empty()) return "";
  return home + "/" + fallback;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates a folder and its missing parents; true when it is a folder afterwards.
bool MakeFolderPath(const std::string& path) {
  // Starting at 1 skips the leading slash, so "/a/b" makes "/a" and then "/a/b". The mkdir results
  // are ignored because an existing folder also makes mkdir fail; the final IsFolder decides.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0777);
  mkdir(path.c_str(), 0777);
  return IsFolder(path);
}

// XDG_DESKTOP_DIR of the user-dirs file, or empty.
std::string DesktopFromUserDirs() {
  std::string config = XdgBase("XDG_CONFIG_HOME", ".config");
  if (config.empty()) return "";
  FILE* file = std::fopen((config + "/user-dirs.dirs").c_str(), "r");
  if (!file) return "";
  std::string text;
  char buffer[4096];
  size_t n;
  // The file is a few lines; a huge one isn't a user-dirs file.
  while (text.size() < (1u << 20) && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return ParseUserDirsDesktop(text, Env("HOME"));
}

}  // namespace

// Malformed lines are skipped and the last well-formed assignment wins, even when its value is
// unusable and clears an earlier result. With home "/home/a", the value "$HOME/Desk" gives
// "/home/a/Desk".
std::string ParseUserDirsDesktop(const std::string& text, const std::string& home) {
  std::string result;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // A NUL ends what is read of a line.
    std::string line = text.substr(start, end - start);
    start = end + 1;
    const char* p = line.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    static const char kKey[] = "XDG_DESKTOP_DIR";
    if (std::strncmp(p, kKey, sizeof kKey - 1) != 0) continue;
    p += sizeof kKey - 1;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p++ != '=') continue;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p++ != '"') continue;
    std::string value;
    bool closed = false;
    for (; *p; ++p) {
      if (*p == '"') {
        closed = true;
        break;
      }
      // A backslash makes the next character literal, so an escaped quote doesn't end the value.
      if (*p == '\\' && p[1]) ++p;
      value += *p;
    }
    if (!closed) continue;
    // The check after the fifth character keeps a longer name such as "$HOMES" from being
    // expanded.
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
      result = home.empty() ? "" : home + value.substr(5);
    } else if (!value.empty() && value[0] == '/') {
      result = value;
    } else {
      result.clear();
    }
  }
  return result;
}

// Works on the text alone: links aren't resolved and the path needn't exist. From "/srv/game",
// "../data/./x/" becomes "/srv/data/x/". Empty input, an unreadable current folder or an overlong
// result gives an empty string.
TString GetFullPath(const TString& path) {
  std::string in(path.CStr(), path.Length());
  if (in.empty()) return TString();
  std::string full;
  if (in[0] != '/' && in[0] != '\\') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return TString();
    full = cwd;
    full += '/';
  }
  full += in;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= full.size()) {
    size_t end = full.find_first_of("/\\", start);
    if (end == std::string::npos) end = full.size();
    std::string part = full.substr(start, end - start);
    if (part == "..") {
      // At the root ".." has nothing to remove and is dropped.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  // The root comes out as "/", and a trailing separator of either kind is kept as one slash.
  if (out.empty() || in.back() == '/' || in.back() == '\\') out += '/';
  if (out.size() > size_t(kMaxPathLength)) return TString();
  return TString(out.c_str(), int(out.size()));
}

TDirIterator::TDirIterator(const TString& folder) { mDir = opendir(folder.CStr()); }

TDirIterator::~TDirIterator() {
  if (mDir) closedir(mDir);
}

// Entries come in readdir order, unsorted. A null isFolder means that folders are passed over. At
// the end the handle is closed and nulled, so further calls return false and the destructor
// doesn't close it twice.
bool TDirIterator::Next(TString& name, bool* isFolder) {
  while (mDir) {
    const dirent* entry = readdir(mDir);
    if (!entry) {
      closedir(mDir);
      mDir = nullptr;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    bool folder = entry->d_type == DT_DIR;
    // The entry type doesn't settle these cases. fstatat follows links, so a link to a folder
    // counts as a folder and a broken link doesn't.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat st;
      folder = fstatat(dirfd(mDir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    if (folder && !isFolder) continue;
    name = TString(entry->d_name);
    if (isFolder) *isFolder = folder;
    return true;
  }
  return false;
}

// Returns 0 on success, -1 on failure, or the path length without its NUL when the buffer is too
// small. "/var/games/Pub/Foo/" has 19 characters: size 19 returns 19 and leaves the buffer alone,
// size 20 fits.
int GetAppDataFolder(bool common, const char* gameName, char* buffer, int size) {
  if (!gameName || !buffer) return -1;
  std::string special;
  if (common)
    special = PlatformState().allUsersRoot.empty() ? kDefaultAllUsersRoot : PlatformState().allUsersRoot;
  else
    special = XdgBase("XDG_DATA_HOME", ".local/share");
  if (special.empty() || !MakeFolderPath(special)) return -1;
  if (special.back() != '/') special += '/';
  TString publisher = GetConfig("publisher", "Quorvanta");
  std::string publisherFolder = special + std::string(publisher.CStr(), publisher.Length()) + "/";
  std::string result = publisherFolder + gameName + "/";
  if (size < 0 || result.size() + 1 > size_t(size)) return int(result.size());
  mkdir(publisherFolder.c_str(), 0777);
  // The mode applies only to a folder created here, so the chmod below is what narrows one that
  // already existed.
  mkdir(result.c_str(), common ? 0777 : 0700);
  // The user's own folder holds the scores and account names: only the user may enter it.
  if (!common) chmod(result.c_str(), 0700);
  // A folder we can't write to is no data folder: the caller falls back.
  if (!IsFolder(result) || access(result.c_str(), R_OK | W_OK | X_OK) != 0) return -1;
  std::memcpy(buffer, result.c_str(), result.size() + 1);
  return 0;
}

// Unlike GetAppDataFolder, a short buffer receives a cut, terminated copy. For "/home/a/Desktop/"
// (16 characters), size 8 stores "/home/a" and returns 16; size 17 returns 0.
int GetDesktopFolder(char* buffer, int size) {
  if (!buffer) return -1;
  std::string desktop = DesktopFromUserDirs();
  if (desktop.empty()) {
    std::string home = Env("HOME");
    if (home.empty()) return -1;
    desktop = home + "/Desktop";
  }
  // Only looked up: the folder is made when something is first written there.
  TString full = GetFullPath(TString(desktop.c_str()));
  std::string result(full.CStr(), full.Length());
  if (result.empty()) return -1;
  if (result.back() != '/') result += '/';
  int length = int(result.size());
  if (size > 0) {
    int n = length < size ? length : size - 1;
    std::memcpy(buffer, result.c_str(), size_t(n));
    buffer[n] = 0;
  }
  return length < size ? 0 : length;
}

// An empty folder brings back the default root.
void SetAllUsersDataRoot(const TString& folder) { PlatformState().allUsersRoot.assign(folder.CStr(), folder.Length()); }

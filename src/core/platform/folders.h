// Absolute paths, folder listing and the per-user, all-users and desktop data folders.
#pragma once

#include <dirent.h>

#include <string>

#include "core/platform/tstring.h"

// Longest path the folder functions hand out, in bytes without the NUL.
constexpr int kMaxPathLength = 4095;

// The absolute form of a path: relative paths start at the current folder; "." and ".." steps and
// doubled separators are folded; "\" counts as a separator and becomes "/"; a trailing separator
// stays. Empty on failure (empty path, no current folder, result longer than kMaxPathLength).
TString GetFullPath(const TString& path);

// Lists one folder; "." and ".." are never listed.
class TDirIterator {
 public:
  explicit TDirIterator(const TString& folder);
  ~TDirIterator();
  TDirIterator(const TDirIterator&) = delete;
  TDirIterator& operator=(const TDirIterator&) = delete;

  // The next entry. With a null folder flag, folders are skipped. False when none is left.
  bool Next(TString& name, bool* isFolder = nullptr);

 private:
  DIR* mDir = nullptr;
};

// The game's data folder: per user $XDG_DATA_HOME (default ~/.local/share), for all users the
// all-users data root (default /var/games); followed by config "publisher" (or "Quorvanta") and the
// game name, ending in "/". Creates the folders and returns 0 with the folder in the buffer; returns
// the folder's length when it doesn't fit the buffer (nothing created); -1 on a null name or buffer
// or when the folder can't be found, created or written.
int GetAppDataFolder(bool common, const char* gameName, char* buffer, int size);

// The desktop folder ending in "/": XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs, else
// ~/Desktop; created when missing. 0 when it fitted the buffer, its length when the buffer was too
// small (the buffer then holds it cut), -1 on a null buffer or when there is no such folder.
int GetDesktopFolder(char* buffer, int size);
// The desktop folder a user-dirs.dirs text names: the last XDG_DESKTOP_DIR="..." line whose value
// (backslash escapes undone) is absolute or starts with "$HOME" (replaced by home), else empty. A
// later line with a relative value clears an earlier one.
std::string ParseUserDirsDesktop(const std::string& text, const std::string& home);

// Replaces the all-users data root (tests); an empty text restores the default.
void SetAllUsersDataRoot(const TString& folder);

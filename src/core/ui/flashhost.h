// The movie host of window scripts. No movie player exists on Linux: starting a movie takes the
// start's failure path, which leaves no window, no drawing lock and the game cursor as it was.
#pragma once

#include "core/platform/tstring.h"

class TFlashHost {
 public:
  // Remembers whether the game cursor is shown.
  explicit TFlashHost(const TString& path);
  ~TFlashHost();
  TFlashHost(const TFlashHost&) = delete;
  TFlashHost& operator=(const TFlashHost&) = delete;

  // False: the display is broken (GetDisplayStatus), or no movie player can be created. The cursor, hidden while
  // the start is tried, is shown again as it was.
  bool Start(bool loop, bool setVariables, bool interactive);
  bool IsPlaying() const { return mPlaying; }
  // Ends the movie: the window manager's movie switches are cleared and the game cursor shown or
  // hidden as it was. Safe to call when nothing runs.
  void Close();

 private:
  void RestoreCursor();

  TString mPath;
  bool mPlaying = false;
  bool mInteractive = false;
  bool mCursorWasShown = true;
};

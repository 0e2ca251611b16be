// The movie host of window scripts. No movie player exists on Linux: a movie never starts, and
// nothing is left open or locked when it fails.
#pragma once

#include "core/platform/tstring.h"

class TFlashHost {
 public:
  explicit TFlashHost(const TString& path) : mPath(path) {}
  virtual ~TFlashHost() = default;

  // False: no player can be created. The window manager's movie lock stays clear.
  bool Start(int reserved, bool translate, bool allowInput);
  bool IsPlaying() const { return mPlaying; }
  // Ends the movie and clears the window manager's movie switches.
  void Close();

 private:
  TString mPath;
  bool mPlaying = false;
  bool mTookInput = false;
};

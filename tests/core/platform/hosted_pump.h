// A hosted game's event pump with nothing around it but its host: the parts of the platform a run
// over the host channel doesn't look at, answered as a windowed game with its display ready and
// no movie, sound or tasks would; the queue's tracking and waits that cost nothing; the pump's
// flags as a started game has them. The pump's host tests and its fuzz target share it (no test
// framework here: the fuzz target links none).
#pragma once

#include <cstdint>

#include "core/platform/eventpump.h"

namespace pumptest {

inline void NoSleep(uint32_t) {}

// What is left to a run: whether the game is a container's, whether the host's window is still
// there, what the pump says to the game state, and whether a pause holds.
class THostedGame : public TPumpHost {
 public:
  bool IsUtf8Mode() override { return true; }
  bool IsHosted() override { return true; }
  bool HasHostWindow() override { return true; }
  int GetTimer() override { return 0; }
  bool IsDisplayReady() override { return true; }
  bool IsDisplayFullScreen() override { return false; }
  void SetDisplayFullScreen(bool) override {}
  void GetMousePosition(int& x, int& y) override { x = y = 0; }
  void ResetWorkingCount() override {}
  void RestoreDisplay() override {}
  bool IsFullscreen() override { return false; }
  bool SetFullscreen(bool) override { return true; }
  void BringToTop() override {}
  void ToggleDebugOverlay() override {}
  bool IsMovieLocked() override { return false; }
  bool HasMovieInput() override { return false; }
  void AbortMovie() override {}
  void UpdateSound() override {}
  void RunTasks() override {}
};

// What is left to a run: the records it reads and what it does with each.
class THostQueue : public TMessageQueue {
 public:
  bool TakeQuit() override { return false; }
  void Wait(uint32_t) override {}
  bool TrackHover() override { return true; }
  bool TrackLeave() override { return true; }
  void SetCapture(bool) override {}
  void ReleaseCapture() override {}
};

// The pump's flags of a started game: its window shown and the application active.
struct TStartedFlags {
  TPumpFlags Refs() {
    return TPumpFlags{bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6],
                      bytes[7], bytes[8], bytes[9], activationTime, bytes[10], bytes[10]};
  }

  uint8_t bytes[11] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  int32_t activationTime = 0;
};

}  // namespace pumptest

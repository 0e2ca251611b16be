// The portal host protocol. In the yav and travo editions the game reports its events to the
// portal host as command texts ("ScoreSubmit(...)", "GameBreak(...)", ...) sent in 8-byte pieces
// over the host channel, and obeys the numbered commands the host sends back, which arrive as
// game-state "windowmessage". Host pauses are counted so that the platform time leaves them out.
// The jub edition only answers "systemmode".
#pragma once

#include "core/platform/gamestatehandler.h"
#include "core/platform/tstring.h"

#include <cstdint>
#include <utility>
#include <vector>

// Installs the portal handler factory and the paused-time source the platform's editions use.
void InstallPortalHost();

class TYavTravoHandler : public TGameStateHandler {
 public:
  bool SetValue(const TString& key, const TString& value) override;
  TString GetValue(const TString& key, const TString& value) override;
  bool QueryRestartMode() override;
  bool QueryJumpToMenu() override;
  bool QueryMuteGame() override;
  bool QueryPause() override;

 private:
  bool mJub = false;
};

// A command text with its NUL cut into 8-byte pieces, each as (bytes 1-4, bytes 5-8) read
// little-endian; a short last piece keeps the previous piece's bytes after the NUL.
std::vector<std::pair<uint32_t, uint32_t>> PortalFrames(const TString& text);

// The portal functions; outside the yav and travo editions they do nothing.
void PortalHandleCommand(int command);
void PortalLoadBroadcast(int percent);
void PortalSessionReady();
void PortalSetLevel(int level, int sublevel);
void PortalSetPaused(bool paused);
void PortalSetMuted(bool on);
void PortalGameBreak();
void PortalScoreBroadcast(long score);
void PortalGameReady(const TString& mode);
void PortalScoreSubmit(long score);
void PortalGameEnd();
bool PortalPollStart();
bool PortalPollRestart();
bool PortalIsSoundMuted();
bool PortalIsPaused();
// Total milliseconds the host held the game paused (0 outside an edition).
int PortalPausedTime();

// Forgets everything, as at the start of a process (tests).
void ResetPortalState();

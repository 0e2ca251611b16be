#include "core/services/portalhost.h"

#include "core/platform/commandline.h"
#include "core/platform/enginecontext.h"
#include "core/platform/gamestate.h"
#include "core/platform/platform.h"
#include "core/platform/platformhooks.h"
#include "core/platform/platformservices.h"
#include "core/platform/platformtime.h"
#include "core/platform/portal.h"
#include "core/platform/tasks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kHostUserMessage = 0x400;
constexpr uint32_t kBroadcastGapMs = 5000;

// The portal host's state of the run (a part of the engine context).
struct TPortalState {
  bool sessionReadySent = false;
  bool restartRequest = false;
  bool startRequest = false;
  bool restartPending = false;
  bool hostMute = false;
  bool extraMute = false;
  bool muted = false;
  float savedVolume = 0.0f;
  bool hostPaused = false;
  uint32_t pauseStart = 0;
  int32_t pausedTotal = 0;
  bool playRunning = false;
  bool gamePaused = false;
  int level = 0;
  int sublevel = 0;
  bool broadcastSent = false;
  uint32_t lastBroadcast = 0;
  int breakCount = 0;
};

TPortalState& Portal() { return Context().Part<TPortalState>(); }

bool InEdition() { return IsYavEdition() || IsTravoEdition(); }

int ClockSeconds() { return PortalClock().GetTime() / 1000; }

TString CurrentState(const char* key) {
  TGameState* bus = TGameState::Get();
  return bus != nullptr ? bus->GetState(key) : TString();
}

void UpdateMute() {
  TPortalState& portal = Portal();
  bool mute = portal.hostMute || portal.gamePaused || portal.hostPaused || portal.extraMute ||
              (!IsTravoEdition() && !portal.playRunning);
  TPlatformHooks* hooks = GetPlatformHooks();
  TVolumeControl* volume = hooks != nullptr ? hooks->GetVolumeControl() : nullptr;
  if (volume == nullptr) return;
  if (mute && !portal.muted) {
    portal.savedVolume = volume->GetVolume(-1);
    volume->SetVolume(0.0f);
    portal.muted = true;
  } else if (!mute && portal.muted) {
    volume->SetVolume(portal.savedVolume);
    portal.savedVolume = 0.0f;
    portal.muted = false;
  }
}

void HostPause() {
  TPortalState& portal = Portal();
  if (portal.hostPaused) return;
  portal.hostPaused = true;
  portal.pauseStart = PlatformTime();
  if (portal.gamePaused) return;
  PortalClock().Pause();
  if (TPlatform* platform = GetPlatform()) platform->ShowMouseCursor(false);
}

void HostResume() {
  TPortalState& portal = Portal();
  if (!portal.hostPaused) return;
  portal.hostPaused = false;
  portal.pausedTotal += static_cast<int32_t>(PlatformTime() - portal.pauseStart);
  portal.pauseStart = 0;
  if (portal.gamePaused) return;
  PortalClock().Resume();
  if (TPlatform* platform = GetPlatform()) {
    platform->ShowMouseCursor(true);
    platform->RestoreCursors();
  }
}

// The host window named by "-wnd=" (hexadecimal), 0 when none.
THostHandle HostWindow() {
  if (!HasSwitch("-wnd=")) return 0;
  return static_cast<THostHandle>(std::strtoull(SwitchValue("-wnd=").CStr(), nullptr, 16));
}

void SendToHost(const TString& text, bool pauseAfter) {
  if (IsContainerMode()) {
    Portal().playRunning = true;
    return;
  }
  if (THostHandle host = HostWindow()) {
    for (const auto& [wParam, lParam] : PortalFrames(text))
      GetHostWindowLink()->SendMessage(host, kHostUserMessage, wParam, static_cast<intptr_t>(static_cast<int32_t>(lParam)));
  }
  if (!IsTravoEdition() && pauseAfter) HostPause();
  UpdateMute();
}

TGameStateHandler* MakePortalHandler() { return new TYavTravoHandler(); }

}  // namespace

void InstallPortalHost() {
  SetPortalHandlerFactory(&MakePortalHandler);
  SetPortalPausedTimeSource(&PortalPausedTime);
}

std::vector<std::pair<uint32_t, uint32_t>> PortalFrames(const TString& text) {
  std::vector<std::pair<uint32_t, uint32_t>> frames;
  const char* bytes = text.CStr();
  const int total = text.Length() + 1;
  unsigned char piece[8] = {};
  auto word = [&piece](int at) {
    return static_cast<uint32_t>(piece[at]) | static_cast<uint32_t>(piece[at + 1]) << 8 |
           static_cast<uint32_t>(piece[at + 2]) << 16 | static_cast<uint32_t>(piece[at + 3]) << 24;
  };
  for (int at = 0; at < total; at += 8) {
    std::memcpy(piece, bytes + at, static_cast<size_t>(std::min(8, total - at)));
    frames.emplace_back(word(0), word(4));
  }
  return frames;
}

bool TYavTravoHandler::SetValue(const TString& key, const TString& value) {
  if (key == "windowmessage") {
    PortalHandleCommand(value.ToInt());
    return true;
  }
  if (key == "loadbroadcast") {
    PortalLoadBroadcast(100);
    return true;
  }
  if (key == "sessionready") {
    PortalSessionReady();
    return true;
  }
  if (key == "mute") {
    PortalSetMuted(value.ToInt() != 0);
    return true;
  }
  if (key == "cmdline") {
    if (!IsTravoEdition()) mJub = value.Find("-jub") >= 0;
  } else if (key == "level") {
    PortalSetLevel(value.ToInt(), CurrentState("sublevel").ToInt());
  } else if (key == "sublevel") {
    PortalSetLevel(CurrentState("level").ToInt(), value.ToInt());
  } else if (key == "pause") {
    PortalSetPaused(value.ToInt() != 0);
  } else if (key == "breaknow") {
    PortalGameBreak();
  } else if (key == "score") {
    PortalScoreBroadcast(value.ToInt());
  } else if (key == "gamemode") {
    PortalGameReady(value);
  } else if (key == "gameover") {
    PortalScoreSubmit(CurrentState("score").ToInt());
    PortalGameEnd();
  }
  return false;
}

TString TYavTravoHandler::GetValue(const TString& key, const TString& value) {
  if (key != "systemmode") return value;
  TString answer = value;
  if (IsTravoEdition()) answer = "travo";
  if (IsYavEdition()) answer = "yav";
  if (mJub) answer = "jub";
  return answer;
}

bool TYavTravoHandler::QueryRestartMode() { return PortalPollStart(); }

bool TYavTravoHandler::QueryJumpToMenu() { return PortalPollRestart(); }

bool TYavTravoHandler::QueryMuteGame() { return PortalIsSoundMuted(); }

bool TYavTravoHandler::QueryPause() { return PortalIsPaused(); }

void PortalHandleCommand(int command) {
  TPortalState& portal = Portal();
  if (!InEdition()) return;
  switch (command) {
    case 1:
      portal.restartRequest = true;
      break;
    case 2:
      portal.hostMute = true;
      break;
    case 3:
      portal.hostMute = false;
      break;
    case 4:
      HostPause();
      break;
    case 5:
    case 6:
    case 9:
    case 10:
      HostResume();
      break;
    case 7:
      portal.playRunning = true;
      portal.broadcastSent = false;
      portal.lastBroadcast = 0;
      portal.gamePaused = false;
      HostResume();
      PortalClock().Reset();
      PortalClock().Resume();
      portal.breakCount = 0;
      if (portal.restartPending) {
        portal.restartPending = false;
      } else {
        portal.startRequest = true;
      }
      break;
    case 8:
      portal.startRequest = true;
      break;
    default:
      break;
  }
  UpdateMute();
}

void PortalLoadBroadcast(int percent) {
  if (!IsYavEdition() || Portal().sessionReadySent) return;
  percent = std::clamp(percent, 0, 100);
  SendToHost(TString::Format("LoadBroadcast(\"<data><percentcomplete>%d</percentcomplete></data>\")", percent), true);
}

void PortalSessionReady() {
  TPortalState& portal = Portal();
  if (!InEdition() || portal.sessionReadySent) return;
  portal.sessionReadySent = true;
  SendToHost("SessionReady(\"<data></data>\")", true);
}

void PortalSetLevel(int level, int sublevel) {
  TPortalState& portal = Portal();
  if (!InEdition()) return;
  portal.level = level;
  portal.sublevel = sublevel;
}

void PortalSetPaused(bool paused) {
  TPortalState& portal = Portal();
  if (!InEdition() || paused == portal.gamePaused) return;
  portal.gamePaused = paused;
  if (!portal.hostPaused) {
    if (paused) {
      PortalClock().Pause();
    } else {
      PortalClock().Resume();
    }
    if (IsTravoEdition()) SendToHost(paused ? "GamePause(\"<data>true</data>\")" : "GamePause(\"<data>false</data>\")", true);
  }
  UpdateMute();
}

void PortalSetMuted(bool on) {
  if (!InEdition()) return;
  Portal().extraMute = on;
  UpdateMute();
}

void PortalGameBreak() {
  TPortalState& portal = Portal();
  if (!InEdition()) return;
  ++portal.breakCount;
  SendToHost(TString::Format("GameBreak(\"<data><breakpoint>%d</breakpoint></data>\")", portal.breakCount), true);
}

void PortalScoreBroadcast(long score) {
  TPortalState& portal = Portal();
  if (!InEdition() || !portal.playRunning) return;
  uint32_t now = PlatformTime();
  if (portal.broadcastSent && now - portal.lastBroadcast < kBroadcastGapMs) return;
  portal.broadcastSent = true;
  portal.lastBroadcast = now;
  SendToHost(TString::Format("ScoreBroadcast(\"<game><score>%ld</score><time>%d</time></game>\")", score,
                             ClockSeconds()),
             false);
}

void PortalGameReady(const TString& mode) {
  if (!InEdition()) return;
  SendToHost(TString::Format("GameReady(\"<data><mode>%s</mode></data>\")", mode.CStr()), true);
}

void PortalScoreSubmit(long score) {
  TPortalState& portal = Portal();
  if (!InEdition()) return;
  if (IsTravoEdition()) {
    SendToHost(TString::Format("ScoreSubmit(\"<game><score>%ld</score><time>%d</time><level>%d</level><sublevel>%d"
                               "</sublevel></game>\")",
                               score, ClockSeconds(), portal.level, portal.sublevel),
               false);
  } else {
    SendToHost(TString::Format("ScoreSubmit(\"<game><score>%ld</score><time>%d</time></game>\")", score,
                               ClockSeconds()),
               false);
  }
}

void PortalGameEnd() {
  if (!InEdition()) return;
  Portal().playRunning = false;
  SendToHost("GameEnd(\"<gamedata></gamedata>\")", true);
}

bool PortalPollStart() {
  TPortalState& portal = Portal();
  if (!InEdition() || !portal.startRequest) return false;
  portal.startRequest = false;
  portal.playRunning = true;
  UpdateMute();
  return true;
}

bool PortalPollRestart() {
  TPortalState& portal = Portal();
  if (!InEdition() || !portal.restartRequest) return false;
  portal.restartRequest = false;
  portal.restartPending = true;
  portal.playRunning = false;
  UpdateMute();
  return true;
}

bool PortalIsSoundMuted() { return Portal().muted; }

bool PortalIsPaused() { return InEdition() && Portal().hostPaused; }

int PortalPausedTime() { return InEdition() ? Portal().pausedTotal : 0; }

void ResetPortalState() {
  Portal() = TPortalState();
  PortalClock().Reset();
}

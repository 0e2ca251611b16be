// fuzz-libs: lf_services lf_platform
// The portal host channel driven through the event pump: a scripted host on the other end of a
// socket pair sends commands (pause, resume, mute...) and raw records, the game pumps events in
// between, and the host closes at the end of the script, perhaps in the middle of a record and
// perhaps while it holds the game paused. Once it has closed, no pump call may wait for ever (a
// held pause ends the game), and a game of the "travo" edition ends within a few events.
//
// Input: byte 0 picks the edition (even: "yav", odd: "travo"); then steps, each chosen by a byte:
// 0 a host command (the next byte: the command number), 1 a raw record (the next 12 bytes),
// 2 pump events (the next byte: how many, up to 7), 3 a cut record (the next 5 bytes) and close.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "core/platform/commandline.h"
#include "core/platform/eventpump.h"
#include "core/platform/gamestate.h"
#include "core/platform/hostchannel.h"
#include "core/platform/platformhooks.h"
#include "core/platform/platformservices.h"
#include "core/platform/platformtime.h"
#include "core/platform/portal.h"
#include "core/platform/sysmessage.h"
#include "core/services/portalhost.h"
#include "tests/core/platform/hosted_pump.h"

namespace {

constexpr uint32_t kHostCommand = 1024;  // the host's WM_USER: a portal command in wParam
// A host still there may hold its pause for good; the rig lets a pause stand this many checks
// at most before it steps in as a host that resumes.
constexpr int kPatience = 2000;

// The platform as the game-state bus and the portal ask for it: settings ignored, full volume.
struct THooks : TPlatformHooks, TVolumeControl {
  void OnSetting(const TString&, const TString&) override {}
  TVolumeControl* GetVolumeControl() override { return this; }
  float GetVolume(int) override { return 1; }
  void SetVolume(float) override {}
};

struct TRig : pumptest::THostedGame, pumptest::THostQueue {
  // The platform's answers, from the live host link and the game-state bus.
  bool IsContainerMode() override { return false; }
  bool IsHostWindowAlive() override { return GetHostWindowLink()->IsWindow(handle); }
  void SetState(const char* key, int value) override { TGameState::Get()->SetState(key, value); }
  bool IsModalWait() override {
    bool paused = TGameState::Get()->IsModalWait();
    if (!paused || !hostOpen) return paused;
    if (++checks < kPatience) return true;
    TGameState::Get()->SetState("windowmessage", 5);
    checks = 0;
    return false;
  }

  // The queue: the host's records, as the platform's queue reads them; a host command goes
  // to the bus as the platform's window procedure sends it.
  bool Peek(TSysMessage& message, bool) override {
    uint32_t id = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    if (!GetHostWindowLink()->TakeMessage(id, wParam, lParam)) return false;
    message = TSysMessage();
    message.message = id;
    message.wParam = wParam;
    message.lParam = lParam;
    return true;
  }
  void Dispatch(const TSysMessage& message) override {
    if (message.message == kHostCommand)
      TGameState::Get()->SetState("windowmessage", static_cast<int>(static_cast<int32_t>(message.wParam)));
  }

  THostHandle handle = 0;
  bool hostOpen = true;
  int checks = 0;
};

void Record(int fd, uint32_t message, uint32_t wParam, uint32_t lParam) {
  unsigned char bytes[kHostRecordSize];
  EncodeHostRecord(THostRecord{message, wParam, lParam}, bytes);
  (void)!send(fd, bytes, sizeof bytes, MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
  TSleepFn oldSleep = SetPlatformSleep(&pumptest::NoSleep);
  THooks hooks;
  SetPlatformHooks(&hooks);
  const bool travo = data[0] % 2 == 1;
  SetCommandLine(TString::Format("-wnd=%x", fds[0]));
  InstallPortalHost();
  if (travo) EnableTravoEdition();
  else EnableYavEdition();
  TRig rig;
  rig.handle = static_cast<THostHandle>(fds[0]);
  if (!InstallHostChannel(rig.handle)) __builtin_trap();
  TGameState::Get();
  pumptest::TStartedFlags flags;
  TEventPump pump(rig, flags.Refs(), rig);
  TEvent event;
  bool quit = false;
  size_t records = 0;
  size_t at = 1;
  while (at < size && !quit && rig.hostOpen) {
    uint8_t step = data[at++] % 4;
    if (step == 0 && at < size) {
      Record(fds[1], kHostCommand, data[at++] % 16, 0);
      ++records;
    } else if (step == 1 && at + kHostRecordSize <= size) {
      uint32_t w[3];
      std::memcpy(w, data + at, sizeof w);
      at += kHostRecordSize;
      Record(fds[1], w[0], w[1], w[2]);
      ++records;
    } else if (step == 2 && at < size) {
      for (int n = data[at++] % 8; n > 0 && !quit; --n) {
        pump.GetEvent(event);
        quit = event.type == kEventQuit;
      }
    } else if (step == 3) {
      size_t cut = size - at < 5 ? size - at : 5;
      (void)!send(fds[1], data + at, cut, MSG_NOSIGNAL | MSG_DONTWAIT);
      at += cut;
      break;
    } else {
      break;
    }
  }
  // The host goes away.
  close(fds[1]);
  rig.hostOpen = false;
  // A pause the host held when it went away can't be lifted any more: that pump call ends the
  // game instead of waiting for ever. "travo" ends the game on a closed host in any case.
  for (size_t n = 0; n < records + 8 && !quit; ++n) {
    pump.GetEvent(event);
    quit = event.type == kEventQuit;
  }
  if (travo && !quit) __builtin_trap();

  RemoveHostChannel();
  TGameState::Destroy();
  ResetPortalState();
  ClearPortalEditions();
  SetCommandLine("");
  SetPlatformHooks(nullptr);
  SetPlatformSleep(oldSleep);
  return 0;
}

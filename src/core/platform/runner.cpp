#include "core/platform/runner.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "core/platform/commandline.h"
#include "core/platform/config.h"
#include "core/platform/dllgamestate.h"
#include "core/platform/file.h"
#include "core/platform/folders.h"
#include "core/platform/gamestate.h"
#include "core/platform/guid.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/platformstate.h"
#include "core/platform/platformsystem.h"
#include "core/platform/platformtime.h"
#include "core/platform/portal.h"
#include "core/platform/processexit.h"
#include "core/platform/programfolder.h"
#include "core/platform/random.h"
#include "core/platform/testharness.h"

namespace {

constexpr uint32_t kQuitMessage = 0x0012;

// While the platform starts, an exit request ends the start-up instead of the process, and
// RunApplication returns the code.

void RecordExit(int code) {
  if (PlatformState().exitRequested) return;
  PlatformState().exitRequested = true;
  PlatformState().exitCode = code;
}

class TStartupExitGuard {
 public:
  TStartupExitGuard() : mPrevious(SetExitHook(&RecordExit)) {
    PlatformState().exitRequested = false;
    PlatformState().exitCode = 0;
  }
  ~TStartupExitGuard() { Release(); }
  TStartupExitGuard(const TStartupExitGuard&) = delete;
  TStartupExitGuard& operator=(const TStartupExitGuard&) = delete;

  void Release() {
    if (mReleased) return;
    mReleased = true;
    SetExitHook(mPrevious);
  }

 private:
  TExitHook mPrevious;
  bool mReleased = false;
};

bool Contains(const TString& text, const char* needle) { return text.Find(needle) >= 0; }

TString TextAfter(const TString& text, const char* needle) {
  int at = text.Find(needle);
  return at < 0 ? TString() : text.Substr(at + TString(needle).Length());
}

// Test runs (any "options=" pair): every draw of the run from one seed, the switch "seed"'s or a
// drawn one, logged so that the run can be replayed.
void SeedTestRun(TPlatform& platform, const std::vector<std::pair<TString, TString>>& options) {
  std::optional<uint32_t> seed;
  for (const auto& [key, value] : options) {
    if (key != TString("seed")) continue;
    seed = ParseSeed(value.CStr());
    if (!seed) Log("The test switch seed=%s is refused: not a whole number from 0 to 4294967295", value.CStr());
  }
  if (!seed) {
    uint8_t guid[16];
    CreateGuid(guid);
    seed = static_cast<uint32_t>(guid[0]) | static_cast<uint32_t>(guid[1]) << 8 | static_cast<uint32_t>(guid[2]) << 16 |
           static_cast<uint32_t>(guid[3]) << 24;
  }
  platform.SeedRandom(*seed);
  Log("Random draws from seed %u (the test switch seed=%u replays them)", *seed, *seed);
}

void ShutDown(TPlatform* platform, THostHandle harness) {
  QuitHarness(harness);
  TGameState::Destroy();
  delete platform;
  // A window that tells the bus of its end as the platform goes makes it again: it goes now,
  // while the platform's registry that holds it is still there.
  if (PlatformRegistry().gameState != nullptr) TGameState::Destroy();
}

}  // namespace

TString JoinArguments(int argc, const char* const* argv) {
  TString line;
  for (int i = 1; i < argc; ++i) {
    TString argument(argv[i] ? argv[i] : "");
    if (i > 1) line += ' ';
    if (argument.FindChar(' ') < 0 && argument.FindChar('\t') < 0) {
      line += argument;
      continue;
    }
    int equals = argument.FindChar('=');
    line += argument.Substr(0, equals + 1);
    line += '"';
    line += argument.Substr(equals + 1);
    line += '"';
  }
  return line;
}

TString CheatCodeOf(const TString& commandLine) {
  int at = commandLine.Find("--cheat");
  if (at < 0) return TString();
  // One separator character follows the switch.
  int start = at + 7 + 1;
  if (start >= commandLine.Length()) return TString();
  TString code = commandLine.Substr(start);
  int blank = code.FindChar(' ');
  return blank >= 0 ? code.Substr(0, blank) : code;
}

std::vector<std::pair<TString, TString>> ParseOptions(const TString& commandLine) {
  std::vector<std::pair<TString, TString>> pairs;
  if (!Contains(commandLine, "options=")) return pairs;
  TString rest = TextAfter(commandLine, "options=");
  while (rest.Length() > 0) {
    if (rest.CharAt(0) == ' ') break;
    int equals = rest.FindChar('=');
    if (equals < 0) break;
    TString key = rest.Substr(0, equals);
    rest = rest.Substr(equals + 1);
    int separator = rest.FindChar('&');
    if (separator < 0) separator = rest.FindChar(' ');
    TString value = separator < 0 ? rest : rest.Substr(0, separator);
    rest = separator < 0 ? TString() : rest.Substr(separator + 1);
    pairs.emplace_back(key, value);
  }
  return pairs;
}

void QuitHarness(THostHandle harness) {
  if (harness) GetHostWindowLink()->SendMessage(harness, kQuitMessage, 0, 0);
}

void CallGameMain(const char* commandLine, TPlatform* platform, TGameMainFunc mainFunction) {
  if (mainFunction) mainFunction(platform, commandLine);
}

int RunApplication(const char* commandLine, TGameMainFunc mainFunction, bool allowMultiple) {
  TStartupExitGuard exitGuard;

  const char* line = commandLine ? commandLine : "";
  THostHandle harness = RunTestHook(&line);
  const TString command(line ? line : "");
  const bool hostSwitch = Contains(command, "-wnd=");
  const bool cheat = Contains(command, "--cheat");
  if (hostSwitch || Contains(command, "--multiple")) allowMultiple = true;

  // The platform's system side; a second copy or a bad host window ends here.
  std::srand(GetStartSeed(PlatformTime()));
  TPlatformSystem* impl = CreatePlatformSystem(command.CStr(), allowMultiple);
  if (!PlatformState().exitRequested && hostSwitch) impl->AttachHostWindow();
  if (PlatformState().exitRequested) {
    delete impl;
    return PlatformState().exitCode;
  }

  if (Contains(command, "-yav")) EnableYavEdition();
  if (Contains(command, "-travo")) EnableTravoEdition();
  if (Contains(command, "-jub")) EnableJubEdition();
  if (Contains(command, "--axtest")) impl->SetHostLayoutTest();

  impl->FindDataFolders(impl->GetGameName());
  OpenLog(impl->GetUserFolder().CStr(), impl->IsHosted(), IsContainerMode());

  // The engine, its window, sound and renderer.
  auto* platform = new TPlatform(impl);
  if (!platform->CreateMainWindow() || PlatformState().exitRequested) {
    int code = PlatformState().exitRequested ? PlatformState().exitCode : 1;
    ShutDown(platform, harness);
    return code;
  }
  if (Contains(command, "--axtest")) impl->HostInOwnWindow();
  platform->InitSoundManager();
  if (GetPlatformLinks().createRenderer) GetPlatformLinks().createRenderer();

  // The run's own values, then the option pairs over everything before them.
  SetConfig("installkey", impl->GetProgramFolder());
  SetConfig("startupdir", impl->GetStartFolder());
  if (cheat) SetConfig("cheatcode", CheatCodeOf(command));
  const std::vector<std::pair<TString, TString>> options = ParseOptions(command);
  for (const auto& [key, value] : options) SetConfig(key, value);
  if (!options.empty()) SeedTestRun(*platform, options);
  // Test runs only: the game's clock runs this many times as fast (at most 16).
  if (int factor = GetConfig("clockfactor").ToInt(); factor > 1) SetPlatformTimeFactor(static_cast<uint32_t>(std::min(factor, 16)));
  if (IsContainerMode()) EnableYavEdition();

  // Handler modules hear the command line and the data folders before the game starts.
  LoadHandlerModules(GetFullPath(RealFilePath("assets")));
  if (TGameState* bus = TGameState::Get()) {
    bus->SetState("cmdline", command);
    bus->SetState("commondatadir", impl->GetCommonFolder());
    bus->SetState("userdatadir", impl->GetUserFolder());
  }

  exitGuard.Release();
  CallGameMain(command.CStr(), platform, mainFunction);

  // An end the run asked for (RequestProgramEnd: no display mode works) gives its code.
  ShutDown(platform, harness);
  return PlatformState().exitRequested ? PlatformState().exitCode : 0;
}

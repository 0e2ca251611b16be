/*
 * Builds and tears down the platform object, which forwards many calls to the system
 * implementation it owns and reaches rendering, cursors and scripts through function links. Each
 * link is tested before use and may be left unset; those the constructor reads must be set before
 * it runs. Construction goes from the registry pointer over the hooks to files, strings and the
 * game-state bus. Destruction ends by posting the metrics file in pieces, while config and files
 * still exist, and keeps what was not delivered for the next run.
 */
#include "core/platform/platform.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/commandline.h"
#include "core/platform/computerid.h"
#include "core/platform/config.h"
#include "core/platform/datacipher.h"
#include "core/platform/event.h"
#include "core/platform/file.h"
#include "core/platform/gamestate.h"
#include "core/platform/guid.h"
#include "core/platform/log.h"
#include "core/platform/platformhooks.h"
#include "core/platform/platformstate.h"
#include "core/platform/platformsystem.h"
#include "core/platform/platformtime.h"
#include "core/platform/random.h"
#include "core/platform/sysmessage.h"
#include "core/platform/xml.h"

namespace {

constexpr int kMetricsMaxBytes = 65536;

// The text of a switch up to the first blank.
TString SwitchWord(const char* name) {
  TString value = SwitchValue(name);
  int blank = value.FindChar(' ');
  return blank >= 0 ? value.Substr(0, blank) : value;
}

// Every child element of "settings" in the file becomes a config pair.
void LoadSettingsFile(const TString& path) {
  TXmlNode document;
  // A file that can't be loaded, or has no "settings" element, leaves the config as it was. The
  // constructor calls this after setting its built-in pairs such as memorymax, but before gamename
  // and version.
  if (!document.Load(path)) return;
  TXmlNode* settings = document.FindChild("settings");
  if (!settings) return;
  settings->BeginChildren();
  TString name;
  TXmlNode* child = nullptr;
  while (settings->NextChild(name, child)) SetConfig(name, child->GetText());
}

}  // namespace

void SetPlatformLinks(const TPlatformLinks& links) { PlatformRegistry().links = links; }

const TPlatformLinks& GetPlatformLinks() { return PlatformRegistry().links; }

TPlatform* GetPlatform() { return PlatformRegistry().platform; }

// Takes ownership of impl, which must not be null: it is used right away and deleted by the
// destructor.
TPlatform::TPlatform(TPlatformSystem* impl) {
  if (GetPlatformLinks().initJpeg2000) GetPlatformLinks().initJpeg2000();
  // From here GetPlatform answers, but calls that go through mImpl must wait until it is set
  // below.
  PlatformRegistry().platform = this;
  InstallCheatDecipher();

  SetConfig("memorymax", "100000000");
  SetConfig("texturememorymax", "100000000");
  if (HasSwitch("-url=")) SetConfig("downloadurl", SwitchWord("-url="));
  if (HasSwitch("--stringtest")) SetConfig("stringtest", "1");
  SetConfig("utf8modeinit", GetConfig("utf8mode"));

  mImpl = impl;
  SeedFromCRandom(mImpl->GetRandom());
  SeedFromCRandom(mAmbientRandom);
  mStringTable = std::make_unique<TStringTable>();
  if (GetPlatformLinks().createAssetManager) mAssetManager = GetPlatformLinks().createAssetManager();
  // TGameState::Get returns null until the hooks are set, so this has to come before the bus is
  // asked for.
  SetPlatformHooks(mImpl);

  if (GetPlatformLinks().initWindowScript) GetPlatformLinks().initWindowScript();
  SetConfig("computerid", GetComputerId());
  LoadSettingsFile("::assets/settings.xml");

  SetDataFolders(mImpl->GetUserFolder(), mImpl->GetCommonFolder(), mImpl->GetDesktopFolder());
  InitFileSystem();
  EnsureSystemCursor();
  if (mStringTable->LoadStartupTables() && GetPlatformLinks().setLocalizeLabels)
    GetPlatformLinks().setLocalizeLabels(true);

  mImpl->SetBuildTag();
  Log("%s, version %s.", mImpl->GetGameName().CStr(), mImpl->GetVersion().CStr());
  SetConfig("gamename", mImpl->GetGameName());
  SetConfig("version", mImpl->GetVersion());

  if (GetPlatformLinks().registerOggDataSourceBuilder) GetPlatformLinks().registerOggDataSourceBuilder();
  // Makes sure the bus exists: it is built here unless something asked for it after the hooks were
  // set.
  TGameState::Get();
  // The handler list owns the new handler; AddHandler ignores a null one, so a failed creation
  // needs no check.
  if (GetGlobalBool("postmetrics") && GetPlatformLinks().createMetricsHandler)
    TGameState::AddHandler(GetPlatformLinks().createMetricsHandler());
}

TPlatform::~TPlatform() {
  StopWakeTimer();
  // Windows, tasks and sound go while the renderer exists and GetPlatform still answers, so their
  // teardown can use both.
  mImpl->DeleteWindowManager();
  mImpl->GetTaskList().RemoveAll();
  mImpl->DeleteSoundManager();
  if (mVecDrawMade && GetPlatformLinks().destroyVecDraw) GetPlatformLinks().destroyVecDraw();
  if (GetPlatformLinks().destroyRenderer) GetPlatformLinks().destroyRenderer();
  // From here PlatformRandom and PlatformAmbientRandom answer 0 instead of reaching an object that
  // is being taken apart.
  PlatformRegistry().platform = nullptr;

  mStringTable.reset();
  if (mAssetManager && GetPlatformLinks().destroyAssetManager) GetPlatformLinks().destroyAssetManager(mAssetManager);
  mAssetManager = nullptr;
  mCursor.reset();
  mOverlayCursor.reset();
  mSystemCursor.reset();
  delete mImpl;
  mImpl = nullptr;

  // Needs config pairs such as "version" and "computerid" as well as the user files, so it must
  // run before both are cleared. mImpl is already gone, so nothing in it may go through the
  // platform.
  if (GetGlobalBool("postmetrics")) PostExitStats();
  ClearConfig();
  ClearFileSystem();
  if (GetPlatformLinks().shutdownJpeg2000) GetPlatformLinks().shutdownJpeg2000();
  mRestoreTasks.RemoveAll();
}

void TPlatform::GetEvent(TEvent& event) { mImpl->GetEvent(event); }

int TPlatform::GetTimer() { return mImpl->GetTimer(); }

// A negative time counts as 0; converted directly, -1 would become a wait of 4294967295 ms.
void TPlatform::Sleep(int ms) { PlatformSleep(ms > 0 ? static_cast<uint32_t>(ms) : 0); }

uint32_t TPlatform::Random() { return mImpl->GetRandom().Next(); }

// Draws from a generator of its own, so the number of ambient draws doesn't shift the sequence
// that Random gives.
uint32_t TPlatform::AmbientRandom() { return mAmbientRandom.Next(); }

void TPlatform::SeedRandom(uint32_t seed) {
  mImpl->GetRandom().Seed(seed);
  // One seed fixes both sequences, but the ambient generator is seeded from two words, which sets
  // it apart from the one behind Random.
  const uint32_t words[2] = {seed, 1};
  mAmbientRandom.SeedArray(words, 2);
  mRunSeed = seed;
}

uint32_t PlatformRandom() {
  TPlatform* platform = GetPlatform();
  return platform ? platform->Random() : 0;
}

uint32_t PlatformAmbientRandom() {
  TPlatform* platform = GetPlatform();
  return platform ? platform->AmbientRandom() : 0;
}

void TPlatform::NewGuid(uint8_t guid[16]) { CreateGuid(guid); }

void TPlatform::Quit(int exitCode) { PostQuit(exitCode); }

bool TPlatform::CreateMainWindow() { return mImpl->CreateMainWindow(); }

void TPlatform::SetWindowTitle(const TString& text) { mImpl->SetWindowTitle(text); }

bool TPlatform::IsForeground() { return mImpl->IsForeground(); }

bool TPlatform::IsHosted() { return mImpl->IsHosted(); }

bool TPlatform::IsFullscreen() { return mImpl->IsFullscreen(); }

bool TPlatform::SetFullscreen(bool fullScreen) { return mImpl->SetFullscreen(fullScreen); }

void TPlatform::GetDisplayMode(int& width, int& height, bool& fullScreen) {
  mImpl->GetDisplayMode(width, height, fullScreen);
}

void TPlatform::SetDisplayMode(int width, int height, bool fullScreen) {
  // Without a hasBaseWindow link there is no way to tell whether a window exists, so none is
  // created.
  if (GetPlatformLinks().hasBaseWindow && !GetPlatformLinks().hasBaseWindow() && GetPlatformLinks().createBaseWindow)
    GetPlatformLinks().createBaseWindow(width, height);
  InitDisplay(width, height, fullScreen);
  if (GetPlatformLinks().resetClipRect) GetPlatformLinks().resetClipRect(width, height);
}

void TPlatform::InitDisplay(int width, int height, bool fullScreen) {
  // In container mode the wish for fullscreen goes to the host and the display itself is set up
  // windowed. A hosted game outside container mode is windowed too, but without a request.
  if (IsContainerMode()) {
    mImpl->RequestHostFullscreen(fullScreen);
    fullScreen = false;
  }
  mImpl->UpdateViewportScale(width);
  if (mImpl->IsHosted()) fullScreen = false;
  if (GetPlatformLinks().setDisplay)
    GetPlatformLinks().setDisplay(width, height, fullScreen, mImpl->GetExternalWindowParent() != 0);
  if (!mVecDrawMade) {
    // Set even when the createVecDraw link is missing, so later mode changes skip this block. The
    // destructor reads the flag before it calls destroyVecDraw.
    mVecDrawMade = 1;
    if (GetPlatformLinks().createVecDraw) GetPlatformLinks().createVecDraw();
    if (GetPlatformLinks().fillRect) GetPlatformLinks().fillRect(0, 0, width, height, 0.0f, 0.0f, 0.0f, 0.0f);
  }
  if (GetPlatformLinks().testRenderTargets) GetPlatformLinks().testRenderTargets();
  StartWakeTimer();
  RestoreCursors();
}

void TPlatform::SetCursor(const TTextureRef& texture, int hotSpotX, int hotSpotY, bool overlay) {
  if (overlay) {
    mOverlayCursor = texture;
    mOverlayHotSpot[0] = hotSpotX;
    mOverlayHotSpot[1] = hotSpotY;
  } else {
    mCursor = texture;
    mCursorHotSpot[0] = hotSpotX;
    mCursorHotSpot[1] = hotSpotY;
    // While hidden, the main cursor is only remembered and not handed to the display. The overlay
    // cursor has no such test.
    if (!mCursorVisible) return;
  }
  ApplyCursor(texture, hotSpotX, hotSpotY, overlay);
}

void TPlatform::ApplyCursor(TTextureRef texture, int hotSpotX, int hotSpotY, bool overlay) {
  // A null main cursor stands for the system cursor, which is loaded on first need and then kept.
  // A null overlay is passed on as it is.
  if (!overlay && !texture) {
    if (!mSystemCursor && GetPlatformLinks().loadTexture)
      mSystemCursor = GetPlatformLinks().loadTexture("__systemcursor__.png");
    texture = mSystemCursor;
  }
  // The display handler also decides whether the system draws its own pointer.
  if (GetPlatformLinks().setCursorTexture) GetPlatformLinks().setCursorTexture(texture, hotSpotX, hotSpotY, overlay);
}

void TPlatform::RestoreCursors() {
  // The temporary copy keeps SetCursor from assigning the member from a reference to itself.
  // Cursors never set are skipped, so this doesn't bring in the system cursor.
  if (mCursor) SetCursor(TTextureRef(mCursor), mCursorHotSpot[0], mCursorHotSpot[1], false);
  if (mOverlayCursor) SetCursor(TTextureRef(mOverlayCursor), mOverlayHotSpot[0], mOverlayHotSpot[1], true);
}

void TPlatform::ShowMouseCursor(bool show) {
  // Repeated calls stop here, so the showCursor link hears only of changes.
  if (show == (mCursorVisible != 0)) return;
  mCursorVisible = show ? 1 : 0;
  if (GetPlatformLinks().showCursor) GetPlatformLinks().showCursor(show);
}

bool TPlatform::IsPresentDone() { return GetPlatformLinks().isFlipDone && GetPlatformLinks().isFlipDone(); }

void TPlatform::OutOfVideoMemory() {
  if (GetPlatformLinks().onOutOfVideoMemory) GetPlatformLinks().onOutOfVideoMemory();
}

bool TPlatform::SetClipboardText(const TString& text) { return mImpl->SetClipboardText(text); }

TString TPlatform::GetClipboardText() { return mImpl->GetClipboardText(); }

int TPlatform::OpenURL(const TString& link) { return mImpl->OpenURL(link); }

TString TPlatform::GetGameName() const { return mImpl->GetGameName(); }

TString TPlatform::GetVersion() const { return mImpl->GetVersion(); }

TWindowManagerService* TPlatform::GetWindowManager() { return mImpl->GetWindowManager(); }

TSoundService* TPlatform::GetSoundManager() { return mImpl->GetSoundManager(); }

bool TPlatform::InitSoundManager() { return mImpl->InitSoundManager(); }

TTaskList& TPlatform::GetTaskList() { return mImpl->GetTaskList(); }

void TPlatform::AddTask(TAnimTask* task) { mImpl->GetTaskList().Add(task); }

void TPlatform::RemoveTask(TAnimTask* task) { mImpl->GetTaskList().Remove(task); }

void TPlatform::AddRestoreTask(TAnimTask* task) { mRestoreTasks.Add(task); }

void TPlatform::RemoveRestoreTask(TAnimTask* task) { mRestoreTasks.Remove(task); }

void EnsureSystemCursor() {
  // A file already present under this name wins over the built-in picture. It also makes a second
  // call harmless.
  if (FileExists("__systemcursor__.png")) return;
  uint32_t size = 0;
  const unsigned char* png = SystemCursorPng(&size);
  FileRegisterMemory("__systemcursor__.png", png, size);
}

TString ExitStatsUrl(const TString& site) {
  TString base = site;
  while (base.Length() > 0 && base.CharAt(base.Length() - 1) == '/') base.Erase(base.Length() - 1, 1);
  // For "host//" both slashes are gone by now and https is put in front; a site that starts with
  // either scheme, in upper or lower case, keeps it.
  bool schemed = base.Find("https://", TString::kIgnoreCase) == 0 || base.Find("http://", TString::kIgnoreCase) == 0;
  return (schemed ? base : "https://" + base) + "/servlet/exitStats";
}

namespace {

// "user:metrics.txt", at most its last kMetricsFileMaxBytes (from a line's start); empty when
// missing. trimmed: the file held more.
std::string ReadMetricsFile(bool& trimmed) {
  trimmed = false;
  TFile* file = FileOpen("user:metrics.txt", kFileReadBinary);
  if (!file) return std::string();
  FileSeek(file, 0, kSeekEnd);
  int length = FileTell(file);
  // With a limit of 1000, a file of 1300 bytes gives a skip of 300, so the newest 1000 bytes are
  // read.
  int skip = length > kMetricsFileMaxBytes ? length - kMetricsFileMaxBytes : 0;
  FileSeek(file, skip, kSeekStart);
  // A negative length or read count is treated as 0, so a failed call gives an empty text.
  std::string bytes(size_t(std::max(length - skip, 0)), '\0');
  int read = bytes.empty() ? 0 : FileRead(file, bytes.data(), int(bytes.size()));
  FileClose(file);
  bytes.resize(size_t(std::max(read, 0)));
  if (skip > 0) {
    trimmed = true;
    size_t line = bytes.find('\n');
    // The skip can land inside a line, so everything up to the first newline goes. Without a
    // newline no line start is known and nothing is kept.
    bytes.erase(0, line == std::string::npos ? bytes.size() : line + 1);
  }
  return bytes;
}

// The end of the piece that starts at from: at most kMetricsMaxBytes, cut after a line's end
// when one lies inside.
size_t PieceEnd(const std::string& bytes, size_t from) {
  // For 150000 bytes from 0 the limit gives 65536; with the last newline before it at 65000 the
  // piece ends at 65001, where the next one starts. A line longer than the limit is cut at the
  // limit. As long as from lies before the end, the piece is never empty and the caller's loop
  // moves on.
  size_t end = std::min(bytes.size(), from + size_t(kMetricsMaxBytes));
  if (end == bytes.size()) return end;
  size_t line = bytes.rfind('\n', end - 1);
  return line != std::string::npos && line >= from ? line + 1 : end;
}

// Posts one piece; the client's status, or kRunning when the time ran out.
int PostMetricsPiece(const std::string& piece, uint32_t start) {
  std::unique_ptr<THttpClient> http(CreateHttpClient());
  // Counts as a failed post, which ends the loop in PostExitStats and keeps the data.
  if (!http) return THttpClient::kFailed;
  http->SetUrl(ExitStatsUrl(GetConfig("site", kDefaultStatsSite)), true, TString());
  http->AddParam("game", GetConfig("qvgamehandle"));
  http->AddParam("game_version", GetConfig("version"));
  http->AddParam("game_variant", "windows");
  http->AddParam("guid", GetConfig("computerid"));
  http->AddParam("game_data", TString(piece.data(), int(piece.size())));
  http->Send(false);
  int status = http->GetStatus();
  while (status == THttpClient::kRunning) {
    // The start time is taken once in PostExitStats, so all pieces share one time allowance and
    // many pieces don't multiply the delay at exit.
    if (PlatformTime() - start >= static_cast<uint32_t>(kExitStatsWaitMs)) return status;
    PlatformSleep(kExitStatsPollMs);
    status = http->GetStatus();
  }
  return status;
}

}  // namespace

void PostExitStats() {
  bool trimmed = false;
  std::string bytes = ReadMetricsFile(trimmed);
  if (trimmed) Log("Exit statistics: the file is over %d bytes; the oldest lines are dropped", kMetricsFileMaxBytes);
  size_t sent = 0;
  uint32_t start = PlatformTime();
  // Starts as done so that the loop is entered; any other status ends it, with sent at the first
  // byte not delivered.
  int status = THttpClient::kDone;
  while (sent < bytes.size() && status == THttpClient::kDone) {
    size_t end = PieceEnd(bytes, sent);
    status = PostMetricsPiece(bytes.substr(sent, end - sent), start);
    // Moves on only after a confirmed piece. One that timed out is posted again next run, even if
    // the server did receive it.
    if (status == THttpClient::kDone) sent = end;
  }
  if (status == THttpClient::kRunning) Log("Exit statistics: no answer, kept for the next run");
  // Only what was delivered goes; the rest stays (bounded) for the next run.
  if (sent == bytes.size()) {
    // With nothing sent and nothing trimmed the file was missing, empty or unreadable and is left
    // alone. Trimmed but empty means no whole line was left to keep, so it is deleted.
    if (sent > 0 || trimmed) DeleteUserFile("user:metrics.txt");
  } else if (sent > 0 || trimmed) {
    // Also runs when nothing was sent but old lines were dropped, which cuts the file back to the
    // limit even while the server can't be reached.
    SaveWholeFile("user:metrics.txt", bytes.data() + sent, bytes.size() - sent);
  }
}

#include "core/audio/oggdatasource.h"
#include "core/audio/sounddevices.h"
#include "core/audio/soundmanager.h"
#include "core/platform/enginecontext.h"
#include "core/platform/platform.h"
#include "core/platform/platformservices.h"
#include "core/platform/runner.h"
#include "core/render/directx.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/imagereaders.h"
#include "core/render/rendererlinks.h"
#include "core/render/vecdraw.h"
#include "core/render/vecfont.h"
#include "core/services/hardwarereport.h"
#include "core/services/metricshandler.h"
#include "core/services/portalhost.h"
#include "core/services/simplehttp.h"
#include "core/ui/windowsystem.h"
#include "game/app/gamemain.h"

namespace {

TString Text(const std::string& text) { return TString(text.c_str(), static_cast<int>(text.size())); }

// The display adapter as the GL driver names it, and the display mode.
bool DescribeDisplay(THardwareSection& section) {
  TDisplayHandler* handler = TDisplayHandler::Instance();
  TDXContext* context = handler != nullptr ? handler->GetContext() : nullptr;
  TDisplayDevice* device = context != nullptr ? context->GetDevice() : nullptr;
  if (device == nullptr) return false;
  TAdapterIdentifier id = device->GetAdapterIdentifier();
  if (id.description.empty()) return false;
  TDisplayModeDesc mode = device->GetDisplayMode();
  section.emplace_back("CardName", Text(id.description));
  section.emplace_back("CurrentMode", TString::Format("%d x %d (%d bit) (%dHz)", mode.width, mode.height,
                                                      mode.format.bitCount, mode.refreshRate));
  if (!id.driver.empty()) section.emplace_back("DriverVersion", Text(id.driver));
  return true;
}

bool DescribeSound(THardwareSection& section) {
  std::string description, driver;
  if (!DescribeSdlSoundOutput(description, driver)) return false;
  if (!description.empty()) section.emplace_back("Description", Text(description));
  if (!driver.empty()) section.emplace_back("DriverProvider", Text(driver));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Every engine state of the run lives in this context, from the links below to the last log line.
  // Its end destroys the state parts, the last made first (the libraries' parts, then the
  // platform's registry, then the platform's state with the settings, files and log).
  TEngineContextScope engine;

  // The platform reaches the other engine subsystems through these links and factories.
  TPlatformLinks links;
  links.initJpeg2000 = InitJpeg2000;
  links.shutdownJpeg2000 = ShutdownJpeg2000;
  InstallRendererLinks(links);
  links.createMetricsHandler = []() -> TGameStateHandler* { return TPostMetricsHandler::Create(); };
  links.registerOggDataSourceBuilder = RegisterOggDataSourceBuilder;
  links.createVecDraw = CreateVecDraw;
  links.destroyVecDraw = [] {
    DestroyVecDraw();
    GetFontManager().Clear();
  };
  TPlatformFactories factories = GetPlatformFactories();
  factories.soundManager = CreateSoundManager;
  factories.httpClient = CreateSimpleHttp;
  InstallWindowSystem(links, factories);
  SetPlatformLinks(links);
  SetPlatformFactories(factories);
  SetHardwareSources(&DescribeDisplay, &DescribeSound);
  InstallPortalHost();

  SetGameGlobals();
  TString commandLine = JoinArguments(argc, argv);
  // The platform shuts down inside: the window manager, then the sound manager with its thread,
  // the renderer, the platform's system side; the settings and files are emptied.
  int code = RunApplication(commandLine.CStr(), &GameMain, false);
  // Requests still running are abandoned and their workers joined (one still held in a name
  // lookup after 3 s is left behind, cut off from the engine): no thread reads the context's
  // parts when they go.
  SimpleHttpStopWorkers();
  return code;
}

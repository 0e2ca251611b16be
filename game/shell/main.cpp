/*
 * Connects the platform layer to the image, rendering, sound, HTTP and window code, then runs the
 * game. Two tables, links and factories, are filled first and handed over together by
 * SetPlatformLinks and SetPlatformFactories. Both must be in place before RunApplication, which
 * receives GameMain and the joined command line.
 */
#include "core/audio/oggdatasource.h"
#include "core/audio/soundmanager.h"
#include "core/platform/platform.h"
#include "core/platform/platformservices.h"
#include "core/platform/runner.h"
#include "core/render/imagereaders.h"
#include "core/render/rendererlinks.h"
#include "core/render/vecdraw.h"
#include "core/render/vecfont.h"
#include "core/services/simplehttp.h"
#include "core/ui/windowsystem.h"
#include "game/shell/gamemain.h"

int main(int argc, char** argv) {
  // The platform reaches the other engine subsystems through these links and factories.
  TPlatformLinks links;
  links.initJpeg2000 = InitJpeg2000;
  links.shutdownJpeg2000 = ShutdownJpeg2000;
  InstallRendererLinks(links);
  links.registerOggDataSourceBuilder = RegisterOggDataSourceBuilder;
  links.createVecDraw = CreateVecDraw;
  links.destroyVecDraw = [] {
    DestroyVecDraw();
    GetFontManager().Clear();
  };
  // Starting from the existing factories means only the entries assigned below, or by
  // InstallWindowSystem, can differ from them.
  TPlatformFactories factories = GetPlatformFactories();
  factories.soundManager = CreateSoundManager;
  factories.httpClient = CreateSimpleHttp;
  InstallWindowSystem(links, factories);
  SetPlatformLinks(links);
  SetPlatformFactories(factories);

  SetGameGlobals();
  TString commandLine = JoinArguments(argc, argv);
  return RunApplication(commandLine.CStr(), &GameMain, false);
}

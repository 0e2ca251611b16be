#include "core/audio/oggdatasource.h"
#include "core/audio/soundmanager.h"
#include "core/platform/platform.h"
#include "core/platform/platformservices.h"
#include "core/platform/runner.h"
#include "core/render/imagereaders.h"
#include "core/render/texture.h"
#include "core/render/vecdraw.h"
#include "core/render/vecfont.h"
#include "core/services/simplehttp.h"
#include "game/shell/gamemain.h"

int main(int argc, char** argv) {
  // The platform reaches the other engine subsystems through these links and factories.
  TPlatformLinks links;
  links.initJpeg2000 = InitJpeg2000;
  links.shutdownJpeg2000 = ShutdownJpeg2000;
  links.loadTexture = [](const TString& name) { return TTexture::Get(name); };
  links.registerOggDataSourceBuilder = RegisterOggDataSourceBuilder;
  links.createVecDraw = CreateVecDraw;
  links.destroyVecDraw = [] {
    DestroyVecDraw();
    GetFontManager().Clear();
  };
  SetPlatformLinks(links);
  TPlatformFactories factories = GetPlatformFactories();
  factories.soundManager = CreateSoundManager;
  factories.httpClient = CreateSimpleHttp;
  SetPlatformFactories(factories);

  SetGameGlobals();
  TString commandLine = JoinArguments(argc, argv);
  return RunApplication(commandLine.CStr(), &GameMain, false);
}

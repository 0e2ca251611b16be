// Until the game's screens exist, the main function sets up the display and presents a frame
// cleared to the root colour on every pass of the event loop: a close request quits.
#include "game/shell/gamemain.h"

#include "core/platform/event.h"
#include "core/platform/platform.h"
#include "game/shell/gamedisplay.h"

int GameMain(TPlatform* platform, const char*) {
  TString title = platform->GetStringTable()->GetString("windowtitle");
  platform->SetWindowTitle(title.Find("#####") >= 0 ? TString("Vinzor, Marquelle and Pellund") : title);
  SetUpGameDisplay(platform);

  TEvent event;
  for (;;) {
    platform->GetEvent(event);
    if (event.type == kEventQuit) break;
    if (event.type == kEventClose) platform->Quit(0);
    HandleDisplayDebugKey(event);
    if (event.type == kEventIdle) PresentRootFrame();
  }
  return 0;
}

/*
 * Fills the platform's factory and link tables with plain functions, through which the platform
 * makes the window manager, its script and its root screen. The manager has to exist first: the
 * linked functions look it up on each call and do nothing, or answer false, without one.
 */
#include "core/ui/windowsystem.h"

#include "core/platform/platform.h"
#include "core/script/gamestatescript.h"
#include "core/ui/screen.h"
#include "core/ui/windowmanager.h"
#include "core/ui/windowscript.h"

namespace {

TWindowManagerService* CreateWindowManager() { return new TWindowManager(); }

// The bus registers its script functions on the window script, so the script comes first.
void InitWindowScript() {
  TWindowManager* manager = GetWindowManager();
  // A manager that already has its script keeps it, so a repeated call makes no second script
  // state.
  if (!manager || manager->GetScript()) return;
  auto* script = new TWindowScript();
  SetWindowSystemScript(script);
  InstallGameStateScripting();
  manager->InitScript(script);
}

void SetLocalizeLabels(bool on) {
  if (TWindowManager* manager = GetWindowManager()) manager->SetLocalizeLabels(on);
}

bool HasBaseWindow() {
  TWindowManager* manager = GetWindowManager();
  return manager && manager->GetBaseWindow();
}

void CreateBaseWindow(int width, int height) {
  TWindowManager* manager = GetWindowManager();
  if (!manager) return;
  auto* screen = new TScreen();
  manager->SetBaseWindow(screen);
  screen->SetSize(width, height);
}

}  // namespace

void InstallWindowSystem(TPlatformLinks& links, TPlatformFactories& factories) {
  factories.windowManager = &CreateWindowManager;
  links.initWindowScript = &InitWindowScript;
  links.setLocalizeLabels = &SetLocalizeLabels;
  links.hasBaseWindow = &HasBaseWindow;
  links.createBaseWindow = &CreateBaseWindow;
}

#include "game/shell/windowtypes.h"

#include "core/ui/windowmanager.h"
#include "game/shell/chooseplayer.h"
#include "game/shell/customtextedit.h"
#include "game/shell/mainloadwindow.h"
#include "game/shell/mainmenu.h"
#include "game/shell/rolloverwindow.h"

const std::vector<TGameWindowType>& GameWindowTypes() {
  static const std::vector<TGameWindowType> kTypes = {
      {"RolloverWindow", &TRolloverWindow::Create},
      {"MainLoadWindow", &TMainLoadWindow::Create},
      {"MainMenu", &TMainMenu::Create},
      {"XSellsWindow", &XSellsWindow::Create},
      {"ChoosePlayerWindow", &TChoosePlayer::Create},
      {"TextEdit", &TCustomTextEdit::Create},
  };
  return kTypes;
}

void RegisterGameWindowTypes(TWindowManager& manager) {
  for (const TGameWindowType& type : GameWindowTypes()) manager.AddWindowType(type.name, type.creator);
}

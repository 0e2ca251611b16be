#include "game/shell/windowtypes.h"

#include "core/ui/windowmanager.h"
#include "game/shell/beginlevelpop.h"
#include "game/shell/chooseplayer.h"
#include "game/shell/colorfadewindow.h"
#include "game/shell/comicsviewer.h"
#include "game/shell/credits.h"
#include "game/shell/hiscorewindow.h"
#include "game/shell/customtextedit.h"
#include "game/shell/ingameachievement.h"
#include "game/shell/ingameload.h"
#include "game/shell/mainloadwindow.h"
#include "game/shell/mainmenu.h"
#include "game/shell/medalswindow.h"
#include "game/shell/metamap.h"
#include "game/shell/options.h"
#include "game/shell/rolloverwindow.h"
#include "game/shell/secretinfbutton.h"
#include "game/shell/serversubmit.h"
#include "game/shell/skinswindow.h"
#include "game/shell/starswindow.h"

const std::vector<TGameWindowType>& GameWindowTypes() {
  static const std::vector<TGameWindowType> kTypes = {
      {"RolloverWindow", &TRolloverWindow::Create},
      {"InGameLoadWindow", &TInGameLoadWindow::Create},
      {"LoadToModal", &LoadToModal::Create},
      {"MetamapWindow", &TMetamap::Create},
      {"SecretInfoButton", &TSecretInfButton::Create},
      {"OptionsWindow", &TOptions::Create},
      {"CreditsWindow", &TCredits::Create},
      {"ColorFadeWindow", &TColorFadeWindow::Create},
      {"StarWindow", &TStarsWindow::Create},
      // Comics, medals, skins, briefing and achievement pop-ups.
      {"IngameAchievementWindow", &TIngameAchievementScreen::Create},
      {"BeginLevelPopUp", &TBeginLevelPop::Create},
      {"ComicsViewer", &ComicsViewer::Create},
      {"MedalsWindow", &TMedals::Create},
      {"SkinsWindow", &TSkinsWindow::Create},
      {"MainLoadWindow", &TMainLoadWindow::Create},
      {"MainMenu", &TMainMenu::Create},
      {"XSellsWindow", &XSellsWindow::Create},
      {"ChoosePlayerWindow", &TChoosePlayer::Create},
      {"TextEdit", &TCustomTextEdit::Create},
      // High scores and the score submission.
      {"HiscoreWindow", &THiscore::Create},
      {"SubmitWindow", &TServerSubmit::Create},
  };
  return kTypes;
}

void RegisterGameWindowTypes(TWindowManager& manager) {
  for (const TGameWindowType& type : GameWindowTypes()) manager.AddWindowType(type.name, type.creator);
  TServerSubmit::RegisterScriptFunctions(manager);
}

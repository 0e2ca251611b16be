/*
 * Pairs window type names with the static Create functions that build them, so that a window can
 * be made from a name alone.
 */
#include "game/screens/screentypes.h"

#include "game/screens/beginlevelpop.h"
#include "game/screens/chooseplayer.h"
#include "game/screens/colorfadewindow.h"
#include "game/screens/comicsviewer.h"
#include "game/screens/credits.h"
#include "game/screens/customtextedit.h"
#include "game/screens/endpuzzle.h"
#include "game/screens/hiscorewindow.h"
#include "game/screens/ingameachievement.h"
#include "game/screens/mainloadwindow.h"
#include "game/screens/mainmenu.h"
#include "game/screens/medalswindow.h"
#include "game/screens/metamap.h"
#include "game/screens/options.h"
#include "game/screens/rolloverwindow.h"
#include "game/screens/secretinfbutton.h"
#include "game/screens/serversubmit.h"
#include "game/screens/skinswindow.h"
#include "game/screens/starswindow.h"

// Returns a reference to one table, built on the first call and kept until the program ends, so
// callers can hold on to it without copying. The language makes that first build happen once even
// when several threads call.
const TGameWindowTypes& ScreenWindowTypes() {
  // The string is the key and need not match the class: "StarWindow" makes a TStarsWindow,
  // "SecretInfoButton" a TSecretInfButton. A class can be renamed freely, but a changed key no
  // longer matches the text that asks for it.
  static const TGameWindowTypes kTypes = {
      {"MainLoadWindow", &TMainLoadWindow::Create},
      {"MainMenu", &TMainMenu::Create},
      {"OptionsWindow", &TOptions::Create},
      {"HiscoreWindow", &THiscore::Create},
      {"SubmitWindow", &TServerSubmit::Create},
      {"ChoosePlayerWindow", &TChoosePlayer::Create},
      {"CreditsWindow", &TCredits::Create},
      {"RolloverWindow", &TRolloverWindow::Create},
      {"XSellsWindow", &XSellsWindow::Create},
      {"MetamapWindow", &TMetamap::Create},
      {"StarWindow", &TStarsWindow::Create},
      {"SecretInfoButton", &TSecretInfButton::Create},
      {"ColorFadeWindow", &TColorFadeWindow::Create},
      {"IngameAchievementWindow", &TIngameAchievementScreen::Create},
      {"ComicsViewer", &ComicsViewer::Create},
      {"BeginLevelPopUp", &TBeginLevelPop::Create},
      {"EndPuzzlePop", &TEndPuzzle::Create},
      {"SkinsWindow", &TSkinsWindow::Create},
      {"MedalsWindow", &TMedals::Create},
      {"TextEdit", &TCustomTextEdit::Create},
  };
  return kTypes;
}

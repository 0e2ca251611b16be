#include "game/shell/windowtypes.h"

#include "core/ui/windowmanager.h"
#include "game/puzzles/finalfx.h"
#include "game/puzzles/puzzlebuttons.h"
#include "game/puzzles/standin.h"
#include "game/shell/beginlevelpop.h"
#include "game/shell/chooseplayer.h"
#include "game/shell/colorfadewindow.h"
#include "game/shell/comicsviewer.h"
#include "game/shell/credits.h"
#include "game/shell/customtextedit.h"
#include "game/shell/endpuzzle.h"
#include "game/shell/hiscorewindow.h"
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
#include "game/scenes/sceneviewer.h"
#include "game/scenes/sceneviewerover.h"

// One line per type: a class that is not built yet has a stand-in (game/puzzles/standin.h) until
// its own creator takes the line.
const std::vector<TGameWindowType>& GameWindowTypes() {
  static const std::vector<TGameWindowType> kTypes = {
      {"MainLoadWindow", &TMainLoadWindow::Create},
      {"InGameLoadWindow", &TInGameLoadWindow::Create},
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
      {"SecretInformerWindow", &NotBuiltWindow<"SecretInformerWindow">},
      {"ColorFadeWindow", &TColorFadeWindow::Create},
      {"IngameAchievementWindow", &TIngameAchievementScreen::Create},
      {"ComicsViewer", &ComicsViewer::Create},
      {"BeginLevelPopUp", &TBeginLevelPop::Create},
      {"EndPuzzlePop", &TEndPuzzle::Create},
      {"SkinsWindow", &TSkinsWindow::Create},
      {"MedalsWindow", &TMedals::Create},
      {"LoadToModal", &LoadToModal::Create},
      {"PuzzleHintButton", &TPuzzleHintButton::Create},
      {"PuzzlePauseButton", &TPuzzlePauseButton::Create},
      {"FinalFx_1", &TFinalFx_1::Create},
      {"TSwapFaces_1", &NotBuiltPuzzle<"TSwapFaces_1">},
      {"SwapImageButton", &NotBuiltWindow<"SwapImageButton">},
      {"TGuessWho_1", &NotBuiltPuzzle<"TGuessWho_1">},
      {"TSpotDif_1", &NotBuiltPuzzle<"TSpotDif_1">},
      {"TJigSaw_1", &NotBuiltPuzzle<"TJigSaw_1">},
      {"TPasswordCracker_1", &NotBuiltPuzzle<"TPasswordCracker_1">},
      {"TAdventure_1", &NotBuiltPuzzle<"TAdventure_1">},
      {"TMemGame_1", &NotBuiltPuzzle<"TMemGame_1">},
      {"MemPuzzleCard", &NotBuiltWindow<"MemPuzzleCard">},
      {"TPictureShot_1", &NotBuiltPuzzle<"TPictureShot_1">},
      {"TSwapJigSaw_1", &NotBuiltPuzzle<"TSwapJigSaw_1">},
      {"TSpotDif_2", &NotBuiltPuzzle<"TSpotDif_2">},
      {"TSwapOrder_2", &NotBuiltPuzzle<"TSwapOrder_2">},
      {"TSwapOrder_1", &NotBuiltPuzzle<"TSwapOrder_1">},
      {"TPasswordCracker_2", &NotBuiltPuzzle<"TPasswordCracker_2">},
      {"TMemGame_2", &NotBuiltPuzzle<"TMemGame_2">},
      {"TSwapJigSaw_2", &NotBuiltPuzzle<"TSwapJigSaw_2">},
      {"TPictureShot_2", &NotBuiltPuzzle<"TPictureShot_2">},
      {"TAdventure_2", &NotBuiltPuzzle<"TAdventure_2">},
      {"TSwapFaces_2", &NotBuiltPuzzle<"TSwapFaces_2">},
      {"TSpotDif_3", &NotBuiltPuzzle<"TSpotDif_3">},
      {"TSwapOrder_3", &NotBuiltPuzzle<"TSwapOrder_3">},
      {"TPasswordCracker_3", &NotBuiltPuzzle<"TPasswordCracker_3">},
      {"TGuessWho_2", &NotBuiltPuzzle<"TGuessWho_2">},
      {"TJigSaw_2", &NotBuiltPuzzle<"TJigSaw_2">},
      {"TPictureShot_3", &NotBuiltPuzzle<"TPictureShot_3">},
      {"TSwapJigSaw_3", &NotBuiltPuzzle<"TSwapJigSaw_3">},
      {"TPasswordCracker_4", &NotBuiltPuzzle<"TPasswordCracker_4">},
      {"SceneViewerWindow", &TSceneViewer::Create},
      {"SceneViewerOver", &TSceneViewerOver::Create},
      {"TutorialOverlayWindow", &NotBuiltWindow<"TutorialOverlayWindow">},
      {"TPictureShot_4", &NotBuiltPuzzle<"TPictureShot_4">},
      {"TPictureShot_5", &NotBuiltPuzzle<"TPictureShot_5">},
      {"TPasswordCracker_5", &NotBuiltPuzzle<"TPasswordCracker_5">},
      {"TextEdit", &TCustomTextEdit::Create},
  };
  return kTypes;
}

void RegisterGameWindowTypes(TWindowManager& manager) {
  for (const TGameWindowType& type : GameWindowTypes()) manager.AddWindowType(type.name, type.creator);
  TServerSubmit::RegisterScriptFunctions(manager);
}

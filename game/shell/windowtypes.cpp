/*
 * Pairs the name of each game window type with the function that creates it, and hands the pairs
 * to the window manager. The list is a plain table inside GameWindowTypes, and
 * RegisterGameWindowTypes walks it from top to bottom, so the order of the lines is the order of
 * registration. Nothing is created here: a window comes into being only when its stored creator is
 * called. The script functions of TServerSubmit are registered in the same pass, after the types.
 */
#include "game/shell/windowtypes.h"

#include "core/ui/windowmanager.h"
#include "game/puzzles/families/adventure.h"
#include "game/puzzles/families/codes.h"
#include "game/puzzles/families/guesswho.h"
#include "game/puzzles/families/memory.h"
#include "game/puzzles/families/photoshot.h"
#include "game/puzzles/families/spotjigsaw.h"
#include "game/puzzles/families/swapfaces.h"
#include "game/puzzles/families/swap.h"
#include "game/puzzles/finalfx.h"
#include "game/puzzles/memcard.h"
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
#include "game/scenes/secretinformer.h"
#include "game/scenes/tutorialwindow.h"

// One line per type: a class that is not built yet has a stand-in (game/puzzles/standin.h) until
// its own creator takes the line.
const std::vector<TGameWindowType>& GameWindowTypes() {
  // The string is the name the manager is given, and it need not match the class: "OptionsWindow"
  // leads to TOptions and "StarWindow" to TStarsWindow. A class can therefore be renamed by
  // changing the right-hand side alone, while changing the string changes the name under which the
  // type is registered. Most lines take the address of a static Create; the TSpotDif and TJigSaw
  // lines call GetCreator instead, which returns the creator as a value.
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
      {"SecretInformerWindow", &TSecretInformerScreen::Create},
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
      {"TSwapFaces_1", &TSwapFaces_1::Create},
      {"SwapImageButton", &TSwapImageButton::Create},
      {"TGuessWho_1", &TGuessWho_1::Create},
      {"TSpotDif_1", TSpotDif_1::GetCreator()},
      {"TJigSaw_1", TJigSaw_1::GetCreator()},
      {"TPasswordCracker_1", &TPasswordCracker_1::Create},
      {"TAdventure_1", &TAdventure_1::Create},
      {"TMemGame_1", &TMemGame_1::Create},
      {"MemPuzzleCard", &TMemPuzzleCard::Create},
      {"TPictureShot_1", &TPictureShot_1::Create},
      {"TSwapJigSaw_1", &TSwapJigSaw_1::Create},
      {"TSpotDif_2", TSpotDif_2::GetCreator()},
      {"TSwapOrder_2", &TSwapOrder_2::Create},
      {"TSwapOrder_1", &TSwapOrder_1::Create},
      {"TPasswordCracker_2", &TPasswordCracker_2::Create},
      {"TMemGame_2", &TMemGame_2::Create},
      {"TSwapJigSaw_2", &TSwapJigSaw_2::Create},
      {"TPictureShot_2", &TPictureShot_2::Create},
      {"TAdventure_2", &TAdventure_2::Create},
      {"TSwapFaces_2", &TSwapFaces_2::Create},
      {"TSpotDif_3", TSpotDif_3::GetCreator()},
      {"TSwapOrder_3", &TSwapOrder_3::Create},
      {"TPasswordCracker_3", &TPasswordCracker_3::Create},
      {"TGuessWho_2", &TGuessWho_2::Create},
      {"TJigSaw_2", TJigSaw_2::GetCreator()},
      {"TPictureShot_3", &TPictureShot_3::Create},
      {"TSwapJigSaw_3", &TSwapJigSaw_3::Create},
      {"TPasswordCracker_4", &TPasswordCracker_4::Create},
      {"SceneViewerWindow", &TSceneViewer::Create},
      {"SceneViewerOver", &TSceneViewerOver::Create},
      {"TutorialOverlayWindow", &TTutorialWindow::Create},
      {"TPictureShot_4", &TPictureShot_4::Create},
      {"TPictureShot_5", &TPictureShot_5::Create},
      {"TPasswordCracker_5", &TPasswordCracker_5::Create},
      {"PuzzleNotBuilt", &TPuzzleNotBuilt::Create},
      {"TextEdit", &TCustomTextEdit::Create},
  };
  // Being a function-local static, the list is built on the first call and shared by later ones.
  // The reference stays valid until static objects are destroyed at program exit, so callers need
  // no copy.
  return kTypes;
}

// The manager is passed in rather than looked up, so it must exist before this call. The function
// keeps no record of managers already served: a second call with the same one passes it every
// entry again.
void RegisterGameWindowTypes(TWindowManager& manager) {
  // The names are string literals, so the pointers in the list last as long as the program.
  for (const TGameWindowType& type : GameWindowTypes()) manager.AddWindowType(type.name, type.creator);
  TServerSubmit::RegisterScriptFunctions(manager);
}

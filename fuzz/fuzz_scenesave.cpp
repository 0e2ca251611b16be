// fuzz-libs: lf_game_scenes
// The saved text of a scene in progress, read once into what it holds, then into a scene of
// elements, power-ups and clocks, written again and read back; the same bytes as a saved play tied
// to its level; then read as the in-game load reads it and played a little. Whatever is taken keeps
// the scene time within its cap, and every play the scene saves is taken back.
#include <cstdint>
#include <string>

#include "core/platform/file.h"
#include "game/scenes/scene.h"

namespace {

// Attributes in double quotes: the XML reader takes no others (in single quotes the elements had
// neither an id nor a card, and no saved element was ever one of the scene's).
const char kScene[] =
    "<scene><container xpos=\"10\">"
    "<element id=\"in_a\" xpos=\"0\" ypos=\"0\" search_by=\"image\"/>"
    "<element id=\"dn_b\" xpos=\"30\" ypos=\"0\" search_by=\"description\"/>"
    "<element id=\"in_c\" xpos=\"60\" ypos=\"0\" search_by=\"both\"/>"
    "<element id=\"en_d\" xpos=\"90\" ypos=\"0\" search_by=\"image\" end_element=\"true\"/>"
    "<powerup id=\"p\" xpos=\"0\" ypos=\"50\"/><powerup id=\"p\" xpos=\"30\" ypos=\"50\"/>"
    "<clock id=\"c\" xpos=\"60\" ypos=\"50\"/></container></scene>";

// Whether the scene's play names an element: a fresh play composed without a player names none,
// and a play that names none is refused (it would end the scene at once).
bool NamesAnElement(const TScene& scene) {
  return scene.GetElementsLeft() > 0 || !scene.GetFoundList().empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FileRegisterMemory("scenes/2/scene.xml", kScene, sizeof kScene - 1);
  {
    std::shared_ptr<TScene> scene = TScene::Get(2);
    while (!scene->IsLoaded()) scene->LoadStep();
    if (scene->GetAllElements().size() != 4) __builtin_trap();
    std::string text(reinterpret_cast<const char*>(data), size);
    // What is read never holds more than the text has fields (each at least its ";").
    TSavedPlay play = TScene::ReadSavedPlay(TString(text.data(), static_cast<int>(text.size())), 3, true);
    if (play.specialItems.size() + 2 * play.toFind.size() + play.found.size() > size) __builtin_trap();
    scene->Deserialize(TString(text.data(), static_cast<int>(text.size())));
    if (scene->GetSceneTime() > TScene::kMaxSceneTime) __builtin_trap();
    TString saved = scene->Serialize();
    if (NamesAnElement(*scene) && (!scene->Deserialize(saved) || scene->Serialize() != saved)) __builtin_trap();
    // The same bytes as the player's file keeps a play: with or without its level's tag.
    scene->RestorePlay(TString(text.data(), static_cast<int>(text.size())));
    TString tagged = scene->SavedPlay();
    if (NamesAnElement(*scene) && (!scene->RestorePlay(tagged) || scene->SavedPlay() != tagged)) __builtin_trap();
    // Read as the in-game load reads a level in play, then played: presses where the elements
    // stand, steps, and the save that follows each find.
    scene->RestorePlay(TString(text.data(), static_cast<int>(text.size())));
    if (scene->GetElementsLeft() == 0) scene->FinishEndTransition();
    if (scene->GetSceneTime() > TScene::kMaxSceneTime) __builtin_trap();
    for (int i = 0; i < 4; ++i) {
      scene->Press(10 + 30 * i, 0);
      scene->Press(10 + 30 * i, 50);
      scene->Update();
      if (scene->GetSceneTime() > TScene::kMaxSceneTime) __builtin_trap();
      TString again = scene->SavedPlay();
      if (NamesAnElement(*scene) && !scene->RestorePlay(again)) __builtin_trap();
    }
  }
  // The scene goes before the program's globals do.
  TScene::ClearCache();
  return 0;
}

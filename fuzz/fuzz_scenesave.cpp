// fuzz-libs: lf_game_scenes
// The saved text of a scene in progress, read into a scene of elements, power-ups and clocks,
// then written again and read back; the same bytes as a saved play tied to its level; then read
// as the in-game load reads it and played a little.
#include <cstdint>
#include <string>

#include "core/platform/file.h"
#include "game/scenes/scene.h"

namespace {

const char kScene[] =
    "<scene><container xpos='10'>"
    "<element id='in_a' xpos='0' ypos='0' search_by='image'/>"
    "<element id='dn_b' xpos='30' ypos='0' search_by='description'/>"
    "<element id='in_c' xpos='60' ypos='0' search_by='both'/>"
    "<element id='en_d' xpos='90' ypos='0' search_by='image' end_element='true'/>"
    "<powerup id='p' xpos='0' ypos='50'/><powerup id='p' xpos='30' ypos='50'/>"
    "<clock id='c' xpos='60' ypos='50'/></container></scene>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FileRegisterMemory("scenes/2/scene.xml", kScene, sizeof kScene - 1);
  {
    std::shared_ptr<TScene> scene = TScene::Get(2);
    while (!scene->IsLoaded()) scene->LoadStep();
    std::string text(reinterpret_cast<const char*>(data), size);
    scene->Deserialize(TString(text.data(), static_cast<int>(text.size())));
    TString saved = scene->Serialize();
    if (!scene->Deserialize(saved) || scene->Serialize() != saved) __builtin_trap();
    // The same bytes as the player's file keeps a play: with or without its level's tag.
    scene->RestorePlay(TString(text.data(), static_cast<int>(text.size())));
    TString tagged = scene->SavedPlay();
    if (!scene->RestorePlay(tagged) || scene->SavedPlay() != tagged) __builtin_trap();
    // Read as the in-game load reads a level in play, then played: presses where the elements
    // stand, steps, and the save that follows each find.
    scene->RestorePlay(TString(text.data(), static_cast<int>(text.size())));
    if (scene->GetElementsLeft() == 0) scene->FinishEndTransition();
    for (int i = 0; i < 4; ++i) {
      scene->HandleFoundObject(10 + 30 * i, 0);
      scene->HandleFoundObject(10 + 30 * i, 50);
      scene->Update();
      scene->SavedPlay();
    }
  }
  // The scene goes before the program's globals do.
  TScene::ClearCache();
  return 0;
}

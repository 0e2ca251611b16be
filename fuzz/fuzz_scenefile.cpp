// fuzz-libs: lf_game_shell lf_game_scenes
// Scene files: the input is "scenes/1/scene.xml", loaded step by step with its containers,
// elements, special items and effects, then played fresh, saved and restored, its effects
// stepped, offered a press, stopped and reset.
#include <cstdint>

#include "core/platform/file.h"
#include "game/scenes/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FileRegisterMemory("scenes/1/scene.xml", data, static_cast<uint32_t>(size));
  {
    std::shared_ptr<TScene> scene = TScene::Get(1);
    // One step per child and two more: a bound that a sound loader never passes.
    for (size_t i = 0; i < size + 4 && !scene->IsLoaded(); ++i) scene->LoadStep();
    if (!scene->IsLoaded()) __builtin_trap();
    scene->SetupElements(false);
    scene->Deserialize(scene->Serialize());
    scene->SetupElements(true);
    scene->HandleFoundObject(10, 10);
    scene->HandleEffectClick(10, 10);
    for (int i = 0; i < 3; ++i) scene->Update();
    scene->StopDistracters();
    scene->Update();
    scene->ResetPlayState();
    scene->Update();
  }
  TScene::ClearCache();
  FileRegisterMemory("scenes/1/scene.xml", nullptr, 0);
  return 0;
}

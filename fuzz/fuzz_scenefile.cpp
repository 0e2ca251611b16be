// fuzz-libs: lf_game_scenes
// Scene files: the input is "scenes/1/scene.xml", loaded step by step with its containers,
// elements, special items and effects, then played fresh, saved and restored, its effects
// stepped, offered a press, stopped and reset, and drawn after each stage on the headless
// display device (when the machine has one).
#include <cstdint>
#include <memory>

#include "core/platform/file.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/gl/gl_device.h"
#include "core/render/renderer.h"
#include "core/render/sprite.h"
#include "game/scenes/effects/effectkinds.h"
#include "game/scenes/scene.h"
#include "game/scenes/sceneeffect.h"
#include "fuzz/rendererend.h"

namespace {

// The headless display, made once for the whole run; null where no display can be made.
TRenderer* Display() {
  static TRenderer* renderer = [] () -> TRenderer* {
    static std::unique_ptr<TDisplayDevice> device = CreateGlDevice();
    TDisplayParams params;
    params.width = 256;
    params.height = 192;
    if (!device || device->CreateDisplay(params) != DEV_OK) return nullptr;
    static TRendererEnd rendererEnd;  // made after the device, so it goes before it
    TRenderer* made = TRenderer::Instance();  // makes the display handler
    TDisplayHandler::Instance()->AttachDevice(device.get());
    return made;
  }();
  return renderer;
}

void DrawScene(TScene& scene) {
  TRenderer* renderer = Display();
  if (!renderer) return;
  bool in2d = renderer->Begin2d();
  scene.Draw(IdentitySpec(), -1);
  if (in2d) renderer->End2d();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The program installs the effects' kinds at start-up; without them a scene makes no effect.
  static const bool kindsInstalled = (InstallSceneEffectKinds(SceneEffectKindTable()), true);
  (void)kindsInstalled;
  FileRegisterMemory("scenes/1/scene.xml", data, static_cast<uint32_t>(size));
  {
    std::shared_ptr<TScene> scene = TScene::Get(1);
    // One step per child and two more: a bound that a sound loader never passes.
    for (size_t i = 0; i < size + 4 && !scene->IsLoaded(); ++i) scene->LoadStep();
    if (!scene->IsLoaded()) __builtin_trap();
    scene->SetupElements(false);
    DrawScene(*scene);
    scene->Deserialize(scene->Serialize());
    scene->SetupElements(true);
    DrawScene(*scene);
    scene->Press(10, 10);
    scene->HandleEffectClick(10, 10);
    for (int i = 0; i < 3; ++i) {
      scene->Update();
      DrawScene(*scene);
    }
    scene->StopDistracters();
    scene->Update();
    DrawScene(*scene);
    scene->ResetPlayState();
    scene->Update();
    DrawScene(*scene);
  }
  TScene::ClearCache();
  FileRegisterMemory("scenes/1/scene.xml", nullptr, 0);
  return 0;
}

// Scenes on the live game shell: scene files and pictures as memory files, the settings object
// with a player, and a scene host standing in for the viewer. Drawing goes to the OpenGL device
// (headless), so the pixel hit tests of the play state see real pixels.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/platform/stringtable.h"
#include "core/render/gl/gl_device.h"
#include "game/scenes/scene.h"
#include "game/scenes/scenecontainer.h"
#include "game/scenes/sceneelement.h"
#include "game/scenes/scenehost.h"
#include "tests/game/screens/screen_fixture.h"

namespace scenetest {

inline uint32_t Opaque(int, int) { return 0xFFCC4422u; }

// Records what the play state asks of the viewer.
class TFakeHost : public TSceneHost {
 public:
  uint32_t GetStepCount() const override { return steps; }
  TClock* GetSceneClock() override { return nullptr; }
  TFxSpriteAnimTask* GetEffectTask() override { return nullptr; }
  void AfterFind() override { calls.push_back("after find"); }
  void RegisterMiss() override { calls.push_back("miss"); }
  void PresentItem(const std::shared_ptr<TSprite>&, const TVec2& from, const TVec2& to, const TString& picture,
                   int rotation, const char* word) override {
    (void)rotation;
    (void)word;
    froms.push_back(from);
    calls.push_back(TString::Format("present %s to %g,%g", picture.CStr(), double(to.x), double(to.y)).CStr());
  }
  void PrepareEndPhase() override { calls.push_back("prepare end"); }
  void RebuildCards(int first) override { calls.push_back("cards " + std::to_string(first)); }
  void ShowChildWindow(const char* name) override { calls.push_back(std::string("show ") + name); }
  TLuaParticleSystem* GetHintParticles() override { return nullptr; }
  void ResetTransportReturns() override { returns = returnsCopy = 0; }
  void AddTransportReturn(int delta) override { returns += delta; }
  int GetTransportReturnsCopy() const override { return returnsCopy; }

  uint32_t steps = 0;
  // The transports' return count and the copy the viewer takes at the start of each tick.
  int returns = 0;
  int returnsCopy = 0;
  std::vector<std::string> calls;
  std::vector<TVec2> froms;  // where each presented item starts
};

class SceneTest : public shelltest::LiveScreenTest {
 protected:
  void SetUp() override {
    LiveScreenTest::SetUp();
    mGl = CreateGlDevice();
    TDisplayParams params;
    params.width = 1024;
    params.height = 768;
    params.bitsPerPixel = 32;
    ASSERT_EQ(mGl->CreateDisplay(params), DEV_OK);
    TDisplayHandler::Instance()->AttachDevice(mGl.get());
    SetSceneHost(&mHost);
    SetGameState("level", "3");
    TPlatformImpl::SetForceForeground(true);
  }
  void TearDown() override {
    mScene.reset();
    TScene::ClearCache();
    SetSceneHost(nullptr);
    TPlatformImpl::SetForceForeground(false);
    LiveScreenTest::TearDown();
    mGl.reset();
  }

  // A file the content build made (such as a sound), as a memory file of the same name.
  void AddBuiltAsset(const std::string& name) {
    std::ifstream in(std::string(std::getenv("LF_BINARY_DIR")) + "/assets/" + name, std::ios::binary);
    ASSERT_TRUE(in) << name << " is not in the build's assets";
    AddFile(name, TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  // An opaque picture of w x h pixels.
  void AddPicture(const std::string& name, int w, int h) { AddFile(name + ".png", EncodePng(w, h, true, &Opaque)); }
  void AddStrings(const std::string& rows) {
    std::string xml = "<Workbook><Worksheet><Table>" + rows + "</Table></Worksheet></Workbook>";
    mPlatform->GetStringTable()->AddRows(xml.data(), xml.size());
  }
  static std::string Row(const std::string& label, const std::string& text) {
    return "<Row><Cell><Data>" + label + "</Data></Cell><Cell><Data>" + text + "</Data></Cell></Row>";
  }
  // The scene file of the level, loaded to its end.
  std::shared_ptr<TScene> Load(int level, const std::string& xml) {
    AddFile("scenes/" + std::to_string(level) + "/scene.xml", xml);
    std::shared_ptr<TScene> scene = TScene::Get(level);
    for (int i = 0; i < 1000 && !scene->IsLoaded(); ++i) scene->LoadStep();
    return scene;
  }
  // An element of a 20 x 20 picture with its top-left at (x, y).
  std::string Element(const std::string& id, int level, int x, int y, const std::string& extra = "search_by=\"image\"") {
    AddPicture("scenes/" + std::to_string(level) + "/" + id, 20, 20);
    return "<element id=\"" + id + "\" xpos=\"" + std::to_string(x) + "\" ypos=\"" + std::to_string(y) + "\" " + extra + "/>";
  }
  std::vector<std::string> Ids(const TScene::TElementList& list) {
    std::vector<std::string> ids;
    for (const auto& element : list) ids.push_back(element->GetId().CStr());
    return ids;
  }
  // Steps the scene as the viewer would, the host's clock with it.
  void Steps(TScene& scene, int n) {
    for (int i = 0; i < n; ++i) {
      scene.Update();
      ++mHost.steps;
    }
  }

  std::unique_ptr<TDisplayDevice> mGl;
  TFakeHost mHost;
  std::shared_ptr<TScene> mScene;
};

}  // namespace scenetest

// Scene effects on the live game shell and the recording renderer: containers made from one
// "container" element, pictures as memory files, a fake viewer whose step count the test moves,
// and one call that draws a container as the scene does and returns the quads it drew.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/xml.h"
#include "game/scenes/scenecontainer.h"
#include "game/scenes/sceneeffect.h"
#include "tests/game/scenes/scene_fixture.h"

namespace effecttest {

// One draw as the device got it: its bounding box in screen pixels and its vertex alpha (0-255).
struct TQuad {
  float left, top, right, bottom;
  int alpha;
  bool additive;  // drawn with the additive blend
};

class EffectTest : public shelltest::LiveScreenTest {
 protected:
  void SetUp() override {
    LiveScreenTest::SetUp();
    SetSceneHost(&mHost);
    SetMousePos(TPoint{});
  }
  void TearDown() override {
    mNodes.clear();
    SetSceneHost(nullptr);
    LiveScreenTest::TearDown();
  }

  // An opaque w x h picture under the asset name.
  void AddPicture(const std::string& name, int w, int h) {
    AddFile(name + ".png", EncodePng(w, h, true, &scenetest::Opaque));
  }
  // A container made from `<container ATTRIBUTES>CHILDREN</container>` of scene 3.
  std::shared_ptr<TSceneContainer> Container(const std::string& attributes, const std::string& children = "") {
    std::string xml = "<container " + attributes + ">" + children + "</container>";
    auto root = std::make_unique<TXmlNode>();
    root->Parse(xml.c_str());
    TXmlNode* node = root->FindChild("container");
    EXPECT_NE(node, nullptr) << xml;
    mNodes.push_back(std::move(root));
    return node ? TSceneContainer::Create(3, *node) : nullptr;
  }
  // The viewer's step count.
  void At(uint32_t step) { mHost.steps = step; }
  // Scene steps as the viewer runs them: the container's update, then the count moves on.
  void Steps(TSceneContainer& container, int n) {
    for (int i = 0; i < n; ++i) {
      container.Update();
      ++mHost.steps;
    }
  }
  // Draws the container in one frame as the scene does; the quads drawn, in order.
  std::vector<TQuad> Drawn(TSceneContainer& container) {
    TRenderer* renderer = TRenderer::Instance();
    mDevice->ClearCalls();
    EXPECT_TRUE(renderer->BeginDraw(false));
    {
      T2dDrawScope scope;
      container.Draw(IdentitySpec(), -1);
    }
    renderer->EndDraw(false);
    std::vector<TQuad> quads;
    bool additive = false;
    size_t draw = 0;
    for (const std::string& call : mDevice->Calls()) {
      if (call.rfind("SetRenderState DestBlend", 0) == 0) additive = call == "SetRenderState DestBlend One";
      if (call.rfind("DrawPrimitive", 0) != 0 || draw >= mDevice->Draws().size()) continue;
      const TRecordedDraw& d = mDevice->Draws()[draw++];
      TQuad q{1e9f, 1e9f, -1e9f, -1e9f, int(d.vertices[0].diffuse >> 24), additive};
      for (const TDevVertex& v : d.vertices) {
        q.left = std::min(q.left, v.x);
        q.top = std::min(q.top, v.y);
        q.right = std::max(q.right, v.x);
        q.bottom = std::max(q.bottom, v.y);
      }
      quads.push_back(q);
    }
    mAdditiveAfter = additive;
    return quads;
  }
  static TVec2 Position(const TSceneContainer& container) {
    return TVec2(container.mSpec.mTransform.m[2][0], container.mSpec.mTransform.m[2][1]);
  }

  scenetest::TFakeHost mHost;
  // The blend was left additive at the end of the last frame drawn.
  bool mAdditiveAfter = false;
  std::vector<std::unique_ptr<TXmlNode>> mNodes;
};

}  // namespace effecttest

// The animated effect one scene container carries, and the factory that makes it from the
// container's "effect" attribute. The container drives it: Update once per scene step,
// PreDraw/PostDraw around its own drawing, OnClick for presses in the play area, Reset with the
// play state, and Activate/Deactivate for the distracter stop.
#pragma once

#include <memory>

#include "core/platform/tstring.h"
#include "core/platform/vecmath.h"

class TSceneContainer;
class TXmlNode;

class TSceneEffect {
 public:
  explicit TSceneEffect(const std::shared_ptr<TSceneContainer>& container) : mContainer(container) {}
  virtual ~TSceneEffect() = default;
  TSceneEffect(const TSceneEffect&) = delete;
  TSceneEffect& operator=(const TSceneEffect&) = delete;

  virtual void PreDraw() {}
  virtual void PostDraw() {}
  // One 10 ms scene step, active or not.
  virtual void Update() {}
  virtual void Reset() {}
  // A left-button press in the scene; true takes it.
  virtual bool OnClick(const TVec2& point) {
    (void)point;
    return false;
  }
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}

  bool IsActive() const { return mActive; }
  bool IsAlwaysOn() const { return mAlwaysOn; }
  void SetAlwaysOn(bool on) { mAlwaysOn = on; }
  // Sets active; OnActivate or OnDeactivate when it changed.
  void SetActive(bool active);
  // The owning container while it lives (a strong reference for the caller's duration).
  std::shared_ptr<TSceneContainer> GetContainer() const { return mContainer.lock(); }

  // The scene's "now": the live viewer's step count.
  static uint32_t Now();

 protected:
  // Attribute readers of the effect keys: an empty value keeps the default.
  static int ReadInt(const TXmlNode& node, const char* key, int fallback);
  static float ReadFloat(const TXmlNode& node, const char* key, float fallback);
  static bool ReadBool(const TXmlNode& node, const char* key, bool fallback);
  static TString ReadText(const TXmlNode& node, const char* key, const TString& fallback);

 private:
  std::weak_ptr<TSceneContainer> mContainer;
  bool mActive = true;
  bool mAlwaysOn = false;
};

using TSceneEffectCreator = std::shared_ptr<TSceneEffect> (*)(const TXmlNode& node,
                                                             const std::shared_ptr<TSceneContainer>& container);

struct TSceneEffectKind {
  const char* name;              // the "effect" value
  TSceneEffectCreator creator;   // null while the kind is not built
};

// The fifteen kinds in the order the "effect" value is compared.
const TSceneEffectKind* SceneEffectKinds(int* count);
// Replaces the creator of a kind (tests use it to put a probe effect in a container); false for
// an unknown name.
bool SetSceneEffectCreator(const char* name, TSceneEffectCreator creator);
// The effect the value names, made for the container; null for an unknown or unbuilt kind.
std::shared_ptr<TSceneEffect> CreateSceneEffect(const TString& name, const TXmlNode& node,
                                                const std::shared_ptr<TSceneContainer>& container);

// The animated effect one scene container carries, and the factory that makes it from the
// container's "effect" attribute. The kinds themselves live in game/scenes/effects.
//
// How a container drives its effect:
//  - creation: the last step of loading the container; always on is then set from "always_on"
//    (true only for exactly "true"); a new effect is active;
//  - Update: once per 10 ms scene step, active or not;
//  - PreDraw / PostDraw: around every drawing of the container (once per displayed frame);
//  - OnClick: presses in the play area, containers asked in scene order, the first true takes it;
//  - Reset: with the play state; the container then activates the effect (OnActivate after Reset
//    when it was inactive);
//  - SuspendEffect / ResumeEffect: the distracter stop sets active to always on, its end sets it
//    true; OnActivate / OnDeactivate run only when active changes.
//
// Time is the scene's step count (`Now`, 0 while no viewer lives), kept and compared as unsigned
// 32-bit numbers. Keys are read with the Read* helpers: an absent or empty attribute keeps the
// default, booleans are true only for "true", lists split at every ';' (empty pieces count), and
// lengths of time use ReadPeriod (0 reads as 1). Effects report nothing: no log lines, no errors.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/platform/tstring.h"
#include "core/platform/vecmath.h"

class TSceneContainer;
class TSound;
struct TDrawSpec;
class TTexture;
class TXmlNode;

// A pixel of a scene picture above this alpha is drawn: it hides what lies under it from a press.
inline constexpr int kSceneSolidAlpha = 40;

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
  // Whether a thing it draws over its container (not a light, a mist or a particle) is solid at
  // the point on the screen, so that a press there falls on it and not on what lies under it.
  virtual bool CoversAt(const TVec2& point) {
    (void)point;
    return false;
  }

  bool IsActive() const { return mActive; }
  bool IsAlwaysOn() const { return mAlwaysOn; }
  void SetAlwaysOn(bool on) { mAlwaysOn = on; }
  // Sets active; OnActivate or OnDeactivate when it changed.
  void SetActive(bool active);
  // The owning container while it lives (a strong reference for the caller's duration).
  std::shared_ptr<TSceneContainer> GetContainer() const { return mContainer.lock(); }

  // The scene's "now": the live viewer's step count, 0 without a viewer.
  static uint32_t Now();
  // A fresh number of the platform's ambient generator (the scene's effects only show).
  static uint32_t Random();
  // A random number below n (the remainder of a fresh number); 0 when n is 0.
  static uint32_t Random(uint32_t n);
  // Tests script the numbers: while a source is set, Random takes its numbers from it.
  static void SetRandomSource(std::function<uint32_t()> source);
  // The alpha factor of a clickable item: 1 while never clicked (click step 0), then
  // 1 - d / 10 for d = now - click step below 10, and 0 from then on.
  static float PopFactor(uint32_t clickStep, uint32_t now);

 protected:
  // Attribute readers of the effect keys: an absent or empty value keeps the default.
  static int ReadInt(const TXmlNode& node, const char* key, int fallback);
  static float ReadFloat(const TXmlNode& node, const char* key, float fallback);
  static bool ReadBool(const TXmlNode& node, const char* key, bool fallback);
  static TString ReadText(const TXmlNode& node, const char* key, const TString& fallback);
  // An integer length of time or of a slot, in steps: 0 is read as 1, so nothing divides by it.
  static int ReadPeriod(const TXmlNode& node, const char* key, int fallback);
  // One end of a duration range, held to [0, kMaxDuration] so that the range's arithmetic (its
  // spread, a pick inside it) can't overflow whatever the file says.
  static constexpr int kMaxDuration = 1000000;
  static int ReadDuration(const TXmlNode& node, const char* key, int fallback);
  // The names of a ';' list (the text after the last ';' is the last name, empty or not).
  static std::vector<TString> SplitList(const TString& list);
  // Textures and sounds an effect keeps for its whole life (textures with flags 0; sounds loaded
  // into memory in the sound-effect group 1000).
  static std::shared_ptr<TTexture> LoadTexture(const TString& name);
  static std::vector<std::shared_ptr<TTexture>> LoadTextures(const std::vector<TString>& names);
  static std::shared_ptr<TSound> LoadSound(const TString& name);
  // Whether the texture drawn with that spec is solid at the point on the screen.
  static bool SolidAt(const std::shared_ptr<TTexture>& texture, const TDrawSpec& spec, const TVec2& point);

 private:
  std::weak_ptr<TSceneContainer> mContainer;
  bool mActive = true;
  bool mAlwaysOn = false;
};

// The fade of a kind's items after the effect was switched off: it falls from 1 to 0 over the
// 100 steps after the first update that sees active false, stays there, and is 1 again on the
// first update that sees active true once more.
class TSceneEffectFade {
 public:
  static constexpr uint32_t kSteps = 100;

  // One update with the effect's active flag; true when it has just been switched back on.
  bool Update(bool active, uint32_t now);
  // Seen active, fade 1.
  void Reset();
  float Value() const { return mFade; }
  bool WasActive() const { return mWasActive; }

 private:
  bool mWasActive = true;
  uint32_t mOffStep = 0;
  float mFade = 1;
};

using TSceneEffectCreator = std::shared_ptr<TSceneEffect> (*)(const TXmlNode& node,
                                                             const std::shared_ptr<TSceneContainer>& container);

// The one way a kind is built: its constructor from the container's node and the container.
template <class Effect>
std::shared_ptr<TSceneEffect> MakeSceneEffect(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container) {
  return std::make_shared<Effect>(node, container);
}

struct TSceneEffectKind {
  const char* name;              // the "effect" value
  TSceneEffectCreator creator;   // null while the kind is not built
};
using TSceneEffectKinds = std::vector<TSceneEffectKind>;

// The scenes know no kind of their own: the kinds are made in game/scenes/effects, whose table
// (game/scenes/effects/effectkinds.h) the program installs at start-up with its window types.
// Installing replaces the kinds; until the first, no container gets an effect.
void InstallSceneEffectKinds(const TSceneEffectKinds& kinds);
// The installed kinds in the order the "effect" value is compared.
const TSceneEffectKinds& SceneEffectKinds();
// Replaces the creator of an installed kind (tests use it to put a probe effect in a container);
// false for an unknown name.
bool SetSceneEffectCreator(const char* name, TSceneEffectCreator creator);
// The creator of a kind, null for an unknown or unbuilt one.
TSceneEffectCreator GetSceneEffectCreator(const char* name);
// The effect the value names, made for the container; null for an unknown or unbuilt kind.
std::shared_ptr<TSceneEffect> CreateSceneEffect(const TString& name, const TXmlNode& node,
                                                const std::shared_ptr<TSceneContainer>& container);

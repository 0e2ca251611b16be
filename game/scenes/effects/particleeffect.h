// The common part of the particle effects (rain, smoke, flour): an effect sprite running a particle
// script, stepped by the shared effect-sprite task and drawn after the container at the screen's
// origin (the script places its particles in screen pixels). Scene-file values reach the script
// only as globals set through the script API before it starts.
#pragma once

#include "game/scenes/sceneeffect.h"

class TFxSprite;

class TSceneEffectParticles : public TSceneEffect {
 public:
  // One scene-file key and the script global a present value sets.
  struct TKeyGlobal {
    const char* key;
    const char* global;
    bool text;  // the text unchanged; else a number
  };

  explicit TSceneEffectParticles(const std::shared_ptr<TSceneContainer>& container);
  ~TSceneEffectParticles() override;

  // The effect sprite, drawn every time the container is, active or not.
  void PostDraw() override;

  const std::shared_ptr<TFxSprite>& GetSprite() const { return mSprite; }

 protected:
  // Sets the global of every key of the table the node has (not empty), in the table's order.
  void SetGlobals(const TXmlNode& node, const TKeyGlobal* table, int count);
  // Starts the sprite on the particle script.
  void StartScript(const TString& script);
  // Runs a fixed text of this effect in the particle script's state.
  void RunScript(const char* text);

 private:
  std::shared_ptr<TFxSprite> mSprite;
};

// Rain and smoke tell their script "gActive" on every change of the active flag.
class TSceneEffectActiveParticles : public TSceneEffectParticles {
 public:
  using TSceneEffectParticles::TSceneEffectParticles;
  void OnActivate() override { RunScript("gActive = true;"); }
  void OnDeactivate() override { RunScript("gActive = false;"); }
};

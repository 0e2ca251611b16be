// What the scene's play state asks of the live scene viewer. The viewer implements it and
// installs itself while it lives; tests install a fake, so the play state runs without a window.
#pragma once

#include <cstdint>
#include <memory>

#include "core/platform/tstring.h"
#include "core/platform/vecmath.h"

class TClock;
class TFxSpriteAnimTask;
class TSprite;
class TLuaParticleSystem;

class TSceneHost {
 public:
  virtual ~TSceneHost() = default;

  // 10 ms scene steps run so far: the clock of the scene, its containers and effects.
  virtual uint32_t GetStepCount() const = 0;
  // The clock effect tasks of the scene run on; null runs them on platform time.
  virtual TClock* GetSceneClock() = 0;
  // The task that steps the particle effects the scene starts (find bursts, the star transition),
  // on the viewer's clock and owned by the viewer; null runs them on the shared effect task.
  virtual TFxSpriteAnimTask* GetEffectTask() = 0;
  // After every find: the level in progress is saved.
  virtual void AfterFind() = 0;
  // A press that found nothing.
  virtual void RegisterMiss() = 0;
  // A special item was found: it flies from `from` (the item's own position) to `to` showing
  // `picture`, turning when rotation is not 0, and the word of the string-table label `word` rises
  // from its place, saying what it was (none for null); a star's word is "bonus".
  virtual void PresentItem(const std::shared_ptr<TSprite>& item, const TVec2& from, const TVec2& to,
                           const TString& picture, int rotation, const char* word) = 0;
  // The end elements are about to join the search list.
  virtual void PrepareEndPhase() = 0;
  // Cards for the visible search elements, their indices counted from firstIndex.
  virtual void RebuildCards(int firstIndex) = 0;
  // Shows one of the viewer's child windows ("gabyfound", "chapterelementfound").
  virtual void ShowChildWindow(const char* name) = 0;
  // The hint effect's particles, advanced fast during the end transition; null when none.
  virtual TLuaParticleSystem* GetHintParticles() = 0;
  // Every distracter stop first zeroes the transports' return count, so they all restart.
  virtual void ResetTransportReturns() {}
  // The transports' return count: raised by each transport a stop sends away, lowered as each is
  // back outside; the copy is the count as it was at the start of the viewer's tick.
  virtual void AddTransportReturn(int delta) { (void)delta; }
  virtual int GetTransportReturnsCopy() const { return 0; }
};

// The live viewer's side for the scene, else null.
TSceneHost* GetSceneHost();
void SetSceneHost(TSceneHost* host);
// The host's step count; 0 without a host.
uint32_t SceneStepCount();

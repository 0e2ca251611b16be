// The pictures the play state adds to the scene: a copy of every found item that grows and
// fades, and the gossip bubbles that slide down the right side after some finds.
#pragma once

#include <cstdint>
#include <memory>

#include "core/platform/tstring.h"
#include "core/render/drawspec.h"

class TFxSprite;
class TSprite;

class TSceneFoundAnim {
 public:
  // The copy is added to `scene`; with particles, a find burst runs on the viewer's effect task.
  TSceneFoundAnim(const std::shared_ptr<TSprite>& item, TSprite* scene, bool particles);
  TSceneFoundAnim(const TSceneFoundAnim&) = delete;
  TSceneFoundAnim& operator=(const TSceneFoundAnim&) = delete;

  void Step();
  const std::shared_ptr<TSprite>& GetCopy() const { return mCopy; }
  uint32_t GetStepCount() const { return mStepCount; }
  bool IsDetached() const;

 private:
  std::shared_ptr<TSprite> mCopy;
  TDrawSpec mSaved;
  uint32_t mStepCount = 0;
  std::shared_ptr<TFxSprite> mParticles;
};

class TSceneMessage {
 public:
  static constexpr float kStartX = 894;
  static constexpr float kStartY = -61;
  // Steps a message stays in its slot before it rises away.
  static constexpr uint32_t kSteps = 350;

  void Init(const TString& iconId, const TString& text);
  void Build();
  void Step();
  void SetTargetY(float y) { mTargetY = y; }
  float GetTargetY() const { return mTargetY; }
  uint32_t GetStepCount() const { return mStepCount; }
  const std::shared_ptr<TSprite>& GetRoot() const { return mRoot; }
  bool IsBuilt() const { return mBuilt; }
  const TString& GetText() const { return mText; }
  const TString& GetIconId() const { return mIconId; }

 private:
  std::shared_ptr<TSprite> mRoot;
  float mTargetY = kStartY;
  uint32_t mStepCount = 0;
  bool mBuilt = false;
  TString mIconId;
  TString mText;
};

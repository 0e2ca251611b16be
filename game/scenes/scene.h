// The scene of one level as the rest of the game reaches it: the scene cache, step-by-step
// loading, the saved text of a scene in progress, the reset of its elements and the end
// transition. Scene files and play are not built yet, so the cache holds no scene and every
// caller acts as when no scene is loaded.
#pragma once

#include <memory>

#include "core/platform/tstring.h"

class TScene {
 public:
  virtual ~TScene() = default;

  // The cached scene of the level, else null.
  static std::shared_ptr<TScene> Get(int level);
  static void ClearCache();

  int GetLevel() const { return mLevel; }
  // The progress of the scene as text, for "current_level_serialization".
  virtual TString Serialize() = 0;
  // Picks the scene's elements again; restore: from the saved progress.
  virtual void SetupElements(bool restore) = 0;

  // One load step; 0 before the first, 1 once loaded.
  virtual void LoadStep() = 0;
  virtual float GetLoadProgress() = 0;
  // Takes back the progress saved by Serialize.
  virtual void Deserialize(const TString& text) = 0;
  virtual int GetElementsLeft() = 0;
  virtual void FinishEndTransition() = 0;
  virtual bool IsEndTransitionDone() = 0;

 protected:
  explicit TScene(int level) : mLevel(level) {}
  // Makes the scene the one the cache holds.
  static void SetCached(std::shared_ptr<TScene> scene);

 private:
  int mLevel;
};

// The live scene viewer as the main loop reaches it. The viewer window itself is still to come;
// until it exists gSceneViewer stays null.
#pragma once

class TSceneViewer {
 public:
  virtual ~TSceneViewer() = default;
  virtual void Pause() = 0;
};

// The scene viewer while one is shown, else null.
extern TSceneViewer* gSceneViewer;

#pragma once

#include "core/platform/tstring.h"

// The sound manager's master volume, as the game-state bus uses it.
class TVolumeControl {
 public:
  virtual ~TVolumeControl() = default;
  // Category -1 is the master volume.
  virtual float GetVolume(int category) = 0;
  virtual void SetVolume(float volume) = 0;
};

// What the core services need of the platform once it exists. The platform
// installs itself while it lives; null means there is no platform yet (or any more).
class TPlatformHooks {
 public:
  virtual ~TPlatformHooks() = default;
  // Called by SetConfig for every key written while the platform exists.
  virtual void OnSetting(const TString& key, const TString& value) = 0;
  // Null while there is no sound manager.
  virtual TVolumeControl* GetVolumeControl() = 0;
};

void SetPlatformHooks(TPlatformHooks* hooks);
TPlatformHooks* GetPlatformHooks();

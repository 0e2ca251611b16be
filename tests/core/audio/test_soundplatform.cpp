// ctest-labels: unit audio
#include <gtest/gtest.h>

#include <memory>

#include "core/audio/sounddevices.h"
#include "core/audio/soundmanager.h"
#include "core/platform/sdl/platformimpl.h"

namespace {

// Supplies the device from CreateNullSoundDevice and reports DS_OK, so the manager can become
// ready whatever audio hardware the machine has.
TSndResult NullDevice(std::unique_ptr<TSoundDevice>& device) {
  device = CreateNullSoundDevice();
  return DS_OK;
}

}  // namespace

// The platform makes the sound manager through its factory and drives it through its interface.
TEST(SoundPlatform, PlatformOwnsAndDrivesTheSoundManager) {
  TSoundDeviceFactory previous = SetSoundDeviceFactory(&NullDevice);
  TPlatformFactories factories;
  factories.soundManager = &CreateSoundManager;
  SetPlatformFactories(factories);
  {
    // Both factories must be set before the platform is built and initialised. The enclosing block
    // destroys the platform at its end, so the check after it can expect Current() to be null
    // again.
    TPlatformImpl impl("", true);
    EXPECT_TRUE(impl.InitSoundManager());
    auto* manager = dynamic_cast<TSoundManager*>(impl.GetSoundManager());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(TSoundManager::Current(), manager);
    EXPECT_TRUE(manager->IsReady());
    EXPECT_TRUE(impl.InitSoundManager());  // the same manager, already ready
    EXPECT_EQ(impl.GetSoundManager(), manager);

    TVolumeControl* volume = impl.GetVolumeControl();
    // The manager pointer converts to its TVolumeControl base here, so equality means one object
    // serves both interfaces.
    ASSERT_EQ(volume, manager);
    volume->SetVolume(0.0f);
    EXPECT_EQ(manager->GetVolume(-1), 0.0f);

    impl.SetActive(false);
    EXPECT_FALSE(manager->IsActive());
    impl.SetActive(true);
    EXPECT_TRUE(manager->IsActive());
  }
  EXPECT_EQ(TSoundManager::Current(), nullptr);
  // Both factories are process-wide, so they are put back for later tests.
  SetPlatformFactories(TPlatformFactories());
  SetSoundDeviceFactory(previous);
}

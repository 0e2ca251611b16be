// ctest-labels: unit portal
// The movie host on the running platform: with no movie player a start fails and leaves the game
// cursor as it was before the start, shown or hidden.
#include "core/render/directx.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/gl/recording_device.h"
#include "core/ui/flashhost.h"
#include "tests/game/core/game_fixture.h"

#include <memory>

namespace {

using MovieHost = shelltest::GameTest;

TEST_F(MovieHost, AFailedStartRestoresTheCursorAsItWas) {
  for (bool shown : {true, false}) {
    for (bool interactive : {false, true}) {
      mPlatform->ShowMouseCursor(shown);
      TFlashHost host("intro.swf");
      EXPECT_FALSE(host.Start(false, true, interactive));
      EXPECT_FALSE(host.IsPlaying());
      EXPECT_EQ(mPlatform->IsMouseCursorShown(), shown) << shown << interactive;
      host.Close();
      EXPECT_EQ(mPlatform->IsMouseCursorShown(), shown) << shown << interactive;
    }
  }
  // A host made while the cursor was hidden shows it again only if it was shown at the start.
  mPlatform->ShowMouseCursor(false);
  {
    TFlashHost host("intro.swf");
    mPlatform->ShowMouseCursor(true);
    EXPECT_FALSE(host.Start(false, false, false));
  }
  EXPECT_TRUE(mPlatform->IsMouseCursorShown());
}

TEST_F(MovieHost, ABrokenDisplayFailsAtOnceWithoutTouchingTheCursor) {
  SetDisplayDeviceFactory([] { return std::unique_ptr<TDisplayDevice>(new TRecordingDevice()); });
  std::unique_ptr<TDisplayHandler> display(CreateDisplayHandler());
  SetDisplayDeviceFactory(nullptr);
  display->MarkBroken();
  ASSERT_EQ(GetDisplayStatus(), TDisplayStatus::kBroken);
  mPlatform->ShowMouseCursor(true);
  TFlashHost host("intro.swf");
  EXPECT_FALSE(host.Start(false, false, false));
  EXPECT_TRUE(mPlatform->IsMouseCursorShown());
}

}  // namespace

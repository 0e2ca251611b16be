// ctest-labels: unit portal
// The movie host on the running platform: with no movie player a start fails and leaves the game
// cursor as it was before the start, shown or hidden.
#include "core/ui/flashhost.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using MovieHost = shelltest::ShellTest;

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
  SetConfig("dxbroken", "1");
  mPlatform->ShowMouseCursor(true);
  TFlashHost host("intro.swf");
  EXPECT_FALSE(host.Start(false, false, false));
  EXPECT_TRUE(mPlatform->IsMouseCursorShown());
}

}  // namespace

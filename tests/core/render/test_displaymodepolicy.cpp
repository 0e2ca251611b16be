// ctest-labels: unit display
// The display-mode policy alone: facts in, a decision out; nothing is shown and nothing exits.
#include "core/render/displaymodepolicy.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TThen = TDisplayNotice::TThen;

// Turns null into an empty string, because building a std::string from a null pointer is
// undefined. The tables can then compare and print missing logs and boxes like any others; null
// and "" count as equal.
std::string Text(const char* text) { return text ? text : ""; }

// Each row starts from default facts and changes just those it is about, then checks the whole
// decision: step, mode, log line, box and what follows. The first row changes nothing, which pins
// the defaults as a display that can be set up in a window straight away. Rows with two or more
// facts show which one wins.
TEST(DisplayModePolicy, ForcingsAndEnds) {
  struct Case {
    const char* name;
    // Lambdas without captures convert to this plain function pointer, so a row can carry its own
    // edit of the facts.
    void (*facts)(TDisplayModeFacts&);
    bool fullScreen;          // asked
    TDisplayStep step;
    // Compared for kSetUp and kSkip alone; in rows with another step the value is a filler.
    bool decidedFullScreen;
    const char* log;          // null: none
    const char* boxStart;     // null: no box
    TThen then;
  } cases[] = {
      {"plain window", [](TDisplayModeFacts&) {}, false, TDisplayStep::kSetUp, false, nullptr, nullptr, TThen::kGoOn},
      {"no platform", [](TDisplayModeFacts& f) { f.hasPlatform = false; }, false, TDisplayStep::kSkip, false, nullptr,
       nullptr, TThen::kGoOn},
      {"inactive", [](TDisplayModeFacts& f) { f.active = false; }, false, TDisplayStep::kSkip, false, nullptr, nullptr,
       TThen::kGoOn},
      {"small desktop", [](TDisplayModeFacts& f) { f.windowFits = false; }, false, TDisplayStep::kSetUp, true,
       "SetDisplay Forcing Fullscreen (SMALL)", nullptr, TThen::kGoOn},
      {"small desktop in a container",
       [](TDisplayModeFacts& f) {
         // In a container the small desktop is tolerated: the window is set up as asked, with no
         // forcing and no log.
         f.windowFits = false;
         f.containerMode = true;
       },
       false, TDisplayStep::kSetUp, false, nullptr, nullptr, TThen::kGoOn},
      {"small desktop under a host",
       [](TDisplayModeFacts& f) {
         // Under a host the shortage that would otherwise force full screen ends the program with
         // a box instead.
         f.windowFits = false;
         f.externalParent = true;
       },
       false, TDisplayStep::kEnd, false, nullptr, "You cannot run this application at your current screen resolution.",
       TThen::kEndProgram},
      {"palette", [](TDisplayModeFacts& f) { f.paletteDesktop = true; }, false, TDisplayStep::kSetUp, true,
       "SetDisplay Forcing Fullscreen (PALLETTED)", nullptr, TThen::kGoOn},
      {"palette under a host",
       [](TDisplayModeFacts& f) {
         // Same pattern as the small desktop: forced to full screen without a host, ended with a
         // box under one.
         f.paletteDesktop = true;
         f.externalParent = true;
       },
       false, TDisplayStep::kEnd, false, nullptr, "You cannot run this application when your video mode is 8 bits",
       TThen::kEndProgram},
      {"palette asked full screen", [](TDisplayModeFacts& f) { f.paletteDesktop = true; }, true, TDisplayStep::kSetUp,
       true, nullptr, nullptr, TThen::kGoOn},
      {"no memory for a window", [](TDisplayModeFacts& f) { f.windowedUnavailable = true; }, false,
       TDisplayStep::kSetUp, true, "SetDisplay Forcing Fullscreen (MEMORY)", nullptr, TThen::kGoOn},
      {"no memory for a window under a host",
       [](TDisplayModeFacts& f) {
         f.windowedUnavailable = true;
         f.externalParent = true;
       },
       false, TDisplayStep::kEnd, false, nullptr, "You cannot run this application at your current screen resolution or bit depth (out of memory). Change your display settings and run again.",
       TThen::kEndProgram},
      // Too small is decided first: the memory check is not made then.
      {"small and no memory",
       [](TDisplayModeFacts& f) {
         f.windowFits = false;
         f.windowedUnavailable = true;
       },
       false, TDisplayStep::kSetUp, true, "SetDisplay Forcing Fullscreen (SMALL)", nullptr, TThen::kGoOn},
      {"low-memory setting", [](TDisplayModeFacts& f) { f.lowMemoryVideo = true; }, false, TDisplayStep::kSetUp, true,
       "SetDisplay Forcing Fullscreen (MEMORY)", nullptr, TThen::kGoOn},
      // The setting's log comes before the activity check, as a skipped set-up logs it too.
      {"low-memory setting, inactive",
       [](TDisplayModeFacts& f) {
         // A skipped set-up still carries the forced mode, so the full-screen flag is expected to
         // be true here although nothing is set up.
         f.lowMemoryVideo = true;
         f.active = false;
       },
       false, TDisplayStep::kSkip, true, "SetDisplay Forcing Fullscreen (MEMORY)", nullptr, TThen::kGoOn},
      {"low-memory setting in a container",
       [](TDisplayModeFacts& f) {
         // Unlike the small desktop, which a container tolerates, the low-memory setting ends the
         // program there.
         f.lowMemoryVideo = true;
         f.containerMode = true;
       },
       false, TDisplayStep::kEnd, false, nullptr,
       "You cannot run this application at your current screen resolution or bit depth (out of memory). Change "
       "your display settings and run again. Closing other applications might also help.",
       TThen::kEndProgram},
      {"lost host window",
       [](TDisplayModeFacts& f) {
         // With its host window gone the program ends with a log line and no box.
         f.hosted = f.externalParent = true;
         f.externalAlive = false;
       },
       false, TDisplayStep::kEnd, false, "Error: mExternalWindowParent is lost, exiting!", nullptr,
       TThen::kEndProgram},
      {"lost host window in the layout test",
       [](TDisplayModeFacts& f) {
         // The same lost window as in the row before, but the layout test flag lifts the check and
         // the set-up goes ahead.
         f.hosted = f.externalParent = f.hostLayoutTest = true;
         f.externalAlive = false;
       },
       false, TDisplayStep::kSetUp, false, nullptr, nullptr, TThen::kGoOn},
      {"fatal before", [](TDisplayModeFacts& f) { f.fatal = true; }, false, TDisplayStep::kEnd, false, nullptr, nullptr,
       TThen::kEndProgram},
      {"broken a moment ago under a host",
       [](TDisplayModeFacts& f) {
         // A recent break holds back the set-up when there is a host; the next row sets the same
         // fact without one and is set up normally.
         f.externalParent = true;
         f.recentlyBroken = true;
       },
       false, TDisplayStep::kSkip, false, nullptr, nullptr, TThen::kGoOn},
      {"broken a moment ago, no host", [](TDisplayModeFacts& f) { f.recentlyBroken = true; }, false,
       TDisplayStep::kSetUp, false, nullptr, nullptr, TThen::kGoOn},
      {"unchanged",
       [](TDisplayModeFacts& f) {
         // Keeping the display takes both the same size and the same mode: a window is asked for
         // and a window is current.
         f.sameSize = true;
         f.currentFullScreen = false;
       },
       false, TDisplayStep::kKeep, false, nullptr, nullptr, TThen::kGoOn},
      {"same size, other mode",
       [](TDisplayModeFacts& f) {
         // The size matches but the current mode is full screen while a window is asked for, so a
         // set-up is needed.
         f.sameSize = true;
         f.currentFullScreen = true;
       },
       false, TDisplayStep::kSetUp, false, nullptr, nullptr, TThen::kGoOn},
      {"travo edition asks full screen", [](TDisplayModeFacts& f) { f.travoEdition = true; }, true,
       TDisplayStep::kSetUp, false, nullptr, nullptr, TThen::kGoOn},
  };
  for (const Case& c : cases) {
    // All rows share the checks below, so the row's name is added to each failure message.
    SCOPED_TRACE(c.name);
    TDisplayModeFacts facts;
    c.facts(facts);
    TDisplayModeRequest request;
    request.fullScreen = c.fullScreen;
    const TDisplayModeDecision d = DecideDisplayMode(facts, request);
    EXPECT_EQ(d.step, c.step);
    // The mode means something when a set-up follows or was skipped; for the other steps it is
    // left unchecked.
    if (c.step == TDisplayStep::kSetUp || c.step == TDisplayStep::kSkip) {
      EXPECT_EQ(d.mode.fullScreen, c.decidedFullScreen);
    }
    EXPECT_EQ(Text(d.log), Text(c.log));
    if (c.boxStart) {
      EXPECT_STREQ(d.notice.title, "Error");
      // rfind with position 0 can match at the very start only, so a result of 0 means "begins
      // with". The rows can thus give just the opening of a long text.
      EXPECT_EQ(Text(d.notice.text).rfind(c.boxStart, 0), 0u) << Text(d.notice.text);
      EXPECT_EQ(d.notice.icon, TBoxIcon::kWarning);
      EXPECT_FALSE(d.notice.owned);
    } else {
      // A null title is how a decision says that no box is to be shown.
      EXPECT_EQ(d.notice.title, nullptr);
    }
    EXPECT_EQ(d.notice.then, c.then);
  }
}

TEST(DisplayModePolicy, MinimisedWaitsAndForceOverridesInactivityAndSameness) {
  TDisplayModeFacts facts;
  // Being minimised alone yields a wait of 100 ms, not a skip.
  facts.minimized = true;
  TDisplayModeDecision d = DecideDisplayMode(facts, {});
  EXPECT_EQ(d.step, TDisplayStep::kWait);
  EXPECT_EQ(d.sleepMs, 100);

  // Starts again from the defaults, as a leftover minimised flag could decide the step instead of
  // the facts under test.
  facts = {};
  facts.active = false;
  facts.sameSize = true;
  TDisplayModeRequest request;
  // In the table above inactivity leads to kSkip and an unchanged display to kKeep; a forced
  // request gets past both at once.
  request.force = true;
  EXPECT_EQ(DecideDisplayMode(facts, request).step, TDisplayStep::kSetUp);
}

TEST(DisplayModePolicy, HostedWindowKeepsTheHostsLayoutAndTravoIsQuiet) {
  TDisplayModeFacts facts;
  facts.hosted = facts.externalParent = true;
  TDisplayModeDecision d = DecideDisplayMode(facts, {});
  EXPECT_EQ(d.step, TDisplayStep::kSetUp);
  EXPECT_TRUE(d.mode.hostedLayout);
  // The same hosted facts with full screen asked: the host's layout applies to a window, so the
  // flag must drop.
  TDisplayModeRequest full;
  full.fullScreen = true;
  EXPECT_FALSE(DecideDisplayMode(facts, full).mode.hostedLayout);

  // The edition that turns a full-screen request into a window in the table above also marks its
  // mode as quiet.
  TDisplayModeFacts travo;
  travo.travoEdition = true;
  EXPECT_TRUE(DecideDisplayMode(travo, {}).mode.quiet);
}

// The second half of the policy: a set-up has failed, and the facts choose between ending, marking
// the display broken, trying the other mode and giving up. Rows again edit default facts. With the
// defaults, a failed window falls back to full screen and a failed full screen falls back to a
// window; once a fallback has been tried, the same failure gives up, which stops the two from
// alternating forever.
TEST(DisplayModePolicy, AfterAFailure) {
  struct Case {
    const char* name;
    void (*facts)(TDisplayFailureFacts&);
    // The mode that failed, and whether boxes are held back. Quiet removes the box but not the
    // step, as the two rows for too few colours show; giving up shows its box even when quiet.
    bool fullScreen, quiet;
    TFailureStep step;
    // True in the rows that try the other mode, kTryFullScreen and kTryWindow, and false in the
    // rest.
    bool fallback;
    const char* log;
    const char* boxStart;
    // Too few colours ends the program and giving up posts a quit; the remaining rows go on.
    TThen then;
  } cases[] = {
      {"too few colours", [](TDisplayFailureFacts& f) { f.tooFewColours = true; }, false, false, TFailureStep::kEnd,
       false, nullptr, "DirectX requires that you have your screen set to 256 color mode", TThen::kEndProgram},
      {"too few colours, quiet", [](TDisplayFailureFacts& f) { f.tooFewColours = true; }, false, true,
       TFailureStep::kEnd, false, nullptr, nullptr, TThen::kEndProgram},
      {"under a host", [](TDisplayFailureFacts& f) { f.externalParent = true; }, false, false,
       TFailureStep::kMarkBroken, false, nullptr, nullptr, TThen::kGoOn},
      {"full screen again", [](TDisplayFailureFacts& f) { f.wasFullScreen = true; }, true, false,
       TFailureStep::kMarkBrokenWait, false, nullptr, nullptr, TThen::kGoOn},
      {"inactive", [](TDisplayFailureFacts& f) { f.active = false; }, false, false, TFailureStep::kMarkBroken, false,
       "SetDisplay marking DirectX Broken: INACTIVE, BACKGROUND", nullptr, TThen::kGoOn},
      {"background", [](TDisplayFailureFacts& f) { f.foreground = false; }, false, false, TFailureStep::kMarkBroken,
       false, "SetDisplay marking DirectX Broken: ACTIVE, FOREGROUND", nullptr, TThen::kGoOn},
      {"window on a palette desktop", [](TDisplayFailureFacts& f) { f.paletteDesktop = true; }, false, false,
       TFailureStep::kTryFullScreen, true, nullptr, "Cannot run in 256 color mode or lower in a window.", TThen::kGoOn},
      {"window too big", [](TDisplayFailureFacts& f) { f.windowFits = false; }, false, true,
       TFailureStep::kTryFullScreen, true, nullptr, nullptr, TThen::kGoOn},
      {"window without memory", [](TDisplayFailureFacts& f) { f.windowedUnavailable = true; }, false, false,
       TFailureStep::kTryFullScreen, true, nullptr, "Cannot run in a window: Insufficient video memory.", TThen::kGoOn},
      {"window fails", [](TDisplayFailureFacts&) {}, false, false, TFailureStep::kTryFullScreen, true, nullptr,
       "Failed to initialize windowed mode. Trying full screen.", TThen::kGoOn},
      {"full screen fails", [](TDisplayFailureFacts&) {}, true, false, TFailureStep::kTryWindow, true, nullptr,
       "Failed to initialize full screen mode.", TThen::kGoOn},
      {"fallback fails too", [](TDisplayFailureFacts& f) { f.fallbackTried = true; }, true, true,
       TFailureStep::kGiveUp, false, "ERROR FALLBACK FAILED", "Failed to initialize window. Please try running",
       TThen::kPostQuit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDisplayFailureFacts facts;
    c.facts(facts);
    const TDisplayFailureDecision d = DecideAfterFailure(facts, c.fullScreen, c.quiet);
    EXPECT_EQ(d.step, c.step);
    EXPECT_EQ(d.fallback, c.fallback);
    EXPECT_EQ(Text(d.log), Text(c.log));
    // Icon and ownership are not compared here; the test below checks them for giving up.
    if (c.boxStart) {
      EXPECT_STREQ(d.notice.title, "Error");
      EXPECT_EQ(Text(d.notice.text).rfind(c.boxStart, 0), 0u) << Text(d.notice.text);
    } else {
      EXPECT_EQ(d.notice.title, nullptr);
    }
    EXPECT_EQ(d.notice.then, c.then);
  }
}

// The boxes in ForcingsAndEnds are unowned warnings, while this last one is an owned error. It
// fails a window without quiet, where the table's row for giving up has both flags set.
TEST(DisplayModePolicy, GivingUpIsAnOwnedErrorBox) {
  TDisplayFailureFacts facts;
  facts.fallbackTried = true;
  const TDisplayFailureDecision d = DecideAfterFailure(facts, false, false);
  EXPECT_EQ(d.notice.icon, TBoxIcon::kError);
  EXPECT_TRUE(d.notice.owned);
}

}  // namespace

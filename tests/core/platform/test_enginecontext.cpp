// ctest-labels: unit
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/config.h"
#include "core/platform/enginecontext.h"
#include "core/platform/file.h"
#include "core/platform/platformtime.h"
#include "core/platform/processexit.h"

namespace {

std::vector<std::string> gEvents;

// A part that notes its making and its end.
template <char Name>
struct TNoted {
  TNoted() { gEvents.push_back(std::string("make ") + Name); }
  ~TNoted() { gEvents.push_back(std::string("end ") + Name); }
  int value = 0;
};
using TA = TNoted<'a'>;
using TB = TNoted<'b'>;
using TC = TNoted<'c'>;
using TF = TNoted<'f'>;

// Asks for A in its constructor, as a part whose end uses A does.
struct TNeedsA {
  TNeedsA() {
    Context().Part<TA>();
    gEvents.push_back("make d");
  }
  ~TNeedsA() { gEvents.push_back("end d"); }
};

// Asks at its end for a part not made yet.
struct TLateUser {
  TLateUser() { gEvents.push_back("make e"); }
  ~TLateUser() {
    gEvents.push_back("end e");
    Context().Part<TF>().value = 1;
  }
};

uint32_t FixedTime() { return 1234; }
void NoExit(int) {}

TEST(EngineContext, PartsEndInTheReverseOrderOfTheirMaking) {
  gEvents.clear();
  {
    TEngineContextScope scope;
    Context().Part<TNeedsA>();  // makes A first, inside its own constructor
    Context().Part<TC>().value = 7;
    Context().Part<TB>();
    Context().Part<TLateUser>();
    EXPECT_EQ(Context().Part<TC>().value, 7);  // the same part again, not a new one
    EXPECT_EQ(scope.Get().PartCount(), 5u);
    EXPECT_EQ(&Context(), &scope.Get());
  }
  const std::vector<std::string> expected = {"make a", "make d", "make c", "make b", "make e",
                                             // the end, last made first; F, made by E's end, goes too
                                             "end e", "make f", "end f", "end b", "end c", "end d", "end a"};
  EXPECT_EQ(gEvents, expected);
}

TEST(EngineContext, FindMakesNothingAndAClearedContextStartsAgainEmpty) {
  gEvents.clear();
  TEngineContext context;
  EXPECT_EQ(context.Find<TB>(), nullptr);
  context.Part<TB>().value = 3;
  ASSERT_NE(context.Find<TB>(), nullptr);
  EXPECT_EQ(context.Find<TB>()->value, 3);
  EXPECT_EQ(context.Find<TC>(), nullptr);
  context.Clear();
  EXPECT_EQ(context.PartCount(), 0u);
  EXPECT_EQ(context.Find<TB>(), nullptr);
  EXPECT_EQ(context.Part<TB>().value, 0);
  const std::vector<std::string> expected = {"make b", "end b", "make b"};
  EXPECT_EQ(gEvents, expected);
}

// The libraries' accessors go through the context in place: a fresh one starts with empty
// settings, the real clock and no exit hook, and the outer state is back untouched at its end.
TEST(EngineContext, AFreshContextHidesAndKeepsTheOuterState) {
  SetConfig("contexttest", "outer");
  TTimeSourceFn outerSource = SetPlatformTimeSource(&FixedTime);
  TExitHook outerHook = SetExitHook(&NoExit);
  {
    TEngineContextScope scope;
    EXPECT_EQ(GetConfig("contexttest"), TString());
    EXPECT_NE(SetPlatformTimeSource(&FixedTime), &FixedTime);
    EXPECT_EQ(SetExitHook(nullptr), nullptr);
    SetConfig("contexttest", "inner");
    {
      TEngineContextScope nested;
      EXPECT_EQ(GetConfig("contexttest"), TString());
    }
    EXPECT_EQ(GetConfig("contexttest"), TString("inner"));
  }
  EXPECT_EQ(GetConfig("contexttest"), TString("outer"));
  EXPECT_EQ(PlatformTime(), 1234u);
  EXPECT_EQ(SetExitHook(outerHook), &NoExit);
  SetPlatformTimeSource(outerSource);
  SetConfig("contexttest", "");
}

TEST(EngineContext, EachContextResolvesTheDataPrefixesToItsOwnFolders) {
  auto pathOf = [](const char* name) { return std::string(ResolvePath(name, false).path.CStr()); };
  SetDataFolders("/outer/user", "/outer/common", "");
  EXPECT_EQ(pathOf("user:a.txt"), "/outer/user/a.txt");
  for (std::string run : {"first", "second"}) {
    TEngineContextScope scope;
    std::string root = "/" + run;
    SetDataFolders((root + "/user").c_str(), (root + "/common").c_str(), "");
    EXPECT_EQ(pathOf("user:a.txt"), root + "/user/a.txt");
    EXPECT_EQ(pathOf("common:b.txt"), root + "/common/b.txt");
  }
  EXPECT_EQ(pathOf("common:b.txt"), "/outer/common/b.txt");
  SetDataFolders("", "", "");
}

}  // namespace

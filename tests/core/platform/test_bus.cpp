// ctest-labels: unit bus
#include "core/platform/dllgamestate.h"
#include "core/platform/enginecontext.h"
#include "core/platform/gamestate.h"
#include "core/platform/log.h"
#include "core/platform/platformhooks.h"
#include "core/platform/portal.h"
#include "tests/core/platform/filetest.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Journals calls in order and keeps the level as a plain float, so a test can check both the final
// volume and how often it was read or written.
class FakeVolume : public TVolumeControl {
 public:
  float GetVolume(int category) override {
    calls.push_back("get " + std::to_string(category));
    return master;
  }
  void SetVolume(float volume) override {
    // std::to_string prints six decimals, so 0.75f is journalled as "set 0.750000", the form the
    // mute test compares with.
    calls.push_back("set " + std::to_string(volume));
    master = volume;
  }

  float master = 0.75f;
  std::vector<std::string> calls;
};

class FakePlatform : public TPlatformHooks {
 public:
  void OnSetting(const TString&, const TString&) override {}
  TVolumeControl* GetVolumeControl() override { return &volume; }

  FakeVolume volume;
};

// A handler that writes what happens to it into a shared journal.
class ScriptedHandler : public TGameStateHandler {
 public:
  ScriptedHandler(std::string name, std::vector<std::string>* journal)
      : mName(std::move(name)), mJournal(journal) {}
  ~ScriptedHandler() override {
    // Runs while the base part still exists, so IsShutDown() can be asked here. The journal is
    // reached through a plain pointer and must outlive the handler.
    mJournal->push_back(mName + " deleted" + (IsShutDown() ? " after shutdown" : ""));
  }

  bool SetValue(const TString& key, const TString& value) override {
    mJournal->push_back(mName + " set " + key.CStr() + "=" + value.CStr());
    // The entry above is written before the answer, so a consumed key still shows up under the
    // handler that took it. Returning true keeps the key from the handlers after this one.
    return consume == key.CStr();
  }
  TString GetValue(const TString& key, const TString& value) override {
    // Appends to the value it was handed instead of replacing it, so a chain of handlers spells
    // out its order: "hi" becomes "hi+first" and then "hi+first+second".
    if (std::string(key.CStr()) == rewriteKey)
      return TString((std::string(value.CStr()) + "+" + mName).c_str());
    return value;
  }
  bool QueryRestartMode() override { return restart; }
  bool QueryJumpToMenu() override { return jump; }
  bool QueryMuteGame() override { return mute; }
  bool QueryPause() override { return pause; }
  void Shutdown() override {
    mJournal->push_back(mName + " shutdown");
    // IsShutDown() is inherited, so the base call has to run too for the destructor to journal
    // "after shutdown".
    TGameStateHandler::Shutdown();
  }

  std::string consume;
  std::string rewriteKey;
  bool restart = false;
  bool jump = false;
  bool mute = false;
  bool pause = false;

 private:
  std::string mName;
  std::vector<std::string>* mJournal;
};

class Bus : public ::testing::Test {
 protected:
  void SetUp() override { SetPlatformHooks(&mPlatform); }
  void TearDown() override {
    // Handlers write to mJournal while they are shut down and deleted, so the bus has to go here,
    // before the fixture's members are destroyed.
    TGameState::Destroy();
    SetPlatformHooks(nullptr);
    ClearPortalEditions();  // a test's editions end with it
  }

  // The bus side owns the handler from here on. The returned pointer is for setting the answers
  // and is valid until TGameState::Destroy() or the end of the engine context.
  ScriptedHandler* AddScripted(const std::string& name) {
    auto* handler = new ScriptedHandler(name, &mJournal);
    TGameState::AddHandler(handler);
    return handler;
  }

  FakePlatform mPlatform;
  std::vector<std::string> mJournal;
};

// CountRegistration takes nothing but the bus, so it reports through globals.
int gRegistrations = 0;
TGameState* gRegisteredBus = nullptr;

void CountRegistration(TGameState& bus) {
  ++gRegistrations;
  gRegisteredBus = &bus;
}

TEST_F(Bus, ExistsOnlyWithThePlatformAndTakesEarlierHandlers) {
  // Takes away the hooks that SetUp installed; without them there is no bus to get, and the script
  // call below must simply do nothing.
  SetPlatformHooks(nullptr);
  EXPECT_EQ(TGameState::Get(), nullptr);
  TGameState::ScriptSetState("ignored", "1");
  ScriptedHandler* early = AddScripted("early");
  early->pause = true;

  // Set before the hooks, so that it is in place when the bus comes into being. The count of 1
  // after two Get() calls shows that the second call made no new bus.
  TGameState::SetScriptRegistration(CountRegistration);
  SetPlatformHooks(&mPlatform);
  TGameState* bus = TGameState::Get();
  ASSERT_NE(bus, nullptr);
  EXPECT_EQ(TGameState::Get(), bus);
  EXPECT_EQ(gRegistrations, 1);
  EXPECT_EQ(gRegisteredBus, bus);
  TGameState::SetScriptRegistration(nullptr);

  // The pause flag was set on a handler added before the bus existed, so a true answer proves that
  // the bus took it over.
  EXPECT_TRUE(bus->IsModalWait());
  TGameState::ScriptSetState("viaScript", "yes");
  EXPECT_STREQ(bus->GetState("viaScript").CStr(), "yes");
  // A single entry also shows that "ignored", set while there was no bus, was not kept and
  // replayed.
  EXPECT_EQ(mJournal, (std::vector<std::string>{"early set viaScript=yes"}));

  TGameState::Destroy();
  EXPECT_EQ(mJournal.back(), "early deleted after shutdown");
}

TEST_F(Bus, EachEngineContextHasItsOwnHandlersAndEndsTheOnesLeft) {
  AddScripted("outer")->rewriteKey = "who";
  {
    TEngineContextScope first;
    SetPlatformHooks(&mPlatform);
    AddScripted("first")->rewriteKey = "who";
    // "who" is never stored, so the handlers start from an empty text. "+first" alone means that
    // the outer handler was not asked; a shared list would add "+outer" as well.
    EXPECT_STREQ(TGameState::Get()->GetState("who").CStr(), "+first");
    TGameState::Destroy();
  }
  {
    TEngineContextScope second;
    SetPlatformHooks(&mPlatform);
    EXPECT_STREQ(TGameState::Get()->GetState("who").CStr(), "");
    TGameState::Destroy();
    // A handler still held when its context ends is shut down and deleted with it.
    AddScripted("second");
  }
  EXPECT_EQ(mJournal, (std::vector<std::string>{"first shutdown", "first deleted after shutdown", "second shutdown",
                                                "second deleted after shutdown"}));
  // The outer handler has no entry in the journal above and still answers, so neither inner
  // Destroy() reached it.
  EXPECT_STREQ(TGameState::Get()->GetState("who").CStr(), "+outer");
}

TEST_F(Bus, PlusPlusKeysCount) {
  TGameState* bus = TGameState::Get();
  // The value given with a "++" key is ignored, whether text, empty or a number. An unset x counts
  // from 0, so three calls give "3", and nothing is stored under "++x" itself.
  bus->SetState("++x", "whatever");
  bus->SetState("++x", "");
  bus->SetState("++x", 41);
  EXPECT_STREQ(bus->GetState("x").CStr(), "3");
  EXPECT_STREQ(bus->GetState("++x").CStr(), "");

  bus->SetState("y", "-5");
  bus->SetState("++y", "0");
  EXPECT_STREQ(bus->GetState("y").CStr(), "-4");
  bus->SetState("n", 12);
  EXPECT_STREQ(bus->GetState("n").CStr(), "12");

  bus->SetState("big", "2147483647");
  // Counting past the largest 32-bit value wraps to the smallest one.
  bus->SetState("++big", "");
  EXPECT_STREQ(bus->GetState("big").CStr(), "-2147483648");
}

TEST_F(Bus, HandlersConsumeRewriteAndAnswerInOrder) {
  ScriptedHandler* first = AddScripted("first");
  ScriptedHandler* second = AddScripted("second");
  first->consume = "secret";
  first->rewriteKey = "greeting";
  second->rewriteKey = "greeting";
  TGameState* bus = TGameState::Get();

  bus->SetState("secret", "s3");
  bus->SetState("greeting", "hi");
  // "secret" stops at the first handler, while "greeting" reaches both in the order they were
  // added.
  EXPECT_EQ(mJournal, (std::vector<std::string>{"first set secret=s3", "first set greeting=hi",
                                                "second set greeting=hi"}));
  // A consumed value stays stored.
  EXPECT_STREQ(bus->GetState("secret").CStr(), "s3");
  EXPECT_STREQ(bus->GetState("greeting").CStr(), "hi+first+second");
  EXPECT_STREQ(bus->GetState("never").CStr(), "");

  EXPECT_FALSE(bus->QueryRestartMode());
  EXPECT_FALSE(bus->QueryJumpToMenu());
  EXPECT_FALSE(bus->IsModalWait());
  EXPECT_FALSE(bus->QueryMuteGame());
  // The flags are raised on the second handler alone, so a true answer shows that the queries go
  // on past a first handler that says false.
  second->restart = true;
  second->jump = true;
  second->pause = true;
  EXPECT_TRUE(bus->QueryRestartMode());
  EXPECT_TRUE(bus->QueryJumpToMenu());
  EXPECT_TRUE(bus->IsModalWait());
  second->mute = true;
  EXPECT_TRUE(bus->QueryMuteGame());

  mJournal.clear();
  TGameState::Destroy();
  // Shutdown and deletion come in pairs: the first handler is gone before the second is shut down.
  EXPECT_EQ(mJournal, (std::vector<std::string>{"first shutdown", "first deleted after shutdown",
                                                "second shutdown", "second deleted after shutdown"}));
}

TEST_F(Bus, MuteSavesTheVolumeOnceAndRestoresIt) {
  TGameState* bus = TGameState::Get();
  FakeVolume& volume = mPlatform.volume;
  bus->SetState("mute", "1");
  EXPECT_TRUE(bus->QueryMuteGame());
  bus->SetState("mute", "1");
  EXPECT_EQ(volume.master, 0.0f);
  bus->SetState("mute", "0");
  // The second "1" must not read the volume again: it would save the muted 0, and unmuting would
  // then restore silence instead of 0.75.
  EXPECT_EQ(volume.calls, (std::vector<std::string>{"get -1", "set 0.000000", "set 0.750000"}));
  EXPECT_EQ(volume.master, 0.75f);
  EXPECT_FALSE(bus->QueryMuteGame());

  // "2" after "1" is still muted; "0" after an unset key changes nothing.
  volume.calls.clear();
  bus->SetState("mute", "0");
  bus->SetState("mute", "2");
  bus->SetState("mute", "1");
  EXPECT_EQ(volume.calls, (std::vector<std::string>{"get -1", "set 0.000000"}));
}

TEST_F(Bus, ConsumedMuteChangesNoVolume) {
  ScriptedHandler* portal = AddScripted("portal");
  // A handler that takes "mute" is in charge of the sound itself, so the bus must neither read nor
  // set the volume.
  portal->consume = "mute";
  TGameState* bus = TGameState::Get();
  bus->SetState("mute", "1");
  bus->SetState("mute", "0");
  bus->SetState("mute", "1");
  EXPECT_TRUE(mPlatform.volume.calls.empty());
  // The stored value still counts for the query.
  EXPECT_TRUE(bus->QueryMuteGame());
}

std::vector<std::string> gPortalJournal;

// Makes a new handler per call, and the bus side deletes it. The journal is a global because the
// factory takes no arguments.
TGameStateHandler* MakePortalHandler() { return new ScriptedHandler("portal", &gPortalJournal); }

int FixedPause() { return 1234; }

TEST_F(Bus, PortalEditionsAddHandlers) {
  EXPECT_EQ(PortalGetPausedTime(), 0);
  EXPECT_FALSE(IsTravoEdition());
  EXPECT_FALSE(IsYavEdition());
  EnableJubEdition();
  EXPECT_FALSE(IsTravoEdition());
  EXPECT_FALSE(IsYavEdition());

  SetPortalHandlerFactory(MakePortalHandler);
  EnableTravoEdition();
  EnableYavEdition();
  EXPECT_TRUE(IsTravoEdition());
  EXPECT_TRUE(IsYavEdition());
  // The factory is called while an edition is being enabled, so clearing it now loses nothing:
  // both handlers made above still hear "k" below.
  SetPortalHandlerFactory(nullptr);
  SetPortalPausedTimeSource(FixedPause);
  EXPECT_EQ(PortalGetPausedTime(), 1234);
  SetPortalPausedTimeSource(nullptr);

  AddScripted("last");
  TGameState::Get()->SetState("k", "v");
  // The jub edition added no handler without a factory; the two portal handlers
  // come before the one added after them.
  EXPECT_EQ(gPortalJournal, (std::vector<std::string>{"portal set k=v", "portal set k=v"}));
  EXPECT_EQ(mJournal, (std::vector<std::string>{"last set k=v"}));
  TGameState::Destroy();
  EXPECT_EQ(gPortalJournal.back(), "portal deleted after shutdown");
}

// Handler modules.

class Modules : public Bus {
 protected:
  void SetUp() override {
    Bus::SetUp();
    ASSERT_EQ(mkdir(mAssets.c_str(), 0777), 0);
    ASSERT_EQ(mkdir(mUser.c_str(), 0777), 0);
  }

  static void Copy(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    // Streaming an empty or unreadable source sets the fail bit, so this also catches a module
    // that was never built, not just a failed write. The assertion leaves Copy but not the calling
    // test.
    ASSERT_TRUE(out.good());
  }

  static bool IsLoaded(const std::string& path) {
    // RTLD_NOLOAD gives a handle only if the module is already in the process. That handle counts
    // as a reference, so it must be closed or the check itself would keep the module loaded.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
  }

  // The paths below are built from this member in declaration order, so it has to stay first.
  filetest::TempFolder mTemp{"mod"};
  const std::string mRoot = mTemp.Path().string();
  const std::string mAssets = mRoot + "/assets";
  const std::string mUser = mRoot + "/user";
};

TEST_F(Modules, LoadedFromTheAssetsFolderOnly) {
  // The upper-case suffix must be accepted too. Created before a_null.qvmod but named after it,
  // this copy also shows that modules load by name.
  Copy(LF_TEST_HANDLER, mAssets + "/b_handler.QVMOD");
  Copy(LF_TEST_NULL_HANDLER, mAssets + "/a_null.qvmod");
  Copy(LF_TEST_HANDLER, mAssets + "/readme.txt");
  // A folder with the module suffix is neither loaded nor searched, so the working module inside
  // it must not add to the count.
  ASSERT_EQ(mkdir((mAssets + "/folder.qvmod").c_str(), 0777), 0);
  Copy(LF_TEST_HANDLER, mAssets + "/folder.qvmod/inner.qvmod");
  Copy(LF_TEST_HANDLER, mUser + "/user.qvmod");

  TLogCapture log;
  EXPECT_EQ(LoadHandlerModules(TString(mAssets.c_str())), 1);

  // Each module is logged, by absolute path, in name order.
  ASSERT_GE(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[0], "Loading handler module " + mAssets + "/a_null.qvmod");
  EXPECT_TRUE(log.Contains(mAssets + "/a_null.qvmod: no handler created"));
  EXPECT_TRUE(log.Contains(mAssets + "/b_handler.QVMOD loaded"));
  EXPECT_FALSE(log.Contains("inner"));
  EXPECT_FALSE(log.Contains("user.qvmod"));
  EXPECT_FALSE(log.Contains("readme"));
  // A module that creates no handler is unloaded again.
  EXPECT_FALSE(IsLoaded(mAssets + "/a_null.qvmod"));
  EXPECT_FALSE(IsLoaded(mUser + "/user.qvmod"));
  EXPECT_TRUE(IsLoaded(mAssets + "/b_handler.QVMOD"));

  // The module's handler sees the keys.
  TGameState* bus = TGameState::Get();
  bus->SetState("cmdline", "-x");
  bus->SetState("modsecret", "1");
  bus->SetState("pause", "1");
  // The test never sets "modseen"; the module's handler answers it with the keys it has seen, in
  // order.
  EXPECT_STREQ(bus->GetState("modseen").CStr(), "cmdline=-x;modsecret=1;pause=1;");
  EXPECT_TRUE(bus->IsModalWait());
  EXPECT_STREQ(bus->GetState("modsecret").CStr(), "1");

  TGameState::Destroy();
  // The module stays loaded as long as its handler lives, and Destroy() ends both.
  EXPECT_FALSE(IsLoaded(mAssets + "/b_handler.QVMOD"));
}

TEST_F(Modules, FailedLoadsKeepNothing) {
  TLogCapture log;
  {
    TDllGameState relative;
    EXPECT_FALSE(relative.Load("handler.qvmod"));
    // Without a module the object stays usable and neutral: it pauses nothing, consumes nothing
    // and hands values back unchanged.
    EXPECT_FALSE(relative.QueryPause());
    EXPECT_FALSE(relative.SetValue("a", "b"));
    EXPECT_STREQ(relative.GetValue("a", "b").CStr(), "b");
  }
  std::string notAModule = mAssets + "/broken.qvmod";
  // The temporary stream closes at the end of this statement, so the bytes are on disk before Load
  // reads them.
  std::ofstream(notAModule) << "not an object file";
  {
    TDllGameState broken;
    EXPECT_FALSE(broken.Load(notAModule.c_str()));
  }
  EXPECT_EQ(LoadHandlerModules(TString(mAssets.c_str())), 0);
  EXPECT_EQ(LoadHandlerModules(TString((mRoot + "/missing").c_str())), 0);
  EXPECT_TRUE(log.Contains("handler.qvmod: not an absolute path"));
  // The rest of the message is not compared, as the loader's wording differs between systems.
  EXPECT_TRUE(log.Contains("Handler module " + notAModule + ": "));
}

}  // namespace

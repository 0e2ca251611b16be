// ctest-labels: unit config
#include "core/platform/config.h"
#include "core/platform/platformhooks.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class RecordingPlatform : public TPlatformHooks {
 public:
  void OnSetting(const TString& key, const TString& value) override {
    // Copies the texts, so the entries don't depend on the arguments after the call.
    settings.emplace_back(key.CStr(), value.CStr());
  }
  TVolumeControl* GetVolumeControl() override { return nullptr; }

  std::vector<std::pair<std::string, std::string>> settings;
};

class Config : public ::testing::Test {
 protected:
  // Hooks, cipher and table outlive a test, so they are reset here to keep one test's settings out
  // of the next.
  void TearDown() override {
    SetPlatformHooks(nullptr);
    SetCheatDecipher(nullptr);
    ClearConfig();
  }
};

TEST_F(Config, GetGlobalBoolReadsIntegers) {
  // Leading blanks and a sign are skipped and reading stops at the first other character: "3abc"
  // gives 3 and is true, "abc3" gives 0 and is false. Negative numbers count as true.
  const struct {
    const char* value;
    bool expected;
  } cases[] = {
      {"1", true},  {"12", true}, {"-1", true},   {"  7", true},   {"+3", true},  {"3abc", true},
      {"0", false}, {"", false},  {"yes", false}, {"abc3", false}, {"-0", false}, {" ", false},
  };
  for (const auto& c : cases) {
    SetConfig("flag", c.value);
    EXPECT_EQ(GetGlobalBool("flag"), c.expected) << "value '" << c.value << "'";
  }
}

TEST_F(Config, ReadingDoesNotCreateKeys) {
  EXPECT_FALSE(GetGlobalBool("neverset"));
  EXPECT_STREQ(GetConfig("neverset", "fallback").CStr(), "fallback");
  EXPECT_STREQ(GetConfig("neverset").CStr(), "");
  // Looked up with find, which cannot itself add the key.
  EXPECT_TRUE(ConfigTable().find(TString("neverset")) == ConfigTable().end());
  EXPECT_TRUE(ConfigTable().empty());
}

TEST_F(Config, StoredEmptyValueBeatsDefault) {
  SetConfig("empty", "");
  EXPECT_STREQ(GetConfig("empty", "fallback").CStr(), "");
  SetConfig("empty", "x");
  SetConfig("empty", "y");
  EXPECT_STREQ(GetConfig("empty", "fallback").CStr(), "y");
  EXPECT_EQ(ConfigTable().size(), 1u);
  ClearConfig();
  EXPECT_STREQ(GetConfig("empty", "fallback").CStr(), "fallback");
}

TEST_F(Config, LegacyLineWrapTurnsOnForAnyValue) {
  EXPECT_FALSE(IsLegacyLineWrap());
  SetConfig("legacylinewrap", "0");
  EXPECT_TRUE(IsLegacyLineWrap());
  ClearConfig();
  // The switch is kept apart from the table and survives ClearConfig(). The first check above
  // therefore needs a process in which nothing has set the key before.
  EXPECT_TRUE(IsLegacyLineWrap());
}

TEST_F(Config, PlatformHearsSettingsOnlyWhileItExists) {
  RecordingPlatform platform;
  SetConfig("vsync", "1");
  EXPECT_STREQ(GetConfig("vsync").CStr(), "1");
  EXPECT_TRUE(platform.settings.empty());

  SetPlatformHooks(&platform);
  SetConfig("vsync", "0");
  SetConfig("viewportscale", "1.5");
  SetPlatformHooks(nullptr);
  SetConfig("vsync", "1");

  using Pair = std::pair<std::string, std::string>;
  // Values set before or after the hooks were in place are stored but not passed on, and the
  // earlier "1" is not replayed when the platform arrives.
  EXPECT_EQ(platform.settings, (std::vector<Pair>{{"vsync", "0"}, {"viewportscale", "1.5"}}));
}

// Stands in for the real cipher by reversing the text. A wrong key gives a text that matches no
// computer id used here.
TString ReverseWithKeyCheck(const TString& cipherText, const TString& keyText) {
  if (keyText != "key12") return TString("wrong key");
  std::string text = cipherText.CStr();
  return TString(std::string(text.rbegin(), text.rend()).c_str());
}

TEST_F(Config, CheatModeComparesDecipheredCodeWithComputerId) {
  SetCheatDecipher(ReverseWithKeyCheck);
  SetConfig("computerid", "QBSDQDWHQFFJWKDK");

  // Either key empty: "cheatmode" stays as it is.
  SetConfig("cheatcode", "KDKWJFFQHWDQDSBQ");
  EXPECT_TRUE(ConfigTable().find(TString("cheatmode")) == ConfigTable().end());

  // Setting the key is enough to run the check: the code reversed is QBSDQDWHQFFJWKDK, equal to
  // the computer id.
  SetConfig("encryptionkey", "key12");
  EXPECT_STREQ(GetConfig("cheatmode").CStr(), "1");

  SetConfig("cheatcode", "nonsense");
  EXPECT_STREQ(GetConfig("cheatmode").CStr(), "0");

  SetConfig("cheatcode", "KDKWJFFQHWDQDSBQ");
  EXPECT_STREQ(GetConfig("cheatmode").CStr(), "1");
  SetConfig("encryptionkey", "other");
  EXPECT_STREQ(GetConfig("cheatmode").CStr(), "0");

  // An empty code skips the check, so the "0" from the wrong key stays.
  SetConfig("cheatcode", "");
  EXPECT_STREQ(GetConfig("cheatmode").CStr(), "0");
}

TEST_F(Config, CheatModeWaitsForTheCipher) {
  SetConfig("computerid", "ABC");
  SetConfig("encryptionkey", "key12");
  SetConfig("cheatcode", "CBA");
  EXPECT_TRUE(ConfigTable().find(TString("cheatmode")) == ConfigTable().end());
  SetCheatDecipher(ReverseWithKeyCheck);
  // The keys were set while there was no cipher, so the check is run by hand once there is one:
  // "CBA" reversed matches "ABC".
  CheckCheatMode();
  EXPECT_STREQ(GetConfig("cheatmode").CStr(), "1");
}

}  // namespace

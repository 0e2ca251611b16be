// ctest-labels: unit runner
#include "core/platform/config.h"
#include "core/platform/datacipher.h"
#include "game/app/gamemain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

std::string Config(const std::string& key) { return GetConfig(TString(key.c_str())).CStr(); }

TEST(GameGlobals, NameTheGameAndKeepItsDataKeyUsable) {
  ClearConfig();
  SetGameGlobals();
  EXPECT_EQ(Config("gamename"), kGameId);
  EXPECT_EQ(Config("qvgamehandle"), kGameId);
  for (const char* flag : {"utf8mode", "automergemask", "verbosedebug", "hittestchildren"})
    EXPECT_TRUE(GetGlobalBool(flag)) << flag;

  // The data key: 12 characters of the Base64 alphabet, so the cipher takes it as it is.
  const std::string key = Config("encryptionkey");
  EXPECT_EQ(key, "Vq7Mp2LxR9dK");  // every saved file depends on it
  ASSERT_EQ(key.size(), 12u);
  for (char c : key) EXPECT_NE(std::strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", c), nullptr);
  TDataCipher cipher(TString(key.c_str()));
  EXPECT_STREQ(cipher.DecryptString(cipher.EncryptString("progress")).CStr(), "progress");

  // The score client reads numbered names until the first empty one: one mode, ten medals.
  EXPECT_EQ(Config("qvgamemodename1"), std::string(kGameId) + "_story");
  EXPECT_EQ(Config("qvgamemodename2"), "");
  std::set<std::string> medals;
  for (int i = 1; i <= 10; ++i) {
    std::string name = Config("qvgamemedalname" + std::to_string(i));
    EXPECT_EQ(name.rfind(std::string(kGameId) + "_", 0), 0u) << name;
    medals.insert(name);
  }
  EXPECT_EQ(medals.size(), 10u);
  EXPECT_EQ(Config("qvgamemedalname11"), "");
  ClearConfig();
}

}  // namespace

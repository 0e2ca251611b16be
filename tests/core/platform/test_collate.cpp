// ctest-labels: unit string
#include <gtest/gtest.h>

#include <string>

#include "core/platform/collate.h"
#include "core/platform/enginecontext.h"
#include "core/platform/programfolder.h"
#include "core/platform/tstring.h"

namespace {

TEST(Collate, LoadsOnlyAModuleWithTheExportByAbsolutePath) {
  EXPECT_FALSE(TDllCollateHandler::Load(TString(LOCALE_NOEXPORT_DIR) + kLocaleModuleName));
  EXPECT_FALSE(TDllCollateHandler::Load(TString(LOCALE_REVERSED_DIR) + "missing.so"));
  EXPECT_FALSE(TDllCollateHandler::Load(TString("locale_reversed/") + kLocaleModuleName));

  auto handler = TDllCollateHandler::Load(TString(LOCALE_REVERSED_DIR) + kLocaleModuleName);
  ASSERT_TRUE(handler);
  // Only the low byte of the answer counts.
  EXPECT_EQ(handler->Compare("a", "b"), 1);
  EXPECT_EQ(handler->Compare("b", "a"), -1);
  EXPECT_EQ(handler->Compare("a", "a"), 0);

  TDllCollateHandler moved(std::move(*handler));
  handler.reset();  // the moved-from handler must not unload the module
  EXPECT_EQ(moved.Compare("a", "b"), 1);
}

TEST(Collate, ModuleInProgramFolderOrdersEveryComparison) {
  TEngineContextScope context;  // the folder and the module of this test alone
  SetProgramFolder(LOCALE_REVERSED_DIR);
  // Later folder changes don't matter: the module is looked for once.
  TStringMap map{{"apple", "1"}, {"cherry", "3"}, {"banana", "2"}};
  SetProgramFolder(LOCALE_NOEXPORT_DIR);
  std::string order;
  for (auto& [key, value] : map) order += value.CStr();
  EXPECT_EQ(order, "321");
  EXPECT_STREQ(map["banana"].CStr(), "2");
  EXPECT_EQ(map.size(), 3u);
  EXPECT_TRUE(TString("b") < TString("a"));
  EXPECT_EQ(CollateCompare("a", "b"), 1);
  // Empty strings keep their place whatever the module says.
  EXPECT_TRUE(TString() < TString("a"));
  EXPECT_TRUE(TString("") == TString());
}

}  // namespace

// ctest-labels: unit textwidgets
// The cross-sell configuration file.
#include <gtest/gtest.h>

#include <string>

#include "core/platform/file.h"
#include "core/ui/xsellconfig.h"

namespace {

// Checks how TXSellConfig::Load reads an XML text into a list of games, an optional site link and
// centre texts, and how DescriptionMarkup builds the markup for one game. The XML is registered in
// memory under a path and then loaded by that path, so registration has to come first. The entries
// below differ in one respect each: a six-character colour, a four-character colour, and no
// linktext at all.
const char kThree[] = R"(<xsell>
  <gameinfo description="First game" linktext="Play it" color="ff8800" link="http://a.example/1"/>
  <sitelink link="http://site.example"/>
  <gameinfo description="Second" linktext="More" color="ff00" link="http://a.example/2"/>
  <gameinfo description="Third" link="http://a.example/3"/>
  <centertext text1="Left" text2="Right"/>
</xsell>)";

TEST(XSellConfig, ThreeEntries) {
  // sizeof counts the literal's closing zero, so one is taken off to hand over only the XML
  // itself.
  FileRegisterMemory("xsell/three.xml", kThree, uint32_t(sizeof(kThree) - 1));
  TXSellConfig c = TXSellConfig::Load("xsell/three.xml");
  ASSERT_TRUE(c.found);
  ASSERT_EQ(c.games.size(), 3u);
  EXPECT_EQ(c.games[1].link, TString("http://a.example/2"));
  EXPECT_TRUE(c.hasSiteLink);
  EXPECT_EQ(c.siteLink, TString("http://site.example"));
  EXPECT_EQ(c.centerText[1], TString("Right"));
  // The list counts from 0 but the id counts from 1: games[0] with number 1 gives xsellbutton1.
  EXPECT_EQ(std::string(TXSellConfig::DescriptionMarkup(c.games[0], 1).CStr()),
            "First game <u><font color=\"ff8800\"><a id='xsellbutton1'>Play it</a></font></u>");
  // A colour that is not six characters falls back to 003cff.
  EXPECT_EQ(std::string(TXSellConfig::DescriptionMarkup(c.games[1], 2).CStr()),
            "Second <u><font color=\"003cff\"><a id='xsellbutton2'>More</a></font></u>");
  // Without a link text the description stays plain.
  EXPECT_EQ(TXSellConfig::DescriptionMarkup(c.games[2], 3), TString("Third"));
}

TEST(XSellConfig, MissingFileOrRootAndTooManyEntries) {
  TXSellConfig missing = TXSellConfig::Load("xsell/none.xml");
  EXPECT_FALSE(missing.found);
  EXPECT_TRUE(missing.games.empty());
  EXPECT_FALSE(missing.hasSiteLink);

  const char kOther[] = R"(<other><gameinfo description="x"/></other>)";
  FileRegisterMemory("xsell/other.xml", kOther, uint32_t(sizeof(kOther) - 1));
  // The file exists and holds a gameinfo, but a root other than xsell still counts as not found.
  EXPECT_FALSE(TXSellConfig::Load("xsell/other.xml").found);

  std::string ten = "<xsell>";
  for (int i = 1; i <= 10; ++i) ten += "<gameinfo link=\"http://g.example/" + std::to_string(i) + "\"/>";
  ten += "</xsell>";
  FileRegisterMemory("xsell/ten.xml", ten.data(), uint32_t(ten.size()));
  TXSellConfig c = TXSellConfig::Load("xsell/ten.xml");
  ASSERT_EQ(c.games.size(), 8u);  // eight slots; the rest ignored
  // Entries keep their file order, so index 7 holds link 8; links 9 and 10 are dropped.
  EXPECT_EQ(c.games[7].link, TString("http://g.example/8"));
  EXPECT_FALSE(c.hasSiteLink);
}

}  // namespace

// ctest-labels: unit untrusted onlinescores
// The high-score screens show what the score server sends (table names, player names, the
// message of a refused submission) as plain text: markup in them is never obeyed, so a font face
// in a reply opens nothing.
#include <algorithm>
#include <string>

#include "core/platform/log.h"
#include "core/render/textlayout.h"
#include "core/services/qvhiscores.h"
#include "core/ui/text.h"
#include "tests/game/screens/hiscorescreen_fixture.h"

namespace {

class UntrustedHiscoreScreen : public shelltest::HiscoreScreenTest {
 protected:
  // The text window's layout holds the text on one line in one run, every byte shown.
  void ExpectPlain(const char* name, const std::string& text) {
    TText* window = dynamic_cast<TText*>(Find(name));
    ASSERT_NE(window, nullptr) << name;
    TTextLayout* layout = window->GetLayout();
    ASSERT_NE(layout, nullptr) << name;
    EXPECT_EQ(std::string(layout->GetText().CStr()), text) << name;
    // The runs' bytes are the text's, less the spaces where lines break.
    std::string shown, expected;
    for (int i = 0; i < layout->GetLineCount(); ++i)
      for (const TTextRun& run : layout->GetLine(i).runs)
        if (run.last >= run.first) shown += text.substr(size_t(run.first), size_t(run.last - run.first + 1));
    for (char c : text) expected += c == ' ' ? "" : std::string(1, c);
    shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
    EXPECT_EQ(shown, expected) << name;
  }
};

TEST_F(UntrustedHiscoreScreen, ServerTableNamesAndPlayerNamesAreShownAsTheyAre) {
  const std::string table = "<font face=\"::/dev/zero\" size=\"90\">All</font>";
  const std::string player = "<font face=\"user:prefsdb.dat\">Zed</font>";
  mServer->SetTables({{"all", table}});
  mServer->AddRow("all", {player, 900, "g1", false});
  TLogCapture log;
  Run("return function() gResult = DoModal('scripts/hiscore.lua') end");
  Tick(8);
  ASSERT_NE(Window(), nullptr);
  TMessage view(kButtonPress, "view", Window());
  Window()->OnMessage(&view);
  ASSERT_TRUE(WaitState(THiscore::kGlobal));
  ExpectPlain("category", table);
  // A long name may be cut to the table's buffer; what is shown is shown as it is.
  TText* name = dynamic_cast<TText*>(Find("name1"));
  ASSERT_NE(name, nullptr);
  ExpectPlain("name1", name->GetText().CStr());
  EXPECT_EQ(player.rfind(name->GetText().CStr(), 0), 0u);
  // The faces named in the replies were never asked for.
  for (const std::string& line : log.Lines()) {
    EXPECT_EQ(line.find("/dev/zero"), std::string::npos) << line;
    EXPECT_EQ(line.find("prefsdb"), std::string::npos) << line;
  }
}

TEST_F(UntrustedHiscoreScreen, TheServersMessageOnAFailedSubmissionIsShownAsSent) {
  // As the client reads it out of the reply (its XML text, spaced around "="): characters, not markup.
  const std::string message = "<font face = \"::/dev/zero\" size = \"90\">Closed</font> & <b>now";
  mServer->SetReply(
      "<hiscore><message>&lt;font face=&quot;::/dev/zero&quot; size=&quot;90&quot;&gt;Closed&lt;/font&gt; "
      "&amp; &lt;b&gt;now</message><protocolError>closed</protocolError></hiscore>");
  Client().AddLocalScore(300, true, nullptr);
  Open("scripts/submitscore.lua");
  TLogCapture log;
  Click("nameedit");
  Type("Zoe");
  Click("submittoserver");
  ASSERT_TRUE(WaitUntil([&] { return IsShown("submiterror"); }));
  ExpectPlain("submiterror", message);
  // The face named in the message was never asked for.
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.rfind("Font file", 0), std::string::npos) << line;
}

}  // namespace

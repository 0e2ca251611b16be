// ctest-labels: unit strtable
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/platform/stringtable.h"
#include "tests/core/platform/filetest.h"
#include "tests/core/platform/zxmldata.h"

namespace {

// Feeds small spreadsheet documents, built as strings, to a string table and checks the text that
// comes back for each label. Cells are joined into rows and rows into a sheet, which goes in as
// bytes through AddRows or is written to disk, plain or packed, for the loading tests. Several
// checks pair the text with the lines a TLogCapture collects, so the capture has to exist before
// the lookup it watches. A lookup that fails answers "#####".
std::string Row(const std::string& cells) { return "<Row ss:AutoFitHeight=\"0\">" + cells + "</Row>\n"; }

std::string Cell(const std::string& text) { return "<Cell><Data ss:Type=\"String\">" + text + "</Data></Cell>"; }

// The rows go in unescaped, so a text that needs an entity must already hold it, as the "entities"
// row does with &amp; and &#10;.
std::string Sheet(const std::string& rows) {
    return "<?xml version=\"1.0\"?>\n<Workbook><Worksheet ss:Name=\"Sheet1\"><Table>\n" + rows +
           "</Table></Worksheet></Workbook>\n";
}

// In a plain row the first cell is the label and the second the text. In the "richrow" row the
// cell with ss:Data does not count as the label, and the cell after "plain" is ignored. The order
// of the two "dup" rows matters, because the later one wins.
const std::string kSheet = Sheet(
    Row(Cell("level") + Cell("Level %1% of %2%")) +
    Row(Cell("percent") + Cell("100%%")) +
    Row(Cell("off") + Cell("50% off")) +
    Row(Cell("name") + Cell("Ann")) +
    Row(Cell("hello") + Cell("Hello %name%")) +
    Row(Cell("inner") + Cell("x %1% y")) +
    Row(Cell("wrap") + Cell("[%inner%]")) +
    Row(Cell("show") + Cell("Hi %1%")) +
    Row(Cell("sixth") + Cell("%6%")) +
    Row(Cell("zeroth") + Cell("%0%")) +
    Row(Cell("restname") + Cell("50%name")) +
    Row(Cell("entities") + Cell("a &amp; b&#10;c &lt;d&gt;")) +
    Row(Cell("dup") + Cell("first")) +
    Row(Cell("dup") + Cell("second")) +
    Row(Cell("labelonly")) +
    Row("<Cell><ss:Data ss:Type=\"String\"><B>rich</B></ss:Data></Cell>" + Cell("richrow") + Cell("plain") +
        Cell("ignored")) +
    Row("<Cell ss:Index=\"2\"/>") +
    Row(Cell("go") + Cell("Go on!")) +
    Row(Cell("utf") + Cell("\xC3\xA9t\xC3\xA9 ok")));

class StringTableTest : public ::testing::Test {
protected:
    void SetUp() override { table.AddRows(kSheet.data(), kSheet.size()); }
    // The setting lives outside the table, so a fresh fixture does not clear it. Left at "1", it
    // would mask the texts of whatever test runs next.
    void TearDown() override { EraseConfig("stringtest"); }

    TStringTable table;
};

}  // namespace

TEST_F(StringTableTest, Expansion) {
    struct Case {
        const char* label;
        std::vector<const char*> args;
        const char* expected;
        // Exact number of lines the lookup logs; 0 means it must stay silent.
        size_t logLines;
    };
    // "off" logs two lines, one for the stray percent and one for the failed lookup. "wrap" and
    // "show" differ: the text of an inserted label stays as it is, but an argument is expanded, so
    // "%name%" becomes "Ann". In "restname" the percent is never closed, yet "name" is a label:
    // "50", then "Ann", then the remaining "name" gives "50Annname".
    const Case cases[] = {
        {"level", {"3", "40"}, "Level 3 of 40", 0},
        {"percent", {}, "100%", 0},
        {"off", {}, "#####", 2},
        {"hello", {}, "Hello Ann", 0},
        {"wrap", {"arg"}, "[x %1% y]", 0},  // an inserted label's text is not expanded
        {"show", {"%name%"}, "Hi Ann", 0},
        {"show", {"%%"}, "Hi %", 0},
        {"show", {"%x"}, "#####", 1},
        {"show", {"%"}, "#####", 1},
        {"show", {"%nosuch%"}, "#####", 1},
        {"show", {""}, "Hi ", 0},
        {"show", {"50%"}, "Hi 50%", 0},
        {"sixth", {"1", "2", "3", "4", "5"}, "#####", 1},
        {"zeroth", {"1"}, "#####", 1},
        {"restname", {}, "50Annname", 1},  // the unclosed rest named a label
        {"entities", {}, "a & b\nc <d>", 0},
        {"dup", {}, "second", 0},
        {"labelonly", {}, "", 0},
        {"richrow", {}, "plain", 0},
        {"nope", {}, "#####", 1},
    };
    for (const Case& c : cases) {
        // A case may hold at most five arguments, since the copy below has no bounds check. Slots
        // a case does not fill stay default-built strings.
        TString args[5];
        for (size_t i = 0; i < c.args.size(); ++i) args[i] = c.args[i];
        // Built anew for each case, so the count covers this one lookup.
        TLogCapture log;
        TString result = table.GetString(c.label, args[0], args[1], args[2], args[3], args[4]);
        EXPECT_STREQ(result.CStr(), c.expected) << c.label;
        EXPECT_EQ(log.Lines().size(), c.logLines) << c.label;
    }
}

// A failed expansion reports the cause first, with the label and the raw text, and then the same
// line that an unknown label gets.
TEST_F(StringTableTest, LogLines) {
    TLogCapture log;
    EXPECT_STREQ(table.GetString("off").CStr(), "#####");
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(log.Contains("Non-matched percent (%) escape found in string off, '50% off'"));
    EXPECT_TRUE(log.Contains(" ##### : Missing string for label 'off'"));
    log.Clear();
    table.GetString("absent");
    EXPECT_TRUE(log.Contains(" ##### : Missing string for label 'absent'"));
}

TEST_F(StringTableTest, ArgumentCountLimitsNumbers) {
    const TString args[2] = {"a", "b"};
    TLogCapture log;
    EXPECT_STREQ(table.Expand("level", 2, args).CStr(), "Level a of b");
    // The array still holds "b", but with a count of 1 the number in %2% is out of range, and the
    // whole text is given up, not just that placeholder.
    EXPECT_STREQ(table.Expand("level", 1, args).CStr(), "#####");
}

TEST_F(StringTableTest, StringTestMasksVisibleBytes) {
    SetConfig("stringtest", "1");
    // The space is kept and the punctuation is masked. In the next check "\xC3\xA9t\xC3\xA9" is 2
    // + 1 + 2 bytes, hence five x's.
    EXPECT_STREQ(table.GetString("go").CStr(), "xx xxx");
    EXPECT_STREQ(table.GetString("utf").CStr(), "xxxxx xx");  // every byte of a multi-byte character
    TLogCapture log;
    // The marker for a failed lookup is not masked.
    EXPECT_STREQ(table.GetString("nope").CStr(), "#####");
    SetConfig("stringtest", "0");
    // The same table gives the real text again, so masking happens at lookup and leaves the stored
    // rows alone.
    EXPECT_STREQ(table.GetString("go").CStr(), "Go on!");
}

TEST_F(StringTableTest, ZxmlRowsMatchPlain) {
    TStringTable packed;
    const std::string data = MakeZxml(kSheet);
    // The packed form goes through the same AddRows call as plain text; the caller does not say
    // which one it passes.
    packed.AddRows(data.data(), data.size());
    for (const char* label : {"level", "hello", "entities", "dup", "labelonly", "richrow", "utf"})
        EXPECT_STREQ(packed.GetString(label, "1", "2").CStr(), table.GetString(label, "1", "2").CStr()) << label;

    std::string lying = data;
    SetLe32(lying, 8, static_cast<uint32_t>(kSheet.size() + 1));  // one byte more than the stream holds
    TStringTable damaged;
    TLogCapture log;
    damaged.AddRows(lying.data(), lying.size());
    // Second kind of damage: the data simply stops after 20 bytes.
    damaged.AddRows(data.data(), 20);
    // One line for each refused input. The count is taken before the lookup below, which fails and
    // would log a line of its own. That lookup also shows that no row was kept, not even the
    // first.
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_STREQ(damaged.GetString("level").CStr(), "#####");
}

TEST(StringTable, FlashExport) {
    using Pairs = std::vector<std::pair<TString, TString>>;
    // Flattens each pair to "label=text", so a whole export compares as one list, order included.
    auto labels = [](const Pairs& pairs) {
        std::vector<std::string> out;
        for (const auto& p : pairs) out.push_back(std::string(p.first.CStr()) + "=" + p.second.CStr());
        return out;
    };
    TStringTable both;
    const std::string withFlash = Sheet(Row(Cell("FLASH_b") + Cell("B %1%")) + Row(Cell("FLASH_a") + Cell("A")) +
                                        Row(Cell("flash01_02") + Cell("n")) + Row(Cell("Flash_c") + Cell("C")));
    both.AddRows(withFlash.data(), withFlash.size());
    Pairs pairs{{"kept", "first"}};
    both.ExportFlashStrings(pairs);
    // The export appends after "kept", sorts by label and leaves %1% unexpanded. With FLASH_
    // labels present, "flash01_02" is left out, and "Flash_c" shows that case counts.
    EXPECT_EQ(labels(pairs), (std::vector<std::string>{"kept=first", "FLASH_a=A", "FLASH_b=B %1%"}));

    TStringTable numbered;
    const std::string noFlash = Sheet(Row(Cell("flash01_02") + Cell("one")) + Row(Cell("flash1_x") + Cell("two")) +
                                      Row(Cell("flashy") + Cell("three")) + Row(Cell("other") + Cell("four")));
    numbered.AddRows(noFlash.data(), noFlash.size());
    pairs.clear();
    numbered.ExportFlashStrings(pairs);
    // With no FLASH_ label in the table, the numbered flash labels are exported instead; "flashy"
    // does not qualify.
    EXPECT_EQ(labels(pairs), (std::vector<std::string>{"flash01_02=one", "flash1_x=two"}));
}

using StringFiles = filetest::TempFileTree;

TEST_F(StringFiles, StartupOrderAndOverrides) {
    Write("assets/strings.xml", Sheet(Row(Cell("shared") + Cell("base")) + Row(Cell("useronly") + Cell("base")) +
                                      Row(Cell("baseonly") + Cell("base"))));
    Write("user/strings_extra.xml", Sheet(Row(Cell("shared") + Cell("user")) + Row(Cell("useronly") + Cell("user"))));
    // The mixed-case name checks that neither the prefix nor the extension is matched by case.
    Write("user/Strings_Packed.XML", MakeZxml(Sheet(Row(Cell("packed") + Cell("from zxml")))));
    Write("user/other.xml", Sheet(Row(Cell("baseonly") + Cell("other"))));
    Write("user/strings.txt", Sheet(Row(Cell("baseonly") + Cell("txt"))));
    Write("user/sub/strings_deep.xml", Sheet(Row(Cell("baseonly") + Cell("deep"))));
    Write("common/strings_c.xml", Sheet(Row(Cell("shared") + Cell("common"))));
    // Has to follow the last Write, so that the index covers all the files.
    Index();

    TStringTable table;
    EXPECT_TRUE(table.LoadStartupTables());
    // Later tables override earlier ones: "base", then "user", then "common". "baseonly" keeps
    // "base" because other.xml, strings.txt and the file in the subfolder are not picked up.
    EXPECT_STREQ(table.GetString("shared").CStr(), "common");
    EXPECT_STREQ(table.GetString("useronly").CStr(), "user");
    EXPECT_STREQ(table.GetString("baseonly").CStr(), "base");
    EXPECT_STREQ(table.GetString("packed").CStr(), "from zxml");

    // Load empties the table; a missing file leaves it empty.
    TLogCapture log;
    EXPECT_FALSE(table.Load("missing.xml"));
    EXPECT_STREQ(table.GetString("baseonly").CStr(), "#####");
    // LoadTable adds one file's rows to the emptied table, so "baseonly" is still unknown
    // afterwards.
    EXPECT_TRUE(table.LoadTable("user:strings_extra.xml"));
    EXPECT_STREQ(table.GetString("useronly").CStr(), "user");
    EXPECT_STREQ(table.GetString("baseonly").CStr(), "#####");
}

TEST_F(StringFiles, AHalfFileKeepsItsWholeRowsAndSaysSoOnce) {
    const std::string whole = Sheet(Row(Cell("first") + Cell("one")) + Row(Cell("second") + Cell("two")) +
                                    Row(Cell("third") + Cell("three")));
    // Falls inside the text of the third row, so the first file ends with two whole rows and a
    // broken one.
    const size_t cut = whole.find("three");
    Write("assets/strings.xml", whole.substr(0, cut));
    // All three rows are complete here; only the closing tags are gone, and that alone counts as
    // damage.
    Write("user/strings_cut.xml", whole.substr(0, whole.find("</Table>")));
    Write("user/strings_whole.xml", whole);
    Index();
    TLogCapture log;
    TStringTable table;
    EXPECT_TRUE(table.LoadStartupTables());
    EXPECT_STREQ(table.GetString("second").CStr(), "two");
    // Comparing the full list also proves that the undamaged file logs nothing and that the
    // messages come in load order.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "String table strings.xml is damaged or cut short: only the rows before the damage are read",
                  "String table user:strings_cut.xml is damaged or cut short: only the rows before the damage are read"}));
}

TEST_F(StringFiles, WithoutStringsXml) {
    Write("user/strings_extra.xml", Sheet(Row(Cell("label") + Cell("user"))));
    Index();
    TStringTable table;
    // The result reports on strings.xml alone: it is false here, yet the user table has been
    // loaded.
    EXPECT_FALSE(table.LoadStartupTables());
    EXPECT_STREQ(table.GetString("label").CStr(), "user");
}

// ctest-labels: unit xml
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/platform/log.h"
#include "tests/core/platform/filetest.h"
#include "tests/core/platform/zxmldata.h"
#include "core/platform/xml.h"

namespace {

// The writer's output folded onto one line: every line break and its indent become one blank.
std::string Dump(const TXmlNode& node) {
    std::string text = node.Write().CStr();
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
            if (i + 1 < text.size()) out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

// The document's top-level elements, dumped one after another.
std::string DumpDocument(TXmlNode& doc) {
    std::string out;
    TString name;
    TXmlNode* child;
    doc.BeginChildren();
    while (doc.NextChild(name, child)) {
        if (!out.empty()) out += " | ";
        out += Dump(*child);
    }
    if (doc.GetText().Length() > 0) out += " text:" + std::string(doc.GetText().CStr());
    return out;
}

}  // namespace

TEST(Xml, ParserCases) {
    struct Case {
        const char* input;
        const char* tree;
    };
    const Case cases[] = {
        // Self-closing tag, unquoted and quoted values.
        {"<a x=1 y=\"2 3\"/>", "<a x=1 y=\"2 3\"> </a>"},
        // Content words rejoined with single blanks.
        {"<a>  hello   world </a>", "<a> hello world </a>"},
        // Escaped markup is text, never a tag.
        {"<a>&lt;b&gt;</a>", "<a> &lt;b&gt; </a>"},
        // Closing tags are not matched: </x> closes b; text pieces join into a's text.
        {"<a><b></x>text</a>", "<a> text <b> </b> </a>"},
        {"<a>one<b/>two</a>", "<a> one two <b> </b> </a>"},
        // Declaration, doctype and comment are childless elements.
        {"<?xml version=\"1.0\"?><root/>", "<?xml version=\"1.0\"> </?xml> | <root> </root>"},
        {"<!DOCTYPE html><r>t</r>", "<!DOCTYPE> </!DOCTYPE> | <r> t </r>"},
        {"<!-- a = b > c --><r/>", "<!-- a=b> </!--> | <r> </r> text:c -- >"},
        // Single quotes stay in values.
        {"<a v='x'/>", "<a v=&apos;x&apos;> </a>"},
        // "=", ">" and quoted runs are pieces of the text.
        {"<a>x=y \"q  r\" b > c</a>", "<a> x = y q  r b &gt; c </a>"},
        // Decimal references give one byte (modulo 256); hexadecimal ones and byte 0 stay.
        {"<a>&#65;&#322;C&#x41;&#0;&amp;&apos;&quot;&bogus;</a>",
         "<a> ABC&amp;#x41;&amp;#0;&amp;&apos;&quot;&amp;bogus; </a>"},
        // An element left open keeps what was read.
        {"<a><b>t", "<a> <b> t </b> </a>"},
        // A closing tag at the top ends the document.
        {"<a/></b><c/>", "<a> </a>"},
        // A byte-order mark is white space; the byte 0xFF ends the input.
        {"\xEF\xBB\xBF<a>x\xFFy</a>", "<a> x </a>"},
        // Quoted values may hold markup characters.
        {"<a t=\">\" u=\"\">x</a>", "<a t=\"&gt;\" u=\"\"> x </a>"},
        // Unquoted values are not quoted on output; an attribute name without a value is dropped.
        {"<a flag b=c>z</a>", "<a b=c> z </a>"},
        // Stray text outside elements belongs to the document.
        {"hi <a/> there", "<a> </a> text:hi there"},
        // Non-ASCII bytes pass through (written as one reference per byte).
        {"<a>\xC3\xA9t\xC3\xA9</a>", "<a> &#195;&#169;t&#195;&#169; </a>"},
    };
    for (const Case& c : cases) {
        TXmlNode doc;
        doc.Parse(c.input);
        EXPECT_EQ(DumpDocument(doc), c.tree) << "input: " << c.input;
    }
}

TEST(Xml, Accessors) {
    TXmlNode doc;
    doc.Parse("<root><item id=\"7\" n=3>first</item><Item/><item>second</item></root>");
    TXmlNode* root = doc.FindChild("root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(doc.FindChild("Root"), nullptr);
    EXPECT_TRUE(root->HasChildren());

    TXmlNode* item = root->FindChild("item");
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->GetText().CStr(), "first");
    EXPECT_FALSE(item->HasChildren());
    bool quoted = false;
    EXPECT_STREQ(item->GetAttribute("id", &quoted).CStr(), "7");
    EXPECT_TRUE(quoted);
    EXPECT_STREQ(item->GetAttribute("n", &quoted).CStr(), "3");
    EXPECT_FALSE(quoted);
    quoted = true;
    EXPECT_STREQ(item->GetAttribute("missing", &quoted).CStr(), "");
    EXPECT_TRUE(quoted);  // untouched when not found

    std::vector<std::string> names;
    TString name;
    TXmlNode* child;
    root->BeginChildren();
    while (root->NextChild(name, child)) names.push_back(name.CStr());
    EXPECT_EQ(names, (std::vector<std::string>{"item", "Item", "item"}));
    EXPECT_FALSE(root->NextChild(name, child));

    // SetAttribute replaces the first of that name and marks it quoted; parsed duplicates are kept.
    TXmlNode dup;
    dup.Parse("<a k=1 k=2/>");
    TXmlNode* a = dup.FindChild("a");
    a->SetAttribute("k", 5);
    a->SetAttribute("new", TString("v"));
    EXPECT_EQ(Dump(*a), "<a k=\"5\" k=2 new=\"v\"> </a>");
}

TEST(Xml, WriterLayout) {
    TXmlNode a("a");
    a.SetAttribute("b", 1);
    a.OnText("hi", 2);
    a.AddChild("c");
    EXPECT_STREQ(a.Write().CStr(),
                 "<a\n"
                 "    b=\"1\">\n"
                 "hi\n"
                 "    <c>\n"
                 "    </c>\n"
                 "</a>\n");

    TXmlNode bare("e");
    EXPECT_STREQ(bare.Write().CStr(), "<e>\n</e>\n");

    // Nested indents; text, attribute names and values escaped.
    TXmlNode r("r");
    TXmlNode* s = r.AddChild("s");
    s->OnAttribute("k<", "a\"b'&\t", false);
    s->OnText("x<y>", 4);
    s->AddChild("t")->OnText("deep", 4);
    EXPECT_STREQ(r.Write().CStr(),
                 "<r>\n"
                 "    <s\n"
                 "        k&lt;=a&quot;b&apos;&amp;&#9;>\n"
                 "    x&lt;y&gt;\n"
                 "        <t>\n"
                 "        deep\n"
                 "        </t>\n"
                 "    </s>\n"
                 "</r>\n");
}

TEST(Xml, LargeOutputIsWhole) {
    TXmlNode root("root");
    for (int i = 0; i < 500; ++i) root.AddChild("child")->SetAttribute("index", i);
    std::string first = root.Write().CStr();
    EXPECT_GT(first.size(), 4096u);
    EXPECT_EQ(first, root.Write().CStr());  // the second write starts from the grown hint
    TXmlNode doc;
    doc.Parse(first.c_str());
    EXPECT_EQ(Dump(*doc.FindChild("root")), Dump(root));
}

TEST(Xml, WriteThenParseKeepsTree) {
    TXmlNode root("root");
    root.SetAttribute("title", TString("Caf\xC3\xA9 <&> \"quoted\" 'single'"));
    root.OnText("  spaced   text \xE2\x82\xAC ", 20);
    TXmlNode* child = root.AddChild("ch\xC3\xAEld");
    child->SetAttribute("n", -42);
    child->OnText("a=b", 3);
    child->AddChild("empty");

    TXmlNode doc;
    doc.Parse(root.Write().CStr());
    TXmlNode* back = doc.FindChild("root");
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetAttribute("title").CStr(), "Caf\xC3\xA9 <&> \"quoted\" 'single'");
    EXPECT_STREQ(back->GetText().CStr(), "spaced text \xE2\x82\xAC");  // blanks collapsed
    TXmlNode* backChild = back->FindChild("ch\xC3\xAEld");
    ASSERT_NE(backChild, nullptr);
    EXPECT_STREQ(backChild->GetAttribute("n").CStr(), "-42");
    EXPECT_STREQ(backChild->GetText().CStr(), "a = b");
    EXPECT_NE(backChild->FindChild("empty"), nullptr);
    // A second round changes nothing more.
    TXmlNode again;
    again.Parse(back->Write().CStr());
    EXPECT_EQ(Dump(*again.FindChild("root")), Dump(*back));
}

TEST(Xml, ZxmlParsesAsPlain) {
    const std::string plain =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<doc kind=\"x\">\n  <p>one &amp; two</p>\n"
        "  <q v=3/>\xC3\xA9\n</doc>\n";
    TXmlNode fromPlain;
    fromPlain.Parse(plain.c_str());
    std::string packed = MakeZxml(plain);
    TXmlNode fromZxml;
    fromZxml.Parse(packed.data(), static_cast<int>(packed.size()));
    ASSERT_TRUE(fromZxml.HasChildren());
    EXPECT_EQ(DumpDocument(fromZxml), DumpDocument(fromPlain));
}

TEST(Xml, DamagedZxmlGivesEmptyDocument) {
    const std::string good = MakeZxml("<a>text</a>");
    struct Case {
        const char* what;
        std::string data;
    };
    std::vector<Case> cases;
    cases.push_back({"header cut short", good.substr(0, 10)});
    cases.push_back({"stream cut short", good.substr(0, good.size() - 3)});
    std::string longer = good;
    SetLe32(longer, 4, static_cast<uint32_t>(good.size()));
    cases.push_back({"compressed length past the end", longer});
    std::string huge = good;
    SetLe32(huge, 4, 0xFFFFFFF0u);
    cases.push_back({"compressed length wraps", huge});
    std::string bigger = good;
    SetLe32(bigger, 8, 100);
    cases.push_back({"inflated length too large", bigger});
    std::string smaller = good;
    SetLe32(smaller, 8, 5);
    cases.push_back({"inflated length too small", smaller});
    std::string giant = good;
    SetLe32(giant, 8, 0x7FFFFFFFu);
    cases.push_back({"inflated length over the cap", giant});
    std::string garbage = good;
    for (size_t i = 12; i < garbage.size(); ++i) garbage[i] = static_cast<char>(0x5A ^ i);
    cases.push_back({"not a zlib stream", garbage});

    for (const Case& c : cases) {
        TLogCapture log;
        TXmlNode doc;
        doc.Parse(c.data.data(), static_cast<int>(c.data.size()));
        EXPECT_FALSE(doc.HasChildren()) << c.what;
        EXPECT_STREQ(doc.GetText().CStr(), "") << c.what;
        EXPECT_EQ(log.Lines().size(), 1u) << c.what;
    }
    // A short file announcing nearly the largest text: refused, having taken only what its
    // stream really inflates to (the output vector is the only buffer).
    std::string claims = good;
    SetLe32(claims, 8, 60u << 20);
    std::vector<char> out;
    TLogCapture claimsLog;
    EXPECT_FALSE(InflateZxml(claims.data(), claims.size(), out));
    EXPECT_TRUE(out.empty());
    EXPECT_LT(out.capacity(), size_t(1) << 20);
    EXPECT_TRUE(claimsLog.Contains("ZXML data does not inflate to its announced 62914560 bytes"));
    // A text longer than a (large) announced length is refused too.
    std::string text(300000, 'x');
    std::string longText = MakeZxml("<a>" + text + "</a>");
    SetLe32(longText, 8, static_cast<uint32_t>(text.size()));
    EXPECT_FALSE(InflateZxml(longText.data(), longText.size(), out));
    SetLe32(longText, 8, static_cast<uint32_t>(text.size() + 7));
    ASSERT_TRUE(InflateZxml(longText.data(), longText.size(), out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "<a>" + text + "</a>");

    // A NUL-terminated call cannot see a ZXML buffer's length: refused, not read past the NUL.
    TLogCapture log;
    TXmlNode doc;
    doc.Parse(good.c_str());
    EXPECT_FALSE(doc.HasChildren());
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(Xml, DeepNestingStops) {
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    TLogCapture log;
    TXmlNode doc;
    doc.Parse(deep.c_str());
    int depth = 0;
    for (TXmlNode* n = doc.FindChild("a"); n; n = n->FindChild("a")) ++depth;
    EXPECT_GT(depth, 100);
    EXPECT_LT(depth, 5000);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(Xml, ZxmlToolOutputParsesAsPlain) {
    const char* binary = getenv("LF_BINARY_DIR");
    ASSERT_NE(binary, nullptr);
    const std::string tool = std::string(binary) + "/tools/zxml/zxml";
    const std::string plain = "<root a=\"1\"><item>caf\xC3\xA9</item><item/></root>\n";
    {
        std::ofstream out("zxml_tool_in.xml", std::ios::binary);
        out << plain;
    }
    ASSERT_EQ(std::system((tool + " zxml_tool_in.xml zxml_tool_out.xml").c_str()), 0);
    const std::string packed = filetest::ReadDisk("zxml_tool_out.xml");
    ASSERT_EQ(packed.compare(0, 4, "ZXML"), 0);
    TXmlNode fromTool;
    fromTool.Parse(packed.data(), static_cast<int>(packed.size()));
    TXmlNode fromPlain;
    fromPlain.Parse(plain.c_str());
    ASSERT_TRUE(fromTool.HasChildren());
    EXPECT_EQ(DumpDocument(fromTool), DumpDocument(fromPlain));
    EXPECT_NE(std::system((tool + " missing_input.xml zxml_tool_never.xml 2>/dev/null").c_str()), 0);
}

using XmlFile = filetest::TempFileTree;

TEST_F(XmlFile, LoadPlainAndZxml) {
    const std::string plain =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<settings>\r\n  <vsync>1</vsync>\r\n"
        "  <name lang=en>caf\xC3\xA9 \xE2\x82\xAC</name>\r\n</settings>\r\n";
    Write("assets/plain.xml", plain);
    Write("assets/packed.xml", MakeZxml(plain));
    Write("assets/damaged.xml", MakeZxml(plain).substr(0, 20));
    Write("assets/short.xml", "<a");
    Index();

    TXmlNode fromPlain;
    ASSERT_TRUE(fromPlain.Load("Plain.XML"));
    TXmlNode* settings = fromPlain.FindChild("settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_STREQ(settings->FindChild("name")->GetText().CStr(), "caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_STREQ(settings->FindChild("name")->GetAttribute("lang").CStr(), "en");
    EXPECT_STREQ(settings->FindChild("vsync")->GetText().CStr(), "1");

    TXmlNode fromZxml;
    ASSERT_TRUE(fromZxml.Load("packed.xml"));
    EXPECT_EQ(DumpDocument(fromZxml), DumpDocument(fromPlain));
    TXmlNode fromMemory;
    fromMemory.Parse(plain.c_str());
    EXPECT_EQ(DumpDocument(fromMemory), DumpDocument(fromPlain));

    TLogCapture log;
    TXmlNode damaged;
    EXPECT_TRUE(damaged.Load("damaged.xml"));
    EXPECT_FALSE(damaged.HasChildren());
    EXPECT_EQ(log.Lines().size(), 1u);

    // A cut document keeps what it has and says so once; whole ones say nothing.
    log.Clear();
    TXmlNode cut;
    EXPECT_TRUE(cut.Load("short.xml"));
    EXPECT_NE(cut.FindChild("a"), nullptr);
    Write("assets/halfpacked.xml", MakeZxml(plain.substr(0, plain.size() / 2)));
    Index();
    TXmlNode halfPacked;
    EXPECT_TRUE(halfPacked.Load("halfpacked.xml"));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"XML file short.xml ends inside an element: it is cut short",
                                                     "XML file halfpacked.xml ends inside an element: it is cut short"}));
    log.Clear();
    TXmlNode again;
    EXPECT_TRUE(again.Load("plain.xml"));
    EXPECT_TRUE(again.Load("packed.xml"));
    EXPECT_TRUE(log.Lines().empty());

    TXmlNode missing;
    EXPECT_FALSE(missing.Load("nothing.xml"));
    EXPECT_FALSE(missing.HasChildren());
}

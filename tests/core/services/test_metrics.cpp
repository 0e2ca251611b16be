// ctest-labels: unit metrics
// The metrics handler and recorder on a fake clock, in a temporary user folder.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../platform/filetest.h"
#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/platform/platform.h"
#include "core/platform/platformservices.h"
#include "core/platform/platformtime.h"
#include "core/platform/xml.h"
#include "core/services/hardwarereport.h"
#include "core/services/metricshandler.h"
#include "core/services/simplehttp.h"

namespace {

namespace fs = std::filesystem;
using filetest::ReadDisk;
using filetest::WriteFile;

// Milliseconds, moved by hand, so every elapsed time below is an exact sum and no test has to
// wait. It is shared by all tests of the fixture, which is why SetUp puts it back to 1000.
uint32_t gNow = 0;
uint32_t FakeNow() { return gNow; }

// A metrics line: name, date, time, play seconds, then the values, quotes undone.
struct TLine {
  // Positions are fixed: 0 name, 1 date, 2 time, 3 seconds, 4 onwards the values. Name needs one
  // field, which SplitCsv guarantees. Seconds and Values need at least four, and neither checks
  // this.
  std::vector<std::string> fields;
  const std::string& Name() const { return fields[0]; }
  int Seconds() const { return std::atoi(fields[3].c_str()); }
  std::vector<std::string> Values() const { return {fields.begin() + 4, fields.end()}; }
};

// Walks the line once with a flag for "inside quotes"; a comma separates fields only while the
// flag is off. For example a,"b""c,d" gives the two fields a and b"c,d. An empty line gives one
// empty field.
std::vector<std::string> SplitCsv(const std::string& line) {
  // Starts with one empty field so that back() is valid from the first character on.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // A doubled quote inside quotes is one literal quote, and the second one is skipped. This case
    // has to come before the lone quote, which would otherwise end the quoted part here.
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Gives each test its own folder, a clock at 1000 and no hardware sources. The platform settings
// it changes are global, so TearDown has to put them back for the tests that follow.
class Metrics : public testing::Test {
 protected:
  void SetUp() override {
    mPreviousTime = SetPlatformTimeSource(&FakeNow);
    gNow = 1000;
    ClearFileSystem();
    SetDataFolders(Folder().c_str(), "", "");
    // With no sources, the end of a run adds just a "DxInfo" line unless the folder holds a
    // hardware file; the checkpoint test relies on this.
    SetHardwareSources(nullptr, nullptr);
  }
  void TearDown() override {
    // The handler goes first, while the fake clock and the data folders it may still use are in
    // place.
    mHandler.reset();
    SetHardwareSources(nullptr, nullptr);
    ClearFileSystem();
    SetDataFolders("", "", "");
    SetPlatformTimeSource(mPreviousTime);
  }

  std::string Folder() const { return mTemp.Path().string(); }
  fs::path MetricsFile() const { return mTemp.Path() / "metrics.txt"; }

  // Begins a run. The folder reaches the handler as an ordinary key, so a test can pass false and
  // send it later. The new handler is built before the old one is destroyed, so call End first
  // when two runs must follow each other.
  TVantrelHandler& Start(bool withFolder = true) {
    mHandler = std::make_unique<TVantrelHandler>();
    if (withFolder) Send("userdatadir", Folder().c_str());
    return *mHandler;
  }
  // The result tells whether the handler consumed the key. False does not mean that the value is
  // lost: outside a block it is still kept as a state value.
  bool Send(const char* key, const char* value) { return mHandler->SetValue(key, value); }
  // Ends a run as the game would. Shutdown writes the open session block, the hardware lines and
  // the time file; a later Start in the same folder is then the next run.
  void End() {
    mHandler->Shutdown();
    mHandler.reset();
  }

  // The raw text, checked to end every line with CR LF.
  std::vector<TLine> Lines() const {
    std::string text = ReadDisk(MetricsFile());
    std::vector<TLine> lines;
    size_t start = 0;
    // Cuts at each CR LF and moves start two characters past it. With "a\r\nb" the loop ends at
    // start 3 while the size is 4, so the check after the loop fails.
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
      lines.push_back(TLine{SplitCsv(text.substr(start, end - start))});
      start = end + 2;
    }
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns one.
    EXPECT_EQ(start, text.size()) << "a line without CR LF";
    return lines;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const TLine& line : Lines()) names.push_back(line.Name());
    return names;
  }

  // Declared before the handler and therefore destroyed after it, so the folder outlasts its user.
  filetest::TempFolder mTemp{"metrics"};
  std::unique_ptr<TVantrelHandler> mHandler;
  // The source that was in place before SetUp. The posting test also uses it, to return to real
  // time early.
  TTimeSourceFn mPreviousTime = nullptr;
};

TEST(MetricsField, QuotesTextsAndLeavesNumbersBare) {
  const std::pair<const char*, const char*> cases[] = {
      {"12", "12"},   {"abc", "\"abc\""},      {"", "\"\""},
      {"a\"b", "\"a\"\"b\""}, {"3,5", "\"3,5\""}, {"-1", "\"-1\""},
      {"1500", "1500"}, {"7 apples", "7 apples"}, {"none", "\"none\""},
  };
  // The cases fix the rule: a text that starts with a positive number stays bare even with words
  // after it, as "7 apples" does. A comma forces quotes, as in "3,5"; a minus sign, an empty text
  // or a leading letter does too.
  for (const auto& [text, field] : cases) EXPECT_STREQ(MetricsField(text).CStr(), field) << text;
}

TEST_F(Metrics, TheBlockGrammarConsumesWhatItTakes) {
  Start();
  // One call to SetValue and the answer expected from it.
  struct TStep {
    const char* key;
    const char* value;
    bool consumed;
  };
  // "level" is 4 and "end-nothing" is x before the first block opens. Inside a block every key is
  // consumed, and any key that begins with "end-" closes it, whatever its value. The last step
  // closes "Shop" with a bare "end-".
  const TStep steps[] = {
      {"level", "4", false},                 // outside a block: a state value
      {"end-nothing", "x", false},           // "end-" outside a block is an ordinary key
      {"begin-session", "SessionData", true},
      {"add-value", "1.0", true},
      {"add-state", "level", true},
      {"end-session", "SessionData", true},
      {"begin-status", "Shop", true},
      {"add-value", "12", true},
      {"level", "9", true},                  // swallowed inside a block
      {"add-state", "level", true},
      {"add-state", "end-nothing", true},
      {"end-status", "", true},
      {"begin-status", "Shop", true},
      {"add-value", "abc", true},
      {"end-", "", true},
  };
  for (const TStep& step : steps) EXPECT_EQ(Send(step.key, step.value), step.consumed) << step.key;
  // Status blocks are written at their end, once each time; the session waits for shutdown.
  auto lines = Lines();
  // ASSERT, since the lines are indexed next. Two lines and not three: the session block is closed
  // but not yet written.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Name(), "Shop");
  // The 4 shows that "level" 9, sent inside the block, did not replace the state value.
  EXPECT_EQ(lines[0].Values(), (std::vector<std::string>{"12", "4", "x"}));
  EXPECT_EQ(lines[1].Values(), (std::vector<std::string>{"abc"}));

  // Opening the session again appends to the same block.
  Send("begin-session", "SessionData");
  Send("add-value", "more");
  Send("end-session", "SessionData");
  mHandler->Shutdown();
  lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].Name(), "SessionData");
  // One line holds both openings: 1.0 and 4 from the first, "more" from the second.
  EXPECT_EQ(lines[2].Values(), (std::vector<std::string>{"1.0", "4", "more"}));
}

TEST_F(Metrics, ALineCarriesTheDateTimeAndPlaySeconds) {
  Start();
  // The handler was made at 1000, so the clock now reads 66400 but play time is 65400 ms. The line
  // must show 65: counted from the start of the run and rounded down.
  gNow += 65400;
  Send("begin-status", "S");
  Send("end-status", "");
  // Read raw and not through Lines, so that the bare fields and the line end are matched too. Date
  // and time come from the real calendar, hence a pattern and not fixed texts.
  std::string text = ReadDisk(MetricsFile());
  // name,dd.mm.yyyy,hh:mm:ss,seconds
  EXPECT_TRUE(testing::internal::RE::FullMatch(text, "S,[0-3][0-9]\\.[01][0-9]\\.20[0-9][0-9],"
                                                     "[0-2][0-9]:[0-5][0-9]:[0-6][0-9],65\r\n"))
      << text;
}

TEST_F(Metrics, NothingIsWrittenBeforeTheFolderIsKnownAndOutputFileMovesTheLines) {
  Start(false);
  Send("begin-status", "Early");
  Send("end-status", "");
  // A name alone, with no folder, would land at the file system's root: nothing is written.
  Send("outputfile", "other.txt");
  // The file has a name now but still no folder. This block is dropped, not held back: "Late" is
  // the first line the file gets.
  Send("begin-status", "NoFolder");
  Send("end-status", "");
  Send("userdatadir", Folder().c_str());
  Send("begin-status", "Late");
  Send("end-status", "");
  // A name that leads out of the folder is not taken, and the earlier name stays in force, so
  // "Kept" is appended to other.txt.
  Send("outputfile", "../escape.txt");
  Send("begin-status", "Kept");
  Send("end-status", "");
  EXPECT_FALSE(fs::exists(MetricsFile()));
  EXPECT_FALSE(fs::exists(mTemp.Path().parent_path() / "escape.txt"));
  EXPECT_EQ(ReadDisk(mTemp.Path() / "other.txt").substr(0, 5), "Late,");
  EXPECT_NE(ReadDisk(mTemp.Path() / "other.txt").find("\r\nKept,"), std::string::npos);
}

TEST_F(Metrics, CheckpointsOfEarlierRunsAreSkippedAndLaterOnesWrittenWhenReached) {
  // The length 4 is given because the last byte is zero and would end a plain C string early. The
  // number is stored low byte first: 0x00124f80 is 1,200,000. The file must exist before Start,
  // which takes up the earlier play time.
  WriteFile(mTemp.Path() / "time.dat", std::string("\x80\x4f\x12\x00", 4));  // 1,200,000 ms = 20 minutes
  Start();
  // Fifteen minutes were passed in the earlier run. The block is still consumed to its end, but
  // its line is never written.
  EXPECT_TRUE(Send("begin-elapsed(15)", "Progress-15"));
  EXPECT_TRUE(Send("add-state", "level"));
  EXPECT_TRUE(Send("end-elapsed(15)", "Progress-15"));
  EXPECT_TRUE(Send("begin-elapsed(30)", "Progress-30"));
  EXPECT_TRUE(Send("add-state", "level"));
  EXPECT_TRUE(Send("add-timer", "SessionTime"));
  EXPECT_TRUE(Send("end-elapsed(30)", "Progress-30"));
  Send("SessionTime", "1");
  // Set after the checkpoint block was described. The line still shows 7, so states and timers are
  // read when the checkpoint is reached and not when it is declared.
  Send("level", "7");

  // 20 minutes from the file plus one millisecond less than 10 from this run: just short of the
  // 30-minute checkpoint.
  gNow += 10 * 60000 - 1;
  EXPECT_FALSE(mHandler->QueryPause());
  EXPECT_TRUE(Lines().empty());
  gNow += 1;
  // The query answers false, and the due checkpoint is written during this call, since nothing
  // else reaches the handler between the clock's last step and the reading of the file.
  EXPECT_FALSE(mHandler->QueryMuteGame());
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Name(), "Progress-30");
  EXPECT_EQ(lines[0].Seconds(), 30 * 60);
  // The timer counts this run alone, 600000 ms or 10 minutes, while the seconds field before it
  // includes the earlier 20.
  EXPECT_EQ(lines[0].Values(), (std::vector<std::string>{"7", "600000"}));
  gNow += 60000;
  Send("level", "8");
  End();
  // Past the mark by a minute and with a new level, the checkpoint is still written just once.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Progress-30", "DxInfo"}));
}

TEST_F(Metrics, ACheckpointWithoutAPositiveNumberWritesOneErrorLineAndSkipsItsBlock) {
  Start();
  // No number, no brackets, nothing after the bracket, zero, negative, and a number too large for
  // 32 bits: each counts as an incorrect time.
  for (const char* key : {"begin-elapsed(abc)", "begin-elapsed", "begin-elapsed(", "begin-elapsed(0)",
                          "begin-elapsed(-5)", "begin-elapsed(99999999999)"}) {
    EXPECT_TRUE(Send(key, "Bad"));
    EXPECT_TRUE(Send("add-value", "inside"));
    // Consumed, because the faulty key still opened a block. Otherwise the block's contents would
    // leak into the state values, which the last check of this test rules out.
    EXPECT_TRUE(Send("level", "3"));
    EXPECT_TRUE(Send("end-elapsed", "Bad"));
    auto lines = Lines();
    // Stops here on an empty list, where back() would be undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().Name(), "TVantrelHandlerError");
    EXPECT_EQ(lines.back().Values(), (std::vector<std::string>{std::string("Incorrect time value in: ") + key}));
  }
  // Six keys, six lines: the error is written once, and the end of the skipped block adds nothing.
  EXPECT_EQ(Lines().size(), 6u);
  // The quoted field as it stands in the file.
  EXPECT_NE(ReadDisk(MetricsFile()).find(",\"Incorrect time value in: begin-elapsed(abc)\"\r\n"), std::string::npos);
  EXPECT_EQ(mHandler->GetLog().GetStateValue("level"), TString());
}

TEST_F(Metrics, TimersPauseRestartAndAnswerElapsedTimeQueries) {
  Start();
  Send("Help", "1");
  gNow += 2000;
  Send("Help", "0");
  gNow += 5000;
  // The answer is padded with blanks to twelve characters. The 5000 ms that passed while the timer
  // was stopped do not count, and the default "x" is not used.
  EXPECT_STREQ(mHandler->GetValue("elapsed-time:Help", "x").CStr(), "        2000");
  Send("Help", "yes");  // resumes from 2000
  gNow += 500;
  EXPECT_STREQ(mHandler->GetValue("elapsed-time:Help", "").CStr(), "        2500");
  Send("Help", "0");

  Send("Map", "restart");
  gNow += 300;
  Send("Map", "restart");
  gNow += 100;
  Send("Map", "5");  // already running: nothing changes
  gNow += 50;
  // The second "restart" drops the first 300 ms, and "5" changes nothing, so 100 + 50 = 150.
  EXPECT_STREQ(mHandler->GetValue("elapsed-time:Map", "").CStr(), "         150");

  // "elapsed-time" keys set a stopped timer; short keys name the empty timer.
  Send("elapsed-time:Set", "1500");
  // A timer that is set stands still: the second that passes here adds nothing to 1500.
  gNow += 1000;
  EXPECT_STREQ(mHandler->GetValue("elapsed-time:Set", "").CStr(), "        1500");
  Send("elapsed-time", "-40");
  // A negative time is stored as zero.
  EXPECT_STREQ(mHandler->GetValue("elapsed-time", "").CStr(), "           0");
  // An unknown timer answers zero, not the caller's default. The next line shows that other keys
  // do return the default.
  EXPECT_STREQ(mHandler->GetValue("elapsed-time:Unknown", "").CStr(), "           0");
  EXPECT_STREQ(mHandler->GetValue("level", "kept").CStr(), "kept");

  // A timer started at time zero runs all the same.
  gNow = 0;
  // A start time of 0 must not be taken for "not running". The clock has jumped back, so the "Map"
  // timer, still running, is not read after this point.
  Send("Zero", "1");
  gNow = 40;
  EXPECT_STREQ(mHandler->GetValue("elapsed-time:Zero", "").CStr(), "          40");

  // In a block, a missing timer gives "0".
  Send("begin-status", "T");
  Send("add-timer", "Help");
  Send("add-timer", "Missing");
  Send("end-status", "");
  // In a line the time is bare digits, without the padding that GetValue adds.
  EXPECT_EQ(Lines().back().Values(), (std::vector<std::string>{"2500", "0"}));
}

TEST_F(Metrics, PlaySecondsContinueAcrossRunsThroughTheTimeFile) {
  Start();
  gNow += 90000;
  End();
  // Low byte first again: 0x00015f90 is 90,000.
  EXPECT_EQ(ReadDisk(mTemp.Path() / "time.dat"), std::string("\x90\x5f\x01\x00", 4));  // 90,000

  gNow += 777777;  // the next run's clock starts anywhere
  Start();
  gNow += 30500;
  Send("begin-status", "S");
  Send("end-status", "");
  // 90,000 ms from the file and 30,500 from this run make 120,500, shown as 120. The jump between
  // the runs counts for neither.
  EXPECT_EQ(Lines().back().Seconds(), 120);
  End();
  EXPECT_EQ(ReadDisk(mTemp.Path() / "time.dat"), std::string("\xb4\xd6\x01\x00", 4));  // 120,500

  // A time file cut short counts as no earlier play.
  WriteFile(mTemp.Path() / "time.dat", "\x01\x02");
  Start();
  Send("begin-status", "S");
  Send("end-status", "");
  EXPECT_EQ(Lines().back().Seconds(), 0);
}

// A report with gaps: no sound section, few fields, and a second display device whose card name
// must not take the first one's place.
const char kReportWithoutSound[] =
    "<DxDiag><SystemInformation><MachineName>desk-7</MachineName><OperatingSystem>Debian 12</OperatingSystem>"
    "<Language>de_DE.UTF-8</Language><Processor>Cpu X (4 CPUs)</Processor><Memory>8192MB RAM</Memory>"
    "</SystemInformation><DisplayDevices><DisplayDevice><CardName>llvmpipe</CardName>"
    "<CurrentMode>1024 x 768 (32 bit) (60Hz)</CurrentMode><DriverVersion>Mesa 4.5</DriverVersion>"
    "</DisplayDevice><DisplayDevice><CardName>second</CardName></DisplayDevice></DisplayDevices></DxDiag>";

TEST_F(Metrics, TheHardwareReportReadsTheFileInItsOrderWithNoneForWhatIsMissing) {
  WriteFile(mTemp.Path() / "dxdiag.xml", kReportWithoutSound);
  InitFileSystem();
  Start();
  End();
  auto lines = Lines();
  ASSERT_EQ(Names(), (std::vector<std::string>{"DxInfo", "DxDiagNames", "DxDiag"}));
  EXPECT_EQ(lines[0].Values(), (std::vector<std::string>{"DirectX 9 lib not found or couldn't load"}));
  // Names just the fields found, in reading order. "Processor" appears twice because it fills two
  // places, 4 and 7, of the "DxDiag" line.
  EXPECT_EQ(lines[1].Values(), (std::vector<std::string>{"OperatingSystem", "Language", "Processor", "Memory",
                                                         "Processor", "CardName", "CurrentMode", "DriverVersion"}));
  std::vector<std::string> texts = lines[2].Values();
  // The count stays at 30 whatever is missing, with "none" as filler, so a value can be found by
  // its position.
  ASSERT_EQ(texts.size(), 30u);
  const std::string none = "none";
  // The machine name is never sent.
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 8),
            (std::vector<std::string>{none, "Debian 12", "de_DE.UTF-8", none, "Cpu X (4 CPUs)", "8192MB RAM", none,
                                      "Cpu X (4 CPUs)"}));
  EXPECT_EQ(texts[8], "llvmpipe");
  EXPECT_EQ(texts[14], "1024 x 768 (32 bit) (60Hz)");
  EXPECT_EQ(texts[16], "Mesa 4.5");
  // The last six places, 24 to 29, belong to the sound device.
  EXPECT_EQ(std::vector<std::string>(texts.end() - 6, texts.end()), std::vector<std::string>(6, none));
  EXPECT_EQ(ReadDisk(MetricsFile()).find("desk-7"), std::string::npos);
}

// The ampersand and the two-byte UTF-8 character have to survive being written to XML and read
// back. Returning true means that the device is known.
bool FakeDisplay(THardwareSection& section) {
  section.emplace_back("CardName", "Card & Co \xc3\xa9");
  return true;
}
bool NoDevice(THardwareSection&) { return false; }
bool FakeSound(THardwareSection& section) {
  section.emplace_back("Description", "Speakers");
  section.emplace_back("DriverProvider", "pulseaudio");
  return true;
}

TEST_F(Metrics, AMissingHardwareFileIsWrittenFromTheSourcesOnlyWhenTheDisplayIsKnown) {
  // Sound alone is not enough: with no display, neither the hardware file nor its two lines are
  // written.
  SetHardwareSources(&NoDevice, &FakeSound);
  Start();
  End();
  EXPECT_FALSE(fs::exists(mTemp.Path() / "dxdiag.xml"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"DxInfo"}));

  // Lines are appended from run to run, so the old file has to go before the next run's lines are
  // counted.
  fs::remove(MetricsFile());
  SetHardwareSources(&FakeDisplay, &FakeSound);
  Start();
  End();
  ASSERT_TRUE(fs::exists(mTemp.Path() / "dxdiag.xml"));
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  std::vector<std::string> texts = lines[2].Values();
  ASSERT_EQ(texts.size(), 30u);
  EXPECT_EQ(texts[0], "none");
  EXPECT_EQ(texts[8], "Card & Co \xc3\xa9");
  EXPECT_EQ(texts[24], "Speakers");
  EXPECT_EQ(texts[28], "pulseaudio");
  // The system section comes from this machine: a processor count at least.
  EXPECT_NE(texts[4].find("CPU"), std::string::npos) << texts[4];

  // Kept for later runs: another source does not replace it.
  SetHardwareSources(&NoDevice, nullptr);
  fs::remove(MetricsFile());
  Start();
  End();
  // The display source now gives nothing, so this name can only come from the file of the run
  // before. at() throws if a line or value is missing.
  EXPECT_EQ(Lines().at(2).Values().at(8), "Card & Co \xc3\xa9");
}

TEST(HardwareFacts, KernelAndDistributionTextsBecomeReportTexts) {
  const std::string cpuInfo =
      "processor\t: 0\nvendor_id\t: Some\nmodel name\t: Fast Chip 3000\n\nprocessor\t: 1\nmodel name\t: Fast Chip 3000\n";
  // The count comes from the "processor" lines and the name from "model name". Without a name just
  // the count is left, and one processor is written "CPU".
  EXPECT_STREQ(ProcessorFromCpuInfo(cpuInfo).CStr(), "Fast Chip 3000 (2 CPUs)");
  EXPECT_STREQ(ProcessorFromCpuInfo("processor : 0\n").CStr(), "(1 CPU)");
  EXPECT_STREQ(ProcessorFromCpuInfo("").CStr(), "");
  const std::string memInfo = "MemTotal:       16384000 kB\nMemFree: 1 kB\nSwapTotal:  2097152 kB\nSwapFree: 1048576 kB\n";
  // kB divided by 1024: 16384000 gives 16000. For the page file, 2048 MB in total less 1024 free
  // leaves 1024 used.
  EXPECT_STREQ(MemoryFromMemInfo(memInfo).CStr(), "16000MB RAM");
  EXPECT_STREQ(PageFileFromMemInfo(memInfo).CStr(), "1024MB used, 1024MB available");
  // More free than in total would make the used part negative, so the text is empty.
  EXPECT_STREQ(PageFileFromMemInfo("SwapTotal: 1 kB\nSwapFree: 5 kB\n").CStr(), "");
  EXPECT_STREQ(MemoryFromMemInfo("MemTotal: lots\n").CStr(), "");
  // PRETTY_NAME wins over NAME although it comes later in the text. NAME, quoted or not, serves
  // when it is alone.
  EXPECT_STREQ(SystemFromOsRelease("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Linux", "6.1")
                   .CStr(),
               "Debian GNU/Linux 12 (bookworm), Linux 6.1");
  EXPECT_STREQ(SystemFromOsRelease("NAME=Alpine\n", "Linux", "").CStr(), "Alpine, Linux");
  EXPECT_STREQ(SystemFromOsRelease("", "", "").CStr(), "");
}

// One POST on 127.0.0.1: the request is kept, "ok" answered.
class TOnePostServer {
 public:
  // The order matters: bind with port 0 lets the system choose a port, getsockname then tells
  // which, and listen comes before the constructor returns, so a client can connect at once even
  // if the thread has not yet run.
  TOnePostServer() {
    mSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &size);
    mPort = ntohs(address.sin_port);
    listen(mSocket, 1);
    mThread = std::thread([this] { Serve(); });
  }
  // The thread may still be waiting on the listening socket, so it is joined before the socket is
  // closed.
  ~TOnePostServer() {
    Join();
    close(mSocket);
  }
  void Join() {
    // Joining twice would throw; the check lets the destructor follow a test's own Join.
    if (mThread.joinable()) mThread.join();
  }
  int Port() const { return mPort; }
  // Valid after Join.
  const std::string& Request() const { return mRequest; }

 private:
  void Serve() {
    pollfd waiting{mSocket, POLLIN, 0};
    // Gives up after five seconds, so a client that does not connect leaves an empty request and
    // not a test that hangs.
    if (poll(&waiting, 1, 5000) <= 0) return;
    int client = accept(mSocket, nullptr, nullptr);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char chunk[2048];
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd readable{client, POLLIN, 0};
      // Waits in steps of 50 ms so that the deadline is looked at again even when the client sends
      // nothing.
      if (poll(&readable, 1, 50) <= 0) continue;
      ssize_t n = recv(client, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      mRequest.append(chunk, static_cast<size_t>(n));
      // The body may come in several pieces, so reading goes on until the announced length is
      // there. With the blank line found at 100 and a length of 20, that is 100 + 4 + 20 = 124
      // bytes. The length is read only once the head is complete, so its digits cannot be cut
      // short.
      size_t head = mRequest.find("\r\n\r\n");
      size_t length = mRequest.find("Content-Length: ");
      if (head != std::string::npos && length != std::string::npos &&
          mRequest.size() >= head + 4 + std::stoul(mRequest.substr(length + 16)))
        break;
    }
    const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    // One less than sizeof leaves out the closing zero. MSG_NOSIGNAL turns a connection already
    // closed by the client into an error code, where SIGPIPE would end the whole test program.
    send(client, answer, sizeof answer - 1, MSG_NOSIGNAL);
    close(client);
  }

  int mSocket = -1;
  int mPort = 0;
  std::thread mThread;
  std::string mRequest;
};

// Takes the first place where name= stands, cuts at the next & and turns each %XX into its byte:
// a%2Cb becomes a,b. The result "<missing>" tells an absent field from an empty one. A plus sign
// is left as it is.
std::string FormValue(const std::string& body, const std::string& name) {
  size_t at = body.find(name + "=");
  if (at == std::string::npos) return "<missing>";
  std::string encoded = body.substr(at + name.size() + 1);
  encoded = encoded.substr(0, encoded.find('&'));
  std::string value;
  for (size_t i = 0; i < encoded.size(); ++i) {
    // Needs two more characters; a percent sign too near the end is copied as it stands.
    if (encoded[i] == '%' && i + 2 < encoded.size()) {
      value += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      value += encoded[i];
    }
  }
  return value;
}

TEST_F(Metrics, PostedMetricsReachALoopbackEndpointAndTheFileIsThenDeleted) {
  // Returns to real time: the fake clock moves only when a test moves it, so a wait measured on it
  // would not end.
  SetPlatformTimeSource(mPreviousTime);
  // Kept to be put back at the end of the test, since the factories are global.
  TPlatformFactories factories = GetPlatformFactories();
  TPlatformFactories withHttp = factories;
  withHttp.httpClient = &CreateSimpleHttp;
  SetPlatformFactories(withHttp);
  TOnePostServer server;
  SetConfig("postmetrics", "1");
  SetConfig("site", TString::Format("http://127.0.0.1:%d", server.Port()));
  SetConfig("qvgamehandle", "game");

  std::unique_ptr<TGameStateHandler> handler(TPostMetricsHandler::Create());
  handler->SetValue("userdatadir", Folder().c_str());
  handler->SetValue("begin-session", "SessionData");
  handler->SetValue("add-value", "1.0.3");
  handler->SetValue("end-session", "SessionData");
  handler->Shutdown();
  handler.reset();
  // Read now, because posting deletes the file and the request is compared with this text.
  std::string written = ReadDisk(MetricsFile());
  ASSERT_EQ(written.substr(0, 12), "SessionData,");

  InitFileSystem();
  PostExitStats();
  EXPECT_FALSE(fs::exists(MetricsFile()));
  // The server's thread fills the request, so it must have ended before the request is read.
  server.Join();
  EXPECT_EQ(server.Request().substr(0, 32), "POST /servlet/exitStats HTTP/1.1");
  std::string body = server.Request().substr(server.Request().find("\r\n\r\n") + 4);
  EXPECT_EQ(FormValue(body, "game_data"), written);
  EXPECT_EQ(FormValue(body, "game"), "game");
  SetPlatformFactories(factories);
  ClearConfig();
  // A worker may still be finishing after the reply. It gets up to five seconds, so that none is
  // left running into the next test.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (SimpleHttpLiveWorkers() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(SimpleHttpLiveWorkers(), 0);
}

}  // namespace

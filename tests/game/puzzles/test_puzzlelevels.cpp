// ctest-labels: unit puzzle
// The level-to-puzzle table and the level scripts that read it, the game's window types and the
// tests' stand-ins, the shared intro (each kind of puzzle's own title and instruction) and pause
// screens, the road from the map to a puzzle, and the filter of the script layer's error lines that
// these tests read the log with.
#include <map>
#include <set>

#include "core/platform/log.h"
#include "core/script/script.h"
#include "core/ui/button.h"
#include "game/app/windowtypes.h"
#include "game/screens/metamap.h"
#include "tests/game/puzzles/puzzle_fixture.h"
#include "tests/game/puzzles/standin.h"

namespace {

struct Row {
  std::string klass, style, family;
};

// The lines of the log in any form the script layer (src/core/script) writes a failure in: the
// error handler's "Lua error", DoLuaString's and CallGlobal's "Lua Error ... when", a coroutine's
// "lua_resume error" at its first pass and "lua_resume ERROR" at a later one, "Failed to run
// script", TScript's refusals (CallGlobal, RunFunction), PopBool's misuse, a window style's loop;
// and any line that speaks of a yield.
std::string ScriptErrors(const TLogCapture& log) {
  static const char* const kForms[] = {"Lua error",      "Lua Error",    "lua_resume error",
                                       "lua_resume ERROR", "Failed to run script", "TScript::",
                                       "PopBool used", "Window style:", "yield"};
  std::string errors;
  for (const std::string& line : log.Lines()) {
    for (const char* form : kForms) {
      if (line.find(form) != std::string::npos) {
        errors += line + "\n";
        break;
      }
    }
  }
  return errors;
}

// The 29 puzzle classes: the family that builds each and the kind of puzzle it is (the classes of
// one kind play alike).
struct ClassOf {
  std::string family, kind;
};
const std::map<std::string, ClassOf> kClasses = {
    {"TMemGame_1", {"memory", "memory"}},
    {"TMemGame_2", {"memory", "memory"}},
    {"TSwapJigSaw_1", {"swap", "swap pieces"}},
    {"TSwapJigSaw_2", {"swap", "swap pieces"}},
    {"TSwapJigSaw_3", {"swap", "swap pieces"}},
    {"TSwapOrder_1", {"swap", "order"}},
    {"TSwapOrder_2", {"swap", "order"}},
    {"TSwapOrder_3", {"swap", "order"}},
    {"TPasswordCracker_1", {"codes", "code"}},
    {"TPasswordCracker_2", {"codes", "code"}},
    {"TPasswordCracker_3", {"codes", "code"}},
    {"TPasswordCracker_4", {"swap", "order code"}},
    {"TPasswordCracker_5", {"codes", "chairs"}},
    {"TPictureShot_1", {"photoshot", "photo"}},
    {"TPictureShot_2", {"photoshot", "photo"}},
    {"TPictureShot_3", {"photoshot", "photo"}},
    {"TPictureShot_4", {"photoshot", "photo"}},
    {"TPictureShot_5", {"photoshot", "photo"}},
    {"TSpotDif_1", {"spotjigsaw", "spot"}},
    {"TSpotDif_2", {"spotjigsaw", "spot"}},
    {"TSpotDif_3", {"spotjigsaw", "spot"}},
    {"TJigSaw_1", {"spotjigsaw", "jigsaw"}},
    {"TJigSaw_2", {"spotjigsaw", "jigsaw"}},
    {"TGuessWho_1", {"guesswho", "guess who"}},
    {"TGuessWho_2", {"guesswho", "guess who"}},
    {"TSwapFaces_1", {"guesswho", "faces"}},
    {"TSwapFaces_2", {"guesswho", "faces"}},
    {"TAdventure_1", {"adventure", "adventure"}},
    {"TAdventure_2", {"adventure", "adventure"}},
};

class Levels : public puzzletest::PuzzleTest {
 protected:
  // Level 7's or 17's class made a stand-in again, its family's script building it bare.
  void StandIn(int level) {
    if (level == 7) {
      mManager->AddWindowType("TGuessWho_1", [] { return NotBuiltPuzzle<"TGuessWho_1">(); });
      AddFile("scripts/puzzles/guesswho.lua", "PuzzleFamilies.guesswho = function(row) return PuzzleWindow(row, {}) end");
    } else {
      mManager->AddWindowType("TAdventure_2", [] { return NotBuiltPuzzle<"TAdventure_2">(); });
      AddFile("scripts/puzzles/adventure.lua", "PuzzleFamilies.adventure = function(row) return PuzzleWindow(row, {}) end");
    }
  }

  // The text a label window shows: its label ("#" and the text, or a key of the string table).
  std::string Shown(const char* name) {
    std::string label = LabelOf(name);
    if (label == "<none>" || label.rfind('#', 0) == 0) return label == "<none>" ? label : label.substr(1);
    return mPlatform->GetStringTable()->GetString(TString(label.c_str())).CStr();
  }

  std::vector<Row> ReadTable() {
    UseScript("scripts/puzzlelevels.lua");
    Run("ReadFile('scripts/puzzlelevels.lua') gRows = table.getn(PuzzleLevels)");
    std::vector<Row> rows;
    int n = std::stoi(Global("gRows"));
    for (int i = 1; i <= n; ++i) {
      Run("local r = PuzzleLevels[" + std::to_string(i) + "] gC, gS, gF = r.class, r.style, r.family");
      rows.push_back({Global("gC"), Global("gS"), Global("gF")});
    }
    return rows;
  }
};

TEST_F(Levels, FortyRowsPlayEveryClassWithTheFixedLevelsAndNoClassTwiceInARow) {
  std::vector<Row> rows = ReadTable();
  ASSERT_EQ(rows.size(), 40u);
  std::map<std::string, std::string> firstStyle;
  int reused = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    int level = static_cast<int>(i) + 1;
    auto known = kClasses.find(r.klass);
    ASSERT_NE(known, kClasses.end()) << level << " " << r.klass;
    EXPECT_EQ(r.family, known->second.family) << level;
    EXPECT_FALSE(r.style.empty()) << level;
    if (i > 0) {
      EXPECT_NE(r.klass, rows[i - 1].klass) << level;
    }
    auto seen = firstStyle.find(r.klass);
    if (seen == firstStyle.end()) {
      firstStyle[r.klass] = r.style;
    } else {
      ++reused;
      EXPECT_NE(r.style, seen->second) << level << ": a class comes back in another style";
    }
  }
  EXPECT_EQ(firstStyle.size(), kClasses.size());
  EXPECT_EQ(reused, 11);
  EXPECT_EQ(rows[5].klass, "TAdventure_1");         // the kitchen
  EXPECT_EQ(rows[16].klass, "TAdventure_2");        // the box and the hamster
  EXPECT_EQ(rows[29].klass, "TPasswordCracker_4");  // the swap-order code
  // The harder variants come later: each family's variant N first appears after its variant N - 1.
  std::map<std::string, int> firstLevel;
  for (size_t i = 0; i < rows.size(); ++i) firstLevel.emplace(rows[i].klass, static_cast<int>(i) + 1);
  for (const auto& [klass, level] : firstLevel) {
    std::string base = klass.substr(0, klass.size() - 1);
    char n = klass.back();
    if (n > '1') {
      EXPECT_LT(firstLevel[base + char(n - 1)], level) << klass;
    }
  }
}

TEST_F(Levels, EveryGameWindowTypeIsRegisteredAndANotBuiltOneLogsOnce) {
  const auto& types = GameWindowTypes();
  EXPECT_EQ(types.size(), 61u);
  std::set<std::string> names;
  for (const auto& t : types) names.insert(t.name);
  EXPECT_EQ(names.size(), 61u);
  for (const auto& [klass, of] : kClasses) {
    EXPECT_EQ(names.count(klass), 1u) << klass;
  }
  for (const char* name : {"PuzzleHintButton", "PuzzlePauseButton", "FinalFx_1", "MemPuzzleCard", "SwapImageButton",
                           "EndPuzzlePop", "SubmitWindow", "SceneViewerWindow", "PuzzleNotBuilt", "TextEdit"})
    EXPECT_EQ(names.count(name), 1u) << name;
  EXPECT_EQ(std::string(types.back().name), "TextEdit");  // last: the game's edit wins
  TLogCapture log;
  for (int i = 0; i < 2; ++i) {
    TWindow* window = NotBuiltWindow<"TExampleWindow">();
    ASSERT_NE(window, nullptr);
    delete window;
    TWindow* puzzle = NotBuiltPuzzle<"TExamplePuzzle">();
    EXPECT_NE(dynamic_cast<TPuzzle*>(puzzle), nullptr);
    delete puzzle;
  }
  int lines = 0;
  for (const std::string& line : log.Lines()) lines += line.find("not built yet") != std::string::npos;
  EXPECT_EQ(lines, 2);
  EXPECT_TRUE(log.Contains("TExampleWindow: not built yet"));
  EXPECT_TRUE(log.Contains("TExamplePuzzle: not built yet"));
}

TEST_F(Levels, EachLevelScriptOpensItsRowsClassAndAStandInGoesStraightToTheEndPopUp) {
  std::vector<Row> rows = ReadTable();
  // Every family is built: each of these levels gets its class back as a stand-in, built bare by
  // its family's script.
  for (int level : {7, 17}) {
    StandIn(level);
    OpenLevel(level);
    TPuzzle* puzzle = Puzzle();
    ASSERT_NE(puzzle, nullptr) << level;
    EXPECT_EQ(puzzle->GetClassName(), TString(rows[level - 1].klass.c_str())) << level;
    EXPECT_NE(Find("hintbutton"), nullptr);
    EXPECT_NE(Find("pausebutton"), nullptr);
    EXPECT_NE(Find("Puzzle_FX"), nullptr);
    EXPECT_EQ(Find("comingsoon"), nullptr);  // the family built it
    EXPECT_EQ(State("puzzle"), "true");
    int ends = EndPopups();
    Tick(64);
    EXPECT_EQ(EndPopups(), ends + 1) << level;
    EXPECT_EQ(Intros(), 0);
    EXPECT_EQ(State("puzzle"), "false");
    Tick(500);
    EXPECT_EQ(EndPopups(), ends + 1) << level;
    ClosePuzzle();
  }
}

TEST_F(Levels, UnderTheFrameTestSwitchAStandInWaitsForAClickAfterTheIntro) {
  SetConfig("puzzletest", "2");
  StandIn(7);
  OpenLevel(7);
  Tick(16);
  EXPECT_EQ(Intros(), 1);
  Click(500, 300);  // still locked behind the intro
  Run("PopModal('puzzleIntro')");
  Tick(160);
  Click(500, 300);
  EXPECT_FALSE(Puzzle()->IsVictory());
  Run("SetPuzzleUIlock(false)");
  Click(500, 700);  // the bottom bar is not the puzzle
  EXPECT_FALSE(Puzzle()->IsVictory());
  Click(500, 300);
  EXPECT_TRUE(Puzzle()->IsVictory());
  Tick(3200);
  EXPECT_EQ(EndPopups(), 0);
  Tick(64);
  EXPECT_EQ(EndPopups(), 1);
}

TEST_F(Levels, AFamilyScriptBuildsItsLevelsPuzzleWindow) {
  AddFile("scripts/puzzles/memory.lua",
          "PuzzleFamilies.memory = function(row, level)\n"
          "  gBuilt = row.style .. ' ' .. level\n"
          "  return PuzzleWindow(row, { Window { name = 'card1', x = 10, y = 10, w = 50, h = 50 } })\n"
          "end\n");
  OpenLevel(11);
  EXPECT_EQ(Global("gBuilt"), "memory_photos 11");
  ASSERT_NE(Puzzle(), nullptr);
  EXPECT_NE(Puzzle()->FindChild("card1", -1), nullptr);
  EXPECT_EQ(Find("comingsoon"), nullptr);
}

TEST_F(Levels, TheIntroHandsThePuzzleItsInput) {
  UseScript("scripts/puzzle_intro.lua");
  mManager->AddWindowType("TPlainPuzzle", [] { return static_cast<TWindow*>(new TPuzzle()); });
  AddFile("scripts/puzzles/memory.lua",
          "PuzzleFamilies.memory = function(row) row.class = 'TPlainPuzzle' return PuzzleWindow(row, {}) end");
  OpenLevel(1);
  Tick(16);
  ASSERT_NE(Find("start"), nullptr);
  EXPECT_TRUE(Puzzle()->IsUILocked());
  dynamic_cast<TButton*>(Find("start"))->Press();
  Tick(16);
  EXPECT_FALSE(Puzzle()->IsUILocked());
  EXPECT_EQ(Find("start"), nullptr);
  EXPECT_TRUE(Find("pausebutton")->HasFlag(kWindowShown));
  Run("SetPuzzleUIlock(true)");
  EXPECT_FALSE(Find("pausebutton")->HasFlag(kWindowShown));
}

// The intro and the bottom bar of every level, with the real string table: the classes that play
// alike show one title and one instruction, and no two kinds of puzzle share either (the spot the
// difference and the jigsaw, the guess-who and the face building, the codes and the chairs' seating
// are different puzzles).
TEST_F(Levels, EachKindOfPuzzleHasItsOwnTitleAndInstruction) {
  UseScript("scripts/puzzle_intro.lua");
  std::string strings = shelltest::SourceText("assets/strings.xml");
  mPlatform->GetStringTable()->AddRows(strings.data(), strings.size());
  mManager->AddWindowType("TPlainPuzzle", [] { return static_cast<TWindow*>(new TPuzzle()); });
  for (const char* family : {"memory", "spotjigsaw", "swap", "codes", "photoshot", "adventure", "guesswho"})
    AddFile(std::string("scripts/puzzles/") + family + ".lua",
            std::string("PuzzleFamilies.") + family +
                " = function(row) return PuzzleWindow({ class = 'TPlainPuzzle', style = row.style }, {}) end");
  std::vector<Row> rows = ReadTable();
  std::map<std::string, std::pair<std::string, std::string>> words;  // kind: title, instruction
  for (int level = 1; level <= 40; ++level) {
    const std::string& kind = kClasses.at(rows[level - 1].klass).kind;
    OpenLevel(level);
    Tick(16);
    std::string title = Shown("family"), text = Shown("text");
    for (const std::string& shown : {title, text}) {
      EXPECT_TRUE(shown != "<none>" && shown != "#####" && shown.size() > 4) << level << ": \"" << shown << "\"";
    }
    auto [known, fresh] = words.emplace(kind, std::make_pair(title, text));
    if (!fresh) {
      EXPECT_EQ(known->second.first, title) << level << " plays a " << kind;
      EXPECT_EQ(known->second.second, text) << level << " plays a " << kind;
    }
    auto* start = dynamic_cast<TButton*>(Find("start"));
    ASSERT_NE(start, nullptr) << level;
    start->Press();
    Tick(16);
    EXPECT_EQ(Shown("puzzlename"), title) << level;
    ClosePuzzle();
  }
  ASSERT_EQ(words.size(), 12u);
  for (auto a = words.begin(); a != words.end(); ++a) {
    for (auto b = std::next(a); b != words.end(); ++b) {
      EXPECT_NE(a->second.first, b->second.first) << a->first << " and " << b->first << " share their title";
      EXPECT_NE(a->second.second, b->second.second) << a->first << " and " << b->first << " share their instruction";
    }
  }
}

TEST_F(Levels, ThePauseScreenServesThePuzzleAndTheSceneViewer) {
  UseScript("scripts/screenkit.lua");
  UseScript("scripts/pause.lua");
  AddFile("scripts/loadtomodal.lua", "gLeft = 'relay'");
  mManager->AddWindowType("TPlainPuzzle", [] { return static_cast<TWindow*>(new TPuzzle()); });
  OpenPuzzle("TPlainPuzzle { name = 'puzzle', w = 1024, h = 640 }");
  PassIntro();
  Key(27);
  Tick(16);
  ASSERT_NE(Find("continue"), nullptr);
  EXPECT_EQ(State("pause"), "1");
  dynamic_cast<TButton*>(Find("continue"))->Press();
  Tick(16);
  EXPECT_EQ(State("pause"), "0");
  EXPECT_EQ(Find("continue"), nullptr);
  EXPECT_NE(Puzzle(), nullptr);

  Run("SendPuzzleGameMessage('dopause')");
  Tick(16);
  ASSERT_NE(Find("map"), nullptr);
  dynamic_cast<TButton*>(Find("map"))->Press();
  EXPECT_EQ(State("pause"), "0");
  EXPECT_EQ(State("EndState"), "2");
  EXPECT_EQ(Global("gLeft"), "relay");
  Tick(16);

  // Over a scene: the viewer's "SendGameMessage" gets the word.
  Run("function SendGameMessage(m) gViewerGot = m end");
  Navigate("DoModal('scripts/pause.lua')");
  ASSERT_NE(Find("restart"), nullptr);
  dynamic_cast<TButton*>(Find("restart"))->Press();
  EXPECT_EQ(Global("gViewerGot"), "restart level");
}

TEST_F(Levels, WithTheTestSwitchTheMapOpensTheChosenLevelsPuzzle) {
  for (const char* script : {"scripts/screenkit.lua", "scripts/puzzlekit.lua", "scripts/puzzlelevels.lua",
                             "scripts/puzzle_3.lua"})
    UseScript(script);
  AddFile("scripts/ingameload.lua", "gLeft = 'loader'");
  AddFile("scripts/puzzles/swap.lua", "PuzzleFamilies.swap = function(row) return PuzzleWindow(row, {}) end");
  mSettings->SetLevelStatus(3, "available");
  SetGameState("level", "3");
  OpenScreen("MetamapWindow { name = 'map', w = 1024, h = 768 }");
  Run("SendLevelScreenMessage('loadcurrentlevel')");
  EXPECT_EQ(Global("gLeft"), "loader");  // without the switch: the level's loading screen
  Run("DoPopModal('screen')");
  Tick(16);

  SetConfig("puzzletest", "1");
  OpenScreen("MetamapWindow { name = 'map', w = 1024, h = 768 }");
  Run("SendLevelScreenMessage('loadcurrentlevel')");
  EXPECT_EQ(mSettings->GetLevelStatus(3), "playing");
  ASSERT_NE(Puzzle(), nullptr);
  EXPECT_EQ(Puzzle()->GetClassName(), TString("TSwapJigSaw_1"));
}

TEST_F(Levels, EachFamilysPuzzlePausesAtAnyMomentOfItsStartWithoutAScriptError) {
  // The real frame, intro and pause screen; levels 1 to 7 play the seven families.
  for (const char* script : {"scripts/puzzle_intro.lua", "scripts/pause.lua", "scripts/puzzles/swapboards.lua",
                             "scripts/puzzles/spotjigsaw_levels.lua"})
    UseScript(script);
  for (const char* family : {"memory", "spotjigsaw", "swap", "codes", "photoshot", "adventure", "guesswho"})
    UseScript(std::string("scripts/puzzles/") + family + ".lua");
  auto pressContinue = [this]() {
    auto* resume = dynamic_cast<TButton*>(Find("continue"));
    ASSERT_NE(resume, nullptr);
    resume->Press();
    Tick(TPuzzle::kTickMs);
    EXPECT_EQ(State("pause"), "0");
  };
  for (int level = 1; level <= 7; ++level) {
    TLogCapture log;
    OpenLevel(level);
    ASSERT_NE(Puzzle(), nullptr) << level;
    Tick(TPuzzle::kTickMs);
    ASSERT_NE(Find("start"), nullptr) << level;
    dynamic_cast<TButton*>(Find("start"))->Press();
    // Paused as the puzzle starts and through its first seconds, each way the game pauses: the
    // pause button, Escape, the game losing the focus.
    for (int ms : {0, 500, 1000, 2000, 3000}) {
      Tick(ms + TPuzzle::kTickMs);
      for (const char* way : {"button", "escape", "focus"}) {
        if (way == std::string("button")) {
          TWindow* pause = Find("pausebutton");
          ASSERT_NE(pause, nullptr);
          TRect r = pause->GetScreenRect();
          Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        } else if (way == std::string("escape")) {
          Key(27);
        } else {
          TPlatformImpl::SetForceForeground(false);
        }
        Tick(TPuzzle::kTickMs);
        TPlatformImpl::SetForceForeground(true);
        EXPECT_EQ(State("pause"), "1") << level << ", " << way << " at " << ms << " ms";
        pressContinue();
      }
    }
    EXPECT_EQ(ScriptErrors(log), "") << level;
    ClosePuzzle();
  }
}

TEST_F(Levels, TheScriptErrorFilterCatchesEachFailureTheScriptLayerLogs) {
  // Each failure provoked on a script of its own: every line it logs is caught, the first in the
  // form named; a clean run logs nothing.
  AddFile("scripts/failing.lua", "error('planted in a file')");
  const struct {
    const char* what;
    void (*provoke)(TScript&);
    const char* form;
  } cases[] = {
      {"a parse error", [](TScript& s) { s.DoLuaString("x = = 1"); }, "DoLuaString Lua Error: "},
      {"a run-time error", [](TScript& s) { s.DoLuaString("error('planted')"); }, "Lua error: "},
      {"a coroutine failing at its first pass",
       [](TScript& s) { s.DoLuaString("return function() error('planted') end"); }, "lua_resume error: "},
      {"a coroutine failing after a wait",
       [](TScript& s) {
         s.DoLuaString("Wait = coroutine.yield");  // (a message naming its text names no yield)
         s.DoLuaString("return function() Wait() error('planted') end");
         s.Animate();
       },
       "lua_resume ERROR: "},
      {"a call of no function", [](TScript& s) { s.CallGlobal("NoSuchFunction"); },
       "TScript::CallGlobal: NoSuchFunction is not a function"},
      {"a script file failing", [](TScript& s) { s.RunScript("scripts/failing.lua"); }, "Lua error: "},
  };
  for (const auto& c : cases) {
    TLogCapture log;
    TScript script;
    c.provoke(script);
    std::string all;
    for (const std::string& line : log.Lines()) all += line + "\n";
    EXPECT_EQ(all.rfind(c.form, 0), 0u) << c.what << ": " << all;
    EXPECT_EQ(ScriptErrors(log), all) << c.what;
  }
  TLogCapture log;
  TScript script;
  script.DoLuaString("x = 1");
  script.DoLuaString("return function() coroutine.yield() x = 2 end");
  script.Animate();
  EXPECT_TRUE(log.Lines().empty()) << ScriptErrors(log);
}

}  // namespace

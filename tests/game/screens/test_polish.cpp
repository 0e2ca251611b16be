// ctest-labels: unit polish
// The front-end screens laid out as a player sees them, computed from the screen scripts on the
// real window system and the layout data the content build writes beside its pictures: level
// badges clear of each other, of the map's scenery and of the map's own windows, evenly spaced
// along the road; the menu's buttons clear of its people; the cards centred on the screen, their
// controls inside them and the questions centred on them; the name field keeping the keyboard.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform/stringtable.h"
#include "core/ui/windowmanager.h"
#include "game/app/gamemain.h"
#include "tests/game/screens/screen_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Box {
  std::string kind, name;
  int x = 0, y = 0, w = 0, h = 0;
};

bool Overlap(const TRect& a, const TRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TRect RectOf(const Box& b) { return TRect(b.x, b.y, b.x + b.w, b.y + b.h); }

std::string Describe(const TRect& r) {
  std::ostringstream out;
  out << "(" << r.left << ", " << r.top << ") - (" << r.right << ", " << r.bottom << ")";
  return out.str();
}

const fs::path kAssets = fs::path(std::getenv("LF_BINARY_DIR")) / "assets";

// "kind name x y w h" rows of a layout file the content build writes ("scenery x y w h" rows have
// no name).
std::vector<Box> ReadLayout(const std::string& name) {
  std::ifstream in(kAssets / name);
  std::vector<Box> boxes;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    Box b;
    row >> b.kind;
    if (b.kind != "scenery") row >> b.name;
    row >> b.x >> b.y >> b.w >> b.h;
    if (row) boxes.push_back(b);
  }
  return boxes;
}

Box Row(const std::vector<Box>& boxes, const std::string& name) {
  for (const Box& b : boxes)
    if (b.name == name) return b;
  ADD_FAILURE() << "no layout row named " << name;
  return Box();
}

class Polish : public shelltest::LiveScreenTest {
 protected:
  void SetUp() override {
    LiveScreenTest::SetUp();
    for (const char* script : {"screenkit", "levelscreen", "mapspots", "loadtomodal", "mainmenu", "chooseplayer",
                               "newplayer", "yesno"}) {
      std::string path = std::string("scripts/") + script + ".lua";
      AddFile(path, shelltest::SourceText("assets/" + path));
    }
    std::string strings = shelltest::SourceText("assets/strings.xml");
    mPlatform->GetStringTable()->AddRows(strings.data(), strings.size());
    // The pictures whose sizes make the windows' sizes.
    for (const char* folder : {"metamap", "skins", "buttons", "backgrounds", "sceneui"}) {
      for (const auto& entry : fs::recursive_directory_iterator(kAssets / folder)) {
        if (entry.path().extension() != ".png") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        AddFile(fs::relative(entry.path(), kAssets).string(), TBytes(bytes.begin(), bytes.end()));
      }
    }
  }
  void Open(const std::string& script) {
    Run("return function() DoModal('" + script + "') end");
    Tick(16);
  }
  TRect ScreenRect(const char* name) {
    TWindow* w = Find(name);
    EXPECT_NE(w, nullptr) << name;
    return w ? w->GetScreenRect() : TRect();
  }
  // What a picture window shows of its panel: the panel pictures keep an 8 pixel shadow margin
  // around the drawn panel (6 left, 4 top, 10 right, 12 below).
  TRect PanelRect(const char* name) {
    TRect r = ScreenRect(name);
    return TRect(r.left + 6, r.top + 4, r.right - 10, r.bottom - 12);
  }
  // A text button's drawn button, without its picture's shadow margin.
  TRect ButtonRect(const char* name) {
    TRect r = ScreenRect(name);
    return TRect(r.left + 8, r.top + 8, r.right - 8, r.bottom - 8);
  }
  static TPoint Centre(const TRect& r) { return TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
};

TEST_F(Polish, LevelBadgesLineTheRoadClearOfEachOtherTheSceneryAndTheMapsWindows) {
  SetGameState("maxlevel", "1");
  Open("scripts/levelscreen.lua");
  std::vector<TRect> badges;
  for (int level = 1; level <= 40; ++level) badges.push_back(ScreenRect(TString::Format("level%d", level).CStr()));
  ASSERT_EQ(badges.size(), 40u);

  // Evenly spaced in level order: each step within 10% of the mean step.
  std::vector<double> steps;
  double sum = 0;
  for (size_t i = 1; i < badges.size(); ++i) {
    TPoint a = Centre(badges[i - 1]), b = Centre(badges[i]);
    steps.push_back(std::hypot(b.x - a.x, b.y - a.y));
    sum += steps.back();
  }
  double mean = sum / steps.size();
  EXPECT_GT(mean, 48.0);  // more than a badge apart
  for (size_t i = 0; i < steps.size(); ++i)
    EXPECT_NEAR(steps[i], mean, mean * 0.1) << "from level " << i + 1 << " to " << i + 2;

  // The badges are round: their centres stay a badge's width apart.
  for (size_t i = 0; i < badges.size(); ++i) {
    for (size_t j = i + 1; j < badges.size(); ++j) {
      TPoint a = Centre(badges[i]), b = Centre(badges[j]);
      EXPECT_GE(std::hypot(b.x - a.x, b.y - a.y), badges[i].right - badges[i].left)
          << "levels " << i + 1 << " and " << j + 1;
    }
  }

  std::vector<Box> scenery = ReadLayout("metamap/layout.txt");
  ASSERT_GE(scenery.size(), 6u);
  for (const Box& item : scenery) {
    for (size_t i = 0; i < badges.size(); ++i)
      EXPECT_FALSE(Overlap(badges[i], RectOf(item))) << "level " << i + 1 << " on scenery " << Describe(RectOf(item));
  }

  // The map's own windows where they stand once the map is shown: the person card and the message
  // at the end of their walk, the first-play tip, the informer and its panel, the mascot, the
  // header and its menu button.
  const std::string person = "person_1";
  TWindow* card = Find(person.c_str());
  ASSERT_NE(card, nullptr);
  TRect cardRect(24, 118, 24 + card->Width(), 118 + card->Height());
  TRect message = ScreenRect("message_window_1");
  message = TRect(190, 96, 190 + message.right - message.left, 96 + message.bottom - message.top);
  message = TRect(message.left + 6, message.top + 4, message.right - 10, message.bottom - 12);
  const struct {
    const char* what;
    TRect rect;
  } windows[] = {{"person card", cardRect},
                 {"message", message},
                 {"first-play tip", PanelRect("tutorial_tip1")},
                 {"secret informer", ScreenRect("secret_informer")},
                 {"informer panel", PanelRect("informer_panel")},
                 {"mascot", ScreenRect("zude")},
                 {"header", TRect(0, 0, 1024, 100)},
                 {"menu button", ButtonRect("menu")}};
  for (const auto& w : windows) {
    for (size_t i = 0; i < badges.size(); ++i)
      EXPECT_FALSE(Overlap(badges[i], w.rect)) << "level " << i + 1 << " under the " << w.what << " "
                                               << Describe(w.rect);
  }
}

TEST_F(Polish, MenuButtonsLeaveThePeopleThePhoneAndThePortraitFree) {
  Open("scripts/mainmenu.lua");
  std::vector<Box> layout = ReadLayout("mainmenu/layout.txt");
  ASSERT_EQ(layout.size(), 5u);
  for (const char* button : {"play", "options", "medals", "skins", "hiscores", "credits", "changeplayer", "quit"}) {
    TRect r = ButtonRect(button);
    for (const Box& b : layout)
      EXPECT_FALSE(Overlap(r, RectOf(b))) << button << " covers " << b.kind << " " << b.name << " "
                                          << Describe(RectOf(b));
  }
  // The greeting between the title and Play stays clear too.
  for (const Box& b : layout) EXPECT_FALSE(Overlap(ScreenRect("welcome"), RectOf(b))) << b.name;
  // People of one size, all taller than the phone.
  int tallest = 0, shortest = 10000;
  for (const char* who : {"vinzor", "marquelle", "pellund"}) {
    Box b = Row(layout, who);
    tallest = std::max(tallest, b.h);
    shortest = std::min(shortest, b.h);
    EXPECT_GT(b.h, 2 * Row(layout, "phone").h) << who;
  }
  EXPECT_LT(tallest, shortest * 1.3) << "people's heights " << shortest << " to " << tallest;
}

TEST_F(Polish, CardsSitInTheMiddleAndHoldTheirControls) {
  std::vector<Box> cards = ReadLayout("backgrounds/layout.txt");
  for (const char* name : {"choose_player", "options", "credits", "medals", "skins"}) {
    Box b = Row(cards, name);
    EXPECT_NEAR(b.x + b.w / 2.0, 512, 1) << name;
  }
  // The players' card holds its names and buttons, 12 pixels inside its border at least.
  Box players = Row(cards, "choose_player");
  TRect inside(players.x + 12, players.y + 12, players.x + players.w - 12, players.y + players.h - 12);
  auto within = [&](const TRect& r) {
    return r.left >= inside.left && r.right <= inside.right && r.top >= inside.top && r.bottom <= inside.bottom;
  };
  Open("scripts/chooseplayer.lua");
  for (const char* button : {"ok", "new", "delete"})
    EXPECT_TRUE(within(ButtonRect(button))) << button << " " << Describe(ButtonRect(button));
  EXPECT_TRUE(within(ScreenRect("choices"))) << Describe(ScreenRect("choices"));
  EXPECT_TRUE(within(ScreenRect("prompt")));

  // The question over it (here the one before deleting a player) sits in its middle.
  TPoint del = Centre(ScreenRect("delete"));
  Mouse(kEventMouseMove, del.x, del.y);
  Mouse(kEventLeftDown, del.x, del.y);
  Mouse(kEventLeftUp, del.x, del.y);
  Tick(16);
  TPoint question = Centre(PanelRect("panel"));
  TPoint middle = Centre(TRect(players.x, players.y, players.x + players.w, players.y + players.h));
  EXPECT_NEAR(question.x, middle.x, 2);
  EXPECT_NEAR(question.y, middle.y, 2);
}

TEST_F(Polish, NewPlayerScreenHoldsTheCardsControlsAndKeepsTheKeyboardAfterARefusedName) {
  mSettings->CreateNewUser("Bo");
  Box card = Row(ReadLayout("backgrounds/layout.txt"), "choose_player");
  Open("scripts/newplayer.lua");
  TRect inside(card.x + 12, card.y + 12, card.x + card.w - 12, card.y + card.h - 12);
  for (TRect r : {ButtonRect("ok"), ButtonRect("back"), ScreenRect("field"), ScreenRect("prompt")})
    EXPECT_TRUE(r.left >= inside.left && r.right <= inside.right && r.top >= inside.top && r.bottom <= inside.bottom)
        << Describe(r);

  TWindow* field = Find("nameedit");
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(mManager->GetFocus(), field);
  auto type = [&](const char* text) {
    for (const char* c = text; *c; ++c) {
      TEvent event;
      FillEvent(event, kEventUnicodeChar, 0, 0, *c);
      mManager->HandleEvent(event);
    }
    Tick(16);
  };
  type("Bo");
  TRect ok = ScreenRect("ok");
  Mouse(kEventMouseMove, Centre(ok).x, Centre(ok).y);
  Mouse(kEventLeftDown, Centre(ok).x, Centre(ok).y);
  Mouse(kEventLeftUp, Centre(ok).x, Centre(ok).y);
  Tick(16);
  EXPECT_EQ(LabelOf("message"), "That name is already taken: please choose another one.");
  EXPECT_EQ(mManager->GetFocus(), field);
  type("b");
  EXPECT_EQ(LabelOf("nameedit"), "Bob");
}

}  // namespace

// The medal pop-up in a scene shows the string labelled with the medal's full name: each of the
// ten has a row in the shipped table (a missing one logs and shows the label itself).
TEST_F(Polish, EveryMedalsNameHasARowInTheStringTable) {
  TStringTable* table = mPlatform->GetStringTable();
  for (const char* suffix : kMedalSuffixes) {
    std::string label = std::string(kGameId) + suffix;
    EXPECT_TRUE(table->Has(TString(label.c_str()))) << label;
  }
}

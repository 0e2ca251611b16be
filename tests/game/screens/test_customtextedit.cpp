// ctest-labels: unit frontend
#include "game/screens/customtextedit.h"

#include <string>

#include "core/platform/event.h"
#include "tests/game/screens/frontend_fixture.h"

namespace {

// Types into a text field built from a window script and checks its text, the sounds it plays and
// the window named by enablewindow. Make builds the dialog and returns the field, the tests feed
// it OnChar, OnKeyDown and OnMouseUp, and Text reads back the result. A test that needs a second
// field of the same name deletes the windows first.
class TypingTest : public shelltest::FrontendTest {
 protected:
  TCustomTextEdit* Make(const std::string& keys) {
    Run("MakeDialog { Window { name = 'ok', x = 0, y = 100, w = 10, h = 10 },"
        "  TextEdit { name = 'edit', x = 0, y = 0, w = 300, h = 40, length = 5, " + keys + " } }");
    TWindow* edit = Find("edit");
    EXPECT_TRUE(edit && edit->IsKindOf(TCustomTextEdit::ClassId()));
    return static_cast<TCustomTextEdit*>(edit);
  }
  std::string Text(TCustomTextEdit* edit) { return edit->GetText().CStr(); }
};

TEST_F(TypingTest, TheInitialTextGoesAtTheFirstKeyOrClickOnlyWhenAskedTo) {
  TCustomTextEdit* edit = Make("label = 'Name', clearinitial = true");
  EXPECT_EQ(Text(edit), "Name");
  edit->OnChar('Z');
  EXPECT_EQ(Text(edit), "Z") << "the key that clears is still typed";
  edit->OnChar('o');
  EXPECT_EQ(Text(edit), "Zo");
  DeleteWindows();

  edit = Make("label = 'Name', clearinitial = true");
  EXPECT_TRUE(edit->OnMouseUp(TPoint{5, 5}));
  EXPECT_EQ(Text(edit), "");
  EXPECT_FALSE(edit->OnMouseUp(TPoint{5, 5})) << "a later click is not taken";
  DeleteWindows();

  edit = Make("label = 'ab'");
  edit->OnChar('c');
  EXPECT_EQ(Text(edit), "abc");
}

TEST_F(TypingTest, TypedCharactersSoundAndTheCompanionShowsWhileTheFieldHasText) {
  TCustomTextEdit* edit = Make("enablewindow = 'ok'");
  Find("ok")->SetFlags(Find("ok")->GetFlags() & ~kWindowShown);
  edit->OnChar('a');
  EXPECT_TRUE(Shown("ok"));
  std::string sound = edit->GetLastSound().CStr();
  // The path up to the digit is 22 characters long, so the digit from 1 to 4 sits at index 22;
  // with the 11 characters of ?group=1000 the whole length is 34.
  EXPECT_TRUE(sound.rfind("audio/sfx/sfx_typing_0", 0) == 0 && sound.size() == 34 && sound[22] >= '1' &&
              sound[22] <= '4' && sound.substr(23) == "?group=1000")
      << sound;
  // Arrows and Delete neither sound nor touch the companion.
  for (int8_t key : {int8_t(kKeyRight), int8_t(kKeyLeft), int8_t(kKeyDelete)}) edit->OnKeyDown(uint8_t(key), 0);
  EXPECT_EQ(edit->GetSoundCount(), 1);
  EXPECT_EQ(Text(edit), "");  // Delete after a Left took the character away
  EXPECT_TRUE(Shown("ok"));
  // The Delete above left the field empty, so this b is its only character and the Backspace,
  // character code 8, empties it again.
  edit->OnChar('b');
  edit->OnChar(8);
  EXPECT_FALSE(Shown("ok")) << "Backspace on one character hides the companion";
}

TEST_F(TypingTest, AKeyRefusedAtTheLengthLimitMakesNoSound) {
  // A length of 5 holds four characters.
  TCustomTextEdit* edit = Make("label = 'abc'");
  edit->OnChar('d');
  EXPECT_EQ(edit->GetSoundCount(), 1);
  for (int i = 0; i < 3; ++i) edit->OnChar('f');
  EXPECT_EQ(Text(edit), "abcd");
  EXPECT_EQ(edit->GetSoundCount(), 1);
}

TEST_F(TypingTest, EveryFieldPlaysTheSameSoundSequence) {
  // Each field has its own generator with the fixed default seed.
  auto sequence = [this](const char* name) {
    // Nothing resets a generator between the two calls, so one shared by the fields would carry on
    // for the second field from where the first had left it.
    Run(std::string("MakeDialog { TextEdit { name = '") + name + "', x = 0, y = 0, w = 300, h = 40, length = 20 } }");
    auto* edit = static_cast<TCustomTextEdit*>(Find(name));
    std::string sounds;
    for (char c : std::string("abcdefgh")) {
      edit->OnChar(uint8_t(c));
      sounds += edit->GetLastSound().CharAt(22);
    }
    return sounds;
  };
  std::string first = sequence("one");
  EXPECT_EQ(sequence("two"), first);
  // Looks for a digit unlike the first of the eight; npos would mean that each key played the same
  // sound.
  EXPECT_NE(first.find_first_not_of(first[0]), std::string::npos) << "the sounds vary: " << first;
}

}  // namespace

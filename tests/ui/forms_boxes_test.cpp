// Message boxes and the input box: each kind of buttons with its answers, Esc,
// Enter, arrows and access letters; the input box and its mask; and the look
// of a small dialog with a box over it, compared with the saved screen.
#include "ui_fixture.h"

namespace {

using ui::Answer;
using ui::Buttons;
using ui::Kind;

class BoxesTest : public UiTest {
 protected:
  // Trailing blanks are cut from each row, so an expected screen can be written as a literal
  // without invisible padding; every row still ends in a newline, which keeps empty rows
  // countable.
  static std::string TrimmedScreen() {
    std::string joined;
    for (const std::string& line : ui::ScreenLines()) joined += text::TrimRight(line) + "\n";
    return joined;
  }
};

TEST_F(BoxesTest, EachKindOfBoxAnswersWithTheButtonClicked) {
  // The answers are listed in the order of the buttons, and each gets a box of its own.
  const std::pair<Buttons, std::vector<Answer>> kinds[] = {
      {Buttons::Ok, {Answer::Ok}},
      {Buttons::OkCancel, {Answer::Ok, Answer::Cancel}},
      {Buttons::YesNo, {Answer::Yes, Answer::No}},
      {Buttons::YesNoCancel, {Answer::Yes, Answer::No, Answer::Cancel}},
      {Buttons::AbortRetryIgnore, {Answer::Abort, Answer::Retry, Answer::Ignore}},
      {Buttons::RetryCancel, {Answer::Retry, Answer::Cancel}},
  };
  for (const auto& [buttons, answers] : kinds) {
    for (Answer answer : answers) {
      // The answer is queued first because MsgBox does not return until the box is answered.
      script.ExpectBox("Go on?", answer, "Question");
      EXPECT_EQ(ui::MsgBox("Go on?", buttons, "Question"), answer);
    }
  }
  EXPECT_TRUE(script.Done());
  // The six kinds have 1 + 2 + 2 + 3 + 3 + 2 = 13 buttons, one box for each; a box is recorded as
  // its title, a bar and its text.
  EXPECT_EQ(script.BoxesSeen().size(), 13u);
  EXPECT_EQ(script.BoxesSeen().front(), "Question|Go on?");
}

TEST_F(BoxesTest, EscAnswersCancelNoOrAbortWhereTheBoxHasIt) {
  // A box with the single button OK has nothing to cancel, so Esc answers Ok there; where both No
  // and Cancel exist, Cancel wins.
  const std::pair<Buttons, Answer> cases[] = {
      {Buttons::Ok, Answer::Ok},
      {Buttons::OkCancel, Answer::Cancel},
      {Buttons::YesNo, Answer::No},
      {Buttons::YesNoCancel, Answer::Cancel},
      {Buttons::AbortRetryIgnore, Answer::Abort},
      {Buttons::RetryCancel, Answer::Cancel},
  };
  for (const auto& [buttons, answer] : cases) {
    script.BoxKey("Stop?", ui::key::Esc);
    EXPECT_EQ(ui::MsgBox("Stop?", buttons), answer);
  }
}

TEST_F(BoxesTest, EnterPicksTheFocusedButtonAndArrowsOrTabMoveBetweenButtons) {
  struct Case {
    std::vector<int> keys;
    Answer answer;
  };
  // The focus starts on Yes, so Enter alone gives Yes and two Tabs pass No to reach Cancel. Down
  // and Up move like a step on and a step back, ending where they began.
  const Case cases[] = {
      {{}, Answer::Yes},
      {{ui::key::Right}, Answer::No},
      {{ui::key::Tab, ui::key::Tab}, Answer::Cancel},
      {{ui::key::Left}, Answer::Cancel},  // round from the first
      {{ui::key::Down, ui::key::Up}, Answer::Yes},
  };
  for (const Case& c : cases) {
    for (int code : c.keys) script.BoxKey("Save?", code);
    script.BoxKey("Save?", ui::key::Enter);
    EXPECT_EQ(ui::MsgBox("Save?", Buttons::YesNoCancel), c.answer);
  }
}

TEST_F(BoxesTest, AccessLettersAnswerWithOrWithoutAlt) {
  script.BoxKey("Disk error", 'I');
  EXPECT_EQ(ui::MsgBox("Disk error", Buttons::AbortRetryIgnore), Answer::Ignore);
  script.BoxKey("Disk error", 'R', ui::shift::Alt);
  EXPECT_EQ(ui::MsgBox("Disk error", Buttons::AbortRetryIgnore), Answer::Retry);
  // The second key is meant for the same box: if Z had closed it, the A would be left over and the
  // answer would not be Abort.
  script.BoxKey("Disk error", 'Z').BoxKey("Disk error", 'A');  // no Z: the box stays
  EXPECT_EQ(ui::MsgBox("Disk error", Buttons::AbortRetryIgnore), Answer::Abort);
}

TEST_F(BoxesTest, AnInputBoxGivesTheTypedTextOrNothingWhenCancelled) {
  script.ExpectInput("Name:", "Bob");
  EXPECT_EQ(ui::InputBox("Name:", "", "Al"), "Bob");
  // An empty text confirmed with OK is a real answer and comes back as an empty string, not as the
  // default "Al"; cancelling is told apart by nullopt. Callers must test for nullopt, not for
  // emptiness.
  script.ExpectInput("Name:", "");
  EXPECT_EQ(ui::InputBox("Name:", "", "Al"), "");
  script.ExpectInput("Name:", std::nullopt);
  EXPECT_EQ(ui::InputBox("Name:", "", "Al"), std::nullopt);
  // Unlike in a message box, a bare letter here is input for the field, so the buttons' access
  // letters need Alt: Alt+C cancels, and X followed by Alt+O confirms "x".
  script.BoxKey("Name:", 'C', ui::shift::Alt);
  EXPECT_EQ(ui::InputBox("Name:"), std::nullopt);
  script.BoxKey("Name:", 'X').BoxKey("Name:", 'O', ui::shift::Alt);
  EXPECT_EQ(ui::InputBox("Name:"), "x");    // letters by their PC codes, typed small
  EXPECT_TRUE(script.BoxesSeen().empty());  // input boxes are not message boxes
}

TEST_F(BoxesTest, AMaskedInputShowsStarsAndNeverReachesTheClipboard) {
  ui::SetClipboard("keep");
  // Shift+Home selects both typed characters, so each copy or cut that follows has something to
  // take; without a selection the clipboard check would prove nothing. The screen is examined
  // before Enter, while the box is still open.
  script.BoxKey("Password:", 'H')
      .BoxKey("Password:", 'I')
      .BoxKey("Password:", ui::key::Home, ui::shift::Shift)
      .BoxKey("Password:", 'C', ui::shift::Ctrl)
      .BoxKey("Password:", ui::key::Insert, ui::shift::Ctrl)
      .BoxKey("Password:", 'X', ui::shift::Ctrl)  // refused: the text stays
      .Then([] {
        const std::string screen = ui::ScreenText();
        EXPECT_NE(screen.find("**"), std::string::npos);
        EXPECT_EQ(screen.find("hi"), std::string::npos);
      })
      .BoxKey("Password:", ui::key::Enter);
  EXPECT_EQ(ui::InputBox("Password:", "Sign On", "", true), "hi");
  EXPECT_EQ(ui::Clipboard(), "keep");
  // Shift+Del deletes the selection without copying it.
  script.BoxKey("Password:", 'H')
      .BoxKey("Password:", ui::key::Home, ui::shift::Shift)
      .BoxKey("Password:", ui::key::Delete, ui::shift::Shift)
      .BoxKey("Password:", 'O')
      .BoxKey("Password:", ui::key::Enter);
  // The H was deleted before the O was typed, so "o" alone shows that the deletion worked, and the
  // clipboard check shows that it was not a cut.
  EXPECT_EQ(ui::InputBox("Password:", "Sign On", "", true), "o");
  EXPECT_EQ(ui::Clipboard(), "keep");
}

// The field of a masked box holds stand-ins, never the typed characters, so
// no copy the window system makes of its text while editing and drawing it
// tells the secret; the box gives back what the edits made of it.
TEST_F(BoxesTest, AMaskedFieldHoldsNoTypedCharacterYetTheBoxGivesThemBack) {
  using ui::key::Back, ui::key::End, ui::key::Home, ui::key::Left, ui::key::Space;
  // Holds each character typed below, also those deleted again and the blank, so the search in the
  // field covers the whole input.
  const std::string typed = "abcdz ";
  // The edits run abc, Left between b and c, Back to "ac", Home and Z to "zac", End and a blank to
  // "zac ". They insert and delete at the start, middle and end, so the real text has to follow
  // the field's edits by position and not just grow at the end.
  for (int code : std::initializer_list<int>{'A', 'B', 'C', Left, Back, Home, 'Z', End, Space})
    script.BoxKey("Pw:", code);
  script.BoxKey("Pw:", Left, ui::shift::Shift)
      .BoxKey("Pw:", 'D')  // replaces the selected blank
      .Then([&] {
        const ui::Control* field = ui::ActiveControl();
        // A failed ASSERT leaves just this lambda, which is enough to keep the null pointer from
        // being used below; the Enter queued after it still closes the box.
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->name, "txtInput");
        EXPECT_EQ(text::Length(field->Text()), 4);
        EXPECT_EQ(field->Text().find_first_of(typed), std::string::npos) << field->Text();
        EXPECT_NE(ui::ScreenText().find("****"), std::string::npos);
      })
      .BoxKey("Pw:", ui::key::Enter);
  // The D took the place of the selected blank: "zac " became "zacd".
  EXPECT_EQ(ui::InputBox("Pw:", "", "", true), "zacd");

  // Characters of every UTF-8 length; a paste from the clipboard joins as it is.
  script.ExpectInput("Pw:", "pä€𝄞 x");
  EXPECT_EQ(ui::InputBox("Pw:", "", "", true), "pä€𝄞 x");
  // The pasted text lands between typed characters, c + lip + s, so characters from both sources
  // must come back in their places.
  ui::SetClipboard("lip");
  script.BoxKey("Pw:", 'C')
      .BoxKey("Pw:", 'V', ui::shift::Ctrl)
      .BoxKey("Pw:", 'S')
      .BoxKey("Pw:", ui::key::Enter);
  EXPECT_EQ(ui::InputBox("Pw:", "", "", true), "clips");
  // Esc discards what was typed: the result is nullopt, not "a".
  script.BoxKey("Pw:", 'A').BoxKey("Pw:", ui::key::Esc);
  EXPECT_EQ(ui::InputBox("Pw:", "", "", true), std::nullopt);
}

TEST_F(BoxesTest, AmpersandsInAMessageAreShownAsTheyAre) {
  // The check is queued ahead of the answer because it has to run while the box is on the screen.
  // In captions an ampersand marks the access letter, so a message handled like a caption would
  // lose it.
  script.Then([] { EXPECT_NE(ui::ScreenText().find("Tom & Jerry"), std::string::npos); })
      .ExpectBox("Tom & Jerry");
  ui::MsgBox("Tom & Jerry");
}

TEST_F(BoxesTest, ASmallDialogWithABoxOverItLooksAsSaved) {
  ui::Form main("frmMain", " ", 0, 0, 24, 80, {});
  main.menu.Add("menuFile", nullptr, "&File");
  main.menu.Add("menuHelp", nullptr, "&Help");
  ui::SetMainWindow(main);
  ui::Show(main);
  // The menu takes screen row 0, so desktop row 4 is screen row 5. The frame takes one more row
  // and column, which puts the controls' origin at screen row 6, column 16: lblTitle at 1, 1
  // appears at row 7, column 17. The frame covers rows 5 to 17 and columns 15 to 64.
  ui::Form dialog("frmFind", "Find Report", 4, 15, 13, 50,
                  {
                      // name       kind             row col h  w   tab caption
                      {"lblTitle", Kind::Label, 1, 1, 1, 7, 0, "&Title:"},
                      {"txtTitle", Kind::TextBox, 1, 9, 1, 30, 1, "Printer jams"},
                      {"chkOpen", Kind::CheckBox, 3, 1, 1, 20, 2, "&Open only"},
                      {"optNew", Kind::Option, 4, 1, 1, 20, 3, "&Newest first"},
                      {"optOld", Kind::Option, 5, 1, 1, 20, 4, "O&ldest first"},
                      {"lstStatus", Kind::ListBox, 3, 26, 4, 20, 5, ""},
                      {"cmdFind", Kind::Button, 7, 8, 3, 12, 6, "&Find"},
                      {"cmdCancel", Kind::Button, 7, 26, 3, 12, 7, "Cancel"},
                  });
  dialog["chkOpen"].SetValue(1);
  dialog["optNew"].SetValue(1);
  for (const char* status : {"New", "Assigned", "Resolved"}) dialog["lstStatus"].AddItem(status);
  dialog["lstStatus"].SetListIndex(1);
  ui::Show(dialog);
  // The literal has 25 rows, counting the empty ones at the end, which must be kept. The box is 28
  // wide and 7 high and centred on the screen, at column (80 - 28) / 2 = 26 and row (25 - 7) / 2 =
  // 9. It hides the Cancel button and the list's entries, so these do not show here.
  const std::string saved = R"( File  Help




               ┌───────────────── Find Report ──────────────────┐
               │                                                │
               │ Title:  Printer jams                           │
               │                                                │
               │ [X] Open ┌────────── Busy ──────────┐          │
               │ (•) Newes│                          │          │
               │ ( ) Oldes│  Report 0042 is locked.  │          │
               │          │     Try again later?     │          │
               │        ┌─│                          │          │
               │        │ │     < Yes >  < No >      │          │
               │        └─└──────────────────────────┘          │
               │                                                │
               └────────────────────────────────────────────────┘







)";
  script
      .Then([&] {
        // The text comparison cannot see colours or underlining, so the cells below are checked
        // one by one as screen[row][column]. The dialog ends at row 17 and column 64, which puts
        // its shadow at row 18 and column 65; the box ends at row 15, with its shadow on row 16.
        EXPECT_EQ(TrimmedScreen(), saved);
        const ui::Screen& screen = script.LastScreen();
        EXPECT_EQ(screen[18][17].back, ui::color::Black);  // the dialog's shadow below
        EXPECT_EQ(screen[10][65].back, ui::color::Black);  // and right
        EXPECT_EQ(screen[16][36].back, ui::color::Black);  // the box's shadow on the dialog
        EXPECT_EQ(screen[14][32].back, ui::color::Green);  // the Yes button
        EXPECT_TRUE(screen[7][17].underline);              // T of Title
      })
      .ExpectBox("Report 0042 is locked.\r\nTry again later?", Answer::No, "Busy");
  EXPECT_EQ(ui::MsgBox("Report 0042 is locked.\r\nTry again later?", Buttons::YesNo, "Busy"),
            Answer::No);
}

}  // namespace

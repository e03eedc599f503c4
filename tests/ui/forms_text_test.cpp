// Text fields: typing and deleting at the caret (which counts characters,
// not bytes), selection with Shift, the clipboard keys, the length limit,
// masks, horizontal scrolling; multi-line fields with CR LF lines, wrapping,
// vertical scrolling and pastes.
#include "ui_fixture.h"

namespace {

using ui::Kind;
using Log = std::vector<std::string>;

// The fixture has a field of 20 cells, one of 5 for scrolling sideways, and a multi-line one of 3
// rows by 10 cells for wrapping and scrolling down.
class TextTest : public UiTest {
 protected:
  TextTest()
      : form("frmText", "Text", 2, 5, 14, 60,
             {
                 // name      kind           row col h  w   tab caption
                 {"txtLine", Kind::TextBox, 1, 1, 1, 20, 0, ""},
                 {"txtShort", Kind::TextBox, 2, 1, 1, 5, 1, ""},
                 {"txtNotes", Kind::TextBox, 4, 1, 3, 10, 2, ""},
             }),
        line(form["txtLine"]),
        notes(form["txtNotes"]) {
    notes.multiLine = true;
  }

  // The characters shown in a field's cells on screen row.
  static std::string Shown(const ui::Control& c, int row = 0) {
    // The 3 fits only a form whose top is 2, as here; the column is taken from the form itself.
    // The added 1 is the frame. Row 1 of txtNotes is thus screen row 3 + 1 + 4 + 1 = 9, read from
    // column 5 + 1 + 1 = 7 for 10 characters.
    const int screenRow = 3 + 1 + c.top + row, screenCol = c.form.left + 1 + c.left;
    return text::Sub(Line(screenRow), screenCol, c.width);
  }

  // The form must be declared before the two references, because members are initialised in this
  // order and the references are bound to its controls.
  ui::Form form;
  ui::Control& line;
  ui::Control& notes;
};

// "héllo" has 5 characters but 6 bytes, so a caret counted in bytes would show at once. Two steps
// left give 3, and the ü makes it 4. Back takes the ü away again and Delete the l after the caret,
// leaving "hélo" with the caret at 3.
TEST_F(TextTest, TypingAndDeletingWorkAtTheCaretCountedInCharacters) {
  line.SetText("héllo");
  EXPECT_EQ(line.SelStart(), 5);
  script.Key(ui::key::Left)
      .Key(ui::key::Left)
      .Type("ü")
      .Then([&] {
        EXPECT_EQ(line.Text(), "hélülo");
        EXPECT_EQ(line.SelStart(), 4);
      })
      .Key(ui::key::Back)
      .Key(ui::key::Delete)
      .Then([&] {
        EXPECT_EQ(line.Text(), "hélo");
        EXPECT_EQ(line.SelStart(), 3);
      })
      .Key(ui::key::Home)
      .Type("«")
      .Key(ui::key::End)
      .Type("»");
  RunModal(form);
  EXPECT_EQ(line.Text(), "«hélo»");
  EXPECT_EQ(line.SelStart(), 6);
}

// X replaces "abc" and leaves "Xdef". From its end, two steps left with Shift select "ef"; one
// step right moves the caret's end of the selection, not the fixed one, so "f" remains and Back
// deletes it.
TEST_F(TextTest, ShiftArrowsSelectAndTypingReplacesTheSelection) {
  line.SetText("abcdef");
  script.Key(ui::key::Home)
      .Key(ui::key::Right, ui::shift::Shift)
      .Key(ui::key::Right, ui::shift::Shift)
      .Key(ui::key::Right, ui::shift::Shift)
      .Then([&] { EXPECT_EQ(line.SelText(), "abc"); })
      .Type("X")
      .Key(ui::key::End)
      .Key(ui::key::Left, ui::shift::Shift)
      .Key(ui::key::Left, ui::shift::Shift)
      .Then([&] {
        // Selected backwards: the caret stands at the start.
        EXPECT_EQ(line.SelStart(), 2);
        EXPECT_EQ(line.SelLength(), 2);
        EXPECT_EQ(line.SelText(), "ef");
      })
      .Key(ui::key::Right, ui::shift::Shift)
      .Key(ui::key::Back);
  RunModal(form);
  EXPECT_EQ(line.Text(), "Xde");  // the selection shrank to "f"
}

// Ctrl+Shift+Left selects back to the start of the word. The cut leaves "one " with its blank, and
// the paste at the start makes "twoone ". The clipboard keeps its text after a paste, so the
// second field gets it too.
TEST_F(TextTest, ClipboardKeysCopyCutAndPasteTheSelection) {
  line.SetText("one two");
  script.Key(ui::key::Left, ui::shift::Ctrl | ui::shift::Shift)
      .Key('C', ui::shift::Ctrl)
      .Then([&] {
        EXPECT_EQ(ui::Clipboard(), "two");
        EXPECT_EQ(line.Text(), "one two");
      })
      .Key('X', ui::shift::Ctrl)
      .Key(ui::key::Home)
      .Key('V', ui::shift::Ctrl)
      .Click("frmText", "txtShort")
      .Key('V', ui::shift::Ctrl);
  RunModal(form);
  EXPECT_EQ(line.Text(), "twoone ");
  EXPECT_EQ(form["txtShort"].Text(), "two");
}

// Three characters are typed, so just the x of "xyz" still fits. The bell rings once for the
// shortened paste, not for each character lost, and once more for the q, which is refused even
// though the caret is at the start.
TEST_F(TextTest, MaxLengthKeepsTypingAndPastesWithinTheLimitAndRings) {
  line.maxLength = 4;
  ui::SetClipboard("xyz");
  script.Type("abc").Key('V', ui::shift::Ctrl).Key(ui::key::Home).Type("q");
  RunModal(form);
  EXPECT_EQ(line.Text(), "abcx");
  EXPECT_EQ(script.Bells(), 2);
}

// A field shown blank-padded to its length (a stored name) takes typing: the
// caret stands after the text, and the padding gives way to what is typed.
TEST_F(TextTest, AFieldPaddedToItsLengthTakesTypingInPlaceOfItsBlanks) {
  line.maxLength = 8;
  line.SetText("Bob     ");
  EXPECT_EQ(line.SelStart(), 3);
  // Each typed character uses up one blank at the end, so the length stays 8. "by" leaves three
  // blanks, "Dr " takes those, and the x finds none.
  script.Type("by")
      .Then([&] { EXPECT_EQ(line.Text(), "Bobby   "); })
      .Key(ui::key::Home)
      .Type("Dr ")
      .Then([&] { EXPECT_EQ(line.Text(), "Dr Bobby"); })
      .Type("x");  // no padding left: refused with the bell
  RunModal(form);
  EXPECT_EQ(line.Text(), "Dr Bobby");
  EXPECT_EQ(script.Bells(), 1);
  // With nothing but blanks the caret goes to 0, so typing starts at the left and "Alice" keeps
  // three blanks after it.
  line.SetText(std::string(8, ' '));
  EXPECT_EQ(line.SelStart(), 0);
  script.Type("Alice");
  RunModal(form);
  EXPECT_EQ(line.Text(), "Alice   ");
}

// End stops after the text, not after its padding, so that what is typed
// then is appended; blanks inside the text are its own.
TEST_F(TextTest, EndGoesAfterTheLastCharacterThatIsNotABlank) {
  line.maxLength = 8;
  const struct {
    const char* text;
    int end;
  } cases[] = {{"Bob     ", 3}, {"Dr Bob  ", 6}, {"        ", 0}, {"Bobby Lu", 8}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    line.SetText(c.text);
    // Home comes first because SetText already puts the caret after the text; without it, an End
    // that did nothing would pass.
    script.Key(ui::key::Home).Key(ui::key::End).Then([&] {
      EXPECT_EQ(line.SelStart(), c.end);
      EXPECT_EQ(line.SelLength(), 0);
    });
    RunModal(form);
  }
  // With Shift, End selects up to the same place, so the padding is left out of the selection. The
  // plain End then drops the selection, and "by" is added instead of replacing "Bob".
  line.SetText("Bob     ");
  script.Key(ui::key::Home)
      .Key(ui::key::End, ui::shift::Shift)
      .Then([&] { EXPECT_EQ(line.SelText(), "Bob"); })
      .Key(ui::key::End)
      .Type("by");
  RunModal(form);
  EXPECT_EQ(line.Text(), "Bobby   ");
}

// Shift+Home selects the whole text, so both clipboard keys have something to take. Neither
// changes the clipboard, and the cut does not delete the text either. The stars are trimmed
// because the field is 20 cells wide.
TEST_F(TextTest, APasswordFieldShowsStarsAndNeverReachesTheClipboard) {
  line.password = true;
  ui::SetClipboard("keep");
  script.Type("secret")
      .Key(ui::key::Home, ui::shift::Shift)
      .Key('C', ui::shift::Ctrl)
      .Key('X', ui::shift::Ctrl)
      .Then([&] { EXPECT_EQ(text::TrimRight(Shown(line)), "******"); });
  RunModal(form);
  EXPECT_EQ(line.Text(), "secret");
  EXPECT_EQ(ui::Clipboard(), "keep");
  EXPECT_EQ(ui::ScreenText().find("secret"), std::string::npos);
}

// After 8 characters the caret stands behind the h and needs a cell of its own, so the 5 cells
// show "efgh" and a blank. For "Bob  " the caret is at 3, inside the field, and nothing scrolls.
TEST_F(TextTest, ALongTextScrollsSidewaysToKeepTheCaretInView) {
  ui::Control& narrow = form["txtShort"];
  narrow.SetText("Bob  ");  // a padded name that fills the field stays in view
  ui::Show(form);
  EXPECT_EQ(Shown(narrow), "Bob  ");
  narrow.SetText("");
  narrow.SetFocus();
  script.Type("abcdefgh")
      .Then([&] { EXPECT_EQ(Shown(narrow), "efgh "); })
      .Key(ui::key::Home)
      .Then([&] { EXPECT_EQ(Shown(narrow), "abcde"); });
  RunModal(form);
}

// The program can still set the text. The x and the Backspace are refused with one bell each,
// while moving, selecting and copying go on working and ring nothing.
TEST_F(TextTest, AReadOnlyFieldMovesItsCaretButRefusesChanges) {
  line.readOnly = true;
  line.SetText("fixed");
  script.Type("x")
      .Key(ui::key::Back)
      .Key(ui::key::Home)
      .Key(ui::key::Right, ui::shift::Shift)
      .Key('C', ui::shift::Ctrl);
  RunModal(form);
  EXPECT_EQ(line.Text(), "fixed");
  EXPECT_EQ(ui::Clipboard(), "f");
  EXPECT_EQ(script.Bells(), 2);
}

// Setting the same text again raises no change, so the count stays at 1. The note has more lines
// than its 3 rows, so a caret put at its end would have scrolled the "a" out of sight.
TEST_F(TextTest, SetTextPutsTheCaretAtTheEndOfALineAndTheTopOfANote) {
  int changes = 0;
  line.onChange = [&] { ++changes; };
  line.SetText("abc");
  line.SetText("abc");
  notes.SetText("a\r\nb\r\nc\r\nd\r\ne");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(line.SelStart(), 3);
  EXPECT_EQ(notes.SelStart(), 0);
  ui::Show(form);
  EXPECT_EQ(Shown(notes, 0), "a         ");
}

// The line end counts as two characters in positions, so the end of "ab\r\ncd" is 6, but the caret
// passes it in one step, from 2 to 4 and back. Delete removes the CR and LF together; a half left
// behind would show in the final text.
TEST_F(TextTest, EnterStartsALineOfCrLfAndTheCaretStepsOverTheLineEnd) {
  notes.SetFocus();
  script.Type("ab")
      .Key(ui::key::Enter)
      .Type("cd")
      .Then([&] { EXPECT_EQ(notes.SelStart(), 6); })
      .Key(ui::key::Up)
      .Then([&] { EXPECT_EQ(notes.SelStart(), 2); })
      .Key(ui::key::Right)
      .Then([&] { EXPECT_EQ(notes.SelStart(), 4); })
      .Key(ui::key::Left)
      .Key(ui::key::Delete);  // joins the lines
  RunModal(form);
  EXPECT_EQ(notes.Text(), "abcd");
}

// The rows start at 0, 10 and 20, each with the blank at which it was broken. Down keeps the
// column, so 2 becomes 12. End goes behind the row's last blank, to 20, which is also the position
// where "jumps" starts.
TEST_F(TextTest, LongLinesWrapAtTheFieldWidthAndUpDownFollowTheRows) {
  notes.SetText("the quick brown fox jumps");
  notes.SetFocus();
  script
      .Then([&] {
        EXPECT_EQ(Shown(notes, 0), "the quick ");
        EXPECT_EQ(Shown(notes, 1), "brown fox ");
        EXPECT_EQ(Shown(notes, 2), "jumps     ");
      })
      .Key(ui::key::Right)
      .Key(ui::key::Right)
      .Key(ui::key::Down)
      .Then([&] { EXPECT_EQ(notes.SelStart(), 12); })
      .Key(ui::key::End)
      .Then([&] { EXPECT_EQ(notes.SelStart(), 20); });
  RunModal(form);
}

// The caret at the end makes 4, 5 and 6 the rows shown. The wheel then moves the view and the
// caret does not pull it back. Each line takes 3 characters with its CR LF, so the click on "4"
// gives position 9.
TEST_F(TextTest, ANoteScrollsToKeepTheCaretInViewAndTheWheelScrollsIt) {
  notes.SetText("1\r\n2\r\n3\r\n4\r\n5\r\n6");
  notes.SetFocus();
  const int row = 3 + 1 + notes.top, col = 5 + 1 + notes.left;
  auto top = [&] { return Shown(notes, 0).substr(0, 1); };
  script.Key(ui::key::End, ui::shift::Ctrl)
      .Then([&] {
        EXPECT_EQ(top(), "4");
        EXPECT_EQ(Shown(notes, 2).substr(0, 1), "6");
      })
      .Wheel(row, col, -1)
      .Then([&] { EXPECT_EQ(top(), "1"); })
      .Wheel(row, col, 1)
      .Then([&] { EXPECT_EQ(top(), "4"); })
      .ClickAt(row, col);
  RunModal(form);
  EXPECT_EQ(notes.SelStart(), 9);  // the click on the top row shown: "4"
}

// The key press handler sees the pasted characters and drops the #, and the lone LF becomes CR LF.
// The whole paste is one change and one key up with code 0 and shift 0. A one-line field takes the
// paste up to its first line end.
TEST_F(TextTest, APasteIsOneEditFilteredByKeyPressAndEndsWithOneKeyUp) {
  int changes = 0;
  Log ups;
  notes.onChange = [&] { ++changes; };
  notes.onKeyUp = [&](int code, int s) {
    ups.push_back(std::to_string(code) + "/" + std::to_string(s));
  };
  notes.onKeyPress = [](int& ch) {
    if (ch == '#') ch = 0;
  };
  notes.SetFocus();
  script.Paste("one#\ntwo\r\nthree").Click("frmText", "txtLine").Paste("first\r\nsecond");
  RunModal(form);
  EXPECT_EQ(notes.Text(), "one\r\ntwo\r\nthree");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(ups, Log{"0/0"});
  EXPECT_EQ(line.Text(), "first");
}

// A click puts the caret before the character in that cell. Dragging from cell 1 to cell 5 selects
// between those two positions, so "bcde" is taken and the f under the end of the drag is not.
TEST_F(TextTest, ClickingInAFieldPutsTheCaretAtTheCellAndShiftClickSelects) {
  line.SetText("abcdefgh");
  const int row = 3 + 1 + line.top, col = 5 + 1 + line.left;
  script.ClickAt(row, col + 2)
      .Then([&] { EXPECT_EQ(line.SelStart(), 2); })
      .Drag(row, col + 1, row, col + 5);
  RunModal(form);
  EXPECT_EQ(line.SelText(), "bcde");
}

}  // namespace

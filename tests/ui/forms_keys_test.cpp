// The key pipeline: key down, the form's and the control's key press (which
// may change or discard the character), the control's own processing, key up
// with the PC code and shift state; default and cancel buttons; access keys.
#include "ui_fixture.h"

namespace {

using ui::Kind;
using Log = std::vector<std::string>;

// The fixture holds one form with a control for each way a key can be taken: fields, a check box,
// a label with an access letter, and buttons. The handlers append to log in the order they run, so
// comparing the whole log checks order and number of calls at once.
class KeysTest : public UiTest {
 protected:
  KeysTest()
      : form("frmKeys", "Keys", 2, 5, 14, 60,
             {
                 // name      kind           row col h  w   tab caption
                 {"lblName", Kind::Label, 1, 1, 1, 6, 0, "&Name"},
                 {"txtName", Kind::TextBox, 1, 8, 1, 20, 1, ""},
                 {"txtOther", Kind::TextBox, 2, 8, 1, 20, 2, ""},
                 {"chkUrgent", Kind::CheckBox, 3, 1, 1, 20, 3, "&Urgent"},
                 {"txtNotes", Kind::TextBox, 4, 1, 3, 30, 4, ""},
                 {"cmdSave", Kind::Button, 8, 1, 1, 12, 5, "&Save"},
                 {"cmdOk", Kind::Button, 8, 15, 1, 12, 6, "OK"},
                 {"cmdCancel", Kind::Button, 8, 30, 1, 12, 7, "Cancel"},
             }) {
    form["txtNotes"].multiLine = true;
    // Each handler copies the pointer name, which points to a string literal, so it stays valid
    // long after the loop has ended.
    for (const char* name : {"cmdSave", "cmdOk", "cmdCancel"}) {
      form[name].onClick = [this, name] { log.push_back(name); };
    }
  }

  ui::Form form;
};

// With keyPreview set, the form's handlers run before the control's, both for the press and for
// the key up. The change comes between the last press handler and the first key up, so a press
// handler still sees the old text. The capital A arrives as key code 65 with shift state 1.
TEST_F(KeysTest, AKeyGoesDownThenThroughFormAndControlKeyPressThenComesUp) {
  form.keyPreview = true;
  form.onKeyPress = [&](int& ch) { log.push_back("form press " + std::to_string(ch)); };
  form.onKeyUp = [&](int code, int s) {
    log.push_back("form up " + std::to_string(code) + " " + std::to_string(s));
  };
  ui::Control& txt = form["txtName"];
  txt.onKeyDown = [&](int code, int) { log.push_back("down " + std::to_string(code)); };
  txt.onKeyPress = [&](int& ch) { log.push_back("press " + std::to_string(ch)); };
  txt.onChange = [&] { log.push_back("change " + txt.Text()); };
  txt.onKeyUp = [&](int code, int s) {
    log.push_back("up " + std::to_string(code) + " " + std::to_string(s));
  };
  script.Type("A");
  RunModal(form);
  // The parentheses around Log keep the preprocessor from splitting the macro's arguments at the
  // commas inside the braces.
  EXPECT_EQ(log,
            (Log{"down 65", "form press 65", "press 65", "change A", "form up 65 1", "up 65 1"}));
}

// Setting ch to 0 drops the character, and any other value takes its place. Of "xab" the x is
// dropped, a becomes A and b passes, giving "Ab"; the Backspace arrives as character 8 and is
// dropped too, so nothing is deleted. The four keys still give four key ups.
TEST_F(KeysTest, KeyPressMayChangeOrDiscardTheCharacterAndKeyUpStillComes) {
  ui::Control& txt = form["txtName"];
  int ups = 0;
  txt.onKeyPress = [](int& ch) {
    if (ch == 'x' || ch == 8) ch = 0;  // not even Backspace gets through
    if (ch == 'a') ch = 'A';
  };
  txt.onKeyUp = [&](int, int) { ++ups; };
  script.Type("xab").Key(ui::key::Back);
  RunModal(form);
  EXPECT_EQ(txt.Text(), "Ab");
  EXPECT_EQ(ups, 4);
}

TEST_F(KeysTest, EveryKeyComesUpWithItsPcCodeAndShiftState) {
  struct Case {
    int code, shift;
  };
  const Case cases[] = {
      {ui::key::Left, 0},
      {ui::key::Up, 0},
      {ui::key::Right, 0},
      {ui::key::Down, ui::shift::Shift},
      {ui::key::Home, 0},
      {ui::key::End, 0},
      {ui::key::PgUp, 0},
      {ui::key::PgDn, ui::shift::Ctrl},
      {ui::key::Enter, 0},
      {ui::key::Esc, 0},
      {ui::key::Delete, 0},
      {ui::key::F4, 0},
      {ui::key::Down, ui::shift::Alt},
      {'Q', ui::shift::Ctrl},
  };
  // No default or cancel button here: Enter and Esc reach the field.
  form["cmdOk"].defaultButton = false;
  Log expected;
  // The script and the expected log are built in the same pass, so they cannot get out of step
  // when a case is added. A new case must leave the focus in txtName, since that is where the key
  // ups are recorded; Tab, for example, would not fit here.
  for (const Case& c : cases) {
    script.Key(c.code, c.shift);
    expected.push_back(std::to_string(c.code) + "/" + std::to_string(c.shift));
  }
  form["txtName"].onKeyUp = [&](int code, int s) {
    log.push_back(std::to_string(code) + "/" + std::to_string(s));
  };
  RunModal(form);
  EXPECT_EQ(log, expected);
}

// Tab moves the focus while the key is going down, so txtOther already has it when the key up is
// due. The key up must still go to txtName, or a handler in the next field would see a key that
// was not pressed there.
TEST_F(KeysTest, KeyUpOfATabThatMovesTheFocusGoesToTheFieldItLeft) {
  form["txtName"].onKeyUp = [&](int code, int) {
    log.push_back("name up " + std::to_string(code));
  };
  form["txtOther"].onKeyUp = [&](int code, int) {
    log.push_back("other up " + std::to_string(code));
  };
  script.Key(ui::key::Tab).Then([] { EXPECT_EQ(FocusName(), "txtOther"); });
  RunModal(form);
  EXPECT_EQ(log, Log{"name up 9"});
}

// No handler hides the form, so one run can go through all the cases. The first Enter and the Esc
// reach cmdOk and cmdCancel from a one-line field. Then cmdSave is logged three times: for the
// click, which also gives it the focus, for Enter, which now goes to it and not to the default
// button, and for Space.
TEST_F(KeysTest, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
  form["cmdOk"].defaultButton = true;
  form["cmdCancel"].cancelButton = true;
  ui::Control& notes = form["txtNotes"];
  script.Type("a")
      .Key(ui::key::Enter)
      .Key(ui::key::Esc)
      .Click("frmKeys", "txtNotes")
      .Type("x")
      .Key(ui::key::Enter)  // a new line in the multi-line field, not OK
      .Type("y")
      .Click("frmKeys", "cmdSave")
      .Key(ui::key::Enter)  // a focused button presses itself
      .Key(ui::key::Space);
  RunModal(form);
  EXPECT_EQ(form["txtName"].Text(), "a");
  EXPECT_EQ(notes.Text(), "x\r\ny");
  EXPECT_EQ(log, (Log{"cmdOk", "cmdCancel", "cmdSave", "cmdSave", "cmdSave"}));
}

// The Tab first takes the focus away from txtName, otherwise Alt+N would have nothing to show.
// Alt+U is pressed while txtName has the focus, so the empty text at the end also proves that an
// access letter is not typed into the field.
TEST_F(KeysTest, AltWithAnAccessLetterPressesFocusesOrToggles) {
  ui::Control& urgent = form["chkUrgent"];
  script.Key(ui::key::Tab)
      .Key('N', ui::shift::Alt)  // the label's letter focuses the field after it
      .Then([] { EXPECT_EQ(FocusName(), "txtName"); })
      .Key('U', ui::shift::Alt)
      .Then([&] {
        EXPECT_EQ(urgent.Value(), 1);
        EXPECT_EQ(FocusName(), "chkUrgent");
      })
      .Key('S', ui::shift::Alt)
      .Key('Z', ui::shift::Alt);  // nothing has Z
  RunModal(form);
  EXPECT_EQ(log, Log{"cmdSave"});
  EXPECT_EQ(form["txtName"].Text(), "");
}

// So that typing replaces a remembered text; a multi-line text is not
// selected, and a click only places the caret.
TEST_F(KeysTest, AOneLineFieldReachedByTabOrItsLabelIsSelectedWholeButNotByAClick) {
  ui::Control& name = form["txtName"];
  ui::Control& other = form["txtOther"];
  ui::Control& notes = form["txtNotes"];
  name.SetText("alpha");
  other.SetText("beta");
  notes.SetText("gamma");
  // The check runs later, inside RunModal, when the call to selected has long returned. So start
  // and length are copied, while c refers to a control that lives as long as the form.
  const auto selected = [](const ui::Control& c, int start, int length) {
    return [&c, start, length] {
      EXPECT_EQ(ui::ActiveControl(), &c);
      EXPECT_EQ(c.SelStart(), start) << c.name;
      EXPECT_EQ(c.SelLength(), length) << c.name;
    };
  };
  // Each typed letter replaces the selected text, leaving "B" and "A". The three Tabs pass
  // txtOther and chkUrgent to reach txtNotes. After the click the caret stands at 0 with nothing
  // selected, so x is put before the B and gives "xB".
  script.Key(ui::key::Tab)
      .Then(selected(other, 0, 4))
      .Type("B")
      .Key(ui::key::Tab, ui::shift::Shift)
      .Then(selected(name, 0, 5))
      .Type("A")
      .Key(ui::key::Tab)
      .Key(ui::key::Tab)
      .Key(ui::key::Tab)
      .Then(selected(notes, 0, 0))
      .Key('N', ui::shift::Alt)
      .Then(selected(name, 0, 1))
      .Click("frmKeys", "txtOther")
      .Then(selected(other, 0, 0))
      .Type("x");
  RunModal(form);
  EXPECT_EQ(name.Text(), "A");
  EXPECT_EQ(other.Text(), "xB");
  EXPECT_EQ(notes.Text(), "gamma");
}

// The second call to AtNextKey discards the first, so "replaced" is not logged. The text in
// "before " is empty because the function runs ahead of the a being typed. It does not run again
// for b or the paste, but a new one set afterwards is set off by a paste alone.
TEST_F(KeysTest, WhatWaitsForTheNextKeyRunsOnceBeforeItAndALaterWishReplacesIt) {
  ui::AtNextKey([this] { log.push_back("replaced"); });
  ui::AtNextKey([this] { log.push_back("before " + form["txtName"].Text()); });
  script.Type("ab").Paste("c");
  RunModal(form);
  EXPECT_EQ(log, Log{"before "});
  EXPECT_EQ(form["txtName"].Text(), "abc");
  ui::AtNextKey([this] { log.push_back("at the paste"); });
  script.Paste("d");
  RunModal(form);
  EXPECT_EQ(log, (Log{"before ", "at the paste"}));
}

TEST_F(KeysTest, AccessLettersAreUnderlinedOnTheScreen) {
  ui::Show(form);
  const ui::Screen& screen = script.LastScreen();
  ui::Refresh();
  // cmdSave is a one-row button: "< Save >" centred in 12 cells, at client row 8.
  const int row = 3 + 8 + 1, col = 5 + 1 + 1;
  EXPECT_EQ(text::Sub(Line(row), col, 12), "  < Save >  ");
  EXPECT_TRUE(screen[row][col + 4].underline);
  EXPECT_EQ(screen[row][col + 4].ch, U'S');
  EXPECT_FALSE(screen[row][col + 5].underline);
}

}  // namespace

// The other controls on their own: list boxes (keys, letters, clicks and
// double clicks, sorted adding, the scroll indicator), option groups, check
// boxes, scroll bars (Change from the program, keys and the mouse), labels and
// disabled controls.
#include "ui_fixture.h"

namespace {

using ui::Kind;
using Log = std::vector<std::string>;

// Form frmControls sits at desktop row 2, column 5: its client area starts at
// screen row 4, column 6.
constexpr int kRow = 4, kCol = 6;

class ControlsTest : public UiTest {
 protected:
  ControlsTest()
      : form("frmControls", "Controls", 2, 5, 18, 60,
             {
                 // name      kind             row col h  w   tab caption  index
                 {"lstItems", Kind::ListBox, 0, 0, 4, 12, 0, ""},
                 {"optA", Kind::Option, 0, 20, 1, 10, 1, "&Alpha"},
                 {"optB", Kind::Option, 1, 20, 1, 10, 2, "&Beta"},
                 {"optC", Kind::Option, 2, 20, 1, 10, 3, "&Gamma"},
                 {"optX", Kind::Option, 4, 20, 1, 10, 4, "&X-ray"},
                 {"chkFlag", Kind::CheckBox, 6, 20, 1, 12, 5, "&Flag"},
                 {"scrValue", Kind::ScrollBar, 0, 40, 10, 1, 6, ""},
                 {"lblRow", Kind::Label, 6, 0, 1, 12, 7, "Row", 0},
                 {"lblText", Kind::Label, 8, 0, 3, 12, 8, "Two words and more words"},
                 {"cmdOff", Kind::Button, 12, 0, 1, 12, 9, "Off"},
             }),
        list(form["lstItems"]),
        bar(form["scrValue"]) {
    // Moves optX out of the group that the other three options share, so that the tests can tell a
    // change inside a group from one outside it.
    form["optX"].group = 2;
    list.onClick = [this] { log.push_back("click " + std::to_string(list.ListIndex())); };
    // Both handlers log the index as it is when the event arrives, so the log also shows that the
    // selection moved before the event was raised.
    list.onDblClick = [this] { log.push_back("double " + std::to_string(list.ListIndex())); };
    bar.max = 100;
    bar.largeChange = 10;
    // Set after the limits, so what the log holds comes from the tests' own changes of the value.
    bar.onChange = [this] { log.push_back(std::to_string(bar.Value())); };
  }

  void Fill(int count) {
    // The items are single letters from 'a' on, so item i is the letter at place i and a count up
    // to 26 stays within the alphabet.
    for (int i = 0; i < count; ++i) list.AddItem(std::string(1, static_cast<char>('a' + i)));
  }

  // The form must stay declared before the two references: members are initialised in the order of
  // declaration, and the references are bound to controls inside it.
  ui::Form form;
  ui::Control& list;
  ui::Control& bar;
};

TEST_F(ControlsTest, ListKeysMoveTheCurrentItemAndRaiseClickOnlyWhenItMoves) {
  Fill(10);
  // Nothing is selected at first, so Down picks item 0, and the Up after it logs nothing. With 10
  // items on 4 rows, End scrolls the top to 10 - 4 = 6. PgDn from item 0 goes to 3, one less than
  // the rows shown.
  script.Key(ui::key::Down)
      .Key(ui::key::Up)  // already at the first item
      .Key(ui::key::End)
      .Then([&] { EXPECT_EQ(list.topIndex, 6); })
      .Key(ui::key::Home)
      .Key(ui::key::PgDn)
      .Key(ui::key::PgUp)
      .Key(ui::key::Down);
  RunModal(form);
  EXPECT_EQ(log, (Log{"click 0", "click 9", "click 0", "click 3", "click 0", "click 1"}));
}

TEST_F(ControlsTest, ALetterJumpsToTheNextItemStartingWithItGoingRound) {
  for (const char* item : {"apple", "Banana", "avocado", "cherry"}) list.AddItem(item);
  // The search starts after the current item: "a" finds apple (0), then avocado (2), then goes
  // round to apple again. No item starts with z, so that key leaves the selection alone and logs
  // nothing.
  script.Type("a").Type("a").Type("a").Type("B").Type("z");
  RunModal(form);
  EXPECT_EQ(log, (Log{"click 0", "click 2", "click 0", "click 1"}));
}

TEST_F(ControlsTest, AClickPicksAnItemAndADoubleClickRaisesDblClick) {
  Fill(3);
  // A click on the item already selected raises Click again, whereas keys do so just when the
  // selection moves. A double click comes as a click followed by a DblClick.
  script.ClickItem("frmControls", "lstItems", 2)
      .ClickItem("frmControls", "lstItems", 2)  // a second later: another click, not a double
      .DblClickItem("frmControls", "lstItems", 1)
      .ClickAt(kRow + 3, kCol);  // below the last item: nothing
  RunModal(form);
  EXPECT_EQ(log, (Log{"click 2", "click 2", "click 1", "double 1"}));
}

TEST_F(ControlsTest, DoubleClicksNeedTheSameCellWithinTheInterval) {
  ui::Control& label = form.at("lblRow", 0);
  label.onClick = [&] { log.push_back("click"); };
  label.onDblClick = [&] { log.push_back("double"); };
  // The second press of a double click raises DblClick in place of another Click. The two ClickAt
  // calls hit the label's cell as separate clicks, so they log two clicks and no double.
  script.DblClick("frmControls", "lblRow", 0).ClickAt(kRow + 6, kCol).ClickAt(kRow + 6, kCol);
  RunModal(form);
  EXPECT_EQ(log, (Log{"click", "double", "click", "click"}));
}

TEST_F(ControlsTest, SortedListsAddInCollatingOrderKeepingEqualKeysInOrder) {
  list.sorted = true;
  // Letter case and trailing blanks do not count in the order, so "a  " equals "A" and goes behind
  // it, as "B" goes behind "b".
  for (const char* item : {"b", "A", "c", "a  ", "B"}) list.AddItem(item);
  Log items;
  for (int i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
  EXPECT_EQ(items, (Log{"A", "a  ", "b", "B", "c"}));

  list.SetListIndex(2);  // "b"
  // The new "a" goes in at 2, behind its equals, and pushes the selected "b" to 3. The selection
  // follows its item, so removing item 0 brings it back to 2, and removing the selected item
  // itself leaves -1.
  list.AddItem("a");
  EXPECT_EQ(list.ListIndex(), 3);
  list.RemoveItem(0);
  EXPECT_EQ(list.ListIndex(), 2);
  list.RemoveItem(2);
  EXPECT_EQ(list.ListIndex(), -1);
  list.SetListIndex(99);
  EXPECT_EQ(list.ListIndex(), -1);
}

TEST_F(ControlsTest, AListLongerThanItsRowsShowsAScrollIndicatorThatScrolls) {
  Fill(8);
  ui::Show(form);
  // The list's last column carries the arrows, so the text is "a", ten blanks and the arrow: 12
  // cells.
  EXPECT_EQ(text::Sub(Line(kRow), kCol, 12), "a          \u25B2");
  EXPECT_EQ(text::Sub(Line(kRow + 3), kCol + 11, 1), "\u25BC");
  script.ClickAt(kRow + 3, kCol + 11).Wheel(kRow, kCol, 1);
  RunModal(form);
  // The top has gone as far as it can, 8 items less 4 rows. Scrolling does not select, so the
  // index is still -1.
  EXPECT_EQ(list.topIndex, 4);
  EXPECT_EQ(list.ListIndex(), -1);
}

TEST_F(ControlsTest, OptionsOfOneGroupExcludeEachOtherAndArrowsMoveAmongThem) {
  ui::Control& a = form["optA"];
  ui::Control& c = form["optC"];
  ui::Control& x = form["optX"];
  Watch(form);
  a.SetValue(1);
  x.SetValue(1);
  // The starting values are set before this, so the log compared below holds just what the script
  // causes.
  log.clear();
  script.Click("frmControls", "optC")
      .Then([&] {
        EXPECT_EQ(a.Value(), 0);
        EXPECT_EQ(c.Value(), 1);
        EXPECT_EQ(x.Value(), 1);
      })
      .Key(ui::key::Down)  // round to the first of the group
      .Key(ui::key::Tab)   // one stop per group: on to optX
      .Key('G', ui::shift::Alt);
  RunModal(form);
  // Down from optC goes round to optA, passing over optX of the other group. Tab then skips optB
  // and optC. optX gains the focus without a click because it was already set, while the access
  // letter G both focuses and sets optC.
  EXPECT_EQ(log, (Log{"got lstItems", "lost lstItems", "got optC", "click optC", "lost optC",
                      "got optA", "click optA", "lost optA", "got optX", "lost optX", "got optC",
                      "click optC", "lost optC"}));
  EXPECT_EQ(a.Value(), 0);
  EXPECT_EQ(x.Value(), 1);
}

TEST_F(ControlsTest, ACheckBoxTogglesWithSpaceAndClickAndShowsItsMark) {
  ui::Control& flag = form["chkFlag"];
  int clicks = 0;
  flag.onClick = [&] { ++clicks; };
  flag.SetFocus();
  // Space sets the box and the click clears it again, so the value ends at 0 with two Click
  // events.
  script.Key(ui::key::Space)
      .Then([&] { EXPECT_EQ(text::Sub(Line(kRow + 6), kCol + 20, 8), "[X] Flag"); })
      .Click("frmControls", "chkFlag");
  RunModal(form);
  EXPECT_EQ(flag.Value(), 0);
  EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, AScrollBarRaisesChangeForEveryNewValueFromProgramKeysAndMouse) {
  // Four settings give three entries, 5, 100 and 10: an unchanged value raises no Change, and 500
  // is cut to 100 before it is reported.
  bar.SetValue(5);
  bar.SetValue(5);
  bar.SetValue(500);  // kept at the maximum
  bar.SetValue(10);
  // Arrows at rows 0 and 9; the track between; value 10 of 100 puts the thumb on track row 1.
  const int top = kRow, col = kCol + 40;
  ui::Show(form);
  EXPECT_EQ(text::Sub(Line(top + 2), col, 1), "\u2588");
  // From 10, the lower arrow gives 11, the upper one 10 again, and the track adds the large step
  // to make 20. Dragging the thumb to the last track row gives the maximum, 100. The mouse has
  // also given the bar the focus, so the keys after it reach the bar and not the list: 0, 10, 11.
  script.ClickAt(top + 9, col)
      .ClickAt(top, col)
      .ClickAt(top + 6, col)             // the track below the thumb: a large step
      .Drag(top + 2, col, top + 8, col)  // value 20: the thumb is still on track row 1
      .Key(ui::key::Home)
      .Key(ui::key::PgDn)
      .Key(ui::key::Down);
  RunModal(form);
  EXPECT_EQ(log, (Log{"5", "100", "10", "11", "10", "20", "100", "0", "10", "11"}));
}

TEST_F(ControlsTest, LabelsWrapTheirCaptionOverTheirRows) {
  ui::Show(form);
  // A line breaks at the last blank that fits 12 cells: "Two words and" would need 13 and "and
  // more words" 14. The rest of each row is blank.
  EXPECT_EQ(text::Sub(Line(kRow + 8), kCol, 12), "Two words   ");
  EXPECT_EQ(text::Sub(Line(kRow + 9), kCol, 12), "and more    ");
  EXPECT_EQ(text::Sub(Line(kRow + 10), kCol, 12), "words       ");
}

TEST_F(ControlsTest, DisabledControlsAreDimAndGetNoEventsAndHiddenOnesAreNotDrawn) {
  ui::Control& off = form["cmdOff"];
  off.enabled = false;
  off.onClick = [&] { log.push_back("off"); };
  form["lblText"].visible = false;
  // The click goes to the disabled button's cells. It must neither run the handler nor take the
  // focus from the list, and the hidden label has to leave its 12 cells blank.
  script.ClickAt(kRow + 12, kCol + 3).Then([&] {
    EXPECT_EQ(script.LastScreen()[kRow + 12][kCol + 4].fore, ui::color::Gray);
    EXPECT_EQ(text::Sub(Line(kRow + 8), kCol, 12), std::string(12, ' '));
    EXPECT_EQ(FocusName(), "lstItems");
  });
  RunModal(form);
  EXPECT_TRUE(log.empty());
}

}  // namespace

TEST_F(UiTest, ALabelWithoutMnemonicShowsItsAmpersandsAndTakesNoAccessKey) {
  ui::Form form("frmLines", "Lines", 0, 0, 6, 40,
                {{"lblLine", ui::Kind::Label, 0, 0, 1, 30, 0, "Fix R&D build"},
                 {"cmdOk", ui::Kind::Button, 2, 0, 1, 8, 1, "OK"}});
  // With this off, the ampersand is plain text and D is no access letter. Alt+D must then do
  // nothing, neither on the label nor through it on the button that follows in tab order.
  form["lblLine"].useMnemonic = false;
  int clicks = 0;
  form["cmdOk"].onClick = [&] { ++clicks; };
  script.Key('D', ui::shift::Alt).Then([&] {
    EXPECT_NE(ui::ScreenText().find("Fix R&D build"), std::string::npos);
  });
  RunModal(form);
  EXPECT_EQ(clicks, 0);
}

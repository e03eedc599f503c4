// The main window's menu bar: titles laid out on row 0, menus opened by
// mouse, F10 and Alt+letter, a title's click before its menu shows, disabled
// and hidden entries, command titles, and shortcuts from anywhere.
#include "ui_fixture.h"

namespace {

using ui::Kind;
using Log = std::vector<std::string>;

class MenuTest : public UiTest {
 protected:
  MenuTest()
      : main("frmMain", " ", 0, 0, 24, 80, {}),
        work("frmWork", "Work", 2, 5, 10, 40, {{"txtWork", Kind::TextBox, 1, 1, 1, 20, 0, ""}}),
        dialog("frmDialog", "Dialog", 4, 10, 6, 30,
               {{"cmdOk", Kind::Button, 1, 1, 1, 10, 0, "OK"}}) {
    ui::MenuBar& bar = main.menu;
    ui::MenuItem& file = bar.Add("menuFile", nullptr, "&File");
    bar.Add("menuNew", &file, "&New");
    bar.Add("menuSep", &file, "-");
    bar.Add("menuOpen", &file, "&Open", "", false);
    bar.Add("menuQuit", &file, "&Quit", "Ctrl+Q");
    ui::MenuItem& edit = bar.Add("menuEdit", nullptr, "&Edit");
    bar.Add("menuCopy", &edit, "&Copy", "Ctrl+C");
    bar.Add("menuSecret", nullptr, "Se&cret").visible = false;
    bar.Add("menuGap", nullptr, "   ");
    bar.Add("menuSave", nullptr, "&Save");
    for (const char* name : {"menuNew", "menuOpen", "menuQuit", "menuCopy", "menuSave"}) {
      bar[name].onClick = [this, name] { log.push_back(name); };
    }
    dialog["cmdOk"].onClick = [this] { ui::Hide(dialog); };
  }

  void SetUp() override {
    UiTest::SetUp();
    ui::SetMainWindow(main);
    ui::Show(main);
  }

  // Runs the main loop with frmWork shown, as the program does, until the script ends.
  void Play() {
    ui::Show(work);
    script.Then([] { ui::EndProgram(0); });
    EXPECT_EQ(EndStatus([] { ui::Run(); }), 0);
    EXPECT_TRUE(script.Done());
  }

  ui::Form main, work, dialog;
};

TEST_F(MenuTest, HiddenTitlesTakeNoRoomAndBlankTitlesPushTheOthersRight) {
  EXPECT_EQ(text::Left(Line(0), 24), " File  Edit       Save  ");
  main.menu["menuSecret"].visible = true;
  EXPECT_EQ(text::Left(Line(0), 32), " File  Edit  Secret       Save  ");
}

TEST_F(MenuTest, AClickOnATitleRunsItsClickBeforeItsMenuShows) {
  ui::MenuItem& open = main.menu["menuOpen"];
  main.menu["menuFile"].onClick = [&] {
    log.push_back("menuFile");
    open.enabled = true;
  };
  script.Menu("menuFile", "menuOpen").Menu("menuSave");
  Play();
  EXPECT_EQ(log, (Log{"menuFile", "menuOpen", "menuSave"}));
}

TEST_F(MenuTest, F10TheArrowsAndEnterPickAnEntrySkippingSeparatorsAndDisabledOnes) {
  script.Key(ui::key::F10)
      .Then([&] { EXPECT_EQ(ui::ActiveControl(), &work["txtWork"]); })
      .Key(ui::key::Down)
      .Key(ui::key::Down)
      .Key(ui::key::Enter)
      .Key(ui::key::F10)
      .Key(ui::key::Esc)
      .Type("a");  // the bar has let go of the keyboard
  Play();
  EXPECT_EQ(log, Log{"menuQuit"});
  EXPECT_EQ(work["txtWork"].Text(), "a");
}

TEST_F(MenuTest, AltAndATitleLetterOpensItsMenuAndALetterPicksAnEntry) {
  script.Key('F', ui::shift::Alt)
      .Type("o")  // Open is disabled: nothing
      .Type("n")
      .Key('S', ui::shift::Alt)  // a title without a menu is a command
      .Key('E', ui::shift::Alt)
      .Key(ui::key::Left)  // to File, whose menu drops at once
      .Key(ui::key::Up)
      .Key(ui::key::Enter);
  Play();
  EXPECT_EQ(log, (Log{"menuNew", "menuSave", "menuQuit"}));
}

TEST_F(MenuTest, DisabledEntriesRefuseTheMouseAndTheScriptSaysSo) {
  // The title, then Open (disabled), then the separator.
  script.ClickAt(0, 2).ClickAt(4, 3).ClickAt(3, 3).Then([&] { EXPECT_TRUE(log.empty()); });
  script.ClickAt(20, 60);  // outside: only closes the menu
  Play();
  EXPECT_TRUE(log.empty());

  const std::string failure = FailureOf([&] {
    script.Menu("menuFile", "menuOpen");
    ui::Run();
  });
  EXPECT_NE(failure.find("the entry menuOpen is disabled"), std::string::npos) << failure;
}

TEST_F(MenuTest, ShortcutsPickTheirEntryFromAnywhereUnlessItsTitleIsDisabled) {
  ui::Control& field = work["txtWork"];
  field.SetText("abc");
  script.Key(ui::key::Home, ui::shift::Shift)
      .Key('C', ui::shift::Ctrl)
      .Key('Q', ui::shift::Ctrl)
      .Then([&] {
        EXPECT_EQ(ui::Clipboard(), "");
        main.menu["menuEdit"].enabled = false;
      })
      .Key('C', ui::shift::Ctrl);  // now the field's own copy
  Play();
  EXPECT_EQ(log, (Log{"menuCopy", "menuQuit"}));
  EXPECT_EQ(ui::Clipboard(), "abc");
}

TEST_F(MenuTest, AShortcutMayRunAHandlerOfItsOwnInPlaceOfTheClick) {
  main.menu["menuSave"].shortcut = "F5";
  main.menu["menuSave"].onShortcut = [this] { log.push_back("save by key"); };
  main.menu["menuQuit"].onShortcut = [this] { log.push_back("quit by key"); };
  script.Key(ui::key::F5)
      .Menu("menuSave")
      .Key('Q', ui::shift::Ctrl)
      .Menu("menuFile", "menuQuit")
      .Key('C', ui::shift::Ctrl);  // an item without one picks as before
  Play();
  EXPECT_EQ(log, (Log{"save by key", "menuSave", "quit by key", "menuQuit", "menuCopy"}));
}

// The help over any window, a modal one too; F1 in a message box or in the
// help itself shows no further help.
TEST_F(MenuTest, F1ShowsTheHelpFromAnyWindowButABoxAndClosesAnOpenMenuFirst) {
  ui::Form help("frmHelpWindow", "Help", 3, 3, 6, 30,
                {{"cmdClose", Kind::Button, 1, 1, 1, 10, 0, "Close"}});
  help["cmdClose"].cancelButton = true;
  help["cmdClose"].onClick = [&help] { ui::Hide(help); };
  ui::SetHelpKey([this, &help] {
    log.push_back("help over " + ui::ActiveForm()->name);
    ui::Show(help, true);
  });
  work["txtWork"].onKeyUp = [](int code, int) {
    if (code == ui::key::F2) ui::MsgBox("Box");
  };
  script.Key(ui::key::F1)
      .Key(ui::key::F1)
      .Key(ui::key::Esc)
      .Key('F', ui::shift::Alt)
      .Key(ui::key::F1)
      .Key(ui::key::Esc)
      .Key('N')  // the File menu has closed: no New, an "n" typed
      .Key(ui::key::F2)
      .BoxKey("Box", ui::key::F1)
      .ExpectBox("Box")
      .Then([this] { ui::Show(dialog, true); })
      .Key(ui::key::F1)
      .Key(ui::key::Esc)
      .Click("frmDialog", "cmdOk");
  Play();
  EXPECT_EQ(log, (Log{"help over frmWork", "help over frmWork", "help over frmDialog"}));
  EXPECT_EQ(work["txtWork"].Text(), "n");
}

TEST_F(MenuTest, TheMenuBarIsOutOfReachWhileAModalFormIsShown) {
  script.Key('F', ui::shift::Alt)
      .Key('Q', ui::shift::Ctrl)
      .ClickAt(0, 2)
      .Click("frmDialog", "cmdOk");
  ui::Show(dialog, true);
  EXPECT_TRUE(log.empty());
  const std::string failure = FailureOf([&] {
    script.Menu("menuSave");
    ui::Show(dialog, true);
  });
  EXPECT_NE(failure.find("cannot be used now"), std::string::npos) << failure;
}

TEST_F(MenuTest, AnOpenMenuShowsItsEntriesShortcutsAndGreyDisabledEntries) {
  script.Key('F', ui::shift::Alt).Then([&] {
    const std::string rule =
        "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
        "\u2500";
    EXPECT_EQ(text::Left(Line(1), 17), "\u250C" + rule + "\u2510");
    EXPECT_EQ(text::Left(Line(2), 17), "\u2502 New           \u2502");
    EXPECT_EQ(text::Left(Line(3), 17), "\u251C" + rule + "\u2524");
    EXPECT_EQ(text::Left(Line(5), 17), "\u2502 Quit   Ctrl+Q \u2502");
    const ui::Screen& screen = script.LastScreen();
    EXPECT_EQ(screen[4][2].fore, ui::color::Gray);   // Open is disabled
    EXPECT_EQ(screen[2][2].back, ui::color::Black);  // New is highlighted
    EXPECT_TRUE(screen[0][1].underline);             // F of File
    EXPECT_EQ(screen[0][1].back, ui::color::Black);  // the open title
  });
  script.Key(ui::key::Esc);
  Play();
}

}  // namespace

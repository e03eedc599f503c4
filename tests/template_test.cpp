// The template dialog: the four templates read afresh at each opening, the
// edits of each kept while the option buttons switch between them, OK writing
// all four (each text followed by one CR LF) and Cancel none, a template that
// cannot be written told with its file while every edit stays for OK again,
// and the Setup menu's entry opening it over the problem list.
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "fixture.h"
#include "list/pr_list.h"
#include "list/problist.h"
#include "screens/template.h"
#include "shell/mainmenu.h"

namespace {

class TemplateTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    UseAlphaAsAlice();
    ShowListWindow();
  }

  void TearDown() override {
    ReportTable.reset();
    ProgramTest::TearDown();
  }

  std::string PathOf(const std::string& name) const { return Home() + "/ALPHA/" + name; }

  // A template file's bytes; nullopt when there is none.
  std::optional<std::string> FileOf(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  void PutFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary | std::ios::trunc) << bytes;
  }

  // The dialog opened from the Setup menu, as its entry does; returns when
  // the script has closed it.
  static void OpenDialog() { frmMainMenu.menuSetupTemplates.onClick(); }

  // Types at the start of the template on show.
  void TypeAtStart(const std::string& typed) {
    script.Click("frmTemplate", "txtTemplate").Type(typed);
  }
};

TEST_F(TemplateTest, WithoutFilesTheFourAreEmptyAndOkCreatesEachHoldingOnlyALineEnd) {
  for (const char* option : {"optInvestigation", "optResolution", "optVerification"}) {
    script.Then([] { EXPECT_EQ(frmTemplate.txtTemplate.Text(), ""); }).Click("frmTemplate", option);
  }
  script.Then([] {
    EXPECT_EQ(frmTemplate.txtTemplate.Text(), "");
    EXPECT_EQ(ShownTemplate, 4);
  });
  script.Click("frmTemplate", "cmdOk");
  OpenDialog();
  EXPECT_FALSE(frmTemplate.Visible());
  for (const char* name : kTemplateFiles) EXPECT_EQ(FileOf(name), "\r\n") << name;
  EXPECT_TRUE(script.BoxesSeen().empty());
}

// Every line read gains CR LF, and the write adds one more: a template saved
// unchanged grows by one empty line each time.
TEST_F(TemplateTest, ATemplateSavedUnchangedGainsOneEmptyLine) {
  struct Case {
    const char* file;
    const char* saved;
  };
  const Case cases[] = {
      {"", "\r\n"},
      {"one\r\ntwo\r\n", "one\r\ntwo\r\n\r\n"},
      {"one\ntwo", "one\r\ntwo\r\n\r\n"},  // LF ends and a last line without one
      {"Überprüfung: ☐\r\n", "Überprüfung: ☐\r\n\r\n"},
  };
  for (const Case& c : cases) {
    PutFile("INV.TEM", c.file);
    script.Click("frmTemplate", "cmdOk");
    OpenDialog();
    EXPECT_EQ(FileOf("INV.TEM"), c.saved) << c.file;
  }
}

// Switching between the templates keeps the edits of each; OK writes them
// all, Cancel none, and the next opening shows what the files hold.
TEST_F(TemplateTest, EditsStayWhileSwitchingUntilOkWritesThemOrCancelDropsThem) {
  for (const char* close : {"cmdCancel", "cmdOk"}) {
    SCOPED_TRACE(close);
    PutFile("DES.TEM", "Steps:\r\n");
    PutFile("RES.TEM", "Fix:\r\n");
    std::filesystem::remove(PathOf("INV.TEM"));
    std::filesystem::remove(PathOf("VER.TEM"));
    TypeAtStart("1 ");
    script.Click("frmTemplate", "optResolution").Then([] {
      EXPECT_EQ(frmTemplate.txtTemplate.Text(), "Fix:\r\n");
    });
    TypeAtStart("2 ");
    script.Click("frmTemplate", "optDescription")
        .Then([] { EXPECT_EQ(frmTemplate.txtTemplate.Text(), "1 Steps:\r\n"); })
        .Click("frmTemplate", "optResolution")
        .Then([] {
          EXPECT_EQ(frmTemplate.txtTemplate.Text(), "2 Fix:\r\n");
          EXPECT_EQ(TemplateTexts[0], "1 Steps:\r\n");
        })
        .Click("frmTemplate", close);
    OpenDialog();
    const bool ok = std::string_view(close) == "cmdOk";
    EXPECT_EQ(FileOf("DES.TEM"), ok ? "1 Steps:\r\n\r\n" : "Steps:\r\n");
    EXPECT_EQ(FileOf("RES.TEM"), ok ? "2 Fix:\r\n\r\n" : "Fix:\r\n");
    EXPECT_EQ(FileOf("INV.TEM"), ok ? std::optional<std::string>("\r\n") : std::nullopt);

    // The next opening reads the files again and starts at the Description.
    const std::string description = *FileOf("DES.TEM");
    script
        .Then([&] {
          EXPECT_EQ(frmTemplate.txtTemplate.Text(), description);
          EXPECT_EQ(frmTemplate.optDescription.Value(), 1);
          EXPECT_EQ(TemplateTexts[2], *FileOf("RES.TEM"));
        })
        .Key(ui::key::Esc);  // Cancel, as the user expects of a dialog
    OpenDialog();
    EXPECT_FALSE(frmTemplate.Visible());
  }
  EXPECT_TRUE(script.BoxesSeen().empty());
}

// A write that fails is told once with the file and its cause; nothing is
// lost: the dialog stays with every edit, the file keeps what it held, and OK
// again saves once the cause is gone.
TEST_F(TemplateTest, ATemplateThatCannotBeWrittenIsToldAndOkAgainSavesEveryEdit) {
  PutFile("VER.TEM", "Checked by:\r\n");
  const std::string blocked = PathOf("RES.TEM");
  TypeAtStart("Seen in ");
  script.Click("frmTemplate", "optResolution");
  TypeAtStart("Fixed in");
  // Something not a file takes the template's name while the dialog is open.
  script.Then([&] { std::filesystem::create_directory(blocked); })
      .Click("frmTemplate", "cmdOk")
      .ExpectBox("The template could not be saved to file " + blocked +
                     "\r\n\r\nA folder was found in its place.",
                 ui::Answer::Ok, "Error")
      .Then([&] {
        EXPECT_TRUE(frmTemplate.Visible());
        EXPECT_EQ(frmTemplate.txtTemplate.Text(), "Fixed in");
        EXPECT_EQ(TemplateTexts[0], "Seen in ");
        EXPECT_EQ(TemplateTexts[2], "Fixed in");
        EXPECT_TRUE(std::filesystem::is_directory(blocked));
        EXPECT_FALSE(std::filesystem::exists(blocked + ".tmp"));
        EXPECT_EQ(FileOf("VER.TEM"), "Checked by:\r\n");  // not reached: unchanged
        EXPECT_EQ(script.BoxesSeen().size(), 1U);
        std::filesystem::remove(blocked);
      })
      .Click("frmTemplate", "cmdOk");
  OpenDialog();
  EXPECT_FALSE(frmTemplate.Visible());
  EXPECT_EQ(script.BoxesSeen().size(), 1U);
  EXPECT_EQ(FileOf("DES.TEM"), "Seen in \r\n");
  EXPECT_EQ(FileOf("INV.TEM"), "\r\n");
  EXPECT_EQ(FileOf("RES.TEM"), "Fixed in\r\n");
  EXPECT_EQ(FileOf("VER.TEM"), "Checked by:\r\n\r\n");
}

// A template that exists but cannot be read is told at the opening; OK does
// not put an empty template in its place.
TEST_F(TemplateTest, ATemplateThatCannotBeReadIsLeftAsItIsUnlessOneIsWritten) {
  const std::string looped = PathOf("INV.TEM");
  std::filesystem::create_symlink("INV.TEM", looped);
  const std::string told =
      "Can't open file " + looped +
      "\r\n\r\nA symbolic link was found in its place; links inside a shared folder are not "
      "followed.";
  script.ExpectBox(told).Click("frmTemplate", "cmdOk");
  OpenDialog();
  EXPECT_TRUE(std::filesystem::is_symlink(looped));
  EXPECT_EQ(FileOf("DES.TEM"), "\r\n");
  EXPECT_EQ(FileOf("VER.TEM"), "\r\n");

  // Written, it is refused too: nothing in a shared folder is written in a
  // link's place.
  script.ExpectBox(told).Click("frmTemplate", "optInvestigation");
  TypeAtStart("Cause:");
  script.Click("frmTemplate", "cmdOk")
      .ExpectBox("The template could not be saved to file " + looped +
                     "\r\n\r\nA symbolic link was found in its place; links inside a shared "
                     "folder are not followed.",
                 ui::Answer::Ok, "Error")
      .Click("frmTemplate", "cmdCancel");
  OpenDialog();
  EXPECT_TRUE(std::filesystem::is_symlink(looped));
}

// From list mode the Setup menu's entry covers the list and hides the
// list-mode titles; OK and Cancel bring both back.
TEST_F(TemplateTest, TheSetupMenuOpensItOverTheListAndOkOrCancelReturnsToTheList) {
  PutFile("DES.TEM",
          "Steps to reproduce:\r\n1.\r\n2.\r\n\r\nExpected result:\r\n\r\nActual result:\r\n");
  auto inDialog = [] {
    EXPECT_TRUE(frmTemplate.Visible());
    EXPECT_FALSE(frmProbList.Visible());
    EXPECT_FALSE(frmMainMenu.menuSetup.visible);
    EXPECT_FALSE(frmMainMenu.menuEditPR.visible);
  };
  auto inList = [] {
    EXPECT_FALSE(frmTemplate.Visible());
    EXPECT_TRUE(frmProbList.Visible());
    EXPECT_TRUE(frmMainMenu.menuSetup.visible);
    EXPECT_TRUE(frmMainMenu.menuExit.visible);
  };
  script.Menu("menuSetup", "menuSetupTemplates")
      .Then([&] {
        inDialog();
        ExpectScreen("template_description", ui::ScreenText());
      })
      .Click("frmTemplate", "cmdCancel")
      .Then(inList)
      .Menu("menuSetup", "menuSetupTemplates")
      .Then(inDialog)
      .Click("frmTemplate", "cmdOk")
      .Then(inList)
      .Then([] { ui::EndProgram(0); });
  EXPECT_THROW(ui::Run(), ui::ProgramEnd);
}

}  // namespace

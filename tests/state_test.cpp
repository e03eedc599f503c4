// The program's reset: every window built anew from its design, every shared
// value and every module's state as at program start. The test dirties all of
// it and compares a description of the whole state before and after.
#include <algorithm>
#include <sstream>
#include <string>

#include "fixture.h"
#include "list/pr_list.h"
#include "list/problist.h"
#include "platform/printout.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/util.h"
#include "reports/printer.h"
#include "screens/editwin.h"
#include "screens/poplist.h"
#include "screens/pr.h"
#include "screens/template.h"
#include "setup/addproj.h"
#include "shell/mainmenu.h"
#include "shell/statbar.h"

namespace {

// Writes one line per menu item and then its sub-items, indented two spaces more per level: the
// titles start at depth 1, so an entry below a title is indented by four. Enabled, visible and
// checked run together as three digits, and a handler shows only as "wired", since functions can't
// be compared or printed.
void DescribeMenu(std::ostringstream& out, const std::vector<ui::MenuItem*>& items, int depth) {
  for (const ui::MenuItem* item : items) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << item->name << " '"
        << item->caption << "' " << item->enabled << item->visible << item->checked
        << (item->onClick ? " wired" : "") << "\n";
    DescribeMenu(out, item->items, depth + 1);
  }
}

// Puts everything about a control that a command or the user can change into two output pieces:
// its place, flags, colours and text first, then its list rows and selection. Text() and Value()
// are written beside the caption because a control can change in one of them alone. The four
// handlers share one "wired" mark.
void DescribeControl(std::ostringstream& out, const ui::Control& c) {
  out << "  " << c.name << "(" << c.index << ") " << c.top << "," << c.left << " " << c.height
      << "x" << c.width << " tab " << c.tabIndex << c.tabStop << " '" << c.caption << "' '"
      << c.Text() << "' " << c.enabled << c.visible << c.reverse << " colours " << c.foreColor
      << "/" << c.backColor << " value " << c.Value() << " max " << c.maxLength << c.multiLine
      << c.password << c.readOnly << c.sorted << " list " << c.ListIndex() << "/" << c.ListCount();
  // Each row is bracketed, so that an empty row, or one holding spaces, still shows in the text.
  for (int i = 0; i < c.ListCount(); ++i) out << " [" << c.List(i) << "]";
  out << " sel " << c.SelStart() << "+" << c.SelLength()
      << (c.onClick || c.onChange || c.onKeyUp || c.onGotFocus ? " wired" : "") << "\n";
}

// Everything a reset must put back, as text, so that a difference names what
// was left behind.
std::string DescribeProgram() {
  std::ostringstream out;
  std::vector<ui::Form*> forms = ui::AllForms();
  // Sorting by name makes the two descriptions comparable line by line, whatever order AllForms()
  // gives the windows in.
  std::sort(forms.begin(), forms.end(),
            [](const ui::Form* a, const ui::Form* b) { return a->name < b->name; });
  for (const ui::Form* form : forms) {
    out << form->name << " '" << form->caption << "' " << form->top << "," << form->left << " "
        << form->height << "x" << form->width << " shown " << form->Visible() << "\n";
    for (const auto& control : form->controls()) DescribeControl(out, *control);
    DescribeMenu(out, form->menu.titles, 1);
  }
  // The record is read through its database row, so the fields need not be listed here one by one;
  // std::visit prints each with the type it holds.
  const store::Row record = RowOf(ProblemRecord);
  out << "record";
  for (const store::Value& v : record.values) {
    std::visit([&out](const auto& value) { out << " [" << value << "]"; }, v);
  }
  // Pointers and callbacks are written only as set or not set: an address would say nothing in a
  // failure message.
  out << "\ntexts " << FormatReportTexts(ReportTexts) << "\nhome '" << HomeDir << "' '"
      << SetupDbPath << "' user '" << CurrentUser << "' " << UserRecord.Name << UserRecord.Standard
      << UserRecord.AssignPR << UserRecord.CLOSEPR << UserRecord.Setup << UserRecord.PwHash
      << " project '" << CurrentProject << "' '" << ProjectDbPath << "' workflow "
      << WorkflowOptions.AllowWork << WorkflowOptions.WhenToClose << " action "
      << static_cast<int>(CurrentAction) << "\nlocked " << ReportLocked() << " table "
      << (ReportTable != nullptr) << " copy '" << LocalCopyPath << "' list " << SelectedCount << ","
      << CurrentPosition << "," << CurrentRow << "," << ScrollGuard << " snapshot '"
      << ShownTextSnapshot << "' view " << static_cast<bool>(OnViewRequested) << " pop "
      << (frmPop.field != nullptr) << "\ntemplates " << ShownTemplate;
  for (const std::string& t : TemplateTexts) out << " '" << t << "'";
  out << "\nprint " << PrintChosen << " '" << printout::Destination() << "'\n";
  out << "projects dialog " << (frmAddProj.shared != nullptr) << " added "
      << frmAddProj.added.size() << " deleted " << frmAddProj.deleted.size() << "\n";
  return out.str();
}

class ResetTest : public ProgramTest {};

TEST_F(ResetTest, AResetPutsEveryWindowAndValueBackAsAtStart) {
  // This must come before the first setup call, because it is the state that the reset is measured
  // against.
  const std::string atStart = DescribeProgram();
  MakeSetupDatabase({{"Alice"}});
  MakeProjects({"ALPHA"});

  // A project open with its list, a report locked and filled in, windows moved.
  SetHome(Home());
  SetCurrentProject("ALPHA");
  CurrentUser = "Alice";
  UserRecord = {"Alice", 1, 1, 1, 1, "hash"};
  WorkflowOptions = {1, kCloseWhenResolved, 0, 0, 0, 0, 0};
  OpenProblemList();
  CurrentAction = Action::Resolve;
  ProblemRecord = {7,     "A title", 3,  kResolved, "Software", "Code Review", 1, 1, "Alice", "Bob",
                   "Bob", "Carol",   "", 34398,     34399,      34400,         0, 0, 34400,   1,
                   2,     3,         4,  5,         6};
  ReportTexts = {"what", "why", "how", ""};
  // The lock is held by a file descriptor, which is more than a value to clear: the reset has to
  // let go of it. The end of the test proves this by taking the lock again.
  ReportLock = fs::EditLock::Take(ReportTextPath(7));
  ASSERT_TRUE(ReportLocked());
  ShownTextSnapshot = "what";
  TemplateTexts = {"des", "inv", "res", "ver"};
  ShownTemplate = 3;
  PrintChosen = true;
  printout::SetDestination("LPT2");
  OnViewRequested = [] {};
  // With this handler in place a file failure is answered without a box, so the box expected at
  // the end appears only if the reset has removed the handler.
  SetFileErrorHandler(
      [](const std::string&, ui::Buttons, const std::string&) { return ui::Answer::Ignore; });
  MaximizeTextWindow();
  frmEditWin.caption = kResolutionCaption;
  frmEditWin.txtInfo.foreColor = ui::color::Gray;
  frmEditWin.txtInfo.SetText("what");
  frmMainMenu.menuSetup.enabled = false;
  SetListMenus(false);
  SetEditMenus(true);
  ui::Show(frmEditWin);
  ui::Show(frmProbRpt);
  frmProbRpt.txtPriority.enabled = true;
  frmProbRpt.lstPriority.AddItem("1 Blocking");
  // An open pick list ties frmPop to the field it fills, the pointer that DescribeProgram reports
  // as "pop".
  OpenPickListBelow(frmProbRpt.txtPriority, frmProbRpt.lstPriority);
  ASSERT_TRUE(frmPop.Visible());
  ShowStatus("Saving data");
  frmAddProj.shared = &frmSelProj.lstProjects;
  frmAddProj.added = {"BETA"};
  frmAddProj.deleted = {"GAMMA"};
  // Every control of every window changed as a command or the user would.
  for (ui::Form* form : ui::AllForms()) {
    // Moving each window by one row makes its line differ even if it has no controls.
    form->top += 1;
    for (const auto& control : form->controls()) {
      control->enabled = !control->enabled;
      control->caption += "*";
      control->SetText(control->Text() + "typed");
      control->AddItem("extra");
      // The value is set only on check boxes; the changes above are made to controls of every
      // kind.
      if (control->kind == ui::Kind::CheckBox) control->SetValue(1);
    }
  }
  // Guards the comparison below: if the description did not notice the changes, the test would
  // pass without any reset.
  ASSERT_NE(DescribeProgram(), atStart);

  // The script is attached after the reset because the status line and the box checked below need
  // a screen to go to.
  ResetProgramState();
  ui::Attach(script);
  EXPECT_EQ(DescribeProgram(), atStart);
  // The lock is gone with its file descriptor.
  EXPECT_NE(fs::EditLock::Take(ReportTextPath(7)), nullptr);
  // The status line shows on the status bar again, and file failures in a box.
  ShowStatus("Loading");
  EXPECT_TRUE(frmStatusBar.Visible());
  ShowStatus("");
  script.ExpectBox("Can't open file " + Home() + "/ALPHA/0042.PR", ui::Answer::Ok, "");
  ShowFileError("Can't open file ", Home() + "/ALPHA/0042.PR", "", ui::Buttons::Ok, "");
}

}  // namespace

// The main window and its menu bar. The bar's titles are grouped by mode:
//   list  EditPR View Select Projects Reports Setup   About Exit
//   view  EditPR Window Next Previous Print List
//   edit  Save Edit Window          Cancel
// List mode is entered at start-up and by ReturnToList, view mode by
// ShowReport, edit mode by the report commands. Each item's click is
// dispatched to the routine that does its work.
#include "shell/mainmenu.h"

#include <string>
#include <vector>

#include "list/pr_list.h"
#include "list/problist.h"
#include "platform/files.h"
#include "platform/text.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/util.h"
#include "reports/printer.h"
#include "reports/reports.h"
#include "reports/rptsubs1.h"
#include "screens/editwin.h"
#include "screens/pr.h"
#include "screens/template.h"
#include "setup/addproj.h"
#include "setup/adduser.h"
#include "setup/priority.h"
#include "setup/type.h"
#include "shell/about.h"
#include "shell/sel_proj.h"
#include "shell/statbar.h"
#include "workflow/editpr.h"
#include "workflow/workflow.h"

MainMenuForm frmMainMenu;

namespace {

struct MenuDesign {
  const char* name;
  const char* parent;  // "" for a title of the bar
  const char* caption;
  const char* shortcut;
  bool enabled;
};

// The menu tree in menu-bar order; "-" is a separator.
constexpr MenuDesign kMenus[] = {
    // clang-format off
    // name                 parent        caption                 shortcut  enabled
    {"menuEditPR",          "",           "&EditPR",              "",       true},
    {"menuOriginate",       "menuEditPR", "&New",                 "",       true},
    {"menuSep1",            "menuEditPR", "-",                    "",       true},
    {"menuAssign",          "menuEditPR", "&Assign",              "",       true},
    {"menuPostpone",        "menuEditPR", "&Postpone",            "",       true},
    {"menuInvestigate",     "menuEditPR", "&Investigate",         "",       true},
    {"menuResolve",         "menuEditPR", "&Resolve",             "",       true},
    {"menuVerify",          "menuEditPR", "&Verify",              "",       true},
    {"menuFail",            "menuEditPR", "&Fail",                "",       true},
    {"menuClose",           "menuEditPR", "&Close",               "",       true},
    {"menuSep2",            "menuEditPR", "-",                    "",       true},
    {"menuModify",          "menuEditPR", "&Modify",              "",       true},
    {"menuView",            "",           "&View",                "",       true},
    {"menuSelect",          "",           "&Select",              "",       true},
    {"menuProject",         "",           "&Projects",            "",       true},
    {"menuReport",          "",           "&Reports",             "",       true},
    {"menuSetup",           "",           "Se&tup",               "",       true},
    {"menuSetupUsers",      "menuSetup",  "&Users",               "",       true},
    {"menuSetupProjects",   "menuSetup",  "Pro&jects",            "",       true},
    {"menuSep3",            "menuSetup",  "-",                    "",       true},
    {"menuSetupPriorities", "menuSetup",  "&Priorities",          "",       true},
    {"menuSetupProbTypes",  "menuSetup",  "Problem T&ypes",       "",       true},
    {"menuSetupDetect",     "menuSetup",  "&Detection Methods",   "",       true},
    {"menuSetupTemplates",  "menuSetup",  "&Templates",           "",       true},
    {"menuSetupWorkflow",   "menuSetup",  "&Workflow",            "",       true},
    {"menuSpace1",          "",           "               ",      "",       true},
    {"menuAbout",           "",           "&About",               "",       true},
    {"menuExit",            "",           "E&xit",                "",       true},
    {"menuSave",            "",           "&Save",                "",       true},
    {"menuEdit",            "",           "&Edit",                "",       false},
    {"menuEditCopy",        "menuEdit",   "&Copy",                "Ctrl+C", true},
    {"menuEditCut",         "menuEdit",   "Cu&t",                 "Ctrl+X", true},
    {"menuEditPaste",       "menuEdit",   "&Paste",               "Ctrl+V", true},
    {"menuEditDelete",      "menuEdit",   "&Delete",              "",       true},
    {"menuEditPasteFile",   "menuEdit",   "Paste &File",          "",       true},
    {"menuWindow",          "",           "&Window",              "",       true},
    {"menuWinData",         "menuWindow", "&1 Data",              "",       true},
    {"menuWinDes",          "menuWindow", "&2 Description",       "",       true},
    {"menuWinInv",          "menuWindow", "&3 Investigation",     "",       false},
    {"menuWinRes",          "menuWindow", "&4 Resolution",        "",       false},
    {"menuWinVer",          "menuWindow", "&5 Verification",      "",       false},
    {"menuWinSep1",         "menuWindow", "-",                    "",       true},
    {"menuWinMinMax",       "menuWindow", "&MinMax",              "Ctrl+M", true},
    {"menuSpace2",          "",           "                    ", "",       true},
    {"menuSpace3",          "",           "                    ", "",       true},
    {"menuSpace4",          "",           "    ",                 "",       true},
    {"menuCancel",          "",           "&Cancel",              "",       true},
    {"menuNext",            "",           "&Next",                "",       true},
    {"menuPrevious",        "",           "&Previous",            "",       true},
    {"menuPrintPR",         "",           "Prin&t",               "",       true},
    {"menuList",            "",           "&List",                "",       true},
    // clang-format on
};

constexpr const char* kListTitles[] = {"menuEditPR",  "menuView",   "menuSelect",
                                       "menuProject", "menuReport", "menuSetup",
                                       "menuSpace1",  "menuAbout",  "menuExit"};
constexpr const char* kEditTitles[] = {"menuSave",   "menuEdit",   "menuWindow", "menuSpace2",
                                       "menuSpace3", "menuSpace4", "menuCancel"};
constexpr const char* kViewTitles[] = {"menuEditPR", "menuWindow",   "menuList",
                                       "menuNext",   "menuPrevious", "menuPrintPR"};

ui::MenuItem& Item(const char* name) {
  return frmMainMenu.menu[name];
}

// The Window menu's entries for the texts after the Description.
void EnableLaterTexts(bool enabled) {
  for (const char* name : {"menuWinInv", "menuWinRes", "menuWinVer"}) Item(name).enabled = enabled;
}

template <std::size_t N>
void SetTitles(const char* const (&titles)[N], bool show) {
  for (const char* name : titles) Item(name).visible = show;
}

ui::MenuBar& BuildMenus(ui::MenuBar& bar) {
  for (const MenuDesign& item : kMenus) {
    ui::MenuItem* parent = *item.parent ? &bar[item.parent] : nullptr;
    bar.Add(item.name, parent, item.caption, item.shortcut, item.enabled);
  }
  return bar;
}

// The text of ReportTexts that a caption of the text window names.
std::string* TextOfCaption(const std::string& caption) {
  if (caption == kDescriptionCaption) return &ReportTexts.Description;
  if (caption == kInvestigationCaption) return &ReportTexts.Investigation;
  if (caption == kResolutionCaption) return &ReportTexts.Resolution;
  if (caption == kVerificationCaption) return &ReportTexts.Verification;
  return nullptr;
}

bool HasCurrentReport() {
  return ReportTable && !ReportTable->AtBOF() && !ReportTable->AtEOF();
}

// Offers the report commands that fit the current report's state; the full
// rules of each command still apply when it runs.
void menuEditPR_Click() {
  for (const char* name : {"menuAssign", "menuPostpone", "menuInvestigate", "menuResolve",
                           "menuVerify", "menuFail", "menuClose"}) {
    Item(name).enabled = false;
  }
  Item("menuModify").enabled = true;
  if (!HasCurrentReport()) {
    Item("menuModify").enabled = false;
    return;
  }
  std::vector<const char*> offered;
  switch (ProblemRecord.Status) {
    case kNew:
      offered = {"menuPostpone", "menuAssign"};
      if (WorkflowOptions.AllowWork == 1) {
        offered.insert(offered.end(), {"menuInvestigate", "menuResolve"});
      }
      break;
    case kAssigned:
      offered = {"menuPostpone", "menuInvestigate", "menuResolve"};
      break;
    case kInvestigated:
      offered = {"menuPostpone", "menuResolve"};
      break;
    case kResolved:
      offered = {"menuVerify", "menuFail"};
      break;
    case kFailed:
      offered = {"menuResolve"};
      break;
    case kVerified:
      offered = {"menuClose"};
      break;
    case kPostponed:
      offered = {"menuAssign"};
      break;
    default:
      break;
  }
  for (const char* name : offered) Item(name).enabled = true;
}

void VerifyOrFail(int action, const char* statusName) {
  if (UserRecord.Standard == 0) {
    ui::MsgBox("You don't have VERIFY privilege.");
    return;
  }
  if (CheckCurrentReport() != 0) return;
  CurrentAction = action;
  VerifyOrFailReport(statusName);
}

void ShowText(const char* caption) {
  frmEditWin.caption = caption;
  frmEditWin.txtInfo.SetText(*TextOfCaption(caption));
  ShownTextSnapshot = frmEditWin.txtInfo.Text();
  frmEditWin.txtInfo.enabled = true;
  frmEditWin.txtInfo.SetFocus();
}

// Shows one of the four texts; only the command that owns it, or Modify, may
// change it.
void ShowTextEntry(const char* caption, std::initializer_list<int> owners) {
  ShowText(caption);
  bool owned = CurrentAction == 9;
  for (int action : owners) owned = owned || CurrentAction == action;
  frmEditWin.txtInfo.enabled = owned;
}

void menuWindow_Click() {
  EnableLaterTexts(true);
  if (CurrentAction == 1 || CurrentAction == 2) {
    EnableLaterTexts(false);
  } else if (CurrentAction == 3) {
    Item("menuWinRes").enabled = false;
    Item("menuWinVer").enabled = false;
  } else if (CurrentAction == 4) {
    Item("menuWinVer").enabled = false;
  }
  StoreShownText();
}

void menuWinData_Click() {
  frmProbRpt.txtTitle.SetFocus();
  TileTextWindow();
}

void menuWinMinMax_Click() {
  frmEditWin.txtInfo.SetFocus();
  if (frmEditWin.top != 0) {
    MaximizeTextWindow();
  } else {
    TileTextWindow();
  }
}

void menuEditCopy_Click() {
  ui::SetClipboard(frmEditWin.txtInfo.SelText());
  frmEditWin.txtInfo.SetSelLength(0);
}

void menuEditCut_Click() {
  ui::SetClipboard(frmEditWin.txtInfo.SelText());
  frmEditWin.txtInfo.SetSelText("");
}

void menuEditPaste_Click() {
  frmEditWin.txtInfo.SetSelText(ui::Clipboard());
}

void menuEditDelete_Click() {
  frmEditWin.txtInfo.SetSelText("");
}

// Inserts a file's lines, each preceded by a line break, in place of the
// selection.
void menuEditPasteFile_Click() {
  const std::optional<std::string> name = ui::InputBox("Enter name of file to paste");
  if (!name || name->empty()) return;
  std::vector<std::string> lines;
  if (!fs::ReadLines(*name, lines)) {
    ui::MsgBox("Cannot open file " + text::MakeValidUtf8(*name));
    return;
  }
  std::string pasted;
  for (const std::string& line : lines) pasted += "\r\n" + line;
  frmEditWin.txtInfo.SetSelText(pasted);
}

void NextOrPrevious(bool next) {
  if (next && CurrentPosition == SelectedCount) {
    ui::MsgBox("End of List");
    return;
  }
  if (!next && CurrentPosition == 1) {
    ui::MsgBox("Start of List");
    return;
  }
  if (next) {
    LineDown();
  } else {
    LineUp();
  }
  LoadCurrentReport();
  ReadReportTexts();
  frmEditWin.txtInfo.SetText(ReportTexts.Description);
  frmEditWin.caption = kDescriptionCaption;
}

void menuPrintPR_Click() {
  if (!ShowPrintDialog("Print Problem Report")) return;
  ReadCurrentReport();
  ReadReportTexts();
  PrintProblemReport();
}

void menuProject_Click() {
  frmSelProj.height = 15;  // cuts off the note meant for the start-up
  ui::Show(frmSelProj, true);
}

// The select-and-sort dialog hides the list and the list-mode titles while it
// is open; it opens here once its OK and Cancel can bring them back.
void menuSelect_Click() {}

void menuCancel_Click() {
  ShowStatus("Updating problem list");
  RefreshProblemList();
  ShowStatus("");
  ReturnToList();
}

void Dispatch(const char* name, std::function<void()> handler) {
  Item(name).onClick = std::move(handler);
}

void WireMenus() {
  Dispatch("menuEditPR", menuEditPR_Click);
  Dispatch("menuOriginate", OriginateReport);
  Dispatch("menuAssign", AssignReport);
  Dispatch("menuPostpone", PostponeReport);
  Dispatch("menuInvestigate", InvestigateReport);
  Dispatch("menuResolve", ResolveReport);
  Dispatch("menuVerify", [] { VerifyOrFail(6, "Verified"); });
  Dispatch("menuFail", [] { VerifyOrFail(5, "Failed"); });
  Dispatch("menuClose", CloseReport);
  Dispatch("menuModify", ModifyReport);
  Dispatch("menuView", ShowReport);
  Dispatch("menuSelect", menuSelect_Click);
  Dispatch("menuProject", menuProject_Click);
  Dispatch("menuReport", ShowReportsDialog);
  Dispatch("menuSetupUsers", ShowSetupUsers);
  Dispatch("menuSetupProjects", ShowSetupProjects);
  Dispatch("menuSetupPriorities", ShowSetupPriorities);
  Dispatch("menuSetupProbTypes", ShowSetupProbTypes);
  Dispatch("menuSetupDetect", ShowSetupDetect);
  Dispatch("menuSetupTemplates", ShowSetupTemplates);
  Dispatch("menuSetupWorkflow", ShowSetupWorkflow);
  Dispatch("menuAbout", ShowAbout);
  Dispatch("menuExit", ExitProgram);
  Dispatch("menuSave", SaveReport);
  Dispatch("menuCancel", menuCancel_Click);
  Dispatch("menuEditCopy", menuEditCopy_Click);
  Dispatch("menuEditCut", menuEditCut_Click);
  Dispatch("menuEditPaste", menuEditPaste_Click);
  Dispatch("menuEditDelete", menuEditDelete_Click);
  Dispatch("menuEditPasteFile", menuEditPasteFile_Click);
  Dispatch("menuWindow", menuWindow_Click);
  Dispatch("menuWinData", menuWinData_Click);
  Dispatch("menuWinDes", [] { ShowTextEntry(kDescriptionCaption, {1}); });
  Dispatch("menuWinInv", [] { ShowTextEntry(kInvestigationCaption, {3}); });
  Dispatch("menuWinRes", [] { ShowTextEntry(kResolutionCaption, {4}); });
  Dispatch("menuWinVer", [] { ShowTextEntry(kVerificationCaption, {5, 6}); });
  Dispatch("menuWinMinMax", menuWinMinMax_Click);
  Dispatch("menuNext", [] { NextOrPrevious(true); });
  Dispatch("menuPrevious", [] { NextOrPrevious(false); });
  Dispatch("menuPrintPR", menuPrintPR_Click);
  Dispatch("menuList", ReturnToList);
}

}  // namespace

void SetListMenus(bool show) {
  SetTitles(kListTitles, show);
}
void SetEditMenus(bool show) {
  SetTitles(kEditTitles, show);
}
void SetViewMenus(bool show) {
  SetTitles(kViewTitles, show);
}

void EnterListMode() {
  SetEditMenus(false);
  SetViewMenus(false);
  SetListMenus(true);
}

void ShowReport() {
  if (CheckCurrentReport() != 0) return;
  CurrentAction = 0;
  LoadCurrentReport();
  frmProbRpt.height = 17;
  EnableLaterTexts(true);
  ReadReportTexts();
  frmEditWin.txtInfo.SetText(ReportTexts.Description);
  frmEditWin.caption = kDescriptionCaption;
  frmEditWin.txtInfo.enabled = true;
  frmEditWin.txtInfo.foreColor = ui::color::Gray;
  TileTextWindow();
  SetListMenus(false);
  SetEditMenus(false);
  SetViewMenus(true);
  ui::Hide(frmProbList);
  ui::Show(frmEditWin);
  ui::Show(frmProbRpt);
  frmEditWin.txtInfo.SetFocus();
}

void ClearDataForm() {
  for (ui::Control* field : DataFormFields()) {
    if (field != &frmProbRpt.txtProject) field->enabled = false;
  }
  frmEditWin.txtInfo.enabled = false;
  EnableLaterTexts(false);
}

void ReturnToList() {
  ReleaseReportLock();
  SetEditMenus(false);
  SetViewMenus(false);
  SetListMenus(true);
  for (ui::Control* field :
       {frmProbRpt.txtHours[3], frmProbRpt.txtHours[4], frmProbRpt.txtHours[5],
        &frmProbRpt.txtInvDate, &frmProbRpt.txtResDate, &frmProbRpt.txtVerDate}) {
    field->visible = true;
  }
  ClearDataForm();
  ui::Hide(frmProbRpt);
  ui::Hide(frmEditWin);
  ui::Show(frmProbList);
}

void StoreShownText() {
  if (std::string* entry = TextOfCaption(frmEditWin.caption)) *entry = frmEditWin.txtInfo.Text();
}

// A save that fails at any step leaves the user in the edit to retry: the
// record keeps the number a first attempt gave it, so a retry updates that
// row instead of adding a second report.
void SaveReport() {
  StoreShownText();
  const bool closeAsked = (CurrentAction == 4 && WorkflowOptions.WhenToClose == 4) ||
                          (CurrentAction == 6 && WorkflowOptions.WhenToClose >= 4);
  if (closeAsked &&
      ui::MsgBox("Do you want to close the PR?", ui::Buttons::YesNo) == ui::Answer::Yes) {
    frmProbRpt.txtStatus.SetText("Closed");
    frmProbRpt.txtCloseDate.SetText(TodayText());
    frmProbRpt.txtCloser.SetText(CurrentUser);
  }
  ShowStatus("Verifying data");
  if (!ValidateReportForm()) {
    ShowStatus("");
    return;
  }
  ShowStatus("Saving data");
  if (!FormToRecord() || !WriteReportTexts()) {
    ShowStatus("");
    return;
  }
  ShowStatus("");
  if (CurrentAction == 1) {
    ui::MsgBox("Your problem report has been assigned number " + NumberText(ProblemRecord.Number));
  }
  AppendLogLine();
  ShowStatus("Updating problem list");
  RefreshProblemList();
  ReturnToList();
  ShowStatus("");
}

std::string PrivilegeFlags(const UserRow& row) {
  std::string flags = " ";
  flags += row.Standard != 0 ? 'O' : '.';
  flags += row.AssignPR != 0 ? 'A' : '.';
  flags += row.CLOSEPR != 0 ? 'C' : '.';
  flags += row.Setup != 0 ? 'S' : '.';
  return flags;
}

void ExitProgram() {
  CloseProblemList();
  ui::EndProgram(0);
}

MainMenuForm::MainMenuForm()
    : ui::Form("frmMainMenu", " ", 0, 0, 24, 80, {}),
      menuEditPR(BuildMenus(menu)["menuEditPR"]),
      menuView(menu["menuView"]),
      menuSelect(menu["menuSelect"]),
      menuProject(menu["menuProject"]),
      menuReport(menu["menuReport"]),
      menuSetup(menu["menuSetup"]),
      menuAbout(menu["menuAbout"]),
      menuExit(menu["menuExit"]),
      menuSave(menu["menuSave"]),
      menuEdit(menu["menuEdit"]),
      menuWindow(menu["menuWindow"]),
      menuCancel(menu["menuCancel"]),
      menuNext(menu["menuNext"]),
      menuPrevious(menu["menuPrevious"]),
      menuPrintPR(menu["menuPrintPR"]),
      menuList(menu["menuList"]) {
  border = false;
  WireMenus();
}

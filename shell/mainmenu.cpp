// The main window and its menu bar. The bar's titles are grouped by mode:
//   list  EditPR View Select Projects Reports Setup   About Exit
//   view  EditPR Window Next Previous Print List
//   edit  Save Edit Window          Cancel
// List mode is entered at start-up and by ReturnToList, view mode by
// ShowReport, edit mode by the report commands. Each item's click is
// dispatched to the routine that does its work.
//
// Esc leaves the mode: in view mode it lists (List), in edit mode it cancels
// (Cancel), asking first when anything was changed since the edit began. F1
// shows the help page of the window in use.
#include "shell/mainmenu.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "list/pr_list.h"
#include "list/problist.h"
#include "list/select.h"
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
#include "screens/help.h"
#include "screens/poplist.h"
#include "screens/pr.h"
#include "screens/template.h"
#include "setup/addproj.h"
#include "setup/adduser.h"
#include "setup/config.h"
#include "setup/priority.h"
#include "setup/type.h"
#include "shell/about.h"
#include "shell/sel_proj.h"
#include "shell/sel_user.h"
#include "workflow/editpr.h"
#include "workflow/workflow.h"

MainMenuForm frmMainMenu;

namespace {

MainMenuForm& menus = frmMainMenu;

// The Window menu's entries for the texts after the Description.
void EnableLaterTexts(bool enabled) {
  for (ui::MenuItem* item : {&menus.menuWinInv, &menus.menuWinRes, &menus.menuWinVer})
    item->enabled = enabled;
}

template <std::size_t N>
void SetTitles(const std::array<ui::MenuItem*, N>& titles, bool show) {
  for (ui::MenuItem* title : titles) title->visible = show;
}

bool HasCurrentReport() {
  return ReportTable && !ReportTable->AtBOF() && !ReportTable->AtEOF();
}

// The EditPR menu's items and the commands they start.
struct CommandItem {
  ui::MenuItem& item;
  Action action;
};

std::array<CommandItem, 9> CommandItems() {
  return {{{menus.menuOriginate, Action::Originate},
           {menus.menuAssign, Action::Assign},
           {menus.menuPostpone, Action::Postpone},
           {menus.menuInvestigate, Action::Investigate},
           {menus.menuResolve, Action::Resolve},
           {menus.menuVerify, Action::Verify},
           {menus.menuFail, Action::Fail},
           {menus.menuClose, Action::Close},
           {menus.menuModify, Action::Modify}}};
}

// Offers the report commands that fit the current report's state; each
// command checks the state again when it runs, on a fresh read.
void menuEditPR_Click() {
  OfferCommands(HasCurrentReport(), ProblemRecord.Status);
}

// Shows one of the four texts; only the command that owns it, or Modify, may
// change it.
// While viewing every text may be read, scrolled and tabbed through (the
// field takes no typing then).
void ShowTextEntry(const char* caption, ReportText text) {
  ShowTextOf(caption);
  frmEditWin.txtInfo.enabled = true;
  frmEditWin.txtInfo.SetFocus();
  frmEditWin.txtInfo.enabled = CommandChangesText(CurrentAction, text);
  // A text the command may not change offers no Edit menu either.
  OnTextFocus(frmEditWin.txtInfo.HasFocus());
}

// The Window menu's later texts by the command under way; set when an edit
// begins and again whenever the menu opens, so Tab in the text window finds
// them as the menu shows them.
void OfferTexts() {
  menus.menuWinInv.enabled = CommandOffersText(CurrentAction, ReportText::Investigation);
  menus.menuWinRes.enabled = CommandOffersText(CurrentAction, ReportText::Resolution);
  menus.menuWinVer.enabled = CommandOffersText(CurrentAction, ReportText::Verification);
}

void menuWindow_Click() {
  OfferTexts();
  StoreShownText();
}

// The focus goes to the data form's first open field in tab order (the
// title in the commands that open it); with none open it stays.
void menuWinData_Click() {
  ui::Control* first = nullptr;
  for (ui::Control* field : DataFormFields()) {
    if (!field->enabled || !field->visible || !field->tabStop) continue;
    if (first == nullptr || field->tabIndex < first->tabIndex) first = field;
  }
  if (first != nullptr) first->SetFocus();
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

// The Edit commands work on a text the command may change, and only then.
bool TextOpen() {
  return frmEditWin.txtInfo.enabled && CurrentAction != Action::Viewing;
}

void menuEditCopy_Click() {
  if (!TextOpen()) return;
  ui::SetClipboard(frmEditWin.txtInfo.SelText());
  frmEditWin.txtInfo.SetSelLength(0);
}

void menuEditCut_Click() {
  if (!TextOpen()) return;
  ui::SetClipboard(frmEditWin.txtInfo.SelText());
  frmEditWin.txtInfo.SetSelText("");
}

void menuEditPaste_Click() {
  if (!TextOpen()) return;
  frmEditWin.txtInfo.SetSelText(ui::Clipboard());
}

void menuEditDelete_Click() {
  if (!TextOpen()) return;
  frmEditWin.txtInfo.SetSelText("");
}

// Inserts a file's lines, each preceded by a line break, in place of the
// selection.
void menuEditPasteFile_Click() {
  if (!TextOpen()) return;
  const std::optional<std::string> name = ui::InputBox("Enter name of file to paste");
  if (!name || name->empty()) return;
  std::vector<std::string> lines;
  std::string error;
  if (!fs::ReadLines(*name, lines, &error, fs::Links::Followed)) {
    ShowFileError("Cannot open file ", *name, error, ui::Buttons::Ok, "");
    return;
  }
  std::string pasted;
  for (const std::string& line : lines) pasted += "\r\n" + line;
  // A report's texts are text: a file with NUL bytes or that is no UTF-8 is
  // not pasted into them.
  if (pasted.find('\0') != std::string::npos || !text::IsValidUtf8(pasted)) {
    ui::MsgBox("File " + text::Shown(*name) + " is not a text file; nothing was pasted.");
    return;
  }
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
  if (PrintProblemReport()) ShowPrinted();
}

void menuProject_Click() {
  const std::string project = frmSelProj.Show(SelProjForm::Purpose::Change, CurrentProject);
  if (project.empty()) return;
  SetCurrentProject(project);
  LoadProject();
}

// The select-and-sort dialog covers the list and hides the list-mode titles
// while it is open; its OK has rebuilt the list, or its Cancel left it, when
// it returns.
void menuSelect_Click() {
  ui::Hide(frmProbList);
  SetListMenus(false);
  ShowSelect();
  SetListMenus(true);
  ui::Show(frmProbList);
}

// The template window covers the list and hides the list-mode titles while it
// is open; it returns when OK or Cancel has closed it.
void menuSetupTemplates_Click() {
  SetListMenus(false);
  ui::Hide(frmProbList);
  frmTemplate.Show();
  SetListMenus(true);
  ui::Show(frmProbList);
}

// The users dialog covers the whole desktop and hides the list-mode titles
// while it is open; the people pick lists then list the users it left.
void menuSetupUsers_Click() {
  SetListMenus(false);
  ShowSetupUsers();
  SetListMenus(true);
  ReadUsers(frmSelUser.lstUsers);
}

void menuCancel_Click() {
  ShowStatus("Updating problem list");
  RefreshProblemList();
  ShowStatus("");
  ReturnToList();
}

// What an edit may change: every field of the data form and the four texts,
// the one in the text window as it stands there. Fields are compared without
// the blanks around them, which the form adds and takes away as the focus
// moves.
std::vector<std::string> EditContent() {
  std::vector<std::string> content;
  for (const ui::Control* field : DataFormFields()) {
    content.push_back(text::Trim(field->Text()));
    content.push_back(std::to_string(field->Value()));
  }
  ReportTextSet texts = ReportTexts;
  const std::string& caption = frmEditWin.caption;
  const std::string& shown = frmEditWin.txtInfo.Text();
  if (caption == kDescriptionCaption) texts.Description = shown;
  if (caption == kInvestigationCaption) texts.Investigation = shown;
  if (caption == kResolutionCaption) texts.Resolution = shown;
  if (caption == kVerificationCaption) texts.Verification = shown;
  for (std::string* entry :
       {&texts.Description, &texts.Investigation, &texts.Resolution, &texts.Verification}) {
    content.push_back(std::move(*entry));
  }
  return content;
}

// The edit as its command set it up, taken when edit mode is entered.
std::vector<std::string> EditAtStart;

// Esc in edit mode. A pick list open takes its own Esc, which closes it.
void EscapeEdit() {
  if (frmPop.Visible()) return;
  if (EditContent() != EditAtStart &&
      ui::MsgBox("Discard the changes to this report?", ui::Buttons::YesNo) != ui::Answer::Yes) {
    return;
  }
  menuCancel_Click();
}

// The help page of the window in use, by the mode the main window is in.
HelpPage PageInUse() {
  const ui::Form* form = ui::ActiveForm();
  const bool viewing = menus.menuList.visible;
  if (form == &frmPop) return HelpPage::PickList;
  if (form == &frmEditWin) return viewing ? HelpPage::View : HelpPage::EditText;
  if (form == &frmProbRpt) return viewing ? HelpPage::View : HelpPage::EditData;
  if (form == &frmSelect) return HelpPage::Select;
  if (form == &frmReports || form == &frmPrint) return HelpPage::Reports;
  for (const ui::Form* setup : std::initializer_list<const ui::Form*>{
           &frmAddUser, &frmAddProj, &frmPriority, &frmType, &frmWorkFlow, &frmTemplate}) {
    if (form == setup) return HelpPage::Setup;
  }
  if (form == nullptr || form == &frmProbList || form == &frmMainMenu) {
    if (menus.menuSave.visible) return HelpPage::EditData;
    return viewing ? HelpPage::View : HelpPage::ProblemList;
  }
  return HelpPage::Dialog;
}

void WireMenus() {
  menus.menuEditPR.onClick = menuEditPR_Click;
  for (const CommandItem& command : CommandItems()) {
    command.item.onClick = [action = command.action] { StartCommand(action); };
  }
  menus.menuView.onClick = ShowReport;
  menus.menuSelect.onClick = menuSelect_Click;
  menus.menuProject.onClick = menuProject_Click;
  menus.menuReport.onClick = ShowReportsDialog;
  // Every setup dialog writes the home; a read-only project says why first.
  const auto writing = [](void (*dialog)()) {
    return [dialog] {
      if (WritesAllowed()) dialog();
    };
  };
  menus.menuSetupUsers.onClick = writing(menuSetupUsers_Click);
  menus.menuSetupProjects.onClick = writing([] { ShowSetupProjects(frmSelProj.lstProjects); });
  menus.menuSetupPriorities.onClick = writing(ShowSetupPriorities);
  menus.menuSetupProbTypes.onClick = writing(ShowSetupProbTypes);
  menus.menuSetupDetect.onClick = writing(ShowSetupDetect);
  menus.menuSetupTemplates.onClick = writing(menuSetupTemplates_Click);
  menus.menuSetupWorkflow.onClick = writing(ShowSetupWorkflow);
  menus.menuSetupPassword.onClick = writing(ChangeOwnPassword);
  menus.menuAbout.onClick = [] { frmAbout.Show(); };
  menus.menuExit.onClick = ExitProgram;
  menus.menuSave.onClick = SaveReport;
  menus.menuCancel.onClick = menuCancel_Click;
  menus.menuCancel.onShortcut = EscapeEdit;
  menus.menuEditCopy.onClick = menuEditCopy_Click;
  menus.menuEditCut.onClick = menuEditCut_Click;
  menus.menuEditPaste.onClick = menuEditPaste_Click;
  menus.menuEditDelete.onClick = menuEditDelete_Click;
  menus.menuEditPasteFile.onClick = menuEditPasteFile_Click;
  menus.menuWindow.onClick = menuWindow_Click;
  menus.menuWinData.onClick = menuWinData_Click;
  menus.menuWinDes.onClick = [] { ShowTextEntry(kDescriptionCaption, ReportText::Description); };
  menus.menuWinInv.onClick = [] {
    ShowTextEntry(kInvestigationCaption, ReportText::Investigation);
  };
  menus.menuWinRes.onClick = [] { ShowTextEntry(kResolutionCaption, ReportText::Resolution); };
  menus.menuWinVer.onClick = [] { ShowTextEntry(kVerificationCaption, ReportText::Verification); };
  menus.menuWinMinMax.onClick = menuWinMinMax_Click;
  menus.menuNext.onClick = [] { NextOrPrevious(true); };
  menus.menuPrevious.onClick = [] { NextOrPrevious(false); };
  menus.menuPrintPR.onClick = menuPrintPR_Click;
  menus.menuList.onClick = ReturnToList;
}

}  // namespace

void SetListMenus(bool show) {
  SetTitles(menus.listTitles, show);
}
void SetEditMenus(bool show) {
  SetTitles(menus.editTitles, show);
  // Entering an edit while the text has the focus offers its Edit menu at once.
  if (show) OnTextFocus(frmEditWin.txtInfo.HasFocus());
}
void SetViewMenus(bool show) {
  SetTitles(menus.viewTitles, show);
}

void EnterListMode() {
  SetEditMenus(false);
  SetViewMenus(false);
  SetListMenus(true);
}

void OfferCommands(bool haveReport, PrStatus status) {
  for (const CommandItem& command : CommandItems()) {
    command.item.enabled = CommandOffered(command.action, haveReport, status);
  }
}

void OfferSetupMenu(bool setupPrivilege) {
  for (ui::MenuItem* item : menus.menuSetup.items) {
    item->enabled = setupPrivilege || item == &menus.menuSetupPassword;
  }
}

void ShowReport() {
  if (CheckCurrentReport() != 0) return;
  CurrentAction = Action::Viewing;
  LoadCurrentReport();
  frmProbRpt.height = 17;
  EnableLaterTexts(true);
  ReadReportTexts();
  frmEditWin.txtInfo.SetText(ReportTexts.Description);
  frmEditWin.caption = kDescriptionCaption;
  frmEditWin.txtInfo.enabled = true;
  frmEditWin.txtInfo.readOnly = true;  // keys that edit (Delete) change nothing either
  frmEditWin.txtInfo.foreColor = ui::color::Blue;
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
  ForgetSaveProgress();
  // A save left pending by a failure is completed once its lock is free.
  CompletePendingSaves();
  SetEditMenus(false);
  SetViewMenus(false);
  SetListMenus(true);
  ShowFieldsCommandsHide();
  ClearDataForm();
  ui::Hide(frmPop);  // a pick list left open when Save or Cancel was chosen
  ui::Hide(frmProbRpt);
  ui::Hide(frmEditWin);
  ui::Show(frmProbList);
}

// A save that fails at any step leaves the user in the edit to retry, with
// every field and text as it was; Save again completes the save (its order
// and rule stand with WriteReport).
void SaveReport() {
  StoreShownText();
  const std::int16_t whenToClose = WorkflowOptions.WhenToClose;
  const bool closeAsked = (CurrentAction == Action::Resolve && whenToClose == kCloseWhenResolved) ||
                          (CurrentAction == Action::Verify && whenToClose >= kCloseWhenResolved);
  // A Yes closes the report in the form for this save only: a save that
  // fails puts the state, close date and closer back, so the next Save asks
  // again and a No then stores the state the command gave.
  ProbRptForm& f = frmProbRpt;
  const std::array<std::string, 3> beforeClosing = {f.txtStatus.Text(), f.txtCloseDate.Text(),
                                                    f.txtCloser.Text()};
  const bool closing = closeAsked && ui::MsgBox("Do you want to close the PR?",
                                                ui::Buttons::YesNo) == ui::Answer::Yes;
  if (closing) {
    f.txtStatus.SetText(StatusName(kClosed));
    f.txtCloseDate.SetText(TodayText());
    f.txtCloser.SetText(CurrentUser);
  }
  const auto failed = [&] {
    if (closing) {
      f.txtStatus.SetText(beforeClosing[0]);
      f.txtCloseDate.SetText(beforeClosing[1]);
      f.txtCloser.SetText(beforeClosing[2]);
    }
    ShowStatus("");
  };
  ShowStatus("Verifying data");
  if (!ValidateReportForm()) return failed();
  ShowStatus("Saving data");
  if (!FormToRecord()) return failed();
  ShowStatus("");
  if (CurrentAction == Action::Originate) {
    ui::MsgBox("Your problem report has been assigned number " + NumberText(ProblemRecord.Number));
  }
  ShowStatus("Updating problem list");
  RefreshProblemList();
  ReturnToList();
  ShowStatus("");
}

void ExitProgram() {
  CloseLocalCopy();
  ui::EndProgram(0);
}

MainMenuForm::MainMenuForm() : ui::Form("frmMainMenu", " ", 0, 0, 24, 80) {
  border = false;
  WireMenus();
  // The Edit menu serves the text of an edit while it has the focus; Tab in
  // the text window goes on to a later text only while this menu offers it.
  OnTextFocus = [](bool focused) {
    frmMainMenu.menuEdit.enabled =
        focused && frmEditWin.txtInfo.enabled && CurrentAction != Action::Viewing;
  };
  // The command has filled the form and the text when it enters the edit.
  ShowEditMenus = [] {
    OfferTexts();
    frmEditWin.txtInfo.readOnly = false;
    SetListMenus(false);
    SetViewMenus(false);
    SetEditMenus(true);
    EditAtStart = EditContent();
  };
  ui::SetHelpKey([] { ShowHelp(PageInUse()); });
  TextOffered = [](std::string_view text) {
    const MainMenuForm& m = frmMainMenu;
    if (text == kInvestigationCaption) return m.menuWinInv.enabled;
    if (text == kResolutionCaption) return m.menuWinRes.enabled;
    if (text == kVerificationCaption) return m.menuWinVer.enabled;
    return true;
  };
}

void ResetMainWindow() {
  ui::Renew(frmMainMenu);
  EditAtStart.clear();
}

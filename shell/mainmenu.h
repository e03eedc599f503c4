// The main window frmMainMenu: the program's only menu bar, its three modes
// (list, view, edit) and the dispatch of every command.
#pragma once

#include <array>
#include <string>

#include "platform/forms.h"
#include "records/global.h"

struct MainMenuForm : ui::Form {
  MainMenuForm();

  // The menu tree in menu-bar order; a caption of "-" is a separator.
  // clang-format off
  //                                  name                   parent               caption                 shortcut  enabled
  ui::MenuItem& menuEditPR          = menu.Add("menuEditPR",          nullptr,             "&EditPR");
  ui::MenuItem& menuOriginate       = menu.Add("menuOriginate",       &menuEditPR,         "&New");
  ui::MenuItem& menuSep1            = menu.Add("menuSep1",            &menuEditPR,         "-");
  ui::MenuItem& menuAssign          = menu.Add("menuAssign",          &menuEditPR,         "&Assign");
  ui::MenuItem& menuPostpone        = menu.Add("menuPostpone",        &menuEditPR,         "&Postpone");
  ui::MenuItem& menuInvestigate     = menu.Add("menuInvestigate",     &menuEditPR,         "&Investigate");
  ui::MenuItem& menuResolve         = menu.Add("menuResolve",         &menuEditPR,         "&Resolve");
  ui::MenuItem& menuVerify          = menu.Add("menuVerify",          &menuEditPR,         "&Verify");
  ui::MenuItem& menuFail            = menu.Add("menuFail",            &menuEditPR,         "&Fail");
  ui::MenuItem& menuClose           = menu.Add("menuClose",           &menuEditPR,         "&Close");
  ui::MenuItem& menuSep2            = menu.Add("menuSep2",            &menuEditPR,         "-");
  ui::MenuItem& menuModify          = menu.Add("menuModify",          &menuEditPR,         "&Modify");
  ui::MenuItem& menuView            = menu.Add("menuView",            nullptr,             "&View");
  ui::MenuItem& menuSelect          = menu.Add("menuSelect",          nullptr,             "&Select");
  ui::MenuItem& menuProject         = menu.Add("menuProject",         nullptr,             "&Projects");
  ui::MenuItem& menuReport          = menu.Add("menuReport",          nullptr,             "&Reports");
  ui::MenuItem& menuSetup           = menu.Add("menuSetup",           nullptr,             "Se&tup");
  ui::MenuItem& menuSetupUsers      = menu.Add("menuSetupUsers",      &menuSetup,          "&Users");
  ui::MenuItem& menuSetupProjects   = menu.Add("menuSetupProjects",   &menuSetup,          "Pro&jects");
  ui::MenuItem& menuSep3            = menu.Add("menuSep3",            &menuSetup,          "-");
  ui::MenuItem& menuSetupPriorities = menu.Add("menuSetupPriorities", &menuSetup,          "&Priorities");
  ui::MenuItem& menuSetupProbTypes  = menu.Add("menuSetupProbTypes",  &menuSetup,          "Problem T&ypes");
  ui::MenuItem& menuSetupDetect     = menu.Add("menuSetupDetect",     &menuSetup,          "&Detection Methods");
  ui::MenuItem& menuSetupTemplates  = menu.Add("menuSetupTemplates",  &menuSetup,          "&Templates");
  ui::MenuItem& menuSetupWorkflow   = menu.Add("menuSetupWorkflow",   &menuSetup,          "&Workflow");
  ui::MenuItem& menuSep4            = menu.Add("menuSep4",            &menuSetup,          "-");
  ui::MenuItem& menuSetupPassword   = menu.Add("menuSetupPassword",   &menuSetup,          "&Change Password");
  ui::MenuItem& menuSpace1          = menu.Add("menuSpace1",          nullptr,             "               ");
  ui::MenuItem& menuAbout           = menu.Add("menuAbout",           nullptr,             "&About");
  ui::MenuItem& menuExit            = menu.Add("menuExit",            nullptr,             "E&xit");
  ui::MenuItem& menuSave            = menu.Add("menuSave",            nullptr,             "&Save");
  ui::MenuItem& menuEdit            = menu.Add("menuEdit",            nullptr,             "&Edit",                "",       false);
  ui::MenuItem& menuEditCopy        = menu.Add("menuEditCopy",        &menuEdit,           "&Copy",                "Ctrl+C");
  ui::MenuItem& menuEditCut         = menu.Add("menuEditCut",         &menuEdit,           "Cu&t",                 "Ctrl+X");
  ui::MenuItem& menuEditPaste       = menu.Add("menuEditPaste",       &menuEdit,           "&Paste",               "Ctrl+V");
  ui::MenuItem& menuEditDelete      = menu.Add("menuEditDelete",      &menuEdit,           "&Delete");
  ui::MenuItem& menuEditPasteFile   = menu.Add("menuEditPasteFile",   &menuEdit,           "Paste &File");
  ui::MenuItem& menuWindow          = menu.Add("menuWindow",          nullptr,             "&Window");
  ui::MenuItem& menuWinData         = menu.Add("menuWinData",         &menuWindow,         "&1 Data");
  ui::MenuItem& menuWinDes          = menu.Add("menuWinDes",          &menuWindow,         "&2 Description");
  ui::MenuItem& menuWinInv          = menu.Add("menuWinInv",          &menuWindow,         "&3 Investigation",     "",       false);
  ui::MenuItem& menuWinRes          = menu.Add("menuWinRes",          &menuWindow,         "&4 Resolution",        "",       false);
  ui::MenuItem& menuWinVer          = menu.Add("menuWinVer",          &menuWindow,         "&5 Verification",      "",       false);
  ui::MenuItem& menuWinSep1         = menu.Add("menuWinSep1",         &menuWindow,         "-");
  ui::MenuItem& menuWinMinMax       = menu.Add("menuWinMinMax",       &menuWindow,         "&MinMax",              "Ctrl+M, F6");
  ui::MenuItem& menuSpace2          = menu.Add("menuSpace2",          nullptr,             "                    ");
  ui::MenuItem& menuSpace3          = menu.Add("menuSpace3",          nullptr,             "                    ");
  ui::MenuItem& menuSpace4          = menu.Add("menuSpace4",          nullptr,             "    ");
  ui::MenuItem& menuCancel          = menu.Add("menuCancel",          nullptr,             "&Cancel",              "Esc");
  ui::MenuItem& menuNext            = menu.Add("menuNext",            nullptr,             "&Next");
  ui::MenuItem& menuPrevious        = menu.Add("menuPrevious",        nullptr,             "&Previous");
  ui::MenuItem& menuPrintPR         = menu.Add("menuPrintPR",         nullptr,             "Prin&t");
  ui::MenuItem& menuList            = menu.Add("menuList",            nullptr,             "&List",                "Esc");
  // clang-format on

  // The titles of each mode, as the bar shows them:
  //   list  EditPR View Select Projects Reports Setup   About Exit
  //   view  EditPR Window Next Previous Print List
  //   edit  Save Edit Window          Cancel
  const std::array<ui::MenuItem*, 9> listTitles{&menuEditPR,  &menuView,   &menuSelect,
                                                &menuProject, &menuReport, &menuSetup,
                                                &menuSpace1,  &menuAbout,  &menuExit};
  const std::array<ui::MenuItem*, 6> viewTitles{&menuEditPR, &menuWindow,   &menuList,
                                                &menuNext,   &menuPrevious, &menuPrintPR};
  const std::array<ui::MenuItem*, 7> editTitles{&menuSave,   &menuEdit,   &menuWindow, &menuSpace2,
                                                &menuSpace3, &menuSpace4, &menuCancel};
};

extern MainMenuForm frmMainMenu;

// Mode switches: each shows or hides its set of menu titles. A mode is entered
// by hiding the other two sets first and showing its own last, so titles
// shared by two sets stay visible.
void SetListMenus(bool show);
void SetEditMenus(bool show);
void SetViewMenus(bool show);
void EnterListMode();

// Enables the commands of the EditPR menu that a report in this state may
// start (Originate always; none but Originate without a current report).
void OfferCommands(bool haveReport, PrStatus status);
// The Setup menu by privilege: a user without Setup privilege is offered
// only the change of their own password.
void OfferSetupMenu(bool setupPrivilege);

// View: shows the current report read-only in the data form and the text window.
void ShowReport();
// Back to the list from viewing or editing: the edit lock released, the data
// form cleared and hidden, the problem list shown.
void ReturnToList();
void ClearDataForm();
// Save in edit mode: checks the form, writes the row, the texts and the log
// line, and returns to the list; a failure keeps the user in the edit.
void SaveReport();

// Exit: closes the report table, deletes the local copy and ends the program.
void ExitProgram();

// Builds the main window and its menus anew, as at program start.
void ResetMainWindow();

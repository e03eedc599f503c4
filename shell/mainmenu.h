// The main window frmMainMenu: the program's only menu bar, its three modes
// (list, view, edit) and the dispatch of every command.
#pragma once

#include <string>

#include "platform/forms.h"
#include "records/global.h"

struct MainMenuForm : ui::Form {
  MainMenuForm();
  ui::MenuItem& menuEditPR;
  ui::MenuItem& menuView;
  ui::MenuItem& menuSelect;
  ui::MenuItem& menuProject;
  ui::MenuItem& menuReport;
  ui::MenuItem& menuSetup;
  ui::MenuItem& menuAbout;
  ui::MenuItem& menuExit;
  ui::MenuItem& menuSave;
  ui::MenuItem& menuEdit;
  ui::MenuItem& menuWindow;
  ui::MenuItem& menuCancel;
  ui::MenuItem& menuNext;
  ui::MenuItem& menuPrevious;
  ui::MenuItem& menuPrintPR;
  ui::MenuItem& menuList;
};

extern MainMenuForm frmMainMenu;

// Mode switches: each shows or hides its set of menu titles. A mode is entered
// by hiding the other two sets first and showing its own last, so titles
// shared by two sets stay visible.
void SetListMenus(bool show);
void SetEditMenus(bool show);
void SetViewMenus(bool show);
void EnterListMode();

// View: shows the current report read-only in the data form and the text window.
void ShowReport();
// Back to the list from viewing or editing: the edit lock released, the data
// form cleared and hidden, the problem list shown.
void ReturnToList();
void ClearDataForm();
// Save in edit mode: checks the form, writes the row, the texts and the log
// line, and returns to the list; a failure keeps the user in the edit.
void SaveReport();
// Copies the text window's content into the text its caption names.
void StoreShownText();

// A blank and the four privilege letters of a user row: " OACS", "." for each
// privilege not held.
std::string PrivilegeFlags(const UserRow& row);

// Exit: closes the report table, deletes the local copy and ends the program.
void ExitProgram();

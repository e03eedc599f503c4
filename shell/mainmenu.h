// The main window frmMainMenu: the program's only menu bar, its three modes
// (list, view, edit) and the dispatch of every command.
#pragma once

#include "platform/forms.h"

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

// Exit: closes the report table, deletes the local copy and ends the program.
void ExitProgram();

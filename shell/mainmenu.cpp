// The main window and its menu bar. The bar's titles are grouped by mode: list
// mode offers the report commands and the setup, view mode one report's
// Window, Next, Previous, Print and List, edit mode Save, Edit, Window and
// Cancel. Each item's click is dispatched to the routine that does its work.
#include "shell/mainmenu.h"

#include <string>

#include "list/pr_list.h"
#include "shell/sel_proj.h"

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
    // name                 parent          caption                shortcut  enabled
    {"menuEditPR", "", "&EditPR", "", true},
    {"menuOriginate", "menuEditPR", "&New", "", true},
    {"menuSep1", "menuEditPR", "-", "", true},
    {"menuAssign", "menuEditPR", "&Assign", "", true},
    {"menuPostpone", "menuEditPR", "&Postpone", "", true},
    {"menuInvestigate", "menuEditPR", "&Investigate", "", true},
    {"menuResolve", "menuEditPR", "&Resolve", "", true},
    {"menuVerify", "menuEditPR", "&Verify", "", true},
    {"menuFail", "menuEditPR", "&Fail", "", true},
    {"menuClose", "menuEditPR", "&Close", "", true},
    {"menuSep2", "menuEditPR", "-", "", true},
    {"menuModify", "menuEditPR", "&Modify", "", true},
    {"menuView", "", "&View", "", true},
    {"menuSelect", "", "&Select", "", true},
    {"menuProject", "", "&Projects", "", true},
    {"menuReport", "", "&Reports", "", true},
    {"menuSetup", "", "Se&tup", "", true},
    {"menuSetupUsers", "menuSetup", "&Users", "", true},
    {"menuSetupProjects", "menuSetup", "Pro&jects", "", true},
    {"menuSep3", "menuSetup", "-", "", true},
    {"menuSetupPriorities", "menuSetup", "&Priorities", "", true},
    {"menuSetupProbTypes", "menuSetup", "Problem T&ypes", "", true},
    {"menuSetupDetect", "menuSetup", "&Detection Methods", "", true},
    {"menuSetupTemplates", "menuSetup", "&Templates", "", true},
    {"menuSetupWorkflow", "menuSetup", "&Workflow", "", true},
    {"menuSpace1", "", "               ", "", true},
    {"menuAbout", "", "&About", "", true},
    {"menuExit", "", "E&xit", "", true},
    {"menuSave", "", "&Save", "", true},
    {"menuEdit", "", "&Edit", "", false},
    {"menuEditCopy", "menuEdit", "&Copy", "Ctrl+C", true},
    {"menuEditCut", "menuEdit", "Cu&t", "Ctrl+X", true},
    {"menuEditPaste", "menuEdit", "&Paste", "Ctrl+V", true},
    {"menuEditDelete", "menuEdit", "&Delete", "", true},
    {"menuEditPasteFile", "menuEdit", "Paste &File", "", true},
    {"menuWindow", "", "&Window", "", true},
    {"menuWinData", "menuWindow", "&1 Data", "", true},
    {"menuWinDes", "menuWindow", "&2 Description", "", true},
    {"menuWinInv", "menuWindow", "&3 Investigation", "", false},
    {"menuWinRes", "menuWindow", "&4 Resolution", "", false},
    {"menuWinVer", "menuWindow", "&5 Verification", "", false},
    {"menuWinSep1", "menuWindow", "-", "", true},
    {"menuWinMinMax", "menuWindow", "&MinMax", "Ctrl+M", true},
    {"menuSpace2", "", "                    ", "", true},
    {"menuSpace3", "", "                    ", "", true},
    {"menuSpace4", "", "    ", "", true},
    {"menuCancel", "", "&Cancel", "", true},
    {"menuNext", "", "&Next", "", true},
    {"menuPrevious", "", "&Previous", "", true},
    {"menuPrintPR", "", "Prin&t", "", true},
    {"menuList", "", "&List", "", true},
};

constexpr const char* kListTitles[] = {"menuEditPR", "menuView",   "menuSelect",
                                       "menuProject", "menuReport", "menuSetup",
                                       "menuSpace1",  "menuAbout",  "menuExit"};
constexpr const char* kEditTitles[] = {"menuSave",   "menuEdit",   "menuWindow", "menuSpace2",
                                       "menuSpace3", "menuSpace4", "menuCancel"};
constexpr const char* kViewTitles[] = {"menuEditPR", "menuWindow",   "menuList",
                                       "menuNext",   "menuPrevious", "menuPrintPR"};

template <std::size_t N>
void SetTitles(const char* const (&titles)[N], bool show) {
  for (const char* name : titles) frmMainMenu.menu[name].visible = show;
}

ui::MenuBar& BuildMenus(ui::MenuBar& bar) {
  for (const MenuDesign& item : kMenus) {
    ui::MenuItem* parent = *item.parent ? &bar[item.parent] : nullptr;
    bar.Add(item.name, parent, item.caption, item.shortcut, item.enabled);
  }
  return bar;
}

void menuProject_Click() {
  frmSelProj.height = 15;  // cuts off the note meant for the start-up
  ui::Show(frmSelProj, true);
}

}  // namespace

void SetListMenus(bool show) { SetTitles(kListTitles, show); }
void SetEditMenus(bool show) { SetTitles(kEditTitles, show); }
void SetViewMenus(bool show) { SetTitles(kViewTitles, show); }

void EnterListMode() {
  SetEditMenus(false);
  SetViewMenus(false);
  SetListMenus(true);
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
  menuProject.onClick = menuProject_Click;
  menuExit.onClick = ExitProgram;
}

// The select-and-sort dialog frmSelect: which reports the problem list shows
// and in which order. Its controls are the selection itself: the list model
// reads them each time it tests a report and the sort key each time it opens
// the report table, so the dialog stays loaded for the whole run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/forms.h"
#include "screens/poplist.h"

struct SelectForm : ui::Form {
  using Kind = ui::Kind;
  SelectForm();

  // clang-format off
  // chkStatus[0] turns the status criterion on; chkStatus[i], i = 1..8, is the
  // status with code i.
  //                           name             kind            row col h w   tab caption
  ui::ControlArray<9> chkStatus = AddArray({
      {"chkStatus",     Kind::CheckBox, 1,  6,  1, 19, 0,  "PRs with &status"},
      {"chkStatus",     Kind::CheckBox, 2,  10, 1, 12, 1,  "New"},
      {"chkStatus",     Kind::CheckBox, 3,  10, 1, 12, 2,  "Assigned"},
      {"chkStatus",     Kind::CheckBox, 4,  10, 1, 16, 3,  "Investigated"},
      {"chkStatus",     Kind::CheckBox, 2,  28, 1, 13, 4,  "Resolved"},
      {"chkStatus",     Kind::CheckBox, 4,  28, 1, 12, 6,  "Failed"},
      {"chkStatus",     Kind::CheckBox, 3,  28, 1, 12, 5,  "Verified"},
      {"chkStatus",     Kind::CheckBox, 2,  43, 1, 14, 7,  "Postponed"},
      {"chkStatus",     Kind::CheckBox, 3,  43, 1, 12, 8,  "Closed"},
  });
  ui::Control& Label3        = Add({"Label3",        Kind::Label,    1,  26, 1, 28, 34, "matching any selected status"});
  ui::Control& cmdInvert     = Add({"cmdInvert",     Kind::Button,   2,  59, 3, 12, 9,  "&Invert"});
  ui::Control& chkAssignedTo = Add({"chkAssignedTo", Kind::CheckBox, 6,  6,  1, 20, 10, "PRs &assigned to:"});
  ui::Control& txtAssignedTo = Add({"txtAssignedTo", Kind::TextBox,  6,  26, 1, 25, 11, ""});
  ui::Control& lblAssignedTo = Add({"lblAssignedTo", Kind::Label,    6,  51, 1, 2,  29, kPickArrow});
  ui::Control& chkNeedWork   = Add({"chkNeedWork",   Kind::CheckBox, 7,  10, 1, 22, 12, "and that need &work"});
  ui::Control& chkOrigBy     = Add({"chkOrigBy",     Kind::CheckBox, 9,  6,  1, 22, 13, "PRs originated &by:"});
  ui::Control& txtOrigBy     = Add({"txtOrigBy",     Kind::TextBox,  9,  28, 1, 25, 14, ""});
  ui::Control& lblOrigBy     = Add({"lblOrigBy",     Kind::Label,    9,  53, 1, 2,  30, kPickArrow});
  ui::Control& chkPriority   = Add({"chkPriority",   Kind::CheckBox, 11, 6,  1, 42, 15, "PRs with &priority at least as high as:"});
  ui::Control& txtPriority   = Add({"txtPriority",   Kind::TextBox,  11, 48, 1, 11, 16, ""});
  ui::Control& lblPriority   = Add({"lblPriority",   Kind::Label,    11, 59, 1, 2,  24, kPickArrow});
  ui::Control& chkType       = Add({"chkType",       Kind::CheckBox, 13, 6,  1, 16, 17, "PRs of &type:"});
  ui::Control& txtType       = Add({"txtType",       Kind::TextBox,  13, 22, 1, 30, 18, ""});
  ui::Control& lblType       = Add({"lblType",       Kind::Label,    13, 52, 1, 2,  25, kPickArrow});
  ui::Control& chkContains   = Add({"chkContains",   Kind::CheckBox, 15, 6,  1, 23, 19, "PR contains strin&g:"});
  ui::Control& txtContains   = Add({"txtContains",   Kind::TextBox,  15, 29, 1, 23, 20, ""});
  ui::Control& Label2        = Add({"Label2",        Kind::Label,    15, 53, 1, 8,  28, "in title"});
  ui::Control& chkInText     = Add({"chkInText",     Kind::CheckBox, 16, 10, 1, 14, 21, "or in te&xt"});
  ui::Control& Label1        = Add({"Label1",        Kind::Label,    18, 5,  1, 8,  23, "Sort By:"});
  ui::Control& txtSortKey    = Add({"txtSortKey",    Kind::TextBox,  18, 13, 1, 8,  22, ""});
  ui::Control& lblSortKey    = Add({"lblSortKey",    Kind::Label,    18, 21, 1, 2,  27, kPickArrow});
  ui::Control& cmdOk         = Add({"cmdOk",         Kind::Button,   18, 28, 3, 12, 31, "&Ok"});
  ui::Control& cmdCancel     = Add({"cmdCancel",     Kind::Button,   18, 43, 3, 12, 32, "&Cancel"});
  ui::Control& cmdAll        = Add({"cmdAll",        Kind::Button,   18, 59, 3, 12, 33, "Select A&ll"});
  ui::Control& lstSortKey    = Add({"lstSortKey",    Kind::ListBox,  19, 12, 5, 12, 26, ""});
  // clang-format on
};

extern SelectForm frmSelect;

// Shows the dialog over the whole screen and returns when OK or Cancel has
// closed it (the caller hides the list and its menu titles around it). OK
// keeps the selection and rebuilds the list with it; Cancel puts every
// control back as the last OK left it and rebuilds nothing.
void ShowSelect();

// The in-text search of "contains": for each report number, whether the
// report's text file holds the string in one of its four texts, read as the
// file lays them out and compared without regard to case for every letter
// (foldedNeedle from text::FoldCase). A file that is missing or cannot be
// read is searched as empty: the search goes on without a word. The files
// are read on several threads at once; the answer is in the order of the
// numbers.
std::vector<bool> SearchReportTexts(const std::vector<int>& numbers,
                                    std::u32string_view foldedNeedle);

// Builds the dialog anew, every box clear, as at program start, and takes
// that as the last OK.
void ResetSelect();

// The problem list window frmProbList: the program's home screen between
// commands, one line per selected report. All content and movement come from
// the list model (list/pr_list.h); the window turns clicks, keys and the
// scroll bar into model operations.
#pragma once

#include <array>
#include <functional>

#include "list/pr_list.h"
#include "platform/forms.h"

struct ProbListForm : ui::Form {
  using Kind = ui::Kind;
  ProbListForm();

  // clang-format off
  // The list lines, top to bottom.
  ui::ControlArray<kListRows> lblProblem = AddArrayOf<kListRows>([](int i) {
    //               name          kind         row col h  w   tab    caption
    return ui::Design{"lblProblem", Kind::Label, i,  0,  1, 78, i + 1, ""};
  });
  //                          name           kind             row        col h          w   tab            caption
  ui::Control& txt         = Add({"txt",         Kind::TextBox,   kListRows, 0,  1,         11, kListRows + 1, ""});
  ui::Control& scrVertical = Add({"scrVertical", Kind::ScrollBar, 0,         78, kListRows, 1,  0,             ""});
  // clang-format on
  // txt holds the focus and gets the keys; scrVertical runs from 0 (Start Of
  // List) to SelectedCount + 1 (End Of List).
};

extern ProbListForm frmProbList;

// The main window's View command, run by a double click on a line once that
// line is current. Set by the main window; empty, a double click only chooses.
extern std::function<void()> OnViewRequested;

// Builds the list window anew and forgets the View command, as at program
// start.
void ResetListWindow();

// The problem list window frmProbList: the program's home screen between
// commands, one line per selected report. All content and movement come from
// the list model (list/pr_list.h); the window turns clicks, keys and the
// scroll bar into model operations.
#pragma once

#include <array>
#include <functional>

#include "platform/forms.h"

inline constexpr int kListRows = 22;

struct ProbListForm : ui::Form {
  ProbListForm();
  std::array<ui::Control*, kListRows> lblProblem;  // the list lines, top to bottom
  ui::Control& txt;                                // holds the focus and gets the keys
  ui::Control& scrVertical;                        // 0 Start Of List .. SelectedCount + 1
};

extern ProbListForm frmProbList;

// The main window's View command, run by a double click on a line once that
// line is current. Set by the main window; empty, a double click only chooses.
extern std::function<void()> OnViewRequested;

// The help window frmHelp: the keys and mouse actions that work in the window
// in use, one page for each kind of window. F1 opens it from any window (the
// main window says which page fits), and so does the About box's Keys
// button; it changes nothing and closes with Esc, Enter or Close.
#pragma once

#include <string>
#include <vector>

#include "platform/forms.h"

// The kinds of window a page tells about.
enum class HelpPage {
  ProblemList,  // the problem list, between commands
  View,         // a report viewed
  EditData,     // a report edited, the data form in use
  EditText,     // a report edited, the text window in use
  PickList,     // a pick list open beside a field
  Select,       // the select-and-sort dialog
  Reports,      // the reports dialog and the print destination
  Setup,        // the dialogs of the Setup menu
  Dialog,       // any other window: sign-on, projects, About
};

inline constexpr int kHelpRows = 15;  // the rows of text in sight at once

struct HelpForm : ui::Form {
  using Kind = ui::Kind;
  HelpForm();

  // clang-format off
  // The rows of text, top to bottom.
  ui::ControlArray<kHelpRows> lblLine = AddArrayOf<kHelpRows>([](int i) {
    //               name       kind         row col h  w   tab    caption
    return ui::Design{"lblLine", Kind::Label, i,  1,  1, 71, i + 2, ""};
  });
  //                       name        kind             row            col h          w   tab caption
  ui::Control& scrHelp  = Add({"scrHelp",  Kind::ScrollBar, 0,             73, kHelpRows, 1,  0,  ""});
  ui::Control& cmdClose = Add({"cmdClose", Kind::Button,    kHelpRows + 1, 31, 3,         12, 1,  "&Close"});
  // clang-format on
  // scrHelp holds the focus and scrolls the page by its keys and the wheel;
  // its value is the page's line shown on the top row.
};

extern HelpForm frmHelp;

// The lines of a page: the keys of its window, then those of every window.
std::vector<std::string> HelpLines(HelpPage page);
// The window's caption for a page: "Help - " and the window it tells about.
std::string HelpCaption(HelpPage page);

// Shows a page from its top, modally, until Esc, Enter or Close.
void ShowHelp(HelpPage page);

// Builds the help window anew, as at program start.
void ResetHelp();

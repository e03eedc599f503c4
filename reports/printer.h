// PRINTER: the print destination dialog frmPrint. It chooses a printer port
// or a file for the print output; the reports dialog and the Print command
// of view mode open it with their own captions.
#pragma once

#include <string>

#include "platform/forms.h"

struct PrintForm : ui::Form {
  using Kind = ui::Kind;
  PrintForm();

  // clang-format off
  //                          name           kind          row col h  w   tab caption
  ui::Control& cmdOK       = Add({"cmdOK",       Kind::Button,  3, 17, 3, 12, 0, "&Ok"});
  ui::Control& cmdCancel   = Add({"cmdCancel",   Kind::Button,  3, 32, 3, 12, 1, "&Cancel"});
  ui::Control& optLPT1     = Add({"optLPT1",     Kind::Option,  2, 4,  1, 8,  2, "LPT&1 "});
  ui::Control& optLPT2     = Add({"optLPT2",     Kind::Option,  3, 4,  1, 8,  3, "LPT&2"});
  ui::Control& optLPT3     = Add({"optLPT3",     Kind::Option,  4, 4,  1, 8,  4, "LPT&3"});
  ui::Control& optFile     = Add({"optFile",     Kind::Option,  5, 4,  1, 8,  5, "&file"});
  ui::Control& lblFilename = Add({"lblFilename", Kind::Label,   7, 2,  1, 10, 6, "File &Name"});
  ui::Control& txtFilename = Add({"txtFilename", Kind::TextBox, 8, 2,  1, 44, 7, ""});
  // clang-format on
};

extern PrintForm frmPrint;

// The dialog was left with a destination chosen, which the print output
// now holds; false when it was cancelled.
extern bool PrintChosen;

// Shows the dialog with a caption until a destination is chosen or it is
// cancelled; returns PrintChosen.
bool ShowPrintDialog(const std::string& caption);

// Says in the status bar that a job has gone to the destination chosen,
// named as the dialog shows it ("Printed to LPT1", "Printed to out.txt"); the
// text stands until the next status text or key.
void ShowPrinted();

// Builds the dialog anew and forgets the choice, as at program start.
void ResetPrintDialog();

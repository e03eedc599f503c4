// The print destination dialog frmPrint.
#pragma once

#include <string>

// Shows the dialog with a caption; true when the user confirmed a destination.
bool ShowPrintDialog(const std::string& caption);

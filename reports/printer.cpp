// The print destination dialog. Until it exists, nothing is confirmed.
#include "reports/printer.h"

bool ShowPrintDialog(const std::string& /*caption*/) { return false; }

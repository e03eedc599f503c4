// The list dialog for problem types and detection methods of the Setup menu.
#pragma once

void ShowSetupProbTypes();
void ShowSetupDetect();

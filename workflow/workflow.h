// The workflow options dialog of the Setup menu.
#pragma once

void ShowSetupWorkflow();

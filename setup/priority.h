// The priorities dialog of the Setup menu.
#pragma once

void ShowSetupPriorities();

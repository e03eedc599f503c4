// The users dialog of the Setup menu.
#pragma once

void ShowSetupUsers();

// The template window of the Setup menu.
#pragma once

void ShowSetupTemplates();

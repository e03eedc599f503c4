// The reports dialog.
#pragma once

void ShowReportsDialog();

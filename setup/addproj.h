// The project setup dialog frmAddProj, and the making of a new project.
#pragma once

#include <string>

// Shows the projects dialog from the Setup menu or the start-up; a project it
// adds becomes the current one.
void ShowSetupProjects();

// Makes the current project's directory and its database (an empty PR_Data
// with its indexes, and the setup tables with the values of a new project).
// false after the failure has been shown; a failure leaves no database behind.
bool CreateProject();

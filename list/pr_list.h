// The problem list model: the reports of the current project that pass the
// selection, walked on the local copy of the project database.
#pragma once

// Builds the list from scratch on a fresh local copy and shows the list window.
void OpenProblemList();
// Closes the report table and deletes the local copy (at Exit).
void CloseProblemList();

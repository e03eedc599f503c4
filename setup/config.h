// The setup tables: User and Project in the setup database, Priority, PRType,
// Detect and Workflow in each project database. Readers fill the in-memory
// copies (the user and project lists of the selection dialogs, the value lists
// of the data form, WorkflowOptions); writers replace a table by its list.
#pragma once

#include <functional>
#include <string>

#include "platform/forms.h"
#include "platform/tablestore.h"
#include "records/global.h"

// Column positions of the User table.
enum UserColumn { kUserName, kUserStandard, kUserAssignPR, kUserClosePR, kUserSetup, kUserPwHash };

inline constexpr int kUserNameWidth = 25;
inline constexpr int kProjectNameWidth = 8;
inline constexpr int kPriorityWidth = 11;
inline constexpr int kTypeWidth = 30;
inline constexpr int kDetectWidth = 30;
inline constexpr const char* kUserNameIndex = "User_Name";

const store::TableDef& UserTable();
const store::TableDef& ProjectTable();
const store::TableDef& PriorityTable();
const store::TableDef& PRTypeTable();
const store::TableDef& DetectTable();
const store::TableDef& WorkflowTable();

// Readers. A failure shows "An error occured while reading file" with
// Abort, Retry and Ignore: Retry reads again from the opening, the others end
// the program.
void ReadUsers();
void ReadProjects();
void ReadPriorities();
void ReadProblemTypes();
void ReadDetectMethods();
void ReadWorkflowOptions();

// Writers: each replaces its table in one write, so a failure leaves the
// previous rows whole; false after the failure has been shown.
bool WriteProjects();
bool WritePriorities();
bool WriteProblemTypes();
bool WriteDetectMethods();
bool WriteWorkflowOptions();

// The values of a new project in the three value lists and WorkflowOptions.
void SetDefaultSetup();

// Reads the User row of a name (collating comparison), with its password hash.
// false when there is no such row; read errors as for the readers.
bool ReadUserRow(const std::string& name, UserRow& row, std::string& passwordHash);

// A project name is a plain directory name: 1 to 8 characters, each a letter,
// digit, "_" or "-", not starting with "-". Names are kept in capitals.
bool IsValidProjectName(const std::string& name);

// How setup-table failures reach the user. The program asks in a message box;
// the setup tool sets a handler that prints the message and answers Abort. An
// empty handler restores the message box.
using FailureHandler = std::function<ui::Answer(const std::string& message, ui::Buttons buttons,
                                                const std::string& title)>;
void SetFailureHandler(FailureHandler handler);

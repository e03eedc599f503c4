// CONFIG: the setup tables. User and Project in the setup database; Priority,
// PRType, Detect and Workflow in each project database. Readers fill the
// in-memory copies (the user and project lists of the selection dialogs,
// handed in by their callers; the value lists of the data form;
// WorkflowOptions); writers replace a table by its list.
#pragma once

#include <string>

#include "platform/forms.h"
#include "platform/tablestore.h"
#include "records/global.h"

inline constexpr const char* kUserNameIndex = "User_Name";

const store::TableDef& UserTable();
const store::TableDef& ProjectTable();
const store::TableDef& PriorityTable();
const store::TableDef& PRTypeTable();
const store::TableDef& DetectTable();
const store::TableDef& WorkflowTable();

// The row of a User, as stored, and back.
store::Row UserRowOf(const UserRow& user);
UserRow UserRowFrom(const store::Row& row);

// A blank and the four privilege letters of a user row: " OACS", "." for each
// privilege not held.
std::string PrivilegeFlags(const UserRow& row);

// Readers. A failure shows "An error occured while reading file" with
// Abort, Retry and Ignore: Retry reads again from the opening, the others end
// the program.
void ReadUsers(ui::Control& users);
void ReadProjects(ui::Control& projects);
void ReadPriorities();
void ReadProblemTypes();
void ReadDetectMethods();
void ReadWorkflowOptions();

// Writers: each replaces its table in one write, so a failure leaves the
// previous rows whole; false after the failure has been shown.
bool WriteProjects(const ui::Control& projects);
bool WritePriorities();
bool WriteProblemTypes();
bool WriteDetectMethods();
bool WriteWorkflowOptions();

// The values of a new project in the three value lists and WorkflowOptions.
void SetDefaultSetup();

// Reads the User row of a name (collating comparison), its password hash
// included. false when there is no such row; read errors as for the readers.
bool ReadUserRow(const std::string& name, UserRow& row);

// Stores a password hash in the User row of a name (collating comparison), in
// one write: Changed when the row was there; otherwise, with addMissing, a row
// of that name holding every privilege is added (Added), else nothing is
// written (Missing). Throws store::Error; a setup database without its User
// table is refused, not repaired.
enum class PasswordStored { Changed, Added, Missing };
PasswordStored StoreUserPassword(const std::string& name, const std::string& hash, bool addMissing);

// A project name is a plain directory name: 1 to 8 characters, each a letter,
// digit, "_" or "-", not starting with "-". Names are kept in capitals.
bool IsValidProjectName(const std::string& name);

// Why a password may not be set for a user: shorter than kMinPasswordLength
// characters, or the user's own name (by the collating comparison); "" when
// it may.
inline constexpr int kMinPasswordLength = 8;
std::string PasswordWeakness(const std::string& user, const std::string& password);

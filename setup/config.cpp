// The setup tables and their in-memory copies. Every operation opens its
// table, does its work and closes it again; nothing stays open in between, so
// each workstation reads the setup afresh whenever it loads it.
//
// Readers open their database read-only: a missing project table reads as an
// empty list and nothing is ever written by a read. Writers replace a whole
// table inside one write transaction, so two workstations saving the same list
// at once leave one complete list, never a mixture.
#include "setup/config.h"

#include <array>

#include "platform/text.h"
#include "records/global.h"
#include "records/util.h"
#include "screens/pr.h"

namespace {

using store::Type;

// The User and Workflow rows, each column bound to its member.
constexpr std::array<store::Field<UserRow>, 6> kUserColumns{{
    {"Name", &UserRow::Name, kNameWidth},
    {"Standard", &UserRow::Standard},
    {"AssignPR", &UserRow::AssignPR},
    {"CLOSEPR", &UserRow::CLOSEPR},
    {"Setup", &UserRow::Setup},
    {"PwHash", &UserRow::PwHash, kPasswordHashWidth},
}};
static_assert(store::BindsEveryMember(kUserColumns));

constexpr std::array<store::Field<WorkflowRow>, 7> kWorkflowColumns{{
    {"AllowWork", &WorkflowRow::AllowWork},
    {"WhenToClose", &WorkflowRow::WhenToClose},
    {"placeholder1", &WorkflowRow::placeholder1},
    {"placeholder2", &WorkflowRow::placeholder2},
    {"placeholder3", &WorkflowRow::placeholder3},
    {"placeholder4", &WorkflowRow::placeholder4},
    {"placeholder5", &WorkflowRow::placeholder5},
}};
static_assert(store::BindsEveryMember(kWorkflowColumns));

store::TableDef ListTable(const char* name, int width) {
  return {name, {{"Caption", Type::Text, width}}, {}};
}

// Shows a read failure; returns when the user chose Retry, ends the program
// otherwise.
void ReadFailed(const std::string& path, const std::string& description) {
  if (ShowFileError("An error occured while reading file ", path, description,
                    ui::Buttons::AbortRetryIgnore) != ui::Answer::Retry) {
    ui::EndProgram(1);
  }
}

bool WriteFailed(const std::string& path, const std::string& description) {
  ShowFileError("An error occurred while writing file ", path, description);
  return false;
}

// Runs one read of a table until it succeeds or the user gives up; the read
// starts again from the opening, so a retry never duplicates list entries.
template <typename ReadBody>
void ReadWithRetry(const std::string& path, const store::TableDef& def, ReadBody body) {
  for (;;) {
    try {
      auto table = store::Table::Open(path, def, store::Access::ReadOnly);
      body(*table);
      return;
    } catch (const store::Error& e) {
      ReadFailed(path, e.description);
    }
  }
}

// Fills a list with the Caption of every row, trailing blanks removed.
void ReadListTable(const std::string& path, const store::TableDef& def, ui::Control& list) {
  ReadWithRetry(path, def, [&list](store::Table& table) {
    ClearList(list);
    const long n = table.RecordCount();
    table.MoveFirst();
    for (long i = 0; i < n; ++i) {
      list.AddItem(text::TrimRight(table.Read().Text(0)));
      table.MoveNext();
    }
  });
}

// Replaces every row of a list table by the entries of a list, in list order.
bool WriteListTable(const std::string& path, const store::TableDef& def, const ui::Control& list) {
  const int width = def.columns[0].width;
  try {
    auto table = store::Table::Open(path, def, store::Access::ReadWrite);
    table->Write([&] {
      table->MoveFirst();
      const long n = table->RecordCount();
      for (long i = 0; i < n; ++i) table->Delete();
      for (int i = 0; i < list.ListCount(); ++i) {
        table->Insert({{text::PadRight(list.List(i), width)}});
      }
    });
    return true;
  } catch (const store::Error& e) {
    return WriteFailed(path, e.description);
  }
}

void FillList(ui::Control& list, std::initializer_list<const char*> entries) {
  ClearList(list);
  for (const char* entry : entries) list.AddItem(entry);
}

}  // namespace

const store::TableDef& UserTable() {
  static const store::TableDef def =
      store::DefineTable("User", kUserColumns, {{kUserNameIndex, "Name", true}});
  return def;
}

store::Row UserRowOf(const UserRow& user) {
  return store::RowOf(kUserColumns, user);
}

UserRow UserRowFrom(const store::Row& row) {
  UserRow user;
  store::ReadRow(kUserColumns, row, user);
  return user;
}

std::string PrivilegeFlags(const UserRow& row) {
  std::string flags = " ";
  flags += row.Standard != 0 ? 'O' : '.';
  flags += row.AssignPR != 0 ? 'A' : '.';
  flags += row.CLOSEPR != 0 ? 'C' : '.';
  flags += row.Setup != 0 ? 'S' : '.';
  return flags;
}

const store::TableDef& ProjectTable() {
  static const store::TableDef def = ListTable("Project", kProjectNameWidth);
  return def;
}

const store::TableDef& PriorityTable() {
  static const store::TableDef def = ListTable("Priority", kPriorityWidth);
  return def;
}

const store::TableDef& PRTypeTable() {
  static const store::TableDef def = ListTable("PRType", kTypeWidth);
  return def;
}

const store::TableDef& DetectTable() {
  static const store::TableDef def = ListTable("Detect", kDetectWidth);
  return def;
}

const store::TableDef& WorkflowTable() {
  static const store::TableDef def = store::DefineTable("Workflow", kWorkflowColumns);
  return def;
}

// The User table and its index come with the installation; a setup database
// without them is refused rather than repaired.
void ReadUsers(ui::Control& users) {
  ReadWithRetry(SetupDbPath, UserTable(), [&users](store::Table& table) {
    if (!table.Exists()) throw store::Error(SetupDbPath, "The table User does not exist.");
    table.SetIndex(kUserNameIndex);
    ClearList(users);
    const long n = table.RecordCount();
    table.MoveFirst();
    for (long i = 0; i < n; ++i) {
      users.AddItem(table.Read().Text(0));
      table.MoveNext();
    }
  });
}

bool ReadUserRow(const std::string& name, UserRow& row) {
  bool found = false;
  ReadWithRetry(SetupDbPath, UserTable(), [&](store::Table& table) {
    if (!table.Exists()) throw store::Error(SetupDbPath, "The table User does not exist.");
    table.SetIndex(kUserNameIndex);
    found = table.Seek(text::PadRight(name, kNameWidth));
    if (!found) return;
    store::ReadRow(kUserColumns, table.Read(), row);
    row.PwHash = text::TrimRight(row.PwHash);
  });
  return found;
}

PasswordStored StoreUserPassword(const std::string& name, const std::string& hash,
                                 bool addMissing) {
  {
    auto existing = store::Table::Open(SetupDbPath, UserTable(), store::Access::ReadOnly);
    if (!existing->Exists()) throw store::Error(SetupDbPath, "The table User does not exist.");
  }
  auto table = store::Table::Open(SetupDbPath, UserTable(), store::Access::ReadWrite);
  PasswordStored stored = PasswordStored::Missing;
  table->Write([&] {
    table->SetIndex(kUserNameIndex);
    if (table->Seek(text::PadRight(name, kNameWidth))) {
      UserRow row = UserRowFrom(table->Read());
      row.PwHash = hash;
      table->Update(UserRowOf(row));
      stored = PasswordStored::Changed;
    } else if (addMissing) {
      table->Insert(UserRowOf({name, 1, 1, 1, 1, hash}));
      stored = PasswordStored::Added;
    }
  });
  return stored;
}

void ReadProjects(ui::Control& projects) {
  ReadListTable(SetupDbPath, ProjectTable(), projects);
}
void ReadPriorities() {
  ReadListTable(ProjectDbPath, PriorityTable(), frmProbRpt.lstPriority);
}
void ReadProblemTypes() {
  ReadListTable(ProjectDbPath, PRTypeTable(), frmProbRpt.lstProbType);
}
void ReadDetectMethods() {
  ReadListTable(ProjectDbPath, DetectTable(), frmProbRpt.lstDetect);
}

void ReadWorkflowOptions() {
  ReadWithRetry(ProjectDbPath, WorkflowTable(), [](store::Table& table) {
    if (table.RecordCount() == 0) return;
    table.MoveFirst();
    store::ReadRow(kWorkflowColumns, table.Read(), WorkflowOptions);
  });
}

bool WriteProjects(const ui::Control& projects) {
  return WriteListTable(SetupDbPath, ProjectTable(), projects);
}
bool WritePriorities() {
  return WriteListTable(ProjectDbPath, PriorityTable(), frmProbRpt.lstPriority);
}
bool WriteProblemTypes() {
  return WriteListTable(ProjectDbPath, PRTypeTable(), frmProbRpt.lstProbType);
}
bool WriteDetectMethods() {
  return WriteListTable(ProjectDbPath, DetectTable(), frmProbRpt.lstDetect);
}

bool WriteWorkflowOptions() {
  const store::Row row = store::RowOf(kWorkflowColumns, WorkflowOptions);
  try {
    auto table = store::Table::Open(ProjectDbPath, WorkflowTable(), store::Access::ReadWrite);
    table->Write([&] {
      if (table->RecordCount() > 0) {
        table->MoveFirst();
        table->Update(row);
      } else {
        table->Insert(row);
      }
    });
    return true;
  } catch (const store::Error& e) {
    return WriteFailed(ProjectDbPath, e.description);
  }
}

void SetDefaultSetup() {
  FillList(frmProbRpt.lstDetect, {"Beta Test", "Code Review", "Customer Report", "Design Review",
                                  "Integration Test", "Module Test", "System Test"});
  FillList(frmProbRpt.lstPriority, {"1 Blocking", "2 Critical", "3 Major", "4 Minor", "5 Trivial"});
  FillList(frmProbRpt.lstProbType, {"Documentation", "Hardware", "Software"});
  WorkflowOptions.AllowWork = 0;
  WorkflowOptions.WhenToClose = kCloseSeparately;
}

std::string PasswordWeakness(const std::string& user, const std::string& password) {
  if (text::Length(password) < kMinPasswordLength) {
    return "The password must have at least " + std::to_string(kMinPasswordLength) + " characters.";
  }
  if (text::CollateEqual(text::Trim(password), text::Trim(user))) {
    return "The password must not be the user's name.";
  }
  return "";
}

bool IsValidProjectName(const std::string& name) {
  if (name.empty() || name.size() > static_cast<std::size_t>(kProjectNameWidth)) return false;
  if (name.front() == '-') return false;
  for (char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

// The setup tables and their in-memory copies. Every operation opens its
// table, does its work and closes it again; nothing stays open in between, so
// each workstation reads the setup afresh whenever it loads it.
//
// Readers open their database read-only: a missing project table reads as an
// empty list and nothing is ever written by a read. Writers replace a whole
// table inside one write transaction, so two workstations saving the same list
// at once leave one complete list, never a mixture.
#include "setup/config.h"

#include <utility>

#include "platform/text.h"
#include "records/global.h"
#include "records/util.h"
#include "screens/pr.h"
#include "shell/sel_proj.h"
#include "shell/sel_user.h"

namespace {

using store::Column;
using store::Type;

ui::Answer AskInMessageBox(const std::string& message, ui::Buttons buttons,
                           const std::string& title) {
  return ui::MsgBox(message, buttons, title);
}

FailureHandler& Handler() {
  static FailureHandler handler = AskInMessageBox;
  return handler;
}

store::TableDef ListTable(const char* name, int width) {
  return {name, {{"Caption", Type::Text, width}}, {}};
}

// Shows a read failure; returns when the user chose Retry, ends the program
// otherwise.
void ReadFailed(const std::string& path, const std::string& description) {
  const std::string message =
      "An error occured while reading file " + text::MakeValidUtf8(path) + "\r\n\r\n" + description;
  if (Handler()(message, ui::Buttons::AbortRetryIgnore, "Error") != ui::Answer::Retry) {
    ui::EndProgram(1);
  }
}

bool WriteFailed(const std::string& path, const std::string& description) {
  Handler()("An error occurred while writing file " + text::MakeValidUtf8(path) + "\r\n\r\n" +
                description,
            ui::Buttons::Ok, "Error");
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

std::int16_t Flag(const store::Row& row, std::size_t column) {
  return static_cast<std::int16_t>(row.Int(column));
}

void FillList(ui::Control& list, std::initializer_list<const char*> entries) {
  ClearList(list);
  for (const char* entry : entries) list.AddItem(entry);
}

}  // namespace

const store::TableDef& UserTable() {
  static const store::TableDef def{"User",
                                   {{"Name", Type::Text, kUserNameWidth},
                                    {"Standard", Type::Int16},
                                    {"AssignPR", Type::Int16},
                                    {"CLOSEPR", Type::Int16},
                                    {"Setup", Type::Int16},
                                    // The salted hash of the user's password.
                                    {"PwHash", Type::Text, 128}},
                                   {{kUserNameIndex, "Name", true}}};
  return def;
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
  static const store::TableDef def{"Workflow",
                                   {{"AllowWork", Type::Int16},
                                    {"WhenToClose", Type::Int16},
                                    {"placeholder1", Type::Int16},
                                    {"placeholder2", Type::Int16},
                                    {"placeholder3", Type::Int16},
                                    {"placeholder4", Type::Int16},
                                    {"placeholder5", Type::Int16}},
                                   {}};
  return def;
}

// The User table and its index come with the installation; a setup database
// without them is refused rather than repaired.
void ReadUsers() {
  ReadWithRetry(SetupDbPath, UserTable(), [](store::Table& table) {
    if (!table.Exists()) throw store::Error(SetupDbPath, "The table User does not exist.");
    table.SetIndex(kUserNameIndex);
    ClearList(frmSelUser.lstUsers);
    const long n = table.RecordCount();
    table.MoveFirst();
    for (long i = 0; i < n; ++i) {
      frmSelUser.lstUsers.AddItem(table.Read().Text(kUserName));
      table.MoveNext();
    }
  });
}

bool ReadUserRow(const std::string& name, UserRow& row, std::string& passwordHash) {
  bool found = false;
  ReadWithRetry(SetupDbPath, UserTable(), [&](store::Table& table) {
    if (!table.Exists()) throw store::Error(SetupDbPath, "The table User does not exist.");
    table.SetIndex(kUserNameIndex);
    found = table.Seek(text::PadRight(name, kUserNameWidth));
    if (!found) return;
    const store::Row r = table.Read();
    row.Name = r.Text(kUserName);
    row.Standard = Flag(r, kUserStandard);
    row.AssignPR = Flag(r, kUserAssignPR);
    row.CLOSEPR = Flag(r, kUserClosePR);
    row.Setup = Flag(r, kUserSetup);
    passwordHash = text::TrimRight(r.Text(kUserPwHash));
  });
  return found;
}

void ReadProjects() {
  ReadListTable(SetupDbPath, ProjectTable(), frmSelProj.lstProjects);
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
    const store::Row r = table.Read();
    WorkflowOptions = {Flag(r, 0), Flag(r, 1), Flag(r, 2), Flag(r, 3),
                       Flag(r, 4), Flag(r, 5), Flag(r, 6)};
  });
}

bool WriteProjects() {
  return WriteListTable(SetupDbPath, ProjectTable(), frmSelProj.lstProjects);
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
  const WorkflowRow& w = WorkflowOptions;
  const store::Row row{{w.AllowWork, w.WhenToClose, w.placeholder1, w.placeholder2, w.placeholder3,
                        w.placeholder4, w.placeholder5}};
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

void SetFailureHandler(FailureHandler handler) {
  Handler() = handler ? std::move(handler) : AskInMessageBox;
}

// The copy of a home: what is copied, in which order, and how the copy is
// checked.
//
// A home's content is
//   the setup database FXWL.MDB: User and Project;
//   per project P listed in Project: the database P/P.MDB (PR_Data, Priority,
//   PRType, Detect, Workflow, PR_Pending), the text P/NNNN.PR of each report
//   in PR_Data, the log P/transact.log and the templates DES.TEM, INV.TEM,
//   RES.TEM and VER.TEM.
// PR_Changes is left out: its sequence tells workstations what changed in one
// database since their local copy was made from it, and the program starts
// it afresh in another. Rows are inserted in the order they were inserted in,
// so equal keys keep their order.
// Texts and templates are copied byte for byte; the log line by line.
#include "tools/home_copy.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <vector>

#include "platform/files.h"
#include "platform/tablestore.h"
#include "platform/text.h"
#include "records/fxwl.h"
#include "records/global.h"
#include "records/pending.h"
#include "screens/template.h"
#include "setup/config.h"
#include "tools/tool_common.h"

namespace {

// The tables of a project database that make up a project.
std::vector<const store::TableDef*> ProjectTables() {
  return {&PrDataTable(), &PriorityTable(), &PRTypeTable(),
          &DetectTable(), &WorkflowTable(), &PendingTable()};
}

// The files of a project besides its database, by their names in its folder.
struct ProjectFiles {
  std::vector<std::string> texts;      // NNNN.PR of the reports that have one
  bool log = false;                    // transact.log holds a line
  std::vector<std::string> templates;  // those of the four it has
};

struct ProjectTally {
  std::string name;
  long reports = 0, texts = 0, logLines = 0, templates = 0;
};

std::string Grouped(long n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

std::string Counted(long n, const std::string& noun) {
  return Grouped(n) + " " + noun + (n == 1 ? "" : "s");
}

std::string TallyText(long reports, long texts, long logLines, long templates) {
  return Counted(reports, "report") + ", " + Counted(texts, "text") + ", " +
         Counted(logLines, "log line") + ", " + Counted(templates, "template");
}

// A failure while the copy is being written or checked: to holds part of it.
[[noreturn]] void FailInCopy(const std::string& to, const std::string& message) {
  Fail(message + "; " + to + " is left as it is, incomplete");
}

// --- Rows -----------------------------------------------------------------

// Every row of a table in insertion order; none when the table is missing.
std::vector<store::Row> ReadRows(const std::string& db, const store::TableDef& def) {
  auto table = store::Table::Open(db, def, store::Access::ReadOnly);
  std::vector<store::Row> rows;
  for (table->MoveFirst(); !table->AtEOF(); table->MoveNext()) rows.push_back(table->Read());
  return rows;
}

// Makes the table with its indexes and inserts the rows, in one write.
void WriteRows(const std::string& db, const store::TableDef& def,
               const std::vector<store::Row>& rows) {
  auto table = store::Table::Open(db, def, store::Access::ReadWrite);
  table->Write([&] {
    for (const store::Row& row : rows) table->Insert(row);
  });
}

long CopyTable(const std::string& fromDb, const std::string& toDb, const store::TableDef& def) {
  const std::vector<store::Row> rows = ReadRows(fromDb, def);
  WriteRows(toDb, def, rows);
  return static_cast<long>(rows.size());
}

// What differs between two tables' rows; empty when they are equal. Values
// are not shown: a row may hold a password hash.
std::string RowsDiffer(const store::TableDef& def, const std::vector<store::Row>& from,
                       const std::vector<store::Row>& to) {
  if (from.size() != to.size()) {
    return "table " + def.name + " holds " + Counted(static_cast<long>(to.size()), "row") +
           " instead of " + Grouped(static_cast<long>(from.size()));
  }
  for (std::size_t i = 0; i < from.size(); ++i) {
    for (std::size_t c = 0; c < def.columns.size(); ++c) {
      if (from[i].values.at(c) != to[i].values.at(c)) {
        return "table " + def.name + ", row " + Grouped(static_cast<long>(i + 1)) + ": column " +
               def.columns[c].name + " differs";
      }
    }
  }
  return "";
}

// --- Texts, templates and the log ----------------------------------------

// A text or template copied byte for byte, whichever the kinds of the homes.
void CopyContent(const std::string& from, const std::string& to, const std::string& toHome) {
  std::string content, error;
  if (!fs::ReadWholeFile(from, content, &error)) {
    FailInCopy(toHome, "cannot read " + from + ": " + error);
  }
  if (!fs::WriteWholeFile(to, content, &error)) {
    FailInCopy(toHome, "cannot write " + to + ": " + error);
  }
}

// Appends the log's lines to the new log in one write; their count.
long CopyLog(const std::string& from, const std::string& to, const std::string& toHome) {
  std::vector<std::string> lines;
  std::string error;
  if (!fs::ReadLines(from, lines, &error)) FailInCopy(toHome, "cannot read " + from + ": " + error);
  if (!lines.empty() && !fs::AppendLines(to, lines, &error)) {
    FailInCopy(toHome, "cannot write " + to + ": " + error);
  }
  return static_cast<long>(lines.size());
}

// The texts, log and templates a project of the home holds. The templates
// are the program's four, looked for by name, so a server home, which lists
// no files, is searched as a folder is.
ProjectFiles FilesOf(const std::string& dir, const std::vector<store::Row>& reports) {
  ProjectFiles files;
  const std::size_t number = store::FieldIndex(kPrColumns, "Number");
  for (const store::Row& row : reports) {
    const std::string name = NumberText(static_cast<int>(row.Int(number))) + ".PR";
    if (fs::KindOf(fs::Join(dir, name)) == fs::PathKind::File) files.texts.push_back(name);
  }
  files.log = fs::KindOf(fs::Join(dir, "transact.log")) == fs::PathKind::File;
  for (const char* name : kTemplateFiles) {
    if (fs::KindOf(fs::Join(dir, name)) == fs::PathKind::File) files.templates.push_back(name);
  }
  return files;
}

// --- The homes -------------------------------------------------------------

// The listed projects of a home, their names as the Project rows hold them
// without the padding: each names its folder under the home, in the copy as
// in the original.
std::vector<std::string> ListedProjects(const std::string& home) {
  std::vector<std::string> names;
  for (const store::Row& row : ReadRows(home + "/FXWL.MDB", ProjectTable())) {
    names.push_back(text::TrimRight(row.Text(0)));
  }
  return names;
}

// Refuses a from that is no home, or whose listed projects cannot be
// copied; the projects it lists.
std::vector<std::string> CheckedSource(const std::string& from) {
  std::string cause;
  const std::string setupDb = from + "/FXWL.MDB";
  switch (fs::KindOf(setupDb, &cause)) {
    case fs::PathKind::File:
      break;
    case fs::PathKind::Unreachable:
      Fail("cannot reach " + setupDb + ": " + cause);
    default:
      Fail(from + " is not a home: " + setupDb + " does not exist");
  }
  const std::vector<std::string> projects = ListedProjects(from);
  for (const std::string& project : projects) {
    if (!IsValidProjectName(project)) {
      Fail("the listed project " + text::Shown(project) + " of " + from +
           " is not a plain directory name");
    }
    const std::string db = from + "/" + project + "/" + project + ".MDB";
    if (fs::KindOf(db) != fs::PathKind::File) {
      Fail("project " + project + " is listed in " + setupDb + " but " + db + " does not exist");
    }
  }
  return projects;
}

// Refuses a to that holds anything: a file, a folder with entries, a
// database with a setup database or with a folder of one of the projects.
void CheckEmptyTarget(const std::string& to, const std::vector<std::string>& projects) {
  std::string cause;
  switch (fs::KindOf(to, &cause)) {
    case fs::PathKind::Missing:
      return;
    case fs::PathKind::Folder:
      break;
    case fs::PathKind::Unreachable:
      Fail("cannot reach " + to + ": " + cause);
    default:
      Fail(to + " is not a folder; nothing is copied over it");
  }
  const std::string setupDb = to + "/FXWL.MDB";
  if (fs::KindOf(setupDb, &cause) != fs::PathKind::Missing || store::IsDatabase(setupDb)) {
    Fail(to + " holds a home already; nothing is copied over it");
  }
  if (!fs::ListFiles(to).empty()) Fail(to + " is not empty; nothing is copied into it");
  for (const std::string& project : projects) {
    if (fs::KindOf(to + "/" + project) != fs::PathKind::Missing) {
      Fail(to + " holds project " + project + " already; nothing is copied over it");
    }
  }
}

// The setup database of the copy, with the permissions fixwell-setup gives
// a new home: the folder made as the program makes folders, the setup
// database (it holds the password hashes) kept from others. The user count.
long CopySetup(const std::string& from, const std::string& to) {
  std::string error;
  if (fs::KindOf(to) == fs::PathKind::Missing && !fs::MakeDir(to, &error)) {
    Fail("cannot create " + to + ": " + error);
  }
  const long users = CopyTable(from + "/FXWL.MDB", to + "/FXWL.MDB", UserTable());
  CopyTable(from + "/FXWL.MDB", to + "/FXWL.MDB", ProjectTable());
  if (!fs::HideFromOthers(to + "/FXWL.MDB", &error)) {
    FailInCopy(to, "cannot keep " + to + "/FXWL.MDB from others: " + error);
  }
  return users;
}

ProjectTally CopyProject(const std::string& from, const std::string& to,
                         const std::string& project) {
  ProjectTally tally{project};
  const std::string fromDir = from + "/" + project, toDir = to + "/" + project;
  const std::string fromDb = fromDir + "/" + project + ".MDB";
  const std::string toDb = toDir + "/" + project + ".MDB";
  std::string error;
  if (!fs::MakeDir(toDir, &error)) FailInCopy(to, "cannot create " + toDir + ": " + error);
  for (const store::TableDef* def : ProjectTables()) {
    const long rows = CopyTable(fromDb, toDb, *def);
    if (def == &PrDataTable()) tally.reports = rows;
  }
  const ProjectFiles files = FilesOf(fromDir, ReadRows(fromDb, PrDataTable()));
  for (const std::string& name : files.texts) {
    CopyContent(fs::Join(fromDir, name), fs::Join(toDir, name), to);
  }
  if (files.log) {
    tally.logLines =
        CopyLog(fs::Join(fromDir, "transact.log"), fs::Join(toDir, "transact.log"), to);
  }
  for (const std::string& name : files.templates) {
    CopyContent(fs::Join(fromDir, name), fs::Join(toDir, name), to);
  }
  tally.texts = static_cast<long>(files.texts.size());
  tally.templates = static_cast<long>(files.templates.size());
  return tally;
}

// --- The check -------------------------------------------------------------

// Every difference between the original and the copy, one line each.
class Differences {
 public:
  void Add(const std::string& where, const std::string& what) {
    if (!what.empty()) lines_.push_back(where + ": " + what);
  }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

void CompareTables(const std::string& fromDb, const std::string& toDb,
                   const std::vector<const store::TableDef*>& defs, Differences& found) {
  for (const store::TableDef* def : defs) {
    found.Add(toDb, RowsDiffer(*def, ReadRows(fromDb, *def), ReadRows(toDb, *def)));
  }
}

std::string ContentDiffers(const std::string& from, const std::string& to) {
  std::string original, copy, error;
  if (!fs::ReadWholeFile(from, original, &error)) return "cannot read " + from + ": " + error;
  if (!fs::ReadWholeFile(to, copy, &error)) return "cannot read it: " + error;
  if (copy.size() != original.size()) {
    return "it holds " + Counted(static_cast<long>(copy.size()), "byte") + " instead of " +
           Grouped(static_cast<long>(original.size()));
  }
  return copy == original ? "" : "its bytes differ from those of " + from;
}

std::string LogDiffers(const std::string& from, const std::string& to) {
  std::vector<std::string> original, copy;
  std::string error;
  if (!fs::ReadLines(from, original, &error)) return "cannot read " + from + ": " + error;
  if (fs::KindOf(to) == fs::PathKind::File && !fs::ReadLines(to, copy, &error)) {
    return "cannot read it: " + error;
  }
  const auto [a, b] = std::mismatch(original.begin(), original.end(), copy.begin(), copy.end());
  if (a == original.end() && b == copy.end()) return "";
  if (a == original.end() || b == copy.end()) {
    return "it holds " + Counted(static_cast<long>(copy.size()), "line") + " instead of " +
           Grouped(static_cast<long>(original.size()));
  }
  return "line " + Grouped(static_cast<long>(a - original.begin()) + 1) + " differs";
}

// Reads the copy back and compares it with the original: the rows of every
// table value for value, every text and template, every log line, and that
// the copy holds no text, log or template the original lacks.
Differences CheckedCopy(const std::string& from, const std::string& to,
                        const std::vector<std::string>& projects) {
  Differences found;
  CompareTables(from + "/FXWL.MDB", to + "/FXWL.MDB", {&UserTable(), &ProjectTable()}, found);
  for (const std::string& project : projects) {
    const std::string fromDir = from + "/" + project, toDir = to + "/" + project;
    const std::string fromDb = fromDir + "/" + project + ".MDB";
    const std::string toDb = toDir + "/" + project + ".MDB";
    CompareTables(fromDb, toDb, ProjectTables(), found);
    const ProjectFiles original = FilesOf(fromDir, ReadRows(fromDb, PrDataTable()));
    const ProjectFiles copy = FilesOf(toDir, ReadRows(toDb, PrDataTable()));
    for (const std::string& name : original.texts) {
      found.Add(fs::Join(toDir, name),
                ContentDiffers(fs::Join(fromDir, name), fs::Join(toDir, name)));
    }
    for (const std::string& name : original.templates) {
      found.Add(fs::Join(toDir, name),
                ContentDiffers(fs::Join(fromDir, name), fs::Join(toDir, name)));
    }
    if (copy.texts.size() != original.texts.size()) {
      found.Add(toDir, "it holds " + Counted(static_cast<long>(copy.texts.size()), "text") +
                           " instead of " + Grouped(static_cast<long>(original.texts.size())));
    }
    if (copy.templates != original.templates) found.Add(toDir, "its templates differ");
    if (original.log) {
      found.Add(fs::Join(toDir, "transact.log"),
                LogDiffers(fs::Join(fromDir, "transact.log"), fs::Join(toDir, "transact.log")));
    } else if (copy.log) {
      found.Add(fs::Join(toDir, "transact.log"), "the original has no log");
    }
  }
  return found;
}

// The checks made before anything is written; the listed projects of from.
std::vector<std::string> CheckedHomes(const std::string& from, const std::string& to) {
  if (store::IsServerPath(from + "/FXWL.MDB") && store::IsServerPath(to + "/FXWL.MDB")) {
    Fail("both homes are on a server; copy one of them to a folder first");
  }
  try {
    const std::vector<std::string> projects = CheckedSource(from);
    CheckEmptyTarget(to, projects);
    return projects;
  } catch (const store::Error& e) {
    Fail(e.path + ": " + e.description);
  }
}

void PrintTally(long users, const std::vector<ProjectTally>& tallies, const std::string& from,
                const std::string& to, std::ostream& out) {
  ProjectTally total;
  for (const ProjectTally& t : tallies) {
    out << "  " << t.name << ": " << TallyText(t.reports, t.texts, t.logLines, t.templates) << "\n";
    total.reports += t.reports;
    total.texts += t.texts;
    total.logLines += t.logLines;
    total.templates += t.templates;
  }
  out << "Copied home " << from << " to " << to << ": " << Counted(users, "user") << ", "
      << Counted(static_cast<long>(tallies.size()), "project") << ", "
      << TallyText(total.reports, total.texts, total.logLines, total.templates)
      << "; the copy checked.\n";
}

}  // namespace

void CopyHome(const std::string& fromValue, const std::string& toValue, std::ostream& out) {
  const std::string from = HomeDirFrom(fromValue), to = HomeDirFrom(toValue);
  const std::vector<std::string> projects = CheckedHomes(from, to);

  long users = 0;
  std::vector<ProjectTally> tallies;
  try {
    users = CopySetup(from, to);
    for (const std::string& project : projects) tallies.push_back(CopyProject(from, to, project));
  } catch (const store::Error& e) {
    FailInCopy(to, e.path + ": " + e.description);
  }

  Differences found;
  try {
    found = CheckedCopy(from, to, projects);
  } catch (const store::Error& e) {
    found.Add(e.path, "cannot be read back: " + e.description);
  }
  if (!found.Lines().empty()) {
    for (const std::string& line : found.Lines()) std::cerr << "fixwell-setup: " << line << "\n";
    Fail("the copy in " + to + " differs from " + from + " (above); " + to +
         " is left as it is, for inspection");
  }
  PrintTally(users, tallies, from, to, out);
}

// What the shared folder guarantees to workstations in separate processes:
// every local copy holds the shared rows after saves made in turns, at once
// and by a writer that keeps no change rows (and is copied whole only after
// that writer); a database restored under a running workstation is the one
// it reads and writes from then on; a report row lost from the table does not
// make a new report take its neighbour's number; two Unix users of one group
// share one home without locking each other out; a home reached through a
// FUSE mount is opened for reading only.
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/vfs.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "workflow/editpr.h"
#include "workstation/workstation.h"

namespace {

using namespace ws;

// A program run to its end: its exit status (-1 when it did not exit) and
// everything it printed.
struct Outcome {
  int status = -1;
  std::string output;
};

Outcome RunProgram(const std::vector<std::string>& command, const std::string& input = "",
                   std::optional<mode_t> mask = std::nullopt) {
  Outcome run;
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return run;
  std::vector<std::string> args = command;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    if (mask) umask(*mask);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) run.output = "(no input)";
  close(in[1]);
  char chunk[4096];
  for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) {
    run.output.append(chunk, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

// The full path of a program on the search path or in the system folders;
// "" when there is none.
std::string Which(const std::string& name) {
  std::string path = fs::Env("PATH").value_or("");
  path += ":/usr/sbin:/sbin:/usr/bin:/bin";
  std::istringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

// One row as text, its values in column order.
std::string RowText(const store::Row& row) {
  std::ostringstream out;
  out.precision(17);
  for (const store::Value& value : row.values) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      out << '"' << Escaped(*text) << "\" ";
    } else if (const auto* whole = std::get_if<std::int64_t>(&value)) {
      out << *whole << ' ';
    } else {
      out << std::get<double>(value) << ' ';
    }
  }
  return out.str();
}

// Every row of a table of a database file, in the order of its index.
std::vector<std::string> RowsOf(const std::string& db, const store::TableDef& def,
                                const std::string& index) {
  std::vector<std::string> rows;
  auto table = store::Table::Open(db, def, store::Access::ReadOnly);
  if (!table->Exists()) return {"(no table " + def.name + ")"};
  table->SetIndex(index);
  for (table->MoveFirst(); !table->AtEOF(); table->MoveNext())
    rows.push_back(RowText(table->Read()));
  return rows;
}

// A local copy holds exactly the rows of the shared database in the tables
// a refresh keeps up to date.
void ExpectCopyHolds(const std::string& copy, const std::string& shared) {
  struct Kept {
    const store::TableDef& def;
    const char* index;
  };
  for (const Kept& kept :
       {Kept{PrDataTable(), "IdxNumber"}, Kept{PendingTable(), "IdxPendingNumber"},
        Kept{ChangesTable(), "IdxChangeSeq"}}) {
    EXPECT_EQ(RowsOf(copy, kept.def, kept.index), RowsOf(shared, kept.def, kept.index))
        << kept.def.name << " of the copy " << copy;
  }
}

// The commands of one save and the boxes they meet (a box is matched by its
// beginning, so a new report's number may be any).
struct Save {
  std::vector<std::string> commands;
  std::vector<std::string> boxes;
};

Save Originate(const std::string& title) {
  return {{"start new", "field txtTitle " + title, "field txtPriority 3 Major",
           "field txtProbType Hardware", "field txtDetect Beta Test",
           "text Description description of " + title + "\\nits second line", "save", "answer ok"},
          {Box("Your problem report has been assigned number ")}};
}

Save Modify(int number, const std::string& title) {
  return {{"current " + std::to_string(number), "start modify", "field txtTitle " + title, "save"},
          {}};
}

Save Investigate(int number, const std::string& user) {
  return {{"current " + std::to_string(number), "start investigate", "answer yes",
           "field txtHours(3) 2", "text Investigation " + user + " looked into it", "save"},
          {Question("Investigation", user)}};
}

Save Saves(std::initializer_list<Save> saves) {
  Save all;
  for (const Save& s : saves) {
    all.commands.insert(all.commands.end(), s.commands.begin(), s.commands.end());
    all.boxes.insert(all.boxes.end(), s.boxes.begin(), s.boxes.end());
  }
  return all;
}

// true when they were the expected ones.
bool ExpectBoxes(const std::vector<std::string>& seen, const std::vector<std::string>& expected,
                 const std::string& who) {
  bool same = seen.size() == expected.size();
  for (std::size_t i = 0; same && i < seen.size(); ++i) same = seen[i].starts_with(expected[i]);
  std::string shown;
  for (const std::string& box : seen) shown += "\n  " + box;
  EXPECT_TRUE(same) << who << " met the boxes:" << shown;
  return same;
}

// What a workstation says when it opens a project on a file system whose
// locks stay on one client, and when a command would write there.
std::string ReadOnlyReasonFor(const std::string& home, const std::string& fileSystem) {
  return "its folder " + home + "/ALPHA is on " + fileSystem +
         ", whose file locks do not reach the other workstations";
}
std::string ReadOnlyStart(const std::string& home, const std::string& fileSystem) {
  return "The project ALPHA is open for reading only: " + ReadOnlyReasonFor(home, fileSystem) +
         ", so two workstations could change one report at once and damage the project.\r\n"
         "Browsing, viewing and printing work. Where every workstation shares the locks of this "
         "folder, the administrator may set FXWL_TRUST_LOCKS=1.";
}
std::string ReadOnlyRefusal(const std::string& home, const std::string& fileSystem) {
  return "The project ALPHA is open for reading only: " + ReadOnlyReasonFor(home, fileSystem) + ".";
}

constexpr const char* kFuse = "a FUSE file system (sshfs or the like)";

class SharedHomeTest : public WorkstationTest {
 protected:
  // A report row changed by a writer that keeps no change rows (a tool, a
  // hand edit).
  void RetitleOutsideTheProgram(int number, const std::string& title) {
    auto table = store::Table::Open(ProjectDbPath, PrDataTable());
    table->SetIndex("IdxNumber");
    ASSERT_TRUE(table->Seek(std::int64_t{number}));
    PrRecord r = RecordOf(table->Read());
    r.Title = title;
    table->Update(RowOf(r));
  }
};

// Three workstations save in turns, at once, and after a writer that keeps no
// change rows; after each round every workstation refreshes, and its copy
// holds exactly the shared rows. It takes the changed rows into the copy it
// has, and copies the file whole only after the unknown writer.
TEST_F(SharedHomeTest, EveryCopyHoldsTheSharedRowsAndIsCopiedWholeOnlyAfterAnUnknownWriter) {
  AddReports(3, [](PrRecord& r, int) { r.Status = kAssigned; });
  for (int n = 1; n <= 3; ++n) WriteTexts(n, {"description " + std::to_string(n), "", "", ""});
  const std::vector<std::string> users = {"Ann", "Ben", "Cy"};
  std::vector<std::unique_ptr<Workstation>> w;
  std::vector<std::string> copies;
  std::vector<ino_t> inodes;
  for (const std::string& user : users) {
    w.push_back(Start(user));
    copies.push_back(w.back()->CopyPath());
    inodes.push_back(InodeOf(copies.back()));
  }
  // Every workstation refreshes; its copy is then the shared rows, made anew
  // since the last round only when `whole`.
  const auto refreshAll = [&](bool whole) {
    for (std::size_t i = 0; i < w.size(); ++i) {
      ASSERT_EQ(w[i]->Do("refresh"), "ready list") << w[i]->Output();
      ExpectCopyHolds(copies[i], ProjectDbPath);
      const ino_t now = InodeOf(copies[i]);
      EXPECT_EQ(now != inodes[i], whole)
          << users[i]
          << (whole ? " kept its copy after a write that left no change row"
                    : " copied the whole database after saves that left change rows");
      inodes[i] = now;
    }
  };
  // Each workstation's saves, one workstation after another.
  const auto inTurns = [&](const std::vector<Save>& saves) {
    for (std::size_t i = 0; i < w.size(); ++i) {
      ExpectBoxes(w[i]->Batch(saves[i].commands), saves[i].boxes, users[i]);
    }
  };
  // Each workstation's saves, all workstations let go at one moment.
  int barriers = 0;
  const auto atOnce = [&](const std::vector<Save>& saves) {
    const std::string go = Home() + "/go" + std::to_string(++barriers);
    for (std::size_t i = 0; i < w.size(); ++i) {
      std::string lines = "wait-file " + go;
      for (const std::string& command : saves[i].commands) lines += "\n" + command;
      w[i]->Send(lines + "\necho batch done");
    }
    std::ofstream(go) << "go";
    for (std::size_t i = 0; i < w.size(); ++i)
      ExpectBoxes(w[i]->BatchBoxes(), saves[i].boxes, users[i]);
  };

  {
    SCOPED_TRACE("saves in turns");
    inTurns({Originate("Ann's first"), Modify(1, "retitled by Ben"), Investigate(2, "Cy")});
    refreshAll(false);
  }
  {
    SCOPED_TRACE("saves at once");
    atOnce({Saves({Investigate(3, "Ann"), Originate("Ann's second")}), Originate("Ben's first"),
            Saves({Modify(4, "retitled by Cy"), Modify(2, "retitled by Cy")})});
    refreshAll(false);
  }
  {
    SCOPED_TRACE("a write that keeps no change row, then a save");
    RetitleOutsideTheProgram(2, "retitled by a tool");
    inTurns({{}, Modify(1, "retitled by Ben again"), {}});
    refreshAll(true);
    EXPECT_NE(w[0]->ListLineOf(2).find("retitled by a tool"), std::string::npos);
  }
  {
    SCOPED_TRACE("saves at once after the whole copies");
    atOnce({Investigate(1, "Ann"), Originate("Ben's second"), Modify(3, "retitled by Cy")});
    refreshAll(false);
  }
  EXPECT_EQ(SharedReports().size(), 7u);
  EXPECT_TRUE(RowsOf(ProjectDbPath, PendingTable(), "IdxPendingNumber").empty());
}

// The project database restored under a running workstation (another file
// renamed into its place): the next refresh shows the restored rows, and the
// next save writes the restored file, whether a refresh came between or not.
TEST_F(SharedHomeTest, ADatabaseRestoredUnderARunningWorkstationIsTheOneItReadsAndWrites) {
  AddReports(2);
  for (int n = 1; n <= 2; ++n) WriteTexts(n, {"description " + std::to_string(n), "", "", ""});
  struct Case {
    const char* name;
    bool refreshFirst;
    Save save;
    int number;  // the report the save writes
    const char* title;
  };
  const Case cases[] = {
      {"a modify after a refresh", true, Modify(2, "saved after the restore"), 2,
       "saved after the restore"},
      {"a new report, no refresh between", false, Originate("new after the restore"), 3,
       "new after the restore"},
  };
  auto w = Start("Ann");
  const std::string backup = Home() + "/backup.mdb", old = ProjectDbPath + ".replaced";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store::CopyDatabase(ProjectDbPath, backup);
    ExpectBoxes(w->Batch(Modify(1, "saved before the restore").commands), {}, "Ann");
    ASSERT_EQ(text::TrimRight(Shared(1).Title), "saved before the restore");
    // The restore; the replaced file is kept under another name to show what
    // was written to it.
    store::CopyDatabase(backup, ProjectDbPath + ".restoring");
    stdfs::remove(old);
    stdfs::create_hard_link(ProjectDbPath, old);
    stdfs::rename(ProjectDbPath + ".restoring", ProjectDbPath);
    const std::vector<std::string> replacedRows = RowsOf(old, PrDataTable(), "IdxNumber");

    if (c.refreshFirst) {
      ASSERT_EQ(w->Do("refresh"), "ready list") << w->Output();
      EXPECT_EQ(w->ListLineOf(1), ExpectedLine(1));
      EXPECT_EQ(w->ListLineOf(1).find("saved before the restore"), std::string::npos);
    }
    if (!ExpectBoxes(w->Batch(c.save.commands), c.save.boxes, "Ann")) {
      w->Do("cancel");  // the save failed; the next case starts from the list
      continue;
    }
    EXPECT_EQ(text::TrimRight(Shared(c.number).Title), c.title);
    EXPECT_NE(text::TrimRight(Shared(1).Title), "saved before the restore");
    EXPECT_EQ(RowsOf(old, PrDataTable(), "IdxNumber"), replacedRows)
        << "the save went to the replaced file";
    EXPECT_EQ(w->ListLineOf(c.number), ExpectedLine(c.number));
    ExpectCopyHolds(w->CopyPath(), ProjectDbPath);
  }
}

// Row 2 of three lost from PR_Data (by a writer outside the program): the
// next new report is numbered 0004, the next free number, and the texts of
// report 3 stay as they were.
TEST_F(SharedHomeTest, ANewReportAfterALostRowTakesTheNextFreeNumberAndLeavesReport3Alone) {
  AddReports(3);
  for (int n = 1; n <= 3; ++n) WriteTexts(n, {"texts of report " + std::to_string(n), "", "", ""});
  auto w = Start("Ann");
  {
    auto table = store::Table::Open(ProjectDbPath, PrDataTable());
    table->SetIndex("IdxNumber");
    ASSERT_TRUE(table->Seek(std::int64_t{2}));
    table->Delete();
  }
  const std::string texts3 = ReadBytes(ReportTextPath(3));

  ExpectBoxes(w->Batch(Originate("after the lost row").commands),
              {Box("Your problem report has been assigned number 0004")}, "Ann");
  std::vector<int> numbers;
  for (const PrRecord& r : SharedReports()) numbers.push_back(r.Number);
  EXPECT_EQ(numbers, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(text::TrimRight(Shared(4).Title), "after the lost row");
  EXPECT_EQ(ReadBytes(ReportTextPath(3)), texts3);
  EXPECT_FALSE(stdfs::exists(ReportTextPath(3) + ".orphan"));
  EXPECT_EQ(TextsOf(4).Description, "description of after the lost row\r\nits second line");
  EXPECT_EQ(LogOf(4), std::vector<std::string>{" was originated by Ann."});
  EXPECT_EQ(Log().size(), 1u);
  EXPECT_EQ(w->ListLineOf(4), ExpectedLine(4));
}

// Unix users and a group made for a test, removed again when it ends.
class UnixAccounts {
 public:
  ~UnixAccounts() {
    for (const std::string& user : users_) RunProgram({Which("userdel"), user});
    if (!group_.empty()) RunProgram({Which("groupdel"), group_});
  }

  // A fresh group; "" when made, else why not.
  std::string AddGroup(const std::string& name) {
    const Outcome made = RunProgram({Which("groupadd"), name});
    if (made.status != 0) return "groupadd " + name + " failed: " + made.output;
    group_ = name;
    return "";
  }
  // A user without a home whose first group is another, in the fresh group
  // besides; "" when made, else why not.
  std::string AddUser(const std::string& name, const std::string& firstGroup) {
    const Outcome made = RunProgram({Which("useradd"), "-M", "-N", "-g", firstGroup, "-G", group_,
                                     "-s", "/usr/sbin/nologin", name});
    if (made.status != 0) return "useradd " + name + " failed: " + made.output;
    users_.push_back(name);
    return "";
  }

 private:
  std::string group_;
  std::vector<std::string> users_;
};

struct Account {
  uid_t uid = 0;
  gid_t gid = 0;
};

std::optional<Account> AccountOf(const std::string& user) {
  const passwd* entry = getpwnam(user.c_str());
  if (!entry) return std::nullopt;
  return Account{entry->pw_uid, entry->pw_gid};
}

// The command line that runs a program as a user, with the user's groups.
std::vector<std::string> AsUser(const Account& a) {
  return {Which("setpriv"), "--reuid=" + std::to_string(a.uid), "--regid=" + std::to_string(a.gid),
          "--init-groups", "--"};
}

// Two Unix users of one group on one home made by fixwell-setup --group,
// each with a workstation under umask 022: each saves and changes the other's
// report, everything made in the home stays the group's and writable by it,
// nothing is open to others; and a text file the second user may not open
// is told as such, not as a report locked by another user.
TEST_F(SharedHomeTest, TwoUnixUsersOfOneGroupShareAHomeMadeForTheGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "adding Unix users and a group needs root";
  for (const char* tool : {"groupadd", "useradd", "userdel", "groupdel", "setpriv"}) {
    if (Which(tool).empty()) GTEST_SKIP() << "no " << tool << " on this machine";
  }
  const std::string firstGroup = getgrnam("users") ? "users" : "nogroup";
  if (!getgrnam(firstGroup.c_str())) GTEST_SKIP() << "no group users or nogroup to start users in";
  const std::string suffix = std::to_string(getpid());
  const std::string group = "fxwg" + suffix, userA = "fxwa" + suffix, userB = "fxwb" + suffix;
  UnixAccounts accounts;  // declared first, so removed after the workstations end
  ASSERT_EQ(accounts.AddGroup(group), "");
  ASSERT_EQ(accounts.AddUser(userA, firstGroup), "");
  ASSERT_EQ(accounts.AddUser(userB, firstGroup), "");
  const gid_t groupId = getgrnam(group.c_str())->gr_gid;
  const Account a = *AccountOf(userA), b = *AccountOf(userB);

  // The home's folder belongs to the first user, as a folder made for it.
  const std::string team = Home() + "/team", dirA = Home() + "/wsA", dirB = Home() + "/wsB";
  for (const auto& [dir, owner] :
       std::vector<std::pair<std::string, Account>>{{team, a}, {dirA, a}, {dirB, b}}) {
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0) << dir;
    ASSERT_EQ(chown(dir.c_str(), owner.uid, owner.gid), 0) << dir;
  }
  std::vector<std::string> setup = AsUser(a);
  for (const std::string& arg :
       {std::string(FIXWELL_BIN_DIR) + "/fixwell-setup", std::string("--home"), team,
        std::string("--user"), std::string("Ann"), std::string("--password-stdin"),
        std::string("--project"), std::string("ALPHA"), std::string("--group"), group}) {
    setup.push_back(arg);
  }
  const Outcome made = RunProgram(setup, "ann-secret-1\n", 022);
  ASSERT_EQ(made.status, 0) << made.output;

  Launch asA, asB;
  asA.runAs = AsUser(a);
  asB.runAs = AsUser(b);
  asA.umask = asB.umask = 022;
  auto ann = std::make_unique<Workstation>(team, dirA, "Ann", "OACS", asA);
  auto ben = std::make_unique<Workstation>(team, dirB, "Ben", "OACS", asB);
  ExpectBoxes(ann->Batch(Originate("Ann's report").commands),
              {Box("Your problem report has been assigned number 0001")}, "Ann");
  ExpectBoxes(ben->Batch(Originate("Ben's report").commands),
              {Box("Your problem report has been assigned number 0002")}, "Ben");
  ExpectBoxes(ben->Batch(Modify(1, "Ann's report, retitled by Ben").commands), {}, "Ben");
  ASSERT_EQ(ann->Do("refresh"), "ready list") << ann->Output();
  ExpectBoxes(ann->Batch(Modify(2, "Ben's report, retitled by Ann").commands), {}, "Ann");

  std::vector<std::string> titles;
  std::vector<std::string> log;
  fs::ReadEndedLines(team + "/ALPHA/transact.log", log);
  {
    auto table =
        store::Table::Open(team + "/ALPHA/ALPHA.MDB", PrDataTable(), store::Access::ReadOnly);
    table->SetIndex("IdxNumber");
    for (table->MoveFirst(); !table->AtEOF(); table->MoveNext())
      titles.push_back(text::TrimRight(RecordOf(table->Read()).Title));
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Ann's report, retitled by Ben",
                                              "Ben's report, retitled by Ann"}));
  EXPECT_EQ(log.size(), 4u);

  // Every file and folder in the home: the home's group, writable by it,
  // never by others; the setup database (it holds the password hashes)
  // closed to others altogether.
  std::set<std::string> seen;
  const auto check = [&](const stdfs::path& path) {
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
    const std::string name = stdfs::relative(path, team).string();
    seen.insert(name);
    EXPECT_EQ(st.st_gid, groupId) << name << " is not the group's";
    EXPECT_TRUE(st.st_mode & S_IWGRP) << name << " is not writable by the group";
    EXPECT_FALSE(st.st_mode & S_IWOTH) << name << " is writable by everyone";
    if (S_ISDIR(st.st_mode)) {
      EXPECT_TRUE(st.st_mode & S_ISGID) << name << " does not pass its group on";
    }
  };
  check(team);
  for (const auto& entry : stdfs::recursive_directory_iterator(team)) check(entry.path());
  for (const char* name :
       {"FXWL.MDB", "ALPHA/ALPHA.MDB", "ALPHA/0001.PR", "ALPHA/0002.PR", "ALPHA/transact.log"}) {
    EXPECT_TRUE(seen.count(name)) << "no " << name;
  }
  struct stat setupDb {};
  ASSERT_EQ(stat((team + "/FXWL.MDB").c_str(), &setupDb), 0);
  EXPECT_EQ(setupDb.st_mode & 07, 0u) << "the setup database is open to others";

  // A text file the second user may not open: told with the file and the
  // cause, and not as an edit elsewhere.
  const std::string locked = team + "/ALPHA/0001.PR";
  ASSERT_EQ(chown(locked.c_str(), a.uid, groupId), 0);
  ASSERT_EQ(chmod(locked.c_str(), 0640), 0);
  ASSERT_EQ(ben->Do("current 1"), "ready list");
  const std::string refusal = ben->Do("start modify");
  const std::string told = Box(
      "Problem report 0001 cannot be locked for editing in file " + locked + "\r\n\r\n", "Error");
  EXPECT_TRUE(refusal.starts_with(told) && refusal.size() > told.size()) << refusal;
  EXPECT_NE(refusal.find("ermission"), std::string::npos) << refusal;
  EXPECT_EQ(refusal.find("being modified by another user"), std::string::npos) << refusal;
  EXPECT_EQ(ben->Do("answer ok"), "ready list");
  EXPECT_EQ(ann->Do("current 1"), "ready list");
  EXPECT_EQ(ann->Do("start modify"), "ready edit") << "the owner may still edit it";
  EXPECT_EQ(ann->Do("cancel"), "ready list");
}

// An sshd of the test's own on 127.0.0.1 and sshfs mounts through it. Each
// step says why it could not be done, so the test can skip with the reason.
class Sshfs {
 public:
  explicit Sshfs(std::string dir) : dir_(std::move(dir)) {}

  ~Sshfs() {
    for (const std::string& point : mounts_) {
      RunProgram({fusermount_, "-u", "-z", point});
      rmdir(point.c_str());
    }
    if (sshd_ > 0) {
      kill(sshd_, SIGTERM);
      waitpid(sshd_, nullptr, 0);
    }
    if (log_ >= 0) close(log_);
  }

  // "" once the server listens, else why not.
  std::string Start() {
    if (geteuid() != 0) return "the test's own sshd on 127.0.0.1 needs root";
    if (access("/dev/fuse", F_OK) != 0) return "this machine has no /dev/fuse";
    const int fuse = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) return std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
    close(fuse);
    sshfs_ = Which("sshfs");
    fusermount_ = Which("fusermount3");
    if (fusermount_.empty()) fusermount_ = Which("fusermount");
    const std::string sshd = Which("sshd"), keygen = Which("ssh-keygen");
    if (sshfs_.empty() || fusermount_.empty()) return "sshfs is not installed (package sshfs)";
    if (sshd.empty() || keygen.empty())
      return "no sshd or ssh-keygen (packages openssh-server, openssh-client)";
    // sshd refuses to start without its privilege separation folder.
    if (mkdir("/run/sshd", 0755) != 0 && errno != EEXIST) return "no /run/sshd for sshd";
    for (const char* key : {"hostkey", "clientkey"}) {
      const Outcome made =
          RunProgram({keygen, "-q", "-t", "ed25519", "-N", "", "-f", dir_ + "/" + key});
      if (made.status != 0) return "ssh-keygen failed: " + made.output;
    }
    stdfs::copy_file(dir_ + "/clientkey.pub", dir_ + "/authorized_keys");
    port_ = FreePort();
    if (port_ == 0) return "no free port on 127.0.0.1";
    std::ofstream(dir_ + "/sshd_config")
        << "Port " << port_ << "\nListenAddress 127.0.0.1\nHostKey " << dir_
        << "/hostkey\nAuthorizedKeysFile " << dir_
        << "/authorized_keys\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
           "UsePAM no\nPermitRootLogin prohibit-password\nStrictModes no\nPidFile "
        << dir_ << "/sshd.pid\nSubsystem sftp internal-sftp\n";
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return "no pipe";
    sshd_ = fork();
    if (sshd_ == 0) {
      dup2(out[1], 2);
      execl(sshd.c_str(), sshd.c_str(), "-D", "-e", "-f", (dir_ + "/sshd_config").c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    log_ = out[0];
    // sshd says when it listens.
    std::string said;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (said.find("Server listening on") == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd p{log_, POLLIN, 0};
      char chunk[1024];
      ssize_t n = 0;
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0 ||
          (n = read(log_, chunk, sizeof chunk)) <= 0) {
        return "sshd did not start: " + said;
      }
      said.append(chunk, static_cast<std::size_t>(n));
    }
    return "";
  }

  // Mounts a folder of this machine at a new folder; "" when mounted on FUSE.
  std::string Mount(const std::string& folder, const std::string& point) {
    stdfs::create_directories(point);
    const Outcome mounted = RunProgram(
        {sshfs_, "-o",
         "port=" + std::to_string(port_) + ",IdentityFile=" + dir_ +
             "/clientkey,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes",
         "root@127.0.0.1:" + folder, point});
    if (mounted.status != 0) return "sshfs could not mount " + folder + ": " + mounted.output;
    mounts_.push_back(point);
    struct statfs st {};
    if (statfs(point.c_str(), &st) != 0 || st.f_type != 0x65735546) {
      return "the sshfs mount " + point + " is not a FUSE file system";
    }
    return "";
  }

 private:
  static int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port = ntohs(address.sin_port);
    }
    close(s);
    return port;
  }

  std::string dir_, sshfs_, fusermount_;
  int port_ = 0;
  pid_t sshd_ = -1;
  int log_ = -1;
  std::vector<std::string> mounts_;
};

// The home mounted twice through sshfs: a workstation on either mount opens
// the project for reading only and says why, its commands refuse with the
// reason, it writes nothing, and browsing shows what a workstation on the
// folder itself saves; the database stays whole.
TEST_F(SharedHomeTest, AWorkstationOnAFuseMountOpensTheProjectReadOnlyAndWritesNothing) {
  AddReports(2, [](PrRecord& r, int) { r.Status = kAssigned; });
  for (int n = 1; n <= 2; ++n) WriteTexts(n, {"description " + std::to_string(n), "", "", ""});
  // The mounts lie outside the home, which is what they show.
  const std::string outside = Home() + ".mounts";
  stdfs::create_directories(outside);
  struct Removed {
    std::string dir;
    ~Removed() { stdfs::remove_all(dir); }
  } removed{outside};
  Sshfs sshfs(outside);
  if (const std::string why = sshfs.Start(); !why.empty()) GTEST_SKIP() << why;
  const std::string m1 = outside + "/m1", m2 = outside + "/m2";
  for (const std::string& point : {m1, m2}) {
    if (const std::string why = sshfs.Mount(Home(), point); !why.empty()) GTEST_SKIP() << why;
  }

  const std::string db = ReadBytes(ProjectDbPath);
  Launch opening;
  opening.startsReady = false;          // it opens on the read-only box
  opening.env = {"FXWL_TRUST_LOCKS="};  // whatever this machine sets
  std::vector<std::unique_ptr<Workstation>> fuse;
  for (const std::string& point : {m1, m2}) {
    fuse.push_back(std::make_unique<Workstation>(point, dir_, "Ann", "OACS", opening));
    EXPECT_EQ(fuse.back()->FirstStop(), Box(ReadOnlyStart(point, kFuse)));
    ASSERT_EQ(fuse.back()->Do("answer ok"), "ready list") << fuse.back()->Output();
  }
  Workstation& f1 = *fuse[0];
  for (const char* command : {"start new", "start modify", "start investigate", "start postpone"}) {
    SCOPED_TRACE(command);
    ASSERT_EQ(f1.Do("current 1"), "ready list");
    EXPECT_EQ(f1.Do(command), Box(ReadOnlyRefusal(m1, kFuse))) << f1.Output();
    EXPECT_EQ(f1.Do("answer ok"), "ready list");
  }
  EXPECT_TRUE(ReadBytes(ProjectDbPath) == db) << "a read-only workstation wrote the database";
  EXPECT_FALSE(stdfs::exists(Home() + "/ALPHA/transact.log"));

  // Browsing: the reports as stored, and after a save on the folder itself,
  // what a workstation opening the project on a mount then shows. (One that
  // keeps the file open sees the save once sshfs's cache of the file runs
  // out, some 20 seconds later.)
  for (const auto& f : fuse) {
    EXPECT_EQ(f->ListLineOf(1), ExpectedLine(1));
    EXPECT_EQ(f->ListLineOf(2), ExpectedLine(2));
  }
  auto local = Start("Ben");
  ExpectBoxes(local->Batch(Modify(1, "retitled by Ben").commands), {}, "Ben");
  for (const auto& f : fuse) EXPECT_EQ(f->Do("refresh"), "ready list") << f->Output();
  Workstation late(m2, dir_, "Cy", "OACS", opening);
  EXPECT_EQ(late.FirstStop(), Box(ReadOnlyStart(m2, kFuse)));
  ASSERT_EQ(late.Do("answer ok"), "ready list");
  EXPECT_EQ(late.ListLineOf(1), ExpectedLine(1));
  EXPECT_NE(late.ListLineOf(1).find("retitled by Ben"), std::string::npos);
  std::string why;
  EXPECT_TRUE(store::IsDatabase(ProjectDbPath, &why)) << why;
  EXPECT_EQ(LogOf(1), std::vector<std::string>{" was modified by Ben."});
}

// The same start in this process, on a file system the test names untrusted:
// the box at the start, every writing command refused with the reason, the
// database untouched, browsing; FXWL_TRUST_LOCKS=1, and only 1, lifts it.
class ReadOnlyStartTest : public ListTest {
 protected:
  void TearDown() override {
    fs::SetFileSystemForTest(std::nullopt);
    fs::SetEnvForTest("FXWL_TRUST_LOCKS", std::nullopt);
    ListTest::TearDown();
  }

  // The list opened afresh, as at a start; the box it is to show first, if
  // any.
  void StartAgain(const std::string& box = "") {
    ResetProgramState();
    ui::Attach(script);
    if (!box.empty()) script.ExpectBox(box);
    SetHome(Home());
    CurrentUser = "Alice";
    SetCurrentProject("ALPHA");
    UserRecord = {"Alice", 1, 1, 1, 1, ""};
    ShowListWindow();
  }
};

TEST_F(ReadOnlyStartTest, AnUntrustedFileSystemOpensTheProjectReadOnlyUntilItsLocksAreTrusted) {
  AddReports(2, [](PrRecord& r, int) { r.Status = kAssigned; });
  WriteTexts(1, {"the description", "", "", ""});
  const std::string name = "a 9p file system (a virtual machine's shared folder)";
  fs::SetFileSystemForTest(name);
  const std::string db = ReadBytes(ProjectDbPath);
  for (const char* setting : {"", "0", "yes"}) {
    SCOPED_TRACE(std::string("FXWL_TRUST_LOCKS=") + setting);
    fs::SetEnvForTest("FXWL_TRUST_LOCKS", std::string(setting));
    StartAgain(ReadOnlyStart(Home(), name));
    EXPECT_TRUE(script.Done()) << "no word of the read-only project at the start";
    EXPECT_EQ(ListedNumbers(), (std::vector<int>{1, 2}));
    for (const Action action : {Action::Originate, Action::Modify, Action::Investigate,
                                Action::Postpone, Action::Assign}) {
      script.ExpectBox(ReadOnlyRefusal(Home(), name));
      StartCommand(action);
      EXPECT_TRUE(script.Done()) << static_cast<int>(action) << " was not refused";
      EXPECT_FALSE(frmMainMenu.menuSave.visible);
    }
    script.ExpectBox(ReadOnlyRefusal(Home(), name));
    frmMainMenu.menuSetupPriorities.onClick();
    EXPECT_TRUE(script.Done()) << "a setup dialog was not refused";
    EXPECT_TRUE(ReadBytes(ProjectDbPath) == db) << "the read-only start wrote the database";
  }

  fs::SetEnvForTest("FXWL_TRUST_LOCKS", std::string("1"));
  StartAgain();
  EXPECT_TRUE(ReadOnlyReason().empty());
  StartCommand(Action::Modify);
  EXPECT_TRUE(frmMainMenu.menuSave.visible) << "Modify did not start";
  EXPECT_TRUE(ReportLocked());
}

}  // namespace

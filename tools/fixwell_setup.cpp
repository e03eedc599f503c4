// fixwell-setup: the installation step. Creates the setup database FXWL.MDB
// in a home directory, with the User and Project tables and a first user who
// holds every privilege, and adds projects (directory, database, default
// setup, Project row) through the program's own routines, so a fresh
// installation starts without dialogs it cannot yet satisfy.
//
// On an existing setup database --user sets that user's password (adding the
// user with every privilege when there is none): the way back for a user with
// Setup privilege who is locked out. It needs write access to the home
// directory, not a password built into the program, and says what it will do
// before it asks for the password.
//
// --copy copies a whole home into a place that holds none (tools/home_copy.h).
//
//   fixwell-setup --home DIR --user NAME [--password-stdin] [--project NAME]
//   fixwell-setup --home DIR --project NAME
//   fixwell-setup --copy FROM TO
//
// Each success ends with one line that says what was made, and for a new home
// the command that starts the program on it.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/password.h"
#include "platform/tablestore.h"
#include "platform/text.h"
#include "records/global.h"
#include "setup/addproj.h"
#include "setup/config.h"
#include "tools/home_copy.h"
#include "tools/tool_common.h"

namespace {

constexpr const char* kUsage =
    "Usage: fixwell-setup --home DIR --user NAME [--password-stdin] [--project NAME]\n"
    "                     [--group GROUP]\n"
    "       fixwell-setup --home DIR --project NAME\n"
    "       fixwell-setup --copy FROM TO\n"
    "       fixwell-setup --help | --version\n"
    "\n"
    "Creates the setup database DIR/FXWL.MDB with a first user holding every\n"
    "privilege, and adds a project with its directory, database and default setup.\n"
    "When DIR/FXWL.MDB exists, --user sets that user's password instead, adding\n"
    "the user with every privilege when there is none.\n"
    "The user's password is asked twice on the terminal, or read as one line from\n"
    "standard input with --password-stdin; it has at least 8 characters and is not\n"
    "the user's name.\n"
    "--group GROUP makes a new home for a Unix group on one machine: the folder\n"
    "gets that group, set-group-id and group-writable, nothing for others, and\n"
    "everything made in it later takes its group and group permissions.\n"
    "--copy FROM TO copies the home FROM, a folder or a postgresql:// URI, to TO,\n"
    "which must not exist or be empty: the setup, and every project's tables,\n"
    "report texts, log and templates. It then reads the copy back and compares it\n"
    "with FROM. One of the two must be a folder.\n"
    "--help prints this text, --version the tool's version.\n";

struct Options {
  std::string home;
  std::optional<std::string> user;
  std::optional<std::string> project;
  std::optional<std::string> group;
  bool passwordStdin = false;
  std::optional<std::pair<std::string, std::string>> copy;  // FROM and TO
};

bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (arg == "--home") {
      if (!value(options.home)) return false;
    } else if (arg == "--user") {
      if (!value(v)) return false;
      options.user = v;
    } else if (arg == "--project") {
      if (!value(v)) return false;
      options.project = v;
    } else if (arg == "--group") {
      if (!value(v)) return false;
      options.group = v;
    } else if (arg == "--copy") {
      if (i + 2 >= args.size()) {
        error = "--copy needs FROM and TO";
        return false;
      }
      options.copy = {args[i + 1], args[i + 2]};
      i += 2;
    } else if (arg == "--password-stdin") {
      options.passwordStdin = true;
    } else {
      error = "unknown argument " + arg;
      return false;
    }
  }
  const bool other = !options.home.empty() || options.user || options.project || options.group ||
                     options.passwordStdin;
  if (options.copy && other)
    error = "--copy FROM TO takes no other option";
  else if (options.copy && (options.copy->first.empty() || options.copy->second.empty()))
    error = "--copy needs a FROM and a TO that are not empty";
  else if (options.copy)
    return true;
  else if (options.home.empty())
    error = "--home DIR is required";
  else if (!options.user && !options.project)
    error = "give --user NAME, --project NAME or both";
  else if (options.passwordStdin && !options.user)
    error = "--password-stdin needs --user";
  else if (options.group && !options.user)
    error = "--group needs --user (it is given when the home is made)";
  return error.empty();
}

std::string AskPassword(const Options& options, const std::string& name) {
  std::string secret;
  if (options.passwordStdin) {
    if (!console::ReadLine(secret)) Fail("no password on standard input");
  } else {
    if (!console::IsTerminal()) Fail("no terminal to ask the password on; use --password-stdin");
    std::string again;
    const bool given = console::AskSecret("Password for " + name + ": ", secret) &&
                       console::AskSecret("Repeat the password: ", again);
    const bool same = given && secret == again;
    password::Wipe(again);
    if (!same) password::Wipe(secret);
    if (!given) Fail("no password given");
    if (!same) Fail("the two passwords differ");
  }
  if (const std::string weak = PasswordWeakness(name, secret); !weak.empty()) {
    password::Wipe(secret);
    Fail(text::Lower(weak.substr(0, 1)) + weak.substr(1, weak.size() - 2));
  }
  return secret;
}

std::string CheckedUserName(const std::string& typed) {
  const std::string name = text::Trim(typed);
  if (name.empty()) Fail("the user name is empty");
  if (!text::IsValidUtf8(name)) Fail("the user name is not valid UTF-8");
  if (text::Length(name) > kNameWidth) Fail("the user name is longer than 25 characters");
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) Fail("the user name holds a control character");
  }
  return name;
}

// Tells which user of an existing setup database gets the password, and
// whether that user is added.
void SayPasswordChange(const std::string& name) {
  UserRow row;
  if (ReadUserRow(name, row)) {
    std::cout << "Setting the password of " << text::TrimRight(row.Name) << " in " << SetupDbPath
              << ".\n";
  } else {
    std::cout << "Adding " << name << " with every privilege to " << SetupDbPath
              << " and setting the password.\n";
  }
  std::cout.flush();
}

// Sets the password of a user of an existing setup database, adding the user
// with every privilege when there is none.
void SetPassword(const std::string& name, const std::string& hash) {
  try {
    StoreUserPassword(name, hash, true);
  } catch (const store::Error& e) {
    Fail("cannot set the password in " + SetupDbPath + ": " + e.description);
  }
}

// What the command line asks for, every part checked before anything is
// made, so a refusal leaves the home as it was.
struct Plan {
  std::optional<std::string> user;     // the user's name, trimmed
  std::string hash;                    // the user's password hash
  bool setupExists = false;            // the user's password is set in it, none made
  std::optional<std::string> project;  // in capitals
};

// Refuses a project that exists, listed or only on disk.
void CheckNewProject(const std::string& project, bool listed) {
  if (listed) Fail("project " + project + " already exists");
  const std::string db = ProjectDbPathOf(project);
  if (fs::FileExists(db)) {
    Fail(db + " exists but project " + project +
         " is not listed in the setup database; it is not touched");
  }
}

Plan CheckedPlan(const Options& options) {
  Plan plan;
  if (options.user) plan.user = CheckedUserName(*options.user);
  if (options.project) plan.project = CheckedProjectName(*options.project);
  const bool setupExists = fs::FileExists(SetupDbPath);
  plan.setupExists = setupExists;
  if (!plan.user && !setupExists) Fail(SetupDbPath + " does not exist");
  if (options.group && setupExists) Fail("--group is given only when the home is made");
  if (plan.project) {
    CheckNewProject(*plan.project, setupExists && !ProjectList().Listed(*plan.project).empty());
  }
  if (plan.user && setupExists) SayPasswordChange(*plan.user);
  if (plan.user) {
    std::string secret = AskPassword(options, *plan.user);
    plan.hash = password::Hash(secret);
    password::Wipe(secret);
    if (plan.hash.empty()) Fail("cannot hash the password");
  }
  return plan;
}

// Creates FXWL.MDB with the User table, its User_Name index, the Project
// table and the first user; on any failure no setup database is left.
// The setup database holds the password hashes: nobody but the home's owner
// and its group may read it.
void CreateSetupDatabase(const std::string& name, const std::string& hash,
                         const std::optional<std::string>& group) {
  std::string error;
  if (!fs::DirExists(HomeDir) && !fs::MakeDir(HomeDir, &error)) {
    Fail("cannot create " + HomeDir + ": " + error);
  }
  if (group && !fs::ShareWithGroup(HomeDir, *group, &error)) {
    Fail("cannot share " + HomeDir + " with group " + *group + ": " + error);
  }
  try {
    auto users = store::Table::Open(SetupDbPath, UserTable(), store::Access::ReadWrite);
    users->Write([&] { users->Insert(UserRowOf({name, 1, 1, 1, 1, hash})); });
    store::Table::Open(SetupDbPath, ProjectTable(), store::Access::ReadWrite);
    if (!fs::HideFromOthers(SetupDbPath, &error)) throw store::Error(SetupDbPath, error);
  } catch (const store::Error& e) {
    fs::DeleteFile(SetupDbPath);
    Fail("cannot create " + SetupDbPath + ": " + e.description);
  }
}

// Adds a project as the project dialog does: its directory and database with
// the default setup, then its name in the Project table.
void AddProject(const std::string& project) {
  ProjectList projects;
  AddListedProject(project, projects);
}

// A word as a POSIX shell reads it back unchanged: as it is when no character
// of it is split or expanded there, else in single quotes.
std::string ForShell(const std::string& word) {
  constexpr std::string_view kPlain = "_-./,:@%+=";
  const bool plain = std::all_of(word.begin(), word.end(), [&](unsigned char c) {
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z') || kPlain.find(static_cast<char>(c)) != std::string_view::npos;
  });
  if (plain && !word.empty()) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The home as it was given, ready for the shell; a server URI that held a
// password is shown as the program names it, without the password.
std::string ShownHome(const std::string& given) {
  return ForShell(given.find(HomeDir) == std::string::npos ? HomeDir : given);
}

// The one line that tells what a successful run made or changed.
void SayDone(const Options& options, const Plan& plan) {
  const std::string home = ShownHome(options.home);
  if (plan.user && !plan.setupExists) {
    std::cout << "Home " << home << " made with user " << *plan.user << " (all privileges)";
    if (plan.project) std::cout << " and project " << *plan.project;
    std::cout << ". Start: FXWL_HOME=" << home << " fixwell\n";
  } else if (plan.project) {
    std::cout << "Project " << *plan.project << " added to home " << home << ".\n";
  }
}

int Run(const Options& options) {
  if (options.copy) {
    return RunTool("fixwell-setup",
                   [&] { CopyHome(options.copy->first, options.copy->second, std::cout); });
  }
  return RunTool("fixwell-setup", [&] {
    const Plan plan = CheckedPlan(options);
    if (plan.user && plan.setupExists) SetPassword(*plan.user, plan.hash);
    if (plan.user && !plan.setupExists) CreateSetupDatabase(*plan.user, plan.hash, options.group);
    // A home made before the hashes were kept from others is mended.
    fs::HideFromOthers(SetupDbPath);
    if (plan.project) {
      try {
        AddProject(*plan.project);
      } catch (...) {
        // A setup database made by this run goes with the project it was
        // made for, so the same command can be given again.
        if (plan.user && !plan.setupExists) fs::DeleteFile(SetupDbPath);
        throw;
      }
    }
    SayDone(options, plan);
  });
}

}  // namespace

int main(int argc, char** argv) {
  return ToolMain<Options>(argc, argv, "fixwell-setup", kUsage, ParseOptions, Run);
}

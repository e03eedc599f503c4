// The command line's front: the global options, help, the sign-on and the
// dispatch to a subcommand. The sign-on is the start-up's own (the same
// checks, the same messages), run through the batch driver: the password
// comes from standard input or a file only the user may read, and whatever
// the program would show in a box is told on standard error, one line each.
#include "shell/cmdline.h"

#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "list/listing.h"
#include "platform/batch.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/password.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/scripting.h"
#include "records/util.h"
#include "reports/showing.h"
#include "shell/scripted.h"
#include "shell/startup.h"
#include "workflow/exchange_cmd.h"

namespace cmdline {
namespace {

struct Global {
  std::optional<std::string> home, project, user;
  std::optional<std::string> passwordFile;
  bool passwordStdin = false;
  std::string subcommand;
  std::vector<std::string> args;
};

struct Subcommand {
  const char* name;
  const char* synopsis;
  const char* help;
  int (*run)(const std::vector<std::string>& args, script::Context& context);
};

const Subcommand kSubcommands[] = {
    {"list", kListSynopsis, kListHelp, ListCommand},
    {"show", "show N [--format text|json]", kShowHelp, ShowCommand},
    {"history", "history N [--format text|json]", kHistoryHelp, HistoryCommand},
    {"new",
     "new --title T [--priority N] [--type T] [--detection D] "
     "[--description TEXT | --description-file F]",
     kNewHelp, NewCommand},
    {"assign", "assign N [--FIELD VALUE]... [--text WHICH=TEXT]...", kCommandHelp,
     VerbCommand<Action::Assign>},
    {"postpone", "postpone N [--FIELD VALUE]... [--text WHICH=TEXT]...", kCommandHelp,
     VerbCommand<Action::Postpone>},
    {"investigate", "investigate N [--FIELD VALUE]... [--text WHICH=TEXT]... [--continue yes|no]",
     kCommandHelp, VerbCommand<Action::Investigate>},
    {"resolve",
     "resolve N [--FIELD VALUE]... [--text WHICH=TEXT]... [--continue yes|no] [--close yes|no]",
     kCommandHelp, VerbCommand<Action::Resolve>},
    {"verify",
     "verify N [--FIELD VALUE]... [--text WHICH=TEXT]... [--continue yes|no] [--close yes|no]",
     kCommandHelp, VerbCommand<Action::Verify>},
    {"fail", "fail N [--FIELD VALUE]... [--text WHICH=TEXT]... [--continue yes|no]", kCommandHelp,
     VerbCommand<Action::Fail>},
    {"close", "close N [--FIELD VALUE]... [--text WHICH=TEXT]...", kCommandHelp,
     VerbCommand<Action::Close>},
    {"modify", "modify N [--FIELD VALUE]... [--text WHICH=TEXT]...", kCommandHelp,
     VerbCommand<Action::Modify>},
    {"export", "export [--format json|csv] [--output F]", kExportHelp, ExportCommand},
    {"import", "import [--format json|csv] [--input F]", kImportHelp, ImportCommand},
};

constexpr const char* kGlobalHelp =
    "Usage: fixwell [--home H] [--project P] [--user U]\n"
    "               [--password-stdin | --password-file F] SUBCOMMAND ...\n"
    "       fixwell help SUBCOMMAND\n"
    "       fixwell                     the screens\n"
    "\n"
    "Runs one job with the rules of the screens: the same sign-on, privileges,\n"
    "states, edit lock, save, log line and messages. --home, --project and --user\n"
    "default to FXWL_HOME, FXWL_PROJECT and FXWL_USER. The user's password is read\n"
    "as one line from standard input (--password-stdin) or from a file that only\n"
    "its owner may read (--password-file F).\n"
    "\n"
    "Exit status: 0 done; 1 refused (privilege, state, lock, a check of the form),\n"
    "with the program's message on standard error; 2 bad usage; 3 a file or\n"
    "database failure.\n"
    "\n"
    "Subcommands:\n";

const Subcommand* Find(const std::string& name) {
  for (const Subcommand& s : kSubcommands) {
    if (name == s.name) return &s;
  }
  return nullptr;
}

void PrintGlobalHelp(std::ostream& out) {
  out << kGlobalHelp;
  for (const Subcommand& s : kSubcommands) out << "  " << s.synopsis << "\n";
  out << "\nfixwell help SUBCOMMAND (or SUBCOMMAND --help) tells more of each.\n";
}

void PrintHelp(const Subcommand& s, std::ostream& out) {
  out << "Usage: fixwell [global options] " << s.synopsis << "\n\n" << s.help;
}

// The global options, up to the subcommand.
Global ParseGlobal(int argc, char** argv) {
  Global g;
  int i = 1;
  const auto value = [&](const char* option) -> std::string {
    if (i + 1 >= argc) script::BadUsage(std::string(option) + " needs a value");
    return argv[++i];
  };
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--home") {
      g.home = value("--home");
    } else if (arg == "--project") {
      g.project = value("--project");
    } else if (arg == "--user") {
      g.user = value("--user");
    } else if (arg == "--password-stdin") {
      g.passwordStdin = true;
    } else if (arg == "--password-file") {
      g.passwordFile = value("--password-file");
    } else if (arg.starts_with("-")) {
      script::BadUsage("unknown option " + arg + " (see fixwell --help)");
    } else {
      break;
    }
  }
  if (g.passwordStdin && g.passwordFile) {
    script::BadUsage("--password-stdin and --password-file exclude each other");
  }
  if (i < argc) g.subcommand = argv[i++];
  for (; i < argc; ++i) g.args.emplace_back(argv[i]);
  return g;
}

// The password as given: one line, its line end left off.
std::string ReadPassword(const Global& g) {
  std::string secret;
  if (g.passwordFile) {
    std::string cause;
    if (!fs::ReadSecretFile(*g.passwordFile, secret, &cause)) {
      script::Refuse("the password file " + *g.passwordFile + " cannot be used: " + cause);
    }
  } else if (g.passwordStdin) {
    std::getline(std::cin, secret);
  } else {
    script::BadUsage("the password is read from --password-stdin or --password-file F");
  }
  const std::size_t end = secret.find_first_of("\r\n");
  if (end == std::string::npos) return secret;
  std::string line = secret.substr(0, end);
  password::Wipe(secret);  // the rest of the file too
  return line;
}

Global Options;

// The start-up under the batch driver: FXWL_HOME, the setup database, the
// user, the password, the project, its lists and problem list.
void SignOn(script::Context& context) {
  if (Options.home) fs::SetEnvForTest("FXWL_HOME", *Options.home);
  if (Options.user) fs::SetEnvForTest("FXWL_USER", *Options.user);
  if (Options.project) fs::SetEnvForTest("FXWL_PROJECT", *Options.project);
  context.batch.GivePassword(ReadPassword(Options));
  try {
    StartUp();
  } catch (const ui::ProgramEnd&) {
    if (context.batch.Stuck()) {
      // The user dialog waits while no user is chosen (none named, or the
      // one named is not in the list); else the project dialog.
      script::BadUsage(
          "name the " +
          std::string(CurrentUser.empty() ? "user (--user U)" : "project (--project P)") +
          ": there is more than one to choose from");
    }
    // The start-up's fatal boxes are of the home and its files.
    for (const ui::BatchDriver::Told& told : context.batch.Messages()) {
      if (told.title == "FATAL ERROR") context.fileFailed = true;
    }
    throw script::Ended(context.fileFailed ? script::kFailure : script::kRefused, "");
  }
}

// What the program told, on standard error; the end's message after it.
int Finish(const script::Context& context, int status, const std::string& message) {
  if (status != script::kDone) {
    for (const ui::BatchDriver::Told& told : context.batch.Messages()) {
      std::cerr << "fixwell: " << told.text;
      if (told.unanswered) std::cerr << " (no answer given)";
      std::cerr << "\n";
    }
  }
  if (!message.empty()) std::cerr << "fixwell: " << message << "\n";
  return status;
}

}  // namespace

bool Wanted(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "--version") return false;
    if (arg == "--home" || arg == "--project" || arg == "--user" || arg == "--password-file") {
      ++i;
      continue;
    }
    if (arg == "--password-stdin") continue;
    return true;
  }
  return argc > 1;
}

int Run(int argc, char** argv) {
  ui::BatchDriver batch;
  script::Context context{batch, SignOn};
  int status = script::kDone;
  std::string message;
  ui::Attach(batch);
  // A file's failure is told as the program tells it, and ends the run as
  // one; the first answer of its box (Abort, OK) stops what was under way.
  SetFileErrorHandler([&](const std::string& text, ui::Buttons buttons, const std::string& title) {
    context.fileFailed = true;
    return ui::MsgBox(text, buttons, title);
  });
  try {
    Options = ParseGlobal(argc, argv);
    if (Options.subcommand.empty()) script::BadUsage("no subcommand (see fixwell --help)");
    if (Options.subcommand == "help") {
      const Subcommand* s = Options.args.empty() ? nullptr : Find(Options.args[0]);
      if (!Options.args.empty() && !s) script::BadUsage("no subcommand " + Options.args[0]);
      s ? PrintHelp(*s, std::cout) : PrintGlobalHelp(std::cout);
    } else if (const Subcommand* s = Find(Options.subcommand)) {
      if (Options.args.size() == 1 && Options.args[0] == "--help") {
        PrintHelp(*s, std::cout);
      } else {
        status = s->run(Options.args, context);
      }
    } else {
      script::BadUsage("no subcommand " + Options.subcommand + " (see fixwell --help)");
    }
  } catch (const script::Ended& end) {
    status = end.exit;
    message = end.what();
  } catch (const ui::ProgramEnd&) {
    status = context.fileFailed ? script::kFailure : script::kRefused;
  }
  if (status == script::kDone && context.fileFailed) status = script::kFailure;
  CloseLocalCopy();
  SetFileErrorHandler(nullptr);
  ui::Detach();
  return Finish(context, status, message);
}

}  // namespace cmdline

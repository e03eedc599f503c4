// What the command-line tools share: the home directory they work on, the
// printing of file failures as one line on standard error, and the adding of
// a project as the program adds one.
#pragma once

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/forms.h"
#include "platform/text.h"
#include "records/global.h"
#include "records/util.h"
#include "setup/addproj.h"
#include "setup/config.h"

// File failures become one line "TOOL: message" and the answer Abort, which
// ends the tool through ui::ProgramEnd where the program would end.
inline void PrintFileFailures(const char* tool) {
  SetFileErrorHandler([tool](const std::string& message, ui::Buttons, const std::string&) {
    std::string line = message;
    for (std::size_t at; (at = line.find("\r\n\r\n")) != std::string::npos;)
      line.replace(at, 4, ": ");
    for (std::size_t at; (at = line.find("\r\n")) != std::string::npos;) line.replace(at, 2, " ");
    std::cerr << tool << ": " << line << "\n";
    return ui::Answer::Abort;
  });
}

// A tool's refusal or failure, told as its one line; an empty message for a
// failure that has been printed already.
struct ToolFailure {
  std::string message;
};

[[noreturn]] inline void Fail(const std::string& message) {
  throw ToolFailure{message};
}

// Runs a tool's work: status 0, or 1 after its one-line message.
inline int RunTool(const char* tool, const std::function<void()>& work) {
  try {
    work();
  } catch (const ToolFailure& failure) {
    if (!failure.message.empty()) std::cerr << tool << ": " << failure.message << "\n";
    return 1;
  } catch (const ui::ProgramEnd&) {
    return 1;  // the file failure has been printed already
  }
  return 0;
}

// The command line of a tool: --help prints the usage, --version the tool's
// name and version; arguments the parser refuses give one line and status 2;
// otherwise the tool runs.
template <typename Options>
int ToolMain(int argc, char** argv, const char* tool, const char* usage,
             bool (*parse)(const std::vector<std::string>&, Options&, std::string&),
             int (*run)(const Options&)) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << usage;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << tool << " " << FIXWELL_VERSION << "\n";
    return 0;
  }
  Options options;
  std::string error;
  if (!parse(args, options, error)) {
    std::cerr << tool << ": " << error << " (see " << tool << " --help)\n";
    return 2;
  }
  SetHome(options.home);
  PrintFileFailures(tool);
  return run(options);
}

// The projects of the setup database, in a sorted list as the project dialog
// keeps them.
struct ProjectList : ui::Form {
  ProjectList() : ui::Form("frmProjects", "", 0, 0, 1, 10) {
    names.sorted = true;
    ReadProjects(names);
  }
  ui::Control& names = Add({"lstProjects", ui::Kind::ListBox, 0, 0, 1, 8, 0, ""});

  // The listed project equal to a name (collating comparison), or "".
  std::string Listed(const std::string& project) const {
    const int i = FindListItem(names, project);
    return i < 0 ? "" : names.List(i);
  }
};

// A typed project name in capitals, refused unless it is a plain directory
// name.
inline std::string CheckedProjectName(const std::string& typed) {
  const std::string project = text::Upper(text::Trim(typed));
  if (!IsValidProjectName(project)) {
    Fail("the project name " + typed +
         " is not a plain directory name of 1 to 8 letters, digits, _ or -");
  }
  return project;
}

// Adds a project as the program does: its directory and database with the
// default setup, then its name in the Project table. It becomes current.
inline void AddListedProject(const std::string& project, ProjectList& projects) {
  SetCurrentProject(project);
  if (fs::FileExists(ProjectDbPath)) {
    Fail(ProjectDbPath + " exists but project " + project +
         " is not listed in the setup database; it is not touched");
  }
  if (!CreateProject()) Fail("");
  projects.names.AddItem(project);
  if (!WriteProjects(projects.names)) {
    // Unlisted, the project would block the same command given again.
    RemoveMadeProject();
    Fail("");
  }
}

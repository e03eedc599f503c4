// What the command-line tools share: the home directory they work on and the
// printing of setup-table failures as one line on standard error.
#pragma once

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "records/global.h"
#include "setup/config.h"

// Makes a home directory the current one: HomeDir without trailing "/", and
// the setup database in it.
inline void UseHome(const std::string& home) {
  HomeDir = home;
  while (HomeDir.size() > 1 && HomeDir.back() == '/') HomeDir.pop_back();
  SetupDbPath = HomeDir + "/FXWL.MDB";
}

// Setup-table failures become one line "TOOL: message" and the answer Abort,
// which ends the tool through ui::ProgramEnd.
inline void PrintSetupFailures(const char* tool) {
  SetFailureHandler([tool](const std::string& message, ui::Buttons, const std::string&) {
    std::string line = message;
    for (std::size_t at; (at = line.find("\r\n")) != std::string::npos;) line.replace(at, 2, " ");
    std::cerr << tool << ": " << line << "\n";
    return ui::Answer::Abort;
  });
}

// A tool's refusal or failure, told as its one line.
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
    std::cerr << tool << ": " << failure.message << "\n";
    return 1;
  } catch (const ui::ProgramEnd&) {
    return 1;  // the setup-table failure has been printed already
  }
  return 0;
}

// The command line of a tool: --help prints the usage; arguments the parser
// refuses give one line and status 2; otherwise the tool runs.
template <typename Options>
int ToolMain(int argc, char** argv, const char* tool, const char* usage,
             bool (*parse)(const std::vector<std::string>&, Options&, std::string&),
             int (*run)(const Options&)) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << usage;
    return 0;
  }
  Options options;
  std::string error;
  if (!parse(args, options, error)) {
    std::cerr << tool << ": " << error << " (see " << tool << " --help)\n";
    return 2;
  }
  return run(options);
}

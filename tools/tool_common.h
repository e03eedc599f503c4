// What the command-line tools share: the home directory they work on and the
// printing of setup-table failures as one line on standard error.
#pragma once

#include <iostream>
#include <string>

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

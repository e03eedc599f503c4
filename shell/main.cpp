// fixwell: the full-screen program. Takes over the terminal, runs the start-up
// and then the main event loop until Exit; the terminal is given back on
// every way out.
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "platform/driver.h"
#include "platform/forms.h"
#include "platform/terminal.h"
#include "records/fxwl2.h"
#include "shell/cmdline.h"
#include "shell/startup.h"
#include "shell/statbar.h"

namespace {

constexpr const char* kUsage =
    "Usage: fixwell [--help | --version]\n"
    "\n"
    "Fixwell, a multi-user problem-report tracker, runs full-screen in a terminal\n"
    "of at least 80 x 25 characters. It reads its setup from the environment:\n"
    "  FXWL_HOME     the shared home directory holding FXWL.MDB (required)\n"
    "  FXWL_USER     the user to sign on as (optional)\n"
    "  FXWL_PROJECT  the project to open (optional)\n"
    "  FXWL_LPT1..3  where the printer ports LPT1 to LPT3 print (optional)\n"
    "A first setup database is made with fixwell-setup (see fixwell-setup --help).\n"
    "\n"
    "With a subcommand it runs one job from a shell instead, with the rules of\n"
    "the screens (list, show, history, ...): see fixwell help.\n";

// The driver is declared before the try block, so it outlives every use between Attach and Detach.
// Returns 1 when no terminal opens, otherwise the status that ended the program.
int RunProgram() {
  std::string error;
  std::unique_ptr<ui::Driver> terminal = ui::OpenTerminal(error);
  if (!terminal) {
    std::cerr << "fixwell: " << error << "\n";
    return 1;
  }
  int status = 0;
  ui::Attach(*terminal);
  AttachStatusBar();
  // StartUp may end the program too, so it stands inside the try; a plain return from ui::Run
  // leaves status 0.
  try {
    StartUp();
    ui::Run();
  } catch (const ui::ProgramEnd& end) {
    status = end.status;
  }
  CloseLocalCopy();  // also when the program ended on a failure
  ui::Detach();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Wanted is false without arguments, or when --help, -h or --version comes before a subcommand;
  // other command lines, an unknown option included, end in cmdline::Run.
  if (cmdline::Wanted(argc, argv)) {
    try {
      return cmdline::Run(argc, argv);
    } catch (const std::exception& e) {
      std::cerr << "fixwell: internal error: " << e.what() << "\n";
      return 3;
    }
  }
  const std::string arg = argc > 1 ? argv[1] : "";
  if (arg == "--help" || arg == "-h") {
    std::cout << kUsage;
    return 0;
  }
  if (arg == "--version") {
    std::cout << "Fixwell " << FIXWELL_VERSION << "\n";
    return 0;
  }
  if (argc > 1) {
    std::cerr << "fixwell: unknown argument " << arg << " (see fixwell --help)\n";
    return 2;
  }
  // Tested after the help and version options, so those also work with output sent to a pipe.
  if (!ui::HaveTerminal()) {
    std::cerr << "fixwell: needs a terminal; start it in a terminal window of at least 80 x 25 "
                 "characters.\n";
    return 1;
  }
  try {
    return RunProgram();
  } catch (const std::exception& e) {
    // Unwinding has destroyed RunProgram's driver by now, so the message is written after the
    // screen driver is gone.
    std::cerr << "fixwell: internal error: " << e.what() << "\n";
    return 3;
  }
}

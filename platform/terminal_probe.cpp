// Whether the program can take over the terminal it was started in. Apart
// from the driver because <term.h> defines macros (lines, columns, buttons)
// that clash with ordinary names.
#include "platform/terminal.h"

#include <cstdlib>
#include <cstring>

#include <ncurses.h>
#include <term.h>
#include <unistd.h>

namespace ui {

bool HaveTerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  const char* name = std::getenv("TERM");
  if (name == nullptr || *name == '\0' || std::strcmp(name, "dumb") == 0) return false;
  // The terminal type must have a terminfo entry.
  TERMINAL* current = cur_term;
  int status = 0;
  if (setupterm(name, STDOUT_FILENO, &status) != OK) return false;
  del_curterm(cur_term);
  set_curterm(current);
  return true;
}

}  // namespace ui

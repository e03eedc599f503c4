// The batch driver: the window system without a screen, for the command line.
// The program's routines run as they do on the screens and say what they
// would show: every message box is kept as a line of what was told. A box
// that only tells is closed; a question is answered from the answers given
// beforehand (by the start of its text) and otherwise refused: kept as
// unanswered and the program ended there (EndProgram(1)), never guessed. The
// password box gets the password given, once; any other input box is
// cancelled. Any other wait for input (a
// dialog, the main loop) ends the program (EndProgram(1)), so a routine that
// would ask for something no option gives never hangs.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/driver.h"

namespace ui {

class BatchDriver : public Driver {
 public:
  BatchDriver() = default;
  ~BatchDriver() override;
  BatchDriver(const BatchDriver&) = delete;
  BatchDriver& operator=(const BatchDriver&) = delete;

  struct Told {
    std::string title;
    std::string text;         // its line breaks as single blanks
    bool unanswered = false;  // a question no answer was given for
  };

  // The answer to a question whose text starts with textStart.
  void Answer(std::string textStart, bool yes);
  // Typed into the next password box, then wiped.
  void GivePassword(std::string secret);
  const std::vector<Told>& Messages() const { return told_; }
  // Leaves out of the messages those whose text starts with textStart: a
  // subcommand that reports their content itself.
  void Forget(const std::string& textStart);
  // Whether the program waited for input that no box or answer could give
  // (a dialog, the main loop).
  bool Stuck() const { return stuck_; }

  Event Next(const WaitState& state, bool wait) override;
  void Flush(const Screen&, const Caret&) override {}
  void Bell() override {}
  void SetBusy(bool) override {}

 private:
  std::deque<Event> pending_;
  std::vector<std::pair<std::string, bool>> answers_;
  std::optional<std::string> password_;
  std::vector<Told> told_;
  bool stuck_ = false;
};

// A message as one line: CR LF and LF as blanks, blanks around them joined.
std::string OneLine(const std::string& message);

}  // namespace ui

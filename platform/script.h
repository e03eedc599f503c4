// The script driver: plays a test's inputs into the window system and checks
// the message boxes the program shows. A modal window that waits for input the
// script no longer has, a message box nobody expected, or an expected box that
// never came fails the test with the screen's text (ScriptFailure).
//
//   ui::ScriptDriver script;
//   ui::Attach(script);
//   script.Type("alice").Key(ui::key::Enter)
//         .ExpectBox("alice is not a valid user name.")
//         .Click("frmSelUser", "cmdExit");
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/driver.h"
#include "platform/forms.h"

namespace ui {

struct ScriptFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScriptDriver : public Driver {
 public:
  // A key press with a shift state; the character is derived from the code
  // (letters in small case unless Shift, Enter as 13, Tab as 9 and so on).
  ScriptDriver& Key(int code, int shiftState = 0);
  // Each character typed as a key press.
  ScriptDriver& Type(std::string_view text);
  ScriptDriver& Paste(std::string_view text);
  // A click (press and release) on a control's first cell, or on an item row
  // of a list (item is the list index), or on a screen cell.
  ScriptDriver& Click(std::string_view form, std::string_view control, int index = -1);
  ScriptDriver& ClickItem(std::string_view form, std::string_view control, int item);
  ScriptDriver& DblClickItem(std::string_view form, std::string_view control, int item);
  ScriptDriver& DblClick(std::string_view form, std::string_view control, int index = -1);
  ScriptDriver& ClickAt(int row, int col, int button = 1);
  ScriptDriver& DblClickAt(int row, int col);
  ScriptDriver& Drag(int fromRow, int fromCol, int toRow, int toCol);
  // Opens the menu of a title and picks an item, as the user does with the
  // mouse; fails when the title or item is hidden or disabled.
  ScriptDriver& Menu(std::string_view title, std::string_view item = "");
  // The next input must find this message box on top (text compared whole,
  // lines joined by CR LF; title compared when given) and answers it by
  // pressing the button.
  ScriptDriver& ExpectBox(std::string_view text, Answer answer = Answer::Ok,
                          std::string_view title = "");
  // The next input must find an input box with this prompt; types the answer
  // and presses OK, or cancels it when answer is nullopt.
  ScriptDriver& ExpectInput(std::string_view prompt, std::optional<std::string> answer);
  // Runs a check of the test's when the script reaches this point.
  ScriptDriver& Then(std::function<void()> check);

  bool Done() const { return steps_.empty(); }
  // Every message box shown so far, as "title|text".
  const std::vector<std::string>& BoxesSeen() const { return boxesSeen_; }
  // The screen as the last flush left it.
  std::string ScreenText() const;
  const Screen& LastScreen() const { return screen_; }
  int Bells() const { return bells_; }
  bool IsBusy() const { return busy_; }

  Event Next(const WaitState& state, bool wait) override;
  void Flush(const Screen& screen, const Caret& caret) override;
  void Bell() override { ++bells_; }
  void SetBusy(bool busy) override { busy_ = busy; }

 private:
  struct Step;
  std::deque<Step> steps_;
  std::deque<Event> pending_;
  std::vector<std::string> boxesSeen_;
  Screen screen_{};
  int bells_ = 0;
  bool busy_ = false;
  long long clock_ = 0;
};

}  // namespace ui

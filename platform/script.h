// The script driver: plays a test's inputs into the window system and checks
// the message boxes the program shows. A modal window that waits for input the
// script no longer has, a message box nobody expected, an expected box that
// never came, or a click on something hidden or disabled fails the test with
// the screen's text (ScriptFailure).
//
// Steps are played when the program waits for input (Next with wait true),
// each as the events a user would make, with times that advance; a check
// (Then) runs when the script reaches it. DoEvents (Next with wait false)
// gets only the rest of a step already begun, never a new step: a script
// answers what the program shows, it does not type ahead.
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

// The events of a key with its shift state, and of typed text, as a user's
// keyboard makes them.
Event KeyEvent(int code, int shiftState);
Event TypedKey(char32_t c);
std::vector<Event> TypedKeys(std::string_view typed);

struct ScriptFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScriptDriver : public Driver {
 public:
  ScriptDriver() = default;
  ScriptDriver(const ScriptDriver&) = delete;
  ScriptDriver& operator=(const ScriptDriver&) = delete;
  ~ScriptDriver() override;  // detaches itself when still attached

  // A key press with a shift state; the character is derived from the code
  // (letters in small case unless Shift, Enter as 13, Tab as 9 and so on).
  ScriptDriver& Key(int code, int shiftState = 0);
  // Each character typed as a key press.
  ScriptDriver& Type(std::string_view text);
  ScriptDriver& Paste(std::string_view text);
  // A click (press and release) on a control's first cell, or on an item row
  // of a list (item is the list index; it must be in view), or on a screen
  // cell. A double click is two clicks within the double-click time.
  ScriptDriver& Click(std::string_view form, std::string_view control, int index = -1);
  ScriptDriver& ClickItem(std::string_view form, std::string_view control, int item);
  ScriptDriver& DblClickItem(std::string_view form, std::string_view control, int item);
  ScriptDriver& DblClick(std::string_view form, std::string_view control, int index = -1);
  ScriptDriver& ClickAt(int row, int col, int button = 1);
  ScriptDriver& DblClickAt(int row, int col);
  ScriptDriver& Drag(int fromRow, int fromCol, int toRow, int toCol);
  // Turns the mouse wheel over a screen cell: notches below 0 up, above 0 down.
  ScriptDriver& Wheel(int row, int col, int notches);
  // Opens the menu of a title and picks an item, as the user does with the
  // mouse; fails when the title or item is hidden or disabled.
  ScriptDriver& Menu(std::string_view title, std::string_view item = "");
  // The next input must find this message box on top (text compared whole,
  // lines joined by CR LF; title compared when given) and answers it by
  // pressing the button.
  ScriptDriver& ExpectBox(std::string_view text, Answer answer = Answer::Ok,
                          std::string_view title = "");
  // The next input must find an input box with this prompt; replaces its text
  // by the typed answer and presses OK (Enter), or cancels it (Esc) when answer
  // is nullopt.
  ScriptDriver& ExpectInput(std::string_view prompt, std::optional<std::string> answer);
  // The next input must find this message box or input box on top (text or
  // prompt compared whole) and presses a key in it: Esc, Enter, an arrow, Tab,
  // an access letter; the box may stay, for a further step.
  ScriptDriver& BoxKey(std::string_view text, int code, int shiftState = 0);
  // Runs a check of the test's when the script reaches this point.
  ScriptDriver& Then(std::function<void()> check);

  bool Done() const { return steps_.empty(); }
  // Every message box shown so far, as "title|text".
  const std::vector<std::string>& BoxesSeen() const { return boxesSeen_; }
  // The screen as the last flush left it: ScreenText shows a wide character
  // once, in its first cell (its second adds nothing to the line), and a
  // combining mark after its character, so a line reads as the terminal shows
  // it and is 80 cells, not 80 characters.
  std::string ScreenText() const;
  const Screen& LastScreen() const { return screen_; }
  const Caret& LastCaret() const { return caret_; }
  int Bells() const { return bells_; }
  bool IsBusy() const { return busy_; }

  Event Next(const WaitState& state, bool wait) override;
  void Flush(const Screen& screen, const Caret& caret) override;
  void Bell() override { ++bells_; }
  void SetBusy(bool busy) override { busy_ = busy; }

 private:
  struct Step {
    enum class Kind {
      Input,
      Click,
      ClickItem,
      ClickAt,
      Drag,
      Menu,
      ExpectBox,
      ExpectInput,
      BoxKey,
      Then
    };
    Kind kind = Kind::Input;
    std::vector<Event> events;  // Input: keys, typed text, a paste
    std::string form, control;  // Click, ClickItem; Menu: title and item
    int index = -1;             // control array index, or the list item
    int row = 0, col = 0, toRow = 0, toCol = 0, button = 1;  // ClickAt, Drag
    bool twice = false;                                      // a double click
    std::string text, title;                                 // ExpectBox, ExpectInput
    Answer answer = Answer::Ok;
    std::optional<std::string> input;
    std::function<void()> check;  // Then
    bool titleClicked = false;    // Menu: the title's menu was opened
  };

  ScriptDriver& Add(Step step);
  bool Play(Step& step, const WaitState& state);  // true when the step is done
  void Push(Event e);
  void PushClick(int row, int col, int button, bool twice);
  void PlayClick(const Step& step);
  void PlayMenu(Step& step);
  void PlayBox(const Step& step, const WaitState& state);
  void PlayInput(const Step& step, const WaitState& state);
  void NoteBox(const WaitState& state);
  [[noreturn]] void Fail(const std::string& what) const;

  std::deque<Step> steps_;
  std::deque<Event> pending_;
  bool pendingForBox_ = false;  // the pending events answer the box on top
  std::vector<std::string> boxesSeen_;
  int lastBox_ = 0;
  Screen screen_{};
  Caret caret_;
  int bells_ = 0;
  bool busy_ = false;
  long long clock_ = 0;
};

}  // namespace ui

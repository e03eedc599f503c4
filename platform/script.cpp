// The script driver: a test's queue of steps played into the window system
// as the user's keys and clicks, with the message boxes checked as they come.
// Clicks are aimed at the cells where the window system draws the control,
// the list item or the menu entry, so a script exercises the same paths as a
// user with a mouse.
#include "platform/script.h"

#include <algorithm>
#include <cstdlib>

#include "platform/forms_system.h"
#include "platform/text.h"

namespace ui {

// Builds the key press event for a key code. Alt is tested first, so any combination with Alt,
// Ctrl+Alt included, carries a code and shift state but no character. Codes outside the letters,
// digits and five named keys also leave ch at its default.
Event KeyEvent(int code, int shiftState) {
  Event e;
  e.type = Event::Type::Key;
  e.code = code;
  e.shift = shiftState;
  const bool letter = code >= 'A' && code <= 'Z';
  if (shiftState & shift::Alt) return e;
  if (shiftState & shift::Ctrl) {
    // Ctrl with a letter gives the control character counted from 1: Ctrl+A is 1 and Ctrl+C is 'C'
    // - 'A' + 1 = 3. Ctrl with another key gives no character.
    if (letter) e.ch = static_cast<char32_t>(code - 'A' + 1);
    return e;
  }
  if (letter) {
    // Letter codes are the capitals, so without Shift the character is moved to lower case: 'A'
    // (65) + 32 = 'a' (97).
    e.ch = static_cast<char32_t>((shiftState & shift::Shift) ? code : code + ('a' - 'A'));
  } else if (code >= '0' && code <= '9') {
    // Shift does not change a digit here: Shift+1 still carries the character '1', with Shift only
    // in the shift state.
    e.ch = static_cast<char32_t>(code);
  } else if (code == key::Space || code == key::Enter || code == key::Tab || code == key::Esc ||
             code == key::Back) {
    e.ch = static_cast<char32_t>(code);
  }
  return e;
}

// The reverse of KeyEvent: starts from the character and works out the key. Punctuation and
// characters beyond ASCII get ch alone and leave code at its default, so a handler that looks only
// at code will not recognise them.
Event TypedKey(char32_t c) {
  if (c == U'\r' || c == U'\n') return KeyEvent(key::Enter, 0);
  if (c == U'\t') return KeyEvent(key::Tab, 0);
  Event e;
  e.type = Event::Type::Key;
  e.ch = c;
  if (c >= U'a' && c <= U'z') {
    e.code = static_cast<int>(c - U'a' + U'A');
  } else if (c >= U'A' && c <= U'Z') {
    e.code = static_cast<int>(c);
    e.shift = shift::Shift;
  } else if ((c >= U'0' && c <= U'9') || c == U' ') {
    e.code = static_cast<int>(c);
  }
  return e;
}

std::vector<Event> TypedKeys(std::string_view typed) {
  std::vector<Event> events;
  // Decoded before the loop, so a character of several UTF-8 bytes becomes one key press, not one
  // per byte.
  const std::u32string chars = text::Decode(typed);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    // A CR LF pair is one Enter, already made by the CR. Only an LF directly after a CR is
    // dropped: "\r\n\n" gives two Enters, and so does "\n\n".
    if (chars[i] == U'\n' && i > 0 && chars[i - 1] == U'\r') continue;
    events.push_back(TypedKey(chars[i]));
  }
  return events;
}

namespace {

constexpr long long kStepGapMs = 1000;  // steps never make double clicks together
// Added before each event, so the two presses of a double click, with a release between them, lie
// 40 ms apart.
constexpr long long kEventGapMs = 20;

WindowSystem& System() {
  return WindowSystem::Get();
}

// A box as a message shows it: line ends visible.
std::string Quote(std::string_view title, std::string_view message) {
  std::string shown;
  for (char c : message)
    shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  return "\"" + shown + "\"" + (title.empty() ? "" : " (title \"" + std::string(title) + "\")");
}

std::string Describe(const WaitState& state) {
  if (state.messageBox) return "the message box " + Quote(state.title, state.text);
  if (state.inputBox) return "the input box " + Quote(state.title, state.text);
  return "no box";
}

const char* AnswerName(Answer answer) {
  switch (answer) {
    case Answer::Ok:
      return "OK";
    case Answer::Cancel:
      return "Cancel";
    case Answer::Yes:
      return "Yes";
    case Answer::No:
      return "No";
    case Answer::Abort:
      return "Abort";
    case Answer::Retry:
      return "Retry";
    case Answer::Ignore:
      return "Ignore";
  }
  // Reached only by a value outside the enumerators; with no default case the compiler can warn
  // when a new Answer is left out.
  return "?";
}

}  // namespace

ScriptDriver::~ScriptDriver() {
  // Another driver may have been installed since, and that one must stay in place.
  if (System().driver == this) System().driver = nullptr;
}

// All builder calls end here. Nothing is played or checked yet: steps run in the order added, once
// Next needs input.
ScriptDriver& ScriptDriver::Add(Step step) {
  steps_.push_back(std::move(step));
  return *this;
}

ScriptDriver& ScriptDriver::Key(int code, int shiftState) {
  Step step;
  step.events.push_back(KeyEvent(code, shiftState));
  return Add(std::move(step));
}

ScriptDriver& ScriptDriver::Type(std::string_view typed) {
  Step step;
  step.events = TypedKeys(typed);
  return Add(std::move(step));
}

ScriptDriver& ScriptDriver::Paste(std::string_view pasted) {
  Step step;
  Event e;
  e.type = Event::Type::Paste;
  e.text.assign(pasted);
  step.events.push_back(std::move(e));
  return Add(std::move(step));
}

ScriptDriver& ScriptDriver::Click(std::string_view form, std::string_view control, int index) {
  Step step;
  step.kind = Step::Kind::Click;
  step.form.assign(form);
  step.control.assign(control);
  step.index = index;
  return Add(std::move(step));
}

// Click has just appended its step, so steps_.back() is that step; the other variants below amend
// it in the same way.
ScriptDriver& ScriptDriver::DblClick(std::string_view form, std::string_view control, int index) {
  Click(form, control, index);
  steps_.back().twice = true;
  return *this;
}

ScriptDriver& ScriptDriver::ClickItem(std::string_view form, std::string_view control, int item) {
  Click(form, control);
  steps_.back().kind = Step::Kind::ClickItem;
  // For ClickItem the index is the list item, not the element of a control array; PlayClick tells
  // the two apart by kind.
  steps_.back().index = item;
  return *this;
}

ScriptDriver& ScriptDriver::DblClickItem(std::string_view form, std::string_view control,
                                         int item) {
  ClickItem(form, control, item);
  steps_.back().twice = true;
  return *this;
}

ScriptDriver& ScriptDriver::ClickAt(int row, int col, int button) {
  Step step;
  step.kind = Step::Kind::ClickAt;
  step.row = row;
  step.col = col;
  step.button = button;
  return Add(std::move(step));
}

ScriptDriver& ScriptDriver::DblClickAt(int row, int col) {
  ClickAt(row, col);
  steps_.back().twice = true;
  return *this;
}

ScriptDriver& ScriptDriver::Drag(int fromRow, int fromCol, int toRow, int toCol) {
  Step step;
  step.kind = Step::Kind::Drag;
  step.row = fromRow;
  step.col = fromCol;
  step.toRow = toRow;
  step.toCol = toCol;
  return Add(std::move(step));
}

// Negative notches turn the wheel up, positive down: -3 queues three WheelUp events. Zero makes a
// step without events, which Next passes over.
ScriptDriver& ScriptDriver::Wheel(int row, int col, int notches) {
  Step step;
  for (int i = 0; i < std::abs(notches); ++i) {
    Event e;
    e.type = notches < 0 ? Event::Type::WheelUp : Event::Type::WheelDown;
    e.row = row;
    e.col = col;
    step.events.push_back(e);
  }
  return Add(std::move(step));
}

// The step reuses its fields: form holds the menu title and control the entry. An empty entry only
// opens the menu.
ScriptDriver& ScriptDriver::Menu(std::string_view title, std::string_view item) {
  Step step;
  step.kind = Step::Kind::Menu;
  step.form.assign(title);
  step.control.assign(item);
  return Add(std::move(step));
}

// An empty title accepts a box with any title; the message must match exactly.
ScriptDriver& ScriptDriver::ExpectBox(std::string_view message, Answer answer,
                                      std::string_view title) {
  Step step;
  step.kind = Step::Kind::ExpectBox;
  step.text.assign(message);
  step.title.assign(title);
  step.answer = answer;
  return Add(std::move(step));
}

// No answer cancels the box with Esc, while an empty string clears the field and confirms it with
// Enter.
ScriptDriver& ScriptDriver::ExpectInput(std::string_view prompt,
                                        std::optional<std::string> answer) {
  Step step;
  step.kind = Step::Kind::ExpectInput;
  step.text.assign(prompt);
  step.input = std::move(answer);
  return Add(std::move(step));
}

ScriptDriver& ScriptDriver::BoxKey(std::string_view boxText, int code, int shiftState) {
  Step step;
  step.kind = Step::Kind::BoxKey;
  step.text.assign(boxText);
  step.events.push_back(KeyEvent(code, shiftState));
  return Add(std::move(step));
}

ScriptDriver& ScriptDriver::Then(std::function<void()> check) {
  Step step;
  step.kind = Step::Kind::Then;
  step.check = std::move(check);
  return Add(std::move(step));
}

// Gives the rows of the last flushed screen, with line breaks between them and none after the
// last.
std::string ScriptDriver::ScreenText() const {
  std::string joined;
  const std::vector<std::string> lines = LinesOf(screen_);
  for (std::size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
  return joined;
}

void ScriptDriver::Flush(const Screen& screen, const Caret& caret) {
  screen_ = screen;
  caret_ = caret;
}

void ScriptDriver::Fail(const std::string& what) const {
  // Throws, so it does not return; callers rely on this when they use a pointer right after the
  // check that fails it. The ui:: prefix picks the free function over the member of the same name.
  throw ScriptFailure("script: " + what + "\nThe screen:\n" + ui::ScreenText());
}

void ScriptDriver::NoteBox(const WaitState& state) {
  // Next is called many times while one box is open, so the serial number keeps it from being
  // recorded twice. Two boxes with the same text have different serials and both count.
  if (!(state.messageBox || state.inputBox) || System().boxSerial == lastBox_) return;
  lastBox_ = System().boxSerial;
  if (state.messageBox) boxesSeen_.push_back(state.title + "|" + state.text);
}

// Hands the program its next event. Queued events go out first; only when they are used up and the
// program really waits is the next step played, so each step is aimed at the state its
// predecessors left. A box must be met by a step made for boxes, otherwise the script fails.
Event ScriptDriver::Next(const WaitState& state, bool wait) {
  NoteBox(state);
  const bool box = state.messageBox || state.inputBox;
  for (;;) {
    if (!pending_.empty()) {
      // A box that opens halfway through a step would swallow the rest of that step's keys or
      // clicks, so this fails instead of letting them reach the box.
      if (box && !pendingForBox_) {
        Fail(Describe(state) + " came unexpectedly while the script still had input for " +
             (state.modalName ? "the window under it" : "the program"));
      }
      Event e = std::move(pending_.front());
      pending_.pop_front();
      return e;
    }
    // A mere poll gets a default event and starts no step; otherwise a step would be played while
    // the program is still busy.
    if (!wait) return Event{};
    if (steps_.empty()) {
      if (box) Fail(Describe(state) + " came unexpectedly: the script has no more steps");
      Fail(std::string("the program waits for input") +
           (state.modalName ? std::string(" in ") + state.modalName : std::string()) +
           " but the script has no more steps");
    }
    Step& step = steps_.front();
    if (step.kind == Step::Kind::Then) {
      // Moved out and popped before the call: step refers into the queue, and the check may itself
      // add steps. A check that throws is not run again.
      const std::function<void()> check = std::move(step.check);
      steps_.pop_front();
      if (check) check();
      // The check may have changed what the program waits in: let it ask again.
      Event again;
      // Looping on instead would judge the next step by the state and box values taken before the
      // check ran.
      again.type = Event::Type::Resize;
      return again;
    }
    const bool answersBox = step.kind == Step::Kind::ExpectBox ||
                            step.kind == Step::Kind::ExpectInput || step.kind == Step::Kind::BoxKey;
    if (box && !answersBox) {
      Fail(Describe(state) +
           " came unexpectedly; the script's next step is for the program's window");
    }
    // Time is the script's own count, not the real clock, so runs are repeatable. The first event
    // of a step is stamped 1020 ms after the last event before it.
    clock_ += kStepGapMs;
    pendingForBox_ = answersBox;
    // The events pushed go out through the top of the loop. A step that is not finished stays at
    // the front and is played again once they are used up.
    if (Play(step, state)) steps_.pop_front();
  }
}

void ScriptDriver::Push(Event e) {
  clock_ += kEventGapMs;
  e.timeMs = clock_;
  pending_.push_back(std::move(e));
}

// Rows and columns count from 0. The range is checked before anything is queued, so a failed click
// leaves no half behind.
void ScriptDriver::PushClick(int row, int col, int button, bool twice) {
  if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) {
    Fail("a click at row " + std::to_string(row) + ", column " + std::to_string(col) +
         " is off the screen");
  }
  for (int i = 0; i < (twice ? 2 : 1); ++i) {
    Event e;
    e.row = row;
    e.col = col;
    e.button = button;
    e.type = Event::Type::MouseDown;
    Push(e);
    e.type = Event::Type::MouseUp;
    Push(e);
  }
}

// Turns a step into queued events and returns true when the step is finished, false when it must
// be played again.
bool ScriptDriver::Play(Step& step, const WaitState& state) {
  switch (step.kind) {
    case Step::Kind::Input:
      for (const Event& e : step.events) Push(e);
      return true;
    case Step::Kind::Click:
    case Step::Kind::ClickItem:
      PlayClick(step);
      return true;
    case Step::Kind::ClickAt:
      PushClick(step.row, step.col, step.button, step.twice);
      return true;
    case Step::Kind::Drag: {
      Event e;
      e.button = 1;
      e.type = Event::Type::MouseDown;
      e.row = step.row;
      e.col = step.col;
      Push(e);
      e.type = Event::Type::MouseMove;
      e.row = step.toRow;
      e.col = step.toCol;
      Push(e);
      // The release keeps the row and column of the move, so the drag ends at the target.
      e.type = Event::Type::MouseUp;
      Push(e);
      return true;
    }
    case Step::Kind::Menu:
      PlayMenu(step);
      // A pick with an entry takes two rounds. The first clicks the title and sets titleClicked,
      // which keeps the step; the second clicks the entry and clears it, which ends the step. With
      // no entry the title click is enough.
      return step.control.empty() || !step.titleClicked;
    case Step::Kind::ExpectBox:
      PlayBox(step, state);
      return true;
    case Step::Kind::ExpectInput:
      PlayInput(step, state);
      return true;
    case Step::Kind::BoxKey:
      if (!(state.messageBox || state.inputBox) || state.text != step.text) {
        Fail("expected a box " + Quote("", step.text) + " for a key but found " + Describe(state));
      }
      for (const Event& e : step.events) Push(e);
      return true;
    case Step::Kind::Then:
      return true;
  }
  return true;
}

// Checks everything that would keep a user from clicking the control, from a missing form to a
// covering window, and names the first obstacle found. The checks run when the step is played, not
// when it is added.
void ScriptDriver::PlayClick(const Step& step) {
  const bool onItem = step.kind == Step::Kind::ClickItem;
  std::string what = step.form + "." + step.control;
  if (!onItem && step.index >= 0) what += "(" + std::to_string(step.index) + ")";
  const std::string act = std::string(step.twice ? "a double click on " : "a click on ") + what;
  Form* form = System().FindForm(step.form);
  if (!form) Fail(act + ": there is no form " + step.form);
  Control* control = nullptr;
  try {
    // An item click passes -1 because its index is the list row and must not pick an element of a
    // control array.
    control = &form->at(step.control, onItem ? -1 : step.index);
  } catch (const std::out_of_range& e) {
    Fail(act + ": " + e.what());
  }
  if (!form->Visible()) Fail(act + ": " + step.form + " is not shown");
  if (!control->visible) Fail(act + ": " + what + " is hidden");
  if (!control->enabled) Fail(act + ": " + what + " is disabled");
  if (System().Blocked(*form)) {
    Fail(act + ": " + step.form + " lies under a modal window (" +
         (System().State().modalName ? System().State().modalName : "?") + ")");
  }
  // Only the part that can be seen counts; the click goes to its top left cell.
  const Rect r = VisibleRect(*control);
  if (r.Empty()) Fail(act + ": " + what + " is outside the screen or its window");
  int row = r.row;
  if (onItem) {
    if (control->kind != Kind::ListBox) Fail(act + ": " + what + " is not a list");
    const int item = step.index;
    if (item < 0 || item >= control->ListCount()) {
      Fail(act + ": the list has no item " + std::to_string(item) + " (it has " +
           std::to_string(control->ListCount()) + ")");
    }
    // The list is not scrolled to reach an item: with topIndex 5 and height 4, only items 5 to 8
    // can be clicked.
    if (item < control->topIndex || item >= control->topIndex + control->height) {
      Fail(act + ": item " + std::to_string(item) + " is not in view (the list shows " +
           std::to_string(control->topIndex) + " on)");
    }
    // Counted from the full rectangle, because a list cut off at the top would shift the rows.
    // With the list at row 10 and topIndex 5, item 7 is at row 12; the test below then makes sure
    // that row is in the visible part.
    row = ControlRect(*control).row + item - control->topIndex;
    if (!r.Contains(row, r.col)) Fail(act + ": item " + std::to_string(item) + " is cut off");
  }
  // Asks which form owns the very cell to be clicked, so a form that is covered elsewhere can
  // still be clicked.
  const Form* top = System().FormAt(row, r.col);
  if (top != form) Fail(act + ": it is covered by " + (top ? top->name : std::string("nothing")));
  PushClick(row, r.col, 1, step.twice);
}

// Plays one half of a menu pick per call. The entry can be found only after the program has
// handled the title click and dropped the menu, so titleClicked remembers which half is due.
void ScriptDriver::PlayMenu(Step& step) {
  WindowSystem& ws = System();
  const std::string act =
      "the menu pick " + step.form + (step.control.empty() ? "" : " > " + step.control);
  if (!ws.main) Fail(act + ": there is no main window");
  MenuItem* title = nullptr;
  try {
    title = &ws.main->menu[step.form];
  } catch (const std::out_of_range& e) {
    Fail(act + ": " + e.what());
  }
  if (title->parent) Fail(act + ": " + step.form + " is not a title of the menu bar");
  if (!step.titleClicked) {
    if (!title->visible) Fail(act + ": the title " + step.form + " is hidden");
    if (!title->enabled) Fail(act + ": the title " + step.form + " is disabled");
    if (!ws.MenuAccessible())
      Fail(act +
           ": the menu bar cannot be used now (a modal window or a full-screen window is on top)");
    for (const auto& span : ws.TitleSpans()) {
      if (span.title != title) continue;
      // The click lands one cell inside the title's span, so that cell, not the span's first, must
      // be on the screen.
      if (span.col + 1 >= kScreenCols) Fail(act + ": the title lies beyond the screen's edge");
      PushClick(0, span.col + 1, 1, false);
      step.titleClicked = true;
      return;
    }
    Fail(act + ": the title " + step.form + " is not on the bar");
  }
  // By the second round the program has handled the title click; a different or closed menu here
  // means the click did not open the wanted one.
  if (ws.menu.title != title || !ws.menu.dropped)
    Fail(act + ": the menu " + step.form + " did not open");
  const std::vector<MenuItem*> items = ws.DropItems();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    MenuItem& item = *items[i];
    if (item.name != step.control) continue;
    if (item.separator) Fail(act + ": " + step.control + " is a separator");
    if (!item.enabled) Fail(act + ": the entry " + step.control + " is disabled");
    const Rect d = ws.DropRect();
    // The entries start one row below the top of the drop rectangle, and i counts separators too,
    // as each takes a row. With the rectangle at row 1, the third entry (i = 2) is at row 4.
    PushClick(d.row + 1 + i, d.col + 2, 1, false);
    step.titleClicked = false;  // done
    return;
  }
  Fail(act + ": the menu " + step.form + " shows no entry " + step.control +
       " (it is hidden or belongs to another menu)");
}

void ScriptDriver::PlayBox(const Step& step, const WaitState& state) {
  const std::string wanted = "the message box " + Quote(step.title, step.text);
  if (!state.messageBox) Fail("expected " + wanted + " but found " + Describe(state));
  if (state.text != step.text || (!step.title.empty() && state.title != step.title)) {
    Fail("expected " + wanted + " but found " + Describe(state));
  }
  // The box must also hold the keyboard, since its buttons are looked up through the form that has
  // it.
  const BoxForm* box = AsBox(System().KeyForm());
  if (!box) Fail("expected " + wanted + " but it does not have the keyboard");
  // The answer is given by clicking the button that stands for it, so a box that does not offer it
  // fails the script.
  for (const auto& [button, answer] : box->buttons) {
    if (answer != step.answer) continue;
    const Rect r = VisibleRect(*button);
    PushClick(r.row, r.col, 1, false);
    return;
  }
  Fail("the answer " + std::string(AnswerName(step.answer)) + " is not a button of " +
       Describe(state));
}

void ScriptDriver::PlayInput(const Step& step, const WaitState& state) {
  const std::string wanted = "the input box " + Quote(step.title, step.text);
  // The title is shown in the failure message but not compared.
  if (!state.inputBox || state.text != step.text) {
    Fail("expected " + wanted + " but found " + Describe(state));
  }
  if (!step.input) {
    Push(KeyEvent(key::Esc, 0));
    return;
  }
  Push(KeyEvent(key::Home, shift::Shift));  // the whole text, so typing replaces it
  // With no characters to replace the selection, Delete is what empties the field; without it
  // Enter would confirm the old text.
  if (step.input->empty()) Push(KeyEvent(key::Delete, 0));
  // Line breaks in the answer become Enter presses here, ahead of the final one.
  for (const Event& e : TypedKeys(*step.input)) Push(e);
  Push(KeyEvent(key::Enter, 0));
}

}  // namespace ui

// The character-mode window system: forms made of named controls, the menu bar,
// message boxes, the input box, the clipboard, the bell and the busy pointer.
//
// Forms are data. The program declares each window as a table of controls,
// sets their properties and handles their events; it never draws. Everything a
// control does on its own (caret and typing in a text field, list movement,
// check box toggling, option groups, buttons, the tab order, the menu bar with
// its access keys and shortcuts, modal loops) lives behind this header, and the
// screen is a pure function of the forms' state. Input comes from a Driver
// (platform/driver.h): the terminal, or a script in tests.
//
// Coordinates: the menu bar is screen row 0 and forms are placed on the desktop
// below it, so a form's top row 0 is screen row 1. A form as high as the whole
// screen (25 rows) covers the menu bar too. Controls are placed in the form's
// client area: inside the border when the form has one.
//
// Keys reach the program as the PC delivers them: key down, key press with the
// character (the form's first when keyPreview; a handler may discard it by
// setting it to 0), then the control's own processing, then key up with the PC
// key code and the shift state. Key up goes to the control that had the focus
// when the key was pressed, so a Tab that moves the focus does not reach the
// next field. Keys taken by the menu bar (F10, Alt+letter of a title, keys while
// a menu is open) reach no control. A bracketed paste is one edit, its
// characters offered to the key press handlers first, followed by one key up
// with code 0. A one-line text field reached by Tab, Shift+Tab or the access
// key of its label has its whole text selected, so that typing replaces it;
// a click places the caret instead.
//
// Mouse: a press focuses the control under it; a press and release on the same
// control is a click; a second click on the same cell within 400 ms is a double
// click (for buttons, check boxes and options, simply a second click). Message
// boxes and the input box do not take the focus from the program's controls:
// no LostFocus or GotFocus is raised around them.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

namespace detail {
struct Access;      // the window system's own view of a control's and a form's state
struct TextLayout;  // the display rows of a multi-line text, kept between edits
}  // namespace detail

// PC virtual key codes delivered with key up; letters and digits are their
// capital ASCII codes ('A' is 65, '0' is 48).
namespace key {
inline constexpr int Back = 8, Tab = 9, Enter = 13, Esc = 27, Space = 32;
inline constexpr int PgUp = 33, PgDn = 34, End = 35, Home = 36;
inline constexpr int Left = 37, Up = 38, Right = 39, Down = 40;
inline constexpr int Insert = 45, Delete = 46;
inline constexpr int F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117;
inline constexpr int F7 = 118, F8 = 119, F9 = 120, F10 = 121, F11 = 122, F12 = 123;
}  // namespace key

// Shift state bits delivered with key and mouse events.
namespace shift {
inline constexpr int Shift = 1, Ctrl = 2, Alt = 4;
}

// PC colours 0-15; bright colours are the dark ones plus 8.
namespace color {
inline constexpr int Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5;
inline constexpr int Brown = 6, White = 7, Gray = 8, BrightWhite = 15;
inline constexpr int Default = -1;  // the form's own colour
}  // namespace color

enum class Kind {
  Label,      // caption, several lines when higher than one row
  TextBox,    // one line, or multi-line with multiLine
  CheckBox,   // value 0 or 1, toggled by Space and click
  Option,     // value 0 or 1; the options of a form with the same group are exclusive
  Button,     // caption; pressed by Enter, Space, click or its access key
  ListBox,    // items with a current index, -1 for none
  ScrollBar,  // vertical; value between min and max
  Frame,      // a titled box drawn around other controls; never takes the focus
};

struct Form;

struct Control {
  Control(Form& owner, std::string controlName, int controlIndex, Kind controlKind);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Form& form;
  const std::string name;
  const int index;  // position in a control array such as txtHours(3), -1 when alone
  const Kind kind;

  // Layout, in cells of the form's client area.
  int top = 0, left = 0, height = 1, width = 1;
  int tabIndex = 0;
  bool tabStop = true;

  std::string caption;  // Label, Button, CheckBox, Option, Frame; "&" marks the access key
  bool enabled = true;
  bool visible = true;
  int foreColor = color::Default;
  int backColor = color::Default;
  bool reverse = false;  // drawn in reverse video

  // Text fields.
  bool multiLine = false;
  bool password = false;  // shown as '*'
  int maxLength = 0;      // in characters; 0 for no limit
  bool readOnly = false;  // caret and selection move, typing is refused

  // Labels: with useMnemonic false the caption is shown as it is, "&" and all,
  // and gives no access key (the list lines, which show report titles).
  bool useMnemonic = true;
  // Labels: with wordWrap false a caption wider than the label is cut at its
  // width instead of wrapping onto rows below (one-row lines of a list).
  bool wordWrap = true;

  // List boxes.
  bool sorted = false;  // AddItem puts each item in its sorted place (collating order)
  int topIndex = 0;     // first item shown

  // Option buttons: options of one form with the same group exclude each other.
  int group = 0;

  // Buttons: Enter anywhere in the form presses the default button (unless a
  // multi-line field has the focus); Esc presses the cancel button.
  bool defaultButton = false;
  bool cancelButton = false;

  // Scroll bars.
  int min = 0, max = 0, smallChange = 1, largeChange = 1;

  // Events. KeyPress may change or discard (set to 0) the character it is given;
  // KeyDown and KeyUp get the PC key code and the shift state. MouseUp gets the
  // button (1 left, 2 right, 4 middle), the shift state and the cell inside the
  // control.
  std::function<void()> onClick, onDblClick, onChange, onGotFocus, onLostFocus;
  std::function<void(int& keyAscii)> onKeyPress;
  std::function<void(int keyCode, int shiftState)> onKeyDown, onKeyUp;
  std::function<void(int button, int shiftState, int row, int col)> onMouseUp;
  // The mouse wheel over the control, in rows (below 0 up); when set it takes
  // the place of the control's own scrolling.
  std::function<void(int rows)> onWheel;

  // Text of a text field. SetText raises Change when the text differs; it puts
  // the caret at the end of a one-line field (typing goes on there) and at the
  // start of a multi-line one (the reader starts at the top). Multi-line texts
  // use CR LF between lines.
  const std::string& Text() const { return text_; }
  void SetText(std::string_view newText);

  // Value of a check box, option button or scroll bar. SetValue raises Change
  // for a scroll bar (the value kept between min and max) and Click for a check
  // box when the value differs, and Click for an option button that becomes 1;
  // setting an option to 1 clears the others of its group.
  int Value() const { return value_; }
  void SetValue(int newValue);

  // Items of a list box. SetListIndex raises Click when the index differs and
  // scrolls the item into view.
  int ListIndex() const { return listIndex_; }
  void SetListIndex(int newIndex);
  int ListCount() const { return static_cast<int>(items_.size()); }
  const std::string& List(int i) const { return items_.at(i); }
  void SetList(int i, std::string_view item);
  void AddItem(std::string_view item);  // at its sorted place in a sorted list
  void AddItem(std::string_view item, int at);
  void RemoveItem(int i);
  void Clear();

  // Caret and selection of a text field, in characters from 0.
  int SelStart() const { return selStart_; }
  int SelLength() const { return selLength_; }
  void SetSelStart(int start);  // clears the selection
  void SetSelLength(int length);
  std::string SelText() const;
  void SetSelText(std::string_view replacement);  // replaces the selection; raises Change

  // Gives the control the focus (LostFocus, then GotFocus), making its form the
  // active one. Ignored for a control that cannot have the focus (disabled,
  // invisible, a label or frame). On a form not shown yet it names the control
  // that gets the focus when the form is shown.
  void SetFocus();
  bool HasFocus() const;

 private:
  friend struct Form;
  friend struct detail::Access;
  std::string text_;
  int value_ = 0;
  std::vector<std::string> items_;
  int listIndex_ = -1;
  int selStart_ = 0, selLength_ = 0;
  bool caretAtStart_ = false;  // the caret stands at SelStart, not at the selection's end
  int scroll_ = 0;             // first character (one-line) or display row (multi-line) shown
  // Made from the text when first needed and mended by each edit, so a long
  // text is not wrapped anew for every key; dropped whenever the text is set.
  mutable std::shared_ptr<detail::TextLayout> layout_;
};

// One row of a window's design table.
struct Design {
  const char* name;
  Kind kind;
  int row, col, height, width;
  int tabIndex;
  const char* caption;
  int index = -1;  // position in a control array, -1 when alone
};

// The members of a control array such as txtHours(0) to txtHours(5), by index:
// txtHours[3] is txtHours(3).
template <std::size_t N>
class ControlArray {
 public:
  explicit ControlArray(const std::array<Control*, N>& members) : members_(members) {}
  Control& operator[](std::size_t i) const { return *members_.at(i); }
  static constexpr std::size_t size() { return N; }

  struct Iterator {
    Control* const* at;
    Control& operator*() const { return **at; }
    Iterator& operator++() {
      ++at;
      return *this;
    }
    bool operator==(const Iterator&) const = default;
  };
  Iterator begin() const { return {members_.data()}; }
  Iterator end() const { return {members_.data() + N}; }

 private:
  std::array<Control*, N> members_;
};

struct MenuItem {
  MenuItem(std::string itemName, MenuItem* parentItem)
      : name(std::move(itemName)), parent(parentItem) {}
  const std::string name;
  MenuItem* const parent;  // nullptr for a title of the bar
  std::string caption;     // "&" marks the access key; empty for a separator
  std::string shortcut;    // shown right of the item: "Ctrl+C"; such keys pick the item anywhere;
                           // several keys are joined by ", ": "Ctrl+M, F6"
                           // (a title without items: runs its click, and is not shown)
  bool enabled = true;
  bool visible = true;
  bool checked = false;
  bool separator = false;
  std::function<void()> onClick;  // for a title: runs when its menu opens
  // When set, the shortcut's key runs this in place of the click: a key that
  // is easily pressed by mistake may ask first what the click does at once.
  std::function<void()> onShortcut;
  std::vector<MenuItem*> items;
};

struct MenuBar {
  // Adds a title (parent null) or an item; a caption of "-" makes a separator.
  MenuItem& Add(std::string_view name, MenuItem* parent, std::string_view caption,
                std::string_view shortcut = "", bool enabled = true);
  MenuItem& operator[](std::string_view name);  // throws std::out_of_range when unknown
  std::vector<MenuItem*> titles;

 private:
  std::vector<std::unique_ptr<MenuItem>> all_;
};

// A window. The program's windows derive from it and declare each control by
// the row that designs it, in the order of the layout:
//   ui::Control& txtTitle = Add({"txtTitle", Kind::TextBox, 2, 12, 1, 56, 1, ""});
struct Form {
  Form(std::string formName, std::string formCaption, int formTop, int formLeft, int formHeight,
       int formWidth, std::initializer_list<Design> design = {});
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;
  virtual ~Form();

  const std::string name;
  std::string caption;
  int top, left, height, width;  // desktop cells, border included
  bool border = true;
  int foreColor = color::Black;
  int backColor = color::White;

  MenuBar menu;  // shown at screen row 0 while this is the main window

  std::function<void()> onLoad;      // once, the first time the form is shown
  std::function<void()> onActivate;  // each time it becomes the active form
  std::function<void()> onResize;    // when shown, and when its height or width has changed
  std::function<void(int& keyAscii)> onKeyPress;  // before the active control's, when keyPreview
  std::function<void(int keyCode, int shiftState)> onKeyUp;
  bool keyPreview = false;
  bool noActivate = false;  // shown without taking the focus (the status bar)
  // Shown and hidden as message boxes are: taking the focus and giving it
  // back raises no LostFocus or GotFocus (a window that changes nothing).
  bool quiet = false;

  // Look-ups by name, for scripts and tests; the program uses the members.
  Control& operator[](std::string_view controlName);            // throws when unknown
  Control& at(std::string_view controlName, int controlIndex);  // a member of a control array
  Control& Add(const Design& row);
  // Adds a control array, its rows in index order: row i is member (i).
  template <std::size_t N>
  ControlArray<N> AddArray(const Design (&rows)[N]) {
    return AddArrayOf<N>([&rows](int i) { return rows[i]; });
  }
  // Adds a control array of N like members, row i made by design(i).
  template <std::size_t N, typename DesignOf>
  ControlArray<N> AddArrayOf(DesignOf design) {
    std::array<Control*, N> members{};
    for (std::size_t i = 0; i < N; ++i) {
      Design row = design(static_cast<int>(i));
      row.index = static_cast<int>(i);
      members[i] = &Add(row);
    }
    return ControlArray<N>(members);
  }
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

  bool Visible() const;
  Control* ActiveControl() const { return active_; }

 private:
  friend struct Control;
  friend struct detail::Access;
  std::vector<std::unique_ptr<Control>> controls_;
  Control* active_ = nullptr;  // the control with the focus, or to get it when shown
  bool loaded_ = false;
  bool focusNamed_ = false;                 // SetFocus named active_ while the form was hidden
  int shownHeight_ = -1, shownWidth_ = -1;  // size at the last Resize
};

// Builds a window anew from its design, as at program start: the program's
// reset renews each of its windows so.
template <typename Window>
void Renew(Window& window) {
  std::destroy_at(&window);
  std::construct_at(&window);
}

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, AbortRetryIgnore, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Abort, Retry, Ignore };

// Thrown by EndProgram and caught by the program's main, which restores the
// terminal and exits with the status.
struct ProgramEnd {
  int status;
};

class Driver;

// The one window system of the program. Attach a driver before showing forms.
void Attach(Driver& driver);
void Detach();

void SetMainWindow(Form& form);  // its menu bar is the program's menu bar
Form* MainWindow();

void Load(Form& form);                      // runs Load once
void Show(Form& form, bool modal = false);  // modal: returns when the form is hidden
void Hide(Form& form);
Form* ActiveForm();
Control* ActiveControl();

// Runs the main event loop until EndProgram.
void Run();
// Draws the screen now without handling input, so a message shown before a
// long operation is seen during it.
void Refresh();
// Handles the pending input without waiting, as a long operation does to keep
// the screen current.
void DoEvents();

// A modal message box; the text's lines are separated by CR LF. Returns the
// button chosen; Esc answers Cancel, No or Abort where the box has it.
Answer MsgBox(std::string_view text, Buttons buttons = Buttons::Ok, std::string_view title = "");
// A modal input box; nullopt when cancelled. Masked input shows '*' for each
// character and never appears on the screen or the clipboard.
std::optional<std::string> InputBox(std::string_view prompt, std::string_view title = "",
                                    std::string_view initial = "", bool masked = false);

// F1 in any window but a message box or the input box runs this: the
// program shows its help for the window in use. A menu that is open closes
// first; F1 while the help runs does nothing more.
void SetHelpKey(std::function<void()> showHelp);
// Runs once at the next key or paste, before it is handled: a message that
// stands until the user goes on. A later call replaces an earlier one.
void AtNextKey(std::function<void()> action);

void Beep();
void SetBusy(bool busy);  // the hourglass pointer
bool Busy();
std::string Clipboard();
void SetClipboard(std::string_view text);

[[noreturn]] void EndProgram(int status = 0);

// The 25 lines of 80 characters the user sees now, trailing blanks kept.
std::vector<std::string> ScreenLines();
std::string ScreenText();  // ScreenLines joined by "\n"

// Every window of the program that exists now, in the order they were made.
std::vector<Form*> AllForms();

// Forgets every shown form, the main window, the focus, an open menu, the
// clipboard, the help key and what waits for the next key, so each test
// starts from a clean window system. The driver stays attached.
void ResetForTest();

}  // namespace ui

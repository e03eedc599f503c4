// The window system's own state and the routines its files share: the stack
// of shown forms, the focus, the menu bar's state, the mouse, the layout of
// forms and controls on the screen, and each control's own behaviour. Only
// platform/forms*.cpp, platform/screen.cpp and platform/script.cpp include it.
//
// Invariants:
//   1. stack holds each shown form once, bottom to top; the main window, when
//      shown, is at the bottom and is drawn as the desktop.
//   2. modal holds the forms whose modal loop runs, outermost first; each is
//      in stack while its loop runs, and forms below the innermost one get no
//      input (Blocked).
//   3. active is null or a shown form; the focused control is active->active_
//      when that control can have the focus.
//   4. menu.title is null unless the menu bar has the keyboard or a menu is
//      dropped, and then it is a visible title of the main window's bar.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/driver.h"
#include "platform/forms.h"

namespace ui {

// A rectangle of screen cells.
struct Rect {
  int row = 0, col = 0, height = 0, width = 0;
  bool Contains(int r, int c) const {
    return r >= row && r < row + height && c >= col && c < col + width;
  }
  bool Empty() const { return height <= 0 || width <= 0; }
};
Rect Intersect(const Rect& a, const Rect& b);
inline constexpr Rect kScreenRect{0, 0, kScreenRows, kScreenCols};

namespace detail {

// The private state of controls and forms, for the window system's files.
struct Access {
  // The text to change as a whole: its display rows are made anew.
  static std::string& Text(Control& c) {
    c.layout_.reset();
    return c.text_;
  }
  // The text for an edit that mends the display rows itself (MendRows).
  static std::string& EditedText(Control& c) { return c.text_; }
  static std::shared_ptr<TextLayout>& Layout(const Control& c) { return c.layout_; }
  static int& Value(Control& c) { return c.value_; }
  static std::vector<std::string>& Items(Control& c) { return c.items_; }
  static int& ListIndex(Control& c) { return c.listIndex_; }
  static int& SelStart(Control& c) { return c.selStart_; }
  static int& SelLength(Control& c) { return c.selLength_; }
  static bool& CaretAtStart(Control& c) { return c.caretAtStart_; }
  static int& Scroll(Control& c) { return c.scroll_; }
  static int Scroll(const Control& c) { return c.scroll_; }
  static bool CaretAtStart(const Control& c) { return c.caretAtStart_; }
  static Control*& Active(Form& f) { return f.active_; }
  static Control* Active(const Form& f) { return f.active_; }
  static bool& Loaded(Form& f) { return f.loaded_; }
  static bool& FocusNamed(Form& f) { return f.focusNamed_; }
  static int& ShownHeight(Form& f) { return f.shownHeight_; }
  static int& ShownWidth(Form& f) { return f.shownWidth_; }
};

// The caret of a text field: at one end of the selection.
inline int CaretOf(const Control& c) {
  return Access::CaretAtStart(c) ? c.SelStart() : c.SelStart() + c.SelLength();
}

}  // namespace detail

// A caption with its "&" marks resolved: the text shown and the position of
// the access letter (-1 for none). "&&" shows one "&".
struct Caption {
  std::u32string text;
  int access = -1;
};
Caption ParseCaption(std::string_view caption);
// The access letter of a caption in small letters, 0 for none.
char32_t AccessLetter(std::string_view caption);
char32_t FoldCase(char32_t c);  // ASCII letters to small letters

// One display row of a wrapped text: characters [start, start + length).
struct Line {
  int start = 0, length = 0;
};
// Splits a text into display rows of at most width cells: at CR LF (or a
// lone LF) and, inside a line, after the last blank that fits (a word longer
// than the row is cut). Always at least one row.
std::vector<Line> WrapText(std::u32string_view text, int width);
// The row holding character position pos.
int RowOf(const std::vector<Line>& rows, int pos);

// The display rows of a multi-line field as WrapText makes them from its text
// and width, each with the byte offset where it starts, so that positions,
// drawing and edits find their place without reading the whole text.
struct TextRow {
  int start = 0, length = 0;  // characters [start, start + length)
  std::size_t byte = 0;       // the byte offset of start
  bool lineStart = false;     // the first row of a line (at the text's start or after a break)
};
struct detail::TextLayout {
  int width = 1;
  int chars = 0;              // characters of the whole text
  std::size_t bytes = 0;      // bytes of the text the rows were made for
  std::vector<TextRow> rows;  // at least one
};
using detail::TextLayout;
// The rows of a multi-line field, made when its text or width changed.
const TextLayout& LayoutOf(const Control& c);
// The row holding character position pos.
int RowIndexOf(const TextLayout& layout, int pos);
// A text field's length in characters, and the byte offset of a character
// position (clamped to the end); both quick for a multi-line field.
int TextLength(const Control& c);
std::size_t ByteOffsetOf(const Control& c, int pos);
// A field is drawn by cells (forms_rows.cpp). The characters of display row
// row as drawn (a masked field shows "*" for each; a one-line field has the
// one row 0); the cell column of position pos in its row, counted from the
// first character shown; and the position at cell col of row row.
std::u32string ShownRow(const Control& c, int row);
int CellColumnOf(const Control& c, int pos);
int PositionAtCell(const Control& c, int row, int col);
// After characters [from, from + removed) were replaced by inserted ones
// (bytes [fromByte, fromByte + removedBytes) by insertedBytes), mends the rows
// of the lines the edit touched and moves the rows after them.
void MendRows(const Control& c, int from, int removed, int inserted, std::size_t fromByte,
              std::size_t removedBytes, std::size_t insertedBytes);

// Screen cells of a form (border included), of its client area, and of a
// control (unclipped), and what of a control can be seen (clipped to its
// form's client area and the screen).
Rect FormRect(const Form& form);
Rect ClientRect(const Form& form);
Rect ControlRect(const Control& control);
Rect VisibleRect(const Control& control);

bool IsTextKind(const Control& c);    // a text field
bool CanEverFocus(const Control& c);  // not a label or frame

// Message boxes and the input box: ordinary modal forms that remember the
// button chosen.
struct BoxForm : Form {
  BoxForm(std::string boxName, std::string boxTitle, bool isMessage);
  const bool message;  // false for the input box
  std::string text;    // the message, or the input box's prompt
  std::vector<std::pair<Control*, Answer>> buttons;
  std::optional<Answer> chosen;
  Control* field = nullptr;  // the input box's text field
};
const BoxForm* AsBox(const Form* form);

class WindowSystem {
 public:
  static WindowSystem& Get();

  std::vector<Form*> forms;  // every form that exists, for look-ups by name
  Driver* driver = nullptr;
  Form* main = nullptr;
  std::vector<Form*> stack;
  std::vector<Form*> modal;
  Form* active = nullptr;
  std::string clipboard;
  bool busy = false;
  int boxSerial = 0;  // counts the boxes shown, so a driver can tell a new box

  std::function<void()> help;     // run by F1
  bool helpShown = false;         // help runs: F1 does nothing more
  std::function<void()> nextKey;  // run once at the next key or paste

  struct MenuState {
    MenuItem* title = nullptr;    // highlighted title: the bar has the keyboard
    bool dropped = false;         // its menu is shown
    int item = -1;                // highlighted entry of the menu, -1 none
    MenuItem* pressed = nullptr;  // a title without a menu pressed by the mouse
  } menu;

  struct MouseState {
    Form* form = nullptr;        // where the button went down
    Control* control = nullptr;  // the control pressed, null for none
    bool down = false;
    bool second = false;  // this press is the second of a double click
    bool thumb = false;   // the press holds a scroll bar's thumb
    int row = 0, col = 0, button = 0;
    long long time = 0;
    bool lastValid = false;  // the last click, for double clicks
    int lastRow = 0, lastCol = 0;
    long long lastTime = 0;
  } mouse;

  // Forms on the screen (forms_system.cpp).
  void Register(Form& form);
  void Forget(Form& form);
  void Raise(Form& form);
  bool Shown(const Form& form) const;
  void Load(Form& form);
  void Show(Form& form, bool modalShow);
  void Hide(Form& form);
  void Reset();
  Form* FindForm(std::string_view name) const;

  // The loops.
  void RunModal(Form& form);
  void Run();
  void DoEvents();
  void Refresh();
  WaitState State() const;

  // Focus.
  Control* Focused() const;
  Form* KeyForm() const;  // the form that gets the keys
  bool Blocked(const Form& form) const;
  bool Live(const Control& c) const;  // on a shown form, visible and enabled
  bool CanFocus(const Control& c) const;
  Control* FirstTabStop(Form& form) const;
  std::vector<Control*> TabStops(Form& form) const;
  void Focus(Form& form, Control* to, bool quiet = false);
  void SetFocus(Control& c);
  void TabMove(Form& form, bool back);

  // Input.
  void Dispatch(const Event& e);
  void HandleKey(const Event& e);
  void HandlePaste(const Event& e);
  bool FormAccessKey(Form& form, char32_t letter);
  bool HelpKey(const Event& e);
  void RunNextKey();
  // Focuses a control from the keyboard (Tab, an access key): a one-line
  // text field then has its whole text selected.
  void FocusByKey(Form& form, Control* to);
  void Press(Control& button);  // a button pressed: focus stays where it is
  void Beep();

  // The mouse (forms_mouse.cpp).
  void HandleMouse(const Event& e);
  void HandleWheel(const Event& e);
  Form* FormAt(int row, int col) const;
  Control* ControlAt(const Form& form, int row, int col) const;

  // The menu bar (forms_menu.cpp).
  bool MenuAccessible() const;
  bool MenuOpen() const { return menu.title != nullptr; }
  void CloseMenu();
  void MenuKey(const Event& e);
  bool MenuAltKey(char32_t letter);
  bool MenuShortcut(const Event& e);
  void OpenMenuBar();
  bool MenuMouse(const Event& e);
  struct TitleSpan {
    MenuItem* title;
    int col, width;
  };
  std::vector<TitleSpan> TitleSpans() const;
  std::vector<MenuItem*> DropItems() const;  // the visible entries of the dropped menu
  Rect DropRect() const;

 private:
  Event NextEvent(bool wait);
  void CheckResize();
  void Activate(Form& form, bool fresh, bool quiet);
  void OpenTitle(MenuItem& title, bool byMouse);
  void PickItem(MenuItem& item);
};

// Each control's own behaviour (forms_controls.cpp, forms_edit.cpp). Rows and
// columns are cells inside the control.
void ControlKey(Control& c, int code, int shiftState, char32_t ch);
void ControlPress(Control& c, int row, int col, int shiftState, bool second);
void ControlDrag(Control& c, int row, int col);
void ControlClick(Control& c);
void ControlDblClick(Control& c);
void ControlWheel(Control& c, int rows);
void TextKey(Control& c, int code, int shiftState, char32_t ch);
void TextPress(Control& c, int row, int col, bool extend);
// Replaces the selection with a UTF-8 text as one edit, raising Change; the
// user's edits keep to maxLength (and beep when cut), the program's do not.
void TextInsert(Control& c, std::string_view utf8, bool byUser);
// Scrolls a field so that its caret is in view. With fitEnd (a text the
// program set), a text that exactly fills a one-line field is not scrolled for
// the caret at its end.
void EnsureCaretVisible(Control& c, bool fitEnd = false);
void EnsureItemVisible(Control& c);
int ThumbRow(const Control& scrollBar);  // the thumb's row between the arrows

// Screen composition (screen.cpp): a pure function of the window system.
void Compose(const WindowSystem& ws, Screen& screen, Caret& caret);
// The screen's 25 lines of 80 characters, trailing blanks kept.
std::vector<std::string> LinesOf(const Screen& screen);

}  // namespace ui

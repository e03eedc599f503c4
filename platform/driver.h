// The boundary between the window system and the outside world: a driver
// delivers input events and shows the composed screen. The terminal driver
// talks to a real terminal; the script driver plays a test's inputs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ui {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

// One character cell of the 80x25 screen. Colours are PC colours 0-15. A
// wide character stands in two cells: its own, then a continuation cell
// (kContinuation) that shows nothing of its own. Combining marks are drawn
// with the character of their cell; a cell keeps the first two.
inline constexpr char32_t kContinuation = 0;
struct Cell {
  char32_t ch = U' ';
  std::uint8_t fore = 7;
  std::uint8_t back = 0;
  bool reverse = false;
  bool underline = false;           // the access letter of a caption
  std::array<char32_t, 2> marks{};  // 0 where none
  bool operator==(const Cell&) const = default;
};

using Screen = std::array<std::array<Cell, kScreenCols>, kScreenRows>;
// The text a cell shows, UTF-8: its character and marks, empty for a
// continuation cell.
std::string CellText(const Cell& cell);

// Where the terminal's cursor stands: the caret of the focused text field.
struct Caret {
  int row = 0, col = 0;
  bool visible = false;
};

struct Event {
  enum class Type {
    None,       // nothing pending (DoEvents) or input ended
    Key,        // a key press: code is the PC key code, ch the character typed (0 for none)
    Paste,      // a bracketed paste: text holds the pasted block
    MouseDown,  // row and col in screen cells, button 1 left, 2 right, 4 middle
    MouseUp,
    MouseMove,  // with the button held: a drag
    WheelUp,
    WheelDown,
    Resize,  // the terminal changed size
    Quit,    // the terminal went away (hang-up): end the program
  };
  Type type = Type::None;
  int code = 0;
  int shift = 0;
  char32_t ch = 0;
  int row = 0, col = 0;
  int button = 0;
  long long timeMs = 0;  // when the event happened, for double clicks
  std::string text;
};

// What the window system is waiting in, so a script driver can check a test's
// expectations: the message box or input box on top, if any.
struct WaitState {
  const char* modalName = nullptr;  // name of the innermost modal form, null when none
  bool messageBox = false;
  bool inputBox = false;
  std::string title;  // of the box
  std::string text;   // of the message box, or the input box's prompt
  int buttons = 0;    // of the message box: 1 tells, more ask (the default first)
};

class Driver {
 public:
  virtual ~Driver() = default;
  // Blocks until the next input event. With wait false returns Type::None at
  // once when nothing is pending.
  virtual Event Next(const WaitState& state, bool wait) = 0;
  // Shows the composed screen; the driver writes only what changed.
  virtual void Flush(const Screen& screen, const Caret& caret) = 0;
  virtual void Bell() = 0;
  virtual void SetBusy(bool busy) = 0;
};

}  // namespace ui

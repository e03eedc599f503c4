// Turning what a terminal sends into the window system's events, without the
// terminal library: the input arrives here as the units curses hands over
// (characters, and function keys by their terminfo names), and whatever curses
// did not recognise (escape sequences of modified keys, SGR mouse reports,
// bracketed pastes, xterm's modifyOtherKeys and CSI u keys) is parsed here.
//
// Decoder states, and what moves between them (InputDecoder::Feed and Pause):
//   Ground  --ESC-->      Escape   (a lone Esc, Alt+key, or a sequence follows)
//   Escape  --'['-->      Csi      --final byte--> Ground (key, mouse) or Paste
//   Escape  --'O'-->      Ss3      --final byte--> Ground
//   Escape  --other-->    Ground   (Alt + that key)
//   Paste   --ESC [201~-> Ground   (one Paste event)
//   any     --Pause-->    Ground   (what was pending is delivered as it stands)
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/driver.h"

namespace ui::term {

// One unit of input as curses delivers it.
struct Token {
  enum class Kind { Char, Key };
  Kind kind = Kind::Char;
  char32_t ch = 0;   // Char: the character, control characters included
  std::string name;  // Key: the terminfo name keyname() gives ("KEY_DOWN", "kDN5")
  static Token Char(char32_t c) { return {Kind::Char, c, {}}; }
  static Token Key(std::string_view keyName) { return {Kind::Key, 0, std::string(keyName)}; }
};

// A PC key code with its shift state (ui::shift bits).
struct KeyStroke {
  int code = 0;
  int shift = 0;
  bool operator==(const KeyStroke&) const = default;
};

// The key a terminfo key name stands for: "KEY_DOWN" is Down, "kDN5" Ctrl+Down,
// "KEY_F(16)" Shift+F4, "KEY_SF" Shift+Down. nullopt for keys the program has
// no use for.
std::optional<KeyStroke> KeyOfName(std::string_view name);

// The key that types character c on a US PC keyboard: 'a' is A, 'A' is
// Shift+A, '!' is Shift+1, '.' the OEM period key. Code 0 for characters no
// key of that keyboard types.
KeyStroke KeyOfChar(char32_t c);

// The program's shift bits from the modifier parameter of an xterm sequence,
// which is 1 + (Shift 1 | Alt 2 | Ctrl 4).
int ShiftOfModifier(int modifier);

class InputDecoder {
 public:
  enum class Waiting {
    Nothing,   // the next unit may take as long as it likes
    Escape,    // just after Esc, which curses gave only once the escape delay had passed
               // or another unit had come: what follows it is there now or is a new key
    Sequence,  // inside an escape sequence: its rest comes at once or never
    Paste,     // inside a bracketed paste, which may come in several reads
  };

  // Adds the events this unit completes to out. Mouse events carry terminal
  // cells counted from 0, not yet screen cells (see MouseFilter).
  void Feed(const Token& token, long long timeMs, std::vector<Event>& out);
  // No more input came in time: a pending Esc is a lone Esc, an unfinished
  // sequence is dropped, an unfinished paste is delivered as far as it came.
  void Pause(long long timeMs, std::vector<Event>& out);
  Waiting waiting() const;

 private:
  enum class State { Ground, Escape, Csi, Ss3, Paste, PasteEscape, PasteCsi };
  void Ground(const Token& token, int extraShift, long long timeMs, std::vector<Event>& out);
  void FinishCsi(char32_t final, long long timeMs, std::vector<Event>& out);
  void Emit(KeyStroke key, char32_t ch, long long timeMs, std::vector<Event>& out) const;
  void EmitCodePoint(char32_t c, int shiftState, bool csiU, long long timeMs,
                     std::vector<Event>& out) const;
  void EmitPaste(long long timeMs, std::vector<Event>& out);

  State state_ = State::Ground;
  std::string sequence_;  // parameter and intermediate bytes of a CSI sequence
  std::u32string paste_;
};

// Maps mouse events from terminal cells to the 80x25 screen drawn at the
// given offset. A press outside the screen is dropped, with what follows it
// until the release; a drag or release outside is held at the screen's edge,
// so the window system always sees a press end. Moves without a button held
// are dropped.
class MouseFilter {
 public:
  // False when the event is to be dropped; otherwise converts it in place.
  bool Map(Event& event, int rowOffset, int colOffset);

 private:
  int held_ = 0;  // the button of the press the window system has seen, 0 for none
};

}  // namespace ui::term

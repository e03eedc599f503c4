// Key, mouse and paste decoding for the terminal driver; see terminal_input.h
// for the decoder's states.
#include "platform/terminal_input.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "platform/forms.h"
#include "platform/text.h"

namespace ui::term {
namespace {

constexpr char32_t kEsc = 27;

struct NamedKey {
  std::string_view name;
  KeyStroke key;
};

// Keys curses reports under its own names.
constexpr std::array kCursesKeys{
    NamedKey{"KEY_UP", {key::Up, 0}},
    NamedKey{"KEY_DOWN", {key::Down, 0}},
    NamedKey{"KEY_LEFT", {key::Left, 0}},
    NamedKey{"KEY_RIGHT", {key::Right, 0}},
    NamedKey{"KEY_HOME", {key::Home, 0}},
    NamedKey{"KEY_END", {key::End, 0}},
    NamedKey{"KEY_PPAGE", {key::PgUp, 0}},
    NamedKey{"KEY_NPAGE", {key::PgDn, 0}},
    NamedKey{"KEY_IC", {key::Insert, 0}},
    NamedKey{"KEY_DC", {key::Delete, 0}},
    NamedKey{"KEY_BACKSPACE", {key::Back, 0}},
    NamedKey{"KEY_ENTER", {key::Enter, 0}},
    NamedKey{"KEY_BTAB", {key::Tab, shift::Shift}},
    NamedKey{"KEY_SF", {key::Down, shift::Shift}},  // "scroll forward": Shift+Down in xterm
    NamedKey{"KEY_SR", {key::Up, shift::Shift}},
    NamedKey{"KEY_SLEFT", {key::Left, shift::Shift}},
    NamedKey{"KEY_SRIGHT", {key::Right, shift::Shift}},
    NamedKey{"KEY_SHOME", {key::Home, shift::Shift}},
    NamedKey{"KEY_SEND", {key::End, shift::Shift}},
    NamedKey{"KEY_SNEXT", {key::PgDn, shift::Shift}},
    NamedKey{"KEY_SPREVIOUS", {key::PgUp, shift::Shift}},
    NamedKey{"KEY_SDC", {key::Delete, shift::Shift}},
    NamedKey{"KEY_SIC", {key::Insert, shift::Shift}},
    // The keypad's corners, and the names some terminals give Home and End.
    NamedKey{"KEY_A1", {key::Home, 0}},
    NamedKey{"KEY_A3", {key::PgUp, 0}},
    NamedKey{"KEY_C1", {key::End, 0}},
    NamedKey{"KEY_C3", {key::PgDn, 0}},
    NamedKey{"KEY_FIND", {key::Home, 0}},
    NamedKey{"KEY_SELECT", {key::End, 0}},
};

// Extended terminfo names of modified keys: "kDN5" is this base plus the
// modifier digit.
constexpr std::array kModifiedKeys{
    NamedKey{"UP", {key::Up, 0}},     NamedKey{"DN", {key::Down, 0}},
    NamedKey{"LFT", {key::Left, 0}},  NamedKey{"RIT", {key::Right, 0}},
    NamedKey{"HOM", {key::Home, 0}},  NamedKey{"END", {key::End, 0}},
    NamedKey{"NXT", {key::PgDn, 0}},  NamedKey{"PRV", {key::PgUp, 0}},
    NamedKey{"DC", {key::Delete, 0}}, NamedKey{"IC", {key::Insert, 0}},
};

// The OEM keys of a US keyboard: the character unshifted, shifted, and the key code.
struct OemKey {
  char plain, shifted;
  int code;
};
constexpr std::array kOemKeys{
    OemKey{';', ':', 186},  OemKey{'=', '+', 187}, OemKey{',', '<', 188},  OemKey{'-', '_', 189},
    OemKey{'.', '>', 190},  OemKey{'/', '?', 191}, OemKey{'`', '~', 192},  OemKey{'[', '{', 219},
    OemKey{'\\', '|', 220}, OemKey{']', '}', 221}, OemKey{'\'', '"', 222},
};
constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";

std::optional<int> Number(std::string_view s) {
  int value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// The parameters of a CSI sequence, split at ';' ("1;5" is {1, 5}); empty
// ones are 0 and sub-parameters after ':' are ignored. nullopt when a
// parameter is not a number.
std::optional<std::vector<int>> Parameters(std::string_view s) {
  std::vector<int> out;
  if (s.empty()) return out;
  for (;;) {
    const auto semicolon = s.find(';');
    std::string_view part = s.substr(0, semicolon);
    part = part.substr(0, part.find(':'));
    if (part.empty()) {
      out.push_back(0);
    } else if (const auto n = Number(part)) {
      out.push_back(*n);
    } else {
      return std::nullopt;
    }
    if (semicolon == std::string_view::npos) return out;
    s.remove_prefix(semicolon + 1);
  }
}

// The key of a control character typed with the keyboard's Ctrl key, or the
// editing keys that send one.
KeyStroke KeyOfControl(char32_t c) {
  switch (c) {
    case 8:
    case 127:
      return {key::Back, 0};
    case 9:
      return {key::Tab, 0};
    case 13:
      return {key::Enter, 0};
    case kEsc:
      return {key::Esc, 0};
    case 0:
      return {key::Space, shift::Ctrl};
    case 28:
      return {220, shift::Ctrl};
    case 29:
      return {221, shift::Ctrl};
    case 30:
      return {'6', shift::Ctrl | shift::Shift};
    case 31:
      return {189, shift::Ctrl | shift::Shift};
    default:
      return {static_cast<int>('A' + c - 1), shift::Ctrl};  // 1-26
  }
}

// The character a key types by itself (Enter 13, Tab 9, Backspace 8, Esc 27).
char32_t CharOfKey(int code) {
  switch (code) {
    case key::Back:
    case key::Tab:
    case key::Enter:
    case key::Esc:
      return static_cast<char32_t>(code);
    default:
      return 0;
  }
}

// The control character a terminal sends for Ctrl with the key of character
// c when it does not report the key itself (xterm's table, which plain
// terminals share); nullopt where Ctrl+c has none.
std::optional<char32_t> ControlOf(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 1;
  if (c >= '@' && c <= '_') return c - '@';  // capitals and @ [ \ ] ^ _
  switch (c) {
    case ' ':
    case '2':
    case '`':
      return 0;
    case '3':
    case '{':
      return kEsc;
    case '4':
    case '|':
      return 28;
    case '5':
    case '}':
      return 29;
    case '6':
    case '~':
      return 30;
    case '7':
    case '/':
      return 31;
    case '8':
    case '?':
      return 127;
    default:
      return std::nullopt;
  }
}

// A key reported by its character and modifiers (xterm's modifyOtherKeys,
// CSI u). Where Ctrl+key sends a control character that is another key
// (Ctrl+I Tab, Ctrl+[ Esc, Ctrl+H Backspace), it is that key, as in every
// other terminal; Ctrl+M is the exception the reporting is asked for. tmux
// reports Ctrl+M as Ctrl+Enter in its CSI u form, which the program has no
// other use for, so that is taken as Ctrl+M there.
KeyStroke KeyOfCodePoint(char32_t c, int shiftState, bool csiU) {
  if ((shiftState & shift::Ctrl) && c != 'm' && c != 'M') {
    if (const auto control = ControlOf(c)) {
      const KeyStroke other = KeyOfControl(*control);
      if (other.code != KeyOfChar(c).code) {
        return {other.code, other.shift | (shiftState & shift::Alt)};
      }
    }
  }
  // Shift alone is part of the character: the key is the one that types it.
  if (shiftState == shift::Shift && c >= 32 && c != 127) return KeyOfChar(c);
  KeyStroke k;
  switch (c) {
    case 8:
    case 127:
      k = {key::Back, 0};
      break;
    case 9:
      k = {key::Tab, 0};
      break;
    case 13:
      k = {key::Enter, 0};
      if (csiU && (shiftState & shift::Ctrl)) k = {'M', 0};
      break;
    case kEsc:
      k = {key::Esc, 0};
      break;
    default:
      k = KeyOfChar(c);
  }
  k.shift |= shiftState;
  return k;
}

// The xterm sequences "CSI n ~" by their number, and "CSI 1 ; m X" and
// "SS3 X" by their final byte.
struct NumberedKey {
  int number, code;
};
constexpr std::array kTildeKeys{
    NumberedKey{1, key::Home}, NumberedKey{7, key::Home},   NumberedKey{4, key::End},
    NumberedKey{8, key::End},  NumberedKey{2, key::Insert}, NumberedKey{3, key::Delete},
    NumberedKey{5, key::PgUp}, NumberedKey{6, key::PgDn},   NumberedKey{11, key::F1},
    NumberedKey{12, key::F2},  NumberedKey{13, key::F3},    NumberedKey{14, key::F4},
    NumberedKey{15, key::F5},  NumberedKey{17, key::F6},    NumberedKey{18, key::F7},
    NumberedKey{19, key::F8},  NumberedKey{20, key::F9},    NumberedKey{21, key::F10},
    NumberedKey{23, key::F11}, NumberedKey{24, key::F12},
};
constexpr std::string_view kFinals = "ABCDHFPQRS";
constexpr std::array kFinalCodes{key::Up,  key::Down, key::Right, key::Left, key::Home,
                                 key::End, key::F1,   key::F2,    key::F3,   key::F4};
static_assert(kFinals.size() == kFinalCodes.size());

int KeyOfFinal(char32_t final) {
  if (final >= 128) return 0;
  const auto i = kFinals.find(static_cast<char>(final));
  return i == std::string_view::npos ? 0 : kFinalCodes[i];
}

// An SGR mouse report "CSI < b ; x ; y M" (press, move) or "... m" (release):
// b holds the button in its low bits, then Shift 4, Alt 8, Ctrl 16, a move 32
// and the wheel 64.
std::optional<Event> MouseOfSgr(const std::vector<int>& params, char32_t final, long long timeMs) {
  if ((final != 'M' && final != 'm') || params.size() != 3) return std::nullopt;
  const int b = params[0];
  Event e;
  e.row = params[2] - 1;
  e.col = params[1] - 1;
  e.shift =
      ((b & 4) ? shift::Shift : 0) | ((b & 8) ? shift::Alt : 0) | ((b & 16) ? shift::Ctrl : 0);
  e.timeMs = timeMs;
  static constexpr int kButtons[] = {1, 4, 2, 0};  // left, middle, right, none
  e.button = kButtons[b & 3];
  if (b & 64) {
    if (final == 'm' || (b & 3) > 1) return std::nullopt;  // wheel releases, sideways wheels
    e.type = (b & 1) ? Event::Type::WheelDown : Event::Type::WheelUp;
    e.button = 0;
  } else if (final == 'm') {
    e.type = Event::Type::MouseUp;
  } else if (b & 32) {
    e.type = Event::Type::MouseMove;
  } else if (e.button != 0) {
    e.type = Event::Type::MouseDown;
  } else {
    return std::nullopt;
  }
  return e;
}

}  // namespace

std::optional<KeyStroke> KeyOfName(std::string_view name) {
  for (const auto& k : kCursesKeys) {
    if (k.name == name) return k.key;
  }
  // Function keys: F13-F24 are Shift+F1-F12, then Ctrl, Ctrl+Shift, Alt and
  // Alt+Shift, as xterm numbers them.
  if (name.starts_with("KEY_F(") && name.ends_with(")")) {
    const auto n = Number(name.substr(6, name.size() - 7));
    if (!n || *n < 1 || *n > 72) return std::nullopt;
    static constexpr int kShifts[] = {0,           shift::Shift,
                                      shift::Ctrl, shift::Ctrl | shift::Shift,
                                      shift::Alt,  shift::Alt | shift::Shift};
    return KeyStroke{key::F1 + (*n - 1) % 12, kShifts[(*n - 1) / 12]};
  }
  if (name.size() < 3 || name[0] != 'k') return std::nullopt;
  std::string_view base = name.substr(1);
  int modifier = 2;  // without a digit the name means the shifted key
  if (const char last = base.back(); last >= '2' && last <= '8') {
    modifier = last - '0';
    base.remove_suffix(1);
  }
  for (const auto& k : kModifiedKeys) {
    if (k.name == base) return KeyStroke{k.key.code, ShiftOfModifier(modifier)};
  }
  return std::nullopt;
}

KeyStroke KeyOfChar(char32_t c) {
  if (c >= 'a' && c <= 'z') return {static_cast<int>(c - 'a' + 'A'), 0};
  if (c >= 'A' && c <= 'Z') return {static_cast<int>(c), shift::Shift};
  if ((c >= '0' && c <= '9') || c == ' ') return {static_cast<int>(c), 0};
  if (c > 127) return {0, 0};
  const auto ascii = static_cast<char>(c);
  if (const auto digit = kShiftedDigits.find(ascii); digit != std::string_view::npos) {
    return {static_cast<int>('0' + digit), shift::Shift};
  }
  for (const auto& k : kOemKeys) {
    if (k.plain == ascii) return {k.code, 0};
    if (k.shifted == ascii) return {k.code, shift::Shift};
  }
  return {0, 0};
}

int ShiftOfModifier(int modifier) {
  const int bits = modifier - 1;
  if (bits <= 0) return 0;
  return ((bits & 1) ? shift::Shift : 0) | ((bits & 2) ? shift::Alt : 0) |
         ((bits & 4) ? shift::Ctrl : 0);
}

InputDecoder::Waiting InputDecoder::waiting() const {
  switch (state_) {
    case State::Ground:
      return Waiting::Nothing;
    case State::Escape:
      return Waiting::Escape;
    case State::Csi:
    case State::Ss3:
      return Waiting::Sequence;
    default:
      return Waiting::Paste;
  }
}

void InputDecoder::Emit(KeyStroke k, char32_t ch, long long timeMs, std::vector<Event>& out) const {
  if (k.code == 0 && ch == 0) return;
  Event e;
  e.type = Event::Type::Key;
  e.code = k.code;
  e.shift = k.shift;
  // A key held with Ctrl or Alt types nothing; the window system sees its code.
  e.ch = (k.shift & (shift::Ctrl | shift::Alt)) ? 0 : ch;
  e.timeMs = timeMs;
  out.push_back(std::move(e));
}

void InputDecoder::Ground(const Token& token, int extraShift, long long timeMs,
                          std::vector<Event>& out) {
  if (token.kind == Token::Kind::Key) {
    if (auto k = KeyOfName(token.name)) {
      k->shift |= extraShift;
      Emit(*k, CharOfKey(k->code), timeMs, out);
    }
    return;
  }
  const char32_t c = token.ch;
  if (c == kEsc) {  // Escape state takes a second Esc itself, so this is never Alt+Esc
    state_ = State::Escape;
    return;
  }
  if (c < 32 || c == 127) {
    KeyStroke k = KeyOfControl(c);
    k.shift |= extraShift;
    Emit(k, CharOfKey(k.code), timeMs, out);
    return;
  }
  if (c >= 0x80 && c < 0xA0) return;  // C1 controls type nothing
  KeyStroke k = KeyOfChar(c);
  k.shift |= extraShift;
  Emit(k, c, timeMs, out);
}

void InputDecoder::Feed(const Token& token, long long timeMs, std::vector<Event>& out) {
  const bool isChar = token.kind == Token::Kind::Char;
  const char32_t c = isChar ? token.ch : 0;
  switch (state_) {
    case State::Ground:
      Ground(token, 0, timeMs, out);
      return;

    case State::Escape:
      if (isChar && c == '[') {
        state_ = State::Csi;
        sequence_.clear();
      } else if (isChar && c == 'O') {
        state_ = State::Ss3;
      } else if (isChar && c == kEsc) {
        Emit({key::Esc, 0}, kEsc, timeMs, out);  // the first of two Esc presses
      } else {
        state_ = State::Ground;
        Ground(token, shift::Alt, timeMs, out);
      }
      return;

    case State::Csi:
    case State::PasteCsi:
      if (isChar && c >= 0x20 && c <= 0x3F && sequence_.size() < 64) {
        sequence_.push_back(static_cast<char>(c));
        return;
      }
      if (isChar && c >= 0x40 && c <= 0x7E) {
        if (state_ == State::PasteCsi) {
          if (sequence_ == "201" && c == '~') {
            EmitPaste(timeMs, out);
            state_ = State::Ground;
          } else {
            state_ = State::Paste;  // a sequence inside the pasted text is dropped
          }
          return;
        }
        state_ = State::Ground;
        FinishCsi(c, timeMs, out);
        return;
      }
      // Not part of a sequence: the broken sequence is dropped, this unit kept.
      state_ = state_ == State::PasteCsi ? State::Paste : State::Ground;
      Feed(token, timeMs, out);
      return;

    case State::Ss3: {
      state_ = State::Ground;
      if (!isChar) {
        Feed(token, timeMs, out);
        return;
      }
      if (c < 128) {
        if (const int code = c == 'M' ? key::Enter : KeyOfFinal(c)) {
          Emit({code, 0}, CharOfKey(code), timeMs, out);
        } else if (c >= 'j' && c <= 'y') {
          // The numeric keypad in application mode types its character.
          static constexpr std::string_view kKeypad = "*+,-./0123456789";
          Ground(Token::Char(static_cast<char32_t>(kKeypad[c - 'j'])), 0, timeMs, out);
        }
      }
      return;
    }

    case State::Paste:
      if (isChar && c == kEsc) {
        state_ = State::PasteEscape;
      } else if (isChar) {
        if (c >= 32 || c == '\t' || c == '\r' || c == '\n') paste_.push_back(c);
      } else if (token.name == "KEY_ENTER") {
        paste_.push_back(U'\r');
      }
      return;

    case State::PasteEscape:
      if (isChar && c == '[') {
        state_ = State::PasteCsi;
        sequence_.clear();
      } else {
        state_ = State::Paste;
        Feed(token, timeMs, out);
      }
      return;
  }
}

void InputDecoder::Pause(long long timeMs, std::vector<Event>& out) {
  const State was = std::exchange(state_, State::Ground);
  switch (was) {
    case State::Ground:
      return;
    case State::Escape:
      Emit({key::Esc, 0}, kEsc, timeMs, out);
      return;
    case State::Csi:
      if (sequence_.empty()) Ground(Token::Char('['), shift::Alt, timeMs, out);
      return;
    case State::Ss3:
      Ground(Token::Char('O'), shift::Alt, timeMs, out);
      return;
    default:
      EmitPaste(timeMs, out);
      return;
  }
}

// Delivers the pasted text, when there is any, with its line ends made CR LF
// as the program's texts have them.
void InputDecoder::EmitPaste(long long timeMs, std::vector<Event>& out) {
  std::u32string lines;
  for (std::size_t i = 0; i < paste_.size(); ++i) {
    const char32_t c = paste_[i];
    if (c == U'\r' || c == U'\n') {
      lines += U"\r\n";
      if (c == U'\r' && i + 1 < paste_.size() && paste_[i + 1] == U'\n') ++i;
    } else {
      lines.push_back(c);
    }
  }
  paste_.clear();
  if (lines.empty()) return;
  Event e;
  e.type = Event::Type::Paste;
  e.text = text::Encode(lines);
  e.timeMs = timeMs;
  out.push_back(std::move(e));
}

void InputDecoder::EmitCodePoint(char32_t c, int shiftState, bool csiU, long long timeMs,
                                 std::vector<Event>& out) const {
  const KeyStroke k = KeyOfCodePoint(c, shiftState, csiU);
  // The character goes with its own key, not with the key Ctrl made of it.
  const bool typed = c >= 32 && c != 127 && KeyOfChar(c).code == k.code;
  Emit(k, typed ? c : CharOfKey(k.code), timeMs, out);
}

void InputDecoder::FinishCsi(char32_t final, long long timeMs, std::vector<Event>& out) {
  std::string_view body = sequence_;
  char prefix = 0;
  if (!body.empty() && body[0] >= '<' && body[0] <= '?') {
    prefix = body[0];
    body.remove_prefix(1);
  }
  if (body.find_first_of(" !\"#$%&'()*+,-./") != std::string_view::npos) return;
  const auto params = Parameters(body);
  if (!params) return;
  const auto param = [&](std::size_t i, int fallback) {
    return i < params->size() && (*params)[i] != 0 ? (*params)[i] : fallback;
  };
  if (prefix == '<') {
    if (auto e = MouseOfSgr(*params, final, timeMs)) out.push_back(std::move(*e));
    return;
  }
  if (prefix != 0) return;  // replies to queries and other private sequences

  const int shiftState = ShiftOfModifier(param(1, 1));
  int code = 0;
  if (final == '~') {
    const int number = param(0, 0);
    if (number == 200) {
      state_ = State::Paste;
      paste_.clear();
      return;
    }
    if (number == 27) {  // modifyOtherKeys: 27 ; modifier ; character
      EmitCodePoint(static_cast<char32_t>(param(2, 0)), shiftState, false, timeMs, out);
      return;
    }
    for (const auto& k : kTildeKeys) {
      if (k.number == number) code = k.code;
    }
  } else if (final == 'u') {  // CSI u: character ; modifier
    EmitCodePoint(static_cast<char32_t>(param(0, 0)), shiftState, true, timeMs, out);
    return;
  } else if (final == 'Z') {
    Emit({key::Tab, shift::Shift | shiftState}, U'\t', timeMs, out);
    return;
  } else {
    code = KeyOfFinal(final);
  }
  // Focus reports and the other sequences the program has no use for end here.
  if (code != 0) Emit({code, shiftState}, CharOfKey(code), timeMs, out);
}

bool MouseFilter::Map(Event& event, int rowOffset, int colOffset) {
  using T = Event::Type;
  const T type = event.type;
  if (type != T::MouseDown && type != T::MouseUp && type != T::MouseMove && type != T::WheelUp &&
      type != T::WheelDown) {
    return true;
  }
  const int row = event.row - rowOffset;
  const int col = event.col - colOffset;
  const bool inside = row >= 0 && row < kScreenRows && col >= 0 && col < kScreenCols;
  const auto lowestHeld = [this] { return held_ & -held_; };
  switch (type) {
    case T::MouseDown:
      if (!inside) return false;
      held_ |= event.button;
      break;
    case T::WheelUp:
    case T::WheelDown:
      if (!inside) return false;
      break;
    case T::MouseMove:
      if (held_ == 0) return false;
      if ((held_ & event.button) == 0) event.button = lowestHeld();
      break;
    default:  // MouseUp
      if (held_ == 0) return false;
      if ((held_ & event.button) == 0) {
        if (event.button != 0) return false;  // a button whose press was dropped
        event.button = lowestHeld();          // a release that does not say which
      }
      held_ &= ~event.button;
      break;
  }
  event.row = std::clamp(row, 0, kScreenRows - 1);
  event.col = std::clamp(col, 0, kScreenCols - 1);
  return true;
}

}  // namespace ui::term

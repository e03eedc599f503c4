// The terminal driver over ncursesw: takes over the terminal, draws the
// window system's screen cell by cell where it changed, and reads keys, mouse
// reports, pastes and resizes. Decoding lives in terminal_input.cpp, layout
// and colours in terminal_output.cpp, the restore on every way out in
// terminal_restore.cpp.
#include "platform/terminal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include <langinfo.h>
#include <ncurses.h>
#include <unistd.h>

#include "platform/forms.h"
#include "platform/terminal_input.h"
#include "platform/terminal_output.h"
#include "platform/terminal_restore.h"

namespace ui {
namespace {

using term::Layout;

// Modes turned on beyond what curses does itself: button-event mouse
// tracking (drags) in SGR form, and bracketed paste.
constexpr const char* kMouseOn = "\033[?1000h\033[?1002h\033[?1006h";
constexpr const char* kMouseOff = "\033[?1006l\033[?1002l\033[?1000l";
constexpr const char* kPasteOn = "\033[?2004h";
constexpr const char* kPasteOff = "\033[?2004l";
// Alt+key as Esc and the key: xterm otherwise sets the eighth bit, and Alt+R
// would arrive as a character of its own. A private mode, which terminals
// that do not know it ignore.
constexpr const char* kMetaOn = "\033[?1036h";
constexpr const char* kMetaOff = "\033[?1036l";
// GNU screen keeps the mode to itself; a device control string goes on to
// the terminal screen runs in.
constexpr const char* kScreenMetaOn = "\033P\033[?1036h\033\\";
constexpr const char* kScreenMetaOff = "\033P\033[?1036l\033\\";
// xterm's modifyOtherKeys at level 2, the level that tells Ctrl+M from Enter;
// the reset gives the terminal back its own setting.
constexpr const char* kOtherKeysOn = "\033[>4;2m";
constexpr const char* kOtherKeysOff = "\033[>4m";

// How long the rest of an escape sequence, or of a bracketed paste, may take
// to arrive once it has begun.
constexpr int kSequenceWaitMs = 50;
constexpr int kPasteWaitMs = 1000;
constexpr int kEscapeDelayMs = 25;

// Key codes of our own for the xterm sequences the terminfo entry lacks.
constexpr int kFirstOwnKey = 0x4000;

bool driverOpen = false;  // one terminal driver at a time

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

bool StartsWith(const char* s, const char* prefix) {
  return s != nullptr && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// Terminals known to take xterm's modifyOtherKeys request; others might show
// it as attributes.
bool TakesOtherKeys() {
  const char* name = std::getenv("TERM");
  return StartsWith(name, "xterm") || StartsWith(name, "tmux") || std::getenv("TMUX") != nullptr;
}

// The program runs inside GNU screen (tmux, which may also call itself
// "screen", sets TMUX instead of STY).
bool InsideScreen() {
  return StartsWith(std::getenv("TERM"), "screen") && std::getenv("STY") != nullptr;
}

// The curses symbol of each term::Acs, in the order the enum names them.
const cchar_t* WideSymbol(term::Acs acs) {
  const cchar_t* const symbols[] = {
      nullptr,       WACS_HLINE,   WACS_VLINE,   WACS_ULCORNER, WACS_URCORNER, WACS_LLCORNER,
      WACS_LRCORNER, WACS_LTEE,    WACS_RTEE,    WACS_TTEE,     WACS_BTEE,     WACS_PLUS,
      WACS_CKBOARD,  WACS_BLOCK,   WACS_UARROW,  WACS_DARROW,   WACS_LARROW,   WACS_RARROW,
      WACS_BULLET,   WACS_DIAMOND, WACS_DEGREE,  WACS_PLMINUS,  WACS_LEQUAL,   WACS_GEQUAL,
      WACS_NEQUAL,   WACS_PI,      WACS_STERLING};
  static_assert(std::size(symbols) == static_cast<std::size_t>(term::Acs::Sterling) + 1);
  return symbols[static_cast<std::size_t>(acs)];
}

class TerminalDriver final : public Driver {
 public:
  bool Open(std::string& error);
  ~TerminalDriver() override;

  Event Next(const WaitState& state, bool wait) override;
  void Flush(const Screen& screen, const Caret& caret) override;
  void Bell() override { beep(); }
  void SetBusy(bool busy) override;

 private:
  void DefineXtermKeys();
  void Repaint();
  void DrawCell(int row, int col, const Cell& cell);
  void PlaceCaret();
  int PairOf(int fore, int back);
  void ReadMouse(long long now, std::vector<Event>& events);
  void Deliver(std::vector<Event>& events);
  std::string NameOf(wint_t code) const;

  SCREEN* screen_ = nullptr;
  bool utf8_ = false;
  int colors_ = 0;
  std::string modesOff_;  // ends the modes Open turned on
  Layout layout_;
  Screen wanted_{};
  bool shownValid_ = false;  // shown_ is what the terminal has
  Screen shown_{};
  Caret caret_;
  bool busy_ = false;
  bool ended_ = false;
  int failedReads_ = 0;
  std::array<int, 256> pairs_{};
  term::InputDecoder decoder_;
  term::MouseFilter mouse_;
  std::deque<Event> queue_;
  std::map<int, std::string> ownKeys_;
};

bool TerminalDriver::Open(std::string& error) {
  if (!HaveTerminal()) {
    error =
        "Fixwell runs in a terminal: standard input and output must be one, and TERM must name it.";
    return false;
  }
  std::setlocale(LC_ALL, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  term::Prepare(STDIN_FILENO);
  std::fflush(stdout);
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    error = std::string("The terminal type \"") + std::getenv("TERM") + "\" cannot be used.";
    return false;
  }
  set_term(screen_);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  if (has_colors() && start_color() == OK) {
    use_default_colors();
    colors_ = COLORS;
  }
  curs_set(0);
  DefineXtermKeys();
  // GNU screen holds a lone Esc back while mouse reports are on, until the
  // next key comes and makes it Alt+that key; there the mouse stays off.
  const bool screen = InsideScreen();
  if (!screen) {
    mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
    mouseinterval(0);
  }
  refresh();  // curses' own start-up output goes first

  const bool otherKeys = !screen && TakesOtherKeys();  // screen does not pass it on
  std::string pasteOn = Capability("BE"), pasteOff = Capability("BD");
  if (pasteOn.empty() || pasteOff.empty()) pasteOn = kPasteOn, pasteOff = kPasteOff;
  // Each mode is ended in the reverse order of its start.
  std::string on = pasteOn + kMetaOn;
  modesOff_ = kMetaOff + pasteOff;
  if (screen) {
    on += kScreenMetaOn;
    modesOff_ = kScreenMetaOff + modesOff_;
  } else {
    on = kMouseOn + on;
    modesOff_ += kMouseOff;
  }
  if (otherKeys) {
    on += kOtherKeysOn;
    modesOff_ = kOtherKeysOff + modesOff_;
  }
  std::fputs(on.c_str(), stdout);
  std::fflush(stdout);
  term::Arm(STDOUT_FILENO,
            modesOff_ + Capability("sgr0") + Capability("cnorm") + Capability("rmkx") +
                Capability("rmcup"),
            Capability("smcup") + Capability("smkx") + on + Capability("civis"));
  Repaint();
  return true;
}

TerminalDriver::~TerminalDriver() {
  if (screen_ == nullptr) return;
  std::fputs(modesOff_.c_str(), stdout);
  std::fflush(stdout);
  curs_set(1);
  endwin();
  term::Disarm();
  delscreen(screen_);
  driverOpen = false;
}

// The xterm sequences of the navigation keys, plain and modified, for a
// terminfo entry that lacks them (a wrong TERM); curses then reports them as
// keys of our own, named as terminfo would name them.
void TerminalDriver::DefineXtermKeys() {
  std::vector<std::pair<std::string, std::string>> keys = {
      {"\033[1~", "KEY_HOME"},  {"\033[4~", "KEY_END"},  {"\033OH", "KEY_HOME"},
      {"\033OF", "KEY_END"},    {"\033[H", "KEY_HOME"},  {"\033[F", "KEY_END"},
      {"\033[2~", "KEY_IC"},    {"\033[3~", "KEY_DC"},   {"\033[5~", "KEY_PPAGE"},
      {"\033[6~", "KEY_NPAGE"}, {"\033[Z", "KEY_BTAB"},  {"\033[A", "KEY_UP"},
      {"\033[B", "KEY_DOWN"},   {"\033[C", "KEY_RIGHT"}, {"\033[D", "KEY_LEFT"},
      {"\033OA", "KEY_UP"},     {"\033OB", "KEY_DOWN"},  {"\033OC", "KEY_RIGHT"},
      {"\033OD", "KEY_LEFT"},
  };
  static constexpr std::pair<char, const char*> kFinals[] = {
      {'A', "UP"}, {'B', "DN"}, {'C', "RIT"}, {'D', "LFT"}, {'H', "HOM"}, {'F', "END"}};
  static constexpr std::pair<char, const char*> kTildes[] = {
      {'5', "PRV"}, {'6', "NXT"}, {'3', "DC"}, {'2', "IC"}};
  for (char m = '2'; m <= '8'; ++m) {
    for (const auto& [final, name] : kFinals) {
      keys.push_back({std::string("\033[1;") + m + final, std::string("k") + name + m});
    }
    for (const auto& [number, name] : kTildes) {
      keys.push_back({std::string("\033[") + number + ';' + m + '~', std::string("k") + name + m});
    }
  }
  int code = kFirstOwnKey;
  for (const auto& [sequence, name] : keys) {
    if (key_defined(sequence.c_str()) != 0) continue;  // known, or a prefix of a known key
    if (define_key(sequence.c_str(), code) == OK) ownKeys_[code++] = name;
  }
}

std::string TerminalDriver::NameOf(wint_t code) const {
  if (const auto own = ownKeys_.find(static_cast<int>(code)); own != ownKeys_.end()) {
    return own->second;
  }
  const char* name = keyname(static_cast<int>(code));
  return name != nullptr ? name : "";
}

Event TerminalDriver::Next(const WaitState&, bool wait) {
  std::vector<Event> events;
  for (;;) {
    if (term::HungUp()) ended_ = true;
    if (ended_) {
      Event quit;
      quit.type = Event::Type::Quit;
      return quit;
    }
    if (term::TakeRedraw()) Repaint();
    if (!queue_.empty()) {
      Event e = std::move(queue_.front());
      queue_.pop_front();
      return e;
    }
    int timeoutMs = wait ? -1 : 0;
    switch (decoder_.waiting()) {
      case term::InputDecoder::Waiting::Nothing:
        break;
      case term::InputDecoder::Waiting::Escape:
        timeoutMs = 0;
        break;
      case term::InputDecoder::Waiting::Sequence:
        timeoutMs = kSequenceWaitMs;
        break;
      case term::InputDecoder::Waiting::Paste:
        timeoutMs = kPasteWaitMs;
        break;
    }
    timeout(timeoutMs);
    wint_t code = 0;
    errno = 0;
    const int got = get_wch(&code);
    const long long now = NowMs();
    if (got == ERR) {
      if (decoder_.waiting() != term::InputDecoder::Waiting::Nothing) {
        decoder_.Pause(now, events);
      } else if (timeoutMs == 0) {
        return Event{};
      } else if (errno != EINTR && ++failedReads_ >= 2) {
        ended_ = true;  // the terminal gave end of input twice over
      }
    } else {
      failedReads_ = 0;
      if (got == KEY_CODE_YES && (code == KEY_RESIZE || code == KEY_MOUSE)) {
        decoder_.Pause(now, events);
        if (code == KEY_MOUSE) {
          ReadMouse(now, events);
        } else {
          Repaint();
          if (layout_.fits) {
            Event resize;
            resize.type = Event::Type::Resize;
            resize.timeMs = now;
            events.push_back(resize);
          }
        }
      } else if (got == KEY_CODE_YES) {
        decoder_.Feed(term::Token::Key(NameOf(code)), now, events);
      } else {
        decoder_.Feed(term::Token::Char(static_cast<char32_t>(code)), now, events);
      }
    }
    Deliver(events);
  }
}

// Queues decoded events for the window system: mouse cells become screen
// cells, and while the terminal is too small only resizes get through.
void TerminalDriver::Deliver(std::vector<Event>& events) {
  for (Event& e : events) {
    if (e.type == Event::Type::Resize) {
      if (layout_.fits) queue_.push_back(std::move(e));
    } else if (layout_.fits && mouse_.Map(e, layout_.rowOffset, layout_.colOffset)) {
      queue_.push_back(std::move(e));
    }
  }
  events.clear();
}

// Mouse reports that curses decoded itself (terminals whose terminfo entry
// names the SGR format); with the terminfo of tmux and screen they arrive as
// SGR sequences instead and the decoder reads them.
void TerminalDriver::ReadMouse(long long now, std::vector<Event>& events) {
  MEVENT m{};
  if (getmouse(&m) != OK) return;
  const int shiftState = ((m.bstate & BUTTON_SHIFT) ? shift::Shift : 0) |
                         ((m.bstate & BUTTON_CTRL) ? shift::Ctrl : 0) |
                         ((m.bstate & BUTTON_ALT) ? shift::Alt : 0);
  const auto add = [&](Event::Type type, int button) {
    Event e;
    e.type = type;
    e.button = button;
    e.row = m.y;
    e.col = m.x;
    e.shift = shiftState;
    e.timeMs = now;
    events.push_back(e);
  };
  struct Button {
    mmask_t pressed, released, clicked;
    int button;
  };
  static constexpr Button kButtons[] = {
      {BUTTON1_PRESSED, BUTTON1_RELEASED, BUTTON1_CLICKED, 1},
      {BUTTON2_PRESSED, BUTTON2_RELEASED, BUTTON2_CLICKED, 4},
      {BUTTON3_PRESSED, BUTTON3_RELEASED, BUTTON3_CLICKED, 2},
  };
  for (const Button& b : kButtons) {
    if (m.bstate & (b.pressed | b.clicked)) add(Event::Type::MouseDown, b.button);
    if (m.bstate & (b.released | b.clicked)) add(Event::Type::MouseUp, b.button);
  }
  if (m.bstate & BUTTON4_PRESSED) add(Event::Type::WheelUp, 0);
  if (m.bstate & BUTTON5_PRESSED) add(Event::Type::WheelDown, 0);
  if (m.bstate & REPORT_MOUSE_POSITION) add(Event::Type::MouseMove, 0);
}

int TerminalDriver::PairOf(int fore, int back) {
  if (colors_ < 8) return 0;
  int& pair = pairs_[static_cast<std::size_t>((fore & 15) * 16 + (back & 15))];
  if (pair == 0) {
    pair = alloc_pair(fore, back);
    if (pair < 0) pair = 0;
  }
  return pair;
}

void TerminalDriver::DrawCell(int row, int col, const Cell& cell) {
  const term::Style style = term::StyleOf(cell, colors_);
  const term::CellGlyphs drawn =
      term::GlyphsOf(cell, col > 0 ? &wanted_[row][col - 1] : nullptr, utf8_, term::LocaleWidth);
  if (drawn.skip) return;
  const term::Glyph& glyph = drawn.glyph;
  attr_t attrs = (style.bold ? A_BOLD : 0) | (style.reverse ? A_REVERSE : 0) |
                 (style.underline ? A_UNDERLINE : 0);
  int pair = PairOf(style.fore, style.back);
  wchar_t text[CCHARW_MAX + 1] = {};
  if (const cchar_t* symbol = WideSymbol(glyph.acs)) {
    attr_t symbolAttrs = 0;
    short symbolPair = 0;
    getcchar(symbol, text, &symbolAttrs, &symbolPair, nullptr);
    attrs |= symbolAttrs;
  } else {
    text[0] = static_cast<wchar_t>(glyph.ch);
    for (std::size_t i = 0; i < drawn.marks.size() && i + 1 < CCHARW_MAX; ++i) {
      text[i + 1] = static_cast<wchar_t>(drawn.marks[i]);
    }
  }
  cchar_t c{};
  setcchar(&c, text, attrs, static_cast<short>(pair), &pair);
  mvadd_wch(layout_.rowOffset + row, layout_.colOffset + col, &c);
}

void TerminalDriver::Flush(const Screen& screen, const Caret& caret) {
  wanted_ = screen;
  caret_ = caret;
  if (!layout_.fits) return;
  for (int r = 0; r < kScreenRows; ++r) {
    // A wide character's second cell follows its first.
    bool drew = false;
    for (int c = 0; c < kScreenCols; ++c) {
      const Cell& cell = wanted_[r][c];
      drew = !shownValid_ || shown_[r][c] != cell || (drew && cell.ch == kContinuation);
      if (drew) DrawCell(r, c, cell);
    }
  }
  shown_ = wanted_;
  shownValid_ = true;
  PlaceCaret();
  refresh();
}

// The cursor shows the caret; while the program is busy it is hidden, the
// terminal having no pointer to turn into an hourglass.
void TerminalDriver::PlaceCaret() {
  if (!layout_.fits) return;
  if (caret_.visible && !busy_) {
    move(layout_.rowOffset + std::clamp(caret_.row, 0, kScreenRows - 1),
         layout_.colOffset + std::clamp(caret_.col, 0, kScreenCols - 1));
    curs_set(1);
  } else {
    curs_set(0);
  }
}

void TerminalDriver::SetBusy(bool busy) {
  busy_ = busy;
  PlaceCaret();
  refresh();
}

// Draws everything again at the terminal's present size: after a resize, or
// when the process was continued and the terminal's contents are unknown.
void TerminalDriver::Repaint() {
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  layout_ = term::LayoutFor(rows, cols);
  clearok(curscr, TRUE);
  erase();
  // curses remembers the cursor's visibility; after a stop it must be sent again.
  curs_set(1);
  curs_set(0);
  shownValid_ = false;
  if (layout_.fits) {
    Flush(wanted_, caret_);
    return;
  }
  const auto lines = term::TooSmallNotice(rows, cols);
  for (int i = 0; i < rows && i < static_cast<int>(lines.size()); ++i) {
    mvaddnstr(i, 0, lines[static_cast<std::size_t>(i)].c_str(), cols);
  }
  refresh();
}

}  // namespace

std::unique_ptr<Driver> OpenTerminal(std::string& error) {
  if (driverOpen) {
    error = "The terminal is in use already.";
    return nullptr;
  }
  auto driver = std::make_unique<TerminalDriver>();
  if (!driver->Open(error)) return nullptr;
  driverOpen = true;
  return driver;
}

}  // namespace ui

// Key, paste and mouse decoding of the terminal driver, from what curses
// hands over to the window system's events.
#include "platform/terminal_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/text.h"

namespace ui::term {
namespace {

// Short names keep the tables below readable; they are combined with |, as in C | S.
constexpr int S = shift::Shift, C = shift::Ctrl, A = shift::Alt;

// The characters of a UTF-8 string as curses hands them over one by one.
std::vector<Token> Chars(std::string_view s) {
  std::vector<Token> tokens;
  // Decoding first gives one token per character, not per byte: "é" is two bytes in UTF-8 but a
  // single token.
  for (const char32_t c : text::Decode(s)) tokens.push_back(Token::Char(c));
  return tokens;
}

// Lets a table row mix typed characters with a named key, as "Alt+function key" does with Esc
// followed by KEY_DOWN.
std::vector<Token> operator+(std::vector<Token> a, const std::vector<Token>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Feeds the units and then lets the escape delay pass.
std::vector<Event> Decode(const std::vector<Token>& tokens) {
  // A new decoder for each call means that no half-read sequence carries over from one case to the
  // next. The two times differ on purpose: an event completed by a token carries 7, one that only
  // the pause released carries 9.
  InputDecoder decoder;
  std::vector<Event> events;
  for (const Token& t : tokens) decoder.Feed(t, 7, events);
  decoder.Pause(9, events);
  return events;
}

// The part of a key event that the tables compare; the time is left out, as it depends on whether
// a token or the pause completed the key.
struct Keyed {
  int code, shift;
  char32_t ch;
  bool operator==(const Keyed&) const = default;
};

// GoogleTest prints a failed comparison through this operator. The character is written as a
// number because many of the expected ones, such as 13 or 27, can't be printed.
std::ostream& operator<<(std::ostream& os, const Keyed& k) {
  return os << "{code " << k.code << ", shift " << k.shift << ", ch " << static_cast<int>(k.ch)
            << "}";
}

// Reduces events to keys. An event of another type fails the test but is still added, so the
// comparison that follows shows the whole result.
std::vector<Keyed> Keys(const std::vector<Event>& events) {
  std::vector<Keyed> keys;
  for (const Event& e : events) {
    EXPECT_EQ(e.type, Event::Type::Key);
    keys.push_back({e.code, e.shift, e.ch});
  }
  return keys;
}

struct KeyCase {
  const char* what;
  std::vector<Token> input;
  std::vector<Keyed> keys;
};

// The modifier in a sequence or a name such as kDN5 is 1 plus Shift 1, Alt 2 and Ctrl 4: 5 is
// Ctrl, and 6 is Ctrl with Shift. Function keys above 12 count in blocks of twelve: F16 is 12 + 4,
// Shift+F4, F28 is 24 + 4, Ctrl+F4, and F52 is 48 + 4, Alt+F4. With Ctrl or Alt held the expected
// character is 0, because such a key types nothing; Shift alone keeps it, so Shift+Tab still
// carries 9.
TEST(TerminalKeys, EachInputBecomesThePcKeyWithItsShiftStateAndCharacter) {
  const std::vector<KeyCase> cases = {
      // Typed characters, with the key of a US keyboard that types them.
      {"small letter", Chars("a"), {{'A', 0, U'a'}}},
      {"capital letter", Chars("A"), {{'A', S, U'A'}}},
      {"shifted digit", Chars("!"), {{'1', S, U'!'}}},
      {"OEM key", Chars("."), {{190, 0, U'.'}}},
      {"non-ASCII letter", Chars("é"), {{0, 0, U'é'}}},
      // Control characters: the editing keys, and Ctrl+letter otherwise.
      {"Enter", Chars("\r"), {{key::Enter, 0, 13}}},
      {"Tab", Chars("\t"), {{key::Tab, 0, 9}}},
      {"Backspace as DEL", Chars("\x7f"), {{key::Back, 0, 8}}},
      {"Backspace as BS", Chars("\b"), {{key::Back, 0, 8}}},
      {"Ctrl+C", Chars("\x03"), {{'C', C, 0}}},
      {"Ctrl+J, not Enter", Chars("\n"), {{'J', C, 0}}},
      {"Ctrl+Space", {Token::Char(0)}, {{key::Space, C, 0}}},
      // Esc on its own, and as the prefix of Alt.
      {"lone Esc", Chars("\x1b"), {{key::Esc, 0, 27}}},
      {"two Esc presses", Chars("\x1b\x1b"), {{key::Esc, 0, 27}, {key::Esc, 0, 27}}},
      {"Alt+letter", Chars("\x1bx"), {{'X', A, 0}}},
      {"Alt+Shift+letter", Chars("\x1bX"), {{'X', A | S, 0}}},
      {"Alt+Enter", Chars("\x1b\r"), {{key::Enter, A, 0}}},
      {"Alt+[ alone", Chars("\x1b["), {{219, A, 0}}},
      {"Alt+O alone", Chars("\x1bO"), {{'O', A | S, 0}}},
      {"Alt+function key",
       Chars("\x1b") + std::vector{Token::Key("KEY_DOWN")},
       {{key::Down, A, 0}}},
      // Function keys by their terminfo names.
      {"Down", {Token::Key("KEY_DOWN")}, {{key::Down, 0, 0}}},
      {"F4", {Token::Key("KEY_F(4)")}, {{key::F4, 0, 0}}},
      {"F10", {Token::Key("KEY_F(10)")}, {{key::F10, 0, 0}}},
      {"Shift+F4 as F16", {Token::Key("KEY_F(16)")}, {{key::F4, S, 0}}},
      {"Ctrl+F4 as F28", {Token::Key("KEY_F(28)")}, {{key::F4, C, 0}}},
      {"Alt+F4 as F52", {Token::Key("KEY_F(52)")}, {{key::F4, A, 0}}},
      {"Ctrl+Down", {Token::Key("kDN5")}, {{key::Down, C, 0}}},
      {"Ctrl+PgDn", {Token::Key("kNXT5")}, {{key::PgDn, C, 0}}},
      {"Ctrl+PgUp", {Token::Key("kPRV5")}, {{key::PgUp, C, 0}}},
      {"Alt+Up", {Token::Key("kUP3")}, {{key::Up, A, 0}}},
      {"Alt+Shift+Right", {Token::Key("kRIT4")}, {{key::Right, A | S, 0}}},
      {"Ctrl+Shift+Home", {Token::Key("kHOM6")}, {{key::Home, C | S, 0}}},
      {"Ctrl+Alt+Down", {Token::Key("kDN7")}, {{key::Down, C | A, 0}}},
      {"Shift+Up without a digit", {Token::Key("kUP")}, {{key::Up, S, 0}}},
      {"Shift+Down as scroll forward", {Token::Key("KEY_SF")}, {{key::Down, S, 0}}},
      {"Shift+Up as scroll reverse", {Token::Key("KEY_SR")}, {{key::Up, S, 0}}},
      {"Shift+Tab", {Token::Key("KEY_BTAB")}, {{key::Tab, S, 9}}},
      {"Backspace key", {Token::Key("KEY_BACKSPACE")}, {{key::Back, 0, 8}}},
      {"keys of no use", {Token::Key("KEY_PRINT"), Token::Key("kFOO5"), Token::Key("")}, {}},
      // Sequences curses did not recognise, parsed by the decoder.
      {"Ctrl+Down sequence", Chars("\x1b[1;5B"), {{key::Down, C, 0}}},
      {"Ctrl+PgDn sequence", Chars("\x1b[6;5~"), {{key::PgDn, C, 0}}},
      {"Delete sequence", Chars("\x1b[3~"), {{key::Delete, 0, 0}}},
      {"F4 sequence", Chars("\x1bOS"), {{key::F4, 0, 0}}},
      {"F10 sequence", Chars("\x1b[21~"), {{key::F10, 0, 0}}},
      {"Shift+F1 sequence", Chars("\x1b[1;2P"), {{key::F1, S, 0}}},
      {"Shift+Tab sequence", Chars("\x1b[Z"), {{key::Tab, S, 9}}},
      {"keypad digit", Chars("\x1bOq"), {{'1', 0, U'1'}}},
      // Keys reported with modifiers: xterm's modifyOtherKeys and CSI u.
      {"Ctrl+M by modifyOtherKeys", Chars("\x1b[27;5;109~"), {{'M', C, 0}}},
      {"Shift+Enter by modifyOtherKeys", Chars("\x1b[27;2;13~"), {{key::Enter, S, 13}}},
      {"Ctrl+Shift+M by modifyOtherKeys", Chars("\x1b[27;6;77~"), {{'M', C | S, 0}}},
      {"Ctrl+M as tmux reports it", Chars("\x1b[13;5u"), {{'M', C, 0}}},
      {"Shift+Tab as CSI u", Chars("\x1b[9;2u"), {{key::Tab, S, 9}}},
      {"Ctrl+Shift+A as CSI u", Chars("\x1b[65;6u"), {{'A', C | S, 0}}},
      {"Ctrl+1 as CSI u", Chars("\x1b[49;5u"), {{'1', C, 0}}},
      // What is not a key is dropped, and what follows it kept.
      {"device attributes reply", Chars("\x1b[?1;2cq"), {{'Q', 0, U'q'}}},
      {"focus report", Chars("\x1b[Iq"), {{'Q', 0, U'q'}}},
      {"sequence broken by a control character", Chars("\x1b[1\x03"), {{'C', C, 0}}},
      {"sequence broken by Esc", Chars("\x1b[1\x1bx"), {{'X', A, 0}}},
  };
  // The row's name is added to the message, since the loop runs all rows and would otherwise not
  // tell which one failed.
  for (const auto& c : cases) EXPECT_EQ(Keys(Decode(c.input)), c.keys) << c.what;
}

// The input with its control characters shown, for a failure's message.
std::string Visible(const std::string& s) {
  std::string out;
  for (const char ch : s) {
    // Where char is signed, the bytes of a UTF-8 character are negative and would pass the test
    // for being below 32; as unsigned they are 128 or more and are copied unchanged.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 32 || byte == 127) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      // The high four bits give the first digit and the low four the second: Esc is 27, 27 >> 4 is
      // 1 and 27 & 15 is 11, which gives \x1b.
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

// One key with the different inputs that stand for it. Each input is decoded on its own and must
// give the same keys, so a new reporting form is tested by adding a string to its row.
struct ModeCase {
  const char* what;
  std::vector<std::string> inputs;  // the plain form first, where a plain terminal has one
  std::vector<Keyed> keys;
};

// What a key sends changes with the modes the driver asks for: Alt as Esc and
// the key (xterm's metaSendsEscape), modifyOtherKeys level 2 ("CSI 27 ; m ;
// c ~") and the CSI u form ("CSI c ; m u"). Every form is the same key.
TEST(TerminalKeys, EveryReportingModeGivesTheKeyOfThePlainForm) {
  // Built by count because a string made from the literal "\0" would end before its first
  // character and be empty.
  const std::string nul(1, '\0');
  const std::vector<ModeCase> cases = {
      // Alt, alone and with Shift or Ctrl.
      {"Alt+R", {"\x1br", "\x1b[27;3;114~", "\x1b[114;3u"}, {{'R', A, 0}}},
      {"Alt+Shift+R", {"\x1bR", "\x1b[27;4;82~", "\x1b[82;4u"}, {{'R', A | S, 0}}},
      {"Ctrl+Alt+R", {"\x1b\x12", "\x1b[27;7;114~", "\x1b[114;7u"}, {{'R', C | A, 0}}},
      {"Alt+1",
       {"\x1b"
        "1",
        "\x1b[27;3;49~"},
       {{'1', A, 0}}},
      {"Alt+Shift+1", {"\x1b!", "\x1b[27;4;33~"}, {{'1', A | S, 0}}},
      {"Alt+period", {"\x1b.", "\x1b[27;3;46~"}, {{190, A, 0}}},
      {"Alt+Enter", {"\x1b\r", "\x1b[27;3;13~"}, {{key::Enter, A, 0}}},
      {"Alt+Backspace", {"\x1b\x7f", "\x1b[27;3;127~"}, {{key::Back, A, 0}}},
      {"Alt+Tab", {"\x1b\t", "\x1b[27;3;9~", "\x1b[27;7;105~"}, {{key::Tab, A, 0}}},
      // Ctrl with letters, digits and punctuation.
      {"Ctrl+A", {"\x01", "\x1b[27;5;97~", "\x1b[97;5u"}, {{'A', C, 0}}},
      {"Ctrl+Shift+A", {"\x1b[27;6;65~", "\x1b[65;6u"}, {{'A', C | S, 0}}},
      {"Ctrl+J", {"\n", "\x1b[27;5;106~"}, {{'J', C, 0}}},
      {"Ctrl+1", {"\x1b[27;5;49~", "\x1b[49;5u"}, {{'1', C, 0}}},
      {"Ctrl+period", {"\x1b[27;5;46~", "\x1b[46;5u"}, {{190, C, 0}}},
      {"Ctrl+backslash", {"\x1c", "\x1b[27;5;92~"}, {{220, C, 0}}},
      {"Ctrl+Shift+6", {"\x1e", "\x1b[27;6;94~", "\x1b[27;6;126~"}, {{'6', C | S, 0}}},
      // Ctrl+key that sends the control character of another key is that key.
      {"Tab by Ctrl+I",
       {"\t", "\x1b[27;5;105~", "\x1b[27;6;73~", "\x1b[105;5u"},
       {{key::Tab, 0, 9}}},
      {"Backspace by Ctrl+H, Ctrl+8, Ctrl+?",
       {"\b", "\x1b[27;5;104~", "\x1b[27;5;56~", "\x1b[27;6;63~"},
       {{key::Back, 0, 8}}},
      {"Esc by Ctrl+[, Ctrl+3, Ctrl+{",
       {"\x1b", "\x1b[27;5;91~", "\x1b[27;5;51~", "\x1b[27;6;123~", "\x1b[91;5u"},
       {{key::Esc, 0, 27}}},
      {"Ctrl+Space by Ctrl+2, Ctrl+@",
       {nul, "\x1b[27;5;32~", "\x1b[27;5;50~", "\x1b[27;6;64~"},
       {{key::Space, C, 0}}},
      {"Ctrl+Shift+minus by Ctrl+/", {"\x1f", "\x1b[27;5;47~", "\x1b[27;6;95~"}, {{189, C | S, 0}}},
      // Shift alone types the character, as the plain form does.
      {"Shift+letter", {"A", "\x1b[27;2;65~", "\x1b[65;2u"}, {{'A', S, U'A'}}},
      {"Shift+1", {"!", "\x1b[27;2;33~"}, {{'1', S, U'!'}}},
      {"Shift+Space", {" ", "\x1b[27;2;32~"}, {{key::Space, 0, U' '}}},
      {"Shift+non-ASCII letter", {"É", "\x1b[27;2;201~"}, {{0, 0, U'É'}}},
      {"Shift+Tab", {"\x1b[Z", "\x1b[27;2;9~", "\x1b[9;2u"}, {{key::Tab, S, 9}}},
      {"Shift+Enter", {"\x1b[27;2;13~", "\x1b[13;2u"}, {{key::Enter, S, 13}}},
      // Ctrl+M is told from Enter only where the terminal reports it.
      {"Enter", {"\r", "\x1bOM"}, {{key::Enter, 0, 13}}},
      {"Ctrl+M", {"\x1b[27;5;109~", "\x1b[109;5u", "\x1b[13;5u"}, {{'M', C, 0}}},
      // A character typed with the eighth bit is that character, never Alt.
      {"ò typed", {"ò"}, {{0, 0, U'ò'}}},
  };
  for (const auto& c : cases) {
    for (const auto& input : c.inputs) {
      // The input is shown as well as the name, because several inputs share one row.
      EXPECT_EQ(Keys(Decode(Chars(input))), c.keys) << c.what << " from " << Visible(input);
    }
  }
}

// Esc may be a key or the start of Alt or of a sequence, so the decoder holds it back until the
// next token or the pause decides. Here the pause comes first, and the x after it must be a plain
// x; fed directly after Esc it would be Alt+X.
TEST(TerminalKeys, EscWaitsForWhatFollowsOnlyUntilThePause) {
  InputDecoder decoder;
  std::vector<Event> events;
  decoder.Feed(Token::Char(27), 1, events);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(decoder.waiting(), InputDecoder::Waiting::Escape);
  decoder.Pause(30, events);
  decoder.Feed(Token::Char('x'), 31, events);
  EXPECT_EQ(Keys(events), (std::vector<Keyed>{{key::Esc, 0, 27}, {'X', 0, U'x'}}));
  // The Esc carries the time of the pause that released it, 30, not the 1 at which it was fed.
  EXPECT_EQ(events[0].timeMs, 30);
  EXPECT_EQ(decoder.waiting(), InputDecoder::Waiting::Nothing);
}

// The pastes are a list because one input can hold several, each with its own start and end marks.
struct PasteCase {
  const char* what;
  std::string input;
  std::vector<std::string> pastes;
};

// The paste runs from ESC [ 200 ~ to ESC [ 201 ~. A CR, an LF and a CR LF each become a single CR
// LF, so "a\nb\r\nc" has two line ends, not three. Tabs are kept while other control characters
// and whole sequences are dropped, so the "[A" of an arrow key does not end up in the text.
TEST(TerminalPaste, ABracketedPasteIsOneEventWithCrLfLineEnds) {
  const std::vector<PasteCase> cases = {
      {"CR line ends", "\x1b[200~hello\rworld\x1b[201~", {"hello\r\nworld"}},
      {"LF and CR LF line ends", "\x1b[200~a\nb\r\nc\x1b[201~", {"a\r\nb\r\nc"}},
      {"UTF-8 and tabs", "\x1b[200~é\t中\x1b[201~", {"é\t中"}},
      {"control and escape sequences dropped", "\x1b[200~a\x01\x1b[Ab\x1b[201~", {"ab"}},
      {"keys around it", "\x1b[200~x\x1b[201~\x1b[200~y\x1b[201~", {"x", "y"}},
      {"unfinished paste kept at the pause", "\x1b[200~abc", {"abc"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> pastes;
    // The unfinished paste arrives through the pause at the end of Decode: without its end mark no
    // token completes it.
    for (const Event& e : Decode(Chars(c.input))) {
      EXPECT_EQ(e.type, Event::Type::Paste) << c.what;
      pastes.push_back(e.text);
    }
    EXPECT_EQ(pastes, c.pastes) << c.what;
  }
}

// The same CR that is a line end inside a paste must be Enter after the end mark, which shows that
// the decoder has left paste mode.
TEST(TerminalPaste, KeysAfterAPasteAreKeysAgain) {
  const auto events = Decode(Chars("\x1b[200~ab\x1b[201~\r"));
  // An ASSERT, so that the test stops here when an event is lacking, before the indexing below
  // reads past the end.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].text, "ab");
  EXPECT_EQ(events[1].type, Event::Type::Key);
  EXPECT_EQ(events[1].code, key::Enter);
}

// The button is 1 for left, 2 for right, 4 for middle and 0 for the wheel, which differs from the
// numbers in the terminal's report.
struct MouseCase {
  const char* what;
  std::string input;
  Event::Type type;
  int button, shift, row, col;
};

// A report reads button ; column ; row, counted from 1, and ends in M for a press or m for a
// release: "<0;10;5M" is the left button at row 4, column 9. The button number also holds flags: 4
// for Shift, 8 for Alt, 16 for Ctrl, 32 for a move and 64 for the wheel, so 32 is a move with
// button 0, the left one, held.
TEST(TerminalMouse, SgrReportsBecomeMouseEventsAtZeroBasedCells) {
  using T = Event::Type;
  const std::vector<MouseCase> cases = {
      {"left press", "\x1b[<0;10;5M", T::MouseDown, 1, 0, 4, 9},
      {"left release", "\x1b[<0;10;5m", T::MouseUp, 1, 0, 4, 9},
      {"middle press", "\x1b[<1;1;1M", T::MouseDown, 4, 0, 0, 0},
      {"right press", "\x1b[<2;80;25M", T::MouseDown, 2, 0, 24, 79},
      {"drag with the left button", "\x1b[<32;11;5M", T::MouseMove, 1, 0, 4, 10},
      {"wheel up", "\x1b[<64;3;4M", T::WheelUp, 0, 0, 3, 2},
      {"wheel down", "\x1b[<65;3;4M", T::WheelDown, 0, 0, 3, 2},
      {"Shift+click", "\x1b[<4;3;4M", T::MouseDown, 1, S, 3, 2},
      {"Alt+click", "\x1b[<8;3;4M", T::MouseDown, 1, A, 3, 2},
      {"Ctrl+click", "\x1b[<16;3;4M", T::MouseDown, 1, C, 3, 2},
  };
  for (const auto& c : cases) {
    const auto events = Decode(Chars(c.input));
    ASSERT_EQ(events.size(), 1u) << c.what;
    const Event& e = events[0];
    EXPECT_EQ(e.type, c.type) << c.what;
    EXPECT_EQ(e.button, c.button) << c.what;
    EXPECT_EQ(e.shift, c.shift) << c.what;
    EXPECT_EQ(e.row, c.row) << c.what;
    EXPECT_EQ(e.col, c.col) << c.what;
    // The time is that of the tokens, not of the pause at 9: a report is complete with its last
    // character and must not wait.
    EXPECT_EQ(e.timeMs, 7) << c.what;
  }
  // The three reports are decoded in one run, so each must be consumed whole: a character left
  // over from one would come out as a key.
  EXPECT_TRUE(Decode(Chars("\x1b[<66;3;4M\x1b[<64;3;4m\x1b[<3;3;4M")).empty())
      << "sideways wheels, wheel releases and presses of no button";
}

// Makes an event as the decoder would hand it to the filter. Passing button 0 stands for a move or
// release that does not say which button it belongs to.
Event Mouse(Event::Type type, int row, int col, int button = 1) {
  Event e;
  e.type = type;
  e.row = row;
  e.col = col;
  e.button = button;
  return e;
}

// Runs events through a filter at the given offset; a dropped event is None.
std::vector<Event> Filter(std::vector<Event> events, int rowOffset, int colOffset) {
  // One filter serves the whole run, because what it does with a move or release depends on the
  // presses it has seen before.
  MouseFilter filter;
  for (Event& e : events) {
    // Map changes the event in place and returns false for one to be dropped. Putting an empty
    // event there, rather than erasing it, keeps each result at the index of its input.
    if (!filter.Map(e, rowOffset, colOffset)) e = Event{};
  }
  return events;
}

// The offset is subtracted from the cell: with the corner at row 2, column 10, the press at 12, 15
// lands on 10, 5 and the release on the corner itself becomes 0, 0.
TEST(TerminalMouse, CellsOfACentredScreenCountFromItsCorner) {
  using T = Event::Type;
  const auto out = Filter({Mouse(T::MouseDown, 12, 15), Mouse(T::MouseUp, 2, 10)}, 2, 10);
  EXPECT_EQ(out[0].type, T::MouseDown);
  EXPECT_EQ(out[0].row, 10);
  EXPECT_EQ(out[0].col, 5);
  EXPECT_EQ(out[1].type, T::MouseUp);
  EXPECT_EQ(out[1].row, 0);
  EXPECT_EQ(out[1].col, 0);
}

// Row 1 lies above the corner at row 2, so the press is dropped. The move and the release at 3, 12
// are inside the screen, yet they must go too, or a window would receive a release without its
// press. The wheel needs no press and is dropped for its own cell alone.
TEST(TerminalMouse, PressesOutsideTheScreenAreDroppedWithTheirRelease) {
  using T = Event::Type;
  const auto out = Filter({Mouse(T::MouseDown, 1, 5), Mouse(T::MouseMove, 3, 12),
                           Mouse(T::MouseUp, 3, 12), Mouse(T::WheelUp, 0, 0, 0)},
                          2, 10);
  for (const Event& e : out) EXPECT_EQ(e.type, T::None);
}

// A drag that began inside must always come to an end, so its moves and release are clamped
// instead of dropped: row 40 becomes the last row, column -3 becomes 0 and column 100 the last
// column. After the release nothing is held, and a further move without a button is dropped
// although its cell is inside.
TEST(TerminalMouse, ADragLeavingTheScreenIsHeldAtItsEdgeUntilTheRelease) {
  using T = Event::Type;
  const auto out = Filter({Mouse(T::MouseDown, 5, 5), Mouse(T::MouseMove, 40, -3, 0),
                           Mouse(T::MouseUp, 40, 100, 0), Mouse(T::MouseMove, 6, 6, 0)},
                          0, 0);
  EXPECT_EQ(out[1].type, T::MouseMove);
  EXPECT_EQ(out[1].row, kScreenRows - 1);
  EXPECT_EQ(out[1].col, 0);
  EXPECT_EQ(out[1].button, 1) << "a move that does not say its button drags the held one";
  EXPECT_EQ(out[2].type, T::MouseUp);
  EXPECT_EQ(out[2].col, kScreenCols - 1);
  EXPECT_EQ(out[2].button, 1);
  EXPECT_EQ(out[3].type, T::None) << "no button is held any more";
}

// The buttons are released in the reverse order of their presses, and each release must keep its
// own number while the other button stays held. The second release of button 1 has no press left
// to match and is dropped.
TEST(TerminalMouse, TwoButtonsHeldAreReleasedEachByItsOwn) {
  using T = Event::Type;
  const auto out =
      Filter({Mouse(T::MouseDown, 1, 1, 1), Mouse(T::MouseDown, 1, 1, 2),
              Mouse(T::MouseUp, 1, 1, 2), Mouse(T::MouseUp, 1, 1, 1), Mouse(T::MouseUp, 1, 1, 1)},
             0, 0);
  EXPECT_EQ(out[2].button, 2);
  EXPECT_EQ(out[3].button, 1);
  EXPECT_EQ(out[4].type, T::None);
}

}  // namespace
}  // namespace ui::term

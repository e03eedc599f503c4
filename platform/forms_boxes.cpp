// Message boxes and the input box: ordinary modal forms built for each call,
// centred on the screen and sized to their text. The script driver sees them
// through the wait state like any modal form. A masked input box keeps what
// is typed out of its field (MaskedInput).
#include <algorithm>

#include "platform/forms_system.h"
#include "platform/password.h"
#include "platform/text.h"

namespace ui {

BoxForm::BoxForm(std::string boxName, std::string boxTitle, bool isMessage)
    : Form(std::move(boxName), std::move(boxTitle), 0, 0, 5, 20, {}), message(isMessage) {}

const BoxForm* AsBox(const Form* form) {
  return dynamic_cast<const BoxForm*>(form);
}

namespace {

constexpr int kMaxTextWidth = 70;
constexpr int kMaxTextRows = kScreenRows - 6;

struct ButtonDesign {
  const char* caption;
  Answer answer;
};

std::vector<ButtonDesign> ButtonsOf(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok:
      return {{"&OK", Answer::Ok}};
    case Buttons::OkCancel:
      return {{"&OK", Answer::Ok}, {"&Cancel", Answer::Cancel}};
    case Buttons::YesNo:
      return {{"&Yes", Answer::Yes}, {"&No", Answer::No}};
    case Buttons::YesNoCancel:
      return {{"&Yes", Answer::Yes}, {"&No", Answer::No}, {"&Cancel", Answer::Cancel}};
    case Buttons::AbortRetryIgnore:
      return {{"&Abort", Answer::Abort}, {"&Retry", Answer::Retry}, {"&Ignore", Answer::Ignore}};
    case Buttons::RetryCancel:
      return {{"&Retry", Answer::Retry}, {"&Cancel", Answer::Cancel}};
  }
  return {{"&OK", Answer::Ok}};
}

// Esc answers Cancel, No or Abort where the box has it, else its only button.
Answer EscapeAnswer(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok:
      return Answer::Ok;
    case Buttons::YesNo:
      return Answer::No;
    case Buttons::AbortRetryIgnore:
      return Answer::Abort;
    default:
      return Answer::Cancel;
  }
}

// A caption that shows text as it is: "&" would mark an access letter.
std::string Literal(std::u32string_view chars) {
  std::string caption;
  for (char32_t c : chars) caption += c == U'&' ? std::string("&&") : text::Encode(c);
  return caption;
}

int CaptionWidth(const char* caption) {
  return static_cast<int>(ParseCaption(caption).text.size());
}

int ButtonsWidth(const std::vector<ButtonDesign>& designs) {
  int width = 0;
  for (const ButtonDesign& design : designs) width += CaptionWidth(design.caption) + 4 + 2;
  return width - 2;
}

void PlaceButtons(BoxForm& box, const std::vector<ButtonDesign>& designs, int row, int clientWidth,
                  int firstTab, Answer escape) {
  int col = (clientWidth - ButtonsWidth(designs)) / 2;
  int tab = firstTab;
  for (const ButtonDesign& design : designs) {
    const int width = CaptionWidth(design.caption) + 4;
    Control& button = box.Add({"cmdButton", Kind::Button, row, col, 1, width, tab++, design.caption,
                               static_cast<int>(box.buttons.size())});
    button.cancelButton = design.answer == escape;
    const Answer answer = design.answer;
    button.onClick = [&box, answer] {
      box.chosen = answer;
      WindowSystem::Get().Hide(box);
    };
    box.buttons.emplace_back(&button, answer);
    col += width + 2;
  }
}

// Puts a box of this size in the middle of the screen.
void Centre(Form& box, int height, int width) {
  box.height = std::min(height, kScreenRows);
  box.width = std::min(width, kScreenCols);
  const int row = (kScreenRows - box.height) / 2;
  box.top = box.height >= kScreenRows ? row : row - 1;  // desktop rows start under the menu bar
  box.left = (kScreenCols - box.width) / 2;
}

std::vector<std::u32string> Rows(std::string_view message, int width) {
  const std::u32string chars = text::Decode(message);
  std::vector<std::u32string> rows;
  for (const Line& line : WrapText(chars, width)) {
    rows.push_back(chars.substr(line.start, line.length));
    while (!rows.back().empty() && rows.back().back() == U' ') rows.back().pop_back();
  }
  return rows;
}

// The characters typed into a masked input box. Its field holds a stand-in
// for each, a private-use character naming the character's place here, so
// the copies the window system makes of the field's text as it edits and
// draws it (decoded rows, replaced and outgrown strings) tell nothing. The
// characters themselves live only here, in a buffer that grows by copy and
// wipe, and are wiped with the field's text when the box closes. Characters
// that reach the field otherwise (the initial text, a paste from the
// clipboard, which never holds a masked text) stay as they are.
class MaskedInput {
 public:
  explicit MaskedInput(Control& field) : field_(field) {
    password::Reserve(typed_, 256);
    field.onKeyPress = [this](int& keyAscii) { keyAscii = StandIn(keyAscii); };
  }
  MaskedInput(const MaskedInput&) = delete;
  MaskedInput& operator=(const MaskedInput&) = delete;
  ~MaskedInput() {
    field_.onKeyPress = nullptr;
    password::Wipe(typed_);
    password::Wipe(detail::Access::Text(field_));
  }

  // The field's text with each stand-in replaced by its character: on the
  // heap from the start and never regrown, so the caller's string is the one
  // copy (the caller wipes it).
  std::string Value() const {
    const std::u32string shown = text::Decode(field_.Text());
    std::string value;
    value.reserve(std::max<std::size_t>(4 * shown.size(), 32));
    for (char32_t c : shown) AppendUtf8(value, Real(c));
    return value;
  }

 private:
  static constexpr char32_t kFirstStandIn = 0x100000;  // the last plane, all private use
  static constexpr std::size_t kStandIns = 0xFFFE;

  int StandIn(int keyAscii) {
    if (keyAscii < 0x20 || keyAscii == 0x7F) return keyAscii;  // editing keys
    if (typed_.size() == kStandIns) {
      WindowSystem::Get().Beep();
      return 0;
    }
    if (typed_.size() == typed_.capacity()) password::Reserve(typed_, 2 * typed_.capacity());
    typed_.push_back(static_cast<char32_t>(keyAscii));
    return static_cast<int>(kFirstStandIn + typed_.size() - 1);
  }

  char32_t Real(char32_t shown) const {
    const std::size_t at = shown - kFirstStandIn;
    return shown >= kFirstStandIn && at < typed_.size() ? typed_[at] : shown;
  }

  // text::Encode would leave each character in a temporary of its own.
  static void AppendUtf8(std::string& out, char32_t c) {
    static constexpr char32_t kLead[] = {0x00, 0xC0, 0xE0, 0xF0};
    const int extra = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    out.push_back(static_cast<char>(kLead[extra] | (c >> (6 * extra))));
    for (int i = extra - 1; i >= 0; --i) {
      out.push_back(static_cast<char>(0x80 | ((c >> (6 * i)) & 0x3F)));
    }
  }

  Control& field_;
  std::u32string typed_;
};

}  // namespace

Answer MsgBox(std::string_view message, Buttons buttons, std::string_view title) {
  std::vector<std::u32string> rows = Rows(message, kMaxTextWidth);
  if (static_cast<int>(rows.size()) > kMaxTextRows) rows.resize(kMaxTextRows);
  const std::vector<ButtonDesign> designs = ButtonsOf(buttons);
  int textWidth = 0;
  for (const auto& row : rows) textWidth = std::max(textWidth, text::CellCount(row));
  const int clientWidth =
      std::max({textWidth + 4, ButtonsWidth(designs) + 4, text::Length(title) + 4, 24});
  const int count = static_cast<int>(rows.size());

  BoxForm box("MsgBox", std::string(title), true);
  box.text.assign(message);
  Centre(box, count + 5, clientWidth + 2);
  for (int i = 0; i < count; ++i) {
    const int length = text::CellCount(rows[i]);
    box.Add({"lblText", Kind::Label, 1 + i, (clientWidth - length) / 2, 1, std::max(1, length),
             100 + i, Literal(rows[i]).c_str(), i});
  }
  const Answer escape = EscapeAnswer(buttons);
  PlaceButtons(box, designs, count + 2, clientWidth, 0, escape);
  box.buttons.front().first->defaultButton = true;
  ++WindowSystem::Get().boxSerial;
  WindowSystem::Get().Show(box, true);
  return box.chosen.value_or(escape);
}

std::optional<std::string> InputBox(std::string_view prompt, std::string_view title,
                                    std::string_view initial, bool masked) {
  const int clientWidth = std::clamp(std::max(56, text::Length(title) + 4), 56, kScreenCols - 2);
  std::vector<std::u32string> rows = Rows(prompt, clientWidth - 2);
  if (rows.size() > 8) rows.resize(8);
  const int count = static_cast<int>(rows.size());

  BoxForm box("InputBox", std::string(title), false);
  box.text.assign(prompt);
  Centre(box, count + 7, clientWidth + 2);
  for (int i = 0; i < count; ++i) {
    box.Add({"lblPrompt", Kind::Label, 1 + i, 1, 1, clientWidth - 2, 100 + i,
             Literal(rows[i]).c_str(), i});
  }
  Control& field = box.Add({"txtInput", Kind::TextBox, count + 2, 1, 1, clientWidth - 2, 0, ""});
  field.password = masked;
  field.SetText(initial);
  box.field = &field;
  std::optional<MaskedInput> secret;  // ends before the box: wipes while the field exists
  if (masked) secret.emplace(field);
  PlaceButtons(box, ButtonsOf(Buttons::OkCancel), count + 4, clientWidth, 1, Answer::Cancel);
  box.buttons.front().first->defaultButton = true;
  ++WindowSystem::Get().boxSerial;
  WindowSystem::Get().Show(box, true);
  if (box.chosen != Answer::Ok) return std::nullopt;
  if (secret) return secret->Value();
  return field.Text();
}

}  // namespace ui

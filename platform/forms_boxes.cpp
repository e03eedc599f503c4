// Message boxes and the input box: ordinary modal forms built for each call,
// centred on the screen and sized to their text. The script driver sees them
// through the wait state like any modal form.
#include <algorithm>

#include "platform/forms_system.h"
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

}  // namespace

Answer MsgBox(std::string_view message, Buttons buttons, std::string_view title) {
  std::vector<std::u32string> rows = Rows(message, kMaxTextWidth);
  if (static_cast<int>(rows.size()) > kMaxTextRows) rows.resize(kMaxTextRows);
  const std::vector<ButtonDesign> designs = ButtonsOf(buttons);
  int textWidth = 0;
  for (const auto& row : rows) textWidth = std::max(textWidth, static_cast<int>(row.size()));
  const int clientWidth =
      std::max({textWidth + 4, ButtonsWidth(designs) + 4, text::Length(title) + 4, 24});
  const int count = static_cast<int>(rows.size());

  BoxForm box("MsgBox", std::string(title), true);
  box.text.assign(message);
  Centre(box, count + 5, clientWidth + 2);
  for (int i = 0; i < count; ++i) {
    const int length = static_cast<int>(rows[i].size());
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
  PlaceButtons(box, ButtonsOf(Buttons::OkCancel), count + 4, clientWidth, 1, Answer::Cancel);
  box.buttons.front().first->defaultButton = true;
  ++WindowSystem::Get().boxSerial;
  WindowSystem::Get().Show(box, true);
  if (box.chosen != Answer::Ok) return std::nullopt;
  return field.Text();
}

}  // namespace ui

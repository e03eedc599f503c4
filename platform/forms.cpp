// The retained form model: forms built from their design tables, controls
// with the setters that raise their events, and the menu bar. The window
// system's public routines are forwarded here to the one WindowSystem.
#include "platform/forms.h"

#include <algorithm>
#include <stdexcept>

#include "platform/forms_system.h"
#include "platform/text.h"

namespace ui {

namespace {

WindowSystem& System() {
  return WindowSystem::Get();
}

// When high is below low, low wins: Clamp(3, 0, -1) gives 0. Callers working on an empty list rely
// on this.
int Clamp(int value, int low, int high) {
  return std::max(low, std::min(value, high));
}

}  // namespace

Control::Control(Form& owner, std::string controlName, int controlIndex, Kind controlKind)
    : form(owner), name(std::move(controlName)), index(controlIndex), kind(controlKind) {}

// The caret and selection are reset even when the text is the same; only Change depends on a
// difference.
void Control::SetText(std::string_view newText) {
  const bool changed = text_ != newText;
  text_.assign(newText);
  layout_.reset();
  selLength_ = 0;
  caretAtStart_ = false;
  // A one-line field's caret goes after its last character that is not a
  // blank: typing into a text padded to its length goes on after the text.
  selStart_ = multiLine ? 0 : text::Length(text::TrimRight(text_));
  scroll_ = 0;
  EnsureCaretVisible(*this, true);
  // Raised last, so the handler sees the new text and caret. A handler may call SetText again: the
  // nesting ends once the text it sets equals the text already there.
  if (changed && onChange) onChange();
}

void Control::SetValue(int newValue) {
  switch (kind) {
    case Kind::ScrollBar:
      // min may be greater than max, so the bounds are ordered first: with min 10 and max 0, a
      // value of 12 becomes 10.
      newValue = Clamp(newValue, std::min(min, max), std::max(min, max));
      if (newValue == value_) return;
      value_ = newValue;
      if (onChange) onChange();
      return;
    case Kind::Option:
      newValue = newValue != 0 ? 1 : 0;
      if (newValue == value_) return;
      value_ = newValue;
      // Clearing an option raises no Click and selects no other, so a group can be left with none
      // set.
      if (newValue == 0) return;
      // The others are cleared by writing value_ directly, which raises no Click for them, and
      // before this option's own Click, so its handler finds just one option of the group set.
      for (const auto& other : form.controls()) {
        if (other.get() != this && other->kind == Kind::Option && other->group == group) {
          other->value_ = 0;
        }
      }
      if (onClick) onClick();
      return;
    case Kind::CheckBox:
      if (newValue == value_) return;
      value_ = newValue;
      if (onClick) onClick();
      return;
    default:
      value_ = newValue;
  }
}

// An index outside the list means no selection: in a list of three items, 3 becomes -1. The
// current item is scrolled into view even when the index stays the same, but Click needs a change.
void Control::SetListIndex(int newIndex) {
  if (newIndex < -1 || newIndex >= ListCount()) newIndex = -1;
  const bool changed = newIndex != listIndex_;
  listIndex_ = newIndex;
  EnsureItemVisible(*this);
  if (changed && onClick) onClick();
}

// An index out of range is ignored. The item keeps its position, in a sorted list too.
void Control::SetList(int i, std::string_view item) {
  if (i >= 0 && i < ListCount()) items_[i].assign(item);
}

void Control::AddItem(std::string_view item) {
  int at = ListCount();
  // The binary search needs the items to be in collating order already. Adding "b" to a, b, c
  // gives position 2, after the existing "b".
  if (sorted) {
    // After the equal entries, so that equal keys keep the order of adding.
    const auto place = std::upper_bound(
        items_.begin(), items_.end(), item,
        [](std::string_view a, const std::string& b) { return text::Collate(a, b) < 0; });
    at = static_cast<int>(place - items_.begin());
  }
  AddItem(item, at);
}

// The position is taken as given, without regard to sorted; one past the end appends.
void Control::AddItem(std::string_view item, int at) {
  at = Clamp(at, 0, ListCount());
  items_.insert(items_.begin() + at, std::string(item));
  // Keeps the same item selected: with index 2, inserting at 2 makes it 3, while inserting at 3
  // leaves it. With no selection, -1 is below every position and stays.
  if (listIndex_ >= at) ++listIndex_;
}

// The selection follows its item: with index 3, removing item 1 makes it 2. Removing the selected
// item leaves none selected, and no Click is raised.
void Control::RemoveItem(int i) {
  if (i < 0 || i >= ListCount()) return;
  items_.erase(items_.begin() + i);
  if (listIndex_ == i) {
    listIndex_ = -1;
  } else if (listIndex_ > i) {
    --listIndex_;
  }
  // Keeps the first shown item inside the shortened list: with five items and topIndex 4, removing
  // one gives 3. An emptied list gives 0.
  topIndex = Clamp(topIndex, 0, std::max(0, ListCount() - 1));
}

void Control::Clear() {
  items_.clear();
  listIndex_ = -1;
  topIndex = 0;
}

// Since this drops the selection, set the start before the length when selecting a range.
void Control::SetSelStart(int start) {
  selStart_ = Clamp(start, 0, TextLength(*this));
  selLength_ = 0;
  caretAtStart_ = false;
  EnsureCaretVisible(*this);
}

// The selection is cut at the end of the text: in 10 characters with the start at 7, a length of 9
// becomes 3.
void Control::SetSelLength(int length) {
  selLength_ = Clamp(length, 0, TextLength(*this) - selStart_);
  caretAtStart_ = false;
  EnsureCaretVisible(*this);
}

std::string Control::SelText() const {
  // Selection positions count characters but substr counts bytes, so both ends are converted.
  const std::size_t from = ByteOffsetOf(*this, selStart_);
  return text_.substr(from, ByteOffsetOf(*this, selStart_ + selLength_) - from);
}

void Control::SetSelText(std::string_view replacement) {
  TextInsert(*this, replacement, false);
}

void Control::SetFocus() {
  System().SetFocus(*this);
}

bool Control::HasFocus() const {
  return System().Focused() == this;
}

Form::Form(std::string formName, std::string formCaption, int formTop, int formLeft, int formHeight,
           int formWidth, std::initializer_list<Design> design)
    : name(std::move(formName)),
      caption(std::move(formCaption)),
      top(formTop),
      left(formLeft),
      height(formHeight),
      width(formWidth) {
  for (const Design& row : design) Add(row);
  // Registered after the table's rows are added, so a duplicate row that throws leaves no dangling
  // entry. Controls that a derived window declares as members are added later, when the form is
  // already registered.
  System().Register(*this);
}

Form::~Form() {
  // Runs while the controls still exist, as members are destroyed after this body.
  System().Forget(*this);
}

Control& Form::operator[](std::string_view controlName) {
  // Remembers that the name matched array members, only to give the more helpful error.
  bool isArray = false;
  for (const auto& c : controls_) {
    if (c->name != controlName) continue;
    if (c->index < 0) return *c;
    isArray = true;
  }
  throw std::out_of_range(isArray ? name + "." + std::string(controlName) +
                                        " is a control array: give the index"
                                  : name + " has no control " + std::string(controlName));
}

Control& Form::at(std::string_view controlName, int controlIndex) {
  if (controlIndex < 0) return (*this)[controlName];
  for (const auto& c : controls_) {
    if (c->name == controlName && c->index == controlIndex) return *c;
  }
  throw std::out_of_range(name + " has no control " + std::string(controlName) + "(" +
                          std::to_string(controlIndex) + ")");
}

// Name and index together must be unique, so members of a control array share a name.
Control& Form::Add(const Design& row) {
  for (const auto& c : controls_) {
    if (c->name == row.name && c->index == row.index) {
      throw std::invalid_argument(name + " has two controls named " + row.name);
    }
  }
  auto control = std::make_unique<Control>(*this, row.name, row.index, row.kind);
  control->top = row.row;
  control->left = row.col;
  control->height = row.height;
  control->width = row.width;
  control->tabIndex = row.tabIndex;
  if (row.kind == Kind::TextBox) {
    control->text_ = row.caption ? row.caption : "";
    control->selStart_ = text::Length(control->text_);
  } else {
    control->caption = row.caption ? row.caption : "";
  }
  // The vector owns each control through a pointer, so references handed out earlier stay valid as
  // it grows.
  controls_.push_back(std::move(control));
  return *controls_.back();
}

bool Form::Visible() const {
  return System().Shown(*this);
}

MenuItem& MenuBar::Add(std::string_view itemName, MenuItem* parent, std::string_view itemCaption,
                       std::string_view itemShortcut, bool itemEnabled) {
  auto item = std::make_unique<MenuItem>(std::string(itemName), parent);
  if (itemCaption == "-") {
    item->separator = true;
  } else {
    item->caption.assign(itemCaption);
  }
  item->shortcut.assign(itemShortcut);
  item->enabled = itemEnabled;
  // Taken before the move, which leaves item null. all_ owns every item; titles and the parents'
  // lists only point to them.
  MenuItem& added = *item;
  all_.push_back(std::move(item));
  (parent ? parent->items : titles).push_back(&added);
  return added;
}

MenuItem& MenuBar::operator[](std::string_view itemName) {
  for (const auto& item : all_) {
    if (item->name == itemName) return *item;
  }
  throw std::out_of_range("the menu bar has no item " + std::string(itemName));
}

void Attach(Driver& driver) {
  // Only the address is kept, so the driver must outlive its use here or be detached first.
  System().driver = &driver;
}
void Detach() {
  System().driver = nullptr;
}

void SetMainWindow(Form& form) {
  WindowSystem& ws = System();
  ws.main = &form;
  // A main window already shown moves to the front of the stack, the rest keeping their order: A,
  // B becomes B, A. One not shown is only recorded.
  auto shown = std::find(ws.stack.begin(), ws.stack.end(), &form);
  if (shown != ws.stack.end()) {
    ws.stack.erase(shown);
    ws.stack.insert(ws.stack.begin(), &form);
  }
}

Form* MainWindow() {
  return System().main;
}

void Load(Form& form) {
  System().Load(form);
}
void Show(Form& form, bool modal) {
  System().Show(form, modal);
}
void Hide(Form& form) {
  System().Hide(form);
}
Form* ActiveForm() {
  return System().KeyForm();
}
Control* ActiveControl() {
  return System().Focused();
}

void Run() {
  System().Run();
}
void DoEvents() {
  System().DoEvents();
}
void Refresh() {
  System().Refresh();
}

void SetHelpKey(std::function<void()> showHelp) {
  System().help = std::move(showHelp);
}

void AtNextKey(std::function<void()> action) {
  System().nextKey = std::move(action);
}

void Beep() {
  System().Beep();
}

void SetBusy(bool busy) {
  WindowSystem& ws = System();
  // The flag is kept without a driver too, so Busy answers the same either way.
  ws.busy = busy;
  if (ws.driver) ws.driver->SetBusy(busy);
}

bool Busy() {
  return System().busy;
}
std::string Clipboard() {
  return System().clipboard;
}
void SetClipboard(std::string_view value) {
  System().clipboard.assign(value);
}

void EndProgram(int status) {
  System().CloseMenu();
  // ProgramEnd does not derive from std::exception, so handlers for that type let it pass.
  throw ProgramEnd{status};
}

std::vector<std::string> LinesOf(const Screen& screen) {
  std::vector<std::string> lines;
  for (const auto& row : screen) {
    std::string line;
    for (const Cell& cell : row) line += CellText(cell);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> ScreenLines() {
  Screen screen{};
  Caret caret;
  // Composed afresh from the forms' state, not read back from the driver; the caret is not needed
  // here.
  Compose(System(), screen, caret);
  return LinesOf(screen);
}

std::string ScreenText() {
  std::string joined;
  for (const std::string& line : ScreenLines()) {
    if (!joined.empty()) joined += '\n';
    joined += line;
  }
  return joined;
}

std::vector<Form*> AllForms() {
  // Returned as a copy, so a caller may create or destroy forms while going through it, though a
  // destroyed form's pointer must not be used.
  return System().forms;
}

void ResetForTest() {
  System().Reset();
}

}  // namespace ui

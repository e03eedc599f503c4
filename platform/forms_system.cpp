// The window system: the stack of shown forms, modal loops, the focus and the
// key pipeline.
//
// Focus moves (Focus): the new control is recorded first, then LostFocus of
// the old control, Activate of a newly active form and GotFocus of the new
// control run in that order; a handler that moves the focus again wins, and a
// later step is skipped when the focus is no longer where it was going.
// Message boxes, the input box and quiet forms move the focus quietly, so the
// program's LostFocus and GotFocus handlers never run because one came and
// went.
//
// A key (HandleKey) goes, in this order, to: what waits for the next key;
// F1 for the help; an open menu (it takes every key); F10 and Alt+letter of a
// menu title; Alt+letter of a control's caption;
// a menu shortcut; Tab, Enter for the default button, Esc for the cancel
// button; otherwise the key press handlers and the focused control's own
// processing. Key up then goes to the form (keyPreview) and to the control
// that had the focus when the key came.
#include <algorithm>
#include <stdexcept>

#include "platform/forms_system.h"
#include "platform/text.h"

namespace ui {

using detail::Access;

namespace {

// The letter or digit of a key, in small letters, for access keys; 0 for none.
char32_t KeyLetter(const Event& e) {
  if (e.code >= 'A' && e.code <= 'Z') return static_cast<char32_t>(e.code - 'A' + 'a');
  if (e.code >= '0' && e.code <= '9') return static_cast<char32_t>(e.code);
  const char32_t folded = FoldCase(e.ch);
  if ((folded >= U'a' && folded <= U'z') || (folded >= U'0' && folded <= U'9')) return folded;
  return 0;
}

template <typename T>
void Erase(std::vector<T*>& list, const T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

WindowSystem& WindowSystem::Get() {
  static WindowSystem system;
  return system;
}

void WindowSystem::Register(Form& form) {
  forms.push_back(&form);
}

void WindowSystem::Forget(Form& form) {
  Erase(forms, &form);
  Erase(stack, &form);
  Erase(modal, &form);
  if (active == &form) active = nullptr;
  if (main == &form) {
    main = nullptr;
    CloseMenu();
  }
  if (mouse.form == &form) mouse = MouseState{};
}

Form* WindowSystem::FindForm(std::string_view name) const {
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
    if ((*it)->name == name) return *it;
  }
  return nullptr;
}

bool WindowSystem::Shown(const Form& form) const {
  return std::find(stack.begin(), stack.end(), &form) != stack.end();
}

void WindowSystem::Reset() {
  stack.clear();
  modal.clear();
  active = nullptr;
  main = nullptr;
  clipboard.clear();
  busy = false;
  help = nullptr;
  helpShown = false;
  nextKey = nullptr;
  menu = MenuState{};
  mouse = MouseState{};
}

void WindowSystem::Load(Form& form) {
  if (Access::Loaded(form)) return;
  Access::Loaded(form) = true;
  if (form.onLoad) form.onLoad();
}

void WindowSystem::Show(Form& form, bool modalShow) {
  Load(form);
  const bool fresh = !Shown(form);  // the load may have shown it already
  if (&form == main) {
    if (fresh) stack.insert(stack.begin(), &form);
  } else {
    Erase(stack, &form);
    stack.push_back(&form);
  }
  if (fresh) {
    Access::ShownHeight(form) = form.height;
    Access::ShownWidth(form) = form.width;
    if (form.onResize) form.onResize();
  }
  const bool quiet = form.quiet || AsBox(&form) != nullptr;
  if (Shown(form) && (modalShow || !active || !TabStops(form).empty())) {
    Activate(form, fresh, quiet);
  }
  if (modalShow) RunModal(form);
}

void WindowSystem::Hide(Form& form) {
  if (!Shown(form)) return;
  Erase(stack, &form);
  if (mouse.form == &form) mouse.form = nullptr, mouse.control = nullptr, mouse.down = false;
  if (active != &form) return;
  const bool quiet = form.quiet || AsBox(&form) != nullptr;
  Control* from = Access::Active(form);
  active = nullptr;
  if (!quiet && from && CanFocus(*from) && from->onLostFocus) from->onLostFocus();
  if (active) return;  // the handler put the focus somewhere
  Form* next = nullptr;
  for (auto it = stack.rbegin(); it != stack.rend() && !next; ++it) {
    if (!Blocked(**it) && !TabStops(**it).empty()) next = *it;
  }
  if (!next && !stack.empty()) next = stack.back();
  if (next) Activate(*next, false, quiet);
}

void WindowSystem::Activate(Form& form, bool fresh, bool quiet) {
  Control* to = Access::Active(form);
  if (fresh && !Access::FocusNamed(form)) to = nullptr;
  Access::FocusNamed(form) = false;
  if (!to || !CanFocus(*to)) to = FirstTabStop(form);
  Focus(form, to, quiet);
}

void WindowSystem::Focus(Form& form, Control* to, bool quiet) {
  Control* from = Focused();
  Form* previous = active;
  active = &form;
  Access::Active(form) = to;
  if (from == to && previous == &form) return;
  if (!quiet && from && from != to && from->onLostFocus) from->onLostFocus();
  if (previous != &form && active == &form && form.onActivate) form.onActivate();
  if (!quiet && to && to != from && Focused() == to && to->onGotFocus) to->onGotFocus();
}

void WindowSystem::SetFocus(Control& c) {
  if (!CanFocus(c)) return;
  Form& form = c.form;
  if (!Shown(form)) {
    Access::Active(form) = &c;
    Access::FocusNamed(form) = true;
    return;
  }
  if (Blocked(form)) {
    Access::Active(form) = &c;
    return;
  }
  Raise(form);
  Focus(form, &c);
}

// The window that takes the focus comes to the front, under the windows that
// never take it (the status bar) so that they stay in sight.
void WindowSystem::Raise(Form& form) {
  if (&form == main || !Shown(form)) return;
  Erase(stack, &form);
  auto at = stack.end();
  while (at != stack.begin() && (*(at - 1))->noActivate) --at;
  stack.insert(at, &form);
}

Control* WindowSystem::Focused() const {
  if (!active) return nullptr;
  Control* c = Access::Active(*active);
  return c && CanFocus(*c) ? c : nullptr;
}

Form* WindowSystem::KeyForm() const {
  if (active && Shown(*active)) return active;
  return stack.empty() ? nullptr : stack.back();
}

bool WindowSystem::Blocked(const Form& form) const {
  for (auto it = modal.rbegin(); it != modal.rend(); ++it) {
    auto barrier = std::find(stack.begin(), stack.end(), *it);
    if (barrier == stack.end()) continue;
    auto place = std::find(stack.begin(), stack.end(), &form);
    return place < barrier;
  }
  return false;
}

bool WindowSystem::Live(const Control& c) const {
  return c.visible && c.enabled && Shown(c.form);
}

bool WindowSystem::CanFocus(const Control& c) const {
  return CanEverFocus(c) && c.enabled && c.visible;
}

std::vector<Control*> WindowSystem::TabStops(Form& form) const {
  const Control* focused = Access::Active(form);
  // One stop per group of options: the focused one, else the one set, else the first.
  auto groupStop = [&](int group) {
    const Control* set = nullptr;
    const Control* first = nullptr;
    for (const auto& owned : form.controls()) {
      const Control* c = owned.get();
      if (c->kind != Kind::Option || c->group != group || !CanFocus(*c) || !c->tabStop) continue;
      if (c == focused) return c;
      if (!set && c->Value() == 1) set = c;
      if (!first || c->tabIndex < first->tabIndex) first = c;
    }
    return set ? set : first;
  };
  std::vector<Control*> stops;
  for (const auto& owned : form.controls()) {
    Control* c = owned.get();
    if (!CanFocus(*c) || !c->tabStop) continue;
    if (c->kind == Kind::Option && groupStop(c->group) != c) continue;
    stops.push_back(c);
  }
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Control* a, const Control* b) { return a->tabIndex < b->tabIndex; });
  return stops;
}

Control* WindowSystem::FirstTabStop(Form& form) const {
  const std::vector<Control*> stops = TabStops(form);
  return stops.empty() ? nullptr : stops.front();
}

void WindowSystem::TabMove(Form& form, bool back) {
  const std::vector<Control*> stops = TabStops(form);
  if (stops.empty()) return;
  Control* current = Focused();
  if (current && &current->form != &form) current = nullptr;
  const int n = static_cast<int>(stops.size());
  Control* next = back ? stops.back() : stops.front();
  auto place = std::find(stops.begin(), stops.end(), current);
  if (place != stops.end()) {
    const int i = static_cast<int>(place - stops.begin());
    next = stops[(i + (back ? n - 1 : 1)) % n];
  } else if (current) {
    // A control outside the tab order (focused by the mouse): go on from its tab index.
    for (Control* stop : stops) {
      if (!back && stop->tabIndex > current->tabIndex) {
        next = stop;
        break;
      }
      if (back && stop->tabIndex < current->tabIndex) next = stop;
    }
  }
  if (next != current) FocusByKey(form, next);
}

void WindowSystem::FocusByKey(Form& form, Control* to) {
  Focus(form, to);
  if (!to || Focused() != to || !IsTextKind(*to) || to->multiLine) return;
  to->SetSelStart(0);
  to->SetSelLength(TextLength(*to));
}

void WindowSystem::RunModal(Form& form) {
  modal.push_back(&form);
  struct Pop {
    WindowSystem& ws;
    Form* form;
    ~Pop() {
      auto it = std::find(ws.modal.rbegin(), ws.modal.rend(), form);
      if (it != ws.modal.rend()) ws.modal.erase(std::next(it).base());
    }
  } pop{*this, &form};
  while (Shown(form)) Dispatch(NextEvent(true));
}

void WindowSystem::Run() {
  for (;;) Dispatch(NextEvent(true));
}

void WindowSystem::DoEvents() {
  if (!driver) return;
  for (;;) {
    const Event e = NextEvent(false);
    if (e.type == Event::Type::None) break;
    Dispatch(e);
  }
  Refresh();
}

void WindowSystem::CheckResize() {
  const std::vector<Form*> shown = stack;
  for (Form* form : shown) {
    if (!Shown(*form)) continue;
    if (Access::ShownHeight(*form) == form->height && Access::ShownWidth(*form) == form->width) {
      continue;
    }
    Access::ShownHeight(*form) = form->height;
    Access::ShownWidth(*form) = form->width;
    if (form->onResize) form->onResize();
  }
}

void WindowSystem::Refresh() {
  CheckResize();
  if (!driver) return;
  Screen screen{};
  Caret caret;
  Compose(*this, screen, caret);
  driver->Flush(screen, caret);
}

Event WindowSystem::NextEvent(bool wait) {
  if (!driver) throw std::logic_error("the window system waits for input but has no driver");
  Refresh();
  return driver->Next(State(), wait);
}

WaitState WindowSystem::State() const {
  WaitState state;
  for (auto it = modal.rbegin(); it != modal.rend(); ++it) {
    if (!Shown(**it)) continue;
    state.modalName = (*it)->name.c_str();
    if (const BoxForm* box = AsBox(*it)) {
      state.messageBox = box->message;
      state.inputBox = !box->message;
      state.title = box->caption;
      state.text = box->text;
      state.buttons = static_cast<int>(box->buttons.size());
    }
    break;
  }
  return state;
}

void WindowSystem::Beep() {
  if (driver) driver->Bell();
}

void WindowSystem::Dispatch(const Event& e) {
  switch (e.type) {
    case Event::Type::Key:
      HandleKey(e);
      break;
    case Event::Type::Paste:
      HandlePaste(e);
      break;
    case Event::Type::MouseDown:
    case Event::Type::MouseUp:
    case Event::Type::MouseMove:
      HandleMouse(e);
      break;
    case Event::Type::WheelUp:
    case Event::Type::WheelDown:
      HandleWheel(e);
      break;
    case Event::Type::Resize:
      break;                 // the next flush draws the whole screen anyway
    case Event::Type::None:  // input ended while the program waits for it
    case Event::Type::Quit:
      EndProgram(1);
  }
}

void WindowSystem::Press(Control& button) {
  if (button.onClick) button.onClick();
}

bool WindowSystem::FormAccessKey(Form& form, char32_t letter) {
  for (const auto& owned : form.controls()) {
    Control& c = *owned;
    if (!Live(c) || c.kind == Kind::TextBox || c.kind == Kind::ListBox ||
        c.kind == Kind::ScrollBar || !c.useMnemonic || AccessLetter(c.caption) != letter) {
      continue;
    }
    if (c.kind == Kind::Label || c.kind == Kind::Frame) {
      // A label names the control that follows it in the tab order.
      for (Control* stop : TabStops(form)) {
        if (stop->tabIndex > c.tabIndex) {
          FocusByKey(form, stop);
          break;
        }
      }
      return true;
    }
    if (Focused() != &c) Focus(form, &c);
    if (!Live(c)) return true;
    if (c.kind == Kind::CheckBox) {
      c.SetValue(c.Value() ? 0 : 1);
    } else if (c.kind == Kind::Option) {
      c.SetValue(1);
    } else {
      Press(c);
    }
    return true;
  }
  return false;
}

namespace {

bool IsMultiLineField(const Control* c) {
  return c && IsTextKind(*c) && c->multiLine;
}

}  // namespace

void WindowSystem::RunNextKey() {
  if (!nextKey) return;
  const std::function<void()> action = std::move(nextKey);
  nextKey = nullptr;
  action();
}

bool WindowSystem::HelpKey(const Event& e) {
  if (!help || e.code != key::F1 || (e.shift & (shift::Shift | shift::Ctrl | shift::Alt)) != 0) {
    return false;
  }
  if (AsBox(KeyForm()) != nullptr) return false;
  if (helpShown) return true;
  CloseMenu();
  helpShown = true;
  struct Shown {
    bool& flag;
    ~Shown() { flag = false; }
  } shown{helpShown};
  const std::function<void()> show = help;  // the help may set another
  show();
  return true;
}

void WindowSystem::HandleKey(const Event& e) {
  RunNextKey();
  if (HelpKey(e)) return;
  if (MenuOpen()) {
    MenuKey(e);
    return;
  }
  const bool alt = (e.shift & shift::Alt) != 0;
  const bool ctrl = (e.shift & shift::Ctrl) != 0;
  const char32_t letter = KeyLetter(e);
  if (MenuAccessible()) {
    if (e.code == key::F10 && !alt && !ctrl) {
      OpenMenuBar();
      return;
    }
    if (alt && !ctrl && letter && MenuAltKey(letter)) return;
  }
  Form* form = KeyForm();
  if (!form) return;
  if (alt && !ctrl && letter && FormAccessKey(*form, letter)) return;
  const BoxForm* box = AsBox(form);
  if (box && box->message && !alt && !ctrl && letter && FormAccessKey(*form, letter)) return;

  Control* target = Focused();
  bool claimed = MenuAccessible() && MenuShortcut(e);
  if (!claimed && target && target->onKeyDown) target->onKeyDown(e.code, e.shift);
  if (!claimed && !alt && !ctrl && Shown(*form)) {
    if (e.code == key::Tab) {
      // A multi-line field alone in its form takes the tab as a character.
      if (!(IsMultiLineField(target) && TabStops(*form).size() <= 1)) {
        TabMove(*form, (e.shift & shift::Shift) != 0);
        claimed = true;
      }
    } else if (e.code == key::Enter || e.code == key::Esc) {
      const bool enter = e.code == key::Enter;
      const bool itself = target && (target->kind == Kind::Button || IsMultiLineField(target));
      for (const auto& owned : form->controls()) {
        Control& c = *owned;
        if (c.kind != Kind::Button || !Live(c)) continue;
        if (enter ? (c.defaultButton && !itself) : c.cancelButton) {
          Press(c);
          claimed = true;
          break;
        }
      }
    }
  }
  if (!claimed) {
    int ch = static_cast<int>(e.ch);
    if (ch != 0 && form->keyPreview && form->onKeyPress) form->onKeyPress(ch);
    if (ch != 0 && target && Live(*target) && target->onKeyPress) target->onKeyPress(ch);
    const bool discarded = e.ch != 0 && ch == 0;
    if (!discarded && target && Live(*target)) {
      ControlKey(*target, e.code, e.shift, static_cast<char32_t>(ch));
    }
  }
  if (Shown(*form) && form->keyPreview && form->onKeyUp) form->onKeyUp(e.code, e.shift);
  if (target && Live(*target) && target->onKeyUp) target->onKeyUp(e.code, e.shift);
}

void WindowSystem::HandlePaste(const Event& e) {
  RunNextKey();
  if (MenuOpen()) return;
  Form* form = KeyForm();
  Control* target = Focused();
  if (!form || !target || !IsTextKind(*target)) return;
  if (target->readOnly) {
    Beep();
    return;
  }
  // Each character is offered to the key press handlers, as if typed.
  std::string accepted;
  const std::u32string chars = text::Decode(e.text);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    if (c == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n') ++i;
    if (c == U'\n') c = U'\r';
    if (c == U'\r' && !target->multiLine) break;  // a one-line field takes the first line
    int ch = static_cast<int>(c);
    if (form->keyPreview && form->onKeyPress) form->onKeyPress(ch);
    if (ch != 0 && target->onKeyPress) target->onKeyPress(ch);
    if (!Live(*target)) return;
    if (ch == '\r') {
      accepted += "\r\n";
    } else if (ch != 0) {
      accepted += text::Encode(static_cast<char32_t>(ch));
    }
  }
  if (!accepted.empty()) TextInsert(*target, accepted, true);
  if (Shown(*form) && form->keyPreview && form->onKeyUp) form->onKeyUp(0, 0);
  if (Live(*target) && target->onKeyUp) target->onKeyUp(0, 0);
}

}  // namespace ui

// The mouse: presses, releases and drags become focus, clicks and double
// clicks on the control under the pointer; the wheel scrolls.
//
// Terminals report presses and releases only, so clicks are built here for
// every driver alike: a press and a release on the same control make a click;
// a press on the cell of the last click within kDoubleClickMs of that click's
// press makes the next click a double click.
#include <algorithm>

#include "platform/forms_system.h"

namespace ui {

namespace {

constexpr long long kDoubleClickMs = 400;

bool Wheelable(const Control* c) {
  return c && c->enabled && c->visible &&
         (c->kind == Kind::ListBox || c->kind == Kind::ScrollBar ||
          (c->kind == Kind::TextBox && c->multiLine));
}

}  // namespace

Form* WindowSystem::FormAt(int row, int col) const {
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (FormRect(**it).Contains(row, col)) return *it;
  }
  return nullptr;
}

Control* WindowSystem::ControlAt(const Form& form, int row, int col) const {
  // Later controls lie on top; a frame only where nothing else is.
  Control* found = nullptr;
  for (const auto& owned : form.controls()) {
    Control* c = owned.get();
    if (!c->visible || !VisibleRect(*c).Contains(row, col)) continue;
    if (c->kind != Kind::Frame || !found) found = c;
  }
  return found;
}

void WindowSystem::HandleMouse(const Event& e) {
  if (MenuMouse(e)) return;
  if (e.type == Event::Type::MouseDown) {
    const bool second = e.button == 1 && mouse.lastValid && mouse.lastRow == e.row &&
                        mouse.lastCol == e.col && e.timeMs >= mouse.lastTime &&
                        e.timeMs - mouse.lastTime <= kDoubleClickMs;
    mouse.down = true;
    mouse.second = second;
    mouse.thumb = false;
    mouse.row = e.row;
    mouse.col = e.col;
    mouse.button = e.button;
    mouse.time = e.timeMs;
    mouse.form = FormAt(e.row, e.col);
    mouse.control = nullptr;
    if (!mouse.form) return;
    Form& form = *mouse.form;
    if (Blocked(form)) {
      mouse.form = nullptr;
      Beep();
      return;
    }
    Raise(form);
    Control* c = ControlAt(form, e.row, e.col);
    if (c && !c->enabled) c = nullptr;  // disabled controls get no events
    mouse.control = c;
    if (c && CanFocus(*c)) {
      if (Focused() != c) Focus(form, c);
    } else if (active != &form && !TabStops(form).empty()) {
      Activate(form, false, false);
    }
    if (!c || !Live(*c) || e.button != 1) return;
    const Rect r = ControlRect(*c);
    ControlPress(*c, e.row - r.row, e.col - r.col, e.shift, second);
    return;
  }
  if (e.type == Event::Type::MouseMove) {
    Control* c = mouse.control;
    if (!mouse.down || !c || mouse.button != 1 || !Live(*c)) return;
    const Rect r = ControlRect(*c);
    ControlDrag(*c, e.row - r.row, e.col - r.col);
    return;
  }
  // A release.
  if (!mouse.down) return;
  Form* form = mouse.form;
  Control* pressed = mouse.control;
  const bool second = mouse.second;
  mouse.down = false;
  mouse.form = nullptr;
  mouse.control = nullptr;
  mouse.thumb = false;
  if (!form || !pressed || !Live(*pressed) || FormAt(e.row, e.col) != form ||
      ControlAt(*form, e.row, e.col) != pressed) {
    mouse.lastValid = false;
    return;
  }
  const Rect r = ControlRect(*pressed);
  if (pressed->onMouseUp) pressed->onMouseUp(e.button, e.shift, e.row - r.row, e.col - r.col);
  if (e.button != 1 || !Live(*pressed)) return;
  if (second) {
    mouse.lastValid = false;
    ControlDblClick(*pressed);
  } else {
    mouse.lastValid = true;
    mouse.lastRow = mouse.row;
    mouse.lastCol = mouse.col;
    mouse.lastTime = mouse.time;
    ControlClick(*pressed);
  }
}

void WindowSystem::HandleWheel(const Event& e) {
  if (MenuOpen()) return;
  Form* form = FormAt(e.row, e.col);
  if (!form || Blocked(*form)) return;
  Control* c = ControlAt(*form, e.row, e.col);
  if (!Wheelable(c)) {
    // A form whose only scroller is its scroll bar scrolls with it.
    c = nullptr;
    int bars = 0;
    for (const auto& owned : form->controls()) {
      if (owned->kind == Kind::ScrollBar && Wheelable(owned.get())) {
        c = owned.get();
        ++bars;
      }
    }
    if (bars != 1) c = nullptr;
  }
  if (!c) {
    Control* focused = Focused();
    if (Wheelable(focused) && &focused->form == form) c = focused;
  }
  if (c) ControlWheel(*c, e.type == Event::Type::WheelUp ? -3 : 3);
}

}  // namespace ui

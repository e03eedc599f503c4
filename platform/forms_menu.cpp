// The main window's menu bar on screen row 0: titles, their drop-down menus,
// access letters and shortcuts, by keyboard and by mouse.
//
// States: closed (menu.title null); the bar has the keyboard (F10: a title is
// highlighted, no menu shown); a menu is dropped (menu.dropped). Moves:
//   closed -> bar            OpenMenuBar (F10)
//   closed/bar -> dropped    OpenTitle (Alt+letter, Enter, Down, a click on a title)
//   dropped -> closed        PickItem (Enter, access letter, click on an entry) or
//                            CloseMenu (Esc, a click elsewhere)
// A title with no entries is a command: opening it closes the bar and runs its
// click. A title's click runs when its menu opens, before it is drawn, so the
// program can enable the entries it offers.
#include <algorithm>
#include <string>

#include "platform/forms_system.h"
#include "platform/text.h"

namespace ui {

namespace {

bool BlankCaption(const std::string& caption) {
  return caption.find_first_not_of(' ') == std::string::npos;
}

// Blank titles push others to the right and can be neither highlighted nor opened.
bool Selectable(const MenuItem& title) {
  return title.visible && title.enabled && !BlankCaption(title.caption);
}

bool Pickable(const MenuItem& item) {
  return item.visible && item.enabled && !item.separator;
}

int KeyCodeOf(std::string name) {
  name = text::Upper(name);
  if (name.size() == 1 &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
    return name[0];
  }
  if (name.size() >= 2 && name[0] == 'F' &&
      name.find_first_not_of("0123456789", 1) == std::string::npos) {
    const int n = std::stoi(name.substr(1));
    return n >= 1 && n <= 12 ? key::F1 + n - 1 : 0;
  }
  static const std::pair<const char*, int> kNames[] = {
      {"DEL", key::Delete},    {"DELETE", key::Delete}, {"INS", key::Insert},
      {"INSERT", key::Insert}, {"HOME", key::Home},     {"END", key::End},
      {"PGUP", key::PgUp},     {"PGDN", key::PgDn},     {"UP", key::Up},
      {"DOWN", key::Down},     {"LEFT", key::Left},     {"RIGHT", key::Right},
      {"ENTER", key::Enter},   {"ESC", key::Esc},       {"TAB", key::Tab},
      {"SPACE", key::Space},   {"BACK", key::Back},     {"BACKSPACE", key::Back},
  };
  for (const auto& [known, code] : kNames) {
    if (name == known) return code;
  }
  return 0;
}

// "Ctrl+C", "Shift+F5", "Alt+X", "Del": the key and shift state one key of a
// shortcut names.
bool KeyMatches(const std::string& shortcut, const Event& e) {
  if (shortcut.empty()) return false;
  int mods = 0;
  std::size_t start = 0;
  for (std::size_t plus;
       (plus = shortcut.find('+', start)) != std::string::npos && plus + 1 < shortcut.size();
       start = plus + 1) {
    const std::string mod = text::Upper(shortcut.substr(start, plus - start));
    if (mod == "CTRL") {
      mods |= shift::Ctrl;
    } else if (mod == "SHIFT") {
      mods |= shift::Shift;
    } else if (mod == "ALT") {
      mods |= shift::Alt;
    } else {
      return false;
    }
  }
  const int code = KeyCodeOf(shortcut.substr(start));
  return code != 0 && code == e.code &&
         mods == (e.shift & (shift::Shift | shift::Ctrl | shift::Alt));
}

// A shortcut names one key or several, "Ctrl+M, F6": any of them picks.
bool ShortcutMatches(const std::string& shortcut, const Event& e) {
  std::size_t start = 0;
  while (start < shortcut.size()) {
    std::size_t comma = shortcut.find(',', start);
    if (comma == std::string::npos) comma = shortcut.size();
    std::string one = shortcut.substr(start, comma - start);
    one.erase(0, one.find_first_not_of(' '));
    one.erase(one.find_last_not_of(' ') + 1);
    if (KeyMatches(one, e)) return true;
    start = comma + 1;
  }
  return false;
}

char32_t EventLetter(const Event& e) {
  if (e.code >= 'A' && e.code <= 'Z') return static_cast<char32_t>(e.code - 'A' + 'a');
  if (e.code >= '0' && e.code <= '9') return static_cast<char32_t>(e.code);
  return FoldCase(e.ch);
}

}  // namespace

bool WindowSystem::MenuAccessible() const {
  if (!main) return false;
  for (const Form* form : modal) {
    if (Shown(*form)) return false;
  }
  // A form as high as the screen covers the bar.
  for (const Form* form : stack) {
    if (form == main) continue;
    const Rect r = FormRect(*form);
    if (r.row <= 0 && r.row + r.height > 0) return false;
  }
  return true;
}

std::vector<WindowSystem::TitleSpan> WindowSystem::TitleSpans() const {
  std::vector<TitleSpan> spans;
  if (!main) return spans;
  int col = 0;
  for (MenuItem* title : main->menu.titles) {
    if (!title->visible) continue;  // hidden titles take no room
    const int width = static_cast<int>(ParseCaption(title->caption).text.size()) + 2;
    spans.push_back({title, col, width});
    col += width;
  }
  return spans;
}

std::vector<MenuItem*> WindowSystem::DropItems() const {
  std::vector<MenuItem*> items;
  if (!menu.title || !menu.dropped) return items;
  for (MenuItem* item : menu.title->items) {
    if (item->visible) items.push_back(item);
  }
  return items;
}

Rect WindowSystem::DropRect() const {
  const std::vector<MenuItem*> items = DropItems();
  if (items.empty()) return Rect{};
  int col = 0;
  for (const TitleSpan& span : TitleSpans()) {
    if (span.title == menu.title) col = span.col;
  }
  int inner = 0;
  for (const MenuItem* item : items) {
    int w = static_cast<int>(ParseCaption(item->caption).text.size());
    if (!item->shortcut.empty()) w += 3 + text::Length(item->shortcut);
    inner = std::max(inner, w);
  }
  const int width = std::min(kScreenCols, inner + 4);
  col = std::clamp(col, 0, kScreenCols - width);
  return Rect{1, col, static_cast<int>(items.size()) + 2, width};
}

void WindowSystem::CloseMenu() {
  menu = MenuState{};
}

void WindowSystem::OpenMenuBar() {
  for (const TitleSpan& span : TitleSpans()) {
    if (Selectable(*span.title)) {
      menu = MenuState{};
      menu.title = span.title;
      return;
    }
  }
}

void WindowSystem::OpenTitle(MenuItem& title, bool byMouse) {
  if (title.items.empty()) {
    CloseMenu();
    if (title.onClick) title.onClick();
    return;
  }
  menu = MenuState{};
  menu.title = &title;
  menu.dropped = true;
  if (title.onClick) title.onClick();
  if (menu.title != &title || byMouse) return;
  const std::vector<MenuItem*> items = DropItems();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    if (Pickable(*items[i])) {
      menu.item = i;
      break;
    }
  }
}

void WindowSystem::PickItem(MenuItem& item) {
  CloseMenu();
  if (item.onClick) item.onClick();
}

bool WindowSystem::MenuAltKey(char32_t letter) {
  for (const TitleSpan& span : TitleSpans()) {
    if (Selectable(*span.title) && AccessLetter(span.title->caption) == letter) {
      OpenTitle(*span.title, false);
      return true;
    }
  }
  return false;
}

bool WindowSystem::MenuShortcut(const Event& e) {
  if (!main) return false;
  for (MenuItem* title : main->menu.titles) {
    if (!title->visible || !title->enabled) continue;
    // A title without a menu is a command of its own: its key runs it.
    if (title->items.empty() && ShortcutMatches(title->shortcut, e)) {
      if (title->onShortcut) {
        title->onShortcut();
      } else if (title->onClick) {
        title->onClick();
      }
      return true;
    }
    for (MenuItem* item : title->items) {
      if (!Pickable(*item) || !ShortcutMatches(item->shortcut, e)) continue;
      // As when its menu opens, the title's click may change what it offers.
      if (title->onClick) title->onClick();
      if (!Pickable(*item) || !title->visible || !title->enabled) return true;
      if (item->onShortcut) {
        CloseMenu();
        item->onShortcut();
      } else {
        PickItem(*item);
      }
      return true;
    }
  }
  return false;
}

void WindowSystem::MenuKey(const Event& e) {
  std::vector<MenuItem*> titles;
  for (const TitleSpan& span : TitleSpans()) {
    if (Selectable(*span.title)) titles.push_back(span.title);
  }
  auto place = std::find(titles.begin(), titles.end(), menu.title);
  if (place == titles.end()) return CloseMenu();
  const int n = static_cast<int>(titles.size());
  const int at = static_cast<int>(place - titles.begin());
  const std::vector<MenuItem*> items = DropItems();
  auto moveItem = [&](int step) {
    const int count = static_cast<int>(items.size());
    int i = menu.item;
    for (int k = 0; k < count; ++k) {
      i = i < 0 ? (step > 0 ? 0 : count - 1) : (i + step + count) % count;
      if (Pickable(*items[i])) {
        menu.item = i;
        return;
      }
    }
  };
  switch (e.code) {
    case key::Esc:
      return CloseMenu();
    case key::Left:
    case key::Right: {
      MenuItem& next = *titles[(at + (e.code == key::Left ? n - 1 : 1)) % n];
      if (menu.dropped && !next.items.empty()) return OpenTitle(next, false);
      menu = MenuState{};
      menu.title = &next;
      return;
    }
    case key::Down:
    case key::Up:
      if (!menu.dropped) {
        if (e.code == key::Down && !menu.title->items.empty()) OpenTitle(*menu.title, false);
        return;
      }
      if (!items.empty()) moveItem(e.code == key::Down ? 1 : -1);
      return;
    case key::Enter:
      if (!menu.dropped) return OpenTitle(*menu.title, false);
      if (menu.item >= 0 && menu.item < static_cast<int>(items.size()) &&
          Pickable(*items[menu.item])) {
        PickItem(*items[menu.item]);
      }
      return;
    default:
      break;
  }
  const char32_t letter = EventLetter(e);
  if (!letter) return;
  if (menu.dropped && !(e.shift & shift::Alt)) {
    for (MenuItem* item : items) {
      if (Pickable(*item) && AccessLetter(item->caption) == letter) return PickItem(*item);
    }
    return;
  }
  for (MenuItem* title : titles) {
    if (AccessLetter(title->caption) == letter) return OpenTitle(*title, false);
  }
}

bool WindowSystem::MenuMouse(const Event& e) {
  if (e.type == Event::Type::MouseUp && menu.pressed) {
    MenuItem* pressed = menu.pressed;
    menu.pressed = nullptr;
    for (const TitleSpan& span : TitleSpans()) {
      if (span.title == pressed && e.row == 0 && e.col >= span.col &&
          e.col < span.col + span.width && Selectable(*pressed) && MenuAccessible()) {
        if (pressed->onClick) pressed->onClick();
      }
    }
    return true;
  }
  const bool onBar = e.row == 0 && MenuAccessible();
  if (!MenuOpen() && !(onBar && e.type == Event::Type::MouseDown)) return false;

  auto itemAt = [&]() {
    const Rect r = DropRect();
    const int i = e.row - r.row - 1;
    if (!menu.dropped || !r.Contains(e.row, e.col) || i < 0 ||
        i >= static_cast<int>(DropItems().size())) {
      return -1;
    }
    return i;
  };
  if (e.type == Event::Type::MouseDown) {
    if (e.button != 1) return true;
    if (onBar) {
      MenuItem* title = nullptr;
      for (const TitleSpan& span : TitleSpans()) {
        if (e.col >= span.col && e.col < span.col + span.width && Selectable(*span.title)) {
          title = span.title;
        }
      }
      if (!title || (menu.dropped && menu.title == title)) {
        CloseMenu();
      } else if (title->items.empty()) {
        CloseMenu();
        menu.pressed = title;  // a command runs when the button comes up on it
      } else {
        OpenTitle(*title, true);
      }
      return true;
    }
    const int i = itemAt();
    if (i < 0) {
      CloseMenu();  // a press outside the menu only closes it
    } else {
      menu.item = Pickable(*DropItems()[i]) ? i : -1;
    }
    return true;
  }
  const int i = itemAt();
  if (i >= 0 && Pickable(*DropItems()[i])) {
    menu.item = i;
    if (e.type == Event::Type::MouseUp) PickItem(*DropItems()[i]);
  }
  return true;
}

}  // namespace ui

#include "platform/batch.h"

#include <utility>

#include "platform/forms.h"
#include "platform/password.h"
#include "platform/script.h"

namespace ui {

BatchDriver::~BatchDriver() {
  if (password_) password::Wipe(*password_);
}

void BatchDriver::Answer(std::string textStart, bool yes) {
  answers_.emplace_back(std::move(textStart), yes);
}

void BatchDriver::Forget(const std::string& textStart) {
  std::erase_if(told_, [&](const Told& t) { return t.text.starts_with(textStart); });
}

void BatchDriver::GivePassword(std::string secret) {
  if (password_) password::Wipe(*password_);
  password_ = std::move(secret);
}

Event BatchDriver::Next(const WaitState& state, bool wait) {
  if (!pending_.empty()) {
    Event e = std::move(pending_.front());
    pending_.pop_front();
    return e;
  }
  if (!wait) return Event{};  // nothing pending: the program goes on
  if (state.messageBox) {
    Told told{state.title, OneLine(state.text), false};
    bool yes = state.buttons <= 1;
    if (state.buttons > 1) {
      told.unanswered = true;
      for (const auto& [start, answer] : answers_) {
        if (state.text.starts_with(start)) {
          told.unanswered = false;
          yes = answer;
        }
      }
    }
    const bool refused = told.unanswered;
    told_.push_back(std::move(told));
    if (refused) {
      // Never guessed: the program ends here, before anything the answer
      // would decide.
      Event quit;
      quit.type = Event::Type::Quit;
      return quit;
    }
    // The default button (OK, Yes) or the escape answer (No, Cancel).
    pending_.push_back(KeyEvent(yes ? key::Enter : key::Esc, 0));
  } else if (state.inputBox && password_) {
    for (Event& e : TypedKeys(*password_)) pending_.push_back(std::move(e));
    password::Wipe(*password_);
    password_.reset();
    pending_.push_back(KeyEvent(key::Enter, 0));
  } else if (state.inputBox) {
    // Asked again after the password given was refused, or for something no
    // option gives: cancelled, and the routine says what follows.
    pending_.push_back(KeyEvent(key::Esc, 0));
  } else {
    stuck_ = true;
    Event quit;
    quit.type = Event::Type::Quit;
    return quit;
  }
  return Next(state, wait);
}

std::string OneLine(const std::string& message) {
  std::string line;
  for (std::size_t i = 0; i < message.size(); ++i) {
    const char c = message[i];
    if (c == '\r' || c == '\n') {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (!line.empty()) line += ' ';
      while (i + 1 < message.size() &&
             (message[i + 1] == '\r' || message[i + 1] == '\n' || message[i + 1] == ' ')) {
        ++i;
      }
      continue;
    }
    line += c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace ui

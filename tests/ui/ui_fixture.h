// The fixture of the window system's tests: a clean window system with the
// script driver attached, a log that handlers write to, and small helpers to
// run a form modally until the script hides it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/script.h"
#include "platform/text.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ResetForTest();
    ui::Attach(script);
  }

  void TearDown() override {
    ui::Detach();
    ui::ResetForTest();
  }

  // Shows the form modally; the script's last step hides it.
  void RunModal(ui::Form& form) {
    script.Then([&form] { ui::Hide(form); });
    ui::Show(form, true);
    EXPECT_TRUE(script.Done()) << "steps left over";
  }

  // Runs body; the status EndProgram gave, or nullopt when body returned.
  static std::optional<int> EndStatus(const std::function<void()>& body) {
    try {
      body();
    } catch (const ui::ProgramEnd& end) {
      return end.status;
    }
    return std::nullopt;
  }

  // The message of the script failure body raises, or "" when none.
  static std::string FailureOf(const std::function<void()>& body) {
    try {
      body();
    } catch (const ui::ScriptFailure& failure) {
      return failure.what();
    }
    return "";
  }

  // Writes every focus event and click of the form's controls to the log.
  void Watch(ui::Form& form) {
    for (const auto& owned : form.controls()) {
      ui::Control& c = *owned;
      const std::string name = c.index < 0 ? c.name : c.name + "(" + std::to_string(c.index) + ")";
      c.onGotFocus = [this, name] { log.push_back("got " + name); };
      c.onLostFocus = [this, name] { log.push_back("lost " + name); };
      if (!c.onClick) c.onClick = [this, name] { log.push_back("click " + name); };
    }
  }

  static std::string FocusName() {
    const ui::Control* c = ui::ActiveControl();
    return c ? c->name : "none";
  }

  // Screen line row, as the user sees it.
  static std::string Line(int row) { return ui::ScreenLines().at(row); }

  ui::ScriptDriver script;
  std::vector<std::string> log;
};

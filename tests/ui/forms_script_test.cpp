// The script driver itself: how it fails (an unexpected box, an expected box
// that is not there, a click on something hidden or disabled, a modal loop
// that waits when the steps have run out), what it records, and that
// DoEvents never starts a step.
#include "ui_fixture.h"

namespace {

using ui::Kind;

// The form has a button that opens a message box, a hidden one and a disabled one, so that a
// script can run into each kind of failure.
class ScriptTest : public UiTest {
 protected:
  ScriptTest()
      : form("frmScript", "Script", 2, 5, 10, 50,
             {
                 {"txtName", Kind::TextBox, 1, 1, 1, 20, 0, ""},
                 {"cmdWarn", Kind::Button, 3, 1, 1, 12, 1, "Warn"},
                 {"cmdHidden", Kind::Button, 5, 1, 1, 12, 2, "Hidden"},
                 {"cmdOff", Kind::Button, 5, 20, 1, 12, 3, "Off"},
             }) {
    form["cmdWarn"].onClick = [] { ui::MsgBox("Careful!\r\nReally.", ui::Buttons::Ok, "Warning"); };
    form["cmdHidden"].visible = false;
    form["cmdOff"].enabled = false;
  }

  // The failure of showing the form modally with the script as it stands.
  std::string Failure() {
    // Show takes its input from whichever driver is attached, so this also serves a test that
    // attaches a driver of its own. The result is empty when nothing failed.
    return FailureOf([&] { ui::Show(form, true); });
  }

  ui::Form form;
};

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// The typed text is the step that is due when the box opens, and it does not answer a box, so the
// driver fails. The failure message writes the line break as visible \r\n escapes, while BoxesSeen
// keeps the real characters, in the form title|text.
TEST_F(ScriptTest, AnUnexpectedBoxFailsWithItsTextAndTheScreen) {
  script.Click("frmScript", "cmdWarn").Type("abc");
  const std::string failure = Failure();
  EXPECT_TRUE(Contains(failure, "\"Careful!\\r\\nReally.\" (title \"Warning\") came unexpectedly"))
      << failure;
  EXPECT_TRUE(Contains(failure, "The screen:\n")) << failure;
  EXPECT_TRUE(Contains(failure, "Careful!")) << failure;
  EXPECT_EQ(script.BoxesSeen(), std::vector<std::string>{"Warning|Careful!\r\nReally."});
}

TEST_F(ScriptTest, AnExpectedBoxThatIsNotThereOrDiffersFails) {
  struct Case {
    const char* text;
    const char* title;
    const char* says;
  };
  // An empty title accepts whatever title the box has, as the first case shows; a title that is
  // given must match. A null says means that the script must run through without a failure.
  const Case cases[] = {
      {"Careful!\r\nReally.", "", nullptr},
      {"Careful!\r\nReally.", "Warning", nullptr},
      {"Careful!", "", "but found the message box \"Careful!\\r\\nReally.\" (title \"Warning\")"},
      {"Careful!\r\nReally.", "Error", "expected the message box"},
  };
  for (const Case& c : cases) {
    ui::ResetForTest();
    ui::ScriptDriver fresh;
    ui::Attach(fresh);
    // Hiding the form ends the modal loop, so a case that matches returns from Show before the
    // steps run out, which would be a failure of its own.
    fresh.Click("frmScript", "cmdWarn").ExpectBox(c.text, ui::Answer::Ok, c.title).Then([this] {
      ui::Hide(form);
    });
    const std::string failure = Failure();
    if (c.says) {
      EXPECT_TRUE(Contains(failure, c.says)) << failure;
    } else {
      EXPECT_EQ(failure, "");
    }
  }
}

TEST_F(ScriptTest, ABoxExpectedWhereThereIsNoneFails) {
  script.ExpectBox("Saved.");
  EXPECT_TRUE(Contains(Failure(), "expected the message box \"Saved.\" but found no box"));
  // The second half needs a driver with no steps left over from the failure above. MsgBox is
  // called directly, without a form, since the kind of box is what must differ here.
  ui::ScriptDriver input;
  ui::Attach(input);
  input.ExpectInput("Name:", "Bob");
  const std::string failure = FailureOf([] { ui::MsgBox("Name?"); });
  EXPECT_TRUE(
      Contains(failure, "expected the input box \"Name:\" but found the message box \"Name?\""))
      << failure;
}

TEST_F(ScriptTest, AClickOnSomethingHiddenDisabledOrUnknownFails) {
  struct Case {
    const char* form;
    const char* control;
    const char* says;
  };
  const Case cases[] = {
      {"frmScript", "cmdHidden", "frmScript.cmdHidden is hidden"},
      {"frmScript", "cmdOff", "frmScript.cmdOff is disabled"},
      {"frmScript", "cmdNone", "frmScript has no control cmdNone"},
      {"frmNone", "cmdWarn", "there is no form frmNone"},
  };
  // Every case gets a reset interface and its own driver, so a step that failed has no effect on
  // the next case.
  for (const Case& c : cases) {
    ui::ResetForTest();
    ui::ScriptDriver fresh;
    ui::Attach(fresh);
    fresh.Click(c.form, c.control);
    const std::string failure = FailureOf([&] { ui::Show(form, true); });
    EXPECT_TRUE(Contains(failure, c.says)) << failure;
  }
}

// Failing here keeps a script that is too short from hanging the test run. The text shows that the
// steps before the end were carried out.
TEST_F(ScriptTest, AModalLoopThatWaitsWhenTheStepsHaveRunOutFails) {
  script.Type("abc");
  const std::string failure = Failure();
  EXPECT_TRUE(Contains(failure,
                       "the program waits for input in frmScript but the script has no more steps"))
      << failure;
  EXPECT_EQ(form["txtName"].Text(), "abc");
}

// The x is still waiting after DoEvents, so Done is false and the field keeps "busy", yet the new
// text has reached the screen. Asked directly with false, Next likewise gives an event of type
// None and leaves the step alone.
TEST_F(ScriptTest, DoEventsFlushesTheScreenButNeverStartsAStep) {
  ui::Show(form);
  form["txtName"].SetText("busy");
  script.Type("x");
  ui::DoEvents();
  EXPECT_FALSE(script.Done());
  EXPECT_EQ(form["txtName"].Text(), "busy");
  EXPECT_TRUE(Contains(script.ScreenText(), "busy"));
  EXPECT_EQ(script.Next(ui::WaitState{}, false).type, ui::Event::Type::None);
}

// No form is needed: both calls go straight to the attached driver, and the busy state can be read
// from ui as well.
TEST_F(ScriptTest, BellsAndTheBusyPointerReachTheDriver) {
  ui::Beep();
  ui::SetBusy(true);
  EXPECT_EQ(script.Bells(), 1);
  EXPECT_TRUE(script.IsBusy());
  EXPECT_TRUE(ui::Busy());
  ui::SetBusy(false);
  EXPECT_FALSE(script.IsBusy());
}

}  // namespace

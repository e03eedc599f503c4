// The help window frmHelp. Each page is a table of keys and what they do in
// one kind of window, followed by the keys every window shares; a description
// wider than its column goes on in the rows below. The page scrolls by the
// scroll bar's keys (Up, Down, PgUp, PgDn, Home, End), the wheel and the bar
// itself.
#include "screens/help.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

// Turns fixed tables of keys and descriptions into rows of text and shows fifteen of them at a
// time. ShowHelp has HelpLines build the rows for a page, which it does through AddEntry and
// Wrapped, and keeps them in ShownLines. It then sets the scroll bar's range, and from there on
// each change of the bar's value makes scrHelp_Change copy the rows in sight into the labels.
// ShownLines has to be filled before the range is set or the labels are drawn, since both are
// worked out from it.
HelpForm frmHelp;

namespace {

// One row of a page's table. Keys null: a heading; what empty: a blank row.
struct HelpEntry {
  // Points to a string literal, so nothing here owns or frees it. AddEntry tests it for null
  // before making a string of it.
  const char* keys;
  // Must not be null, even for a heading or a blank row: AddEntry makes a string of it either way.
  const char* what;
};

// Holds only what is special to one kind of window; HelpLines adds the shared rows.
struct HelpPageText {
  // The key PageText searches by, so the order of the pages need not follow the enumeration.
  HelpPage page;
  const char* window;  // in the caption
  std::vector<HelpEntry> entries;
};

// Sixteen columns for the keys leave 71 - 16 = 55 for the description. The longest keys text,
// "Tab, Shift+Tab", takes 14, which keeps two blanks before the description; AddEntry would cut
// one longer than 16.
constexpr int kKeysWidth = 16;
// Equal to the width of the lblLine labels in the form's design. The labels do not wrap, so the
// two have to change together.
constexpr int kLineWidth = 71;

// clang-format off
const std::vector<HelpPageText> kPages = {
    {HelpPage::ProblemList, "Problem List", {
        {"Up, Down", "the previous or the next report"},
        {"PgUp, PgDn", "a page of reports up or down"},
        {"Home, End", "the first or the last report (Ctrl+PgUp, Ctrl+PgDn too)"},
        {"Enter", "views the current report"},
        {"Click", "makes a line current; a double click views its report"},
        {"Wheel", "scrolls three reports at a time"},
        {"Scroll bar", "a click or a drag moves through the list"},
        {"Alt+E", "EditPR: New, and the commands the report's state allows"},
        {"Alt+V", "View: the current report"},
        {"Alt+S", "Select: which reports the list shows, in which order"},
        {"Alt+P", "Projects: another project"},
        {"Alt+R", "Reports: printed reports of the project"},
        {"Alt+T", "Setup: users, projects, lists, templates, workflow, your password"},
        {"Alt+A, Alt+X", "About, Exit"},
    }},
    {HelpPage::View, "Viewing a Report", {
        {"Esc, Alt+L", "List: back to the problem list"},
        {"Alt+N, Alt+P", "Next, Previous: the next or the previous report listed"},
        {"Alt+T", "Print: the report to a printer port or a file"},
        {"Alt+E", "EditPR: a command on this report"},
        {"Alt+W", "Window: 1 Data, 2 Description to 5 Verification, MinMax"},
        {"Tab", "the next text; after the Verification the Description"},
        {"Ctrl+M, F6", "MinMax: the text over the whole screen, and back"},
        {"Up, Down", "through the text; PgUp, PgDn by a page"},
        {"Home, End", "the start or the end of a line; with Ctrl, of the text"},
        {"Shift+arrows", "select; Ctrl+C copies the selection"},
        {"Wheel", "scrolls the text; a click places the caret"},
    }},
    {HelpPage::EditData, "Editing a Report: the Data Form", {
        {"Tab, Shift+Tab", "the next or the previous open field; after the last one the text window"},
        {"Up, Down", "step a priority, type, detection or status field through its entries; a letter steps to an entry that starts with it"},
        {"F4", "opens the field's pick list, as do Alt+Down, Ctrl+Down and Shift+Down (in the status field F4 only) and a click on the arrow beside the field"},
        {"Down, F4", "in a field that names a person: the list of users"},
        {"Alt+S", "Save: checks the report, saves it and lists again"},
        {"Esc, Alt+C", "Cancel: drops the edit; Esc asks first when anything was changed"},
        {"Alt+W", "Window: 1 Data, the texts the command shows, MinMax"},
        {"Ctrl+M, F6", "MinMax: the text window over the whole screen, and back"},
    }},
    {HelpPage::EditText, "Editing a Report: the Text Window", {
        {"Typing", "goes into the text; Enter starts a new line"},
        {"Arrows", "move the caret; PgUp, PgDn by a page; Ctrl+Left and Ctrl+Right by a word"},
        {"Home, End", "the start or the end of a line; with Ctrl, of the text"},
        {"Shift+moves", "select, as a drag with the mouse does"},
        {"Ctrl+C, X, V", "copy, cut and paste (also Ctrl+Ins, Shift+Del and Shift+Ins)"},
        {"Alt+E", "Edit: Copy, Cut, Paste, Delete and Paste File"},
        {"Tab", "on to the command's field of the data form; in Modify the next text"},
        {"Alt+W", "Window: 1 Data, the texts the command shows, MinMax"},
        {"Ctrl+M, F6", "MinMax: the text over the whole screen, and back"},
        {"Alt+S", "Save: checks the report, saves it and lists again"},
        {"Esc, Alt+C", "Cancel: drops the edit; Esc asks first when anything was changed"},
        {"Wheel", "scrolls the text; a click places the caret"},
    }},
    {HelpPage::PickList, "Pick List", {
        {"Up, Down", "the previous or the next entry; PgUp, PgDn by a page"},
        {"Home, End", "the first or the last entry"},
        {"A letter", "the next entry that starts with it"},
        {"Enter, Tab", "chooses the entry for the field"},
        {"Click", "chooses the entry clicked"},
        {"Esc", "closes the list without a choice"},
    }},
    {HelpPage::Select, "Select and Sort", {
        {"Alt+letter", "ticks or clears the box with that underlined letter"},
        {"Space, click", "ticks or clears the box in focus"},
        {"Up, Down", "step the priority, type or sort key through its entries; a letter steps to an entry that starts with it"},
        {"F4", "opens the field's pick list, as do Alt+Down, Ctrl+Down and Shift+Down and a click on the arrow beside the field"},
        {"Down, F4", "in a field that names a person: the list of users"},
        {"Enter, Alt+O", "OK: the list shows the reports selected, in the order chosen"},
        {"Esc, Alt+C", "Cancel: the selection stays as it was"},
        {"Alt+L", "Select All: every report, each criterion cleared"},
        {"Alt+I", "Invert: each status box the other way round"},
    }},
    {HelpPage::Reports, "Reports and Printing", {
        {"Alt+letter", "ticks or clears the report with that underlined letter"},
        {"Space, click", "ticks or clears the report in focus"},
        {"Tab, Shift+Tab", "the dates and report numbers, the buttons"},
        {"Alt+P", "Print: asks where to, then prints the reports ticked"},
        {"Esc, Alt+C", "Close"},
        {"", ""},
        {nullptr, "Where to print"},
        {"Up, Down", "LPT1, LPT2, LPT3 or a file"},
        {"Alt+1, 2, 3", "a printer port"},
        {"Alt+F", "a file: the focus goes on to its name"},
        {"Alt+N", "the file name; typing replaces the name shown"},
        {"Enter, Alt+O", "OK: prints there"},
        {"Esc, Alt+C", "Cancel: prints nothing"},
    }},
    {HelpPage::Setup, "Setup", {
        {"Up, Down", "move in a list; PgUp, PgDn, Home and End too"},
        {"Space, click", "ticks or clears a box, or chooses an option"},
        {"Enter, click", "presses the button in focus"},
        {"Esc", "Cancel or Close: leaves without what OK would save"},
    }},
    {HelpPage::Dialog, "This Window", {
        {"Up, Down", "move in a list; PgUp, PgDn, Home and End too"},
        {"Enter, click", "presses the button in focus, or the OK button"},
        {"Esc", "Cancel or Close, where the window has one"},
    }},
};

// The first two entries, a blank row and a heading, part these keys from the page's own. With its
// one wrapped description the table makes 12 rows, which every page carries at its end.
const std::vector<HelpEntry> kEveryWindow = {
    {"", ""},
    {nullptr, "In every window"},
    {"F1", "these keys, for the window in use"},
    {"F10", "the menu bar: Left, Right pick a title, Enter opens it"},
    {"Alt+letter", "the title, field or button whose letter is underlined"},
    {"Tab, Shift+Tab", "the next or the previous field or button; a text field reached so is selected, and typing replaces it"},
    {"Enter", "a dialog's OK or default button"},
    {"Esc", "closes a menu, or a dialog by its Cancel or Close"},
    {"Click", "focuses a field, presses a button, ticks a box"},
    {"Wheel", "scrolls the list or the text under the pointer"},
    {"Shift+arrows", "select in a text; Ctrl+C, X, V copy, cut and paste"},
};
// clang-format on

const HelpPageText& PageText(HelpPage page) {
  // The reference returned points into kPages, which is never changed, so it stays valid while the
  // program runs.
  for (const HelpPageText& text : kPages) {
    if (text.page == page) return text;
  }
  // A page without an entry gets the last one, the general text for HelpPage::Dialog. That entry
  // therefore has to stay at the end of kPages when pages are added.
  return kPages.back();
}

// Breaks a description into rows of at most width characters, after the
// last blank that fits.
std::vector<std::string> Wrapped(std::string_view what, std::size_t width) {
  std::vector<std::string> rows;
  // A text of exactly width characters is not broken.
  while (what.size() > width) {
    // The search starts at position width, one past the last character that fits, so that a blank
    // there still gives a full row. With width 55, "the next or the previous open field; after the
    // last one the text window" (71 characters) has a blank at 55: the first row takes the 55
    // characters up to "one", the second the 15 of "the text window".
    std::size_t cut = what.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = width;
    rows.emplace_back(what.substr(0, cut));
    what.remove_prefix(std::min(what.size(), cut + 1));
  }
  // Runs for an empty text too, so there is always at least one row; AddEntry relies on that to
  // show the keys, or a blank row, when there is no description.
  rows.emplace_back(what);
  return rows;
}

// Appends one entry as one or more finished rows, the keys on the first of them only.
void AddEntry(std::vector<std::string>& lines, const HelpEntry& entry) {
  // A heading starts in the first column and is not wrapped, so it has to fit the label's width.
  // The return also keeps the null pointer away from the string made of keys below.
  if (entry.keys == nullptr) {
    lines.emplace_back(entry.what);
    return;
  }
  const std::string indent(kKeysWidth, ' ');
  bool first = true;
  for (const std::string& row : Wrapped(entry.what, kLineWidth - kKeysWidth)) {
    std::string line = first ? std::string(entry.keys) : indent;
    // Fills the keys up to the column where descriptions start, so that the first row lines up
    // with the indented rows after it.
    line.resize(kKeysWidth, ' ');
    line += row;
    // A blank entry would otherwise leave a row of 16 blanks; it is stored as an empty string
    // instead.
    lines.push_back(line.find_first_not_of(' ') == std::string::npos ? "" : line);
    first = false;
  }
}

// Written by ShowHelp and read by scrHelp_Change. Closing the window leaves it filled; the next
// page shown replaces it, and ResetHelp empties it.
std::vector<std::string> ShownLines;  // the page on show

void scrHelp_Change() {
  const int top = frmHelp.scrHelp.Value();
  for (int i = 0; i < kHelpRows; ++i) {
    const std::size_t at = static_cast<std::size_t>(top + i);
    // Rows past the end are set to empty rather than skipped, or text of a page shown before would
    // stay in them.
    frmHelp.lblLine[static_cast<std::size_t>(i)].caption =
        at < ShownLines.size() ? ShownLines[at] : "";
  }
}

}  // namespace

// Over the desktop under the menu bar, clear of the status bar's row.
HelpForm::HelpForm() : ui::Form("frmHelp", "Help", 1, 2, 21, 76) {
  for (ui::Control& line : lblLine) {
    line.useMnemonic = false;  // "&" is a character of the text here
    line.wordWrap = false;
  }
  quiet = true;  // the fields under it neither lose nor get the focus
  // Tied to the rows in sight, so the bar's large step follows when kHelpRows changes.
  scrHelp.largeChange = kHelpRows;
  // The constructor may set handlers that use ShownLines, but must not itself read the tables:
  // frmHelp is defined above them and is built first.
  scrHelp.onChange = scrHelp_Change;
  // The wheel scrolls three rows a notch, as in the program's texts.
  scrHelp.onWheel = [](int rows) { frmHelp.scrHelp.SetValue(frmHelp.scrHelp.Value() + rows); };
  // Enter and Esc close; the focus stays on the bar, whose keys scroll.
  cmdClose.tabStop = false;
  cmdClose.defaultButton = true;
  cmdClose.cancelButton = true;
  // Hiding the form is all that closing takes: ShowHelp tests Visible() and sets lines, caption
  // and range anew each time.
  cmdClose.onClick = [] { ui::Hide(frmHelp); };
}

// Builds the rows afresh at each call without touching the window. Descriptions are already
// wrapped here, so the number of strings is the number of rows to scroll through.
std::vector<std::string> HelpLines(HelpPage page) {
  std::vector<std::string> lines;
  for (const HelpEntry& entry : PageText(page).entries) AddEntry(lines, entry);
  for (const HelpEntry& entry : kEveryWindow) AddEntry(lines, entry);
  return lines;
}

// For HelpPage::Setup this gives "Help - Setup"; a page without an entry is named by the fallback
// of PageText.
std::string HelpCaption(HelpPage page) {
  return std::string("Help - ") + PageText(page).window;
}

// Everything the window shows is set while it is still hidden, in the order lines, range, value,
// labels.
void ShowHelp(HelpPage page) {
  HelpForm& f = frmHelp;
  // A call while the window is open changes nothing, even if it asks for another page.
  if (f.Visible()) return;  // one help at a time
  ShownLines = HelpLines(page);
  f.caption = HelpCaption(page);
  // The largest value puts the last line on the bottom row: 16 lines give 1, 15 lines give 0. The
  // size is made an int before the subtraction, so a page shorter than the window comes out
  // negative and is raised to 0, where an unsigned result would wrap to a huge number.
  f.scrHelp.max = std::max(0, static_cast<int>(ShownLines.size()) - kHelpRows);
  f.scrHelp.SetValue(0);
  scrHelp_Change();  // the value may have been 0 already
  f.scrHelp.SetFocus();
  ui::Show(f, true);
}

// The lines live outside the form, so renewing the form does not clear them.
void ResetHelp() {
  ui::Renew(frmHelp);
  ShownLines.clear();
}

// The priorities dialog frmPriority. Field k holds the name of priority k; OK
// writes each filled field as the caption "k name" and Cancel changes
// nothing.
//
// A report stores its priority as a number and shows the caption at that
// place of the list, so the list is kept numbered from 1 without gaps: OK
// refuses an empty field before a filled one (a gap would make every later
// report show the caption of the next priority) and refuses an empty list.
// When a name moves to another number, or a number loses its name, OK asks
// first, since stored reports keep their numbers.
#include "setup/priority.h"

#include <cstddef>
#include <string>
#include <vector>

#include "platform/text.h"
#include "records/constant.h"
#include "records/global.h"
#include "records/util.h"
#include "screens/pr.h"
#include "setup/config.h"

PriorityForm frmPriority;

namespace {

PriorityForm& f = frmPriority;

constexpr int kLevels = 6;

// The name of a caption "k name".
std::string NameOf(const std::string& caption) {
  return text::Sub(caption, 2);
}

std::string CaptionOf(int number, const std::string& name) {
  return std::to_string(number) + " " + name;
}

// The names of the fields, blanks trimmed, in field order.
std::vector<std::string> TypedNames() {
  std::vector<std::string> names;
  for (ui::Control& field : f.txtPriority) names.push_back(text::Trim(field.Text()));
  return names;
}

// The number of the first empty field that a filled one follows; 0 when there
// is no gap.
int FirstGap(const std::vector<std::string>& names) {
  for (int k = 0; k < kLevels; ++k) {
    if (!names[k].empty()) continue;
    for (int later = k + 1; later < kLevels; ++later) {
      if (!names[later].empty()) return k + 1;
    }
  }
  return 0;
}

// Whether a name stands in a list of names at another place than at.
bool ElsewhereIn(const std::vector<std::string>& names, const std::string& name, std::size_t at) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != at && !name.empty() && text::CollateEqual(names[i], name)) return true;
  }
  return false;
}

// The lines telling what stored reports will show instead, for each number
// that loses its name, or whose old name or new name stands at another
// number; a name changed in its place is a rename and is not told.
std::string RenumberedLines(const std::vector<std::string>& before,
                            const std::vector<std::string>& names) {
  std::vector<std::string> oldNames;
  for (const std::string& caption : before) oldNames.push_back(NameOf(caption));
  std::string lines;
  for (std::size_t i = 0; i < oldNames.size() && i < names.size(); ++i) {
    const std::string& old = oldNames[i];
    if (old.empty() || text::CollateEqual(old, names[i])) continue;
    const bool moved =
        names[i].empty() || ElsewhereIn(names, old, i) || ElsewhereIn(oldNames, names[i], i);
    if (!moved) continue;
    const int number = static_cast<int>(i) + 1;
    lines += "\r\n  priority " + std::to_string(number) + ": " +
             (names[i].empty() ? std::string("no caption") : CaptionOf(number, names[i])) +
             " instead of " + before[i];
  }
  return lines;
}

std::vector<std::string> ListedCaptions() {
  std::vector<std::string> captions;
  for (int i = 0; i < frmProbRpt.lstPriority.ListCount(); ++i) {
    captions.push_back(frmProbRpt.lstPriority.List(i));
  }
  return captions;
}

void SetPriorityList(const std::vector<std::string>& captions) {
  ClearList(frmProbRpt.lstPriority);
  for (const std::string& caption : captions) frmProbRpt.lstPriority.AddItem(caption);
}

void cmdOK_Click() {
  const std::vector<std::string> names = TypedNames();
  if (names[0].empty() && FirstGap(names) == 0) {
    ui::MsgBox("Priority 1 needs a name: a project has at least one priority.");
    f.txtPriority[0].SetFocus();
    return;
  }
  if (const int gap = FirstGap(names); gap != 0) {
    ui::MsgBox("Priority " + std::to_string(gap) +
               " has no name.\r\nPriorities are numbered from 1 without gaps: fill it, or move "
               "the names after it up.");
    f.txtPriority[static_cast<std::size_t>(gap - 1)].SetFocus();
    return;
  }
  const std::vector<std::string> before = ListedCaptions();
  const std::string renumbered = RenumberedLines(before, names);
  if (!renumbered.empty() &&
      ui::MsgBox("Stored reports keep their priority numbers, so they will show" + renumbered +
                     "\r\nSave the priorities?",
                 ui::Buttons::OkCancel) != ui::Answer::Ok) {
    return;
  }
  std::vector<std::string> captions;
  for (int k = 1; k <= kLevels; ++k) {
    const std::string& name = names[static_cast<std::size_t>(k - 1)];
    if (!name.empty()) captions.push_back(CaptionOf(k, name));
  }
  SetPriorityList(captions);
  ShowStatus("Saving setup parameters");
  const bool saved = WritePriorities();
  ShowStatus("");
  // A list that could not be written is not used either: the data form keeps
  // offering what the table holds, and the dialog stays for OK again.
  if (!saved) {
    SetPriorityList(before);
    return;
  }
  ui::Hide(frmPriority);
}

void cmdCancel_Click() {
  ui::Hide(frmPriority);
}

}  // namespace

PriorityForm::PriorityForm() : ui::Form("frmPriority", "Priority Setup", 5, 21, 15, 38) {
  for (ui::Control& field : txtPriority) {
    field.onKeyUp = [&field](int, int) { WrapCaretAndFit(field); };
  }
  cmdOK.defaultButton = true;
  cmdCancel.cancelButton = true;
  cmdOK.onClick = cmdOK_Click;
  cmdCancel.onClick = cmdCancel_Click;
}

void PriorityForm::Show() {
  const ui::Control& list = frmProbRpt.lstPriority;
  for (int i = 0; i < kLevels; ++i) {
    txtPriority[static_cast<std::size_t>(i)].SetText(i < list.ListCount() ? NameOf(list.List(i))
                                                                          : "");
  }
  txtPriority[0].SetFocus();
  ui::Show(*this, true);
}

void ShowSetupPriorities() {
  frmPriority.Show();
}

void ResetPriority() {
  ui::Renew(frmPriority);
}

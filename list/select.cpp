// The select-and-sort dialog frmSelect, over the whole screen. Its controls
// are the selection the list model tests each report against; OK rebuilds the
// list with them, Cancel puts them back as the last OK left them. Every box
// starts clear and every field empty, so the first list shows every report in
// number order. The dialog also owns the in-text search of "contains", which
// reads the report text files on several threads at once.
#include "list/select.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "list/pr_list.h"
#include "list/problist.h"
#include "platform/files.h"
#include "platform/text.h"
#include "records/constant.h"
#include "records/fxwl.h"
#include "records/global.h"
#include "records/util.h"
#include "screens/pr.h"

namespace {

// The values of every check box and text field of the dialog as the last OK
// left them, in design order (the status boxes first).
struct Snapshot {
  std::vector<int> values;
  std::vector<std::string> texts;
};
Snapshot SelectionSnapshot;

// Raised while Cancel and Invert set boxes themselves, so the click rules do
// not answer each box as it changes and the values set are exactly those
// meant.
bool settingBoxes = false;

constexpr const char* kSortKeys[] = {"Number", "Priority", "Status", "Date"};

SelectForm& f = frmSelect;

bool InSnapshot(const ui::Control& c) {
  return c.kind == ui::Kind::CheckBox || c.kind == ui::Kind::TextBox;
}

void TakeSnapshot(const SelectForm& dialog) {
  SelectionSnapshot = {};
  for (const auto& c : dialog.controls()) {
    if (!InSnapshot(*c)) continue;
    SelectionSnapshot.values.push_back(c->Value());
    SelectionSnapshot.texts.push_back(c->Text());
  }
}

void RestoreSnapshot() {
  settingBoxes = true;
  std::size_t i = 0;
  for (const auto& c : f.controls()) {
    if (!InSnapshot(*c) || i >= SelectionSnapshot.values.size()) continue;
    if (c->kind == ui::Kind::CheckBox) {
      c->SetValue(SelectionSnapshot.values[i]);
    } else {
      c->SetText(SelectionSnapshot.texts[i]);
    }
    ++i;
  }
  settingBoxes = false;
}

// The status boxes: chkStatus(0) is ticked exactly while one of the eight is,
// and clearing it clears them all.
bool AnyStatusTicked() {
  for (int status = kNew; status <= kClosed; ++status) {
    if (f.chkStatus[static_cast<std::size_t>(status)].Value() != 0) return true;
  }
  return false;
}

void chkStatus0_Click() {
  if (settingBoxes || f.chkStatus[0].Value() != 0) return;
  for (int status = kNew; status <= kClosed; ++status) {
    f.chkStatus[static_cast<std::size_t>(status)].SetValue(0);
  }
}

void chkStatusN_Click() {
  if (settingBoxes) return;
  f.chkStatus[0].SetValue(AnyStatusTicked() ? 1 : 0);
}

void cmdInvert_Click() {
  settingBoxes = true;
  for (int status = kNew; status <= kClosed; ++status) {
    ui::Control& box = f.chkStatus[static_cast<std::size_t>(status)];
    box.SetValue(box.Value() != 0 ? 0 : 1);
  }
  settingBoxes = false;
  chkStatusN_Click();
}

// Ticking a person criterion with no name names the signed-on user.
void FillWithCurrentUser(const ui::Control& box, ui::Control& field) {
  if (box.Value() != 0 && text::CollateEqual(field.Text(), "")) {
    field.SetText(text::TrimRight(CurrentUser));
  }
}

// Pick lists. F4 opens one, as do the Down arrow with Shift, Ctrl or Alt held
// (a plain Down steps through a choice list, and opens the user list).
bool PickListKey(int keyCode, int shiftState) {
  return keyCode == ui::key::F4 ||
         (keyCode == ui::key::Down &&
          (shiftState & (ui::shift::Shift | ui::shift::Ctrl | ui::shift::Alt)) != 0);
}

void OpenUserList(ui::Control& field) {
  const ui::Control* users = UserList != nullptr ? UserList() : nullptr;
  if (users != nullptr) OpenPickListBelow(field, *users);
}

void PersonKeyUp(ui::Control& field, int keyCode) {
  if (keyCode == ui::key::Down || keyCode == ui::key::F4) OpenUserList(field);
}

// The keys that move a choice list: the arrows up and down, letters, digits
// and the blank. Other keys (Tab and Enter among them, whose key up may come
// after the dialog has closed) leave the field as typed.
bool MovesChoice(int keyCode) {
  return keyCode == ui::key::Up || keyCode == ui::key::Down || keyCode == ui::key::Space ||
         (keyCode >= '0' && keyCode <= '9') || (keyCode >= 'A' && keyCode <= 'Z');
}

// The field shows the entry the key moves its list to; with no entry to move
// to (an empty list) the field keeps what was typed, since the dialog takes
// free text (a priority is read by its leading number).
void ChoiceKeyUp(ui::Control& field, ui::Control& list, int keyCode, int shiftState, bool above) {
  if (PickListKey(keyCode, shiftState)) {
    return above ? OpenPickListAbove(field, list) : OpenPickListBelow(field, list);
  }
  if (!MovesChoice(keyCode)) return;
  ListKeyNavigate(keyCode, list);
  const int i = list.ListIndex();
  if (i >= 0) field.SetText(list.List(i));
}

void cmdAll_Click() {
  f.chkStatus[0].SetValue(0);
  for (ui::Control& box : f.chkStatus) box.SetValue(0);
  for (ui::Control* box : {&f.chkAssignedTo, &f.chkNeedWork, &f.chkOrigBy, &f.chkPriority,
                           &f.chkType, &f.chkContains, &f.chkInText}) {
    box->SetValue(0);
  }
  for (ui::Control* field :
       {&f.txtAssignedTo, &f.txtOrigBy, &f.txtPriority, &f.txtType, &f.txtContains}) {
    field->SetText("");
  }
}

void cmdOk_Click() {
  ui::Hide(frmSelect);
  ui::Show(frmProbList);
  TakeSnapshot(frmSelect);
  ShowStatus("Searching and sorting");
  OpenProblemList();
  ShowStatus("");
}

void cmdCancel_Click() {
  RestoreSnapshot();
  ui::Hide(frmSelect);
  ui::Show(frmProbList);
}

void WireSelect(SelectForm& s) {
  s.chkStatus[0].onClick = chkStatus0_Click;
  for (int status = kNew; status <= kClosed; ++status) {
    s.chkStatus[static_cast<std::size_t>(status)].onClick = chkStatusN_Click;
  }
  s.cmdInvert.onClick = cmdInvert_Click;
  s.chkAssignedTo.onClick = [] { FillWithCurrentUser(f.chkAssignedTo, f.txtAssignedTo); };
  s.chkOrigBy.onClick = [] { FillWithCurrentUser(f.chkOrigBy, f.txtOrigBy); };
  s.txtAssignedTo.onKeyUp = [](int code, int) { PersonKeyUp(f.txtAssignedTo, code); };
  s.txtOrigBy.onKeyUp = [](int code, int) { PersonKeyUp(f.txtOrigBy, code); };
  s.lblAssignedTo.onClick = [] { OpenUserList(f.txtAssignedTo); };
  s.lblOrigBy.onClick = [] { OpenUserList(f.txtOrigBy); };

  s.txtPriority.onGotFocus = [] { SyncFieldWithList(f.txtPriority, frmProbRpt.lstPriority); };
  s.txtPriority.onKeyUp = [](int code, int shift) {
    ChoiceKeyUp(f.txtPriority, frmProbRpt.lstPriority, code, shift, false);
  };
  s.lblPriority.onClick = [] { OpenPickListBelow(f.txtPriority, frmProbRpt.lstPriority); };
  s.txtType.onGotFocus = [] { SyncFieldWithList(f.txtType, frmProbRpt.lstProbType); };
  s.txtType.onKeyUp = [](int code, int shift) {
    ChoiceKeyUp(f.txtType, frmProbRpt.lstProbType, code, shift, false);
  };
  s.lblType.onClick = [] { OpenPickListAbove(f.txtType, frmProbRpt.lstProbType); };
  s.txtSortKey.onGotFocus = [] { SyncFieldWithList(f.txtSortKey, f.lstSortKey); };
  s.txtSortKey.onKeyUp = [](int code, int shift) {
    ChoiceKeyUp(f.txtSortKey, f.lstSortKey, code, shift, true);
  };
  s.lblSortKey.onClick = [] { OpenPickListAbove(f.txtSortKey, f.lstSortKey); };

  s.cmdAll.onClick = cmdAll_Click;
  s.cmdOk.onClick = cmdOk_Click;
  s.cmdCancel.onClick = cmdCancel_Click;
}

// One text file searched: its four texts as the file lays them out, in the
// order Description, Investigation, Resolution, Verification. A file that
// cannot be read, whole or at all, counts as one without the string.
bool TextFileHolds(const std::string& path, std::u32string_view foldedNeedle) {
  try {
    std::vector<std::string> lines;
    if (!fs::ReadLines(path, lines)) return false;
    const ReportTextSet texts = ParseReportTexts(lines);
    for (const std::string* t :
         {&texts.Description, &texts.Investigation, &texts.Resolution, &texts.Verification}) {
      if (text::ContainsFolded(*t, foldedNeedle)) return true;
    }
  } catch (const std::exception&) {
    // Too large to hold: searched as empty, like a file that cannot be read.
  }
  return false;
}

// Files are handed out to the threads in runs of this many, so a thread that
// meets slow files does not hold up the others.
constexpr std::size_t kFilesPerRun = 32;
// Reading files does not gain beyond a few threads, and the machine is shared.
constexpr unsigned kMostThreads = 8;

}  // namespace

SelectForm frmSelect;

SelectForm::SelectForm() : ui::Form("frmSelect", "Select and Sort  ", 0, 0, 25, 80) {
  txtSortKey.SetText("Number");
  lstSortKey.visible = false;
  lstSortKey.tabStop = false;
  for (const char* key : kSortKeys) lstSortKey.AddItem(key);
  txtAssignedTo.maxLength = kNameWidth;
  txtOrigBy.maxLength = kNameWidth;
  txtType.maxLength = kTypeWidth;
  cmdOk.defaultButton = true;
  cmdCancel.cancelButton = true;
  WireSelect(*this);
  TakeSnapshot(*this);  // as loaded: the first list shows every report
}

void ShowSelect() {
  ui::Show(frmSelect, true);
}

std::vector<bool> SearchReportTexts(const std::vector<int>& numbers,
                                    std::u32string_view foldedNeedle) {
  const std::size_t n = numbers.size();
  // The paths are made here, once: the threads read no shared value.
  std::vector<std::string> paths;
  paths.reserve(n);
  for (const int number : numbers) paths.push_back(ReportTextPath(number));
  std::vector<char> found(n, 0);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (;;) {
      const std::size_t from = next.fetch_add(kFilesPerRun);
      if (from >= n) return;
      const std::size_t to = std::min(n, from + kFilesPerRun);
      for (std::size_t i = from; i < to; ++i) found[i] = TextFileHolds(paths[i], foldedNeedle);
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t runs = (n + kFilesPerRun - 1) / kFilesPerRun;
  const std::size_t helpers = std::min<std::size_t>(std::min(cores, kMostThreads), runs);
  std::vector<std::thread> threads;
  for (std::size_t t = 1; t < helpers; ++t) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running share the work
    }
  }
  work();
  for (std::thread& t : threads) t.join();
  return std::vector<bool>(found.begin(), found.end());
}

void ResetSelect() {
  settingBoxes = false;
  ui::Renew(frmSelect);
}

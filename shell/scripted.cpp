// The report commands from the command line: new and the workflow commands.
// Each runs exactly as its menu entry does: the command starts on the report
// (its privilege, state and lock checks, its refresh and its set-up of the
// data form), the options fill the fields the command opens and add to the
// texts it may change, and the main window's Save writes the report (its
// checks of the form, the closing question, the save and its log line). What
// the screens would refuse is refused with their message.
#include "shell/scripted.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/batch.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/text.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/scripting.h"
#include "records/util.h"
#include "screens/editwin.h"
#include "screens/pr.h"
#include "shell/mainmenu.h"
#include "workflow/editpr.h"

namespace {

// A field of the data form as its option names it.
struct FormOption {
  const char* name;
  ui::Control& (*control)();
  ui::Control& (*list)() = nullptr;  // the pick list a value is chosen from
};

#define FIELD(member) []() -> ui::Control& { return frmProbRpt.member; }
#define HOURS(i) []() -> ui::Control& { return frmProbRpt.txtHours[i]; }

const FormOption kFormOptions[] = {
    {"title", FIELD(txtTitle)},
    {"originator", FIELD(txtOriginator)},
    {"originated", FIELD(txtOrigDate)},
    {"status", FIELD(txtStatus), FIELD(lstStatus)},
    {"priority", FIELD(txtPriority), FIELD(lstPriority)},
    {"type", FIELD(txtProbType), FIELD(lstProbType)},
    {"detection", FIELD(txtDetect), FIELD(lstDetect)},
    {"notify-customer", FIELD(chkNotify)},
    {"attachment", FIELD(chkAttachment)},
    {"investigator", FIELD(txtInvestigator)},
    {"est-hours-investigation", HOURS(0)},
    {"act-hours-investigation", HOURS(3)},
    {"investigated", FIELD(txtInvDate)},
    {"resolver", FIELD(txtResolver)},
    {"est-hours-resolution", HOURS(1)},
    {"act-hours-resolution", HOURS(4)},
    {"resolved", FIELD(txtResDate)},
    {"verifier", FIELD(txtVerifier)},
    {"est-hours-verification", HOURS(2)},
    {"act-hours-verification", HOURS(5)},
    {"verified", FIELD(txtVerDate)},
    {"closer", FIELD(txtCloser)},
    {"closed", FIELD(txtCloseDate)},
};

#undef FIELD
#undef HOURS

struct TextOption {
  const char* name;
  const char* caption;
  std::string ReportTextSet::*member;
  ReportText text;
};

const TextOption kTexts[] = {
    {"description", kDescriptionCaption, &ReportTextSet::Description, ReportText::Description},
    {"investigation", kInvestigationCaption, &ReportTextSet::Investigation,
     ReportText::Investigation},
    {"resolution", kResolutionCaption, &ReportTextSet::Resolution, ReportText::Resolution},
    {"verification", kVerificationCaption, &ReportTextSet::Verification, ReportText::Verification},
};

struct Verb {
  const char* name;
  Action action;
};

const Verb kVerbs[] = {
    {"new", Action::Originate},     {"assign", Action::Assign},
    {"postpone", Action::Postpone}, {"investigate", Action::Investigate},
    {"resolve", Action::Resolve},   {"verify", Action::Verify},
    {"fail", Action::Fail},         {"close", Action::Close},
    {"modify", Action::Modify},
};

const char* VerbOf(Action action) {
  for (const Verb& v : kVerbs) {
    if (v.action == action) return v.name;
  }
  return "";
}

// The options a command takes: every field of the form, the texts, the
// closing answer, the answer to a step not assigned to the user where the
// command asks it; new also its own short names.
std::map<std::string, bool> DeclaredOptions(Action action) {
  std::map<std::string, bool> options{{"text", true}, {"text-file", true}, {"close", true}};
  for (const FormOption& o : kFormOptions) options[o.name] = true;
  if (NotAssignedQuestion(action) != nullptr) options["continue"] = true;
  if (action == Action::Originate) {
    options["description"] = true;
    options["description-file"] = true;
  }
  return options;
}

std::string FileText(const std::string& path) {
  std::string content, cause;
  if (!fs::ReadWholeFile(path, content, &cause))
    script::Fail("Can't open file " + path + ": " + cause);
  return content;
}

// The texts to add, by their option names, from --text WHICH=TEXT and
// --text-file WHICH=F (and new's --description).
std::vector<std::pair<const TextOption*, std::string>> TextsGiven(const script::Arguments& a,
                                                                  Action action) {
  std::vector<std::pair<const TextOption*, std::string>> texts;
  const auto add = [&](const std::string& given, bool fromFile) {
    const std::size_t equals = given.find('=');
    const std::string which = given.substr(0, equals);
    const auto it = std::find_if(std::begin(kTexts), std::end(kTexts),
                                 [&](const TextOption& t) { return which == t.name; });
    if (equals == std::string::npos || it == std::end(kTexts)) {
      script::BadUsage("--text" + std::string(fromFile ? "-file" : "") +
                       " takes WHICH=" + (fromFile ? "FILE" : "TEXT") +
                       ", WHICH one of description, investigation, resolution, verification");
    }
    const std::string value = given.substr(equals + 1);
    texts.emplace_back(&*it, fromFile ? FileText(value) : value);
  };
  for (const std::string& t : a.Values("text")) add(t, false);
  for (const std::string& t : a.Values("text-file")) add(t, true);
  if (action == Action::Originate) {
    if (const auto d = a.Value("description")) texts.emplace_back(&kTexts[0], *d);
    if (const auto f = a.Value("description-file")) texts.emplace_back(&kTexts[0], FileText(*f));
  }
  return texts;
}

// A value of a pick-list field: the entry it names whole, or the one entry it
// begins, as typing the first letters chooses in the screens.
std::string ListEntry(const FormOption& o, const std::string& value) {
  ui::Control& list = o.list();
  std::vector<std::string> starting;
  for (int i = 0; i < list.ListCount(); ++i) {
    const std::string entry = list.List(i);
    if (text::CollateEqual(text::TrimRight(entry), text::TrimRight(value))) return entry;
    if (text::Upper(entry).starts_with(text::Upper(value))) starting.push_back(entry);
  }
  if (starting.size() == 1) return starting.front();
  script::Refuse("--" + std::string(o.name) + " " + value + " is " +
                 (starting.empty() ? "none" : "more than one") + " of the project's entries");
}

void FillField(const FormOption& o, const std::string& value, Action action) {
  ui::Control& field = o.control();
  if (!field.enabled || field.readOnly) {
    script::Refuse("--" + std::string(o.name) + ": " + VerbOf(action) +
                   " does not open that field of the report");
  }
  if (field.kind == ui::Kind::CheckBox) {
    field.SetValue(script::OneOf(o.name, value, {"yes", "no"}) == "yes" ? 1 : 0);
  } else {
    field.SetText(o.list ? ListEntry(o, value) : value);
  }
}

// Adds the texts to those the command may change; each joins its text on a
// line of its own.
void AddTexts(const std::vector<std::pair<const TextOption*, std::string>>& texts, Action action) {
  if (texts.empty()) return;
  StoreShownText();
  for (const auto& [t, added] : texts) {
    if (!CommandChangesText(action, t->text)) {
      script::Refuse("--text " + std::string(t->name) + ": " + VerbOf(action) +
                     " does not change that text");
    }
    std::string& now = ReportTexts.*(t->member);
    if (!now.empty() && !now.ends_with("\r\n")) now += "\r\n";
    std::string lines = added;
    // Line ends as the text window keeps them.
    for (std::size_t at = 0; (at = lines.find('\n', at)) != std::string::npos; at += 2) {
      if (at == 0 || lines[at - 1] != '\r')
        lines.insert(at, "\r");
      else
        --at;
    }
    while (lines.ends_with("\r\n")) lines.resize(lines.size() - 2);
    now += lines;
  }
  ShowTextOf(frmEditWin.caption);
}

bool InEdit() {
  return frmMainMenu.menuSave.visible;
}

}  // namespace

const char* const kCommandHelp =
    "Runs a report command on report N as its EditPR menu entry does, then saves:\n"
    "the same privilege, state and lock checks, the same checks of the form, the\n"
    "same log line. --FIELD VALUE fills a field the command opens (title,\n"
    "originator, originated, status, priority, type, detection, notify-customer,\n"
    "attachment, investigator, est-hours-investigation, act-hours-investigation,\n"
    "investigated, resolver, est-hours-resolution, act-hours-resolution, resolved,\n"
    "verifier, est-hours-verification, act-hours-verification, verified, closer,\n"
    "closed; dates as dd-mmm-yy, yes or no for the two boxes, a list's entry or its\n"
    "first letters); --text WHICH=TEXT and --text-file WHICH=F add a line (or\n"
    "lines) to a text the command may change (description, investigation,\n"
    "resolution, verification). Where the save asks \"Do you want to close the\n"
    "PR?\", --close yes|no answers; without it the command is refused. Where\n"
    "investigate, resolve, verify or fail asks whether to go on with a step that\n"
    "is not assigned to you (\"... is not assigned to you. Do you want to\n"
    "continue?\"), --continue yes|no answers; without it the command is refused.\n";

const char* const kNewHelp =
    "Originates a report as EditPR > New does, with the data form's checks and\n"
    "messages, and prints its number. --title is needed; --priority, --type and\n"
    "--detection take an entry of the project's lists or its first letters;\n"
    "--description TEXT or --description-file F gives its description.\n";

int ReportCommand(Action action, const std::vector<std::string>& args, script::Context& context) {
  const script::Arguments a(args, DeclaredOptions(action));
  const bool originate = action == Action::Originate;
  if (a.Operands().size() != (originate ? 0u : 1u)) {
    script::BadUsage(std::string(VerbOf(action)) +
                     (originate ? " takes no report number" : " takes one report number"));
  }
  const int number = originate ? 0 : script::ReportNumberOf(a.Operands()[0]);
  if (originate && !a.Value("title")) script::BadUsage("new needs --title");
  if (const auto close = a.Value("close")) {
    context.batch.Answer("Do you want to close the PR?",
                         script::OneOf("close", *close, {"yes", "no"}) == "yes");
  }
  if (const auto go = a.Value("continue")) {
    context.batch.Answer(NotAssignedQuestion(action),
                         script::OneOf("continue", *go, {"yes", "no"}) == "yes");
  }
  const auto texts = TextsGiven(a, action);
  context.signOn(context);

  if (!originate) {
    ReportTable->SetIndex("IdxNumber");
    if (!ReportTable->Seek(std::int64_t{number})) {
      script::Refuse("Problem report " + NumberText(number) + " is not in project " +
                     CurrentProject + ".");
    }
    ReadCurrentReport();
  }
  StartCommand(action);
  if (!InEdit()) return script::kRefused;  // the command's own message was told
  // However it ends, the edit ends with it and its lock goes.
  struct EndOfEdit {
    ~EndOfEdit() {
      if (InEdit()) ReturnToList();
    }
  } endOfEdit;
  for (const auto& [name, value] : a.Given()) {
    for (const FormOption& o : kFormOptions) {
      if (name == o.name) FillField(o, value, action);
    }
  }
  AddTexts(texts, action);
  SaveReport();
  if (InEdit()) return context.fileFailed ? script::kFailure : script::kRefused;  // told
  if (originate) {
    context.batch.Forget("Your problem report has been assigned number ");
    std::cout << NumberText(ProblemRecord.Number) << "\n";
  }
  return script::kDone;
}

int NewCommand(const std::vector<std::string>& args, script::Context& context) {
  return ReportCommand(Action::Originate, args, context);
}

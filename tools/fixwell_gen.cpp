// fixwell-gen: fills a project with plausible problem reports, for demos and
// for measuring the list on a large project. It saves what the program itself
// would have saved had users originated and worked every report: the PR_Data
// rows (numbered as Originate numbers them), one text file per report and one
// transaction log line per step, through the program's own routines.
//
//   fixwell-gen --home DIR --project NAME --reports N [--text-bytes B] [--seed S]
//
// A missing project is created as fixwell-setup --project creates it; reports
// are added after those a project already holds. The same seed on the same day
// gives the same reports.
//
// Each report takes a path through the workflow that the project's options
// allow, chosen so that its final state fits its age (old reports are mostly
// closed, recent ones mostly new or assigned) and every state occurs:
//   Originate -> [Postpone ->] Assign -> [Investigate ->] {Resolve -> Fail ->}
//   Resolve -> Verify -> Close
// cut short at the final state; Postpone may also end a path. Each step sets
// the fields and the text that command sets (its person, its date, its hours),
// and TranDate is the date of the last step.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/forms.h"
#include "platform/tablestore.h"
#include "platform/text.h"
#include "records/fxwl.h"
#include "records/global.h"
#include "records/util.h"
#include "screens/pr.h"
#include "setup/addproj.h"
#include "setup/config.h"
#include "tools/tool_common.h"

namespace {

constexpr const char* kUsage =
    "Usage: fixwell-gen --home DIR --project NAME --reports N [--text-bytes B] [--seed S]\n"
    "\n"
    "Adds N plausible problem reports (1 to 32767 in all) to a project of the home\n"
    "DIR made by fixwell-setup, creating the project when it does not exist. Each\n"
    "report has its row, its text file and one transaction log line per step it\n"
    "went through. B is the approximate length of each text (default 200), S the\n"
    "seed of the choices (default 1): the same seed on the same day gives the same\n"
    "reports.\n";

constexpr int kMaxTextBytes = 60000;
// Moments are counted in working time, 08:00 to 18:00 of every day, so each
// step falls in working hours however closely the steps follow each other.
constexpr std::int64_t kWorkStart = 8 * 3600;
constexpr std::int64_t kWorkDay = 10 * 3600;
constexpr std::int64_t kSpanDays = 3 * 365;  // reports are spread over this many days

struct Options {
  std::string home;
  std::string project;
  int reports = 0;
  int textBytes = 200;
  std::uint64_t seed = 1;
};

// A whole decimal number in [low, high], or nullopt.
std::optional<std::int64_t> Number(const std::string& s, std::int64_t low, std::int64_t high) {
  if (s.empty() || s.size() > 19) return std::nullopt;
  std::int64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < low || n > high) return std::nullopt;
  return n;
}

bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  bool haveReports = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg != "--home" && arg != "--project" && arg != "--reports" && arg != "--text-bytes" &&
        arg != "--seed") {
      error = "unknown argument " + arg;
      return false;
    }
    if (i + 1 >= args.size()) {
      error = arg + " needs a value";
      return false;
    }
    const std::string& v = args[++i];
    if (arg == "--home") {
      options.home = v;
    } else if (arg == "--project") {
      options.project = v;
    } else if (arg == "--reports") {
      const auto n = Number(v, 1, kMaxReports);
      if (!n) {
        error = "--reports needs a whole number from 1 to " + std::to_string(kMaxReports);
        return false;
      }
      options.reports = static_cast<int>(*n);
      haveReports = true;
    } else if (arg == "--text-bytes") {
      const auto n = Number(v, 0, kMaxTextBytes);
      if (!n) {
        error = "--text-bytes needs a whole number from 0 to " + std::to_string(kMaxTextBytes);
        return false;
      }
      options.textBytes = static_cast<int>(*n);
    } else {  // --seed
      const auto n = Number(v, 0, INT64_MAX);
      if (!n) {
        error = "--seed needs a whole number";
        return false;
      }
      options.seed = static_cast<std::uint64_t>(*n);
    }
  }
  if (options.home.empty())
    error = "--home DIR is required";
  else if (options.project.empty())
    error = "--project NAME is required";
  else if (!haveReports)
    error = "--reports N is required";
  return error.empty();
}

// SplitMix64: small, fast and the same on every platform, so a seed means the
// same reports everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 .. n-1 (n > 0).
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  std::int64_t Below64(std::int64_t n) {
    return n <= 0 ? 0 : static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(n));
  }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool Percent(int p) { return Below(100) < p; }
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[static_cast<std::size_t>(Below(static_cast<int>(N)))];
  }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
  }

 private:
  std::uint64_t state_;
};

// Words of titles and texts.
constexpr std::array<const char*, 24> kSubjects = {
    "Problem list",    "Print preview",   "Sign-on dialog",
    "Status summary",  "Priority field",  "Date field",
    "Setup menu",      "Template window", "Log report",
    "Export of lists", "Search",          "Installer",
    "Backup job",      "Help screen",     "Network drive access",
    "Printer output",  "Keyboard layout", "Mouse handling",
    "User list",       "Project list",    "Report printout",
    "Text window",     "Scroll bar",      "Data form"};
constexpr std::array<const char*, 16> kFaults = {"crashes",
                                                 "hangs",
                                                 "shows a wrong total",
                                                 "loses the last line",
                                                 "ignores Esc",
                                                 "is very slow",
                                                 "cuts long names",
                                                 "shows garbage",
                                                 "beeps twice",
                                                 "rejects valid dates",
                                                 "misaligns columns",
                                                 "forgets the selection",
                                                 "ends the program",
                                                 "repeats a line",
                                                 "shows no cursor",
                                                 "saves nothing"};
constexpr std::array<const char*, 16> kContexts = {
    "after a resize",     "when the list is empty", "in a full window",
    "on a network drive", "after midnight",         "for closed reports",
    "with long titles",   "on first start",         "when printing to LPT2",
    "in view mode",       "after a cancel",         "with two users",
    "on a slow line",     "when the disk is full",  "after a project change",
    "at the last page"};
constexpr std::array<const char*, 12> kOpenings = {
    "The user reports that", "Steps to reproduce:",  "Seen twice this week:",
    "Customer call:",        "During the test run,", "Noticed while checking the release:",
    "Our checks show that",  "In the field,",        "According to the log,",
    "On the test machine,",  "Reproduced locally:",  "From the support desk:"};
constexpr std::array<const char*, 14> kDetails = {
    "the screen stops updating until a key is pressed",
    "the value shown differs from the one saved",
    "the cursor jumps to the first field",
    "a second attempt works as expected",
    "the problem does not occur with the previous release",
    "the file is left unchanged on disk",
    "only the first page is affected",
    "the message box names the wrong file",
    "the totals are off by one",
    "memory use grows with every page",
    "the same happens with a fresh project",
    "nothing is written to the log",
    "the field keeps its old value",
    "a restart clears the fault"};
constexpr std::array<const char*, 10> kFindings = {"The cause is a missing check of the length",
                                                   "The loop stops one line early",
                                                   "A stale copy of the data is used",
                                                   "The error result is ignored",
                                                   "The width of the field is counted in bytes",
                                                   "The key is handled twice",
                                                   "The date is read in the wrong format",
                                                   "The list is not cleared before it is filled",
                                                   "The lock is released too early",
                                                   "The page count is not reset"};

// Sentences from the word lists until the text has about bytes characters (at
// least one sentence: a step's text is never empty), in lines of at most 72
// characters joined by CR LF.
std::string MakeText(Rng& rng, int bytes, const char* lead) {
  std::string flat = lead;
  do {
    if (!flat.empty()) flat += ' ';
    switch (rng.Below(3)) {
      case 0:
        flat += std::string(rng.Pick(kOpenings)) + " " + rng.Pick(kDetails) + ".";
        break;
      case 1:
        flat += std::string(rng.Pick(kFindings)) + "; " + rng.Pick(kDetails) + ".";
        break;
      default:
        flat += std::string(rng.Pick(kSubjects)) + " " + rng.Pick(kFaults) + " " +
                rng.Pick(kContexts) + ".";
        break;
    }
  } while (static_cast<int>(flat.size()) < bytes);
  std::string wrapped;
  std::size_t lineStart = 0, at = 0;
  while (at < flat.size()) {
    std::size_t end = flat.find(' ', at);
    if (end == std::string::npos) end = flat.size();
    if (end - lineStart > 72 && at > lineStart) {
      wrapped.pop_back();  // the blank before the word
      wrapped += "\r\n";
      lineStart = at;
    }
    wrapped.append(flat, at, end - at);
    if (end < flat.size()) wrapped += ' ';
    at = end + 1;
  }
  return wrapped;
}

std::string MakeTitle(Rng& rng) {
  std::string title = std::string(rng.Pick(kSubjects)) + " " + rng.Pick(kFaults);
  const std::string context = std::string(" ") + rng.Pick(kContexts);
  if (title.size() + context.size() <= static_cast<std::size_t>(kTitleWidth)) title += context;
  return title;
}

// A person who can work on reports, with the privileges that say which steps
// they take.
struct Person {
  std::string name;  // without trailing blanks, as CurrentUser holds it
  bool standard = true, assign = true, close = true;
};

const std::array<const char*, 7> kStandInNames = {
    "Anna Berg", "Tom Keller", "Ravi Iyer", "Mia Novak", "Jon Ortiz", "Lena Fischer", "Sam Okafor"};

// The setup database's users; with only one, that user and a fixed team, so
// the reports are spread over several people.
std::vector<Person> ReadPeople() {
  struct UserList : ui::Form {
    UserList() : ui::Form("frmUsers", "", 0, 0, 1, 27) {}
    ui::Control& names = Add({"lstUsers", ui::Kind::ListBox, 0, 0, 1, 25, 0, ""});
  } users;
  ReadUsers(users.names);
  std::vector<Person> people;
  for (int i = 0; i < users.names.ListCount(); ++i) {
    const std::string name = text::TrimRight(users.names.List(i));
    UserRow row;
    if (!ReadUserRow(name, row)) continue;
    people.push_back({name, row.Standard != 0, row.AssignPR != 0, row.CLOSEPR != 0});
  }
  if (people.size() <= 1) {
    for (const char* name : kStandInNames) people.push_back({name});
  }
  return people;
}

// The people holding one privilege; everybody when nobody does.
std::vector<std::string> Holding(const std::vector<Person>& people, bool Person::*privilege) {
  std::vector<std::string> names;
  for (const Person& p : people) {
    if (p.*privilege) names.push_back(p.name);
  }
  if (names.empty()) {
    for (const Person& p : people) names.push_back(p.name);
  }
  return names;
}

// What a report is made from: the project's lists and people.
struct Palette {
  std::vector<std::int16_t> priorities;
  std::vector<std::string> types, detects;
  std::vector<std::string> workers, assigners, closers;
  WorkflowRow workflow;
};

std::vector<std::string> Items(const ui::Control& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
  return items;
}

// Reads the current project's value lists, workflow options and users; a list
// the data form could not fill a field from is refused.
Palette ReadPalette() {
  ReadPriorities();
  ReadProblemTypes();
  ReadDetectMethods();
  WorkflowOptions = {};
  WorkflowOptions.WhenToClose = kCloseSeparately;
  ReadWorkflowOptions();
  Palette p;
  for (const std::string& caption : Items(frmProbRpt.lstPriority)) {
    if (!caption.empty() && caption[0] >= '1' && caption[0] <= '9') {
      p.priorities.push_back(static_cast<std::int16_t>(caption[0] - '0'));
    }
  }
  p.types = Items(frmProbRpt.lstProbType);
  p.detects = Items(frmProbRpt.lstDetect);
  if (p.priorities.empty()) Fail("project " + CurrentProject + " has no priorities");
  if (p.types.empty()) Fail("project " + CurrentProject + " has no problem types");
  if (p.detects.empty()) Fail("project " + CurrentProject + " has no detection methods");
  const std::vector<Person> people = ReadPeople();
  p.workers = Holding(people, &Person::standard);
  p.assigners = Holding(people, &Person::assign);
  p.closers = Holding(people, &Person::close);
  p.workflow = WorkflowOptions;
  return p;
}

// One step of a report's history: the command (a CurrentAction code), who
// made it and when (working seconds since day 0). closes marks a Resolve or
// Verify whose save was answered Yes to "Do you want to close the PR?".
struct Step {
  Action action;
  std::string user;
  std::int64_t at = 0;
  bool closes = false;
};

// The final state of a report of this age (0 new, 1 the oldest): old reports
// are mostly closed, recent ones mostly new or assigned.
PrStatus FinalState(Rng& rng, double age) {
  //                      N   A   I   R  F  V  P   C
  constexpr int kRecent[] = {26, 24, 14, 12, 5, 6, 6, 7};
  constexpr int kOld[] = {3, 6, 4, 6, 2, 10, 8, 61};
  int weights[8], total = 0;
  for (int i = 0; i < 8; ++i) {
    weights[i] = static_cast<int>(kRecent[i] + (kOld[i] - kRecent[i]) * age + 0.5);
    total += weights[i];
  }
  int pick = rng.Below(total);
  for (int i = 0; i < 8; ++i) {
    if ((pick -= weights[i]) < 0) return static_cast<PrStatus>(i + 1);
  }
  return kClosed;
}

// The commands that lead a new report to the final state, as the workflow
// options allow them.
std::vector<Step> PathTo(Rng& rng, PrStatus state, const WorkflowRow& workflow) {
  std::vector<Step> steps{{Action::Originate, ""}};
  auto add = [&steps](Action action, bool closes = false) {
    steps.push_back({action, "", 0, closes});
  };
  const bool workBeforeAssign = workflow.AllowWork != 0 && rng.Percent(25);
  auto assign = [&] {
    if (rng.Percent(10)) add(Action::Postpone);
    add(Action::Assign);
  };
  auto work = [&](bool investigate) {
    if (!workBeforeAssign) assign();
    if (investigate) add(Action::Investigate);
  };
  auto resolve = [&](bool closes = false) {
    work(rng.Percent(70));
    for (int failures = rng.Percent(20) ? rng.Between(1, 2) : 0; failures > 0; --failures) {
      add(Action::Resolve);
      add(Action::Fail);
    }
    add(Action::Resolve, closes);
  };
  switch (state) {
    case kNew:
      break;
    case kAssigned:
      assign();
      break;
    case kInvestigated:
      work(true);
      break;
    case kPostponed:
      if (rng.Percent(60)) work(rng.Percent(40));
      add(Action::Postpone);
      break;
    case kResolved:
      resolve();
      break;
    case kFailed:
      resolve();
      add(Action::Fail);
      break;
    case kVerified:
      resolve();
      add(Action::Verify);
      break;
    default:  // closed, as the project closes reports
      if (workflow.WhenToClose == kCloseWhenResolved) {
        resolve(true);
      } else if (workflow.WhenToClose == kCloseWhenVerified) {
        resolve();
        add(Action::Verify, true);
      } else {
        resolve();
        add(Action::Verify);
        add(Action::Close);
      }
      break;
  }
  return steps;
}

// Gives the steps moments that increase from start, the later steps days or
// weeks apart, all of them squeezed in before limit when they would not fit.
void Schedule(Rng& rng, std::vector<Step>& steps, std::int64_t start, std::int64_t limit) {
  std::vector<std::int64_t> gaps;
  std::int64_t total = 0;
  for (std::size_t i = 1; i < steps.size(); ++i) {
    gaps.push_back(rng.Below64(30) * kWorkDay + rng.Between(600, 6 * 3600));
    total += gaps.back();
  }
  // Squeezed steps end a while before limit, not all of them just at it.
  std::int64_t room = std::max<std::int64_t>(limit - start, 0);
  if (total > room) room = room * rng.Between(50, 95) / 100;
  std::int64_t at = start;
  steps[0].at = at;
  for (std::size_t i = 1; i < steps.size(); ++i) {
    std::int64_t gap = gaps[i - 1];
    if (total > room) gap = gap * room / total;
    at += std::max<std::int64_t>(gap, 1);
    steps[i].at = at;
  }
}

std::int16_t Hours(int low, int high, Rng& rng) {
  return static_cast<std::int16_t>(rng.Between(low, high));
}

// A whole day number from a moment.
DayNumber DayOf(std::int64_t at) {
  return static_cast<DayNumber>(at / kWorkDay);
}

// Makes the report that the steps produce: each step's fields as its command
// sets them (who, the date, the hours, the text), the people of later steps
// named when the report is assigned, and the state of the last step.
void Apply(Rng& rng, const Palette& p, int textBytes, std::vector<Step>& steps, PrRecord& r,
           ReportTextSet& texts) {
  const bool needVerifier = p.workflow.WhenToClose != kCloseWhenResolved;
  for (Step& step : steps) {
    const DayNumber day = DayOf(step.at);
    switch (step.action) {
      case Action::Originate: {
        step.user = rng.Pick(p.workers);
        r.Title = MakeTitle(rng);
        // Middle priorities are the most common.
        const int levels = static_cast<int>(p.priorities.size());
        r.Priority =
            p.priorities[static_cast<std::size_t>((rng.Below(levels) + rng.Below(levels) + 1) / 2)];
        r.PType = rng.Pick(p.types);
        r.Detect = rng.Pick(p.detects);
        r.Notify = rng.Percent(15) ? 1 : 0;
        r.Attachment = rng.Percent(10) ? 1 : 0;
        r.Originator = step.user;
        r.ODate = day;
        texts.Description = MakeText(rng, textBytes, "");
        break;
      }
      case Action::Assign:
        step.user = rng.Pick(p.assigners);
        if (r.Investigator.empty()) r.Investigator = rng.Pick(p.workers);
        if (r.Resolver.empty()) r.Resolver = rng.Percent(60) ? r.Investigator : rng.Pick(p.workers);
        if (r.Verifier.empty() && (needVerifier || rng.Percent(50))) {
          r.Verifier = rng.Percent(50) ? r.Originator : rng.Pick(p.workers);
        }
        r.Est_IHours = Hours(1, 16, rng);
        r.Est_RHours = Hours(1, 40, rng);
        r.Est_VHours = Hours(1, 8, rng);
        break;
      case Action::Postpone:
        step.user = rng.Pick(p.assigners);
        break;
      case Action::Investigate:
        if (r.Investigator.empty()) r.Investigator = rng.Pick(p.workers);
        step.user = r.Investigator;
        r.IDate = day;
        r.Act_IHours = Hours(1, std::max(2, r.Est_IHours * 2), rng);
        texts.Investigation = MakeText(rng, textBytes, "Investigation:");
        break;
      case Action::Resolve:
        if (r.Resolver.empty()) r.Resolver = rng.Pick(p.workers);
        step.user = r.Resolver;
        r.RDate = day;
        r.Act_RHours = static_cast<std::int16_t>(r.Act_RHours + Hours(1, 24, rng));
        texts.Resolution = MakeText(rng, textBytes, "Fix:");
        break;
      case Action::Fail:
      case Action::Verify:
        if (r.Verifier.empty()) r.Verifier = rng.Pick(p.workers);
        step.user = r.Verifier;
        r.VDate = day;
        r.Act_VHours = static_cast<std::int16_t>(r.Act_VHours + Hours(1, 6, rng));
        texts.Verification = MakeText(
            rng, textBytes, step.action == Action::Fail ? "Retest failed:" : "Retest passed:");
        break;
      default:  // closed
        step.user = rng.Pick(p.closers);
        break;
    }
    r.Status = StateGivenBy(step.action);
    if (step.action == Action::Close || step.closes) {
      r.Status = kClosed;
      r.Closer = step.user;
      r.CDate = day;
    }
    r.TranDate = day;
  }
}

// One transaction log line, as the save writes it at that moment.
struct LogEntry {
  std::int64_t at;
  std::string line;
};

std::string LogLineAt(const Step& step, int number) {
  const fs::Clock at = MomentOf(DayOf(step.at), static_cast<int>(kWorkStart + step.at % kWorkDay));
  return LogLine(number, step.action, step.user, at);
}

// Makes the named project as the project dialog does (directory, database,
// default setup, Project row), or checks that a listed one has its database.
void OpenOrCreateProject(const std::string& typed) {
  const std::string project = CheckedProjectName(typed);
  if (!fs::FileExists(SetupDbPath)) {
    Fail(SetupDbPath + " does not exist; make it with fixwell-setup first");
  }
  ProjectList projects;
  const std::string listed = projects.Listed(project);
  if (listed.empty()) {
    AddListedProject(project, projects);
    return;
  }
  SetCurrentProject(listed);
  std::string why;
  if (!store::IsDatabase(ProjectDbPath, &why)) Fail("cannot use " + ProjectDbPath + ": " + why);
}

// Writes a new report's text file whole. A plain write, not the synced
// replace of a save: the files are new and nobody reads them before the rows
// that name them are committed.
void WriteTextFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) Fail("cannot write " + path + ": " + fs::LastErrorText());
}

// A report as made: its row (numbered when inserted), its texts, its steps.
struct Report {
  PrRecord record;
  ReportTextSet texts;
  std::vector<Step> steps;
};

// Plans count reports originated one after the other between start and limit
// (so the numbers follow the order of origination), each with a final state
// that fits its age, and at least one report of every state.
std::vector<Report> Plan(Rng& rng, const Palette& palette, int count, int textBytes,
                         std::int64_t start, std::int64_t limit) {
  std::vector<Report> reports(static_cast<std::size_t>(count));
  std::vector<std::int64_t> originated(reports.size());
  std::vector<PrStatus> states(reports.size());
  const std::int64_t span = limit - start;
  std::int64_t previous = start;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    const std::int64_t slot = start + span * static_cast<std::int64_t>(i) / count;
    originated[i] = std::min(
        std::max(slot + rng.Below64(span / count), previous + 60 + rng.Below64(600)), limit);
    previous = originated[i];
    states[i] = FinalState(rng, static_cast<double>(limit - originated[i]) /
                                    static_cast<double>(kSpanDays * kWorkDay));
  }
  std::vector<std::size_t> order(reports.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (std::size_t s = 0; s < 8 && s < order.size(); ++s) {
    const auto other =
        s + static_cast<std::size_t>(rng.Below64(static_cast<std::int64_t>(order.size() - s)));
    std::swap(order[s], order[other]);
    states[order[s]] = static_cast<PrStatus>(s + 1);
  }
  for (std::size_t i = 0; i < reports.size(); ++i) {
    Report& r = reports[i];
    r.steps = PathTo(rng, states[i], palette.workflow);
    Schedule(rng, r.steps, originated[i], limit);
    Apply(rng, palette, textBytes, r.steps, r.record, r.texts);
  }
  return reports;
}

// Adds the reports' log lines in date order after the lines already there.
// The log is written whole, so it holds either the old lines or all of them;
// a last line left without its end by a writer that stopped is no line and is
// dropped, as every reader drops it.
void AppendLog(const std::vector<Report>& reports) {
  std::vector<LogEntry> log;
  for (const Report& r : reports) {
    for (const Step& step : r.steps) log.push_back({step.at, LogLineAt(step, r.record.Number)});
  }
  std::stable_sort(log.begin(), log.end(),
                   [](const LogEntry& a, const LogEntry& b) { return a.at < b.at; });
  const std::string path = fs::Join(ProjectDirOf(CurrentProject), "transact.log");
  std::vector<std::string> lines;
  std::string error;
  if (fs::FileExists(path) && !fs::ReadEndedLines(path, lines, &error)) {
    Fail("the reports were added, but the log " + path + " cannot be read: " + error);
  }
  std::string content;
  for (const std::string& line : lines) content += line + "\r\n";
  for (const LogEntry& entry : log) content += entry.line + "\r\n";
  if (!fs::WriteFileAtomic(path, content, &error)) {
    Fail("the reports were added, but the log " + path + " cannot be written: " + error);
  }
}

// The whole run: the rows inserted in one write and their text files written
// inside it (so a failure commits no row), then the log lines in one go.
// Returns the numbers of the first and the last report added.
std::pair<int, int> Generate(const Options& options) {
  OpenOrCreateProject(options.project);
  const Palette palette = ReadPalette();
  Rng rng(options.seed);
  // Everything happened before this morning, so a seed gives the same reports
  // all day long.
  const fs::Clock now = fs::Now();
  const std::int64_t limit =
      static_cast<std::int64_t>(DateSerial(now.year, now.month, now.day)) * kWorkDay;
  std::vector<Report> reports;
  try {
    auto shared = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadWrite);
    shared->SetIndex("IdxNumber");
    shared->Write([&] {
      const long existing = shared->RecordCount();
      if (existing + options.reports > kMaxReports) {
        Fail("project " + CurrentProject + " holds " + std::to_string(existing) +
             " reports; adding " + std::to_string(options.reports) + " would pass " +
             std::to_string(kMaxReports));
      }
      // Added reports are originated after the ones already there.
      std::int64_t start = limit - kSpanDays * kWorkDay;
      if (existing > 0) {
        shared->MoveLast();
        const auto last = static_cast<std::int64_t>(RecordOf(shared->Read()).ODate) * kWorkDay;
        start = std::clamp(last + kWorkDay / 2, start, limit);
      }
      reports = Plan(rng, palette, options.reports, options.textBytes, start, limit);
      for (Report& r : reports) InsertNewReport(*shared, r.record);
      for (const Report& r : reports) {
        WriteTextFile(ReportTextPath(r.record.Number), FormatReportTexts(r.texts));
      }
    });
  } catch (const store::Error& e) {
    Fail("cannot add the reports to " + ProjectDbPath + ": " + e.description);
  }
  AppendLog(reports);
  return {reports.front().record.Number, reports.back().record.Number};
}

int Run(const Options& options) {
  return RunTool("fixwell-gen", [&] {
    const auto [first, last] = Generate(options);
    std::cout << "fixwell-gen: project " << CurrentProject << ": reports " << NumberText(first)
              << " to " << NumberText(last) << " added\n";
  });
}

}  // namespace

int main(int argc, char** argv) {
  return ToolMain<Options>(argc, argv, "fixwell-gen", kUsage, ParseOptions, Run);
}

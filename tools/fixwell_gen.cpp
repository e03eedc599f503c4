// fixwell-gen: fills a project with plausible problem reports, for demos and
// for measuring the list on a large project. It saves what the program itself
// would have saved had users originated and worked every report: the PR_Data
// rows (numbered as Originate numbers them), one text file per report and one
// transaction log line per step, through the program's own routines.
//
//   fixwell-gen --home DIR --project NAME --reports N [--team T] [--text-bytes B]
//               [--seed S] [--today YYYY-MM-DD] [--check]
//
// A missing project is created as fixwell-setup --project creates it; reports
// are added after those a project already holds, dated after its latest step.
// The steps are taken by the users of the setup database; --team first adds
// a fixed team to them. The same seed on the same day gives the same reports;
// --today names that day, for screens that must come out the same every day.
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
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// A fixed team, so a home with few users can still spread the work.
constexpr std::array<const char*, 12> kTeam = {
    "Anna Berg",  "Tom Keller",    "Ravi Iyer",   "Mia Novak",  "Jon Ortiz",  "Lena Fischer",
    "Sam Okafor", "Eva Lindqvist", "Omar Haddad", "Kai Tanaka", "Nora Quinn", "Piet de Vries"};

static_assert(kTeam.size() == 12, "the usage names the team's size");

constexpr const char* kUsage =
    "Usage: fixwell-gen --home DIR --project NAME --reports N [--team T] [--text-bytes B]\n"
    "                   [--seed S] [--today YYYY-MM-DD] [--check]\n"
    "       fixwell-gen --help | --version\n"
    "\n"
    "Adds N plausible problem reports (0 to 32767 in all) to a project of the home\n"
    "DIR made by fixwell-setup, creating the project when it does not exist. Each\n"
    "report has its row, its text file and one transaction log line per step it\n"
    "went through; the lines are appended to the log in one locked write, as a\n"
    "save appends its line, so lines other workstations add meanwhile stay.\n"
    "\n"
    "People: each step is taken by a user of the setup database who holds the\n"
    "privilege it needs (any user when nobody holds it); a single user takes every\n"
    "step. --team T first adds the first T of a fixed team of 12 as users without\n"
    "a password who may work on, assign and close reports but not change the\n"
    "setup; a name that is there already, in any letter case, is kept as it is.\n"
    "\n"
    "Dates: the reports are spread over the three years before today, after the\n"
    "latest step the project holds (in its log and its report dates), so the log\n"
    "stays oldest first. When the project was worked on this morning or later,\n"
    "the new reports are dated between that step and now.\n"
    "\n"
    "B is the approximate length of each text (default 200), S the seed of the\n"
    "choices (default 1): the same seed on the same day gives the same reports.\n"
    "--today takes that day instead of the clock's, for results that stay the same.\n"
    "--check first checks every page of an existing project's database, which\n"
    "takes time in proportion to its size; without it the database is only opened.\n"
    "--help prints this text, --version the tool's version.\n";

constexpr int kMaxTextBytes = 60000;
constexpr std::int64_t kWorkStart = 8 * 3600;
constexpr std::int64_t kWorkDay = 10 * 3600;
constexpr std::int64_t kClockDay = 24 * 3600;
constexpr std::int64_t kSpanDays = 3 * 365;  // reports are spread over this many days

// Moments are whole seconds on a time line, which a calendar turns into days
// and clock times. Reports are laid out in working time, 08:00 to 18:00 of
// every day, so each step falls in working hours however closely the steps
// follow each other; reports that must follow a step taken this morning or
// later go on the clock's own time line, between that step and now.
struct Calendar {
  std::int64_t dayLength;  // seconds of one day on the time line
  std::int64_t dayStart;   // the clock time of a day's first moment
  DayNumber DayOf(std::int64_t at) const { return static_cast<DayNumber>(at / dayLength); }
  fs::Clock ClockOf(std::int64_t at) const {
    return MomentOf(DayOf(at), static_cast<int>(dayStart + at % dayLength));
  }
};
constexpr Calendar kWorkingTime{kWorkDay, kWorkStart};
constexpr Calendar kClockTime{kClockDay, 0};

struct Options {
  std::string home;
  std::string project;
  int reports = 0;
  int team = 0;
  int textBytes = 200;
  std::uint64_t seed = 1;
  bool check = false;
  std::optional<fs::Clock> today;  // the day the history ends; the clock's by default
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

// A day written YYYY-MM-DD, at its first moment; nullopt for anything else.
std::optional<fs::Clock> DayOf(const std::string& s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  const auto year = Number(s.substr(0, 4), 1753, 9999);
  const auto month = Number(s.substr(5, 2), 1, 12);
  const auto day = Number(s.substr(8, 2), 1, 31);
  if (!year || !month || !day) return std::nullopt;
  const int y = static_cast<int>(*year), m = static_cast<int>(*month);
  const int d = static_cast<int>(*day);
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) return std::nullopt;  // 31-Apr
  return fs::Clock{y, m, d, 0, 0, 0};
}

bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  bool haveReports = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--check") {
      options.check = true;
      continue;
    }
    if (arg != "--home" && arg != "--project" && arg != "--reports" && arg != "--team" &&
        arg != "--text-bytes" && arg != "--seed" && arg != "--today") {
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
      const auto n = Number(v, 0, kMaxReports);
      if (!n) {
        error = "--reports needs a whole number from 0 to " + std::to_string(kMaxReports);
        return false;
      }
      options.reports = static_cast<int>(*n);
      haveReports = true;
    } else if (arg == "--team") {
      const auto n = Number(v, 0, static_cast<std::int64_t>(kTeam.size()));
      if (!n) {
        error = "--team needs a whole number from 0 to " + std::to_string(kTeam.size());
        return false;
      }
      options.team = static_cast<int>(*n);
    } else if (arg == "--text-bytes") {
      const auto n = Number(v, 0, kMaxTextBytes);
      if (!n) {
        error = "--text-bytes needs a whole number from 0 to " + std::to_string(kMaxTextBytes);
        return false;
      }
      options.textBytes = static_cast<int>(*n);
    } else if (arg == "--today") {
      options.today = DayOf(v);
      if (!options.today) {
        error = "--today needs a date YYYY-MM-DD from 1753-01-01 to 9999-12-31";
        return false;
      }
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

// Makes the first count names of the team users, as a user is added without a
// password: Standard, AssignPR and CLOSEPR, no Setup. A name already there (the
// index compares without regard to letter case) keeps its row, so a repeated
// run adds nobody twice.
void AddTeam(int count) {
  try {
    auto users = store::Table::Open(SetupDbPath, UserTable(), store::Access::ReadWrite);
    users->SetIndex(kUserNameIndex);
    users->Write([&] {
      for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        if (users->Seek(text::PadRight(kTeam[i], kNameWidth))) continue;
        users->Insert(UserRowOf({kTeam[i], 1, 1, 1, 0, ""}));
      }
    });
  } catch (const store::Error& e) {
    Fail("cannot add the team to " + SetupDbPath + ": " + e.description);
  }
}

// The setup database's users with their privileges: only they take steps.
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
  if (people.empty()) Fail("the setup database " + SetupDbPath + " has no users");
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
// weeks apart, all of them squeezed in before limit when they would not fit
// (then several may share a second: they never pass limit).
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
    at += gap;
    steps[i].at = at;
  }
}

std::int16_t Hours(int low, int high, Rng& rng) {
  return static_cast<std::int16_t>(rng.Between(low, high));
}

// Makes the report that the steps produce: each step's fields as its command
// sets them (who, the date, the hours, the text), the people of later steps
// named when the report is assigned, and the state of the last step.
void Apply(Rng& rng, const Palette& p, int textBytes, const Calendar& calendar,
           std::vector<Step>& steps, PrRecord& r, ReportTextSet& texts) {
  const bool needVerifier = p.workflow.WhenToClose != kCloseWhenResolved;
  for (Step& step : steps) {
    const DayNumber day = calendar.DayOf(step.at);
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

// Makes the named project as the project dialog does (directory, database,
// default setup, Project row), or opens a listed one's report table, which
// refuses a missing file, one that is no database and one without the table
// at the same small cost at any size. The full check reads every page
// (store::IsDatabase), in time that grows with the project.
void OpenOrCreateProject(const std::string& typed, bool fullCheck) {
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
  try {
    if (!store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadOnly)->Exists()) {
      why = "The table " + PrDataTable().name + " does not exist.";
    }
  } catch (const store::Error& e) {
    why = e.description;
  }
  if (why.empty() && fullCheck) store::IsDatabase(ProjectDbPath, &why);
  if (!why.empty()) Fail("cannot use " + ProjectDbPath + ": " + why);
}

// The moment on the clock's time line that a log line starts with, as
// "mm-dd-yyyy hh:mm:ss"; nullopt for a line of another form.
std::optional<std::int64_t> StampOf(const std::string& line) {
  constexpr std::string_view kForm = "00-00-0000 00:00:00";
  if (line.size() < kForm.size()) return std::nullopt;
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (kForm[i] == '0' ? !digit : line[i] != kForm[i]) return std::nullopt;
  }
  auto field = [&line](std::size_t at, std::size_t length) {
    int n = 0;
    for (std::size_t i = at; i < at + length; ++i) n = n * 10 + (line[i] - '0');
    return n;
  };
  const auto day = static_cast<std::int64_t>(DateSerial(field(6, 4), field(0, 2), field(3, 2)));
  return day * kClockDay + field(11, 2) * 3600 + field(14, 2) * 60 + field(17, 2);
}

// The latest moment of the log, or nullopt when its end holds no dated line.
// Every writer appends at its own moment, so the log is oldest first and only
// its end is read, at the same cost however long it is; that end spans the
// last thousand lines or so, so lines from workstations whose clocks differ a
// little still count.
std::optional<std::int64_t> LatestLogMoment(const std::string& path) {
  constexpr std::size_t kEndBytes = 64 * 1024;
  if (!fs::FileExists(path)) return std::nullopt;
  std::vector<std::string> lines;
  std::string error;
  if (!fs::ReadLastEndedLines(path, kEndBytes, lines, &error)) {
    Fail("cannot read the log " + path + ": " + error);
  }
  std::optional<std::int64_t> latest;
  for (const std::string& line : lines) {
    const auto at = StampOf(line);
    if (at && (!latest || *at > *latest)) latest = at;
  }
  return latest;
}

// The latest date of the reports of a table that holds some, as the start of
// that day on the clock's time line: the latest TranDate (the date of a
// report's last step) or the last report's ODate, both found by an index.
std::int64_t LatestReportDay(store::Table& shared) {
  shared.SetIndex("IdxTranDate");
  shared.MoveLast();
  DayNumber day = RecordOf(shared.Read()).TranDate;
  shared.SetIndex("IdxNumber");
  shared.MoveLast();
  day = std::max(day, RecordOf(shared.Read()).ODate);
  return static_cast<std::int64_t>(std::floor(day)) * kClockDay;
}

// Where new reports go: from start to limit on a calendar's time line.
struct Window {
  Calendar calendar = kWorkingTime;
  std::int64_t start = 0, limit = 0;
};

// The first moment of working time not before a moment of the clock.
std::int64_t WorkingMomentOf(std::int64_t clock) {
  const std::int64_t day = clock / kClockDay, second = clock % kClockDay - kWorkStart;
  if (second < 0) return day * kWorkDay;
  if (second >= kWorkDay) return (day + 1) * kWorkDay;
  return day * kWorkDay + second;
}

// New reports begin a minute after the latest step the project holds (a
// moment of the clock), within three years before this morning: so the log
// stays oldest first, and a seed gives the same reports all day long. When
// that leaves no working time before this morning, they go on the clock
// between that step and now (all at the moment after it when the step is
// later than now, as from a workstation whose clock runs ahead).
Window WindowAfter(std::optional<std::int64_t> latest, const fs::Clock& now) {
  const auto today = static_cast<std::int64_t>(DateSerial(now.year, now.month, now.day));
  const std::int64_t morning = today * kWorkDay;
  std::int64_t start = morning - kSpanDays * kWorkDay;
  if (!latest) return {kWorkingTime, start, morning};
  start = std::max(start, WorkingMomentOf(*latest) + 60);
  if (start < morning) return {kWorkingTime, start, morning};
  const std::int64_t clock = today * kClockDay + now.hour * 3600 + now.minute * 60 + now.second;
  return {kClockTime, *latest + 1, std::max(*latest + 1, clock)};
}

// Writes a new report's text file whole. A plain write, not the synced
// replace of a save: the files are new and nobody reads them before the rows
// that name them are committed.
void WriteTextFile(const std::string& path, const std::string& content) {
  std::string cause;
  if (!fs::WriteWholeFile(path, content, &cause)) Fail("cannot write " + path + ": " + cause);
}

// A report as made: its row (numbered when inserted), its texts, its steps.
struct Report {
  PrRecord record;
  ReportTextSet texts;
  std::vector<Step> steps;
};

// Plans count reports originated one after the other in the window (so the
// numbers follow the order of origination), each with a final state that fits
// its age, and at least one report of every state.
std::vector<Report> Plan(Rng& rng, const Palette& palette, int count, int textBytes,
                         const Window& window) {
  std::vector<Report> reports(static_cast<std::size_t>(count));
  std::vector<std::int64_t> originated(reports.size());
  std::vector<PrStatus> states(reports.size());
  const std::int64_t start = window.start, limit = window.limit, span = limit - start;
  const auto oldest = static_cast<double>(kSpanDays * window.calendar.dayLength);
  std::int64_t previous = start;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    const std::int64_t slot = start + span * static_cast<std::int64_t>(i) / count;
    originated[i] = std::min(
        std::max(slot + rng.Below64(span / count), previous + 60 + rng.Below64(600)), limit);
    previous = originated[i];
    states[i] = FinalState(rng, static_cast<double>(limit - originated[i]) / oldest);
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
    Apply(rng, palette, textBytes, window.calendar, r.steps, r.record, r.texts);
  }
  return reports;
}

// Appends the reports' log lines in date order, all in one locked write, after
// whatever other workstations have appended meanwhile.
void AppendLog(const std::string& path, const std::vector<Report>& reports,
               const Calendar& calendar) {
  std::vector<LogEntry> log;
  for (const Report& r : reports) {
    for (const Step& step : r.steps) {
      log.push_back(
          {step.at, LogLine(r.record.Number, step.action, step.user, calendar.ClockOf(step.at))});
    }
  }
  std::stable_sort(log.begin(), log.end(),
                   [](const LogEntry& a, const LogEntry& b) { return a.at < b.at; });
  std::vector<std::string> lines;
  lines.reserve(log.size());
  for (LogEntry& entry : log) lines.push_back(std::move(entry.line));
  std::string error;
  if (!fs::AppendLines(path, lines, &error)) {
    Fail("the reports were added, but their lines cannot be appended to the log " + path + ": " +
         error);
  }
}

// The whole run: the team added, then the rows inserted in one write and
// their text files written inside it (so a failure commits no row), then the
// log lines in one go. Returns the numbers of the first and the last report
// added, or nullopt when none were asked for.
std::optional<std::pair<int, int>> Generate(const Options& options) {
  OpenOrCreateProject(options.project, options.check);
  if (options.team > 0) AddTeam(options.team);
  if (options.reports == 0) return std::nullopt;
  const Palette palette = ReadPalette();
  const std::string logPath = fs::Join(ProjectDirOf(CurrentProject), "transact.log");
  const std::optional<std::int64_t> logged = LatestLogMoment(logPath);
  const fs::Clock now = options.today ? *options.today : fs::Now();
  Rng rng(options.seed);
  Window window;
  std::vector<Report> reports;
  try {
    auto shared = store::Table::Open(ProjectDbPath, PrDataTable(), store::Access::ReadWrite);
    shared->Write([&] {
      const long existing = shared->RecordCount();
      if (existing + options.reports > kMaxReports) {
        Fail("project " + CurrentProject + " holds " + std::to_string(existing) +
             " reports; adding " + std::to_string(options.reports) + " would pass " +
             std::to_string(kMaxReports));
      }
      std::optional<std::int64_t> latest = logged;
      if (existing > 0) latest = std::max(latest.value_or(0), LatestReportDay(*shared));
      window = WindowAfter(latest, now);
      reports = Plan(rng, palette, options.reports, options.textBytes, window);
      for (Report& r : reports) InsertNewReport(*shared, r.record);
      for (const Report& r : reports) {
        WriteTextFile(ReportTextPath(r.record.Number), FormatReportTexts(r.texts));
      }
    });
  } catch (const store::Error& e) {
    Fail("cannot add the reports to " + ProjectDbPath + ": " + e.description);
  }
  AppendLog(logPath, reports, window.calendar);
  return std::pair<int, int>{reports.front().record.Number, reports.back().record.Number};
}

int Run(const Options& options) {
  return RunTool("fixwell-gen", [&] {
    const auto added = Generate(options);
    std::cout << "fixwell-gen: project " << CurrentProject << ": ";
    if (added) {
      std::cout << "reports " << NumberText(added->first) << " to " << NumberText(added->second)
                << " added\n";
    } else {
      std::cout << "no reports added (--reports 0)\n";
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  return ToolMain<Options>(argc, argv, "fixwell-gen", kUsage, ParseOptions, Run);
}

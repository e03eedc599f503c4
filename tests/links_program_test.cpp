// What a member of the team may plant in the shared folder, as the commands
// meet it: a symbolic link to another user's file, a folder, a device or a
// named pipe in the place of a file the program opens there (a report's text,
// the log, a template, the project database, its journal) or of a temporary
// it makes. The command refuses it with a box that says what was found, the
// file outside stays as it was, and the same command works once the thing is
// gone. The fresh file of the local copy is this workstation's own: whatever
// stands at its name is removed, never followed, and only a folder refuses.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/pending.h"
#include "reports/printer.h"
#include "screens/editwin.h"
#include "screens/pr.h"
#include "screens/template.h"
#include "setup/config.h"
#include "shell/mainmenu.h"
#include "workflow/editpr.h"

namespace {

namespace stdfs = std::filesystem;

enum class Plant { Link, Folder, Device, Pipe };

const char* PlantName(Plant plant) {
  switch (plant) {
    case Plant::Link:
      return "a symbolic link";
    case Plant::Folder:
      return "a folder";
    case Plant::Device:
      return "a device";
    case Plant::Pipe:
      return "a named pipe";
  }
  return "";
}

// The cause of a refusal of the thing in a file's own place.
std::string FoundInItsPlace(Plant plant) {
  switch (plant) {
    case Plant::Link:
      return "A symbolic link was found in its place; links inside a shared folder are not "
             "followed.";
    case Plant::Folder:
      return "A folder was found in its place.";
    case Plant::Device:
      return "A device was found in its place.";
    case Plant::Pipe:
      return "A named pipe was found in its place.";
  }
  return "";
}

// The cause of a refusal of the thing in the place of a file's temporary.
std::string InTheWay(const std::string& temporary, Plant plant) {
  return "The temporary file " + temporary + " is in the way: " + PlantName(plant) +
         " was found there.";
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Another user's file, as a text file of the program would read it.
constexpr const char* kTheirText =
    "$DESCRIPTION:\r\nsomeone else's secret\r\n$INVESTIGATION:\r\n\r\n$RESOLUTION:\r\n\r\n"
    "$VERIFICATION:\r\n\r\n";

// How the command meets the thing.
enum class Command {
  Modify,      // planted before Modify, which refuses it or asks to retry the copy
  Save,        // planted while the Modify is open; Save refuses, Save again completes
  View,        // the report viewed
  Print,       // the report printed to a file
  TemplateOk,  // the template dialog's OK
};

class LinksProgramTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    outside_ =
        stdfs::temp_directory_path() / ("fixwell-outside-" + std::to_string(unit.random_seed()) +
                                        "-" + unit.current_test_info()->name());
    stdfs::remove_all(outside_);
    stdfs::create_directories(outside_);
    UseAlphaAsAlice();
    AliceWithEveryPrivilege();
    ASSERT_EQ(SaveNewReport(SampleReport("planted"), {"the description", "", "", ""}), 1);
    ForgetSaveProgress();  // the edit ends
    ShowListWindow();
  }

  void TearDown() override {
    ReportTable.reset();
    ProgramTest::TearDown();
    std::error_code ignored;
    stdfs::remove_all(outside_, ignored);
  }

  std::string Dir() const { return Home() + "/ALPHA"; }
  std::string Kept() const { return Home() + "/kept"; }
  std::string Printout() const { return Home() + "/printout.txt"; }

  // Device nodes need root, and a container may refuse them to root too.
  bool CanMakeDevices() const {
    const std::string probe = (outside_ / "null").string();
    const bool made = MakeNode(probe);
    stdfs::remove(probe);
    return made;
  }

  // A character device with the numbers of the null device.
  static bool MakeNode(const std::string& path) {
    struct stat null {};
    return stat("/dev/null", &null) == 0 && mknod(path.c_str(), S_IFCHR | 0666, null.st_rdev) == 0;
  }

  // Another user's file outside the home: mode 0600, a time long past, and
  // either text or a copy of the project database (which a followed link
  // would let SQLite write).
  void MakeVictim(bool database) {
    victim_ = (outside_ / "theirs").string();
    stdfs::remove(victim_);
    if (database) {
      store::CopyDatabase(ProjectDbPath, victim_);
    } else {
      std::ofstream(victim_, std::ios::binary) << kTheirText;
    }
    stdfs::permissions(victim_, stdfs::perms::owner_read | stdfs::perms::owner_write);
    stdfs::last_write_time(victim_, stdfs::last_write_time(victim_) - std::chrono::hours(24 * 400));
    before_ = Outside();
  }

  // Each entry outside the home: its kind, mode, time and bytes.
  std::map<std::string, std::string> Outside() const {
    std::map<std::string, std::string> entries;
    for (const stdfs::directory_entry& entry : stdfs::directory_iterator(outside_)) {
      const stdfs::file_status status = entry.symlink_status();
      std::string seen = std::to_string(static_cast<int>(status.type())) + " " +
                         std::to_string(static_cast<unsigned>(status.permissions()));
      if (stdfs::is_regular_file(status)) {
        seen += " " + std::to_string(entry.last_write_time().time_since_epoch().count()) + " " +
                Bytes(entry.path().string());
      }
      entries[entry.path().filename().string()] = seen;
    }
    return entries;
  }

  void ExpectOutsideUntouched() const {
    EXPECT_EQ(Outside(), before_) << "the file outside the home was changed";
  }

  // Puts the thing at path, a file standing there moved aside first.
  void PlantAt(const std::string& path, Plant plant) {
    if (stdfs::exists(stdfs::symlink_status(path))) stdfs::rename(path, Kept());
    switch (plant) {
      case Plant::Link:
        stdfs::create_symlink(victim_, path);
        break;
      case Plant::Folder:
        stdfs::create_directory(path);
        break;
      case Plant::Device:
        ASSERT_TRUE(MakeNode(path)) << path;
        break;
      case Plant::Pipe:
        ASSERT_EQ(mkfifo(path.c_str(), 0666), 0) << path;
        break;
    }
  }

  // Takes the thing away (it may be gone already) and puts the file back.
  void Unplant(const std::string& path) {
    stdfs::remove_all(path);
    if (stdfs::exists(Kept())) stdfs::rename(Kept(), path);
  }

  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    fs::ReadEndedLines(Dir() + "/transact.log", lines);
    return lines;
  }

  static long PendingCount() {
    return store::Table::Open(ProjectDbPath, PendingTable(), store::Access::ReadOnly)
        ->RecordCount();
  }

  static bool Editing() { return frmMainMenu.menuSave.visible && frmProbRpt.Visible(); }

  // The print dialog: a file chosen, named the first time.
  void ChooseThePrintout() {
    if (frmPrint.txtFilename.Text() != Printout()) {
      script.Click("frmPrint", "optFile").Click("frmPrint", "txtFilename").Type(Printout());
    }
    script.Click("frmPrint", "cmdOK");
  }

  // Another workstation's tool changes the report without a change row, so
  // that the next refresh makes the local copy whole.
  static void ChangedByATool() {
    auto shared = store::Table::Open(ProjectDbPath, PrDataTable());
    shared->SetIndex("IdxNumber");
    ASSERT_TRUE(shared->Seek(std::int64_t{1}));
    PrRecord r = RecordOf(shared->Read());
    r.Est_IHours = static_cast<std::int16_t>(r.Est_IHours + 1);
    shared->Write([&] { shared->Update(RowOf(r)); });
  }

  stdfs::path outside_;
  std::string victim_;
  std::map<std::string, std::string> before_;
};

// One row of the table: the name the thing takes, the command that meets it,
// and the box it shows then, for each thing (empty: none, the thing is
// removed and the command goes on); a template also tells what its reading
// found when the dialog opened. A box that asks to retry is answered so once
// the thing is gone.
struct Case {
  std::string name;
  Command command;
  std::function<std::string(Plant)> told;
  std::function<std::string(Plant)> toldAtOpening = {};
  ui::Answer answer = ui::Answer::Ok;
  bool database = false;         // the file outside is a database
  std::vector<Plant> only = {};  // the things tried, when not every one
};

TEST_F(LinksProgramTest, EachCommandRefusesWhatWasPlantedNamesItAndWorksOnceItIsGone) {
  const std::string text = Dir() + "/0001.PR";
  const std::string log = Dir() + "/transact.log";
  const std::string db = ProjectDbPath;
  const std::string fresh = Home() + "/" + LocalCopyPath + ".new";
  const std::string description = Dir() + "/DES.TEM";
  const auto inItsPlace = [](const std::string& what, const std::string& path) {
    return [what, path](Plant p) { return what + path + "\r\n\r\n" + FoundInItsPlace(p); };
  };
  const auto inTheWay = [](const std::string& what, const std::string& path,
                           const std::string& temporary) {
    return [what, path, temporary](Plant p) {
      return what + path + "\r\n\r\n" + InTheWay(temporary, p);
    };
  };
  const std::vector<Case> cases = {
      {text, Command::Modify,
       inItsPlace("Problem report 0001 cannot be locked for editing in file ", text)},
      {text, Command::View, inItsPlace("Can't open file ", text)},
      {text, Command::Print, inItsPlace("Can't open file ", text)},
      {text + ".tmp", Command::Save,
       inTheWay("The texts of problem report 0001 could not be saved to file ", text,
                "0001.PR.tmp")},
      {log, Command::Save,
       inItsPlace("Problem report 0001 was saved, but its line is missing from the transaction "
                  "log. Save again to add it. File ",
                  log)},
      {description, Command::TemplateOk,
       inItsPlace("The template could not be saved to file ", description),
       inItsPlace("Can't open file ", description)},
      {description + ".tmp", Command::TemplateOk,
       inTheWay("The template could not be saved to file ", description, "DES.TEM.tmp")},
      {db, Command::Modify, inItsPlace("Can't access file ", db), {}, ui::Answer::Retry, true},
      // SQLite opens the journal itself (and would block on a pipe there):
      // what stands at its name is looked at before every transaction.
      {db + "-journal", Command::Save,
       [db](Plant p) {
         const std::string found = FoundInItsPlace(p);
         return "Problem report 0001 could not be saved to file " + db + "\r\n\r\n" +
                found.substr(0, found.find(" was found")) +
                " was found in place of its journal ALPHA.MDB-journal" +
                (p == Plant::Link ? "; links inside a shared folder are not followed." : ".");
       }},
      {fresh,
       Command::Modify,
       [](Plant p) {
         return p != Plant::Folder ? std::string()
                                   : "Can't access file " + LocalCopyPath +
                                         "\r\n\r\nThe path names a folder, not a file.";
       },
       {},
       ui::Answer::Retry},
  };
  std::vector<Plant> every = {Plant::Link, Plant::Folder, Plant::Pipe};
  if (CanMakeDevices()) every.push_back(Plant::Device);

  int round = 0;
  for (const Case& c : cases) {
    for (const Plant plant : c.only.empty() ? every : c.only) {
      SCOPED_TRACE(c.name + " holding " + PlantName(plant));
      // Each save's log line differs from the last one's.
      ++round;
      fs::SetClockForTest(fs::Clock{1994, 3, 5, 15, round / 60, round % 60});
      MakeVictim(c.database);
      const std::size_t lines = LogLines().size();
      const std::string told = c.told(plant);
      switch (c.command) {
        case Command::Modify:
          if (c.name == fresh) ChangedByATool();
          PlantAt(c.name, plant);
          if (told.empty()) {
            StartCommand(Action::Modify);
            EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(c.name)))
                << "the thing at the new copy's name is removed";
          } else if (c.answer == ui::Answer::Retry) {
            script
                .Then([&] {
                  ExpectOutsideUntouched();
                  Unplant(c.name);
                })
                .ExpectBox(told, ui::Answer::Retry, "Error");
            StartCommand(Action::Modify);
          } else {
            script.ExpectBox(told, ui::Answer::Ok, "Error");
            StartCommand(Action::Modify);
            EXPECT_FALSE(Editing());
            ExpectOutsideUntouched();
            Unplant(c.name);
            StartCommand(Action::Modify);
          }
          ASSERT_TRUE(Editing());
          SaveReport();
          break;
        case Command::Save:
          StartCommand(Action::Modify);
          ASSERT_TRUE(Editing());
          PlantAt(c.name, plant);
          script.ExpectBox(told, ui::Answer::Ok, "Error");
          SaveReport();
          EXPECT_TRUE(Editing()) << "the edit stays for Save again";
          ExpectOutsideUntouched();
          Unplant(c.name);
          SaveReport();
          break;
        case Command::View:
          PlantAt(c.name, plant);
          script.ExpectBox(told, ui::Answer::Ok, "");
          ShowReport();
          EXPECT_EQ(frmEditWin.txtInfo.Text(), "");
          ReturnToList();
          ExpectOutsideUntouched();
          Unplant(c.name);
          ShowReport();
          EXPECT_EQ(frmEditWin.txtInfo.Text(), "the description");
          ReturnToList();
          break;
        case Command::Print:
          PlantAt(c.name, plant);
          ChooseThePrintout();
          script.ExpectBox(told, ui::Answer::Ok, "");
          frmMainMenu.menuPrintPR.onClick();
          EXPECT_FALSE(Has(Bytes(Printout()), "secret"));
          EXPECT_FALSE(Has(Bytes(Printout()), "the description"));
          ExpectOutsideUntouched();
          Unplant(c.name);
          stdfs::remove(Printout());
          ChooseThePrintout();
          frmMainMenu.menuPrintPR.onClick();
          EXPECT_TRUE(Has(Bytes(Printout()), "the description"));
          stdfs::remove(Printout());
          break;
        case Command::TemplateOk:
          PlantAt(c.name, plant);
          if (c.toldAtOpening) {
            script.ExpectBox(c.toldAtOpening(plant), ui::Answer::Ok, "").Then([] {
              EXPECT_EQ(frmTemplate.txtTemplate.Text(), "");
            });
          }
          script.Click("frmTemplate", "txtTemplate")
              .Type("Steps:")
              .Click("frmTemplate", "cmdOk")
              .ExpectBox(told, ui::Answer::Ok, "Error")
              .Then([&] {
                EXPECT_TRUE(frmTemplate.Visible());
                ExpectOutsideUntouched();
                Unplant(c.name);
              })
              .Click("frmTemplate", "cmdOk");
          frmMainMenu.menuSetupTemplates.onClick();
          EXPECT_FALSE(frmTemplate.Visible());
          EXPECT_EQ(Bytes(description), "Steps:\r\n");
          stdfs::remove(description);
          break;
      }
      EXPECT_FALSE(Editing());
      EXPECT_TRUE(script.Done());
      ExpectOutsideUntouched();
      const bool saved = c.command == Command::Modify || c.command == Command::Save;
      EXPECT_EQ(LogLines().size(), lines + (saved ? 1 : 0)) << "one line for each save";
      EXPECT_EQ(PendingCount(), 0);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace

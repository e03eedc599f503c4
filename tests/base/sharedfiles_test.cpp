// Workstations at once: several processes on one folder numbering rows,
// copying a database that is being written, holding edit locks and appending
// to one log. Children report by their exit status; they wait on pipes, never
// on time.
#include <signal.h>

#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "base/scratch.h"
#include "platform/files.h"
#include "platform/tablestore.h"

namespace {

using scratch::Spawn;
using scratch::Wait;
using store::Type;

// Runs real processes against one scratch folder to test what workstations sharing files rely on:
// transactions, copies taken during writes, edit locks, claimed names and log appends. Each test
// forks children through Spawn and collects their exit statuses through Wait, because a gtest
// failure recorded in a child would not reach the parent. Signal pipes order the steps where that
// matters. A pipe reports its end only when every process has closed the writing side, so closing
// unused ends is part of the protocol.
const store::TableDef kReports{"PR_Data",
                               {{"Number", Type::Int16},
                                {"Title", Type::Text, 56},
                                {"Station", Type::Int16},
                                {"Stamp", Type::Double}},
                               {{"IdxNumber", "Number", true}}};

TEST(Workstations, NumbersCountedInsideTheInsertsWriteAreDenseAndUnique) {
  scratch::Folder dir;
  const std::string db = dir / "ALPHA.MDB";
  // Creates the database before the forks, so the stations race on inserts and not on setting up
  // the table.
  store::Table::Open(db, kReports);
  constexpr int kStations = 4, kInserts = 50;
  std::vector<pid_t> children;
  for (int station = 1; station <= kStations; ++station) {
    children.push_back(Spawn([&, station] {
      auto table = store::Table::Open(db, kReports);
      table->SetIndex("IdxNumber");
      for (int i = 0; i < kInserts; ++i) {
        table->Write([&] {
          // Count and insert must share one Write. With the count taken outside, two stations
          // could both see 7 rows and both try number 8, which the unique index forbids.
          const long next = table->RecordCount() + 1;
          table->Insert({{std::int64_t{next}, std::string("report"), std::int64_t{station}, 0.0}});
        });
      }
      return 0;
    }));
  }
  for (pid_t child : children) EXPECT_EQ(Wait(child), 0);

  auto table = store::Table::Open(db, kReports, store::Access::ReadOnly);
  table->SetIndex("IdxNumber");
  std::vector<std::int64_t> numbers;
  std::map<std::int64_t, int> perStation;
  for (table->MoveFirst(); !table->AtEOF(); table->MoveNext()) {
    numbers.push_back(table->Read().Int(0));
    ++perStation[table->Read().Int(2)];
  }
  ASSERT_EQ(numbers.size(), std::size_t{kStations * kInserts});
  // The walk follows IdxNumber, so row i must hold i + 1: 4 stations with 50 inserts each give 1
  // to 200, without gap or repeat.
  for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], std::int64_t(i + 1));
  for (int station = 1; station <= kStations; ++station) EXPECT_EQ(perStation[station], kInserts);
}

TEST(Workstations, ACopyTakenWhileAnotherProcessWritesIsAWholeDatabase) {
  store::TableDef def = kReports;
  // The writer's numbers wrap at 30000 to fit Int16. From round 1500 on they start over and may
  // meet rows still in the table, which a unique index would refuse.
  def.indexes[0].unique = false;
  scratch::Folder dir;
  const std::string db = dir / "ALPHA.MDB";
  store::Table::Open(db, def);
  scratch::Signal started, stop;
  const pid_t writer = Spawn([&] {
    started.CloseRead();
    // Without this close the child would keep the pipe's writing side open itself, and Closed
    // would never notice the parent closing its end.
    stop.CloseWrite();
    auto table = store::Table::Open(db, def);
    const std::string title(56, 'w');
    for (std::int64_t n = 1;; ++n) {
      table->Write([&] {
        // Several pages per write, so a torn copy would show.
        for (int k = 0; k < 20; ++k) {
          table->Insert({{std::int64_t{(n * 20 + k) % 30000}, title, std::int64_t{k}, 1.0}});
        }
        // Each round adds 20 rows and removes 10, so committed counts go 10, 20, 30 and so on. The
        // checks on the copies rest on this step of ten.
        table->MoveFirst();
        for (int k = 0; k < 10 && !table->AtEOF(); ++k) table->Delete();
      });
      // Raised after the first Write has returned, so even the first copy finds committed rows.
      if (n == 1) started.Raise();
      // While the parent keeps its end open, the non-blocking read finds nothing and fails, giving
      // false. After the close it returns 0, which counts as closed.
      if (stop.Closed()) return 0;
    }
  });
  // With the parent's writing end gone, Await returns false if the writer dies early instead of
  // blocking for good.
  started.CloseWrite();
  stop.CloseRead();
  ASSERT_TRUE(started.Await());
  long last = 0;
  for (int i = 0; i < 30; ++i) {
    // The name is the same in every round, so CopyDatabase must also cope with an earlier copy in
    // its place.
    const std::string copy = dir / "db120000.tmp";
    ASSERT_NO_THROW(store::CopyDatabase(db, copy));
    std::string why;
    ASSERT_TRUE(store::IsDatabase(copy, &why)) << why;
    const long count = store::Table::Open(copy, def, store::Access::ReadOnly)->RecordCount();
    EXPECT_EQ(count % 10, 0);  // whole transactions only
    // The writer's count only grows, so a smaller count would mean a copy older than the one
    // before it.
    EXPECT_GE(count, last);
    last = count;
  }
  stop.CloseWrite();
  EXPECT_EQ(Wait(writer), 0);
  EXPECT_GT(last, 0);
}

TEST(Workstations, AWriterKilledHalfWayLeavesTheLastCommittedRowsToEveryReader) {
  const store::TableDef bulk{"Bulk", {{"N", Type::Int32}, {"Fill", Type::Text, 500}}, {}};
  scratch::Folder dir;
  const std::string db = dir / "FXWL.MDB";
  {
    // The scope ends the parent's table before the fork, so the child opens the database itself
    // and inherits no open one.
    auto table = store::Table::Open(db, bulk);
    for (int n = 1; n <= 3; ++n) table->Insert({{std::int64_t{n}, std::string("kept")}});
  }
  scratch::Signal midway, never;
  const pid_t writer = Spawn([&] {
    auto table = store::Table::Open(db, bulk);
    table->Write([&] {
      // More than the page cache holds, so changed pages reach the file.
      for (int n = 4; n < 12000; ++n) table->Insert({{std::int64_t{n}, std::string(500, 'x')}});
      // Raised inside Write, so the transaction is still open when the parent kills the child. By
      // then 11996 rows of 500 characters, about 6 MB, are pending.
      midway.Raise();
      // Nobody raises this pipe, and the child holds a writing end of its own, so the wait lasts
      // until the kill and Write never gets to commit.
      never.Await();
    });
    return 0;
  });
  ASSERT_TRUE(midway.Await());
  // SIGKILL cannot be caught, so no destructor or rollback runs in the child; undoing the
  // half-done write falls to whoever opens the database next.
  kill(writer, SIGKILL);
  EXPECT_EQ(Wait(writer), 128 + SIGKILL);
  // The leftover journal proves that there is an unfinished write to undo; without it the row
  // count below would show little.
  ASSERT_TRUE(std::filesystem::exists(db + "-journal"));

  // Read-only readers come first, as at start-up.
  auto table = store::Table::Open(db, bulk, store::Access::ReadOnly);
  EXPECT_EQ(table->RecordCount(), 3);
  std::string why;
  EXPECT_TRUE(store::IsDatabase(db, &why)) << why;
}

// A child that takes the edit lock, says so, and holds it until told to end.
pid_t HoldLock(const std::string& path, scratch::Signal& taken, scratch::Signal& release) {
  return Spawn([&] {
    auto lock = fs::EditLock::Take(path);
    if (!lock) return 1;
    taken.Raise();
    // The child must drop its own writing end, or its Await would not see the parent's close.
    release.CloseWrite();
    release.Await();
    // Returning ends the scope of lock before Spawn calls _exit, so this path releases it in the
    // ordinary way, unlike the kill.
    return 0;
  });
}

TEST(Workstations, AnEditLockHeldByAnotherProcessRefusesTakeUntilItEnds) {
  enum class End { Exit, Kill };
  for (End end : {End::Exit, End::Kill}) {
    SCOPED_TRACE(end == End::Exit ? "exit" : "kill -9");
    scratch::Folder dir;
    const std::string path = dir / "0042.PR";
    scratch::WriteFile(path, "$DESCRIPTION:\r\nLocked text\r\n");
    scratch::Signal taken, release;
    const pid_t holder = HoldLock(path, taken, release);
    ASSERT_TRUE(taken.Await());

    std::string error;
    bool elsewhere = false;
    EXPECT_EQ(fs::EditLock::Take(path, &error, &elsewhere), nullptr);
    EXPECT_EQ(error, "The file is in use by another workstation.");
    EXPECT_TRUE(elsewhere);
    std::vector<std::string> lines;
    ASSERT_TRUE(fs::ReadLines(path, lines));  // readers are never blocked
    EXPECT_EQ(lines, (std::vector<std::string>{"$DESCRIPTION:", "Locked text"}));

    if (end == End::Kill) {
      kill(holder, SIGKILL);
      EXPECT_EQ(Wait(holder), 128 + SIGKILL);
    } else {
      release.CloseWrite();
      EXPECT_EQ(Wait(holder), 0);
    }
    EXPECT_NE(fs::EditLock::Take(path, &error, &elsewhere), nullptr) << error;
    // The flag was left true by the refused Take, so this also shows that a successful Take resets
    // it.
    EXPECT_FALSE(elsewhere);
  }
}

// One process keeps replacing a locked file with one of two texts while
// another reads it and tries to take the lock: every read is one text whole,
// and no take succeeds until the holder lets go.
TEST(Workstations, ReplaceKeepsTheLockAndReadersSeeOldOrNewTextWhole) {
  scratch::Folder dir;
  const std::string path = dir / "0001.PR";
  std::string a, b;
  // Different wording and line counts, 400 against 300, make a cut or mixed text equal to neither
  // a nor b.
  for (int i = 0; i < 400; ++i) a += "$DESCRIPTION: line " + std::to_string(i) + "\r\n";
  for (int i = 0; i < 300; ++i) b += "$RESOLUTION: other " + std::to_string(i) + "\r\n";
  scratch::WriteFile(path, a);
  // Taken before the fork, so the watcher inherits a copy of this object. It leaves through _exit,
  // which runs no destructor on that copy.
  auto lock = fs::EditLock::Take(path);
  ASSERT_TRUE(lock);

  scratch::Signal ready, done;
  const pid_t watcher = Spawn([&] {
    ready.CloseRead();
    done.CloseWrite();
    int reads = 0;
    ready.Raise();
    for (;;) {
      // Asked before the read, so the final round runs wholly after the last Replace. The parent
      // keeps the lock until Wait returns, so Take must fail in that round too.
      const bool last = done.Closed();  // one more round after the holder finished
      const std::string seen = scratch::ReadFile(path);
      if (seen != a && seen != b) return 2;
      if (fs::EditLock::Take(path) != nullptr) return 3;
      ++reads;
      if (last) return reads > 0 ? 0 : 4;
    }
  });
  ready.CloseWrite();
  done.CloseRead();
  ASSERT_TRUE(ready.Await());
  for (int i = 0; i < 300; ++i) {
    std::string error;
    // Even rounds write b and odd rounds a. The file starts as a, so every call changes it, and
    // round 299 leaves a, as the last check expects.
    ASSERT_TRUE(lock->Replace(i % 2 ? a : b, &error)) << error;
    ASSERT_TRUE(lock->Valid());
  }
  done.CloseWrite();
  EXPECT_EQ(Wait(watcher), 0);  // 2: a torn read, 3: a take during the edit
  lock.reset();
  EXPECT_NE(fs::EditLock::Take(path), nullptr);
  EXPECT_EQ(scratch::ReadFile(path), a);
}

TEST(Workstations, ProcessesRacingToTakeOneLockNeverBothHoldIt) {
  scratch::Folder dir;
  const std::string path = dir / "0005.PR";
  const std::string marker = dir / "holder";
  constexpr int kStations = 4;
  std::vector<pid_t> children;
  scratch::Signal go;
  for (int station = 0; station < kStations; ++station) {
    children.push_back(Spawn([&] {
      go.CloseWrite();
      // Nothing is ever raised here: Await returns at end of file, once the parent and all the
      // children have closed their writing ends. Its result is therefore ignored.
      go.Await();
      // The counter moves only after a successful Take, so a refused station tries again until it
      // has held the lock 20 times.
      for (int i = 0; i < 20;) {
        auto lock = fs::EditLock::Take(path);
        if (!lock) continue;
        ++i;
        // Inside the lock: the marker must be ours alone.
        if (std::filesystem::exists(marker)) return 5;
        // Looking for the marker and creating it are separate steps, so only the lock keeps two
        // stations from mixing them. The Replace that follows checks that new content opens no gap
        // for another taker.
        scratch::WriteFile(marker, "x");
        if (!lock->Replace("text " + std::to_string(i) + "\r\n")) return 6;
        // The marker must go before lock leaves scope at the end of the round; otherwise the next
        // holder could find it and return 5.
        std::filesystem::remove(marker);
      }
      return 0;
    }));
  }
  go.CloseWrite();  // all start at once
  for (pid_t child : children) EXPECT_EQ(Wait(child), 0);
}

// A name claimed for a local copy is marked from the instant it exists: a
// process sweeping away unmarked copies never removes one that is claimed.
TEST(Workstations, AClaimedNameIsNeverSweptAwayByAnotherProcess) {
  scratch::Folder dir;
  const std::string name = dir / "db080000.tmp";
  const std::string done = dir / "done";
  scratch::Signal go;
  std::vector<pid_t> claimants, sweepers;
  for (int i = 0; i < 2; ++i) {
    sweepers.push_back(Spawn([&] {
      go.CloseWrite();
      go.Await();
      while (!std::filesystem::exists(done)) fs::RemoveIfUnused(name);
      return 0;
    }));
  }
  for (int i = 0; i < 2; ++i) {
    claimants.push_back(Spawn([&] {
      go.CloseWrite();
      go.Await();
      for (int claimed = 0; claimed < 300;) {
        auto mark = fs::InUseMark::Create(name);
        if (!mark) continue;
        ++claimed;
        if (!std::filesystem::exists(name)) return 7;  // swept while marked
        // The claimant removes the name itself, still holding its mark, so that the name is free
        // for another Create.
        fs::DeleteFile(name);
      }
      return 0;
    }));
  }
  go.CloseWrite();
  for (pid_t child : claimants) EXPECT_EQ(Wait(child), 0);
  // Written only after both claimants have ended, so the sweepers compete with them through all
  // 600 claims.
  scratch::WriteFile(done, "x");
  for (pid_t child : sweepers) EXPECT_EQ(Wait(child), 0);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().string().find(".claim"), std::string::npos) << entry.path();
  }
}

TEST(Workstations, LinesAppendedByManyProcessesAtOnceStayWhole) {
  scratch::Folder dir;
  const std::string path = dir / "transact.log";
  constexpr int kStations = 4, kLines = 100;
  auto lineOf = [](int station, int i) {
    return std::to_string(station) + " " + std::to_string(i) + " " +
           std::string(150 + static_cast<std::size_t>(i), static_cast<char>('a' + station));
  };
  scratch::Signal go;
  std::vector<pid_t> children;
  for (int station = 0; station < kStations; ++station) {
    children.push_back(Spawn([&, station] {
      go.CloseWrite();
      go.Await();
      for (int i = 0; i < kLines; ++i) {
        if (!fs::AppendLine(path, lineOf(station, i))) return 1;
      }
      return 0;
    }));
  }
  go.CloseWrite();
  for (pid_t child : children) EXPECT_EQ(Wait(child), 0);

  const std::string content = scratch::ReadFile(path);
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), kStations * kLines);
  std::vector<std::string> lines;
  ASSERT_TRUE(fs::ReadEndedLines(path, lines));
  // A multiset keeps duplicates, so a count of 1 rules out both a lost line and one written twice.
  std::multiset<std::string> seen(lines.begin(), lines.end());
  for (int station = 0; station < kStations; ++station) {
    for (int i = 0; i < kLines; ++i) EXPECT_EQ(seen.count(lineOf(station, i)), 1u);
  }
}

// Saves done again from several workstations at once: each line they share
// reaches the log once, since each reads the log under its lock.
TEST(Workstations, LinesAppendedOnceByManyProcessesAtOnceAreThereOnce) {
  scratch::Folder dir;
  const std::string path = dir / "transact.log";
  constexpr int kStations = 4, kRounds = 20;
  auto shared = [](int round) { return "PR " + std::to_string(round) + " was modified"; };
  scratch::Signal go;
  std::vector<pid_t> children;
  for (int station = 0; station < kStations; ++station) {
    children.push_back(Spawn([&, station] {
      go.CloseWrite();
      go.Await();
      for (int round = 0; round < kRounds; ++round) {
        const std::string own = "station " + std::to_string(station) + " " + std::to_string(round);
        // All stations offer the same shared line in a round: the first to arrive adds it, and the
        // later ones add just their own.
        if (!fs::AppendLinesOnce(path, {shared(round), own})) return 1;
      }
      return 0;
    }));
  }
  go.CloseWrite();
  for (pid_t child : children) EXPECT_EQ(Wait(child), 0);

  std::vector<std::string> lines;
  ASSERT_TRUE(fs::ReadEndedLines(path, lines));
  // 20 shared lines and 4 * 20 own lines make 100.
  EXPECT_EQ(lines.size(), std::size_t{kRounds * (kStations + 1)});
  std::multiset<std::string> seen(lines.begin(), lines.end());
  for (int round = 0; round < kRounds; ++round) EXPECT_EQ(seen.count(shared(round)), 1u);
}

}  // namespace

// The table store's cursor, columns, errors and read-only access, in one
// process. Several processes at once: sharedfiles_test.cpp.
#include "platform/tablestore.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "base/scratch.h"
#include "platform/text.h"
#include "server/pg_cluster.h"

namespace {

using store::Access;
using store::Row;
using store::Table;
using store::Type;
using store::Value;

// One column of each kind the cursor tests need: an integer key, text of eight characters, a
// 16-bit number and a double. IdxId alone is unique, so the other three indexes may hold equal
// keys, and the tests lean on how those are ordered among themselves.
const store::TableDef kItems{
    "Item",
    {{"Id", Type::Int32}, {"Name", Type::Text, 8}, {"Grp", Type::Int16}, {"Size", Type::Double}},
    {{"IdxName", "Name", false},
     {"IdxGrp", "Grp", false},
     {"IdxSize", "Size", false},
     {"IdxId", "Id", true}}};

// Values stand in the order of the columns in kItems, which Read().Int(0), Text(1), Int(2) and
// Real(3) rely on later. Tests that care only for ids or names leave group and size at 1 and 1.0.
Row Item(std::int64_t id, const std::string& name, std::int64_t grp = 1, double size = 1.0) {
  return {{id, name, grp, size}};
}

// What the table tests share: a database of the test and walks of its rows.
class TableTests {
 protected:
  // Each call gives another Table on the same database, so two calls in one test stand for two
  // users of it. With the default access a missing file and table are created; read-only access
  // creates nothing.
  std::unique_ptr<Table> Open(Access access = Access::ReadWrite) {
    return Table::Open(db, kItems, access);
  }

  // The ids of the rows in cursor order, walking forward from the first.
  static std::vector<std::int64_t> Forward(Table& t) {
    // On an empty table MoveFirst sets AtEOF at once, so the list stays empty. The walk leaves the
    // cursor past the last row, and the caller has to position it again before reading.
    std::vector<std::int64_t> ids;
    for (t.MoveFirst(); !t.AtEOF(); t.MoveNext()) ids.push_back(t.Read().Int(0));
    return ids;
  }
  static std::vector<std::int64_t> Backward(Table& t) {
    // The mirror of Forward: it stops at AtBOF and leaves the cursor before the first row. It must
    // test AtBOF, since a filter that passes no row makes MoveLast set that flag alone.
    std::vector<std::int64_t> ids;
    for (t.MoveLast(); !t.AtBOF(); t.MovePrevious()) ids.push_back(t.Read().Int(0));
    return ids;
  }

  // A database of this test by name: a file in its folder, or on the server
  // a project of its own (a fresh schema), named after the test and the file.
  std::string Db(const std::string& name) {
    // An empty serverHome is what selects files, so SetUp has to fill it before the first call of
    // Db for a server test.
    if (serverHome.empty()) return dir / name;
    // The map makes a name stable within a test: the first call for "bare.db" invents a project,
    // and later calls return the same one, so a table can be opened again by name.
    auto [it, added] = databases.try_emplace(name);
    if (added) {
      // The counter is shared by all tests of the process, so two tests that both ask for
      // "items.db" get different projects. As the first name made, "items.db" becomes T1_items_db,
      // and its path ends in T1_items_db/T1_items_db.MDB.
      static int made = 0;
      std::string project = "T" + std::to_string(++made) + "_";
      // The cast matters for names beyond ASCII: isalnum is undefined for a negative char.
      // Whatever is not a letter or digit turns into an underscore.
      for (const char c : name) project += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      it->second = serverHome + "/" + project + "/" + project + ".MDB";
    }
    return it->second;
  }

  // Has to stay above db: members are initialized in the order of their declaration, and db builds
  // its path from this folder.
  scratch::Folder dir;
  std::string serverHome;  // its URI, when the tables are on the server
  // File name to server path, filled by Db on its first use of a name. It stays empty when the
  // tables are files.
  std::map<std::string, std::string> databases;
  // The file path is the default. For the server, SetUp replaces it with a project path once the
  // server is known.
  std::string db = dir / "items.db";
};

// Tests of database files alone: links, journals, modes, copies.
class TableFile : public ::testing::Test, public TableTests {};

enum class Backend { File, Server };

// The contract of a table, once on a database file and once on the tests'
// own server (skipped, with the reason, when none can be made).
class TableStore : public ::testing::TestWithParam<Backend>, public TableTests {
 protected:
  // A file test leaves here with db as the member initializer made it. For the server the order
  // counts: serverHome is set first, because Db looks at it to choose between a file and a
  // project.
  void SetUp() override {
    if (GetParam() != Backend::Server) return;
    std::string whyNot;
    const pg_test::Cluster* cluster = pg_test::SharedCluster(whyNot);
    // The skip returns from this SetUp only, and the test body is then not run. A fixture that
    // calls this SetUp from its own must check IsSkipped itself before it goes on.
    if (cluster == nullptr) GTEST_SKIP() << "no test server: " << whyNot;
    serverHome = cluster->Uri();
    store::RegisterServerHome(serverHome);
    db = Db("items.db");
  }
};

// GoogleTest appends this to the test's name, as in
// Backends/TableStore.ATableOpensOnItsFirstRow/File, so it may hold only letters, digits and
// underscores and must differ between the two values.
std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::File ? "File" : "Server";
}

INSTANTIATE_TEST_SUITE_P(Backends, TableStore, ::testing::Values(Backend::File, Backend::Server),
                         BackendName);

// The rows are inserted so that every index has equal keys out of step with its order. By name,
// rows 2, 3 and 5 are one key, as case and trailing blanks do not count; by group, 2, 4 and 6 come
// before 1, 3 and 5; by size, -1.0 is followed by two rows of 0.5 and three of 2.5.
TEST_P(TableStore, EachIndexOrdersByItsKeyWithEqualKeysInInsertionOrder) {
  auto t = Open();
  t->Insert(Item(1, "pear", 2, 2.5));
  t->Insert(Item(2, "Apple", 1, 2.5));
  t->Insert(Item(3, "apple  ", 2, 0.5));
  t->Insert(Item(4, "fig", 1, 2.5));
  t->Insert(Item(5, "APPLE", 2, 0.5));
  t->Insert(Item(6, "Äpfel", 1, -1.0));
  struct Case {
    const char* index;
    std::vector<std::int64_t> ids;
  };
  const Case cases[] = {
      {"", {1, 2, 3, 4, 5, 6}},
      {"IdxName", {2, 3, 5, 4, 1, 6}},  // UTF-8 sorts after ASCII
      {"IdxGrp", {2, 4, 6, 1, 3, 5}},
      {"IdxSize", {6, 3, 5, 1, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    t->SetIndex(c.index);
    EXPECT_EQ(Forward(*t), c.ids);
    // Walking backward must give the exact mirror, also within equal keys: for IdxGrp 5, 3, 1, 6,
    // 4, 2. Keys compared without a tie-breaker could repeat or skip rows here.
    std::vector<std::int64_t> reversed(c.ids.rbegin(), c.ids.rend());
    EXPECT_EQ(Backward(*t), reversed);
  }
}

TEST_P(TableStore, SeekFindsTheFirstEqualKeyIgnoringCaseAndTrailingBlanks) {
  auto t = Open();
  t->Insert(Item(1, "pear", 3, 2.5));
  t->Insert(Item(2, "Apple", 1, 0.5));
  t->Insert(Item(3, "apple", 3, 2.5));
  struct Case {
    const char* index;
    Value key;
    std::int64_t id;  // 0: not found
  };
  // Keys need not have the column's own type or range. The double 1.0 finds group 1, and 70000,
  // which no 16-bit column can hold, is simply not found instead of being an error. A name must
  // match whole, so "appl" does not find "apple". Without an index the key 3 leads to the third
  // row inserted, whose Id is 3 as well.
  const Case cases[] = {
      {"IdxName", std::string("APPLE"), 2},   {"IdxName", std::string("apple   "), 2},
      {"IdxName", std::string("Pear "), 1},   {"IdxName", std::string("appl"), 0},
      {"IdxName", std::string("apple x"), 0}, {"IdxGrp", std::int64_t{3}, 1},
      {"IdxGrp", std::int64_t{2}, 0},         {"IdxGrp", 1.0, 2},
      {"IdxGrp", std::int64_t{70000}, 0},     {"IdxSize", 2.5, 1},
      {"IdxSize", std::int64_t{0}, 0},        {"", std::int64_t{3}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.index) + " " + std::to_string(c.id));
    t->SetIndex(c.index);
    const bool found = t->Seek(c.key);
    EXPECT_EQ(found, c.id != 0);
    if (found) {
      EXPECT_EQ(t->Read().Int(0), c.id);
    } else {
      // A seek that finds nothing does not leave the cursor where it was: it ends past the last
      // row.
      EXPECT_TRUE(t->AtEOF());
    }
  }
  // The seek continues as an ordinary position.
  t->SetIndex("IdxName");
  // By name the order is 2, 3, 1. The seek lands on 2, two steps forward reach 3 and then 1, and
  // two steps back return through 3 to 2.
  ASSERT_TRUE(t->Seek(std::string("apple")));
  t->MoveNext();
  EXPECT_EQ(t->Read().Int(0), 3);
  t->MoveNext();
  EXPECT_EQ(t->Read().Int(0), 1);
  t->MovePrevious();
  t->MovePrevious();
  EXPECT_EQ(t->Read().Int(0), 2);
}

TEST_P(TableStore, BofAndEofHoldAtBothEndsAndOnAnEmptyTable) {
  auto t = Open();
  t->MoveFirst();
  // With no rows both flags hold together, and a move changes neither. That pair is how a caller
  // recognizes an empty table.
  EXPECT_TRUE(t->AtBOF() && t->AtEOF());
  t->MoveNext();
  EXPECT_TRUE(t->AtBOF() && t->AtEOF());
  EXPECT_THROW(t->Read(), store::Error);

  t->Insert(Item(1, "a"));
  t->Insert(Item(2, "b"));
  t->MoveFirst();
  // One step before the first row sets AtBOF alone. There is no row to read there, and a further
  // step back changes nothing.
  t->MovePrevious();
  EXPECT_TRUE(t->AtBOF());
  EXPECT_FALSE(t->AtEOF());
  EXPECT_THROW(t->Read(), store::Error);
  t->MovePrevious();  // stays
  EXPECT_TRUE(t->AtBOF());
  // The place before the first row is a position of its own: the next step reaches row 1, not row
  // 2. The end of the table works the same way in the other direction.
  t->MoveNext();
  EXPECT_EQ(t->Read().Int(0), 1);

  t->MoveLast();
  t->MoveNext();
  EXPECT_TRUE(t->AtEOF());
  EXPECT_FALSE(t->AtBOF());
  t->MoveNext();  // stays
  EXPECT_TRUE(t->AtEOF());
  t->MovePrevious();
  EXPECT_EQ(t->Read().Int(0), 2);
}

TEST_P(TableStore, ATableOpensOnItsFirstRow) {
  // The temporary Table is gone at the end of this statement, so the next Open starts afresh and
  // has to find the row by itself. No MoveFirst follows on purpose.
  Open()->Insert(Item(7, "x"));
  auto t = Open();
  EXPECT_EQ(t->Read().Int(0), 7);
}

// Walks the cursor at random through moves, seeks, inserts, updates, deletes
// and changes of order, comparing every position with a plain model.
TEST_P(TableStore, RandomWalkAgreesWithAModelOfTheOrder) {
  // Under the collation these are only five keys: three spellings of apple, two of pear, then fig,
  // zeta and a name beyond ASCII. The many equal keys exercise the order within a key.
  const std::vector<std::string> names = {"apple", "APPLE", "Apple  ", "pear",
                                          "Pear",  "fig",   "zeta",    "\xC3\xA4pfel"};
  const std::vector<std::string> indexes = {"", "IdxName", "IdxGrp", "IdxSize"};
  struct M {
    std::int64_t id;
    std::string name;
    std::int64_t grp;
    double size;
  };
  std::vector<M> rows;  // insertion order
  // The seed is fixed and mt19937 is defined by the standard, so a failing step comes back at the
  // same number on the next run.
  std::mt19937 random(20240601);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::string index;
  // The model's order is computed anew from the insertion order each time. The stable sort keeps
  // equal keys in insertion order, and without an index the comparison is always false, which
  // leaves the rows as they were inserted.
  auto ordered = [&] {
    std::vector<M> v = rows;
    std::stable_sort(v.begin(), v.end(), [&](const M& a, const M& b) {
      if (index == "IdxName") return text::Collate(a.name, b.name) < 0;
      if (index == "IdxGrp") return a.grp < b.grp;
      if (index == "IdxSize") return a.size < b.size;
      return false;
    });
    return v;
  };
  // Model position: the current row's id, or the flags alone.
  bool bof = true, eof = true;
  std::int64_t current = 0;
  // Puts the model on the row at an index of the present order, or past the end when there is
  // none. Delete, a failed seek and a step forward from the last row all depend on that second
  // case.
  auto at = [&](std::size_t i) {
    const auto v = ordered();
    if (i >= v.size()) {
      bof = false;
      eof = true;
    } else {
      bof = eof = false;
      current = v[i].id;
    }
  };
  // The place is looked up by id at each use, because an insert, an update or another index can
  // shift the current row within the order while it stays current.
  auto place = [&] {
    const auto v = ordered();
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (v[i].id == current) return i;
    }
    ADD_FAILURE() << "row " << current << " lost";
    return std::size_t{0};
  };
  // The empty table needs its own case: at() would set only eof, while the cursor reports both
  // flags there.
  auto first = [&](bool forward) {
    if (rows.empty()) {
      bof = eof = true;
    } else {
      at(forward ? 0 : rows.size() - 1);
    }
  };

  auto t = Open();
  std::int64_t nextId = 1;
  // All steps run inside one write, so the cursor is also checked against rows that are not
  // committed yet. A failed ASSERT returns from the lambda only, which ends the walk as well.
  t->Write([&] {
    for (int step = 0; step < 3000; ++step) {
      const std::size_t op = pick(10);
      std::string what;
      // Fewer than three rows force an insert, so the walk does not dry up: a delete happens with
      // at least three rows and leaves two. An insert does not move the cursor, hence the model
      // changes only its rows here.
      if (op == 0 || rows.size() < 3) {
        // The model keeps the name padded to eight characters, as the column does. Groups run from
        // 0 to 2 and sizes from 0 to 1.5, few enough for many equal keys.
        const M m{nextId++, text::PadRight(names[pick(names.size())], 8),
                  static_cast<std::int64_t>(pick(3)), 0.5 * static_cast<double>(pick(4))};
        what = "insert";
        t->Insert(Item(m.id, m.name, m.grp, m.size));
        rows.push_back(m);
      } else if (op == 1 && !bof && !eof) {
        what = "delete";
        // The index is taken before the row goes. Afterwards the following row has moved into it,
        // and if the last row was deleted the index equals the new size and at() gives the end.
        const std::size_t i = place();
        t->Delete();
        rows.erase(
            std::find_if(rows.begin(), rows.end(), [&](const M& m) { return m.id == current; }));
        at(i);
      } else if (op == 2 && !bof && !eof) {
        what = "update";
        // Name and group change, so the row may jump to another place in the index. The cursor
        // must stay on it, and the model therefore leaves current alone.
        auto it =
            std::find_if(rows.begin(), rows.end(), [&](const M& m) { return m.id == current; });
        it->name = text::PadRight(names[pick(names.size())], 8);
        it->grp = static_cast<std::int64_t>(pick(3));
        t->Update(Item(it->id, it->name, it->grp, it->size));
      } else if (op == 3) {
        what = "index";
        // Another index changes the neighbours but not the current row, nor the flags when there
        // is none.
        index = indexes[pick(indexes.size())];
        t->SetIndex(index);
      } else if (op == 4 && !index.empty()) {
        what = "seek";
        Value key;
        // The added blank must not matter to the seek. The keys for group and size reach one value
        // further than the rows do, 3 and 2.0, so some seeks find nothing.
        if (index == "IdxName") key = names[pick(names.size())] + " ";
        if (index == "IdxGrp") key = static_cast<std::int64_t>(pick(4));
        if (index == "IdxSize") key = 0.5 * static_cast<double>(pick(5));
        const auto v = ordered();
        // The first match in the model's order is what the seek must find among equal keys. If
        // none matches, i ends as the number of rows, which at() turns into the end.
        std::size_t i = 0;
        for (; i < v.size(); ++i) {
          const M& m = v[i];
          if (index == "IdxName"  ? text::CollateEqual(m.name, std::get<std::string>(key))
              : index == "IdxGrp" ? m.grp == std::get<std::int64_t>(key)
                                  : m.size == std::get<double>(key)) {
            break;
          }
        }
        EXPECT_EQ(t->Seek(key), i < v.size());
        at(i);
      } else if (op == 5) {
        what = "first";
        t->MoveFirst();
        first(true);
      } else if (op == 6) {
        what = "last";
        t->MoveLast();
        first(false);
      } else if (op < 8 + static_cast<std::size_t>(step / 500) % 2) {
        what = "next";
        t->MoveNext();
        // From before the first row the step leads to the first row. If only eof is set, the
        // cursor stays, so the model does nothing.
        if (bof) {
          first(true);
        } else if (!eof) {
          at(place() + 1);
        }
      } else {
        what = "previous";
        t->MovePrevious();
        if (eof) {
          first(false);
        } else if (!bof) {
          const std::size_t i = place();
          // at() knows the end but not the start, so stepping back from the first row sets the
          // flags here.
          if (i == 0) {
            bof = true;
            eof = false;
          } else {
            at(i - 1);
          }
        }
      }
      SCOPED_TRACE("step " + std::to_string(step) + " " + what + " on '" + index + "'");
      ASSERT_EQ(t->AtBOF(), bof);
      ASSERT_EQ(t->AtEOF(), eof);
      if (!bof && !eof) {
        ASSERT_EQ(t->Read().Int(0), current);
      }
      // The count is taken within the open write, so it has to include the inserts and deletes
      // made so far.
      ASSERT_EQ(t->RecordCount(), static_cast<long>(rows.size()));
    }
  });
}

TEST_P(TableStore, DeleteMakesTheNextRowCurrentSoDeletingCountTimesEmptiesTheTable) {
  auto t = Open();
  for (int i = 1; i <= 5; ++i) t->Insert(Item(i, "row"));
  // With five equal keys the order is 1 to 5. The seek finds 1, the step makes 2 current, and
  // deleting it moves on to 3. Deleting 5, the last, leaves nothing to move to and ends at AtEOF.
  t->SetIndex("IdxName");  // all keys equal: insertion order decides
  ASSERT_TRUE(t->Seek(std::string("ROW")));
  t->MoveNext();
  t->Delete();
  EXPECT_EQ(t->Read().Int(0), 3);
  t->MoveLast();
  t->Delete();
  EXPECT_TRUE(t->AtEOF());

  // The setup writers: first row, count, delete that many times, insert anew.
  t->Write([&] {
    t->MoveFirst();
    // The count is read once, before the loop, as it sinks with each delete. Rows 1, 3 and 4 are
    // left, so n is 3, and no move is needed between the deletes because each one makes the next
    // row current.
    const long n = t->RecordCount();
    for (long i = 0; i < n; ++i) t->Delete();
    for (int i = 10; i < 13; ++i) t->Insert(Item(i, "new"));
  });
  t->SetIndex("");
  EXPECT_EQ(Forward(*t), (std::vector<std::int64_t>{10, 11, 12}));
}

TEST_P(TableStore, TextIsPaddedOrCutToItsWidthInCharacters) {
  struct Case {
    std::string stored, read;
  };
  // The width counts characters, not bytes. Eight two-byte letters fill sixteen bytes and are kept
  // whole while the "xx" behind them is cut, and two three-byte characters still get six blanks.
  const Case cases[] = {
      {"", "        "},
      {"ab", "ab      "},
      {"abcdefghij", "abcdefgh"},
      {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9Fxx",
       "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC      "},
  };
  auto t = Open();
  std::int64_t id = 0;
  for (const Case& c : cases) t->Insert(Item(++id, c.stored));
  // No index is set, so the rows come back in insertion order and pair up with the cases.
  t->MoveFirst();
  for (const Case& c : cases) {
    EXPECT_EQ(t->Read().Text(1), c.read);
    EXPECT_EQ(text::Length(t->Read().Text(1)), 8);
    t->MoveNext();
  }
}

TEST_P(TableStore, ValuesThatDoNotFitTheirColumnAreRefusedAndNothingIsWritten) {
  auto t = Open();
  // The two ends of the 16-bit range are accepted. The refused rows begin one beyond them, and one
  // beyond the 32-bit range for the Id: 1 << 31 is 2147483648, while the largest value is
  // 2147483647.
  t->Insert(Item(1, "ok", 32767));
  t->Insert(Item(2, "ok", -32768));
  // Besides the ranges: a row with too few values, text for a number, a number for text, and 1.5
  // for a whole number, which is refused and not rounded. Only the last row fits its columns and
  // fails on the unique index instead.
  const Row refused[] = {
      Item(3, "big", 32768),
      Item(3, "small", -32769),
      Item(std::int64_t{1} << 31, "wide"),
      {{std::int64_t{3}, std::string("short row")}},
      {{std::string("3"), std::string("text id"), std::int64_t{1}, 1.0}},
      {{std::int64_t{3}, std::int64_t{5}, std::int64_t{1}, 1.0}},
      {{std::int64_t{3}, std::string("frac"), 1.5, 1.0}},
      Item(1, "same id"),  // IdxId is unique
  };
  for (std::size_t i = 0; i < std::size(refused); ++i) {
    SCOPED_TRACE(i);
    EXPECT_THROW(t->Insert(refused[i]), store::Error);
  }
  EXPECT_EQ(t->RecordCount(), 2);
  try {
    t->Insert(Item(9, "big", 40000));
  } catch (const store::Error& e) {
    // The error carries the path apart from the text, and the text names both the value and the
    // column, so that a user can tell which entry was too large.
    EXPECT_EQ(e.path, db);
    EXPECT_NE(e.description.find("40000"), std::string::npos) << e.description;
    EXPECT_NE(e.description.find("Grp"), std::string::npos) << e.description;
  }
  try {
    t->Insert(Item(1, "dup"));
  } catch (const store::Error& e) {
    EXPECT_EQ(e.description, "The table Item already has a row with this Id.");
  }
}

TEST_P(TableStore, AWriteThatThrowsLeavesTheTableAndTheCursorAsTheyWere) {
  auto t = Open();
  t->Insert(Item(1, "b"));
  t->Insert(Item(2, "c"));
  t->Insert(Item(3, "a"));
  t->SetIndex("IdxName");
  // By name the order is 3, 1, 2, so the cursor stands on row 2. The write then changes that very
  // row, adds one behind it and deletes the first, and all of it must be gone after the throw.
  t->MoveLast();
  EXPECT_THROW(t->Write([&] {
    t->Update(Item(2, "changed"));
    t->Insert(Item(4, "d"));
    t->MoveFirst();
    t->Delete();
    throw std::runtime_error("stop");
  }),
               std::runtime_error);
  // The exception reaches the caller unchanged, and the row read is the old one, not a copy of
  // "changed" held by the cursor.
  EXPECT_EQ(t->Read().Text(1), "c       ");
  EXPECT_EQ(t->RecordCount(), 3);
  // Row 2 is the last by name, so the step ends the walk. Had row 4 with "d" survived the undo,
  // the cursor would stand on it now.
  t->MoveNext();  // moves on from where the cursor stood before the write
  EXPECT_TRUE(t->AtEOF());
  EXPECT_EQ(Forward(*t), (std::vector<std::int64_t>{3, 1, 2}));
  // A second Table shows that the database itself was restored, not just the state kept by the
  // first one.
  auto other = Open(Access::ReadOnly);
  other->SetIndex("IdxName");
  EXPECT_EQ(Forward(*other), (std::vector<std::int64_t>{3, 1, 2}));

  // A refused row inside a write undoes the rows before it too.
  EXPECT_THROW(t->Write([&] {
    // Row 5 alone would be accepted. It must vanish because the duplicate after it makes the whole
    // write fail, so the count stays at 3.
    t->Insert(Item(5, "five"));
    t->Insert(Item(1, "dup"));
  }),
               store::Error);
  EXPECT_EQ(t->RecordCount(), 3);
}

TEST_P(TableStore, AWriteWaitsForNoReaderOfTheSameFileInThisProcess) {
  auto t = Open();
  for (int i = 1; i <= 5; ++i) t->Insert(Item(i, "row"));
  auto reader = Open(Access::ReadOnly);
  reader->SetIndex("IdxName");
  reader->MoveFirst();
  reader->MoveNext();         // a stepping read is open on the file
  t->Insert(Item(6, "row"));  // would wait out the busy timeout for that read
  // All names are equal, so the order is 1 to 6. The reader stood on 2 when row 6 came in, goes on
  // to 3, and three more steps over 4 and 5 bring it to the new row.
  reader->MoveNext();
  EXPECT_EQ(reader->Read().Int(0), 3);
  for (int i = 0; i < 3; ++i) reader->MoveNext();
  EXPECT_EQ(reader->Read().Int(0), 6);
}

TEST_P(TableStore, TheCountFollowsWritesOfOtherConnections) {
  auto reader = Open();
  EXPECT_EQ(reader->RecordCount(), 0);
  auto writer = Open();
  writer->Insert(Item(1, "a"));
  writer->Insert(Item(2, "b"));
  // The reader has already asked once and got 0, so a count remembered from then would be wrong
  // here. It must notice both the inserts and the delete of the other connection.
  EXPECT_EQ(reader->RecordCount(), 2);
  writer->MoveFirst();
  writer->Delete();
  EXPECT_EQ(reader->RecordCount(), 1);
}

TEST_P(TableStore, AnUnknownIndexIsRefusedWithItsName) {
  auto t = Open();
  try {
    t->SetIndex("IdxColour");
    FAIL();
  } catch (const store::Error& e) {
    EXPECT_EQ(e.description, "The table Item has no index IdxColour.");
  }
  // A declared index missing from the file: it was never created there.
  store::TableDef bare = kItems;
  // The same table without its indexes, to create a database in which a later definition promises
  // more than is there.
  bare.indexes.clear();
  const std::string other = Db("bare.db");
  Table::Open(other, bare);
  // Opened read-only, the table cannot gain the index it lacks, so the declared name alone is not
  // enough and the statement throws.
  EXPECT_THROW(Table::Open(other, kItems, Access::ReadOnly)->SetIndex("IdxName"), store::Error);
  auto grown = Table::Open(other, bare);
  // The new index is known at once to the Table that made it, though its definition lists none,
  // and to one opened afterwards.
  grown->CreateIndex({"IdxName", "Name", false});
  EXPECT_NO_THROW(grown->SetIndex("IdxName"));
  EXPECT_NO_THROW(Table::Open(other, kItems, Access::ReadOnly)->SetIndex("IdxName"));
}

TEST_F(TableFile, ReadOnlyNeverWritesAndReadsAMissingTableAsEmpty) {
  // A missing file is an error and stays missing.
  try {
    // The error comes from opening already, before any table is asked for. Read-write access would
    // have created the file instead.
    Open(Access::ReadOnly);
    FAIL();
  } catch (const store::Error& e) {
    EXPECT_EQ(e.description, "The file does not exist.");
  }
  EXPECT_FALSE(std::filesystem::exists(db));

  // A database without the table: empty, unchanged.
  store::TableDef other{"Other", {{"X", Type::Int16}}, {}};
  // This creates the file with a different table in it, so the database is valid while Item is
  // missing.
  Table::Open(db, other)->Insert({{std::int64_t{1}}});
  const auto before = scratch::Snapshot::Of(db);
  {
    auto t = Open(Access::ReadOnly);
    EXPECT_FALSE(t->Exists());
    EXPECT_EQ(t->RecordCount(), 0);
    // The missing table accepts its declared index and every move, and a seek finds nothing. Only
    // the insert fails. A caller can thus read an older database without asking first whether the
    // table exists.
    t->SetIndex("IdxName");
    EXPECT_FALSE(t->Seek(std::string("x")));
    t->MoveFirst();
    EXPECT_TRUE(t->AtBOF() && t->AtEOF());
    EXPECT_THROW(t->Insert(Item(1, "x")), store::Error);
  }
  // Compared after the inner block, when the Table is closed, so that anything written on closing
  // would be noticed as well.
  EXPECT_TRUE(scratch::Snapshot::Of(db) == before);
  EXPECT_FALSE(std::filesystem::exists(db + "-journal"));
}

TEST_F(TableFile, AFileThatIsNotADatabaseIsReportedAndLeftAlone) {
  std::string garbage(5000, '\0');
  // A fixed pattern, long enough to be more than a header, that does not begin with the text every
  // SQLite file starts with.
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 7 + 3);
  scratch::WriteFile(db, garbage);
  const auto before = scratch::Snapshot::Of(db);
  // Read-write access is the critical one: it creates what is missing, and must not take a foreign
  // file for something to set up anew.
  for (Access access : {Access::ReadOnly, Access::ReadWrite}) {
    try {
      Open(access);
      ADD_FAILURE() << "opened";
    } catch (const store::Error& e) {
      EXPECT_EQ(e.description, "The file is not a database.");
      EXPECT_EQ(e.path, db);
    }
  }
  std::string why;
  EXPECT_FALSE(store::IsDatabase(db, &why));
  EXPECT_EQ(why, "The file is not a database.");
  // The copy refuses a bad source too. The snapshot below then covers all four attempts: two
  // openings, the check and the copy.
  EXPECT_THROW(store::CopyDatabase(db, dir / "copy.db"), store::Error);
  EXPECT_TRUE(scratch::Snapshot::Of(db) == before);
}

TEST_F(TableFile, IsDatabaseTellsWhyNot) {
  std::string why;
  EXPECT_FALSE(store::IsDatabase(db, &why));
  EXPECT_EQ(why, "The file does not exist.");
  // An empty file gets its own reason. SQLite itself would accept it as a database without tables,
  // so this check has to look at the size.
  scratch::WriteFile(db, "");
  EXPECT_FALSE(store::IsDatabase(db, &why));
  EXPECT_EQ(why, "The file is empty.");
  std::filesystem::remove(db);
  Open()->Insert(Item(1, "a"));
  EXPECT_TRUE(store::IsDatabase(db, &why));
  EXPECT_FALSE(store::IsDatabase(dir.path(), &why));
}

// "does not exist" only when nothing has the name; a loop of links on the
// way says so.
TEST_F(TableFile, AFileThatCannotBeReachedIsToldAsSuch) {
  const std::string loop = dir / "loop";
  // The link points to itself, so resolving any path through it fails with ELOOP, whose system
  // text appears in the message. The file is neither there nor known to be missing.
  std::filesystem::create_symlink(loop, loop);
  std::string why;
  EXPECT_FALSE(store::IsDatabase(loop + "/items.db", &why));
  EXPECT_EQ(why, "The file cannot be reached (Too many levels of symbolic links).");
  EXPECT_THROW(Table::Open(loop + "/items.db", kItems, Access::ReadOnly), store::Error);
  EXPECT_THROW(Table::Open(loop + "/items.db", kItems), store::Error);
}

// A new database gets the mode of a new file of its folder whatever the
// umask, so a sharing group can write it; its journal takes its mode.
TEST_F(TableFile, ANewDatabaseTakesTheModeOfANewFileOfItsFolder) {
  struct Case {
    mode_t folder, mask, file;
  };
  // In the setgid folder 02770 the mask 022 alone would give 0666 & ~022 = 0644, but the group
  // needs to write, so 0660 is expected. In the folder 0755 the expected 0664 is just 0666 & ~002.
  const Case cases[] = {{02770, 022, 0660}, {0755, 002, 0664}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.folder));
    // The mode is printed in decimal here, so 02770 gives the folder f1528 and 0755 gives f493.
    const std::string folder = dir / ("f" + std::to_string(c.folder));
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // The mode passed to mkdir is cut by the umask, while chmod sets all the bits, the setgid bit
    // among them.
    ASSERT_EQ(chmod(folder.c_str(), c.folder), 0);
    // The umask belongs to the whole process, so it is put back as soon as the file is made. The
    // journal comes into being later, under the old mask, and must still get the mode of the
    // database.
    const mode_t before = umask(c.mask);
    auto t = Table::Open(folder + "/new.db", kItems);
    umask(before);
    struct stat journal {};
    t->Write([&] {
      t->Insert(Item(1, "a"));
      // The journal is there only while the write is open, after its first change, so its mode has
      // to be taken inside.
      ASSERT_EQ(stat((folder + "/new.db-journal").c_str(), &journal), 0);
    });
    struct stat file {};
    ASSERT_EQ(stat((folder + "/new.db").c_str(), &file), 0);
    // The mask leaves the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(file.st_mode & 07777, c.file);
    EXPECT_EQ(journal.st_mode & 07777, c.file);
  }
}

TEST_F(TableFile, CopyDatabaseReplacesTheTargetWithAWholeCopy) {
  {
    auto t = Open();
    for (int i = 1; i <= 100; ++i) t->Insert(Item(i, "row " + std::to_string(i), i % 3));
  }
  const std::string copy = dir / "db120000.tmp";
  // Both leftovers have to go. Were the stale journal to stay beside the new copy, SQLite could
  // take it for the copy's own and try to roll it back.
  scratch::WriteFile(copy, "an old copy that is not even a database");
  scratch::WriteFile(copy + "-journal", "a stale journal");
  store::CopyDatabase(db, copy);
  EXPECT_TRUE(store::IsDatabase(copy));
  EXPECT_FALSE(std::filesystem::exists(copy + "-journal"));
  auto t = Table::Open(copy, kItems);
  EXPECT_EQ(t->RecordCount(), 100);
  t->SetIndex("IdxGrp");
  // The groups are i % 3, so row 2 is the first in group 2. Finding it shows that the index came
  // along with the rows.
  ASSERT_TRUE(t->Seek(std::int64_t{2}));
  EXPECT_EQ(t->Read().Int(0), 2);

  try {
    // A failed copy must not create its source, which an ordinary opening for writing would do.
    store::CopyDatabase(dir / "missing.db", copy);
    FAIL();
  } catch (const store::Error& e) {
    EXPECT_EQ(e.description, "The file does not exist.");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.db"));
  EXPECT_THROW(store::CopyDatabase(db, dir / "no/such/dir/copy.db"), store::Error);
}

TEST_P(TableStore, ARowReadsItsValuesByType) {
  auto t = Open();
  t->Insert(Item(5, "n", 2, 2.5));
  t->MoveFirst();
  const Row r = t->Read();
  EXPECT_EQ(r.Int(0), 5);
  EXPECT_EQ(r.Real(3), 2.5);
  // A whole number may be read as a double. The other way round there is no conversion: a text is
  // no number, a number is no text, and a column number beyond the row is an error, not a wild
  // access.
  EXPECT_EQ(r.Real(0), 5.0);
  EXPECT_THROW(r.Int(1), store::Error);
  EXPECT_THROW(r.Text(0), store::Error);
  EXPECT_THROW(r.Int(9), store::Error);
}

}  // namespace

namespace {

TEST_P(TableStore, ABookmarkBringsTheCursorBackAndStepsGoOnInOrderFromThere) {
  auto t = Open();
  t->Insert(Item(1, "pear", 2));
  t->Insert(Item(2, "apple", 1));
  t->Insert(Item(3, "fig", 2));
  t->Insert(Item(4, "kiwi", 1));
  t->SetIndex("IdxGrp");  // 2, 4, 1, 3
  // Four bookmarks are taken in this order: on row 4, on row 3, past the end and before the start.
  // The last two hold no row, yet must be told apart when the cursor returns to them.
  t->MoveFirst();
  t->MoveNext();
  const Table::Bookmark onFour = t->Mark();
  t->MoveLast();
  const Table::Bookmark onThree = t->Mark();
  t->MoveNext();
  const Table::Bookmark atEnd = t->Mark();
  t->MoveFirst();
  t->MovePrevious();
  const Table::Bookmark atStart = t->Mark();

  // Coming back restores the place in the order, not just the row: from 4 the next is 1 and the
  // previous is 2, across the border between the groups.
  t->GoTo(onFour);
  EXPECT_EQ(t->Read().Int(0), 4);
  t->MoveNext();
  EXPECT_EQ(t->Read().Int(0), 1);
  t->GoTo(onFour);
  t->MovePrevious();
  EXPECT_EQ(t->Read().Int(0), 2);
  t->GoTo(atEnd);
  EXPECT_TRUE(t->AtEOF());
  t->MovePrevious();
  EXPECT_EQ(t->Read().Int(0), 3);
  t->GoTo(atStart);
  EXPECT_TRUE(t->AtBOF());
  t->MoveNext();
  EXPECT_EQ(t->Read().Int(0), 2);

  t->GoTo(onThree);
  t->Delete();
  // The bookmark outlives its row. Going to the deleted row 3, which was the last in this order,
  // ends at AtEOF and not in an error.
  t->GoTo(onThree);
  EXPECT_TRUE(t->AtEOF());
}

}  // namespace

namespace {

// The rows of the filter tests: names in several letter cases, with trailing
// blanks, blank, at the full width and beyond it; groups and sizes with many
// equal keys.
class FilterTest : public TableStore {
 protected:
  struct M {
    std::int64_t id;
    std::string name;  // as the cursor reads it, at the width
    std::int64_t grp;
    double size;
  };

  void SetUp() override {
    TableStore::SetUp();
    // A skip in the base SetUp returns only from there. Without this check the setup would go on
    // and open a table although no server was found.
    if (IsSkipped()) return;
    const std::vector<std::string> names = {"apple",    "APPLE",      "Apple  ", "appl",
                                            "apples",   "pear",       "",        "fig",
                                            "abcdefgh", "abcdefghij", "ZETA",    "\xC3\xA4pfel"};
    auto t = Open();
    t->Write([&] {
      for (std::int64_t id = 1; id <= 48; ++id) {
        // Five and twelve have no common factor, so the ids step through all twelve names and 48
        // rows give each of them four times, in an order unlike the ids. Id 1 takes names[5],
        // "pear".
        const std::string& name = names[static_cast<std::size_t>(id * 5) % names.size()];
        const M m{id, text::PadRight(name, 8), id % 4, 0.5 * static_cast<double>(id % 3)};
        // The table gets the name as written and has to fit it to the width itself, while the
        // model keeps the fitted form. Since ids start at 1 without gaps, the row with an id is
        // found at rows[id - 1].
        t->Insert(Item(m.id, name, m.grp, m.size));
        rows.push_back(m);
      }
    });
  }

  // The ids of the rows that pass, in the order of an index ("" for
  // insertion order), equal keys in insertion order.
  std::vector<std::int64_t> Expected(const std::string& index,
                                     const std::function<bool(const M&)>& passes) const {
    std::vector<M> v;
    for (const M& m : rows) {
      if (passes(m)) v.push_back(m);
    }
    // Filtering first and sorting afterwards gives the same result as the cursor must, because the
    // stable sort keeps the passing rows of an equal key in insertion order.
    std::stable_sort(v.begin(), v.end(), [&](const M& a, const M& b) {
      if (index == "IdxName") return text::Collate(a.name, b.name) < 0;
      if (index == "IdxGrp") return a.grp < b.grp;
      if (index == "IdxSize") return a.size < b.size;
      if (index == "IdxId") return a.id < b.id;
      return false;
    });
    std::vector<std::int64_t> ids;
    for (const M& m : v) ids.push_back(m.id);
    return ids;
  }

  std::vector<M> rows;
};

INSTANTIATE_TEST_SUITE_P(Backends, FilterTest, ::testing::Values(Backend::File, Backend::Server),
                         BackendName);

TEST_P(FilterTest, TheCursorAndTheCountKeepToTheRowsThatPassInEveryOrder) {
  using store::AllOf, store::AnyOf, store::AtLeast, store::AtMost, store::Equal, store::NotEqual,
      store::OneOf;
  // The inner lambda copies the name, as the parameter is gone when the cases are run.
  auto same = [](const std::string& name) {
    return [name](const M& m) { return text::CollateEqual(m.name, name); };
  };
  struct Case {
    const char* what;
    store::Filter filter;
    std::function<bool(const M&)> passes;
  };
  // Each filter is paired with a predicate on the model. Names compare by the collation at the
  // stored width: "abcdefgh" also matches rows inserted as "abcdefghij", whereas the ten-letter
  // value matches none. Numbers compare by value, so at most 1.5 means groups 0 and 1. The empty
  // lists differ: one of none and any of none pass no row, all of none passes every row.
  const Case cases[] = {
      {"no filter", {}, [](const M&) { return true; }},
      {"name apple in any case", Equal("Name", std::string("aPPle")), same("apple")},
      {"trailing blanks ignored", Equal("Name", std::string("apple   ")), same("apple")},
      {"a longer name is not a prefix", Equal("Name", std::string("appl")), same("appl")},
      {"blank name", Equal("Name", std::string("")), same("")},
      {"a name cut at the width", Equal("Name", std::string("abcdefgh")), same("abcdefgh")},
      {"beyond the width nothing", Equal("Name", std::string("abcdefghij")),
       [](const M&) { return false; }},
      {"letters beyond ASCII", Equal("Name", std::string("\xC3\xA4pfel")), same("\xC3\xA4pfel")},
      {"name other than pear", NotEqual("Name", std::string("PEAR")),
       [](const M& m) { return !text::CollateEqual(m.name, "pear"); }},
      {"name at most fig", AtMost("Name", std::string("FIG")),
       [](const M& m) { return text::Collate(m.name, "fig") <= 0; }},
      {"name at least pear", AtLeast("Name", std::string("pear ")),
       [](const M& m) { return text::Collate(m.name, "pear") >= 0; }},
      {"group 2", Equal("Grp", std::int64_t{2}), [](const M& m) { return m.grp == 2; }},
      {"group not 0", NotEqual("Grp", std::int64_t{0}), [](const M& m) { return m.grp != 0; }},
      {"group at most 1.5", AtMost("Grp", 1.5), [](const M& m) { return m.grp <= 1; }},
      {"size at least 0.5", AtLeast("Size", 0.5), [](const M& m) { return m.size >= 0.5; }},
      {"size 1 as a whole number", Equal("Size", std::int64_t{1}),
       [](const M& m) { return m.size == 1.0; }},
      {"group 0 or 3", OneOf("Grp", {std::int64_t{0}, std::int64_t{3}}),
       [](const M& m) { return m.grp == 0 || m.grp == 3; }},
      {"one of no groups", OneOf("Grp", {}), [](const M&) { return false; }},
      {"one of two names", OneOf("Name", {std::string("FIG"), std::string("zeta")}),
       [](const M& m) {
         return text::CollateEqual(m.name, "fig") || text::CollateEqual(m.name, "zeta");
       }},
      {"any of nothing", AnyOf({}), [](const M&) { return false; }},
      {"all of all of nothing", AllOf({AllOf({})}), [](const M&) { return true; }},
      {"group 1 and apple or big",
       AllOf({Equal("Grp", std::int64_t{1}),
              AnyOf({Equal("Name", std::string("apple")), AtLeast("Size", 1.0)})}),
       [](const M& m) {
         return m.grp == 1 && (text::CollateEqual(m.name, "apple") || m.size >= 1.0);
       }},
  };
  auto t = Open();
  for (const char* index : {"", "IdxName", "IdxGrp", "IdxSize", "IdxId"}) {
    // The filter of the round before is still set when the index changes, and SetFilter then
    // replaces it, so both orders of change are run through.
    t->SetIndex(index);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " on '" + index + "'");
      t->SetFilter(c.filter);
      const std::vector<std::int64_t> expected = Expected(index, c.passes);
      EXPECT_EQ(t->CountPassing(), static_cast<long>(expected.size()));
      EXPECT_EQ(Forward(*t), expected);
      EXPECT_EQ(Backward(*t), std::vector<std::int64_t>(expected.rbegin(), expected.rend()));
      // Turning back on every row seeks from that row's place, through equal
      // keys and past them.
      t->MoveFirst();
      // One step forward, back and forward again for each row: with rows 2, 4, 1 the cursor goes
      // 4, 2, 4 and then 1, 4, 1. A cursor that loses its place among equal keys on turning would
      // show another id. Fewer than two passing rows leave nothing to turn on.
      for (std::size_t i = 1; i < expected.size(); ++i) {
        t->MoveNext();
        t->MovePrevious();
        ASSERT_EQ(t->Read().Int(0), expected[i - 1]);
        t->MoveNext();
        ASSERT_EQ(t->Read().Int(0), expected[i]);
      }
    }
  }
  EXPECT_EQ(t->RecordCount(), 48);  // the whole table still
}

TEST_P(FilterTest, AFilterThatLeavesEveryRowOutStillTellsStartFromEnd) {
  auto t = Open();
  t->SetIndex("IdxGrp");
  // The groups run from 0 to 3, so nothing passes. The table still has rows, and so the ends stay
  // apart: MoveFirst runs out at the end, MoveLast at the start, and a single step leads from one
  // to the other.
  t->SetFilter(store::Equal("Grp", std::int64_t{7}));
  EXPECT_EQ(t->CountPassing(), 0);
  t->MoveFirst();
  EXPECT_TRUE(t->AtEOF() && !t->AtBOF());
  t->MovePrevious();
  EXPECT_TRUE(t->AtBOF() && !t->AtEOF());
  t->MoveNext();
  EXPECT_TRUE(t->AtEOF() && !t->AtBOF());
  t->MoveLast();
  EXPECT_TRUE(t->AtBOF() && !t->AtEOF());
  EXPECT_FALSE(t->Seek(std::int64_t{7}));
  EXPECT_TRUE(t->AtEOF());

  // Without rows both ends hold, filter or not.
  const std::string empty = Db("empty.db");
  // The same filter on a table without rows sets both flags, so the two situations can be told
  // from each other.
  auto none = Table::Open(empty, kItems);
  none->SetFilter(store::Equal("Grp", std::int64_t{7}));
  none->MoveFirst();
  EXPECT_TRUE(none->AtBOF() && none->AtEOF());
  none->MoveNext();
  EXPECT_TRUE(none->AtBOF() && none->AtEOF());
}

TEST_P(FilterTest, TheCurrentRowStaysWhenTheFilterChangesAndTheNextMoveGoesOnFromIt) {
  auto t = Open();
  t->SetIndex("IdxId");
  ASSERT_TRUE(t->Seek(std::int64_t{30}));
  t->SetFilter(store::Equal("Grp", std::int64_t{1}));  // 30 is in group 2
  // Setting the filter does not move the cursor, even though its row no longer passes. The steps
  // then look for passing rows from there: 33 is the next id with id % 4 == 1, and going back from
  // 33 leaves out 30 and reaches 29.
  EXPECT_EQ(t->Read().Int(0), 30);
  t->MoveNext();
  EXPECT_EQ(t->Read().Int(0), 33);
  t->MovePrevious();
  EXPECT_EQ(t->Read().Int(0), 29);
  EXPECT_TRUE(t->Seek(std::int64_t{21}));
  // Row 22 exists but is in group 2, so the seek must not find it until the filter is taken away.
  EXPECT_FALSE(t->Seek(std::int64_t{22}));
  t->SetFilter({});
  EXPECT_TRUE(t->Seek(std::int64_t{22}));
}

TEST_P(FilterTest, AFilterOnAnUnknownColumnOrWithAValueOfTheWrongKindIsRefused) {
  struct Case {
    store::Filter filter;
    const char* description;
  };
  // Three of the four faults sit inside a list or a nested filter, so the check must go through
  // the whole tree. In the list for Size the first value is fine and only the second is refused.
  const Case cases[] = {
      {store::Equal("Colour", std::int64_t{1}), "The table Item has no column Colour."},
      {store::AllOf({store::AtMost("Grp", std::string("2"))}),
       "The value for Grp must be a number, not text."},
      {store::OneOf("Size", {1.0, std::string("big")}),
       "The value for Size must be a number, not text."},
      {store::AnyOf({store::Equal("Name", std::int64_t{1})}),
       "The value for Name must be text, not a number."},
  };
  auto t = Open();
  t->SetFilter(store::Equal("Grp", std::int64_t{1}));
  for (const Case& c : cases) {
    try {
      t->SetFilter(c.filter);
      ADD_FAILURE() << c.description;
    } catch (const store::Error& e) {
      EXPECT_EQ(e.description, c.description);
      EXPECT_EQ(e.path, db);
    }
  }
  // A refused filter replaces nothing: the one set before still counts, and 12 of the 48 rows are
  // in group 1.
  EXPECT_EQ(t->CurrentFilter(), store::Equal("Grp", std::int64_t{1}));
  EXPECT_EQ(t->CountPassing(), 12);
}

TEST_P(FilterTest, StepColumnsAreReadByEachMoveAndReadFetchesTheRestOfTheRow) {
  auto t = Open();
  t->SetIndex("IdxName");
  t->SetFilter(store::NotEqual("Grp", std::int64_t{0}));
  // Column names are matched without regard to case, so this names one column twice, which is
  // allowed.
  t->SetStepColumns({"Grp", "grp"});
  const std::vector<std::int64_t> ids = Expected("IdxName", [](const M& m) { return m.grp != 0; });
  std::size_t i = 0;
  for (t->MoveFirst(); !t->AtEOF(); t->MoveNext(), ++i) {
    ASSERT_LT(i, ids.size());
    const M& m = rows[static_cast<std::size_t>(ids[i] - 1)];
    // Peek keeps the column numbers of the table: Grp is still column 2, although the step fetched
    // no other column asked for here.
    EXPECT_EQ(t->Peek().Int(2), m.grp);
    if (i % 5 == 0) {  // a whole row now and then, in the middle of the walk
      // Read fetches the full row in the middle of the walk and must not disturb it; the steps
      // after it go on in the same order.
      const Row whole = t->Read();
      EXPECT_EQ(whole.Int(0), m.id);
      EXPECT_EQ(whole.Text(1), m.name);
      EXPECT_EQ(whole.Real(3), m.size);
    }
  }
  // The loop ends on AtEOF, so this catches a walk that stopped early, while the ASSERT_LT inside
  // catches one that went on too long.
  EXPECT_EQ(i, ids.size());
  try {
    t->SetStepColumns({"Colour"});
    ADD_FAILURE() << "an unknown column";
  } catch (const store::Error& e) {
    EXPECT_EQ(e.description, "The table Item has no column Colour.");
  }
  // An empty list goes back to whole rows, so Peek can give the Id again.
  t->SetStepColumns({});
  t->MoveLast();
  EXPECT_EQ(t->Peek().Int(0), ids.back());
}

TEST_F(TableFile, ACopyAfterAWriterWasKilledHalfWayHoldsTheLastCommittedRows) {
  const store::TableDef bulk{"Bulk", {{"N", Type::Int32}, {"Fill", Type::Text, 4000}}, {}};
  {
    // Closed again before the writer is started, so that the child inherits no open connection.
    auto table = Table::Open(db, bulk);
    for (int n = 1; n <= 3; ++n) table->Insert({{std::int64_t{n}, std::string("kept")}});
  }
  // The first signal tells that the changes are made; the second is not raised by anyone, which
  // holds the writer inside its open write until it is killed.
  scratch::Signal midway, never;
  const pid_t writer = scratch::Spawn([&] {
    auto table = Table::Open(db, bulk);
    table->Write([&] {
      // More than the page cache (32 MiB) holds, so changed pages reach the
      // file.
      for (int n = 4; n < 10000; ++n) table->Insert({{std::int64_t{n}, std::string(4000, 'x')}});
      midway.Raise();
      never.Await();
    });
    return 0;
  });
  ASSERT_TRUE(midway.Await());
  // SIGKILL cannot be caught, so no rollback runs in the writer. The file is left with uncommitted
  // pages and the journal that can undo them.
  kill(writer, SIGKILL);
  EXPECT_EQ(scratch::Wait(writer), 128 + SIGKILL);
  ASSERT_TRUE(std::filesystem::exists(db + "-journal"));

  const std::string copy = dir / "db120000.tmp";
  // The copy comes before anything else opens the database, while the journal is still waiting to
  // be played back. Copying the bytes of the file alone would carry over the half-written pages.
  store::CopyDatabase(db, copy);
  std::string why;
  EXPECT_TRUE(store::IsDatabase(copy, &why)) << why;
  EXPECT_EQ(Table::Open(copy, bulk, Access::ReadOnly)->RecordCount(), 3);
  // The source too reads as the three rows committed before the writer began.
  EXPECT_EQ(Table::Open(db, bulk, Access::ReadOnly)->RecordCount(), 3);
}

// A database in WAL mode keeps committed pages beside its file, so it is
// copied page by page instead.
TEST_F(TableFile, ADatabaseInWalModeIsCopiedThroughItsPages) {
  {
    auto t = Open();
    for (int i = 1; i <= 20; ++i) t->Insert(Item(i, "row"));
  }
  std::string bytes = scratch::ReadFile(db);
  // SQLite's header takes up the first 100 bytes, so the two bytes changed next are certain to
  // exist.
  ASSERT_GT(bytes.size(), 100u);
  // These are the write and read versions of the file format, where 2 stands for WAL. They are
  // changed in the bytes while nothing has the file open, so no WAL file lies beside it.
  bytes[18] = bytes[19] = 2;  // the header's WAL format
  scratch::WriteFile(db, bytes);
  const std::string copy = dir / "db120000.tmp";
  store::CopyDatabase(db, copy);
  EXPECT_EQ(Table::Open(copy, kItems, Access::ReadOnly)->RecordCount(), 20);
}

// Memos: text of any length, stored as given.
struct Note {
  std::int32_t Id;
  std::string Title;
  std::string Body;
};
// A text field without a width becomes a memo: Body has none, while Title is padded or cut to six
// characters. The order here is the order of the columns, which the tests use when they change
// columns[2].
constexpr std::array<store::Field<Note>, 3> kNoteColumns{{
    {"Id", &Note::Id},
    {"Title", &Note::Title, 6},
    {"Body", &Note::Body},
}};
// Checked when compiling: a member added to Note without a column here stops the build, instead of
// being lost silently when rows are written.
static_assert(store::BindsEveryMember(kNoteColumns));
const store::TableDef kNotes =
    store::DefineTable("Note", kNoteColumns, {{"IdxId", "Id", true}, {"IdxTitle", "Title"}});

TEST_P(TableStore, AMemoRoundTripsExactlyAtAnyLength) {
  std::string big;
  // Grows past three million bytes with line ends, double blanks and characters of several bytes,
  // so that a cut, a trim or a conversion anywhere in the text would show.
  for (int i = 0; big.size() < 3'000'000; ++i) {
    big += "line " + std::to_string(i) + " \xC3\x84pfel \xE2\x9C\x93  \r\n";
  }
  big += "   ";  // trailing blanks stay
  const std::vector<std::string> bodies = {big, "", "a\r\nb\r\n", "  x  ", "\xF0\x9F\x98\x80"};
  {
    auto t = Table::Open(db, kNotes);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      t->Insert(store::RowOf(kNoteColumns, Note{static_cast<std::int32_t>(i + 1), "t", bodies[i]}));
    }
  }
  auto t = Table::Open(db, kNotes, Access::ReadOnly);
  t->SetIndex("IdxId");
  // The same Note is filled in every round. The empty second body must therefore really replace
  // the three million bytes read before it.
  Note note{};
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    ASSERT_TRUE(t->Seek(std::int64_t(i + 1)));
    store::ReadRow(kNoteColumns, t->Read(), note);
    // Compared as a truth value so that a failure prints the length, not megabytes of text.
    EXPECT_TRUE(note.Body == bodies[i]) << i << ": " << note.Body.size() << " bytes";
    EXPECT_EQ(note.Title, "t     ");  // beside it, text is still padded
  }
  // Replaced by a shorter one, the old text leaves nothing behind.
  auto w = Table::Open(db, kNotes);
  w->SetIndex("IdxId");
  ASSERT_TRUE(w->Seek(std::int64_t{1}));
  w->Update(store::RowOf(kNoteColumns, Note{1, "t", "short"}));
  // No index is set on this new Table, so it opens on the first row inserted, which is the one
  // with Id 1 just updated.
  store::ReadRow(kNoteColumns, Table::Open(db, kNotes, Access::ReadOnly)->Read(), note);
  EXPECT_EQ(note.Body, "short");
}

TEST_P(TableStore, AMemoIsNeverAKeyNorFilteredOnAndHoldsOnlyText) {
  struct Case {
    store::TableDef def;
    std::string why;
  };
  // Two copies of a valid definition, each spoiled in one place: a width on the memo, and an index
  // with the memo as its key.
  store::TableDef widened = kNotes, indexed = kNotes;
  widened.columns[2].width = 10;
  indexed.indexes.push_back({"IdxBody", "Body"});
  const Case cases[] = {
      {widened, "The memo column Body has a width."},
      {indexed, "The index IdxBody is on the memo column Body, which cannot be a key."},
  };
  for (const Case& c : cases) {
    try {
      // The definition is refused when opening. Since the valid kNotes opens on the same database
      // below and counts no rows, the refused ones have left nothing that stands in its way.
      Table::Open(db, c.def);
      ADD_FAILURE() << c.why;
    } catch (const store::Error& e) {
      EXPECT_EQ(e.description, c.why);
    }
  }
  auto t = Table::Open(db, kNotes);
  try {
    // CreateIndex is a second way to get such an index and must refuse it with the same words.
    t->CreateIndex({"IdxBody", "Body"});
    ADD_FAILURE();
  } catch (const store::Error& e) {
    EXPECT_EQ(e.description,
              "The index IdxBody is on the memo column Body, which cannot be a key.");
  }
  // The memo is found as a single comparison, in a list, and nested beside a valid one. The last
  // spells it "body", and the message still gives the name as declared.
  for (const store::Filter& f :
       {store::Equal("Body", std::string("x")), store::OneOf("Body", {std::string("x")}),
        store::AnyOf(
            {store::Equal("Id", std::int64_t{1}), store::AtLeast("body", std::string())})}) {
    try {
      t->SetFilter(f);
      ADD_FAILURE();
    } catch (const store::Error& e) {
      EXPECT_EQ(e.description, "The memo column Body cannot be filtered on.");
    }
  }
  EXPECT_THROW(t->Insert({{std::int64_t{1}, std::string("t"), std::int64_t{5}}}), store::Error);
  EXPECT_EQ(t->RecordCount(), 0);
}

// Something other than a plain file at a database's name is refused before
// anything opens it, and nothing is written through a link.
TEST_F(TableFile, ALinkFolderDeviceOrPipeInADatabasesPlaceIsRefused) {
  const std::string outside = dir / "outside.db";
  // The row stands for data outside the folder. If any use below followed the link, its insert of
  // "through" would change this file and the snapshot at the end would differ.
  Table::Open(outside, kItems)->Insert(Item(1, "kept"));
  const auto before = scratch::Snapshot::Of(outside);
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> plant;
    std::string why;
  };
  const Case cases[] = {
      {"link", [&](const std::string& p) { return symlink(outside.c_str(), p.c_str()) == 0; },
       "A symbolic link was found in its place; links inside a shared folder are not followed."},
      {"dangling link",
       [&](const std::string& p) { return symlink((dir / "none.db").c_str(), p.c_str()) == 0; },
       "A symbolic link was found in its place; links inside a shared folder are not followed."},
      {"folder", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; },
       "A folder was found in its place."},
      {"pipe", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; },
       "A named pipe was found in its place."},
      {"device",
       [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
       "A device was found in its place."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / (std::string(c.name) + ".db");
    // Making a device node needs a privilege that a test may lack, so that case alone may be left
    // out. For the others a failure to set up is a failure of the test.
    if (!c.plant(path)) {
      ASSERT_STREQ(c.name, "device") << "only a device may be beyond this process";
      continue;
    }
    // Each way to reach a database by its path is tried, and each must give the same reason. The
    // check returns false instead of throwing, so its reason is wrapped in an error to fit the
    // others. With a pipe it also matters that it is not opened, since opening one for reading
    // would wait for a writer.
    const std::vector<std::pair<const char*, std::function<void()>>> uses = {
        {"read-only", [&] { Table::Open(path, kItems, Access::ReadOnly); }},
        {"read-write", [&] { Table::Open(path, kItems)->Insert(Item(2, "through")); }},
        {"source", [&] { store::Source::Open(path); }},
        {"copy", [&] { store::CopyDatabase(path, dir / "copy.db"); }},
        {"check",
         [&] {
           std::string why;
           if (!store::IsDatabase(path, &why)) throw store::Error(path, why);
         }},
    };
    for (const auto& [use, run] : uses) {
      try {
        run();
        ADD_FAILURE() << use << " opened it";
      } catch (const store::Error& e) {
        EXPECT_EQ(e.description, c.why) << use;
      }
    }
  }
  EXPECT_TRUE(scratch::Snapshot::Of(outside) == before);
  // SQLite or open() with creation would make the target of a dangling link, so its absence shows
  // that the link was not followed.
  EXPECT_FALSE(std::filesystem::exists(dir / "none.db"));
}

// A link at the journal's name would take the journal's writes, and a
// rollback's, elsewhere: no write goes through it, and it is named.
// The folders on the way may be links (a home an administrator linked in);
// only the file itself must not be one.
TEST_F(TableFile, ADatabaseInAFolderReachedThroughALinkOpensAndWrites) {
  const std::string real = dir / "real";
  const std::string linked = dir / "linked";
  ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
  ASSERT_EQ(symlink(real.c_str(), linked.c_str()), 0);
  Table::Open(linked + "/items.db", kItems)->Insert(Item(1, "through the link"));
  auto source = store::Source::Open(linked + "/items.db");
  // The comparison with the path must accept a link on the way to the file, or every database in a
  // linked home would count as moved.
  EXPECT_TRUE(source->StillAtPath());
  EXPECT_EQ(Table::Open(real + "/items.db", kItems, Access::ReadOnly)->RecordCount(), 1);
}

TEST_F(TableFile, ALinkAtTheJournalsNameIsNeverWrittenThrough) {
  const std::string outside = dir / "outside.db";
  Table::Open(outside, kItems)->Insert(Item(1, "kept"));
  const auto before = scratch::Snapshot::Of(outside);
  // Opened before the link appears, so the first use below tests a link that turns up under a
  // table already in use; the other three test it on opening.
  auto t = Open();
  t->Insert(Item(1, "a"));
  ASSERT_EQ(symlink(outside.c_str(), (db + "-journal").c_str()), 0);
  const std::string why =
      "A symbolic link was found in place of its journal items.db-journal; links inside a shared "
      "folder are not followed.";
  const std::vector<std::pair<const char*, std::function<void()>>> uses = {
      {"write", [&] { t->Insert(Item(2, "b")); }},
      {"read-only", [&] { Open(Access::ReadOnly); }},
      {"read-write", [&] { Open(); }},
      {"source", [&] { store::Source::Open(db); }},
  };
  for (const auto& [use, run] : uses) {
    try {
      run();
      ADD_FAILURE() << use;
    } catch (const store::Error& e) {
      EXPECT_EQ(e.description, why) << use;
    }
  }
  EXPECT_TRUE(scratch::Snapshot::Of(outside) == before);
  // The link is reported and left in place. Removing it is up to the user, as the next line does,
  // and remove() takes away the link itself and not its target.
  EXPECT_TRUE(std::filesystem::is_symlink(db + "-journal"));
  std::filesystem::remove(db + "-journal");
  // The same Table works again without being reopened. Had the refused insert left its row behind,
  // this one would fail on the unique Id.
  t->Insert(Item(2, "b"));
  EXPECT_EQ(Open(Access::ReadOnly)->RecordCount(), 2);
}

// The copy's name is the program's own: whatever link stands there, or at its
// journal's name, is removed and the copy made in its place.
TEST_F(TableFile, ACopyReplacesALinkAtItsNameAndNeverWritesThroughIt) {
  Open()->Insert(Item(1, "a"));
  const std::string outside = dir / "outside.db", copy = dir / "copy.db";
  Table::Open(outside, kItems)->Insert(Item(7, "kept"));
  const auto before = scratch::Snapshot::Of(outside);
  ASSERT_EQ(symlink(outside.c_str(), copy.c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), (copy + "-journal").c_str()), 0);
  store::CopyDatabase(db, copy);
  EXPECT_FALSE(std::filesystem::is_symlink(copy));
  // symlink_status looks at the name itself. A plain exists() would follow a link and could miss
  // one that points nowhere.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(copy + "-journal")));
  auto t = Table::Open(copy, kItems, Access::ReadOnly);
  ASSERT_EQ(t->RecordCount(), 1);
  // The Id tells the files apart: 1 comes from the source, 7 would mean that the link was
  // followed.
  EXPECT_EQ(t->Read().Int(0), 1);
  EXPECT_TRUE(scratch::Snapshot::Of(outside) == before);
}

TEST_F(TableFile, ASourceTellsWhenItsFileIsNoLongerTheOneAtItsPath) {
  const std::string other = dir / "other.db";
  struct Case {
    const char* name;
    std::function<void()> replace;
  };
  // The first three leave no file or another one at the path. In the last the path still leads to
  // the same file, but through a link, so a comparison that follows links would not notice it.
  const Case cases[] = {
      {"deleted", [&] { std::filesystem::remove(db); }},
      {"deleted and made anew",
       [&] {
         std::filesystem::remove(db);
         Open()->Insert(Item(1, "new"));
       }},
      {"another renamed over it",
       [&] {
         Table::Open(other, kItems)->Insert(Item(1, "other"));
         std::filesystem::rename(other, db);
       }},
      {"a link to it put in its place",
       [&] {
         std::filesystem::rename(db, other);
         std::filesystem::create_symlink(other, db);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the round before left, which may be a link at db. Both calls are harmless when
    // there is nothing to remove.
    std::filesystem::remove(db);
    std::filesystem::remove(other);
    Open()->Insert(Item(1, "a"));
    auto source = store::Source::Open(db);
    auto table = source->OpenTable(kItems);
    // Changed contents are not a changed file: an ordinary write by another Table must leave
    // StillAtPath true.
    Open()->Insert(Item(2, "written by another"));
    EXPECT_TRUE(source->StillAtPath());
    c.replace();
    EXPECT_FALSE(source->StillAtPath());
    if (std::string(c.name) != "a link to it put in its place") {
      try {
        // Without this refusal the row would go into a file that no longer has a name, or not this
        // one, and would be lost to everybody else.
        table->Insert(Item(3, "lost"));
        ADD_FAILURE() << "written";
      } catch (const store::Error& e) {
        EXPECT_EQ(e.description, "The file was moved or deleted while it was open.");
      }
    }
  }
}

TEST_F(TableFile, TheChangeCounterRisesByOnePerCommittedWrite) {
  Open()->Insert(Item(1, "a"));
  auto source = store::Source::Open(db);
  auto writer = Open();
  // The value itself does not matter, as creating the table has already raised it. Everything
  // below is compared with it.
  const std::uint32_t start = source->ChangeCounter();
  EXPECT_EQ(writer->ChangeCounter(), start);
  for (std::uint32_t i = 1; i <= 3; ++i) {
    writer->Insert(Item(i + 1, "row"));
    EXPECT_EQ(source->ChangeCounter(), start + i);
  }
  // Inside a write: the committed state, before and after the changes.
  writer->Write([&] {
    // Two inserts in one write are one commit, so the counter goes from start + 3 to start + 4,
    // and only once the write is over. A write that throws does not raise it.
    EXPECT_EQ(writer->ChangeCounter(), start + 3);
    writer->Insert(Item(10, "x"));
    writer->Insert(Item(11, "y"));
    EXPECT_EQ(writer->ChangeCounter(), start + 3);
  });
  EXPECT_EQ(source->ChangeCounter(), start + 4);
  EXPECT_THROW(writer->Write([&] {
    writer->Insert(Item(12, "z"));
    throw store::Error("", "given up");
  }),
               store::Error);
  EXPECT_EQ(source->ChangeCounter(), start + 4);
  // The source's own tables count too, as the file holds every commit.
  auto own = source->OpenTable(kItems);
  // The two numbers answer different questions: the counter rises with any commit in the file,
  // while the version stays the same for a commit made through the source's own connection.
  const std::int64_t version = source->Version();
  own->Insert(Item(13, "own"));
  EXPECT_EQ(source->ChangeCounter(), start + 5);
  EXPECT_EQ(source->Version(), version);
}

// Whether another process holds SQLite's pending lock on the file, which a
// committing writer takes while it waits for the readers to go.
bool PendingLockHeld(int fd) {
  struct flock lock {};
  // A write lock is asked about because it conflicts with read and write locks alike. F_GETLK
  // takes nothing; it overwrites the structure with a lock in the way, or sets F_UNLCK when there
  // is none. Locks of the calling process are not reported.
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0x40000000;
  lock.l_len = 1;
  return fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

TEST_F(TableFile, AReadSeesOneCommittedStateWhileAWriterWaitsToCommit) {
  Open()->Insert(Item(1, "a"));
  // The writer starts before this process opens the file: a child must not
  // take over the parent's open connections.
  scratch::Signal go, inserted;
  const pid_t child = scratch::Spawn([&] {
    // Each side closes the ends it does not use. If the go never comes, the child ends with status
    // 3 and writes nothing.
    go.CloseWrite();
    inserted.CloseRead();
    if (!go.Await()) return 3;
    auto t = Table::Open(db, kItems);
    t->Write([&] {
      t->Insert(Item(2, "late"));
      inserted.Raise();
    });
    return 0;
  });
  go.CloseRead();
  inserted.CloseWrite();
  auto source = store::Source::Open(db);
  auto table = source->OpenTable(kItems);
  const std::uint32_t start = source->ChangeCounter();
  // Opened before the read, closed after it: closing a descriptor of the
  // file drops this process's locks on it.
  const int probe = open(db.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  int childStatus = -1;
  source->Read([&] {
    // The count comes before the go, so the read has its state fixed, and its lock taken, before
    // the writer starts.
    EXPECT_EQ(table->RecordCount(), 1);
    go.Raise();
    ASSERT_TRUE(inserted.Await());
    // Waits for the moment that matters: the pending lock shows that the writer has finished its
    // changes and is held up at the commit by this read. Should the child end first, it got past
    // the read, and its status is kept so that the check below fails instead of the loop running
    // on.
    while (!PendingLockHeld(probe)) {
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child) {
        childStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        break;
      }
      sched_yield();
    }
    EXPECT_EQ(childStatus, -1) << "the writer committed inside the read";
    EXPECT_EQ(source->ChangeCounter(), start);
    EXPECT_EQ(table->RecordCount(), 1);
    table->MoveLast();
    EXPECT_EQ(table->Read().Int(0), 1);
  });
  go.CloseWrite();
  // The loop may already have collected the child, and a process can be waited for only once.
  if (childStatus == -1) childStatus = scratch::Wait(child);
  close(probe);
  EXPECT_EQ(childStatus, 0);
  // With the read over, the writer has committed. The same source and table now see both the
  // higher counter and the second row.
  EXPECT_EQ(source->ChangeCounter(), start + 1);
  source->Read([&] {
    EXPECT_EQ(table->RecordCount(), 2);
    EXPECT_EQ(source->ChangeCounter(), start + 1);
  });
}

TEST_F(TableFile, AReadRefusesAWriteOnItsConnectionAndEndsWhenItsBodyThrows) {
  Open()->Insert(Item(1, "a"));
  auto source = store::Source::Open(db);
  auto table = source->OpenTable(kItems);
  source->Read([&] {
    try {
      // Refused at once with a message. Waiting instead would be in vain, as the lock in the way
      // belongs to this very connection.
      table->Insert(Item(2, "b"));
      ADD_FAILURE();
    } catch (const store::Error& e) {
      EXPECT_EQ(e.description,
                "A write of the table Item cannot begin inside a read of the same database "
                "connection.");
    }
    // A read inside a read is the same read.
    source->Read([&] { EXPECT_EQ(table->RecordCount(), 1); });
  });
  EXPECT_THROW(source->Read([&] {
    table->MoveFirst();
    // The body leaves in the middle of a walk, so ending the read also has to end the query of the
    // table, or the lock would stay.
    table->MoveNext();  // a stepping read stays open
    throw store::Error("", "given up");
  }),
               store::Error);
  // Both ended: the source holds no lock, and writes again.
  Open()->Insert(Item(3, "c"));
  table->Insert(Item(4, "d"));
  EXPECT_EQ(table->RecordCount(), 3);
}

TEST(TableStoreFailures, EachCauseIsToldFromTheCodeAndTheSystemsNumber) {
  // SQLite's extended result codes: the primary code, and the kind in the
  // bits above it.
  constexpr int kBusy = 5, kReadOnly = 8, kCorrupt = 11, kFull = 13, kCantOpen = 14, kIo = 10;
  // For example kind(kReadOnly, 6) is 8 | 1536 = 1544, the code SQLite gives when the folder of
  // the journal cannot be written.
  constexpr auto kind = [](int primary, int n) { return primary | (n << 8); };
  struct Case {
    int code, err;
    std::string why;
  };
  // Both numbers decide. A read-only file system is the folder's fault whatever the code, and
  // ENOSPC turns a failed write into a full disk. With an err of 0 the system's text is left out,
  // except for the unwritable folder, which is then put down to missing permission.
  const Case cases[] = {
      {kind(kReadOnly, 6), 0, "The folder cannot be written (Permission denied)."},
      {kind(kReadOnly, 6), EROFS, "The folder cannot be written (Read-only file system)."},
      {kReadOnly, EROFS, "The folder cannot be written (Read-only file system)."},
      {kCantOpen, EROFS, "The folder cannot be written (Read-only file system)."},
      {kCantOpen, EACCES, "The file cannot be opened (Permission denied)."},
      {kReadOnly, 0, "The file is read-only."},
      {kind(kReadOnly, 4), 0, "The file was moved or deleted while it was open."},
      {kind(kCantOpen, 6), 0,
       "It is reached through a symbolic link; links inside a shared folder are not followed."},
      {kind(kIo, 4), 0, "The file cannot be synced to disk."},
      {kind(kIo, 5), 0, "The folder cannot be synced to disk."},
      {kind(kIo, 3), EIO, "The file cannot be written (Input/output error)."},
      {kind(kIo, 3), ENOSPC, "The disk is full."},
      {kind(kIo, 1), 0, "The file cannot be read."},
      {kind(kIo, 2), 0, "The file cannot be read."},
      {kind(kIo, 6), 0, "The file cannot be truncated."},
      {kind(kIo, 7), 0, "The file's size cannot be read."},
      {kind(kIo, 15), ENOLCK, "The file cannot be locked (No locks available)."},
      {kind(kIo, 9), 0, "The file cannot be locked."},
      {kind(kIo, 14), 0, "The file cannot be locked."},
      {kind(kIo, 8), 0, "The file cannot be unlocked."},
      {kind(kIo, 10), EACCES, "Its journal cannot be deleted (Permission denied)."},
      {kind(kIo, 13), 0, "Its journal cannot be looked for."},
      {kind(kIo, 16), EIO, "The file cannot be closed (Input/output error)."},
      {kFull, 0, "The disk is full."},
      {kBusy, 0, "The database is locked by another workstation."},
      {kCorrupt, 0, "The database is damaged."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store::DescribeFailure(c.code, c.err), c.why) << c.code << " " << c.err;
  }
}

// A home folder that takes no new file fails a write at its journal, which is
// the folder's fault, not the file's.
class ReadOnlyFolder : public TableFile {
 protected:
  void MakeDatabase(const std::string& folder) {
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    Table::Open(folder + "/items.db", kItems)->Insert(Item(1, "a"));
    // Everyone may write the file itself, whatever the umask was, so that a failure can come only
    // from the folder.
    ASSERT_EQ(chmod((folder + "/items.db").c_str(), 0666), 0);
  }
  // Covers opening and writing together, since either may be the step that fails. If nothing fails
  // it returns "written", which no expected message equals.
  static std::string WriteFailure(const std::string& path) {
    try {
      Table::Open(path, kItems)->Insert(Item(2, "b"));
    } catch (const store::Error& e) {
      return e.description;
    }
    return "written";
  }
};

TEST_F(ReadOnlyFolder, OnAFileSystemMountedReadOnly) {
  const std::string home = dir / "home", mounted = dir / "mounted";
  MakeDatabase(home);
  ASSERT_EQ(mkdir(mounted.c_str(), 0777), 0);
  // Mounting needs privileges that are often missing in a container or for a plain user, so the
  // test is skipped there.
  if (mount(home.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "no bind mount here";
  }
  // Unmounts on every way out of the test, a failed ASSERT included, and before the fixture
  // removes its folder. MNT_DETACH works even if something still uses the mount.
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{mounted};
  // Linux ignores the read-only flag when a bind mount is made, so it takes this second call to
  // set it. The folder stays writable under its own name.
  ASSERT_EQ(mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
  const auto before = scratch::Snapshot::Of(home + "/items.db");
  EXPECT_EQ(WriteFailure(mounted + "/items.db"),
            "The folder cannot be written (Read-only file system).");
  // A database that does not exist yet must give the same reason as one whose journal cannot be
  // made.
  EXPECT_EQ(WriteFailure(mounted + "/new.db"),
            "The folder cannot be written (Read-only file system).");
  EXPECT_EQ(Table::Open(mounted + "/items.db", kItems, Access::ReadOnly)->RecordCount(), 1);
  EXPECT_TRUE(scratch::Snapshot::Of(home + "/items.db") == before);
}

// As a user the folder's mode stops (root passes every mode, so a child
// process becomes nobody).
TEST_F(ReadOnlyFolder, WhoseModeRefusesTheUser) {
  const std::string home = dir / "home";
  MakeDatabase(home);
  // The child has to be able to pass through the scratch folder as another user. Otherwise it
  // would fail on the way and not at the folder under test.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(home.c_str(), 0555), 0);
  const pid_t child = scratch::Spawn([&] {
    // The group goes first: after setuid the process is no longer root and could not change it. A
    // process that is not root needs no change, because the mode 0555 refuses the owner too.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 2;
    const std::string why = WriteFailure(home + "/items.db");
    if (why == "The folder cannot be written (Permission denied).") return 0;
    // A failed expectation in the child would not reach the parent's test, so it prints the
    // message it got and reports through its exit status.
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  });
  const int status = scratch::Wait(child);
  // Restored before the skip and the checks, so that the folder can be removed afterwards whatever
  // the result.
  chmod(home.c_str(), 0777);
  if (status == 2) GTEST_SKIP() << "cannot become another user";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Table::Open(home + "/items.db", kItems, Access::ReadOnly)->RecordCount(), 1);
}

}  // namespace

// Tables of a server home where the server differs from a database file: two
// workstations numbering at once, a password in the home's URI, one project's
// tables apart from another's, the change counter of a database, and the
// source that local copies are made from.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pgconn.h"
#include "platform/tablestore.h"
#include "server/pg_cluster.h"

namespace {

using store::Access;
using store::Row;
using store::Table;
using store::Type;

const store::TableDef kNumbered{
    "Numbered", {{"Id", Type::Int32}, {"Who", Type::Int16}}, {{"IdxId", "Id", true}}};

TEST(ServerPaths, APathUnderAHomeNamesItsDatabaseAndNoOther) {
  store::RegisterServerHome("postgresql://alice:s3cret@db.example.org/fx");
  const struct {
    const char* path;
    bool server;
  } cases[] = {
      {"postgresql://alice:s3cret@db.example.org/fx/FXWL.MDB", true},
      {"postgresql://alice@db.example.org/fx/FXWL.MDB", true},  // as messages show it
      {"postgresql://alice:s3cret@db.example.org/fx/QA/QA.MDB", true},
      {"postgresql://alice:s3cret@db.example.org/fxother/FXWL.MDB", false},
      {"postgresql://bob@db.example.org/fx/FXWL.MDB", false},
      {"/srv/fixwell/FXWL.MDB", false},
  };
  for (const auto& c : cases) EXPECT_EQ(store::IsServerPath(c.path), c.server) << c.path;
}

class ServerTables : public testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    cluster_ = pg_test::SharedCluster(whyNot);
    if (cluster_ == nullptr) GTEST_SKIP() << "no test server: " << whyNot;
    home_ = cluster_->Uri();
    store::RegisterServerHome(home_);
  }
  std::string Project(const std::string& name) const {
    return home_ + "/" + name + "/" + name + ".MDB";
  }
  pg_test::Cluster* cluster_ = nullptr;
  std::string home_;
};

// Each process numbers its rows as the program numbers reports: counted and
// inserted in one write, the number unique.
TEST_F(ServerTables, TwoWorkstationsNumberingAtOnceNeverTakeTheSameNumber) {
  const std::string path = Project("Numbering");
  Table::Open(path, kNumbered);
  constexpr int kEach = 40;
  std::vector<pid_t> children;
  for (int who = 1; who <= 2; ++who) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      try {
        auto t = Table::Open(path, kNumbered);
        for (int i = 0; i < kEach; ++i) {
          t->Write([&] {
            const long next = t->RecordCount() + 1;
            usleep(200);  // the other workstation's turn, were it let in
            t->Insert(Row{{std::int64_t{next}, std::int64_t{who}}});
          });
        }
      } catch (const store::Error& e) {
        fprintf(stderr, "%s\n", e.what());
        status = 1;
      }
      _exit(status);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto t = Table::Open(path, kNumbered, Access::ReadOnly);
  t->SetIndex("IdxId");
  std::vector<std::int64_t> ids;
  for (t->MoveFirst(); !t->AtEOF(); t->MoveNext()) ids.push_back(t->Read().Int(0));
  std::vector<std::int64_t> dense(2 * kEach);
  for (std::size_t i = 0; i < dense.size(); ++i) dense[i] = static_cast<std::int64_t>(i) + 1;
  EXPECT_EQ(ids, dense);
}

TEST_F(ServerTables, APasswordInTheHomeNeverReachesAnErrorsPath) {
  // The test server trusts its socket, so the password is only carried.
  const std::string home = "postgresql://fixwell:s3cret@/" +
                           std::string(pg_test::Cluster::kDatabase) +
                           "?host=" + cluster_->SocketDir();
  const std::string shown = "postgresql://fixwell@/" + std::string(pg_test::Cluster::kDatabase) +
                            "?host=" + cluster_->SocketDir();
  store::RegisterServerHome(home);
  const std::string path = home + "/Secret/Secret.MDB";
  const std::vector<std::function<void()>> failures = {
      [&] { Table::Open(path, kNumbered, Access::ReadOnly); },  // no such database yet
      [&] {
        Table::Open(path, kNumbered)->Insert(Row{{std::string("x"), std::int64_t{1}}});
      },
      [&] {
        auto t = Table::Open(path, kNumbered);
        t->Insert(Row{{std::int64_t{1}, std::int64_t{1}}});
        t->Insert(Row{{std::int64_t{1}, std::int64_t{1}}});  // a duplicate key
      },
      [&] {
        const std::string elsewhere =
            "postgresql://fixwell:s3cret@/no_such_db?host=" + cluster_->SocketDir();
        store::RegisterServerHome(elsewhere);
        Table::Open(elsewhere + "/FXWL.MDB", kNumbered);
      },
  };
  for (std::size_t i = 0; i < failures.size(); ++i) {
    try {
      failures[i]();
      ADD_FAILURE() << "case " << i << " did not fail";
    } catch (const store::Error& e) {
      EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
      EXPECT_TRUE(e.path.starts_with("postgresql://fixwell@/")) << e.path;
    }
  }
  EXPECT_EQ(Table::Open(path, kNumbered)->Path(), shown + "/Secret/Secret.MDB");
}

TEST_F(ServerTables, AProjectSeesNoTableOfAnotherProject) {
  Table::Open(Project("Alpha"), kNumbered)->Insert(Row{{std::int64_t{1}, std::int64_t{1}}});
  const store::TableDef other{"Other", {{"X", Type::Int16}}, {}};
  Table::Open(Project("Beta"), other);  // Beta exists, without Numbered
  auto seen = Table::Open(Project("Beta"), kNumbered, Access::ReadOnly);
  EXPECT_FALSE(seen->Exists());
  EXPECT_EQ(seen->RecordCount(), 0);
  seen->SetIndex("IdxId");
  EXPECT_FALSE(seen->Seek(std::int64_t{1}));
  EXPECT_THROW(seen->Insert(Row{{std::int64_t{1}, std::int64_t{1}}}), store::Error);
  EXPECT_EQ(seen->ChangeCounter(), Table::Open(Project("Beta"), other)->ChangeCounter());
  EXPECT_FALSE(Table::Open(Project("Beta"), kNumbered, Access::ReadOnly)->Exists())
      << "reading made no table";
  auto made = Table::Open(Project("Beta"), kNumbered);
  EXPECT_EQ(made->RecordCount(), 0);
  made->Insert(Row{{std::int64_t{2}, std::int64_t{2}}});
  EXPECT_EQ(Table::Open(Project("Alpha"), kNumbered)->RecordCount(), 1);
}

TEST_F(ServerTables, TheChangeCounterRisesByOnePerCommittedWriteAndBesideTablesShareOne) {
  const store::TableDef other{"Other", {{"X", Type::Int16}}, {}};
  auto a = Table::Open(Project("Counted"), kNumbered);
  auto reader = Table::Open(Project("Counted"), other, Access::ReadOnly);
  const std::uint32_t start = reader->ChangeCounter();
  a->Insert(Row{{std::int64_t{1}, std::int64_t{1}}});
  EXPECT_EQ(reader->ChangeCounter(), start + 1);
  auto b = Table::OpenBeside(*a, other);
  a->Write([&] {
    a->Insert(Row{{std::int64_t{2}, std::int64_t{1}}});
    b->Insert(Row{{std::int64_t{7}}});
    EXPECT_EQ(a->ChangeCounter(), start + 1) << "inside a write: the last committed state";
  });
  EXPECT_EQ(reader->ChangeCounter(), start + 2) << "one transaction for both tables";
  EXPECT_THROW(a->Write([&] {
    b->Insert(Row{{std::int64_t{8}}});
    a->Insert(Row{{std::int64_t{1}, std::int64_t{1}}});  // a duplicate: all rolled back
  }),
               store::Error);
  EXPECT_EQ(reader->ChangeCounter(), start + 2);
  EXPECT_EQ(b->RecordCount(), 1);
  EXPECT_EQ(a->RecordCount(), 2);
}

// Another writer of the server may leave a column NULL; it reads as the
// column's empty value, and the backend's own row number stays out of the row.
TEST_F(ServerTables, ANullReadsAsTheColumnsEmptyValue) {
  const store::TableDef def{
      "Mixed",
      {{"Id", Type::Int32}, {"Size", Type::Double}, {"Name", Type::Text, 4}, {"Body", Type::Memo}},
      {{"IdxName", "Name", false}}};
  Table::Open(Project("Nulls"), def)->Insert(Row{{std::int64_t{1}, 2.5, "b", "memo"}});
  pg::Connection::Open(home_)->Exec("INSERT INTO \"Nulls\".\"Mixed\" (\"Id\") VALUES (NULL)");
  auto t = Table::Open(Project("Nulls"), def, Access::ReadOnly);
  t->SetIndex("IdxName");
  t->MoveFirst();
  ASSERT_FALSE(t->AtEOF());
  const Row& row = t->Read();
  ASSERT_EQ(row.values.size(), 4u);
  EXPECT_EQ(row.Int(0), 0);
  EXPECT_EQ(row.Real(1), 0.0);
  EXPECT_EQ(row.Text(2), "    ");
  EXPECT_EQ(row.Text(3), "");
  t->MoveNext();
  EXPECT_EQ(t->Read().Text(2), "b   ");
  EXPECT_EQ(t->Read().Real(1), 2.5);
}

}  // namespace

namespace {

// What a server source gives the refresh: a copy into a database file of the
// tables asked for, from one committed state, with that state's counter; a
// read that sees one state while others commit, refusing a write on its own
// connection; and the database it holds told apart from one made anew.
class ServerSources : public ServerTables {};

std::vector<std::int64_t> Ids(Table& t) {
  std::vector<std::int64_t> ids;
  for (t.MoveFirst(); !t.AtEOF(); t.MoveNext()) ids.push_back(t.Read().Int(0));
  return ids;
}

TEST_F(ServerSources, ACopyHoldsTheTablesAskedForAndTheCounterOfItsState) {
  const store::TableDef other{"Other", {{"X", Type::Int16}}, {}};
  const store::TableDef absent{"Absent", {{"Y", Type::Int16}}, {}};
  auto a = Table::Open(Project("Copied"), kNumbered);
  auto b = Table::OpenBeside(*a, other);
  a->Write([&] {
    for (std::int64_t id : {3, 1, 2}) a->Insert(Row{{id, std::int64_t{1}}});
    b->Insert(Row{{std::int64_t{9}}});
  });
  auto source = store::Source::Open(Project("Copied"));
  const std::string target = cluster_->SocketDir() + "/copy.db";
  const store::Source::Copy copy = source->CopyTo(target, {&kNumbered, &other, &absent});
  EXPECT_EQ(copy.counter, source->ChangeCounter());
  EXPECT_EQ(copy.version, source->Version());
  auto copied = Table::Open(target, kNumbered, Access::ReadOnly);
  EXPECT_EQ(Ids(*copied), (std::vector<std::int64_t>{3, 1, 2})) << "in insertion order";
  copied->SetIndex("IdxId");
  EXPECT_EQ(Ids(*copied), (std::vector<std::int64_t>{1, 2, 3})) << "with its indexes";
  EXPECT_EQ(Table::OpenBeside(*copied, other)->RecordCount(), 1);
  EXPECT_EQ(Table::OpenBeside(*copied, absent)->RecordCount(), 0);
  a->Insert(Row{{std::int64_t{4}, std::int64_t{1}}});
  EXPECT_NE(source->Version(), copy.version) << "a commit since the copy shows";
}

TEST_F(ServerSources, AReadSeesOneStateAndRefusesAWriteOnItsConnection) {
  auto writer = Table::Open(Project("Snapshot"), kNumbered);
  writer->Insert(Row{{std::int64_t{1}, std::int64_t{1}}});
  auto source = store::Source::Open(Project("Snapshot"));
  auto seen = source->OpenTable(kNumbered);
  source->Read([&] {
    const std::uint32_t counter = source->ChangeCounter();
    EXPECT_EQ(seen->RecordCount(), 1);
    writer->Insert(Row{{std::int64_t{2}, std::int64_t{1}}});  // another connection commits
    EXPECT_EQ(seen->RecordCount(), 1) << "the read's state, not the latest";
    EXPECT_EQ(source->ChangeCounter(), counter);
    EXPECT_THROW(seen->Insert(Row{{std::int64_t{3}, std::int64_t{1}}}), store::Error);
  });
  EXPECT_EQ(seen->RecordCount(), 2);
  EXPECT_THROW(source->Read([] { throw store::Error("", "given up"); }), store::Error);
  EXPECT_EQ(seen->RecordCount(), 2) << "a read that threw has ended";
}

TEST_F(ServerSources, ASourceTellsADatabaseMadeAnewOrACutConnection) {
  Table::Open(Project("Remade"), kNumbered)->Insert(Row{{std::int64_t{1}, std::int64_t{1}}});
  auto source = store::Source::Open(Project("Remade"));
  EXPECT_TRUE(source->StillAtPath());
  auto admin = pg::Connection::Open(home_);
  admin->Exec("DROP SCHEMA \"Remade\" CASCADE");
  Table::Open(Project("Remade"), kNumbered);  // a restore makes it again
  EXPECT_FALSE(source->StillAtPath());

  auto held = store::Source::Open(Project("Remade"));
  EXPECT_TRUE(held->StillAtPath());
  admin->Exec(
      "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
      "AND pid <> pg_backend_pid()");
  EXPECT_FALSE(held->StillAtPath());
  EXPECT_TRUE(store::Source::Open(Project("Remade"))->StillAtPath()) << "a new one connects";
  EXPECT_THROW(store::Source::Open(Project("NeverMade")), store::Error);
}

}  // namespace

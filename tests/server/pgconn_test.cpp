// The server connection: a URI's password never reaches a message, values go
// in as parameters only, failures carry the server's reason, and the edit
// lock's advisory lock is one session's and goes with it.
#include "platform/pgconn.h"

#include <gtest/gtest.h>

#include "server/pg_cluster.h"

namespace {

TEST(ServerUri, APasswordNeverShows) {
  const struct {
    const char* uri;
    const char* shown;
  } cases[] = {
      {"postgresql://alice:s3cret@db.example.org/fixwell",
       "postgresql://alice@db.example.org/fixwell"},
      {"postgres://alice:p%40ss@db/fx?sslmode=require", "postgres://alice@db/fx?sslmode=require"},
      {"postgresql:///fx?host=/run/pg&password=s3cret&user=bob",
       "postgresql:///fx?host=/run/pg&user=bob"},
      {"postgresql:///fx?password=s3cret", "postgresql:///fx"},
      {"postgresql://alice@db/fx", "postgresql://alice@db/fx"},
      {"postgresql://db:5433/fx", "postgresql://db:5433/fx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pg::Redacted(c.uri), c.shown) << c.uri;
    EXPECT_EQ(pg::Redacted(c.uri).find("s3cret"), std::string::npos);
  }
  EXPECT_TRUE(pg::IsServerUri("postgresql:///fx"));
  EXPECT_TRUE(pg::IsServerUri("postgres://db/fx"));
  EXPECT_FALSE(pg::IsServerUri("/srv/fixwell"));
  EXPECT_FALSE(pg::IsServerUri("postgresql"));
}

class ServerTest : public testing::Test {
 protected:
  void SetUp() override {
    cluster_ = pg_test::SharedCluster(whyNot_);
    if (cluster_ == nullptr) GTEST_SKIP() << "no test server: " << whyNot_;
  }
  pg_test::Cluster* cluster_ = nullptr;
  std::string whyNot_;
};

TEST_F(ServerTest, ValuesAreBoundNeverSplicedAndFailuresCarryTheReason) {
  auto c = pg::Connection::Open(cluster_->Uri());
  EXPECT_GE(c->ServerVersion(), pg::kOldestServer);
  c->Exec("CREATE TABLE t (name text)");
  const std::string hostile = "x'); DROP TABLE t; --";
  c->Exec("INSERT INTO t VALUES ($1)", {hostile});
  const pg::Result r = c->Exec("SELECT name FROM t");
  ASSERT_EQ(r.Rows(), 1);
  EXPECT_EQ(r.At(0, 0), std::optional<std::string>(hostile));
  try {
    c->Exec("SELECT * FROM no_such_table");
    FAIL() << "no error";
  } catch (const store::Error& e) {
    EXPECT_NE(e.description.find("no_such_table"), std::string::npos) << e.description;
  }
}

// A database the server lacks, and a server that is not there: the reason
// names what failed, on one line for the box to wrap, without the password.
TEST_F(ServerTest, AConnectionRefusedSaysWhyAndShowsNoPassword) {
  const struct {
    std::string uri, named;
  } cases[] = {
      {"postgresql://fixwell:s3cret@/no_such_db?host=" + cluster_->SocketDir(), "no_such_db"},
      {"postgresql://fixwell:s3cret@/fx?host=" + cluster_->SocketDir() + "/none", "/none"},
  };
  for (const auto& c : cases) {
    try {
      pg::Connection::Open(c.uri);
      ADD_FAILURE() << "connected: " << c.uri;
    } catch (const store::Error& e) {
      EXPECT_EQ(e.path.find("s3cret"), std::string::npos) << e.path;
      EXPECT_EQ(e.description.find("s3cret"), std::string::npos) << e.description;
      EXPECT_NE(e.description.find(c.named), std::string::npos) << e.description;
      EXPECT_EQ(e.description.find_first_of("\n\t"), std::string::npos)
          << "one line, for the box to wrap: " << e.description;
    }
  }
}

TEST_F(ServerTest, AnAdvisoryLockIsOneSessionsAndGoesWithIt) {
  auto a = pg::Connection::Open(cluster_->Uri());
  auto b = pg::Connection::Open(cluster_->Uri());
  ASSERT_TRUE(a->TryLock(7, 42));
  EXPECT_FALSE(b->TryLock(7, 42));
  EXPECT_TRUE(b->TryLock(7, 43)) << "locks are per report";
  a.reset();  // the workstation's connection ends
  EXPECT_TRUE(pg_test::Eventually([&] { return b->TryLock(7, 42); }));
}

}  // namespace

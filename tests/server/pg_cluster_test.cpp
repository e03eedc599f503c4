// The tests' own server: it starts on a socket of its own, takes a
// connection, and is gone when the test ends.
#include "server/pg_cluster.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(PgCluster, StartsAnswersAndIsGoneAfterwards) {
  std::string socketDir;
  {
    pg_test::Cluster cluster;
    std::string whyNot;
    if (!cluster.Start(whyNot)) GTEST_SKIP() << "no test server: " << whyNot;
    socketDir = cluster.SocketDir();
    const std::string log = socketDir + "/psql.log";
    EXPECT_EQ(pg_test::RunProgram({"/usr/bin/psql", cluster.Uri(), "-tAc", "select 1"},
                                  std::nullopt, std::nullopt, log),
              0);
  }
  EXPECT_FALSE(std::filesystem::exists(socketDir));
}

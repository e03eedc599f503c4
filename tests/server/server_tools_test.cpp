// The tools on a server home: fixwell-setup makes the setup tables, its
// first user and a project there, and fixwell-gen fills the project with
// reports, their texts and their log lines, as on a folder home.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/pgconn.h"
#include "server/pg_cluster.h"

namespace {

// Runs a shell command line; its exit status.
int Shell(const std::string& command) {
  return pg_test::RunProgram({"/bin/sh", "-c", command}, std::nullopt, std::nullopt, "");
}

std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

TEST(ServerTools, SetupAndGenMakeAHomeOnTheServer) {
  std::string whyNot;
  pg_test::Cluster* cluster = pg_test::SharedCluster(whyNot);
  if (cluster == nullptr) GTEST_SKIP() << "no test server: " << whyNot;
  const std::string home = cluster->Uri();
  const std::string bin = FIXWELL_BIN_DIR;
  const std::string log = cluster->SocketDir() + "/tools.log";
  ASSERT_EQ(Shell("printf 'demo-pass\\n' | " + bin + "/fixwell-setup --home " + Quoted(home) +
                  " --user demo --password-stdin --project DEMO >>" + log + " 2>&1"),
            0)
      << log;
  ASSERT_EQ(Shell(bin + "/fixwell-gen --home " + Quoted(home) +
                  " --project DEMO --reports 12 --seed 5 >>" + log + " 2>&1"),
            0)
      << log;
  auto c = pg::Connection::Open(home);
  const auto count = [&](const std::string& sql) {
    const pg::Result r = c->Exec(sql);
    return r.Rows() == 1 && r.At(0, 0) ? std::stoi(*r.At(0, 0)) : -1;
  };
  EXPECT_EQ(count("SELECT count(*) FROM fixwell.\"User\" WHERE \"Name\" LIKE 'demo%'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM \"DEMO\".\"PR_Data\""), 12);
  EXPECT_EQ(count("SELECT count(*) FROM \"DEMO\".pr_texts"), 12);
  EXPECT_GE(count("SELECT count(*) FROM \"DEMO\".translog"), 12);
}

}  // namespace

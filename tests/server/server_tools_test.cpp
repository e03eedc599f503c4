// The tools on a server home: fixwell-setup makes the setup tables, its
// first user and a project there, and fixwell-gen fills the project with
// reports, their texts and their log lines, as on a folder home; and a
// workstation whose role may only read and write those tables saves.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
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

// The rights the README gives a team's role: CONNECT, USAGE on the schemas,
// SELECT, INSERT, UPDATE, DELETE on their tables and USAGE on their sequences;
// no CREATE. A home made by its owner takes that role's saves, new and
// changed, and the role can make no table.
TEST(ServerTools, AWorkstationRoleWithOnlyTableRightsSavesAndCreatesNothing) {
  std::string whyNot;
  pg_test::Cluster* cluster = pg_test::SharedCluster(whyNot);
  if (cluster == nullptr) GTEST_SKIP() << "no test server: " << whyNot;
  const std::string bin = FIXWELL_BIN_DIR;
  const std::string log = cluster->SocketDir() + "/rights.log";
  auto admin = pg::Connection::Open(cluster->Uri());
  admin->Exec("CREATE DATABASE rights");
  admin->Exec("CREATE ROLE station LOGIN");
  admin->Exec("REVOKE ALL ON DATABASE rights FROM PUBLIC");
  admin->Exec("GRANT CONNECT ON DATABASE rights TO station");
  const std::string owner = cluster->Uri("rights");
  ASSERT_EQ(Shell("printf 'demo-pass\\n' | " + bin + "/fixwell-setup --home " + Quoted(owner) +
                  " --user demo --password-stdin --project ALPHA >>" + log + " 2>&1 && " + bin +
                  "/fixwell-gen --home " + Quoted(owner) +
                  " --project ALPHA --reports 3 --seed 5 >>" + log + " 2>&1"),
            0)
      << log;
  auto db = pg::Connection::Open(owner);
  db->Exec("REVOKE CREATE ON SCHEMA public FROM PUBLIC");
  for (const char* schema : {"fixwell", "\"ALPHA\""}) {
    const std::string s = schema;
    db->Exec("GRANT USAGE ON SCHEMA " + s + " TO station");
    db->Exec("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA " + s + " TO station");
    db->Exec("GRANT USAGE ON ALL SEQUENCES IN SCHEMA " + s + " TO station");
  }
  std::string station = owner;
  station.replace(station.find("user=fixwell"), 12, "user=station");
  const std::string folder = cluster->SocketDir() + "/station";
  ASSERT_EQ(Shell("mkdir -p " + folder), 0);
  // A changed report and a new one, each through the program's own save.
  for (const char* number : {"2", "0"}) {
    EXPECT_EQ(
        Shell("cd " + folder + " && echo | " + bin + "/save_worker " + Quoted(station) + " save " +
              number + " >" + folder + "/out 2>&1 && grep -q 'first=ok' " + folder + "/out"),
        0)
        << number << ": " << [&] {
             std::ifstream in(folder + "/out");
             return std::string(std::istreambuf_iterator<char>(in), {});
           }();
  }
  const auto count = [&](const std::string& sql) {
    const pg::Result r = db->Exec(sql);
    return r.Rows() == 1 && r.At(0, 0) ? std::stoi(*r.At(0, 0)) : -1;
  };
  EXPECT_EQ(count("SELECT count(*) FROM \"ALPHA\".\"PR_Data\""), 4);
  EXPECT_EQ(count("SELECT count(*) FROM \"ALPHA\".translog WHERE line LIKE '%by Alice%'"), 2);
  // And the role cannot make a table, so nothing above needed to.
  auto asStation = pg::Connection::Open(station);
  EXPECT_THROW(asStation->Exec("CREATE TABLE \"ALPHA\".stray (n int)"), store::Error);
}

}  // namespace

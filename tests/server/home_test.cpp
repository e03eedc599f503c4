// A home named by a server URI: the program's paths are built on the URI
// without its password, and they reach the server; a folder stays a folder.
#include "platform/home.h"

#include <gtest/gtest.h>

#include "platform/server_files.h"
#include "platform/tablestore.h"

TEST(Home, AServerUriIsUsedWithoutItsPasswordAndItsPathsReachTheServer) {
  const std::string used = home::Use("postgresql://alice:s3cret@db.example.org/fx");
  EXPECT_EQ(used, "postgresql://alice@db.example.org/fx");
  for (const std::string& path : {used + "/FXWL.MDB", used + "/ALPHA/ALPHA.MDB"}) {
    EXPECT_TRUE(store::IsServerPath(path)) << path;
  }
  EXPECT_TRUE(fs::server::Owns(used + "/ALPHA/0042.PR"));

  const struct {
    const char* given;
    const char* used;
  } folders[] = {{"/srv/fixwell/", "/srv/fixwell"}, {"/srv/fixwell", "/srv/fixwell"}, {"", ""}};
  for (const auto& f : folders) {
    EXPECT_EQ(home::Use(f.given), f.used) << f.given;
    EXPECT_FALSE(store::IsServerPath(std::string(f.used) + "/FXWL.MDB")) << f.given;
  }
}

// Stored passwords: salted argon2id hashes.
#include "platform/password.h"

#include <gtest/gtest.h>

namespace {

TEST(Password, AHashVerifiesItsOwnPasswordAndNoOther) {
  const std::string hash = password::Hash("s3cret pass");
  ASSERT_FALSE(hash.empty());
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  EXPECT_EQ(hash.find("s3cret"), std::string::npos);
  EXPECT_TRUE(password::Verify(hash, "s3cret pass"));
  EXPECT_FALSE(password::Verify(hash, "s3cret pas"));
  EXPECT_FALSE(password::Verify(hash, "S3CRET PASS"));
  EXPECT_FALSE(password::Verify(hash, ""));
  // Read back from a blank-padded column.
  EXPECT_TRUE(password::Verify(hash + std::string(20, ' '), "s3cret pass"));
}

TEST(Password, TwoHashesOfOnePasswordDifferBySalt) {
  const std::string a = password::Hash("same");
  const std::string b = password::Hash("same");
  EXPECT_NE(a, b);
  EXPECT_TRUE(password::Verify(a, "same"));
  EXPECT_TRUE(password::Verify(b, "same"));
}

TEST(Password, AnEmptyOrDamagedHashVerifiesNothing) {
  const std::string hash = password::Hash("x");
  for (const std::string& bad : {std::string(), std::string("   "), std::string("x"),
                                 hash.substr(0, hash.size() - 4), std::string(300, '$')}) {
    EXPECT_FALSE(password::Verify(bad, "x")) << bad;
    EXPECT_FALSE(password::Verify(bad, "")) << bad;
  }
}

TEST(Password, WipeLeavesNothingOfTheSecret) {
  std::string secret = "a long secret that does not fit a short string";
  secret = "short";
  const char* data = secret.data();
  const std::size_t capacity = secret.capacity();
  password::Wipe(secret);
  EXPECT_TRUE(secret.empty());
  EXPECT_EQ(secret.data(), data);
  for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(data[i], '\0') << i;
}

}  // namespace

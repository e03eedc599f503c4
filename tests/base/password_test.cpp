// Stored passwords: salted argon2id hashes.
#include "platform/password.h"

#include <gtest/gtest.h>

namespace {

// Exercises password hashing, checking, the bounds a stored hash must meet, and the wiping of
// secrets. Hash makes a salted argon2id string that carries its own costs. Check sorts a hash and
// a password into Match, Mismatch or Unusable, while Verify answers the same question with yes or
// no. Usable judges a hash by its text alone. The tests share nothing but constant hashes, so
// their order does not matter.
TEST(Password, AHashVerifiesItsOwnPasswordAndNoOther) {
  const std::string hash = password::Hash("s3cret pass");
  ASSERT_FALSE(hash.empty());
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  EXPECT_EQ(hash.find("s3cret"), std::string::npos);
  EXPECT_TRUE(password::Verify(hash, "s3cret pass"));
  // The near misses are one character short, in other letter case, and empty, so a compare that
  // truncates, folds case or lets an empty password through would show here.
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
  // The third entry equals the password tried below, so a fallback to comparing plain text would
  // be caught. The fourth is a real hash that lost its last four characters.
  for (const std::string& bad : {std::string(), std::string("   "), std::string("x"),
                                 hash.substr(0, hash.size() - 4), std::string(300, '$')}) {
    EXPECT_FALSE(password::Verify(bad, "x")) << bad;
    EXPECT_FALSE(password::Verify(bad, "")) << bad;
  }
}

// Real hashes of the password "x", made elsewhere with other costs or another
// algorithm, as a planted User row would hold them.
constexpr const char* kWeakHash =
    "$argon2id$v=19$m=8,t=1,p=1$y6kFgYo2kJmK6UGp7o2gVQ$d5dLPpnXjQSyx03uKi1NG3DeC0EAYXo2bnPx7fSif7c";
constexpr const char* kArgon2iHash =
    "$argon2i$v=19$m=65536,t=3,p=1$j9sYf5KDyIofD203opdR0Q$lRGya/"
    "b6k1ydrbBET2PXjx9qEmGIULgP5+rrmaQdEj4";
constexpr const char* kOtherCostsHash =
    "$argon2id$v=19$m=131072,t=1,p=1$/vdQcK7TtDtcE7rm6TTOcQ$tIfFqMCyU2zgBRfUCKpKwegG41JxWgjEF4/"
    "mwVJe4n0";

TEST(Password, AHashOutsideTheCostBoundsIsRefusedEvenWithTheRightPassword) {
  using password::Verdict;
  // Mismatch would mean that the password had been compared; Unusable means that the hash itself
  // was refused, here for its memory cost of 8.
  EXPECT_EQ(password::Check(kWeakHash, "x"), Verdict::Unusable);
  EXPECT_EQ(password::Check(kArgon2iHash, "x"), Verdict::Unusable);
  EXPECT_EQ(password::Check("x", "x"), Verdict::Unusable);  // plain text
  EXPECT_FALSE(password::Verify(kWeakHash, "x"));
  // Costs other than Hash's own, inside the bounds, are read from the hash.
  EXPECT_EQ(password::Check(kOtherCostsHash, "x"), Verdict::Match);
  EXPECT_EQ(password::Check(kOtherCostsHash, "y"), Verdict::Mismatch);
  const std::string own = password::Hash("x");
  EXPECT_EQ(password::Check(own, "y"), Verdict::Mismatch);
  // The password is right and the hash is cut, so damage must be told apart from a wrong password.
  EXPECT_EQ(password::Check(own.substr(0, own.size() - 4), "x"), Verdict::Unusable);
}

TEST(Password, UsableHashesAreArgon2idWithBoundedCosts) {
  const std::string salt = "y6kFgYo2kJmK6UGp7o2gVQ";
  const std::string sum = "d5dLPpnXjQSyx03uKi1NG3DeC0EAYXo2bnPx7fSif7c";
  // Salt and sum stay well formed while the parameters vary, so a refusal comes from the
  // parameters. The sum need not fit the costs, since Usable gets no password.
  auto costs = [&](const std::string& params) {
    return "$argon2id$v=19$" + params + "$" + salt + "$" + sum;
  };
  // Memory runs from 65536 to 524288 and passes from 1 to 10, with a joint limit on their product:
  // 131072 * 8 = 1048576 is accepted, but 131072 * 9 = 1179648 is not, although 9 passes alone
  // would be allowed.
  const std::pair<std::string, bool> cases[] = {
      {costs("m=65536,t=2,p=1"), true},  // what Hash writes
      {costs("m=65536,t=2,p=1") + "    ", true},
      {costs("m=65536,t=1,p=1"), true},
      {costs("m=65535,t=2,p=1"), false},  // less memory than Hash uses
      {costs("m=8,t=1,p=1"), false},
      {costs("m=524288,t=2,p=1"), true},  // the memory ceiling
      {costs("m=524289,t=1,p=1"), false},
      {costs("m=4194304,t=1,p=1"), false},  // gigabytes
      {costs("m=65536,t=0,p=1"), false},
      {costs("m=65536,t=10,p=1"), true},
      {costs("m=65536,t=11,p=1"), false},
      {costs("m=131072,t=8,p=1"), true},  // the most work allowed
      {costs("m=131072,t=9,p=1"), false},
      {costs("m=65536,t=4294967295,p=1"), false},
      {costs("m=65536,t=2,p=2"), false},
      {costs("m=065536,t=2,p=1"), false},
      {costs("m=99999999999999999999,t=2,p=1"), false},
      {costs("m=65536,t=2"), false},
      {costs("m=65536,t=2,p=1,x=1"), false},
      {"$argon2id$v=16$m=65536,t=2,p=1$" + salt + "$" + sum, false},
      {"$argon2id$m=65536,t=2,p=1$" + salt + "$" + sum, false},
      {"$argon2i$v=19$m=65536,t=2,p=1$" + salt + "$" + sum, false},
      {costs("m=65536,t=2,p=1").substr(1), false},
      {"$argon2id$v=19$m=65536,t=2,p=1$" + salt.substr(1) + "$" + sum, false},
      {"$argon2id$v=19$m=65536,t=2,p=1$" + salt + "$" + sum + "A", false},
      {"$argon2id$v=19$m=65536,t=2,p=1$" + salt + "$" + sum.substr(1) + "-", false},
      {"$argon2id$v=19$m=65536,t=2,p=1$" + salt + sum, false},
      {"$2b$12$R9h/cIPz0gi.URNNX3kh2OPST9/PgBkqquzi.Ss7KIUgO2t0jWMUW", false},
      {"s3cret pass", false},
      {"", false},
  };
  for (const auto& [hash, usable] : cases) EXPECT_EQ(password::Usable(hash), usable) << hash;
}

TEST(Password, WipeLeavesNothingOfTheSecret) {
  std::string secret = "a long secret that does not fit a short string";
  // The shorter text normally reuses the larger buffer, leaving most of the old secret behind the
  // new terminator. Wipe must therefore clear the capacity, not just the five characters in use.
  secret = "short";
  const char* data = secret.data();
  const std::size_t capacity = secret.capacity();
  password::Wipe(secret);
  EXPECT_TRUE(secret.empty());
  // An unchanged pointer shows that the buffer was neither freed nor swapped, so the loop reads
  // the memory that held the secret.
  EXPECT_EQ(secret.data(), data);
  for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(data[i], '\0') << i;
}

TEST(Password, WipeClearsAWideSecretToo) {
  std::u32string secret = U"a long wide secret, well past the short buffer";
  const char32_t* data = secret.data();
  // Capacity counts elements, not bytes. A wipe that took it for a byte count would stop after
  // about a quarter of the buffer.
  const std::size_t capacity = secret.capacity();
  password::Wipe(secret);
  EXPECT_TRUE(secret.empty());
  EXPECT_EQ(secret.data(), data);
  for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(data[i], U'\0') << i;
}

}  // namespace

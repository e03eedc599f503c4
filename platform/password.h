// Stored passwords: salted argon2id hashes in the standard encoded form.
// Passwords are never kept, shown or logged in the clear.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace password {

// The encoded hash of a password, with a fresh salt; empty when hashing fails.
std::string Hash(std::string_view secret);

// Whether an encoded hash is one this program verifies: argon2id in the form
// Hash writes, with costs inside the program's bounds. Anything else (another
// algorithm, plain text, costs that make a sign-on slow and greedy or the
// hash weak, a damaged text) is refused without being computed. Trailing
// blanks (a padded text column) are ignored.
bool Usable(std::string_view encodedHash);

enum class Verdict {
  Match,     // the secret is the password
  Mismatch,  // the secret is not the password
  Unusable,  // the stored hash is refused (see Usable): no secret matches it
};
// Checks a secret against an encoded hash; trailing blanks of the hash are
// ignored.
Verdict Check(std::string_view encodedHash, std::string_view secret);
// True when the secret matches a usable hash.
bool Verify(std::string_view encodedHash, std::string_view secret);

// Overwrites a secret held in memory, its whole buffer, before it is released.
void Wipe(std::string& secret);
void Wipe(std::u32string& secret);
// Gives a secret room for at least capacity characters; when it must move to a
// larger buffer, the old one is wiped. Growing a secret by appending alone
// would leave each outgrown buffer behind.
void Reserve(std::string& secret, std::size_t capacity);
void Reserve(std::u32string& secret, std::size_t capacity);

}  // namespace password

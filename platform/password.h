// Stored passwords: salted argon2id hashes in the standard encoded form.
// Passwords are never kept, shown or logged in the clear.
#pragma once

#include <string>
#include <string_view>

namespace password {

// The encoded hash of a password, with a fresh salt; empty when hashing fails.
std::string Hash(std::string_view secret);
// True when the secret matches the encoded hash; false for an empty hash.
// Trailing blanks of the hash (a padded text column) are ignored.
bool Verify(std::string_view encodedHash, std::string_view secret);
// Overwrites a secret held in memory before it is released.
void Wipe(std::string& secret);

}  // namespace password

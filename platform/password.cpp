// Stored passwords with libsodium: argon2id in the standard encoded form
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), which carries its own salt
// and costs, so a hash made today still verifies after the costs are raised.
#include "platform/password.h"

#include <sodium.h>

#include <mutex>

namespace password {
namespace {

bool Ready() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = sodium_init() >= 0; });
  return ready;
}

}  // namespace

std::string Hash(std::string_view secret) {
  if (!Ready()) return "";
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return "";  // out of memory
  }
  return out;
}

bool Verify(std::string_view encodedHash, std::string_view secret) {
  // A hash read from a blank-padded text column arrives with its padding.
  while (!encodedHash.empty() && encodedHash.back() == ' ') encodedHash.remove_suffix(1);
  if (encodedHash.empty() || encodedHash.size() >= crypto_pwhash_STRBYTES || !Ready()) return false;
  char stored[crypto_pwhash_STRBYTES] = {};
  encodedHash.copy(stored, encodedHash.size());
  return crypto_pwhash_str_verify(stored, secret.data(), secret.size()) == 0;
}

void Wipe(std::string& secret) {
  // The whole buffer: a longer secret held earlier may still sit past size().
  secret.resize(secret.capacity());
  sodium_memzero(secret.data(), secret.size());
  secret.clear();
}

}  // namespace password

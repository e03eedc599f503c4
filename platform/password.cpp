// Stored passwords with libsodium: argon2id in the standard encoded form
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), which carries its own salt
// and costs, so a hash made today still verifies after the costs are raised.
// The costs come from the stored text, so they are checked before the hash is
// computed: a planted text could otherwise make each sign-on attempt take
// gigabytes and seconds, or accept a hash too cheap to resist guessing.
#include "platform/password.h"

#include <sodium.h>

#include <cstdint>
#include <mutex>
#include <string_view>

namespace password {
namespace {

// Memory in KiB, as the encoded form gives it. The floor is what Hash uses
// (libsodium's interactive level); the ceiling, twice the moderate level,
// leaves room to raise the costs later. Passes go to ten, but memory times
// passes stays within four moderate memories (well under a second on a
// current machine), so three sign-on attempts stay bearable. One lane: Hash
// makes no other.
constexpr std::uint64_t kMinMemory = crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024;
constexpr std::uint64_t kMaxMemory = 2 * crypto_pwhash_MEMLIMIT_MODERATE / 1024;
constexpr std::uint64_t kMinPasses = 1, kMaxPasses = 10;
constexpr std::uint64_t kMaxWork = 4 * crypto_pwhash_MEMLIMIT_MODERATE / 1024;

constexpr bool CostsAllowed(std::uint64_t memory, std::uint64_t passes, std::uint64_t lanes) {
  return memory >= kMinMemory && memory <= kMaxMemory && passes >= kMinPasses &&
         passes <= kMaxPasses && memory * passes <= kMaxWork && lanes == 1;
}
static_assert(CostsAllowed(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024,
                           crypto_pwhash_OPSLIMIT_INTERACTIVE, 1),
              "the hashes Hash makes verify");

// Base64 lengths, unpadded, of the 16-byte salt and 32-byte hash Hash writes.
constexpr std::size_t kHashBytes = 32;
constexpr std::size_t kSaltChars =
    sodium_base64_ENCODED_LEN(crypto_pwhash_SALTBYTES, sodium_base64_VARIANT_ORIGINAL_NO_PADDING) -
    1;
constexpr std::size_t kHashChars =
    sodium_base64_ENCODED_LEN(kHashBytes, sodium_base64_VARIANT_ORIGINAL_NO_PADDING) - 1;

// The longest usable hash, with its terminating zero, fits libsodium's buffer.
constexpr std::string_view kLongestCosts = "$argon2id$v=19$m=524288,t=10,p=1$";
static_assert(kLongestCosts.size() + kSaltChars + 1 + kHashChars < crypto_pwhash_STRBYTES);

template <typename Secret>
void Regrow(Secret& secret, std::size_t capacity) {
  if (capacity <= secret.capacity()) return;
  Secret larger;
  larger.reserve(capacity);
  larger.append(secret);  // within the reserved room: no further buffer
  Wipe(secret);
  secret.swap(larger);
}

bool Ready() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = sodium_init() >= 0; });
  return ready;
}

std::string_view WithoutPadding(std::string_view encoded) {
  while (!encoded.empty() && encoded.back() == ' ') encoded.remove_suffix(1);
  return encoded;
}

bool Take(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

// A decimal number as the encoder writes it: no sign, no leading zero, and
// few enough digits that it cannot overflow.
bool TakeNumber(std::string_view& text, std::uint64_t& number) {
  std::size_t digits = 0;
  number = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    number = number * 10 + static_cast<std::uint64_t>(text[digits] - '0');
    if (++digits > 9) return false;
  }
  if (digits == 0 || (digits > 1 && text[0] == '0')) return false;
  text.remove_prefix(digits);
  return true;
}

bool IsBase64(std::string_view text) {
  for (char c : text) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9') && c != '+' && c != '/') return false;
  }
  return true;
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

bool Usable(std::string_view encodedHash) {
  std::string_view rest = WithoutPadding(encodedHash);
  std::uint64_t memory = 0, passes = 0, lanes = 0;
  if (!Take(rest, crypto_pwhash_argon2id_STRPREFIX) || !Take(rest, "v=19$m=") ||
      !TakeNumber(rest, memory) || !Take(rest, ",t=") || !TakeNumber(rest, passes) ||
      !Take(rest, ",p=") || !TakeNumber(rest, lanes) || !Take(rest, "$")) {
    return false;
  }
  if (!CostsAllowed(memory, passes, lanes)) return false;
  const std::string_view salt = rest.substr(0, kSaltChars);
  rest.remove_prefix(salt.size());
  return salt.size() == kSaltChars && IsBase64(salt) && Take(rest, "$") &&
         rest.size() == kHashChars && IsBase64(rest);
}

Verdict Check(std::string_view encodedHash, std::string_view secret) {
  encodedHash = WithoutPadding(encodedHash);
  if (!Usable(encodedHash) || !Ready()) return Verdict::Unusable;
  char stored[crypto_pwhash_STRBYTES] = {};
  encodedHash.copy(stored, encodedHash.size());
  return crypto_pwhash_str_verify(stored, secret.data(), secret.size()) == 0 ? Verdict::Match
                                                                             : Verdict::Mismatch;
}

bool Verify(std::string_view encodedHash, std::string_view secret) {
  return Check(encodedHash, secret) == Verdict::Match;
}

// The whole buffer: a longer secret held earlier may still sit past size().
void Wipe(std::string& secret) {
  secret.resize(secret.capacity());
  sodium_memzero(secret.data(), secret.size());
  secret.clear();
}

void Wipe(std::u32string& secret) {
  secret.resize(secret.capacity());
  sodium_memzero(secret.data(), secret.size() * sizeof(char32_t));
  secret.clear();
}

void Reserve(std::string& secret, std::size_t capacity) {
  Regrow(secret, capacity);
}

void Reserve(std::u32string& secret, std::size_t capacity) {
  Regrow(secret, capacity);
}

}  // namespace password

#include "repository/zRepositoryPassword.h"

#include <sodium.h>

#include <atomic>

#include "utils/zError.h"

namespace {

bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::atomic<uint64_t> passwordOperations{crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE};
std::atomic<std::size_t> passwordMemory{crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE};

}  // namespace

TRepositoryPasswordLimits RepositoryPasswordLimits() { return {passwordOperations.load(), passwordMemory.load()}; }

void SetRepositoryPasswordLimits(const TRepositoryPasswordLimits& limits) {
  passwordOperations = limits.Operations;
  passwordMemory = limits.Memory;
}

TRepositoryPasswordLimits MinimumRepositoryPasswordLimits() {
  return {crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
}

std::string EncodeRepositoryPassword(std::string_view password) {
  if (password.empty()) return {};
  if (!SodiumReady()) throw EVELError("The password library could not be initialised.");
  char hash[crypto_pwhash_STRBYTES] = {};
  if (crypto_pwhash_str_alg(hash, password.data(), password.size(), passwordOperations.load(),
                            passwordMemory.load(), crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw EVELError("Not enough memory to store the password.");
  return hash;
}

bool RepositoryPasswordMatches(std::string_view stored, std::string_view password) {
  if (stored.empty()) return password.empty();
  if (!SodiumReady() || stored.size() >= crypto_pwhash_STRBYTES) return false;
  // The verifier reads a NUL-terminated text.
  const std::string hash(stored);
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

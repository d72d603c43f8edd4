#pragma once
// How repository passwords are kept: as libsodium's Argon2id hash text
// ("$argon2id$..."), never in a form that reads back. Anyone who can reach
// the repository database can read its tables, so nothing there may give a
// password away.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The stored form of a password. An empty password is stored as the empty
// text: a fresh repository lets "admin" in without one until it gets one.
// Raises EVELError when the hash cannot be made (out of memory).
std::string EncodeRepositoryPassword(std::string_view password);
// Whether the password matches the stored form. An empty stored form admits
// only the empty password; any stored text that is no hash admits nothing.
bool RepositoryPasswordMatches(std::string_view stored, std::string_view password);

// The work a hash takes. The defaults are libsodium's interactive limits;
// tests lower them to its minimum so that they run quickly. A stored hash
// carries its own limits, so changing these never locks anybody out.
struct TRepositoryPasswordLimits {
  uint64_t Operations;
  std::size_t Memory;
};
TRepositoryPasswordLimits RepositoryPasswordLimits();
void SetRepositoryPasswordLimits(const TRepositoryPasswordLimits& limits);
// libsodium's smallest limits.
TRepositoryPasswordLimits MinimumRepositoryPasswordLimits();

#pragma once
// bcrypt "$2a$" password hashes of the user accounts: the login checks
// typed passwords, the contacts module and the first-run wizard make new
// hashes, all through these two routines.

#include <stdexcept>
#include <string>

namespace kelmoria {

// Cost of new hashes; stored hashes of any cost are accepted.
inline constexpr int kBCryptCost = 11;

// A stored hash that is no bcrypt hash.
class EInvalidPasswordHash : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// bcrypt "$2a$" hash (60 characters) of the password's UTF-8 bytes; a cost
// below kBCryptCost is raised to it.
std::string BCryptHash(const std::string& Password, int Cost = kBCryptCost);
// Whether the password gives the stored hash; raises EInvalidPasswordHash
// when the stored text is no bcrypt hash.
bool BCryptCheck(const std::string& Password, const std::string& Hash);

}  // namespace kelmoria

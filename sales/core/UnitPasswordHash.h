#pragma once
// bcrypt hashes of the user passwords: made by the first-run wizard and the
// schema updater, checked by the login.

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

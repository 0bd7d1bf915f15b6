#pragma once
// User accounts of the tenant: the bcrypt hashing and check of passwords
// that the login, the first-run wizard and the contact editor share, and
// the rule that a login name belongs to one account only.

#include <stdexcept>
#include <string>

namespace kelmoria {

namespace db {
class TTransaction;
}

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

// A login name that another account already has.
class EKontoNameVergeben : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether an account other than exceptID has this login name, compared as
// the login compares it (by the database, case as given).
bool KontoNameVorhanden(db::TTransaction& Transaction, const std::string& KontoName,
                        const std::string& ExceptID = {});
// Whether an active account of the tenant (the contact of no project or
// document, not locked) has this login name and password.
bool AnmeldungGueltig(db::TTransaction& Transaction, const std::string& KontoName, const std::string& Password);
// Raises EKontoNameVergeben with the message to show when the name is taken.
void CheckKontoNameFrei(db::TTransaction& Transaction, const std::string& KontoName,
                        const std::string& ExceptID = {});

}  // namespace kelmoria

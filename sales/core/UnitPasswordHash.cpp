/*
 * Makes and checks bcrypt hashes through the crypt library. BCryptHash has a salted setting
 * generated and hashes with it; BCryptCheck hashes the entered password with the stored hash as
 * setting and compares the two texts. Both throw when the library reports failure, so a false
 * result means a mismatch.
 */
#include "UnitPasswordHash.h"

#include <crypt.h>

#include <cstring>

namespace kelmoria {

namespace {

// "$2a$", "$2b$" or "$2y$", two cost digits, "$", 53 characters of the
// bcrypt alphabet. Anything else would reach crypt_r's other methods
// (two arbitrary characters are a DES salt there).
bool IsBCryptHash(const std::string& h) {
  if (h.size() != 60 || h[0] != '$' || h[1] != '2' || h[3] != '$' || h[6] != '$') return false;
  if (h[2] != 'a' && h[2] != 'b' && h[2] != 'y') return false;
  if (h[4] < '0' || h[4] > '9' || h[5] < '0' || h[5] > '9') return false;
  for (size_t i = 7; i < h.size(); ++i) {
    const char c = h[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '/'))
      return false;
  }
  return true;
}

bool SameText(const char* a, const std::string& b) {
  const size_t n = std::strlen(a);
  if (n != b.size()) return false;
  unsigned char diff = 0;
  // Differences are collected over the whole length without an early exit, so the time taken does
  // not tell where the first one lies.
  for (size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

std::string BCryptHash(const std::string& Password, int Cost) {
  if (Cost < kBCryptCost) Cost = kBCryptCost;
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  if (!crypt_gensalt_rn("$2a$", static_cast<unsigned long>(Cost), nullptr, 0, salt, sizeof salt))
    throw std::runtime_error("Das Kennwort kann nicht verschlüsselt werden.");
  crypt_data data;
  std::memset(&data, 0, sizeof data);
  const char* hash = crypt_r(Password.c_str(), salt, &data);
  // Failure can also arrive as a text starting with "*", which must not be returned as a hash.
  if (!hash || hash[0] == '*') throw std::runtime_error("Das Kennwort kann nicht verschlüsselt werden.");
  return hash;
}

bool BCryptCheck(const std::string& Password, const std::string& Hash) {
  if (!IsBCryptHash(Hash))
    throw EInvalidPasswordHash("Das gespeicherte Kennwort des Benutzerkontos ist ungültig.");
  crypt_data data;
  std::memset(&data, 0, sizeof data);
  // The stored hash carries prefix, cost and salt in its first 29 characters, so the same password
  // reproduces all 60.
  const char* result = crypt_r(Password.c_str(), Hash.c_str(), &data);
  if (!result || result[0] == '*')
    throw EInvalidPasswordHash("Das gespeicherte Kennwort des Benutzerkontos ist ungültig.");
  return SameText(result, Hash);
}

}  // namespace kelmoria

#include "UnitBenutzerkonto.h"

#include <crypt.h>

#include <cstring>

#include "Database.h"
#include "Translation.h"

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
  if (!hash || hash[0] == '*') throw std::runtime_error("Das Kennwort kann nicht verschlüsselt werden.");
  return hash;
}

bool BCryptCheck(const std::string& Password, const std::string& Hash) {
  if (!IsBCryptHash(Hash))
    throw EInvalidPasswordHash("Das gespeicherte Kennwort des Benutzerkontos ist ungültig.");
  crypt_data data;
  std::memset(&data, 0, sizeof data);
  const char* result = crypt_r(Password.c_str(), Hash.c_str(), &data);
  if (!result || result[0] == '*')
    throw EInvalidPasswordHash("Das gespeicherte Kennwort des Benutzerkontos ist ungültig.");
  return SameText(result, Hash);
}

bool KontoNameVorhanden(db::TTransaction& Transaction, const std::string& KontoName, const std::string& ExceptID) {
  db::TStatement st(&Transaction,
                    "select first 1 ID from T_ADR_MITARBEITER where KONTO_NAME = :KONTO_NAME and ID <> :ID");
  st.Param("KONTO_NAME").SetString(KontoName);
  st.Param("ID").SetString(ExceptID);
  const bool found = st.Open();
  st.Close();
  return found;
}

bool AnmeldungGueltig(db::TTransaction& Transaction, const std::string& KontoName, const std::string& Password) {
  db::TStatement st(&Transaction,
                    "select m.KONTO_PW from T_ADR_MITARBEITER m   join T_ADR_KONTAKT k on m.id = k.MITARBEITER_ID where "
                    "m.KONTO_NAME=:KONTO_NAME   and k.PROJ_ID is null and k.VORGANG_ID is null and k.GESPERRT = 'N'");
  st.Param("KONTO_NAME").SetString(KontoName);
  st.Execute();
  bool accepted = false;
  while (!accepted && st.Fetch()) {
    const db::TField& pw = st.Field("KONTO_PW");
    accepted = BCryptCheck(Password, pw.IsNull() ? std::string() : pw.AsString());
  }
  st.Close();
  return accepted;
}

void CheckKontoNameFrei(db::TTransaction& Transaction, const std::string& KontoName, const std::string& ExceptID) {
  if (!KontoNameVorhanden(Transaction, KontoName, ExceptID)) return;
  std::string msg = _("Der Benutzername \"%s\" ist bereits vergeben.");
  const auto at = msg.find("%s");
  if (at != std::string::npos) msg.replace(at, 2, KontoName);
  throw EKontoNameVergeben(msg);
}

}  // namespace kelmoria

#pragma once
// The similar-address search: master addresses that may describe the same
// party, compared by postcode, street and the three name lines. One
// address against all (before a new master is saved) or all against each
// other (the address list's check).

#include <string>
#include <vector>

#include "Database.h"
#include "MemTable.h"

namespace kelmoria {

class TDMMain;

// One postal row of a master address as the search reads it.
struct TDuplettenKandidat {
  std::string ID, ADRESSNUMMER, MATCHCODE, NAME1, NAME2, NAME3, STRASSE, PLZ, ORT, GESPERRT;
};

// A row of the full search's result: the candidate and whether it is
// listed under a head (shown as " -> " and its number).
struct TDuplettenTreffer {
  std::size_t Kandidat;
  bool UnterKopf;
};

// The address test: postcode below 40 %, street (without "-", "." and
// blanks) below 30 %, name 1 below 40 %, names 2 and 3 below 25 %.
bool AdressenAehnlich(const TDuplettenKandidat& a, const TDuplettenKandidat& b);

// The full search over candidates in their query order. Prefilter: only
// rows whose postcodes can pass the postcode test are compared; the groups
// are the same as comparing every pair.
std::vector<TDuplettenTreffer> SucheAlleKandidaten(const std::vector<TDuplettenKandidat>& kandidaten,
                                                   bool mitGesperrten, bool vorfilter = true);

class TDMAdressDuplettenPruefung {
 public:
  explicit TDMAdressDuplettenPruefung(TDMMain& dm);
  ~TDMAdressDuplettenPruefung();

  // Blocked addresses take part; when false they are skipped entirely.
  bool MitGesperrten = true;

  // The address against every master's postal rows except those of the
  // key (empty: none left out); the number of result rows.
  int SucheAehnliche(const std::string& id, const std::string& name1, const std::string& name2,
                     const std::string& name3, const std::string& strasse, const std::string& plz);
  // Every master against each other; the number of result rows.
  int SucheAlle();

  // ADRESSNUMMER, MATCHCODE, NAME1, NAME2, NAME3, STRASSE, PLZ (5), ORT, ID, GESPERRT
  memtable::TMemTable Ergebnis;

  // The candidate rows, every address but the key's, in the search's order.
  std::vector<TDuplettenKandidat> LeseKandidaten(const std::string& id);

 private:
  void Append(const TDuplettenKandidat& k, bool unterKopf);
  TDMMain& dm_;
  db::TTransaction IBT;
};

}  // namespace kelmoria

#include "UnitDMAdressDuplettenPruefung.h"

#include <QString>

#include <algorithm>
#include <set>
#include <cstdint>
#include <map>
#include <unordered_set>

#include "LevenshteinDistanz.h"
#include "UnitBlanks.h"
#include "UnitDMMain.h"

namespace kelmoria {

using memtable::TFieldKind;

namespace {

constexpr int kPLZ = 40, kStrasse = 30, kName1 = 40, kName2 = 25, kName3 = 25;

struct TPrepared {
  std::u32string PLZ, Strasse, Name1, Name2, Name3;
};

TPrepared Prepare(const TDuplettenKandidat& k) {
  return {AehnlichForm(k.PLZ), StrassenForm(k.STRASSE), AehnlichForm(k.NAME1), AehnlichForm(k.NAME2),
          AehnlichForm(k.NAME3)};
}

bool Similar(const TPrepared& a, const TPrepared& b) {
  return AehnlichPrepared(a.PLZ, b.PLZ, kPLZ) && AehnlichPrepared(a.Strasse, b.Strasse, kStrasse) &&
         AehnlichPrepared(a.Name1, b.Name1, kName1) && AehnlichPrepared(a.Name2, b.Name2, kName2) &&
         AehnlichPrepared(a.Name3, b.Name3, kName3);
}

bool Gesperrt(const TDuplettenKandidat& k) { return k.GESPERRT == "J"; }

// The texts made of a text by deleting at most k of its characters.
void DeletionVariants(const std::u32string& s, int k, std::set<std::u32string>& out) {
  out.insert(s);
  std::set<std::u32string> level{s};
  // level by level: a text is expanded at its smallest depth, with the most deletions left
  for (int d = 0; d < k && !level.empty(); ++d) {
    std::set<std::u32string> next;
    for (const auto& t : level)
      for (std::size_t i = 0; i < t.size(); ++i) {
        std::u32string shorter = t.substr(0, i) + t.substr(i + 1);
        if (out.insert(shorter).second) next.insert(std::move(shorter));
      }
    level = std::move(next);
  }
}

// The largest distance that passes the postcode test when the longer text has n characters.
int MaxPLZDistance(std::size_t n) { return static_cast<int>((static_cast<std::size_t>(kPLZ) * n - 1) / 100); }

// For each postcode the others that pass the postcode test against it.
// Two texts within distance k share a text made of each by at most k
// deletions, so only postcodes that share one are compared: the same pairs
// as comparing all of them.
std::vector<std::vector<int>> PLZPartner(const std::vector<std::u32string_view>& keys) {
  std::vector<std::vector<int>> partner(keys.size());
  std::map<std::size_t, std::vector<int>> byLength;
  for (std::size_t i = 0; i < keys.size(); ++i) byLength[keys[i].size()].push_back(static_cast<int>(i));
  std::vector<std::pair<int, int>> pairs;
  for (const auto& [n, longer] : byLength) {
    const int k = MaxPLZDistance(n);
    std::map<std::u32string, std::vector<int>> index;
    for (int q : longer) {
      std::set<std::u32string> v;
      DeletionVariants(std::u32string(keys[static_cast<std::size_t>(q)]), k, v);
      for (const auto& t : v) index[t].push_back(q);
    }
    for (const auto& [m, shorter] : byLength) {
      if (m > n || static_cast<int>(n - m) > k) continue;
      for (int p : shorter) {
        std::set<std::u32string> v;
        DeletionVariants(std::u32string(keys[static_cast<std::size_t>(p)]), k, v);
        for (const auto& t : v) {
          auto it = index.find(t);
          if (it == index.end()) continue;
          for (int q : it->second)
            if (p != q && (m < n || p < q)) pairs.emplace_back(p, q);
        }
      }
    }
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  for (auto [p, q] : pairs)
    if (LevenshteinProzent(keys[static_cast<std::size_t>(p)], keys[static_cast<std::size_t>(q)]) < kPLZ) {
      partner[static_cast<std::size_t>(p)].push_back(q);
      partner[static_cast<std::size_t>(q)].push_back(p);
    }
  for (std::size_t i = 0; i < keys.size(); ++i) partner[i].push_back(static_cast<int>(i));
  return partner;
}

}  // namespace

bool AdressenAehnlich(const TDuplettenKandidat& a, const TDuplettenKandidat& b) {
  return Similar(Prepare(a), Prepare(b));
}

std::vector<TDuplettenTreffer> SucheAlleKandidaten(const std::vector<TDuplettenKandidat>& kandidaten,
                                                   bool mitGesperrten, bool vorfilter) {
  const std::size_t n = kandidaten.size();
  std::vector<TPrepared> prep;
  prep.reserve(n);
  for (const auto& k : kandidaten) prep.push_back(Prepare(k));

  // Prefilter: rows by prepared postcode; for each postcode the others that
  // can pass the postcode test. An empty postcode passes against any.
  std::vector<int> keyOf(n, -1);
  std::vector<std::vector<std::size_t>> rowsOfKey;
  std::vector<std::vector<int>> partnerKeys;
  std::vector<std::size_t> emptyRows;
  if (vorfilter) {
    std::map<std::u32string, int> keys;
    std::vector<std::u32string_view> keyText;
    for (std::size_t i = 0; i < n; ++i) {
      if (prep[i].PLZ.empty()) {
        emptyRows.push_back(i);
        continue;
      }
      auto [it, inserted] = keys.emplace(prep[i].PLZ, static_cast<int>(rowsOfKey.size()));
      if (inserted) {
        rowsOfKey.emplace_back();
        keyText.push_back(it->first);
      }
      keyOf[i] = it->second;
      rowsOfKey[it->second].push_back(i);
    }
    partnerKeys = PLZPartner(keyText);
  }

  std::vector<TDuplettenTreffer> result;
  std::unordered_set<std::string> listed;  // IDs in the result
  std::vector<std::size_t> later;
  for (std::size_t a = 0; a < n; ++a) {
    const auto& A = kandidaten[a];
    if (!mitGesperrten && Gesperrt(A)) continue;
    if (a + 1 == n) break;
    later.clear();
    if (!vorfilter || keyOf[a] < 0) {
      for (std::size_t b = a + 1; b < n; ++b) later.push_back(b);
    } else {
      auto addAfter = [&](const std::vector<std::size_t>& rows) {
        for (auto it = std::upper_bound(rows.begin(), rows.end(), a); it != rows.end(); ++it) later.push_back(*it);
      };
      for (int k : partnerKeys[keyOf[a]]) addAfter(rowsOfKey[k]);
      addAfter(emptyRows);
      std::sort(later.begin(), later.end());  // the query's order, as without the prefilter
    }
    bool kopfGelistet = false;
    for (std::size_t b : later) {
      const auto& B = kandidaten[b];
      if (!mitGesperrten && Gesperrt(B)) continue;
      if (B.ADRESSNUMMER == A.ADRESSNUMMER) continue;  // another postal row of the same address
      if (listed.count(B.ID)) continue;
      if (!Similar(prep[a], prep[b])) continue;
      if (!kopfGelistet) {
        result.push_back({a, false});
        listed.insert(A.ID);
        kopfGelistet = true;
      }
      result.push_back({b, true});
      listed.insert(B.ID);
    }
  }
  return result;
}

// ---- the module

TDMAdressDuplettenPruefung::TDMAdressDuplettenPruefung(TDMMain& dm)
    : dm_(dm), IBT(&dm.IBDatabase1, db::TTransactionParams{db::TIsolation::Concurrency, false}) {
  Ergebnis.AddField({"ADRESSNUMMER", TFieldKind::String, 50, true});
  Ergebnis.AddField({"MATCHCODE", TFieldKind::String, 30, true});
  for (const char* f : {"NAME1", "NAME2", "NAME3", "STRASSE"}) Ergebnis.AddField({f, TFieldKind::String, 50, false});
  Ergebnis.AddField({"PLZ", TFieldKind::String, 5, false});
  Ergebnis.AddField({"ORT", TFieldKind::String, 30, false});
  Ergebnis.AddField({"ID", TFieldKind::String, 30, true});
  Ergebnis.AddField({"GESPERRT", TFieldKind::String, 1, false});
  Ergebnis.CreateDataSet();
}

TDMAdressDuplettenPruefung::~TDMAdressDuplettenPruefung() = default;

std::vector<TDuplettenKandidat> TDMAdressDuplettenPruefung::LeseKandidaten(const std::string& id) {
  std::vector<TDuplettenKandidat> rows;
  if (!IBT.Active()) IBT.Start();
  try {
    db::TStatement q(&IBT,
                     "select adr.ID, adr.ADRESSNUMMER, adr.MATCHCODE, an.NAME1, an.NAME2, an.NAME3, an.STRASSE, "
                     "o.PLZ, o.ORT, adr.GESPERRT from T_ADR adr left join T_ADR_ANSCHRIFTEN an on adr.ID=an.ADR_ID "
                     "left join T_ADR_ORT o on an.LAND_PLZ_ORT=o.ID where (adr.PROJ_ID is null) and "
                     "(adr.VORGANG_ID is null) and (adr.ID <> :ID) and (adr.MATCHCODE <> 'qvo_nimbo') "
                     "order by o.PLZ, o.ORT, an.NAME1, an.NAME2, an.NAME3");
    q.Param("ID").SetString(id);
    for (bool row = q.Open(); row; row = q.Fetch()) {
      auto f = [&](std::size_t i) { return blanks::TrimRight(q.Field(i).AsString()); };
      rows.push_back({f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7), f(8), f(9)});
    }
    q.Close();
    IBT.Commit();
  } catch (...) {
    try {
      if (IBT.Active()) IBT.Rollback();
    } catch (...) {
    }
    throw;
  }
  return rows;
}

void TDMAdressDuplettenPruefung::Append(const TDuplettenKandidat& k, bool unterKopf) {
  // in the order of the result's fields; loaded rows, as a query gives them
  Ergebnis.AppendLoaded({unterKopf ? " -> " + k.ADRESSNUMMER : k.ADRESSNUMMER, k.MATCHCODE, k.NAME1, k.NAME2, k.NAME3,
                         k.STRASSE, QString::fromStdString(k.PLZ).left(5).toStdString(), k.ORT, k.ID, k.GESPERRT});
}

int TDMAdressDuplettenPruefung::SucheAehnliche(const std::string& id, const std::string& name1,
                                               const std::string& name2, const std::string& name3,
                                               const std::string& strasse, const std::string& plz) {
  Ergebnis.EmptyDataSet();
  const TDuplettenKandidat neu{id, "", "", name1, name2, name3, strasse, plz, "", "N"};
  const TPrepared p = Prepare(neu);
  for (const auto& k : LeseKandidaten(id)) {
    if (!MitGesperrten && Gesperrt(k)) continue;
    if (Similar(p, Prepare(k))) Append(k, false);
  }
  Ergebnis.First();
  return static_cast<int>(Ergebnis.RecordCount());
}

int TDMAdressDuplettenPruefung::SucheAlle() {
  Ergebnis.EmptyDataSet();
  const auto kandidaten = LeseKandidaten("");
  Ergebnis.DisableControls();
  for (const auto& t : SucheAlleKandidaten(kandidaten, MitGesperrten)) Append(kandidaten[t.Kandidat], t.UnterKopf);
  Ergebnis.EnableControls();
  Ergebnis.First();
  return static_cast<int>(Ergebnis.RecordCount());
}

}  // namespace kelmoria

#include "UnitDMAdressDuplettenPruefung.h"

#include <QString>

#include <algorithm>
#include <array>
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

// Character counts in 64 buckets: half the summed difference bounds the
// edit distance from below (a substitution changes two counts by one).
using THistogram = std::array<std::uint16_t, 64>;
THistogram HistogramOf(std::u32string_view s) {
  THistogram h{};
  for (char32_t c : s) ++h[c & 63u];
  return h;
}
std::size_t BagBound(const THistogram& a, const THistogram& b) {
  std::size_t plus = 0, minus = 0;
  for (std::size_t i = 0; i < 64; ++i) {
    if (a[i] > b[i]) plus += a[i] - b[i];
    else minus += b[i] - a[i];
  }
  return std::max(plus, minus);
}

// Whether two non-empty prepared postcodes may pass the postcode test; exact
// (the bounds only skip pairs that cannot pass).
bool PLZKannPassen(std::u32string_view a, const THistogram& ha, std::u32string_view b, const THistogram& hb) {
  if (a == b) return true;
  const std::size_t longer = std::max(a.size(), b.size());
  const std::size_t diff = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  if (diff * 100 / longer >= kPLZ) return false;
  if (BagBound(ha, hb) * 100 / longer >= kPLZ) return false;
  return LevenshteinProzent(a, b) < kPLZ;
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
    std::vector<THistogram> hist;
    for (auto t : keyText) hist.push_back(HistogramOf(t));
    partnerKeys.resize(keyText.size());
    for (std::size_t p = 0; p < keyText.size(); ++p) {
      partnerKeys[p].push_back(static_cast<int>(p));
      for (std::size_t q = p + 1; q < keyText.size(); ++q)
        if (PLZKannPassen(keyText[p], hist[p], keyText[q], hist[q])) {
          partnerKeys[p].push_back(static_cast<int>(q));
          partnerKeys[q].push_back(static_cast<int>(p));
        }
    }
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
  Ergebnis.Append();
  Ergebnis.SetValue("ADRESSNUMMER", unterKopf ? " -> " + k.ADRESSNUMMER : k.ADRESSNUMMER);
  Ergebnis.SetValue("MATCHCODE", k.MATCHCODE);
  Ergebnis.SetValue("NAME1", k.NAME1);
  Ergebnis.SetValue("NAME2", k.NAME2);
  Ergebnis.SetValue("NAME3", k.NAME3);
  Ergebnis.SetValue("STRASSE", k.STRASSE);
  Ergebnis.SetValue("PLZ", QString::fromStdString(k.PLZ).left(5).toStdString());
  Ergebnis.SetValue("ORT", k.ORT);
  Ergebnis.SetValue("ID", k.ID);
  Ergebnis.SetValue("GESPERRT", k.GESPERRT);
  Ergebnis.Post();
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

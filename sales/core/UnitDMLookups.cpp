/*
 * Turns database rows into the entry lists of the sales choice boxes and puts them into the box
 * models. Rows runs a select on IBTransaction1 and hands back trimmed text, from which the list
 * methods build free or mapped entries; MwSt and GetFormularID run their own statement on that
 * transaction, while Lieferanten and AnschriftText open a local one. Salutations, titles, address
 * types, document kinds, product groups and found form numbers stay cached after the first read.
 * The Fill methods at the end ask a list method for its entries and pass them on.
 */
#include "Translation.h"
#include "UnitDMLookups.h"

#include "UnitBlanks.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>

#include <QLocale>

#include "Database.h"
#include "UnitChoiceModel.h"
#include "UnitDMMain.h"
#include "UnitMessages.h"

namespace kelmoria {

namespace {

using blanks::Trim;

// Works byte by byte and serves only for comparing and sorting; the stored spelling stays as it
// is. The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A rate in general form with up to 15 significant digits and the
// decimal separator of the user's number format (7,5 in German).
std::string RateText(double rate) {
  // Large enough for the longest result: sign, 15 digits, point and exponent stay below 32
  // characters.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", rate);
  std::string text = buf;
  // Only the first point is exchanged, and a whole rate has none: 7.5 becomes "7,5" in German, 19
  // stays "19".
  const std::string separator = QLocale().decimalPoint().toStdString();
  if (auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, separator);
  return text;
}

// An empty first entry lets the user leave the field blank.
TChoiceList WithEmpty(const TChoiceList& entries) {
  // Builds a new list, so the blank entry never gets into the cache it was made from.
  TChoiceList l{""};
  l.insert(l.end(), entries.begin(), entries.end());
  return l;
}

}  // namespace

// Without a tab, find gives npos and substr returns the whole entry, so a free entry is its own
// display text.
std::string ChoiceText(const std::string& e) { return e.substr(0, e.find('\t')); }
// "Name\t5" gives "5"; a free entry has no stored value and gives an empty text.
std::string ChoiceValue(const std::string& e) {
  auto p = e.find('\t');
  return p == std::string::npos ? std::string() : e.substr(p + 1);
}

// Joins IBTransaction1 if it is already active, and ends it in any case. A caller with unfinished
// writes on that transaction would have them committed here, or rolled back when rollback is set.
std::vector<std::vector<std::string>> TDMLookups::Rows(const std::string& select, bool rollback) {
  auto& t = dm_.IBTransaction1;
  std::vector<std::vector<std::string>> rows;
  TDMMain::StartTransaction(&t);
  try {
    db::TStatement s(&t, select);
    s.Execute();
    while (s.Fetch()) {
      std::vector<std::string> r;
      // Null and blank columns both become an empty text; Warengruppen relies on this to find the
      // roots.
      for (size_t i = 0; i < s.FieldCount(); ++i) r.push_back(s.Field(i).IsNull() ? "" : Trim(s.Field(i).AsString()));
      rows.push_back(std::move(r));
    }
  } catch (...) {
    TDMMain::EndTransaction(&t, !rollback);
    throw;
  }
  // The statement was declared inside the try block, so it is gone before its transaction ends.
  TDMMain::EndTransaction(&t, !rollback);
  return rows;
}

// An empty cache means "not read yet", so a select without rows is run again at the next call. Of
// texts that differ only in case, the first one delivered is kept: "Herr" followed by "HERR"
// leaves "Herr".
void TDMLookups::LoadUnique(TChoiceList& cache, const std::string& select) {
  if (!cache.empty()) return;
  for (auto& r : Rows(select)) {
    std::string u = Upper(r[0]);
    if (std::none_of(cache.begin(), cache.end(), [&](const std::string& c) { return Upper(c) == u; }))
      cache.push_back(r[0]);
  }
  // Puts the list in case-blind order, independent of the order in which the select delivered it.
  std::stable_sort(cache.begin(), cache.end(), [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); });
}

TChoiceList TDMLookups::Anreden() {
  // Besides the list table, values already stored in contacts and addresses are offered too.
  LoadUnique(FAnreden,
             "select ANREDE from T_ADR_ANREDE union DISTINCT select distinct ANREDE from T_ADR_KONTAKT where ANREDE is "
             "not null union DISTINCT select distinct ANREDE from T_ADR_ANSCHRIFTEN where ANREDE is not null order by 1");
  return WithEmpty(FAnreden);
}

TChoiceList TDMLookups::Titel() {
  LoadUnique(FTitel,
             "select TITEL from T_ADR_TITEL union DISTINCT select distinct TITEL from T_ADR_KONTAKT where (TITEL is not "
             "null) union DISTINCT select distinct TITEL from T_ADR_ANSCHRIFTEN where TITEL is not null order by 1");
  return WithEmpty(FTitel);
}

// 0xFF sets bits 0 to 7 and so admits the types 0 to 7.
TChoiceList TDMLookups::AdrTypen(bool withAll) { return AdrTypenFiltered(withAll, 0xFF); }

TChoiceList TDMLookups::AdrTypenFiltered(bool withAll, unsigned typeSet) {
  // Cached as "name=ID" with the name already translated, so the cache keeps the wording of the
  // first read.
  if (FAdrTypen.empty())
    // the stored type names are keys; they show through the translation
    for (auto& r : Rows("select ID, TYP from T_ADR_TYP order by ID")) FAdrTypen.push_back(TranslateIn("Adresstyp", r[1]) + "=" + r[0]);
  TChoiceList l;
  if (withAll) l.push_back(Msg(TMsg::Alle) + "\t-1");
  for (const auto& e : FAdrTypen) {
    // Searched from the end, because a translated name may itself contain an equals sign while the
    // ID behind it does not.
    auto eq = e.rfind('=');
    int n = std::atoi(e.c_str() + eq + 1);
    // The range test comes before the shift. A typeSet of 2 admits type 1 only, since 1 << 1 is 2;
    // an ID outside 0 to 7 is never listed.
    if (n >= 0 && n <= 7 && (typeSet & (1u << n))) l.push_back(e.substr(0, eq) + "\t" + e.substr(eq + 1));
  }
  return l;
}

TChoiceList TDMLookups::FromSQL(const std::string& select) {
  TChoiceList l;
  for (auto& r : Rows(select)) l.push_back(r[0]);
  return l;
}

// The table also holds currencies tied to an address; only those without one are offered.
TChoiceList TDMLookups::Waehrungen() {
  TChoiceList l;
  for (auto& r : Rows("select ID, KUERZEL from T_ADR_WAEHRUNG where ADR_ID is null order by KUERZEL"))
    l.push_back(r[1] + "\t" + r[0]);
  return l;
}

TChoiceList TDMLookups::MwSt(double& defaultRate) {
  TChoiceList l;
  auto& t = dm_.IBTransaction1;
  TDMMain::StartTransaction(&t);
  try {
    // Read here and not through Rows because the rate is needed as a number for defaultRate.
    db::TStatement s(&t, "select MWST, DEFAULT_MWST from T_MWST order by MWST");
    s.Execute();
    while (s.Fetch()) {
      double v = s.Field(0).AsDouble();
      l.push_back(RateText(v));
      // Without a flagged row defaultRate keeps the value the caller gave it.
      if (Trim(s.Field(1).AsString()) == "J") defaultRate = v;
    }
  } catch (...) {
    TDMMain::EndTransaction(&t, true);
    throw;
  }
  TDMMain::EndTransaction(&t, true);
  return l;
}

TChoiceList TDMLookups::Vorgangsarten() {
  if (FVorgangsarten.empty())
    for (auto& r : Rows("select ID, VORGANGSART from T_VORGANG_ARTEN order by ID desc"))
      FVorgangsarten.push_back(TranslateIn("Vorgangsart", r[1]) + "\t" + r[0]);
  return FVorgangsarten;
}

TChoiceList TDMLookups::VorgangsartenFiltered(bool onlyCreditNotes) {
  TChoiceList l;
  for (auto& r : Rows("select ID, VORGANGSART from T_VORGANG_ARTEN order by ID desc"))
    if (!onlyCreditNotes || r[0] == "-6") l.push_back(TranslateIn("Vorgangsart", r[1]) + "\t" + r[0]);
  return l;
}

TChoiceList TDMLookups::Warengruppen(bool withAll) {
  // The cache is an optional, so a table without groups also counts as read and is not queried
  // again until ClearWarengruppenCache.
  if (!FWarengruppen) {
    FWarengruppen.emplace();
    auto rows = Rows("SELECT ID, NAME, PARENT FROM T_ART_WARENGRUPPE order by NAME", true);
    // Depth first from the roots; a group under a missing parent is never reached.
    std::function<void(const std::string&, const std::string&, int)> walk = [&](const std::string& parent,
                                                                                 const std::string& prefix, int depth) {
      if (depth > 64) return;  // a cycle in the tree must not hang the program
      // Rows are sorted by name, so siblings come out in that order, each followed by its own
      // subtree. A group B under root A becomes "A - B", tab, key of B.
      for (const auto& r : rows)
        if (r[2] == parent) {
          std::string text = prefix + r[1];
          FWarengruppen->push_back(text + "\t" + r[0]);
          walk(r[0], text + " - ", depth + 1);
        }
    };
    // A root has a null parent, which Rows has turned into an empty text.
    walk("", "", 0);
  }
  TChoiceList l;
  // The entry for all groups carries an empty value, unlike the -1 used for address types.
  if (withAll) l.push_back(Msg(TMsg::Alle) + "\t");
  l.insert(l.end(), FWarengruppen->begin(), FWarengruppen->end());
  return l;
}

// Looks only at the cache: the key is empty until Warengruppen has been called. The first entry is
// the root that comes first by name.
TUID TDMLookups::GetFirstWarengruppeID() const {
  if (!FWarengruppen || FWarengruppen->empty()) return {};
  return TUID(ChoiceValue(FWarengruppen->front()));
}

// Only numbers found in the table are cached, so an unknown name is looked up again each time.
int TDMLookups::GetFormularID(const std::string& name) {
  if (auto it = FFormularIDs.find(name); it != FFormularIDs.end()) return it->second;
  try {
    if (!dm_.IBDatabase1.Connected()) return 1;
    auto& t = dm_.IBTransaction1;
    TDMMain::StartTransaction(&t);
    int result = 1;
    try {
      db::TStatement s(&t, "select REP_FORM_ID from T_REP_FORM where REP_FORM_NAME=:REP_FORM_NAME");
      s.Param("REP_FORM_NAME").SetString(name);
      if (s.Open() && !s.Field(0).IsNull()) {
        result = s.Field(0).AsInt32();
        FFormularIDs[name] = result;
      }
    } catch (...) {
      // Ends the transaction after a failed query; the outer catch covers failures of starting or
      // ending it.
      TDMMain::EndTransaction(&t, true);
      return 1;
    }
    TDMMain::EndTransaction(&t, true);
    return result;
  } catch (...) {
    return 1;
  }
}

TChoiceList TDMLookups::Lieferanten() {
  TChoiceList l;
  // A transaction of its own leaves IBTransaction1 and any work on it untouched.
  db::TTransaction t(&dm_.IBDatabase1, {db::TIsolation::ReadCommitted, false});
  t.Start();
  db::TStatement s(&t,
                   "select ID, ADRESSNUMMER, MATCHCODE from T_ADR where ADR_TYP = 1 and PROJ_ID is null and VORGANG_ID "
                   "is null order by ADRESSNUMMER");
  s.Execute();
  auto text = [&](int i) { return s.Field(i).IsNull() ? std::string() : blanks::TrimRight(s.Field(i).AsString()); };
  while (s.Fetch()) l.push_back(text(1) + " " + text(2) + "\t" + text(0));
  s.Close();
  t.Rollback();
  return l;
}

// Any kind other than 1 selects the delivery address.
std::string TDMLookups::AnschriftText(const std::string& adrID, int kind) {
  db::TTransaction t(&dm_.IBDatabase1, {db::TIsolation::ReadCommitted, false});
  t.Start();
  db::TStatement s(&t, std::string("select first 1 an.NAME1, an.NAME2, an.STRASSE, o.PLZ, o.ORT from "
                                   "T_ADR_ANSCHRIFTEN an left outer join T_ADR_ORT o on o.ID = an.LAND_PLZ_ORT where "
                                   "an.ADR_ID=:ID and ") +
                           (kind == 1 ? "an.RE_ANSCHRIFT = 'J'" : "an.LI_ANSCHRIFT = 'J'"));
  s.Param("ID").SetString(adrID);
  std::string text;
  if (s.Open()) {
    auto f = [&](int i) { return s.Field(i).IsNull() ? std::string() : blanks::TrimRight(s.Field(i).AsString()); };
    // An empty second name drops its line, but an empty street leaves a blank one. Because of the
    // outer join, an address without a town row still gives its names and street.
    text = f(0) + (f(1).empty() ? std::string() : "\n" + f(1)) + "\n" + f(2) + "\n" + f(3) + " " + f(4);
  }
  s.Close();
  t.Rollback();
  return text;
}

namespace {
// With selectFirst the box starts on row 0, which is the entry for all types when the list was
// built with withAll.
void Fill(TChoiceModel* box, const TChoiceList& entries, TChoiceStyle style, bool selectFirst) {
  box->SetStyle(style);
  box->SetEntries(entries);
  if (selectFirst) box->SetCurrentRow(0);
}
}  // namespace

void TDMLookups::FillAnredeCombo(TChoiceModel* box) {
  if (box) box->SetEntries(Anreden());
}
void TDMLookups::FillTitelCombo(TChoiceModel* box) {
  if (box) box->SetEntries(Titel());
}
void TDMLookups::FillAdrTypCombo(TChoiceModel* box, bool withAll) {
  if (box) Fill(box, AdrTypen(withAll), TChoiceStyle::MappedList, true);
}
void TDMLookups::FillAdrTypComboFiltered(TChoiceModel* box, bool withAll, unsigned typeSet) {
  if (box) Fill(box, AdrTypenFiltered(withAll, typeSet), TChoiceStyle::MappedList, true);
}
// Tests the box for null on behalf of the three fills below, which pass it on unchecked.
void TDMLookups::FillComboFromSQL(TChoiceModel* box, const std::string& select) {
  if (box) Fill(box, FromSQL(select), TChoiceStyle::DropDown, false);
}
void TDMLookups::FillLandCombo(TChoiceModel* box) {
  FillComboFromSQL(box, "select distinct LAND from T_ADR_ORT order by LAND");
}
void TDMLookups::FillProjektMatchcodeCombo(TChoiceModel* box) {
  FillComboFromSQL(box, "select distinct MATCHCODE from T_PROJ order by MATCHCODE");
}
void TDMLookups::FillVorgangMatchcodeCombo(TChoiceModel* box) {
  FillComboFromSQL(box, "select distinct MATCHCODE from T_VORGANG order by MATCHCODE");
}
void TDMLookups::FillWaehrungCombo(TChoiceModel* box) {
  if (box) Fill(box, Waehrungen(), TChoiceStyle::MappedList, false);
}
void TDMLookups::FillWaehrungKuerzelCombo(TChoiceModel* box) {
  // Tested here as well because the box is used directly after the fill.
  if (!box) return;
  FillComboFromSQL(box, "select KUERZEL from T_ADR_WAEHRUNG where ADR_ID is null order by KUERZEL");
  // Must follow the fill, which sets the DropDown style.
  box->SetStyle(TChoiceStyle::DropDownList);
}
// With a null box defaultRate is not touched either.
void TDMLookups::FillMwStCombo(TChoiceModel* box, double& defaultRate) {
  if (box) box->SetEntries(MwSt(defaultRate));
}
void TDMLookups::FillVorgangsartenCombo(TChoiceModel* box) {
  if (box) Fill(box, Vorgangsarten(), TChoiceStyle::MappedList, false);
}
void TDMLookups::FillVorgangsartenComboFiltered(TChoiceModel* box, bool onlyCreditNotes) {
  if (box) Fill(box, VorgangsartenFiltered(onlyCreditNotes), TChoiceStyle::MappedList, false);
}
void TDMLookups::FillWarengruppenCombo(TChoiceModel* box, bool withAll) {
  if (box) Fill(box, Warengruppen(withAll), TChoiceStyle::MappedList, false);
}

}  // namespace kelmoria

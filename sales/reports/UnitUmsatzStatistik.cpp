/*
 * Builds the SQL for the revenue statistics and does the arithmetic and upkeep around it. The
 * statement builders check the period first, then append conditions to a text that already has a
 * where clause, adding each user value as a named parameter in the same step. Document totals come
 * from a stored procedure with the sign set by document kind, and they are the basis for
 * commissions and for the sums collected per document. Article and group figures come either from
 * day sums or from booked lines through one shared column list. The remaining functions fold day
 * sums, refresh index figures and fill the filter's choices.
 */
#include "UnitUmsatzStatistik.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <set>
#include <stdexcept>

#include "Translation.h"
#include "UnitDMReportAdressen.h"
#include "UnitReportCaptions.h"

namespace kelmoria {

namespace {

using masterdata::ForEachRow;
using masterdata::TrimRight;

TDateTime Tag(int y, int m, int d) { return TDateTime(y, m, d); }
TDateTime TagesEnde(int y, int m, int d) { return TDateTime(y, m, d, 23, 59, 59, 999); }

// The calendar type handles leap years: February 2024 gives 29, February 2023 gives 28.
int LetzterTag(int y, int m) {
  using namespace std::chrono;
  return static_cast<int>(unsigned(year_month_day_last(year(y), month_day_last(month(unsigned(m)))).day()));
}

// The booking date compared by dates only, both ends included.
void Periode(std::string& sql, masterdata::TParams& params, const TStatistikZeitraum& z, const char* spalte) {
  // Without a start date the statement stays unlimited. The text added begins with "and", so the
  // caller's SQL must already contain a where clause and must not yet have its group by or order
  // by.
  if (!z.Aktiv()) return;
  sql += std::string(" and ") + spalte + " between :VON and :BIS";
  params.emplace_back("VON", TDateTime::FromSysDays(z.Von->ToSysDays()));
  // A period without an end date covers the single day it starts on.
  params.emplace_back("BIS", TDateTime::FromSysDays((z.Bis ? *z.Bis : *z.Von).ToSysDays()));
}

// The product of two 64-bit raw currency values can need more than 64 bits; Provision computes in
// this type so that nothing overflows before the division.
__extension__ typedef __int128 TInt128;

// Invoices count, credit notes count against them.
const char* const kVorzeichen = "(case when v.VORGANGSART = -5 then 1 else -1 end)";

// The booked lines: journal row, document, line and article copy.
const char* const kBuchungen =
    " from T_RE_JOURNAL r join T_VORGANG v on v.ID = r.VORGANG_ID join T_VORGANGSZEILEN vz on vz.VORGANG_ID = "
    "r.VORGANG_ID join T_ART a on a.VORGANGZEILE_ID = vz.ID where v.VORGANGSART in (-5, -6)";

// Quantity and the four amounts: sums over the booked lines, or over the
// day sums (null, as over the lines, when no line had a value).
std::string Summen(TUmsatzQuelle q) {
  // the amounts under their report captions
  const auto& captions = ReportFieldCaptions();
  // Captions are addressed by position, so a change in the order of the caption list would rename
  // these columns; at() throws when the position doesn't exist.
  auto alias = [&](int at) { return "\"" + captions.at(static_cast<std::size_t>(at)) + "\""; };
  // Both branches must yield quantity, purchase, net, gross and profit in this order, because
  // WarengruppenSummen reads them by position and not by name.
  if (q == TUmsatzQuelle::Buchungen) {
    const std::string s = kVorzeichen;
    return "sum(" + s + " * vz.MENGE) as MENGE, sum(" + s + " * a.PREIS_EK1 * vz.MENGE) as " + alias(185) +
           ", sum(" + s + " * a.PREIS_VK * vz.MENGE) as " + alias(186) + ", sum(" + s +
           " * a.PREIS_BRUTTO * vz.MENGE) as " + alias(187) + ", sum(" + s + " * a.PREIS_ERLOES * vz.MENGE) as " +
           alias(188);
  }
  // The N_ column counts the lines that had a value. When those counts add up to 0 the case has no
  // else and gives null, where a plain sum would show 0.
  auto summe = [](const char* wert, const std::string& name) {
    return std::string("case when sum(N_") + wert + ") > 0 then sum(" + wert + ") end as " + name;
  };
  return summe("MENGE", "MENGE") + ", " + summe("EK", alias(185)) + ", " + summe("VK", alias(186)) + ", " +
         summe("BRUTTO", alias(187)) + ", " + summe("ERLOES", alias(188));
}

// A day-sum row of no line (all its lines left) adds nothing.
const char* const kTagessummen = " from T_UMSATZ_TAG a where a.ZEILEN <> 0";

}  // namespace

TStatistikZeitraum ZeitraumFuer(TZeitraumArt art, TDateTime now) {
  int y, m, d;
  now.DecodeDate(y, m, d);
  // The previous month crosses the year in January: for 2024-01 this is 12/2023, for 2024-03 it is
  // 2/2024.
  const int vy = m == 1 ? y - 1 : y, vm = m == 1 ? 12 : m - 1;
  switch (art) {
    case TZeitraumArt::Unbegrenzt: return {};
    // The end keeps the time of day from now, while the calendar periods end at 23:59:59.999;
    // Periode drops the time in both cases.
    case TZeitraumArt::Manuell: return {Tag(y, 1, 1), now};
    case TZeitraumArt::LetztesJahr: return {Tag(y - 1, 1, 1), TagesEnde(y - 1, 12, 31)};
    case TZeitraumArt::AktuellesJahr: return {Tag(y, 1, 1), TagesEnde(y, 12, 31)};
    case TZeitraumArt::LetzterMonat: return {Tag(vy, vm, 1), TagesEnde(vy, vm, LetzterTag(vy, vm))};
    case TZeitraumArt::AktuellerMonat: return {Tag(y, m, 1), TagesEnde(y, m, LetzterTag(y, m))};
  }
  return {};
}

std::string ZeitraumText(TZeitraumArt art, const TStatistikZeitraum& z) {
  // The kind decides before the dates do, so Unbegrenzt reads as unlimited even if a start date is
  // still set.
  if (art == TZeitraumArt::Unbegrenzt || !z.Aktiv()) return _("unbegrenzt");
  return _("vom ") + z.Von->FormatDate() + _(" bis ") + (z.Bis ? *z.Bis : *z.Von).FormatDate();
}

void PruefeZeitraum(const TStatistikZeitraum& z) {
  // Days are compared, not moments: from 18:00 to 08:00 on the same day is a valid one-day period.
  // An open end or a missing start passes as well.
  if (z.Aktiv() && z.Bis && z.Bis->ToSysDays() < z.Von->ToSysDays())
    throw std::runtime_error(_("Der Zeitraum umfasst keinen Tag: das Bis-Datum liegt vor dem Von-Datum."));
}

TStatistikAbfrage AdressUmsatzAbfrage(const std::string& adressnummer, const TStatistikZeitraum& z) {
  PruefeZeitraum(z);
  TStatistikAbfrage a;
  // The statement lists journal rows and sums nothing. The condition on j.ID gives the optional
  // conditions below a where clause to attach to, whichever of them are present.
  a.Sql =
      "select j.RE_DATUM, j.VORGANG_ID, v.KUNDEN_ID, v.VORGANGSART from T_RE_JOURNAL j "
      "join T_VORGANG v on j.VORGANG_ID = v.ID join T_ADR a on v.KUNDEN_ID = a.ID where j.ID is not null";
  if (!adressnummer.empty()) {
    a.Sql += " and a.ADRESSNUMMER = :ADRESSNUMMER";
    a.Params.emplace_back("ADRESSNUMMER", adressnummer);
  }
  Periode(a.Sql, a.Params, z, "j.RE_DATUM");
  a.Sql += " order by j.RE_DATUM";
  return a;
}

TStatistikAbfrage ProjektUmsatzAbfrage(const std::string& projektnummer, const TStatistikZeitraum& z) {
  PruefeZeitraum(z);
  TStatistikAbfrage a;
  // The inner join to T_PROJ drops documents without a project. Sorting by project number keeps a
  // project's rows together for grouping.
  a.Sql =
      "select p.ID, r.VORGANG_ID, r.RE_DATUM, v.VORGANGSART from T_RE_JOURNAL r join T_VORGANG v on "
      "r.VORGANG_ID = v.ID join T_PROJ p on p.ID = v.PROJ_ID where r.ID is not null";
  Periode(a.Sql, a.Params, z, "r.RE_DATUM");
  if (!projektnummer.empty()) {
    a.Sql += " and p.PROJ_IDENT = :PROJEKTNUMMER";
    a.Params.emplace_back("PROJEKTNUMMER", projektnummer);
  }
  a.Sql += " order by p.PROJ_IDENT, v.VORGANGSNUMMER";
  return a;
}

TStatistikAbfrage ArtikelUmsatzAbfrage(const std::string& artikelnummer, const TStatistikZeitraum& z,
                                       TUmsatzQuelle quelle) {
  PruefeZeitraum(z);
  const bool tage = quelle == TUmsatzQuelle::Tagessummen;
  TStatistikAbfrage a;
  // Both sources name their table "a" and offer the same article columns there, so the select
  // list, the article condition and the grouping work for either; the date column differs.
  a.Sql = "select a.ARTIKELNUMMER_E, a.MATCHCODE, " + Summen(quelle) + (tage ? kTagessummen : kBuchungen);
  if (!artikelnummer.empty()) {
    a.Sql += " and a.ARTIKELNUMMER_E = :ARTIKELNUMMER";
    a.Params.emplace_back("ARTIKELNUMMER", artikelnummer);
  }
  Periode(a.Sql, a.Params, z, tage ? "a.RE_DATUM" : "r.RE_DATUM");
  a.Sql += " group by a.ARTIKELNUMMER_E, a.MATCHCODE";
  // Day rows can cancel each other: line counts of 2 and -2 add up to 0, and the article then has
  // to vanish, just as it has no row when the booked lines are read.
  if (tage) a.Sql += " having sum(a.ZEILEN) > 0";
  a.Sql += " order by a.ARTIKELNUMMER_E, a.MATCHCODE";
  return a;
}

TStatistikAbfrage WarengruppenAbfrage(const std::string& warengruppeID, bool untergruppen) {
  TStatistikAbfrage a;
  if (warengruppeID.empty()) {
    a.Sql = "select ID, NAME from T_ART_WARENGRUPPE order by NAME";
  } else if (!untergruppen) {
    a.Sql = "select ID, NAME from T_ART_WARENGRUPPE where ID = :GRUPPE";
    a.Params.emplace_back("GRUPPE", warengruppeID);
  } else {
    // The recursion starts at the chosen group and adds the children level by level. "union all"
    // doesn't remove repeats, so the PARENT links have to form a tree; a cycle would be followed
    // again and again.
    a.Sql =
        "with recursive g (ID, NAME) as (select ID, NAME from T_ART_WARENGRUPPE where ID = :GRUPPE "
        "union all select w.ID, w.NAME from T_ART_WARENGRUPPE w join g on w.PARENT = g.ID) "
        "select ID, NAME from g order by NAME";
    a.Params.emplace_back("GRUPPE", warengruppeID);
  }
  return a;
}

TStatistikAbfrage VertreterUmsatzAbfrage(const std::string& mitarbeiterID, const TStatistikZeitraum& z) {
  // Unlike the address, project and article filters, an empty key here doesn't mean everybody; it
  // is rejected before any SQL is built.
  if (mitarbeiterID.empty()) throw std::runtime_error(_("Es wurde kein Vertreter ausgewählt!"));
  PruefeZeitraum(z);
  TStatistikAbfrage a;
  // T_ADR_KONTAKT is joined through its VORGANG_ID, so the rows are contacts attached to booked
  // documents, one per contact and journal row.
  a.Sql =
      "select j.RE_DATUM, " +
      CaptionColumns({{"a.ANREDE", 25}, {"a.TITEL", 26}, {"a.NAME1", 27}, {"a.NAME2", 28},
                      {"a.VORNAME as \"Vorname\"", -1}, {"a.TELEFON", 29}, {"a.MOBILFUNK", 30}, {"a.E_MAIL", 31},
                      {"a.BEMERKUNG", 32}, {"a.MITARBEITER_ID", -1}, {"a.VORGANG_ID", -1}, {"v.VORGANGSART", -1}}) +
      " from T_ADR_KONTAKT a join T_RE_JOURNAL j on j.VORGANG_ID = a.VORGANG_ID join T_VORGANG v on "
      "v.ID = j.VORGANG_ID where j.ID is not null and a.MITARBEITER_ID = :MITARBEITER";
  a.Params.emplace_back("MITARBEITER", mitarbeiterID);
  Periode(a.Sql, a.Params, z, "j.RE_DATUM");
  a.Sql += " order by a.NAME1, a.VORNAME, j.RE_DATUM";
  return a;
}

TGesamtwerte& TGesamtwerte::operator+=(const TGesamtwerte& o) {
  Netto += o.Netto, Brutto += o.Brutto, Steuer += o.Steuer, Erloes += o.Erloes;
  return *this;
}

TGesamtwerte VorgangGesamtwerte(db::TTransaction* t, const std::string& vorgangID, int vorgangsart) {
  TGesamtwerte w;
  db::TStatement s(t);
  ForEachRow(s,
             "select GESAMTPREIS_NETTO, GESAMTPREIS_BRUTTO, GESAMTPREIS_STEUER, GESAMTPREIS_ERLOES from "
             "P_SELECT_GESAMTWERTE(:ID)",
             {{"ID", vorgangID}}, [&](db::TStatement& r) {
               w = {r.Field(0).AsCurrency(), r.Field(1).AsCurrency(), r.Field(2).AsCurrency(), r.Field(3).AsCurrency()};
             });
  // Anything but -5 is turned round, so a credit note with 100.00 net enters later sums as
  // -100.00.
  if (vorgangsart != -5) w = {-w.Netto, -w.Brutto, -w.Steuer, -w.Erloes};
  return w;
}

void TUmsatzSummen::AddSumme(const std::string& gruppe, const std::string& vorgangID, const TGesamtwerte& w) {
  // try_emplace keeps the first totals for a pair and ignores later ones, which makes repeated
  // visits harmless. The group is part of the key, so a document listed under two groups counts
  // twice in Summe.
  eintraege_.try_emplace({gruppe, vorgangID}, w);
}

TGesamtwerte TUmsatzSummen::Summe() const {
  TGesamtwerte s;
  for (const auto& [k, w] : eintraege_) s += w;
  return s;
}

Currency Provision(const std::string& art, Currency prozent, const TGesamtwerte& basis) {
  const std::string a = TrimRight(art);
  // The type is compared without trailing blanks. A negative basis from a credit note gives a
  // negative commission.
  const Currency b = a == "U" ? basis.Netto : a == "R" ? basis.Erloes : Currency();
  // rate x base / 100 exactly, then half-even to 1/10000
  const TInt128 x = static_cast<TInt128>(prozent.Raw()) * b.Raw();
  // Both raw values carry the scale, so the product carries it twice; dividing by 100 and one
  // scale leaves a raw currency value. 2.5 % of 100.10 is 25000 * 1001000 / 1000000 = 25025, that
  // is 2.5025.
  const TInt128 den = static_cast<TInt128>(100) * Currency::Scale;
  TInt128 q = x / den, r = x % den;
  // Division truncates toward zero and the remainder takes the sign of x, so its size is what gets
  // compared with half the divisor.
  if (r < 0) r = -r;
  // A tie goes to the even neighbour: 0.5 % of 0.03 gives q = 1 with exactly half left and becomes
  // 2, while 0.5 % of 0.01 stays at 0. The step follows the sign of x, so negative amounts round
  // as mirror images of positive ones.
  if (2 * r > den || (2 * r == den && q % 2 != 0)) q += x < 0 ? -1 : 1;
  return Currency::FromRaw(static_cast<std::int64_t>(q));
}

std::string ProvisionArtText(const std::string& art) {
  const std::string a = TrimRight(art);
  if (a == "U") return _("nach Umsatz");
  if (a == "R") return _("nach Roherlös");
  return _("keine Provision");
}

void TProvisionen::AddProvision(const std::string& vorgangID, Currency provision) {
  eintraege_.try_emplace(vorgangID, provision);
}

Currency TProvisionen::Summe() const {
  Currency s;
  for (const auto& [k, p] : eintraege_) s += p;
  return s;
}

std::vector<TProvisionZeile> ProvisionsZeilen(db::TTransaction* t, const std::string& vorgangID,
                                              const TGesamtwerte& basis) {
  std::vector<TProvisionZeile> out;
  db::TStatement s(t);
  ForEachRow(s,
             "select p.PROV_ART, p.PROV_PROZ from T_ADR_KONTAKT a join T_ADR_PROVISION p on p.KONTAKT_ID = a.ID "
             "where a.VORGANG_ID = :ID order by a.ID, p.ID",
             {{"ID", vorgangID}}, [&](db::TStatement& r) {
               // The art is trimmed before it is stored, so callers can compare it directly. Each
               // row is worked out and rounded by itself on the same basis.
               TProvisionZeile z{TrimRight(r.Field(0).AsString()), r.Field(1).AsCurrency(), {}};
               z.Provision = Provision(z.Art, z.Prozent, basis);
               out.push_back(z);
             });
  return out;
}

TWarengruppeSumme& TWarengruppeSumme::operator+=(const TWarengruppeSumme& o) {
  Menge += o.Menge, EK += o.EK, VKNetto += o.VKNetto, VKBrutto += o.VKBrutto, Erloes += o.Erloes;
  return *this;
}

std::map<std::string, TWarengruppeSumme> WarengruppenSummen(db::TTransaction* t, const std::vector<std::string>& gruppen,
                                                            const TStatistikZeitraum& z, TUmsatzQuelle quelle) {
  PruefeZeitraum(z);
  // one pass for every group at once
  const bool tage = quelle == TUmsatzQuelle::Tagessummen;
  std::string sql = "select a.WARENGRUPPE, " + Summen(quelle) + (tage ? kTagessummen : kBuchungen);
  masterdata::TParams params;
  Periode(sql, params, z, tage ? "a.RE_DATUM" : "r.RE_DATUM");
  sql += " group by a.WARENGRUPPE";
  if (tage) sql += " having sum(a.ZEILEN) > 0";
  std::map<std::string, TWarengruppeSumme> out;
  // Seeding the map gives groups without bookings a zero entry. It also acts as the filter below,
  // since rows of groups that weren't asked for find no entry. The keys must come without trailing
  // blanks, because the row's key is trimmed before the lookup.
  for (const auto& g : gruppen) out[g] = {};
  db::TStatement st(t);
  ForEachRow(st, sql, params, [&](db::TStatement& r) {
    auto it = out.find(TrimRight(r.Field(0).AsString()));
    if (it == out.end()) return;
    it->second = {r.Field(1).AsInt32(), r.Field(2).AsCurrency(), r.Field(3).AsCurrency(), r.Field(4).AsCurrency(),
                  r.Field(5).AsCurrency()};
  });
  return out;
}

bool VerdichteUmsatzTage(db::TAttachment& a) {
  try {
    // the procedure's sums and deletions must see the same rows
    db::TTransaction t(&a, {db::TIsolation::Concurrency, false, 0, false});
    // Start, procedure and commit all lie inside the try, so a failure in any of them is reported
    // as false and doesn't reach the caller.
    t.Start();
    a.ExecuteImmediate("execute procedure P_UMSATZ_TAG_VERDICHTEN", &t);
    t.Commit();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

namespace {

const char* const kStatistikTabellen = "('T_RE_JOURNAL', 'T_VORGANG', 'T_VORGANGSZEILEN', 'T_ART')";

}  // namespace

bool IndexStatistikVeraltet(db::TTransaction* t) {
  double selektivitaet = 0;
  std::int64_t jetzt = 0;
  db::TStatement s(t);
  // a key's figure is 1 / distinct keys, that is 1 / rows
  ForEachRow(s, "select RDB$STATISTICS from RDB$INDICES where RDB$INDEX_NAME = 'PK_T_RE_JOURNAL'", {},
             [&](db::TStatement& r) { selektivitaet = r.Field(0).AsDouble(); });
  ForEachRow(s, "select count(*) from T_RE_JOURNAL", {}, [&](db::TStatement& r) { jetzt = r.Field(0).AsInt64(); });
  // A figure of 0.001 stands for 1000 rows. A figure of 0, or no such index, counts as 0 rows and
  // avoids the division.
  const std::int64_t damals = selektivitaet > 0 ? std::llround(1 / selektivitaet) : 0;
  // With 1000 rows then, 2001 are needed now. With 10 then, 50 would be more than double but the
  // second condition asks for 110, which keeps small journals from triggering a recomputation over
  // and over.
  return jetzt > 2 * damals && jetzt >= damals + 100;
}

void AktualisiereIndexStatistik(db::TAttachment& eigentuemer) {
  db::TTransaction t(&eigentuemer);
  t.Start();
  // The names are collected first and the reading statement goes out of scope before the indexes
  // are altered. They are joined into the command as text, since an index name can't be a
  // parameter.
  std::vector<std::string> indizes;
  {
    db::TStatement s(&t);
    ForEachRow(s,
               std::string("select trim(RDB$INDEX_NAME) from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                           "and RDB$RELATION_NAME in ") +
                   kStatistikTabellen + " order by RDB$INDEX_NAME",
               {}, [&](db::TStatement& r) { indizes.push_back(r.Field(0).AsString()); });
  }
  for (const auto& i : indizes) eigentuemer.ExecuteImmediate("SET STATISTICS INDEX " + i, &t);
  t.Commit();
}

bool PflegeIndexStatistik(db::TAttachment& benutzer, const TDatabaseLogin& admin) {
  // Shared by all calls in the process and guarded by the mutex. The lock is held for the set
  // alone, not during database work, so a slow recomputation doesn't block other callers; two of
  // them may therefore recompute at the same time.
  static std::mutex m;
  static std::set<std::string> fehlgeschlagen;
  const std::string datenbank = benutzer.Params().Database;
  {
    std::lock_guard lock(m);
    if (fehlgeschlagen.count(datenbank)) return false;
  }
  try {
    {
      db::TTransaction t(&benutzer, {db::TIsolation::ReadCommitted, false, 0, true});
      t.Start();
      // False covers "nothing to do" as well as "failed", so a caller can't tell them apart. The
      // administrative connection is opened only past this point.
      if (!IndexStatistikVeraltet(&t)) return false;
      t.Commit();
    }
    // The copy keeps the user's connection settings and changes the login alone, so the second
    // connection reaches the same database.
    db::TConnectParams p = benutzer.Params();
    p.User = admin.User;
    p.Password = admin.Password;
    db::TAttachment eigentuemer;
    eigentuemer.Connect(p);
    AktualisiereIndexStatistik(eigentuemer);
    return true;
  } catch (const std::exception&) {
    // the figures only steer the plans: the statistic runs with the old ones
    std::lock_guard lock(m);
    fehlgeschlagen.insert(datenbank);
    return false;
  }
}

namespace {
// Expects a statement with an :ID parameter and takes the first column of the first row; without a
// row the result is an empty string.
std::string ErsterWert(db::TTransaction& t, const char* sql, const std::string& id) {
  db::TStatement s(&t);
  return masterdata::Open(s, sql, {{"ID", id}}) ? masterdata::TrimRight(s.Field(0).AsString()) : std::string();
}
}  // namespace

std::string StatistikAdressnummer(db::TTransaction& t, const std::string& adrID) {
  return ErsterWert(t, "select ADRESSNUMMER from T_ADR where ID = :ID", adrID);
}

std::string StatistikArtikelnummer(db::TTransaction& t, const std::string& artID) {
  return ErsterWert(t, "select ARTIKELNUMMER_E from T_ART where ID = :ID", artID);
}

std::vector<TStatistikWarengruppe> StatistikWarengruppen(db::TTransaction& t) {
  std::vector<TStatistikWarengruppe> gruppen;
  db::TStatement s(&t);
  masterdata::ForEachRow(s, "select ID, NAME, PARENT, READONLY from T_ART_WARENGRUPPE order by NAME", {},
                         [&](db::TStatement& r) {
                           gruppen.push_back({masterdata::TrimRight(r.Field(0).AsString()), r.Field(1).AsString(),
                                              masterdata::TrimRight(r.Field(2).AsString())});
                         });
  return gruppen;
}

std::vector<TStatistikVertreter> StatistikVertreter(db::TTransaction& t) {
  std::vector<TStatistikVertreter> vertreter;
  db::TStatement s(&t);
  // The null conditions on project and document leave out contacts and addresses that belong to
  // one of those. There is no distinct, so an employee with two matching contacts appears twice.
  masterdata::ForEachRow(
      s,
      "select k.ID, k.ANSCHRIFT_ID, k.MITARBEITER_ID, k.NAME1, k.NAME2, k.VORNAME from T_ADR_KONTAKT k "
      "join T_ADR_ANSCHRIFTEN an on k.ANSCHRIFT_ID = an.ID join T_ADR a on an.ADR_ID = a.ID "
      "where a.ADR_TYP = 0 and k.MITARBEITER_ID is not null and k.PROJ_ID is null and k.VORGANG_ID is null "
      "and a.PROJ_ID is null and a.VORGANG_ID is null order by k.NAME1, k.VORNAME",
      {}, [&](db::TStatement& r) {
        vertreter.push_back({masterdata::TrimRight(r.Field(2).AsString()), r.Field(3).AsString(),
                             r.Field(4).AsString(), r.Field(5).AsString()});
      });
  return vertreter;
}

std::vector<std::pair<std::string, std::string>> StatistikProjekte(db::TTransaction& t) {
  std::vector<std::pair<std::string, std::string>> projekte;
  db::TStatement s(&t);
  // "is distinct from" also keeps projects whose ARCHIV is null; with "<>" the comparison would be
  // unknown and they would be missing from the list.
  masterdata::ForEachRow(s, "select PROJ_IDENT, MATCHCODE from T_PROJ where ARCHIV is distinct from 'J' order by PROJ_IDENT",
                         {}, [&](db::TStatement& r) {
                           projekte.emplace_back(masterdata::TrimRight(r.Field(0).AsString()), r.Field(1).AsString());
                         });
  return projekte;
}

}  // namespace kelmoria

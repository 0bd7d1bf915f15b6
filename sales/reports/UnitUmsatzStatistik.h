#pragma once
// Revenue statistics over the booked invoices and credit notes (the
// documents of the invoice journal): the period of the statistics window,
// the main statements of the five statistics, and the sums the report
// dialogs collect while the report engine walks the rows.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Database.h"
#include "DelphiTypes.h"
#include "UnitDMMain.h"
#include "UnitMasterdataDB.h"

namespace kelmoria {

// The period entries of the window, in the drop-down's order.
enum class TZeitraumArt { Unbegrenzt, Manuell, LetztesJahr, AktuellesJahr, LetzterMonat, AktuellerMonat };

struct TStatistikZeitraum {
  std::optional<TDateTime> Von, Bis;  // none: no period
  bool Aktiv() const { return Von.has_value(); }
};

// The period of an entry for the moment now; Manuell gives the pickers'
// start values (1 January of the current year to now).
TStatistikZeitraum ZeitraumFuer(TZeitraumArt art, TDateTime now);
// "unbegrenzt", or "vom <von> bis <bis>" with both dates as dd.mm.yyyy.
std::string ZeitraumText(TZeitraumArt art, const TStatistikZeitraum& z);
// A to-date before the from-date leaves nothing to count: German error.
void PruefeZeitraum(const TStatistikZeitraum& z);

// One statistic's main statement; every user value is a parameter.
struct TStatistikAbfrage {
  std::string Sql;
  masterdata::TParams Params;
};

// Owner numbers of the statistics' reports in the report store.
inline constexpr int kFormularAdressUmsatz = 900000;
inline constexpr int kFormularArtikelUmsatz = 900100;
inline constexpr int kFormularProjektUmsatz = 900200;
inline constexpr int kFormularWarengruppeUmsatz = 900300;
inline constexpr int kFormularVertreterUmsatz = 900400;

// Where the article and article-group statistics add up: the day sums the
// triggers keep (T_UMSATZ_TAG), or the booked lines themselves. Both give
// the same rows and sums; the day sums read a row per day and article.
enum class TUmsatzQuelle { Tagessummen, Buchungen };

// Empty number: every address / project / article.
TStatistikAbfrage AdressUmsatzAbfrage(const std::string& adressnummer, const TStatistikZeitraum& z);
TStatistikAbfrage ProjektUmsatzAbfrage(const std::string& projektnummer, const TStatistikZeitraum& z);
// One row per article number and matchcode; quantity and amounts are
// invoices minus credit notes booked in the period.
TStatistikAbfrage ArtikelUmsatzAbfrage(const std::string& artikelnummer, const TStatistikZeitraum& z,
                                       TUmsatzQuelle quelle = TUmsatzQuelle::Tagessummen);
// The article groups to sum over: all (no group), the group alone, or the
// group with every group below it.
TStatistikAbfrage WarengruppenAbfrage(const std::string& warengruppeID, bool untergruppen);
// Raises "Es wurde kein Vertreter ausgewählt!" without an employee.
TStatistikAbfrage VertreterUmsatzAbfrage(const std::string& mitarbeiterID, const TStatistikZeitraum& z);

// Net, gross, tax and gross profit of one document or of a sum.
struct TGesamtwerte {
  Currency Netto, Brutto, Steuer, Erloes;
  TGesamtwerte& operator+=(const TGesamtwerte& o);
};

// The totals of a document from its stored figures; negated for every kind
// but invoices (-5), so credit notes reduce the sums.
TGesamtwerte VorgangGesamtwerte(db::TTransaction* t, const std::string& vorgangID, int vorgangsart);

// Document totals collected as the report walks the rows; a document is
// counted once per group however often the report visits it.
class TUmsatzSummen {
 public:
  void AddSumme(const std::string& gruppe, const std::string& vorgangID, const TGesamtwerte& w);
  TGesamtwerte Summe() const;
  void Clear() { eintraege_.clear(); }

 private:
  std::map<std::pair<std::string, std::string>, TGesamtwerte> eintraege_;
};

// Commission of one row: "U" on the net total, "R" on the gross profit,
// anything else 0; rounded to 1/10000.
Currency Provision(const std::string& art, Currency prozent, const TGesamtwerte& basis);
// The text shown for a commission type.
std::string ProvisionArtText(const std::string& art);

// Commissions per document, summed over every commission row of it.
class TProvisionen {
 public:
  void AddProvision(const std::string& vorgangID, Currency provision);
  Currency Summe() const;
  void Clear() { eintraege_.clear(); }

 private:
  std::map<std::string, Currency> eintraege_;
};

struct TProvisionZeile {
  std::string Art;
  Currency Prozent, Provision;
};
// The commission rows of every contact copy attached to the document.
std::vector<TProvisionZeile> ProvisionsZeilen(db::TTransaction* t, const std::string& vorgangID,
                                              const TGesamtwerte& basis);

struct TWarengruppeSumme {
  std::int32_t Menge = 0;
  Currency EK, VKNetto, VKBrutto, Erloes;
  TWarengruppeSumme& operator+=(const TWarengruppeSumme& o);
};

// Sums of the booked article lines per group: invoices minus credit notes,
// quantities too, limited to the period when one is given.
std::map<std::string, TWarengruppeSumme> WarengruppenSummen(db::TTransaction* t, const std::vector<std::string>& gruppen,
                                                            const TStatistikZeitraum& z,
                                                            TUmsatzQuelle quelle = TUmsatzQuelle::Tagessummen);

// Folds the day sums' rows of changes into one row per day and key, in a
// snapshot of its own (the reads stay exact without it, only slower). True
// when it did; a concurrent folding or any failure leaves the rows as they
// are.
bool VerdichteUmsatzTage(db::TAttachment& a);

// Index figures of the tables the statistics join (journal, documents,
// lines, article copies). Firebird plans with the figures of the last
// recomputation, so a tenant that grew much since plans as if it were small
// (up to a scan of every article copy). Stale when the journal holds more
// than twice the rows its key's figures stand for, and at least 100 more.
bool IndexStatistikVeraltet(db::TTransaction* t);
// Recomputes the figures of every index of those tables; needs a login that
// may alter them (the owner's).
void AktualisiereIndexStatistik(db::TAttachment& eigentuemer);
// The step before a statistic: checks on the user's connection and, when
// stale, recomputes through the administrative login. True when it did. A
// failure leaves the old figures (the statistic still runs) and is not tried
// again for this database while the program runs.
bool PflegeIndexStatistik(db::TAttachment& benutzer, const TDatabaseLogin& admin);

// ---- the choices of the statistics window's filter, each read in the given transaction

// The address number of an address, the article number of an article;
// empty when there is none.
std::string StatistikAdressnummer(db::TTransaction& t, const std::string& adrID);
std::string StatistikArtikelnummer(db::TTransaction& t, const std::string& artID);
// Every article group by name: key and parent trimmed, the name as stored.
struct TStatistikWarengruppe {
  std::string ID, Name, Parent;
};
std::vector<TStatistikWarengruppe> StatistikWarengruppen(db::TTransaction& t);
// The representatives: the own company's contacts with an employee record,
// by name. Names as stored, the employee key trimmed.
struct TStatistikVertreter {
  std::string MitarbeiterID, Name1, Name2, Vorname;
};
std::vector<TStatistikVertreter> StatistikVertreter(db::TTransaction& t);
// The projects not archived, by number: number trimmed, match code as stored.
std::vector<std::pair<std::string, std::string>> StatistikProjekte(db::TTransaction& t);

}  // namespace kelmoria

#pragma once
// Copies of master records for projects and documents (stored procedures),
// the project log, the cancellation journal and the search back along the
// document chain (lines made from lines, T_VORGANGSZEILEN.ZEILENFOLGE).

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "Database.h"
#include "DelphiTypes.h"
#include "UnitConfig.h"

namespace kelmoria {

class TDMMain;

// One document as the reports read it.
struct TVorgangBase {
  TUID ID;
  std::string Vorgangsnummer;
  int Vorgangsart = 0;
  std::string Matchcode;
  TDateTime Datum;
  TDateTime Liefertermin;

  // Null (nullopt) while the date is 0.
  std::optional<TDateTime> GetDatumAsVariant() const;
  std::optional<TDateTime> GetLieferterminAsVariant() const;
  // ISO 8601 week of Liefertermin.
  std::optional<int> GetLieferwocheAsVariant() const;
};

// ISO 8601 week number of a date (1 to 53).
int IsoWeekOf(TDateTime date);

// ---- copies; an empty optional key goes to the procedure as null. Without a
// transaction IBTransaction1 is used; an active IBTransaction1 is committed at the end.
TUID CopyArtikel(TDMMain& dm, const std::string& artikelID, const std::string& neuParent,
                 db::TTransaction* transaction = nullptr);
TUID CopyAdresse(TDMMain& dm, const std::string& adresseID, const std::string& projektID,
                 const std::string& vorgangID, db::TTransaction* transaction = nullptr);
TUID CopyKontakt(TDMMain& dm, const std::string& kontaktID, const std::string& projektID,
                 const std::string& vorgangID, db::TTransaction* transaction = nullptr);
TUID CopyText(TDMMain& dm, const std::string& textID, const std::string& vorgangID, const std::string& zeileID,
              db::TTransaction* transaction = nullptr);

// A master article of its own made from artikelID: no source article, short
// text ending in " KOPIE". Empty key (nothing raised) on a failure, for an
// empty key and in the planning-only mode.
TUID CopyArtikelAlsKopie(TDMMain& dm, const std::string& artikelID);
// A master article made from an order-line article, with the article's 3D
// graphic (planner block stream) when grafik is not empty. The outcome is
// shown through the module's UI; nothing happens in the planning-only mode.
void CopyArtikelVZToStamm(TDMMain& dm, const std::string& artikelID, const db::TBytes& grafik);
// Resets the purchasing counters of every article and records it in the
// cancellation journal and the project log, all in one write (pattern B).
void BestellwesenBereinigen(TDMMain& dm);

// ---- project log: 1 Fehler, 2 Insert, 3 Edit, 4 Delete, 5 gewandelt, 6 gedruckt, else Unbekannt
void InsertProjektLog(TDMMain& dm, int aktion, const std::string& projektID, const std::string& vorgangID);
void InsertProjektLogInTransaction(TDMMain& dm, int aktion, const std::string& projektID,
                                   const std::string& vorgangID, db::TTransaction* transaction);

// One journal line in the caller's cancellation transaction. A missing or
// inactive transaction or an empty number shows "Fehler beim Schreiben des
// "Storno-Journals"!" with the reason through the module's UI and writes
// nothing; the caller goes on. A database error reaches the caller.
void InsertStornoJournal(TDMMain& dm, const std::string& nummer, const std::string& matchcode,
                         const std::string& titel, db::TTransaction* transaction);

// ---- document chain: the earlier document of a kind the given one descends from
// Depth first over the documents whose lines this document's lines were made from; null when none.
std::unique_ptr<TVorgangBase> FindVorgaenger(db::TTransaction* transaction, const std::string& vorgangID, int art);
// Read and rolled back on IBTransaction1; an empty TVorgangBase when none.
std::unique_ptr<TVorgangBase> GetVorgaengerAuftrag(TDMMain& dm, const std::string& vorgangID);              // kind -2
std::unique_ptr<TVorgangBase> GetVorgaengerBestellungVomKunden(TDMMain& dm, const std::string& vorgangID);  // kind -3
std::unique_ptr<TVorgangBase> GetVorgaengerLieferschein(TDMMain& dm, const std::string& vorgangID);         // kind -4

}  // namespace kelmoria

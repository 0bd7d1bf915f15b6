#pragma once
// Purchase orders to suppliers: writing them, cancelling them (whole or
// one line) with the counter changes on the stock records, and reversing
// the stock records of a customer order being cancelled.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database.h"
#include "DelphiTypes.h"
#include "UnitConfig.h"
#include "SalesMasterdataSlots.h"
#include "UnitOrderBy.h"

namespace kelmoria {

class TDMMain;
class TDMBL;

// The purchase-order report window is the slot TSalesMasterdataSlots::BLAusgabe;
// without it "Ausgabe" is disabled.

class TDMBL {
 public:
  explicit TDMBL(TDMMain& dm);
  ~TDMBL();  // rolls the own transaction back
  TDMBL(const TDMBL&) = delete;
  TDMBL& operator=(const TDMBL&) = delete;

  // ---- the purchase-order list (IBDataSetBL) and the lines of the current one (IBDataSetBLZeilen)
  struct TBL {
    std::string ID, ADR_ID, BESTELLNUMMER, BESTELLER, ADRESSNUMMER, MATCHCODE;
    TDateTime DATUM;
    std::string ANSCHRIFT;  // calculated
  };
  struct TBLZeile {
    std::string ID, VORGANGZEILE_ID, ARTIKELNUMMER_E, ARTIKELNUMMER_H, KURZTEXT, VORGANGSNUMMER, MATCHCODE,
        KUNDE_ADRESSNUMMER, KUNDE_MATCHCODE;
    int MENGE = 0;
    Currency PREIS_EK, PREIS_LISTE, PROZ_EK;
    std::string KUNDENANSCHRIFT, ARTIKELTEXT, VORGANG;  // calculated
  };
  // All non-empty parts must hold; the supplier matches every copy of its
  // address; the dates only when both are given.
  void SetFilter(const std::string& blID, const std::string& lieferantID, const std::string& nummer, TDateTime von,
                 TDateTime bis, const std::string& projektID);
  // Reopens the list in the current sort; positions on id when given.
  void OpenBL(const std::string& id);
  void CloseBL(bool commit);
  // The lines of the current purchase order (on every move of the list).
  void DSBLDataChange();
  void SetCurrent(int index);
  int Current() const { return current_; }
  TOrderBy& OrderBy() { return *orderBy_; }
  std::vector<TBL> DSBL;
  std::vector<TBLZeile> DSBLZeilen;
  // Rich text of the article texts as plain lines (the rich-text control
  // of the windows); empty: the texts are left out of ARTIKELTEXT.
  std::function<std::string(const std::string& richText)> RichTextToPlain;

  bool A_StornoExecute();
  bool A_EinzelstornoExecute(int zeile);

  // The transaction of the writes without one of their own: the given one, else IBT.
  void SetTransaction(db::TTransaction* transaction, const std::string& reportFormID);
  const std::string& ReportFormID() const { return reportFormID_; }

  // Pre- and post-text: rich text, nullopt writes null.
  TUID InsertBL(db::TTransaction* transaction, const std::string& lieferantID, const std::string& bestellnummer,
                const std::optional<std::string>& vortext, const std::optional<std::string>& nachtext);
  void InsertBLZeile(db::TTransaction* transaction, const std::string& blID, const std::string& vorgangzeileID,
                     Currency preisEK, int menge);

  bool HatBestellungen(db::TTransaction* transaction, const std::string& vorgangID);
  void LagerStornieren(db::TTransaction* transaction, const std::string& vorgangID, bool lagerbestellung);

  // Cancels a whole purchase order after the question; false when the
  // user said No or it was refused. Received quantities are never
  // cancelled: the whole cancellation is refused with a message then.
  bool Stornieren(const std::string& blID, const std::string& bestellnummer);
  bool ZeileStornieren(const std::string& zeileID, const std::string& bestellnummer);

  bool A_AusgabeEnabled() const;
  void A_AusgabeExecute();

  // Reopens the purchase-order list after a cancellation (the list window sets it).
  std::function<void()> OnListeNeuOeffnen;

  db::TTransaction IBT;
  db::TTransaction IBTStorno;

 private:
  bool Storno(const std::string& where, const std::string& id, const std::string& nummer, const std::string& matchcode,
              bool ganzeBestellung);
  db::TTransaction* WriteTransaction(db::TTransaction* given, bool& own);

  db::TTransaction* ListTransaction() { return transaction_ ? transaction_ : &IBT; }

  TDMMain& dm_;
  db::TTransaction* transaction_ = nullptr;
  std::string reportFormID_;
  std::unique_ptr<TOrderBy> orderBy_;
  std::string filter_;
  std::vector<std::pair<std::string, db::TValue>> filterParams_;
  int current_ = -1;
};

}  // namespace kelmoria

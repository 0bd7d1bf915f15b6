#pragma once
// Purchase orders to suppliers: writing them, cancelling them (whole or
// one line) with the counter changes on the stock records, and reversing
// the stock records of a customer order being cancelled.

#include <functional>
#include <optional>
#include <string>

#include "Database.h"
#include "DelphiTypes.h"
#include "UnitConfig.h"

namespace kelmoria {

class TDMMain;
class TDMBL;

// The purchase-order report window of the reports module, shown modally
// for the module's list and report form; set at start. Empty: "Ausgabe"
// is disabled.
using TBLAusgabe = std::function<void(TDMBL& bl, const std::string& reportFormID)>;
void SetBLAusgabe(TBLAusgabe ausgabe);

class TDMBL {
 public:
  explicit TDMBL(TDMMain& dm);
  ~TDMBL();  // rolls the own transaction back
  TDMBL(const TDMBL&) = delete;
  TDMBL& operator=(const TDMBL&) = delete;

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
  bool Storno(const std::string& where, const std::string& id, const std::string& nummer,
              const std::string& matchcode, bool ganzeBestellung);
  db::TTransaction* WriteTransaction(db::TTransaction* given, bool& own);

  TDMMain& dm_;
  db::TTransaction* transaction_ = nullptr;
  std::string reportFormID_;
};

}  // namespace kelmoria

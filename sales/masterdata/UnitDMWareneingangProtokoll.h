#pragma once
// The goods-receipt log: one row per received quantity of an order line,
// filtered by entry, period and project, with the single cancellation.

#include <memory>
#include <string>
#include <vector>

#include "Database.h"
#include "DelphiTypes.h"
#include "UnitOrderBy.h"

namespace kelmoria {

class TDMMain;

class TDMWareneingangProtokoll {
 public:
  explicit TDMWareneingangProtokoll(TDMMain& dm);
  ~TDMWareneingangProtokoll();  // rolls IBT back
  TDMWareneingangProtokoll(const TDMWareneingangProtokoll&) = delete;
  TDMWareneingangProtokoll& operator=(const TDMWareneingangProtokoll&) = delete;

  struct TProtokollZeile {  // IBDataSet1
    std::string ID, VORGANGZEILE_ID, ARTIKELNUMMER_H, KURZTEXT, VORGANGSNUMMER, MATCHCODE;
    int MENGE = 0;
    TDateTime DATUM;
    Currency PREIS_EK;
  };
  // Zero dates: no period. Errors leave the list as it was.
  void SetFilter(const std::string& eintragID, const std::string& projektID, TDateTime bis, TDateTime von);
  void OpenProtokoll(const std::string& positionID);
  void CloseProtokoll(bool commit);
  // Quantity <= 0 writes nothing. With a transaction it writes in it;
  // without, in IBT, committed at once.
  void InsertProtokoll(db::TTransaction* transaction, const std::string& vorgangzeileID, int menge);
  // Takes back the receipt of the current row: the counters of its stock
  // record, and for a stock order also the default store's booking; a
  // stock order the receipt completed is open again.
  void Stornieren();
  void SetCurrent(int index);
  int Current() const { return current_; }
  TOrderBy& OrderBy() { return *orderBy_; }
  std::vector<TProtokollZeile> DS1;

  db::TTransaction IBT;

 private:
  TDMMain& dm_;
  std::unique_ptr<TOrderBy> orderBy_;
  std::string projektID_, filter_;
  std::vector<std::pair<std::string, db::TValue>> params_;
  int current_ = -1;
};

}  // namespace kelmoria

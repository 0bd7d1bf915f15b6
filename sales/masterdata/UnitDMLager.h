#pragma once
// Stock data module: the stock views of one article, transfers between
// master stores and the stock postings of delivery notes, invoices and
// credit notes. A plain module: each window makes its own instance.

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "Database.h"
#include "UnitConfig.h"

namespace kelmoria {

class TDMMain;

// A lock conflict with another workstation: nothing was booked, the
// booking may be tried again.
class ELagerKonflikt : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A quantity typed by the user: an integer within the column's range,
// else an exception with the German message.
int ParseMenge(const std::string& text);
// The template with each "%s" replaced by the next argument.
std::string FillText(std::string templ, std::initializer_list<std::string> args);

class TDMLager {
 public:
  explicit TDMLager(TDMMain& dm);
  ~TDMLager();  // CloseLager with rollback, transfers rolled back
  TDMLager(const TDMLager&) = delete;
  TDMLager& operator=(const TDMLager&) = delete;

  // ---- stock views of one article
  struct TLagerZeile {  // IBDataSetBL: per store, customer records in "Kundenlager"
    std::string LAGER;
    std::int64_t LAGERBESTAND = 0;
  };
  struct TKundenZeile {  // IBDataSetBLKunden
    std::string ADRESSNUMMER, MATCHCODE;
    std::int64_t SZBM = 0, SBEM = 0, SGEM = 0, SZLM = 0, SLAM = 0;
  };
  // With a transaction the views run in it (the module never ends it);
  // without, in IBT, started here.
  void OpenLager(db::TTransaction* transaction, const std::string& artID);
  void RefreshLager(const std::string& artID);
  int GetSummeLAM() const { return summeLAM_; }
  void CloseLager(bool commit);
  bool LagerOffen() const { return viewTransaction_ != nullptr; }
  const std::string& ArtikelID() const { return artID_; }
  std::vector<TLagerZeile> DSBL;
  std::vector<TKundenZeile> DSBLKunden;

  // ---- transfers between master stores
  struct TUmbuchungZeile {
    std::string ID, LAGER_ID, NAME;
    int LAM = 0;
  };
  void OpenLagerumbuchung(const std::string& artID);
  // Moves q from one master-store record to the other in IBTLagerumbuchung;
  // relative in the database, refused when q <= 0 or above the source's
  // stock as it is now. On refusal nothing of the call stays.
  void Umbuchen(const std::string& vonID, const std::string& nachID, int menge);
  void CloseLagerumbuchung(bool commit);
  std::vector<TUmbuchungZeile> DSLagerumbuchung;   // "Ursprungslager"
  std::vector<TUmbuchungZeile> DSLagerumbuchung1;  // "Ziellager"

  // ---- document postings (order = document ID)
  void LieferscheinBuchen(const std::string& vorgangID);
  void RechnungBuchen(const std::string& vorgangID);
  void GutschriftBuchen(const std::string& vorgangID);
  void LieferscheinStornieren(db::TTransaction* transaction, const std::string& vorgangID);
  void RechnungStornieren(db::TTransaction* transaction, const std::string& vorgangID);
  void GutschriftStornieren(db::TTransaction* transaction, const std::string& vorgangID);

  db::TTransaction IBT;
  db::TTransaction IBTLagerumbuchung;
  db::TTransaction IBTLiRe;

 private:
  template <typename F>
  void InOwnTransaction(F&& work);
  void ReadUmbuchungslisten();
  void BookGutschrift(db::TTransaction* t, const std::string& vorgangID, int sign);

  TDMMain& dm_;
  std::string artID_, umbuchArtID_;
  db::TTransaction* viewTransaction_ = nullptr;
  int summeLAM_ = 0;
};

}  // namespace kelmoria

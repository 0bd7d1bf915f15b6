#pragma once
// The data side of the master-article multi-edit: the work list of master
// articles with their selection mark, and the write of the ticked values
// (one UPDATE for all selected rows) and of an added supplier.

#include <map>
#include <string>
#include <vector>

#include "Database.h"
#include "MemTable.h"
#include "UnitConfig.h"

namespace kelmoria {

class TDMMain;

// The columns the dialog may set, in the order of the assignment list.
const std::vector<std::string>& MultiEditSpalten();

// The three price bases in the list's fixed order ("EK_PREIS", ...).
const std::vector<std::string>& MultiEditPreisbasen();

struct TMultiEditWerte {
  // ticked columns and their values; only names of MultiEditSpalten
  std::map<std::string, db::TValue> Spalten;
  // the supplier to add; empty: none
  TUID Lieferant;
};

class TStammArtikelMultiEditDaten {
 public:
  explicit TStammArtikelMultiEditDaten(TDMMain& dm);
  ~TStammArtikelMultiEditDaten();

  // CHECK ("J"/"N"), Artikelnummer, MATCHCODE, ID, PREIS_LISTE, PREIS_EK
  memtable::TMemTable MemData;
  db::TTransaction IBT;  // concurrency, nowait

  // Every master article, all selected.
  void LoadArtikel();
  // The supplier addresses by match code, as choice entries
  // "matchcode (number)\tkey".
  std::vector<std::string> LieferantenEintraege();
  void SetAlle(bool alle);
  // The assignment list's statement for the ticked columns; empty when none
  // is ticked. Raises for a column outside the allowed list.
  static std::string UpdateSQL(const TMultiEditWerte& werte);
  // Writes the ticked values and the supplier into every selected row, all
  // in IBT; on a failure nothing stays written. Gives the supplier links made.
  int ApplyChanges(const TMultiEditWerte& werte);

 private:
  TDMMain& dm_;
  db::TStatement SQL;
};

}  // namespace kelmoria

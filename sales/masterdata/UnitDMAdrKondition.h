#pragma once
// Standard conditions of a supplier address: one condition row and the
// dealer's customer number at the supplier, edited in memory and written
// in the owner's transaction when the address is saved.

#include <string>

#include "MemTable.h"
#include "UnitCustomDataModul.h"
#include "UnitMasterdataDB.h"

namespace kelmoria {

class TDMAdrKondition : public TCustomDataModul {
 public:
  explicit TDMAdrKondition(TDMMain& dm, TLockDialogs* dialogs = nullptr);

  void CreateFields();
  void OpenKonditionen(const std::string& adrID);
  void OpenQuery(const std::string& filter, const std::string& id) override;
  TUID CopyRecord(const std::string& id, const std::string& neuerName) override;
  void OpenRecord(const std::string& id) override;
  // Commit: writes (suppliers only) and closes; a failure keeps the table
  // open with every change. Discard: undoes all changes and closes.
  void Save(bool commit) override;
  bool IsModified() override;
  TUID GetRecordID() override;

  TAdresstyp Adresstyp = adMandant;
  memtable::TMemTable CDSKondition;

 private:
  void Load(const std::string& restriction, const masterdata::TParams& params);
  void WriteChanges();
  TUID adrID_;
  TUID currentID_;
  bool loading_ = false;
};

}  // namespace kelmoria

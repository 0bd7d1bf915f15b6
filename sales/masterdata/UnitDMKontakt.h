#pragma once
// Contact persons of an address's postal addresses; for the tenant's own
// address also the employees' user accounts and commission settings.
// Edited in memory, written in one step when the owner saves.

#include <functional>
#include <string>
#include <vector>

#include "SalesMasterdataSlots.h"
#include "MemTable.h"
#include "UnitCustomDataModul.h"
#include "UnitMasterdataDB.h"

namespace kelmoria {

class TDMKontakt;

// The contact dialog is the slot TSalesMasterdataSlots::KontaktDialog.

class TDMKontakt : public TCustomDataModul {
 public:
  explicit TDMKontakt(TDMMain& dm, TLockDialogs* dialogs = nullptr);
  ~TDMKontakt() override;

  void CreateFields();
  void OpenKontakte(const std::string& kontaktID, const std::string& adrID, const std::string& projID,
                    const std::string& vorgangID);
  void OpenQuery(const std::string& filter, const std::string& id) override;
  TUID CopyRecord(const std::string& id, const std::string& neuerName) override;
  void OpenRecord(const std::string& id) override;
  // Commit: writes every change (account, contact, commission per row) and
  // commits the module's own transaction; a failure keeps every change.
  // Discard: undoes every change, deleted rows come back.
  void Save(bool commit) override;
  bool IsModified() override;
  TUID GetRecordID() override;

  const TUID& AnschriftID() const { return anschriftID_; }
  void SetAnschriftID(const std::string& id);
  bool GesperrteKontakteAnzeigen() const { return gesperrteAnzeigen_; }
  void SetGesperrteKontakteAnzeigen(bool on);
  void SetNurLesen(bool on);
  TAdresstyp Adresstyp = adMandant;
  std::function<void()> OnDataChange;

  void NewKontakt();
  void EditKontakt();
  void DeleteKontakt();
  bool IsBearbeiter();
  std::string GetKontoPW() const;
  bool IsMitarbeiterModul() const;

  memtable::TMemTable CDSKontakte;

 private:
  void Load(const std::string& restriction, const masterdata::TParams& params);
  void ApplyFilter();
  void WriteChanges();
  TUID kontaktID_, adrID_, projID_, vorgangID_, currentID_;
  TUID anschriftID_;
  bool gesperrteAnzeigen_ = false;
  bool loading_ = false;
  std::vector<TUID> loeschen_;  // deleted since the last save
};

}  // namespace kelmoria

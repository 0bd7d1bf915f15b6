#pragma once
// Supplier conditions of one document (TDMVorgangKondition) or one project
// (TDMProjKondition): one row per supplier, each pointing at a condition
// record of its own, held in memory and written into the owner's
// transaction when the owner saves. Rows come into being only through
// P_INSERT_PV_KONDITIONEN; deleting a row keeps its condition record.

#include <functional>
#include <string>

#include "MemTable.h"
#include "SalesOrdersSlots.h"
#include "UnitCustomDataModul.h"
#include "UnitMasterdataDB.h"
#include "UnitVorgangTypes.h"

namespace kelmoria {

// The windows the conditions modules open are slots of SalesOrdersSlots.h.

// The family of both modules; the document module and the project module
// differ in their table, their owner column and what they count as used.
class TDMPVKondition : public TCustomDataModul {
 public:
  TDMPVKondition(TDMMain& dm, bool projekt, TVorgangDialogs* dialogs);
  void CreateFields();

  // Appends the rows of the condition query with the extra condition.
  void Open(const std::string& extraWhere, const masterdata::TParams& params);
  void OpenByID(const std::string& id);
  void Refresh();
  // true: writes all changes into the owner's transaction; false: drops them.
  // Writing while that transaction is not running raises and keeps them.
  void Post(bool apply);
  bool IsModified() override;
  TUID GetID();
  bool IsLocked() const { return false; }
  bool HasLieferant(const std::string& adrID);
  virtual bool IsLieferantVerwendet(const std::string& adrID) = 0;
  void AddLieferant();
  void DeleteLieferant();
  void EditLieferant();
  bool IstProjekt() const { return projekt_; }
  // A percentage typed by the user ("," or "." as separator) into the
  // current row; not a number or beyond the column raises a German error
  // and leaves the value as it was.
  void SetProzent(const std::string& field, const std::string& text);
  static void CheckProzent(const std::string& field, double value);

  // the base's list operations
  void OpenQuery(const std::string& filter, const std::string& id) override;
  TUID CopyRecord(const std::string&, const std::string&) override { return {}; }
  void OpenRecord(const std::string& id) override { OpenByID(id); }
  void Save(bool commit) override { Post(commit); }
  TUID GetRecordID() override { return GetID(); }

  memtable::TMemTable CDSKondition;
  TVorgangDialogs& Dialogs() { return dialogs_ ? *dialogs_ : defaultDialogs_; }

 protected:
  virtual void Reload() = 0;
  void ApplyChanges();
  // A count on the single-row transaction (started before, committed after).
  std::int64_t ZaehleEinzel(const std::string& sql, const masterdata::TParams& params);
  const char* OwnerColumn() const { return projekt_ ? "PROJ_ID" : "VORGANG_ID"; }
  TUID vorgangID_, projID_;
  bool loading_ = false;

 private:
  bool projekt_;
  TVorgangDialogs* dialogs_;
  TVorgangDialogs defaultDialogs_;
};

class TDMVorgangKondition : public TDMPVKondition, public IVorgangKondition {
 public:
  explicit TDMVorgangKondition(TDMMain& dm, TVorgangDialogs* dialogs = nullptr);
  void OpenForVorgang(const std::string& vorgangID, const std::string& projID);
  bool IsLieferantVerwendet(const std::string& adrID) override;
  // Pushes the current row's seven percentages into the article copies on
  // the document's lines whose default supplier is the row's supplier.
  void Kalkulieren();
  TUID VorgangID() const { return vorgangID_; }

  // the document head's calls
  void Open(const std::string& vorgangID, const std::string& projID, db::TTransaction& transaction) override;
  void PostAndReload(bool save) override;
  void Close(bool save) override;
  using TDMPVKondition::Open;

 protected:
  void Reload() override { OpenForVorgang(vorgangID_, projID_); }
};

class TDMProjKondition : public TDMPVKondition {
 public:
  explicit TDMProjKondition(TDMMain& dm, TVorgangDialogs* dialogs = nullptr);
  void OpenForProjekt(const std::string& projID);
  bool IsLieferantVerwendet(const std::string& adrID) override;

 protected:
  void Reload() override { OpenForProjekt(projID_); }
};

}  // namespace kelmoria

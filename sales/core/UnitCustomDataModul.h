#pragma once
// Base of the sales data modules that edit master data, conditions,
// journals and reports: two transactions on the tenant database (IBT for
// the module's work, IBTEinzel for single-row lock work), parameterised
// statements, and the record lock kept in the column BEARBEITER.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Database.h"
#include "UnitConfig.h"
#include "UnitOrderBy.h"

namespace kelmoria {

class TDMMain;

// The questions of the lock protocol; tests answer them.
class TLockDialogs {
 public:
  virtual ~TLockDialogs() = default;
  virtual bool Confirm(const std::string& text) = 0;      // Yes / No
  virtual bool WarnYesNo(const std::string& text) = 0;    // Yes / No
  virtual void Information(const std::string& text) = 0;
};

// A record held by another user or another connection (German message).
class ERecordLocked : public std::runtime_error {
 public:
  ERecordLocked(const std::string& message, std::string holder)
      : std::runtime_error(message), Holder(std::move(holder)) {}
  std::string Holder;
};

class TCustomDataModul {
 public:
  // The module works on dm.IBDatabase1; dialogs may be null (every question answered No).
  explicit TCustomDataModul(TDMMain& dm, TLockDialogs* dialogs = nullptr);
  // Rolls back the module's own active transactions.
  virtual ~TCustomDataModul();
  TCustomDataModul(const TCustomDataModul&) = delete;
  TCustomDataModul& operator=(const TCustomDataModul&) = delete;

  db::TTransaction* Transaction() const { return transaction_; }
  // None stands for IBT. Switching rolls back the previous transaction when
  // it is active (also a caller's), then binds the module's statements.
  virtual void SetTransaction(db::TTransaction* transaction);

  // ---- the operations through which list frames and editors drive any module
  // filter: empty or conditions each beginning with "and"; key: row to position on.
  virtual void OpenQuery(const std::string& filter, const std::string& id) = 0;
  virtual TUID CopyRecord(const std::string& id, const std::string& neuerName) = 0;  // empty: no copy
  // Base: refused; modules that list everything override it.
  virtual void OpenAll();
  virtual void OpenRecord(const std::string& id) = 0;
  // true: post (locking modules clear BEARBEITER in that post); false: discard.
  // Ends the current transaction with the flag only when it is IBT.
  virtual void Save(bool commit) = 0;
  virtual bool IsModified() = 0;
  virtual TUID GetRecordID() = 0;

  static void StartTransaction(db::TTransaction* transaction);
  static void EndTransaction(db::TTransaction* transaction, bool commit);
  // Points the module's transactions (and with them its statements) at
  // another database; active ones are rolled back first.
  void SetDatabase(db::TAttachment* database);
  // A dataset in edit or insert state is posted (post) or cancelled; one in
  // browse state, or none, is left as it is.
  template <typename TDataSet>
  static void EndEdit(TDataSet* dataset, bool post) {
    if (!dataset) return;
    const auto state = dataset->State();
    using TZustand = decltype(state);
    if (state != TZustand::Edit && state != TZustand::Insert) return;
    if (post)
      dataset->Post();
    else
      dataset->Cancel();
  }

  // One statement on SQL in the current (started) transaction, values bound by position.
  void ExecSQL(const std::string& sql, const std::vector<db::TValue>& values);
  // The open SQL on its first row, or null when the statement failed.
  db::TStatement* OpenSQL(const std::string& sql, const std::vector<db::TValue>& values);
  void CloseSQL(db::TStatement* statement);

  // ---- record locks; table is one of the module's own tables
  // True and the holder's name when a name (also an empty one) is stored.
  bool GetBearbeiter(const std::string& id, const std::string& table, std::string& name);
  void ClearBearbeiter(const std::string& id, const std::string& table);
  // Takes the lock for AktUser in the current transaction and makes it
  // visible at once (commit retaining). Refuses at once with the holder's
  // name when another user holds it or another connection is writing the row.
  void SetBearbeiter(const std::string& id, const std::string& table);
  // Before an editor opens: true when nobody holds the lock. Otherwise asks
  // to release it (two confirmations), releases on Yes, Yes and answers
  // false: the user opens the editor again.
  bool CheckBearbeiter(const std::string& id, const std::string& table);

  bool NurLesen() const { return NurLesen_; }
  TDMMain& Main() const { return dm_; }
  bool ShowEvents = true;
  int FormularID = 0;
  std::unique_ptr<TOrderBy> OrderBy;

  db::TTransaction IBT;
  db::TTransaction IBTEinzel;
  db::TStatement SQL;
  db::TStatement SQLEinzel;

 protected:
  bool NurLesen_ = false;
  TDMMain& dm_;

 private:
  TLockDialogs* dialogs_;
  db::TTransaction* transaction_;
};

}  // namespace kelmoria

/*
 * Chooses the invoice journal for the stock postings: the factory installed in the slot, or else
 * direct access to T_RE_JOURNAL. The direct version runs in the transaction passed to it and
 * leaves commit and rollback to the caller.
 */
#include "UnitReJournalSlot.h"

#include "UnitDMMain.h"
#include "UnitMasterdataDB.h"

namespace kelmoria {

namespace {

const TReJournalFactory& Factory() { return SalesMasterdataSlots().ReJournal; }

class TReJournalTabelle : public IReJournal {
 public:
  explicit TReJournalTabelle(TDMMain& dm) : dm_(dm) {}
  bool IsGebucht(db::TTransaction* t, const std::string& vorgangID) override {
    db::TStatement s(t);
    const bool found = masterdata::Open(s, "select 1 from T_RE_JOURNAL where VORGANG_ID=:ID", {{"ID", vorgangID}});
    s.Close();
    return found;
  }
  // Inserts without looking for an existing entry, so ask IsGebucht first.
  void InsertBuchung(db::TTransaction* t, const std::string& vorgangID) override {
    db::TStatement s(t);
    masterdata::Exec(s, "insert into T_RE_JOURNAL (ID, VORGANG_ID) values (:ID, :VORGANG_ID)",
                     {{"ID", dm_.GetNewID()}, {"VORGANG_ID", vorgangID}});
  }
  void DeleteBuchung(db::TTransaction* t, const std::string& vorgangID) override {
    db::TStatement s(t);
    masterdata::Exec(s, "delete from T_RE_JOURNAL where VORGANG_ID=:ID", {{"ID", vorgangID}});
  }

 private:
  TDMMain& dm_;
};

}  // namespace

std::unique_ptr<IReJournal> CreateReJournal(TDMMain& dm) {
  // The slot is read at each call; journals created earlier keep their implementation.
  if (Factory()) return Factory()(dm);
  return std::make_unique<TReJournalTabelle>(dm);
}

}  // namespace kelmoria

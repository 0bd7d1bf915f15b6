/*
 * Shows the stock of an article, moves quantities between stores and books delivery notes,
 * invoices and credit notes into T_BESTELL_LAGER. Views, transfers and postings run in separate
 * transactions. A transfer session starts with OpenLagerumbuchung, may contain several calls of
 * Umbuchen and is kept or discarded as a whole by CloseLagerumbuchung. Postings either join the
 * caller's transaction or run through InOwnTransaction, which repeats them after a conflict with
 * another workstation. For invoices and credit notes a journal entry in the same transaction keeps
 * a document from being booked twice.
 */
#include "UnitDMLager.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <thread>

#include "Translation.h"
#include "UnitDMMain.h"
#include "UnitMasterdataDB.h"
#include "UnitMessages.h"
#include "UnitReJournalSlot.h"

namespace kelmoria {

using namespace masterdata;

namespace {

// The stock records referenced by a line of the order.
const char* const kRecordsOfOrder =
    " where ID in (select BESTELL_LAGER_NR from T_VORGANGSZEILEN where VORGANG_ID=:VORGANG_ID "
    "and BESTELL_LAGER_NR is not null)";

// Called before the first statement is built, so a missing transaction ends in a readable message
// and nothing is booked.
void RequireTransaction(db::TTransaction* t) {
  if (!t) throw std::runtime_error(Msg(TMsg::ObjektNichtInitialisiert));
}

// isc_lock_timeout: the wait for a record another transaction holds ran out.
constexpr std::intptr_t kLockTimeout = 335544510;

bool IsLockTimeout(const db::EDatabaseError& e) {
  // Both codes mean that the other transaction still holds the record. After an update conflict it
  // has already committed, so only there does another try make sense.
  return e.GdsCode() == db::gds::LockConflict || e.GdsCode() == kLockTimeout;
}

// Read committed and waiting at most the given seconds for a held record.
db::TTransactionParams ReadCommittedWait(int seconds) {
  // Everything but the waiting is taken from the no-wait parameters, so both kinds of transaction
  // see committed data in the same way.
  db::TTransactionParams p = ReadCommittedNowait();
  p.Wait = true;
  p.LockTimeout = seconds;
  return p;
}

using TUhr = std::chrono::steady_clock;

// Runs one booking until it gets through: a record another workstation held
// and then committed (update conflict, or a deadlock between two transfers
// in opposite directions) is booked again on the committed stock, as long as
// the wait has not run out. undo takes back what the failed try wrote.
template <typename F, typename U>
void BuchenMitWarten(int timeout, F&& buchen, U&& undo, const std::string& konflikt) {
  // The deadline covers all tries together and is checked after a failed one; a try already
  // running is not cut short by it.
  const TUhr::time_point ende = TUhr::now() + std::chrono::seconds(timeout);
  for (int versuch = 1;; ++versuch) {
    try {
      buchen();
      return;
    } catch (const db::EDatabaseError& e) {
      // Undone before anything is decided, so neither the next try nor the caller's error handling
      // meets half a booking.
      undo();
      // A lock timeout ends the loop at once, since that try has already waited its full time. An
      // update conflict ends it only after the deadline; before that it falls through to the pause
      // and the next try. Any other database error goes to the caller unchanged.
      if (IsLockTimeout(e) || (e.GdsCode() == db::gds::UpdateConflict && TUhr::now() >= ende))
        throw ELagerKonflikt(konflikt);
      if (e.GdsCode() != db::gds::UpdateConflict) throw;
    } catch (...) {
      undo();
      throw;
    }
    // The pause grows by a millisecond with each try, 1, 2, 3 and so on, and stays at 20 from the
    // twentieth try on.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(versuch, 20)));
  }
}

std::string Trimmed(const std::string& s) {
  // Strips blanks and tabs only. For "  12 " b is 2 and e is 3, which leaves two characters, "12";
  // a text of nothing but blanks gives the empty string.
  std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace


int ParseMenge(const std::string& text) {
  const std::string t = Trimmed(text);
  std::int64_t v = 0;
  // from_chars accepts a minus but no plus sign, so a leading plus is skipped by hand.
  const char* first = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
  auto [p, ec] = std::from_chars(first, t.data() + t.size(), v);
  // Empty text or leftover characters are an invalid number: "12a" stops at the a. A number too
  // long even for 64 bits is let through here, so that it gets the message about the range
  // instead.
  if (t.empty() || p != t.data() + t.size()) {
    if (ec != std::errc::result_out_of_range)
      throw std::runtime_error(FillText(_("\"%s\" ist kein gültiger Integerwert."), {text}));
  }
  // Parsing in 64 bits lets "3000000000" be read correctly and then refused as out of range,
  // instead of being cut down to some other quantity.
  if (ec == std::errc::result_out_of_range || v > INT_MAX || v < INT_MIN)
    throw std::runtime_error(FillText(_("Die Menge %s liegt außerhalb des zulässigen Bereichs."), {t}));
  return int(v);
}

int LagerSperreTimeout(TDMMain& dm) {
  std::string wert;
  try {
    wert = Trimmed(dm.GetSettings().GetValue("LAGER_SPERRE_TIMEOUT", ""));
  } catch (const std::exception&) {
    return 5;  // settings not readable: the default
  }
  int v = 0;
  auto [p, ec] = std::from_chars(wert.data(), wert.data() + wert.size(), v);
  // 0 would wait forever; a value beyond a minute is a typing error
  return ec == std::errc() && p == wert.data() + wert.size() && v >= 1 && v <= 60 ? v : 5;
}

TDMLager::TDMLager(TDMMain& dm)
    : IBT(&dm.IBDatabase1, ReadCommittedNowait()),
      IBTLagerumbuchung(&dm.IBDatabase1, ReadCommittedWait(LagerSperreTimeout(dm))),
      IBTLiRe(&dm.IBDatabase1, ReadCommittedWait(LagerSperreTimeout(dm))),
      IBTWarenkorb(&dm.IBDatabase1, ReadCommittedNowait()),
      IBT_CDS(&dm.IBDatabase1, ReadCommittedNowait()),
      timeout_(LagerSperreTimeout(dm)),
      dm_(dm) {
  InitBestellliste();
}

TDMLager::~TDMLager() {
  // No exception may leave a destructor, least of all during the handling of another one. Whatever
  // was not committed before is rolled back.
  try {
    CloseLager(false);
    CloseWarenkorb(false);
    if (IBTLagerumbuchung.Active()) IBTLagerumbuchung.Rollback();
    if (IBT_CDS.Active()) IBT_CDS.Rollback();
  } catch (...) {
  }
}

// ------------------------------------------------------------ stock views

void TDMLager::OpenLager(db::TTransaction* transaction, const std::string& artID) {
  // Given a transaction, the view reads through it and so also shows what its owner has booked but
  // not yet committed; otherwise IBT is started for it.
  artID_ = artID;
  if (transaction) {
    viewTransaction_ = transaction;
  } else {
    viewTransaction_ = &IBT;
    TDMMain::StartTransaction(&IBT);
  }
  RefreshLager(artID);
}

void TDMLager::RefreshLager(const std::string& artID) {
  artID_ = artID;
  // Cleared before the check of the transaction, so a refresh of a closed view leaves empty lists
  // and a sum of 0, not the figures of the previous article.
  DSBL.clear();
  DSBLKunden.clear();
  summeLAM_ = 0;
  if (!viewTransaction_) return;
  db::TStatement s(viewTransaction_);
  // Records without a store belong to customers. The outer join keeps them, and they come out as
  // one line under the customer store's name. With 10 and 5 pieces in two stores and 3 held for
  // customers, the list shows 10, 5 and 3, while summeLAM_ below becomes 15.
  ForEachRow(s,
             "select l.NAME, sum(bl.LAM) as LAGERBESTAND from T_BESTELL_LAGER bl "
             "left outer join T_ART_LAGER l on l.ID = bl.LAGER_ID where bl.ART_ID=:ART_ID "
             "group by l.NAME order by l.NAME",
             {{"ART_ID", artID}}, [&](db::TStatement& r) {
               TLagerZeile z;
               z.LAGER = r.Field(0).IsNull() ? Msg(TMsg::Kundenlager) : TrimRight(r.Field(0).AsString());
               z.LAGERBESTAND = r.Field(1).AsInt64();
               DSBL.push_back(std::move(z));
             });
  // The same records without a store once more, this time split by customer, with all five
  // quantities summed.
  ForEachRow(s,
             "select a.ADRESSNUMMER, a.MATCHCODE, sum(bl.ZBM) as SZBM, sum(bl.BEM) as SBEM, "
             "sum(bl.GEM) as SGEM, sum(bl.ZLM) as SZLM, sum(bl.LAM) as SLAM from T_BESTELL_LAGER bl "
             "join T_ADR a on a.ID = bl.ADR_ID where bl.ART_ID=:ART_ID and bl.LAGER_ID is null "
             "group by a.ADRESSNUMMER, a.MATCHCODE order by a.ADRESSNUMMER, a.MATCHCODE",
             {{"ART_ID", artID}}, [&](db::TStatement& r) {
               TKundenZeile z;
               z.ADRESSNUMMER = TrimRight(r.Field(0).AsString());
               z.MATCHCODE = TrimRight(r.Field(1).AsString());
               z.SZBM = r.Field(2).AsInt64();
               z.SBEM = r.Field(3).AsInt64();
               z.SGEM = r.Field(4).AsInt64();
               z.SZLM = r.Field(5).AsInt64();
               z.SLAM = r.Field(6).AsInt64();
               DSBLKunden.push_back(std::move(z));
             });
  if (Open(s, "select sum(LAM) as SUMME_LAM from T_BESTELL_LAGER where ART_ID=:ART_ID and LAGER_ID is not null",
           {{"ART_ID", artID}}))
    summeLAM_ = int(s.Field(0).AsInt64());
  s.Close();
}

void TDMLager::CloseLager(bool commit) {
  DSBL.clear();
  DSBLKunden.clear();
  // Only the module's own transaction is ended; a caller's transaction stays open and is merely
  // forgotten.
  if (viewTransaction_ == &IBT) TDMMain::EndTransaction(&IBT, commit);
  viewTransaction_ = nullptr;
}

// ------------------------------------------------------------ transfers

void TDMLager::OpenLagerumbuchung(const std::string& artID) {
  umbuchArtID_ = artID;
  // Stays open over the whole session: each transfer adds to it, and other workstations see the
  // result only after the commit.
  TDMMain::StartTransaction(&IBTLagerumbuchung);
  ReadUmbuchungslisten();
}

void TDMLager::ReadUmbuchungslisten() {
  DSLagerumbuchung.clear();
  db::TStatement s(&IBTLagerumbuchung);
  ForEachRow(s,
             "select bl.ID, bl.LAGER_ID, l.NAME, bl.LAM from T_BESTELL_LAGER bl "
             "join T_ART_LAGER l on l.ID = bl.LAGER_ID where bl.ART_ID=:ART_ID order by l.NAME, bl.ID",
             {{"ART_ID", umbuchArtID_}}, [&](db::TStatement& r) {
               DSLagerumbuchung.push_back({TrimRight(r.Field(0).AsString()), TrimRight(r.Field(1).AsString()),
                                           TrimRight(r.Field(2).AsString()), r.Field(3).AsInt32()});
             });
  // Two equal lists, source and target, so that each can be shown and selected on its own.
  DSLagerumbuchung1 = DSLagerumbuchung;
}

void TDMLager::Umbuchen(const std::string& vonID, const std::string& nachID, int menge) {
  auto inList = [&](const std::string& id) {
    for (const auto& z : DSLagerumbuchung)
      if (z.ID == id) return true;
    return false;
  };
  // Both records must be in the list last read; an unknown key ends the call without a message,
  // even before the quantity is checked.
  if (!inList(vonID) || !inList(nachID)) return;
  if (menge <= 0) throw std::runtime_error(_("Die Menge muss größer als 0 sein."));
  if (vonID == nachID) return;
  db::TAttachment& a = *IBTLagerumbuchung.Database();
  db::TStatement s(&IBTLagerumbuchung);
  BuchenMitWarten(
      timeout_,
      [&] {
        // The savepoint confines the undo to this transfer, so earlier transfers of the same
        // session survive a failed try.
        a.ExecuteImmediate("SAVEPOINT UMBUCHEN", &IBTLagerumbuchung);
        // Relative and checked in one statement: another workstation's
        // committed booking stays, the source never goes below 0.
        auto abbuchen = [&] {
          // With 10 in stock, a quantity of 4 leaves 6. A quantity of 12 matches no row, and the
          // select below then only finds out which message fits: record gone or stock too small.
          if (Exec(s,
                   "update T_BESTELL_LAGER set LAM=LAM-:MENGE where ID=:ID and LAGER_ID is not null and LAM>=:MENGE",
                   {{"MENGE", menge}, {"ID", vonID}}) > 0)
            return;
          if (!Open(s, "select LAM from T_BESTELL_LAGER where ID=:ID and LAGER_ID is not null", {{"ID", vonID}}))
            throw std::runtime_error(_("Das Ursprungslager wurde inzwischen gelöscht. Es wurde nichts umgebucht."));
          const int lam = s.Field(0).AsInt32();
          s.Close();
          throw std::runtime_error(FillText(_("Die Menge %s übersteigt den Lagerbestand des Ursprungslagers (%s). "
                                              "Es wurde nichts umgebucht."),
                                            {std::to_string(menge), std::to_string(lam)}));
        };
        auto zubuchen = [&] {
          // No row changed means the target is gone. The exception leads to the rollback to the
          // savepoint, which also returns a quantity already taken from the source.
          if (Exec(s, "update T_BESTELL_LAGER set LAM=LAM+:MENGE where ID=:ID and LAGER_ID is not null",
                   {{"MENGE", menge}, {"ID", nachID}}) == 0)
            throw std::runtime_error(_("Das Ziellager wurde inzwischen gelöscht. Es wurde nichts umgebucht."));
        };
        // The record with the lower key first, whichever way the goods go:
        // two transfers in opposite directions never hold what the other
        // waits for.
        if (vonID < nachID) {
          abbuchen();
          zubuchen();
        } else {
          zubuchen();
          abbuchen();
        }
        a.ExecuteImmediate("RELEASE SAVEPOINT UMBUCHEN", &IBTLagerumbuchung);
      },
      [&] {
        // The statement may still have a result open from the failed try; it is closed before the
        // savepoint is rolled back.
        s.Close();
        a.ExecuteImmediate("ROLLBACK TO SAVEPOINT UMBUCHEN", &IBTLagerumbuchung);
      },
      _("Der Lagerbestand wird gerade an einem anderen Arbeitsplatz geändert. "
        "Es wurde nichts umgebucht. Bitte versuchen Sie es erneut."));
  // Read again after success, so both lists show the new stock, including what others have
  // committed meanwhile.
  ReadUmbuchungslisten();
}

void TDMLager::CloseLagerumbuchung(bool commit) {
  TDMMain::EndTransaction(&IBTLagerumbuchung, commit);
  DSLagerumbuchung.clear();
  DSLagerumbuchung1.clear();
}

// ------------------------------------------------------------ postings

// The whole posting again after another workstation's booking of the same
// records committed; nothing of a failed try stays.
template <typename F>
void TDMLager::InOwnTransaction(F&& work) {
  // The work can run several times, so it must change nothing outside the transaction it is given.
  // The commit belongs to the try: if it fails, the posting is rolled back as well.
  BuchenMitWarten(
      timeout_,
      [&] {
        TDMMain::StartTransaction(&IBTLiRe);
        work(&IBTLiRe);
        IBTLiRe.Commit();
      },
      [&] {
        if (IBTLiRe.Active()) IBTLiRe.Rollback();
      },
      _("Der Lagerbestand wird gerade an einem anderen Arbeitsplatz geändert. "
        "Es wurde nichts gebucht. Bitte versuchen Sie es erneut."));
}

void TDMLager::LieferscheinBuchen(const std::string& vorgangID) {
  InOwnTransaction([&](db::TTransaction* t) { LieferscheinBuchen(t, vorgangID); });
}

void TDMLager::LieferscheinBuchen(db::TTransaction* transaction, const std::string& vorgangID) {
  RequireTransaction(transaction);
  db::TStatement s(transaction);
  // Sets the value instead of adding to it, so booking the same delivery note again changes
  // nothing and no journal is needed.
  Exec(s, std::string("update T_BESTELL_LAGER set ZLM=GEM") + kRecordsOfOrder, {{"VORGANG_ID", vorgangID}});
}

void TDMLager::LieferscheinStornieren(db::TTransaction* transaction, const std::string& vorgangID) {
  RequireTransaction(transaction);
  db::TStatement s(transaction);
  Exec(s, std::string("update T_BESTELL_LAGER set ZLM=0") + kRecordsOfOrder, {{"VORGANG_ID", vorgangID}});
}

void TDMLager::RechnungBuchen(const std::string& vorgangID) {
  InOwnTransaction([&](db::TTransaction* t) { RechnungBuchen(t, vorgangID); });
}

void TDMLager::RechnungBuchen(db::TTransaction* transaction, const std::string& vorgangID) {
  RequireTransaction(transaction);
  auto journal = CreateReJournal(dm_);
  // Asked inside the posting transaction, so each repeated try asks again, and an invoice found in
  // the journal by then is not booked a second time.
  if (journal->IsGebucht(transaction, vorgangID)) return;
  db::TStatement s(transaction);
  // Each record is reduced once, even if several lines of the document refer to it. With LAM 10
  // and ZBM 3 it becomes 7.
  Exec(s, std::string("update T_BESTELL_LAGER set LAM=LAM-ZBM") + kRecordsOfOrder, {{"VORGANG_ID", vorgangID}});
  journal->InsertBuchung(transaction, vorgangID);
}

void TDMLager::RechnungStornieren(db::TTransaction* transaction, const std::string& vorgangID) {
  RequireTransaction(transaction);
  auto journal = CreateReJournal(dm_);
  // Without a journal entry nothing was taken out, so nothing may be put back.
  if (!journal->IsGebucht(transaction, vorgangID)) return;
  db::TStatement s(transaction);
  // Mirror image of RechnungBuchen: it adds the ZBM the record has now, which gives the former
  // stock as long as ZBM has not changed in between.
  Exec(s, std::string("update T_BESTELL_LAGER set LAM=LAM+ZBM") + kRecordsOfOrder, {{"VORGANG_ID", vorgangID}});
  journal->DeleteBuchung(transaction, vorgangID);
}

// Credit-note lines with a stock record whose article copy comes from a
// stock-capable master article move their quantity into or out of its
// default store.
void TDMLager::BookGutschrift(db::TTransaction* t, const std::string& vorgangID, int sign) {
  db::TStatement s(t);
  // The lines are collected first and booked after the select is through, so no booking changes
  // stock while the rows are still being read.
  std::vector<std::pair<std::string, int>> zeilen;
  ForEachRow(s,
             "select m.ID, vz.MENGE from T_VORGANGSZEILEN vz join T_ART a on a.VORGANGZEILE_ID = vz.ID "
             "join T_ART m on m.ID = a.URSPRUNG where vz.VORGANG_ID=:VORGANG_ID "
             "and vz.BESTELL_LAGER_NR is not null and m.VORGANGZEILE_ID is null and m.LAGERFAEHIG='J'",
             {{"VORGANG_ID", vorgangID}},
             [&](db::TStatement& r) { zeilen.emplace_back(TrimRight(r.Field(0).AsString()), r.Field(1).AsInt32()); });
  // Two lines of one article with 2 and 3 pieces are booked one after the other: if the first has
  // to create the stock record, the second finds it and raises it to 5. With sign -1 the same
  // lines take 2 and 3 out again.
  for (const auto& [art, menge] : zeilen) BucheStammlager(t, art, sign * menge);
}

void BucheStammlager(db::TTransaction* t, const std::string& artID, int menge) {
  db::TStatement u(t);
  // Usually the update is all that happens. When it finds no record, zero and negative quantities
  // end here, so a cancellation never creates a record with negative stock.
  if (Exec(u,
           "update T_BESTELL_LAGER set LAM=LAM+:MENGE where ART_ID=:ART_ID and "
           "LAGER_ID=(select first 1 ID from T_ART_LAGER where DEFAULTL='J')",
           {{"MENGE", menge}, {"ART_ID", artID}}) > 0 ||
      menge <= 0)
    return;
  // No record in the default store yet: received goods must not vanish, so
  // the record of the own address is made here, in the booking's transaction.
  if (Exec(u,
           "insert into T_BESTELL_LAGER (LAGER_ID, ADR_ID, ART_ID, LAM) "
           "select first 1 l.ID, a.ID, :ART_ID, :MENGE from T_ART_LAGER l, T_ADR a "
           "where l.DEFAULTL='J' and a.ADR_TYP=0 and a.PROJ_ID is null and a.VORGANG_ID is null",
           {{"ART_ID", artID}, {"MENGE", menge}}) == 0)
    throw std::runtime_error(
        _("Ohne Standardlager oder eigene Adresse lässt sich die Ware nicht einbuchen. Es wurde nichts gebucht."));
}

void TDMLager::GutschriftBuchen(const std::string& vorgangID) {
  {
    // Journaled already: nothing at all, not even a transaction.
    db::TTransaction probe(&dm_.IBDatabase1, ReadCommittedNowait());
    probe.Start();
    // Merely a shortcut. The check that counts is repeated by the other overload inside the
    // posting transaction, since another workstation may book in between.
    if (CreateReJournal(dm_)->IsGebucht(&probe, vorgangID)) return;
  }
  InOwnTransaction([&](db::TTransaction* t) { GutschriftBuchen(t, vorgangID); });
}

void TDMLager::GutschriftBuchen(db::TTransaction* transaction, const std::string& vorgangID) {
  RequireTransaction(transaction);
  auto journal = CreateReJournal(dm_);
  if (journal->IsGebucht(transaction, vorgangID)) return;
  // Booking and journal entry share the transaction, so either both are kept or neither.
  BookGutschrift(transaction, vorgangID, +1);
  journal->InsertBuchung(transaction, vorgangID);
}

void TDMLager::GutschriftStornieren(db::TTransaction* transaction, const std::string& vorgangID) {
  RequireTransaction(transaction);
  auto journal = CreateReJournal(dm_);
  // The journal entry is both the permission to reverse and the thing removed afterwards, so a
  // second cancellation does nothing.
  if (!journal->IsGebucht(transaction, vorgangID)) return;
  BookGutschrift(transaction, vorgangID, -1);
  journal->DeleteBuchung(transaction, vorgangID);
}

std::optional<std::pair<std::string, std::string>> TDMLager::UmbuchungArtikel(const std::string& artID) {
  // Reads within the transfer session, so OpenLagerumbuchung has to come first. An unknown article
  // gives an empty result instead of an error.
  db::TStatement s(&IBTLagerumbuchung);
  std::optional<std::pair<std::string, std::string>> out;
  if (masterdata::Open(s, "select ARTIKELNUMMER_E, KURZTEXT from T_ART where ID=:ID", {{"ID", artID}}))
    out.emplace(s.Field(0).AsString(), s.Field(1).AsString());
  s.Close();
  return out;
}

}  // namespace kelmoria

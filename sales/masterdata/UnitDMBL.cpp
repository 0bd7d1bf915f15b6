/*
 * Keeps a list of purchase orders in memory, writes new ones and cancels them. SetFilter collects
 * conditions, OpenBL reads the matching headers into DSBL, and both OpenBL and SetCurrent load the
 * lines of the current header through DSBLDataChange. The list reads on the transaction from
 * SetTransaction, else on IBT; inserts use the caller's transaction, else IBT; cancellations run
 * on IBTStorno, so a rollback there leaves the others alone. Cancelling also lowers counters in
 * T_BESTELL_LAGER, and LagerStornieren reverses those records for a customer order on a
 * transaction the caller must pass and end.
 */
#include "UnitDMBL.h"

#include "Rtf.h"

#include <vector>

#include "Translation.h"
#include "UnitDMMain.h"
#include "UnitMasterdataDB.h"
#include "UnitMessages.h"

namespace kelmoria {

using namespace masterdata;

namespace {

db::TValue Text(const std::optional<std::string>& s) { return s ? db::TValue(*s) : db::TValue(); }

// Restores the cursor in every case.
struct TWaitCursor {
  TDMMainUI& ui;
  explicit TWaitCursor(TDMMainUI& u) : ui(u) { ui.BeginWaitCursor(); }
  ~TWaitCursor() { ui.EndWaitCursor(); }
};

const TBLAusgabe& Ausgabe() { return SalesMasterdataSlots().BLAusgabe; }

}  // namespace

bool TDMBL::A_AusgabeEnabled() const { return bool(Ausgabe()); }

void TDMBL::A_AusgabeExecute() {
  if (Ausgabe()) Ausgabe()(*this, reportFormID_);
}

// The sort markers are drawn by the list window; the module keeps only the clauses.
const int kTitleMarkers = 0;

TDMBL::TDMBL(TDMMain& dm)
    : IBT(&dm.IBDatabase1, ReadCommittedNowait()),
      IBTStorno(&dm.IBDatabase1, ReadCommittedNowait()),
      dm_(dm),
      orderBy_(std::make_unique<TOrderBy>(&kTitleMarkers)) {
  // a stored text that is no longer readable RTF adds nothing to the line
  RichTextToPlain = [](const std::string& text) {
    try {
      return rtf::RtfToPlainText(text);
    } catch (const rtf::ERtfError&) {
      return std::string();
    }
  };
  orderBy_->AddVariant("BESTELLNUMMER", "order by bl.BESTELLNUMMER");
  orderBy_->AddVariant("DATUM", "order by bl.DATUM");
  orderBy_->AddVariant("BESTELLER", "order by bl.BESTELLER");
  orderBy_->AddVariant("ANSCHRIFT", "order by an.NAME1, an.NAME2, an.NAME3");
  orderBy_->Select("BESTELLNUMMER");
  orderBy_->SetAscending(false);
}

TDMBL::~TDMBL() {
  // An exception leaving a destructor would end the program, so a failing rollback is swallowed. A
  // transaction passed to SetTransaction is left to its owner.
  try {
    TDMMain::EndTransaction(&IBT, false);
    TDMMain::EndTransaction(&IBTStorno, false);
  } catch (...) {
  }
}

namespace {
// ANREDE TITEL NAME1 NAME2 NAME3 CR STRASSE CR PLZ ORT, from the row's columns at first.
std::string Anschrift(db::TStatement& r, std::size_t first) {
  // Reads eight consecutive columns, so kAnschrift must keep exactly this order and first must be
  // the index where the query appends it. Empty parts still leave their blanks: only "Herr" and
  // "Meier" give "Herr  Meier  " before the first line break.
  auto f = [&](std::size_t i) { return TrimRight(r.Field(first + i).AsString()); };
  return f(0) + " " + f(1) + " " + f(2) + " " + f(3) + " " + f(4) + "\r" + f(5) + "\r" + f(6) + " " + f(7);
}
const char* const kAnschrift = "an.ANREDE, an.TITEL, an.NAME1, an.NAME2, an.NAME3, an.STRASSE, o.PLZ, o.ORT";
}  // namespace

// Builds condition text and bound values side by side: each add puts one "and" condition behind
// the "where 1 = 1" of OpenBL and one value under the same parameter name.
void TDMBL::SetFilter(const std::string& blID, const std::string& lieferantID, const std::string& nummer, TDateTime von,
                      TDateTime bis, const std::string& projektID) {
  filter_.clear();
  filterParams_.clear();
  auto add = [&](const std::string& condition, const std::string& name, db::TValue value) {
    filter_ += " and " + condition;
    filterParams_.emplace_back(name, std::move(value));
  };
  if (!blID.empty()) add("bl.ID = :F_ID", "F_ID", blID);
  // InsertBL stores a copy of the supplier's address, so bl.ADR_ID is not the ID chosen here; the
  // comparison goes through ADRESSNUMMER instead.
  if (!lieferantID.empty())
    add("a.ADRESSNUMMER = (select ADRESSNUMMER from T_ADR where ID = :F_LIEF)", "F_LIEF", lieferantID);
  if (!nummer.empty()) add("bl.BESTELLNUMMER starting with :F_NR", "F_NR", nummer);
  if (von.Value() != 0 && bis.Value() != 0) {
    add("bl.DATUM >= :F_VON", "F_VON", von);
    add("bl.DATUM <= :F_BIS", "F_BIS", bis);
  }
  // exists instead of a join keeps a purchase order to one row even when several of its lines
  // belong to the project.
  if (!projektID.empty())
    add("exists (select 1 from T_BL_ZEILEN z join T_VORGANGSZEILEN vz on vz.ID = z.VORGANGZEILE_ID join T_VORGANG v "
        "on v.ID = vz.VORGANG_ID where z.BL_ID = bl.ID and v.PROJ_ID = :F_PROJ)",
        "F_PROJ", projektID);
  TDMMain::StartTransaction(ListTransaction());
  try {
    OpenBL("");
  } catch (const std::exception&) {
    // a failing reopen leaves the list empty
    DSBL.clear();
    DSBLZeilen.clear();
  }
}

// Columns 0 to 6 fill the header fields and the address starts at 7, so a column added before
// kAnschrift shifts that index. The outer joins keep orders whose supplier has no invoice address
// or no town.
void TDMBL::OpenBL(const std::string& id) {
  DSBL.clear();
  TDMMain::StartTransaction(ListTransaction());
  db::TStatement s(ListTransaction());
  ForEachRow(s,
             std::string("select bl.ID, bl.ADR_ID, bl.BESTELLNUMMER, bl.DATUM, bl.BESTELLER, a.ADRESSNUMMER, "
                         "a.MATCHCODE, ") +
                 kAnschrift +
                 " from T_BL bl join T_ADR a on a.ID = bl.ADR_ID left outer join T_ADR_ANSCHRIFTEN an on "
                 "an.ADR_ID = a.ID and an.RE_ANSCHRIFT = 'J' left outer join T_ADR_ORT o on o.ID = an.LAND_PLZ_ORT "
                 "where 1 = 1" +
                 filter_ + " " + orderBy_->GetOrderBy(),
             filterParams_, [&](db::TStatement& r) {
               TBL b;
               b.ID = TrimRight(r.Field(0).AsString());
               b.ADR_ID = TrimRight(r.Field(1).AsString());
               b.BESTELLNUMMER = r.Field(2).AsString();
               b.DATUM = r.Field(3).AsDateTime();
               b.BESTELLER = r.Field(4).AsString();
               b.ADRESSNUMMER = r.Field(5).AsString();
               b.MATCHCODE = r.Field(6).AsString();
               b.ANSCHRIFT = Anschrift(r, 7);
               DSBL.push_back(std::move(b));
             });
  // With an empty or unknown id the first row stays current; an empty list gives -1, which also
  // empties the lines.
  current_ = DSBL.empty() ? -1 : 0;
  for (std::size_t i = 0; i < DSBL.size(); ++i)
    if (!id.empty() && DSBL[i].ID == id) current_ = int(i);
  DSBLDataChange();
}

void TDMBL::CloseBL(bool commit) {
  DSBL.clear();
  DSBLZeilen.clear();
  current_ = -1;
  // commit matters only for IBT; a transaction set from outside keeps running.
  if (ListTransaction() == &IBT) TDMMain::EndTransaction(&IBT, commit);
}

void TDMBL::SetCurrent(int index) {
  current_ = index >= 0 && index < int(DSBL.size()) ? index : -1;
  DSBLDataChange();
}

void TDMBL::DSBLDataChange() {
  DSBLZeilen.clear();
  if (current_ < 0) return;
  db::TStatement s(ListTransaction());
  ForEachRow(
      s,
      std::string("select z.ID, z.VORGANGZEILE_ID, z.MENGE, z.PREIS_EK, a.ARTIKELNUMMER_E, a.ARTIKELNUMMER_H, "
                  "a.KURZTEXT, a.TEXT_STAMM, a.TEXT_VARI, a.TEXT_USER, a.PREIS_LISTE, a.PROZ_EK, v.VORGANGSNUMMER, "
                  "v.MATCHCODE, k.ADRESSNUMMER, k.MATCHCODE, ") +
          kAnschrift +
          " from T_BL_ZEILEN z join T_VORGANGSZEILEN vz on vz.ID = z.VORGANGZEILE_ID join T_ART a on "
          "a.VORGANGZEILE_ID = vz.ID join T_VORGANG v on v.ID = vz.VORGANG_ID join T_ADR k on k.ID = v.KUNDEN_ID "
          "join T_ADR_ANSCHRIFTEN an on an.ADR_ID = k.ID and an.LI_ANSCHRIFT = 'J' left outer join T_ADR_ORT o on "
          "o.ID = an.LAND_PLZ_ORT where z.BL_ID = :BL_ID order by z.ID",
      {{"BL_ID", DSBL[size_t(current_)].ID}}, [&](db::TStatement& r) {
        TBLZeile z;
        z.ID = TrimRight(r.Field(0).AsString());
        z.VORGANGZEILE_ID = TrimRight(r.Field(1).AsString());
        z.MENGE = r.Field(2).AsInt32();
        z.PREIS_EK = r.Field(3).AsCurrency();
        z.ARTIKELNUMMER_E = r.Field(4).AsString();
        z.ARTIKELNUMMER_H = r.Field(5).AsString();
        z.KURZTEXT = r.Field(6).AsString();
        // ARTIKELTEXT starts with ARTIKELNUMMER_H on its own line, followed by columns 7 to 9:
        // TEXT_STAMM, TEXT_VARI and TEXT_USER. Without a converter only the number and its line
        // break remain.
        z.ARTIKELTEXT = z.ARTIKELNUMMER_H + "\r";
        if (RichTextToPlain)
          for (std::size_t t = 7; t <= 9; ++t) z.ARTIKELTEXT += RichTextToPlain(r.Field(t).AsString());
        z.PREIS_LISTE = r.Field(10).AsCurrency();
        z.PROZ_EK = r.Field(11).AsCurrency();
        z.VORGANGSNUMMER = r.Field(12).AsString();
        z.MATCHCODE = r.Field(13).AsString();
        z.KUNDE_ADRESSNUMMER = r.Field(14).AsString();
        z.KUNDE_MATCHCODE = r.Field(15).AsString();
        z.KUNDENANSCHRIFT = Anschrift(r, 16);
        z.VORGANG = z.VORGANGSNUMMER + " " + z.MATCHCODE;
        DSBLZeilen.push_back(std::move(z));
      });
}

bool TDMBL::A_StornoExecute() {
  if (current_ < 0) return false;
  // A copy, because Storno reopens the list and a reference into DSBL would not survive that.
  const TBL b = DSBL[size_t(current_)];
  return Stornieren(b.ID, b.BESTELLNUMMER);
}

bool TDMBL::A_EinzelstornoExecute(int zeile) {
  if (current_ < 0 || zeile < 0 || zeile >= int(DSBLZeilen.size())) return false;
  return ZeileStornieren(DSBLZeilen[size_t(zeile)].ID, DSBL[size_t(current_)].BESTELLNUMMER);
}

void TDMBL::SetTransaction(db::TTransaction* transaction, const std::string& reportFormID) {
  reportFormID_ = reportFormID;
  // The pointer is not owned and must stay valid while the list is in use. Inserts ignore it and
  // go by their own parameter.
  transaction_ = transaction ? transaction : &IBT;
}

// own tells the caller whether it must commit or roll back itself. A given transaction is neither
// started nor ended here, so its owner can write a header and its lines as one unit.
db::TTransaction* TDMBL::WriteTransaction(db::TTransaction* given, bool& own) {
  own = !given;
  if (given) return given;
  TDMMain::StartTransaction(&IBT);
  return &IBT;
}

// Returns the ID that InsertBLZeile takes as blID. Address copy and header share one transaction,
// so on IBT a failing insert takes the copy back too; on a given transaction the exception leaves
// the rollback to the caller.
TUID TDMBL::InsertBL(db::TTransaction* transaction, const std::string& lieferantID, const std::string& bestellnummer,
                     const std::optional<std::string>& vortext, const std::optional<std::string>& nachtext) {
  bool own = false;
  db::TTransaction* t = WriteTransaction(transaction, own);
  try {
    const std::string id = dm_.GetNewID();
    const TUID adr = dm_.CopyAdresse(lieferantID, "-1", "-1", t);
    db::TStatement s(t);
    Exec(s,
         "insert into T_BL (ID, ADR_ID, BESTELLNUMMER, DATUM, VORTEXT, NACHTEXT, BESTELLER) "
         "values (:ID, :ADR_ID, :BESTELLNUMMER, :DATUM, :VORTEXT, :NACHTEXT, :BESTELLER)",
         {{"ID", id},
          {"ADR_ID", std::string(adr)},
          {"BESTELLNUMMER", bestellnummer},
          {"DATUM", TDateTime::Now()},
          {"VORTEXT", Text(vortext)},
          {"NACHTEXT", Text(nachtext)},
          {"BESTELLER", std::string(qvoConfig->AktUser)}});
    if (own) IBT.Commit();
    return TUID(id);
  } catch (...) {
    if (own && IBT.Active()) IBT.Rollback();
    throw;
  }
}

void TDMBL::InsertBLZeile(db::TTransaction* transaction, const std::string& blID, const std::string& vorgangzeileID,
                          Currency preisEK, int menge) {
  // Checked before a transaction is begun: a quantity of zero or less writes nothing and raises no
  // error.
  if (menge <= 0) return;
  bool own = false;
  db::TTransaction* t = WriteTransaction(transaction, own);
  try {
    db::TStatement s(t);
    Exec(s,
         "insert into T_BL_ZEILEN (ID, BL_ID, VORGANGZEILE_ID, PREIS_EK, MENGE) "
         "values (:ID, :BL_ID, :VORGANGZEILE_ID, :PREIS_EK, :MENGE)",
         {{"ID", dm_.GetNewID()},
          {"BL_ID", blID},
          {"VORGANGZEILE_ID", vorgangzeileID},
          {"PREIS_EK", preisEK},
          {"MENGE", menge}});
    if (own) IBT.Commit();
  } catch (...) {
    if (own && IBT.Active()) IBT.Rollback();
    throw;
  }
}

bool TDMBL::HatBestellungen(db::TTransaction* transaction, const std::string& vorgangID) {
  if (!transaction) throw std::runtime_error(Msg(TMsg::ObjektNichtInitialisiert));
  db::TStatement s(transaction);
  const bool found =
      Open(s,
           "select first 1 1 from T_BL_ZEILEN blz join T_VORGANGSZEILEN vz on vz.ID = blz.VORGANGZEILE_ID "
           "where vz.VORGANG_ID=:VORGANG_ID",
           {{"VORGANG_ID", vorgangID}});
  s.Close();
  return found;
}

// Takes one of two paths, both on the stock records named by BESTELL_LAGER_NR in the order's
// lines. Nothing is committed here, so after an exception the caller has to roll back the updates
// already made.
void TDMBL::LagerStornieren(db::TTransaction* transaction, const std::string& vorgangID, bool lagerbestellung) {
  if (!transaction) throw std::runtime_error(Msg(TMsg::TransactionNichtUebergeben));
  if (vorgangID.empty()) return;
  const std::string inOrder =
      "(select BESTELL_LAGER_NR from T_VORGANGSZEILEN where VORGANG_ID=:VORGANG_ID and BESTELL_LAGER_NR is not null)";
  const char* const defaultStore =
      "update T_BESTELL_LAGER set LAM=LAM+:MENGE where ART_ID=:ART_ID and "
      "LAGER_ID=(select first 1 ID from T_ART_LAGER where DEFAULTL='J')";
  db::TStatement s(transaction), u(transaction);
  struct TRecord {
    std::string id, art;
    int gem = 0, zlm = 0, lam = 0;
  };
  // Collects the rows before they are updated, so the cursor does not run over rows being changed.
  // It is a function because the second path may read only after its transfers are undone.
  auto readRecords = [&] {
    std::vector<TRecord> records;
    ForEachRow(s, "select ID, ART_ID, GEM, ZLM, LAM from T_BESTELL_LAGER where ID in " + inOrder,
               {{"VORGANG_ID", vorgangID}}, [&](db::TStatement& r) {
                 records.push_back({TrimRight(r.Field(0).AsString()), TrimRight(r.Field(1).AsString()),
                                    r.Field(2).AsInt32(), r.Field(3).AsInt32(), r.Field(4).AsInt32()});
               });
    return records;
  };
  if (lagerbestellung) {
    for (const TRecord& r : readRecords()) {
      // Subtracts the values just read. With ZLM 2 and GEM 5 the record loses both, and the
      // default store's LAM falls by 5, as the adding update gets -5.
      Exec(u, "update T_BESTELL_LAGER set ZLM=ZLM-:ZLM, GEM=GEM-:GEM where ID=:ID",
           {{"ZLM", r.zlm}, {"GEM", r.gem}, {"ID", r.id}});
      Exec(u, defaultStore, {{"MENGE", -r.gem}, {"ART_ID", r.art}});
    }
    return;
  }
  struct TUmbuchung {
    std::string kunde, lager;
    int menge = 0;
  };
  std::vector<TUmbuchung> umbuchungen;
  ForEachRow(s,
             "select BESTELL_LAGER_ID, BESTELL_LAGER_ID_LAGER, MENGE from T_LAGER_UMBUCHUNG "
             "where BESTELL_LAGER_ID in " +
                 inOrder + " order by ID",
             {{"VORGANG_ID", vorgangID}}, [&](db::TStatement& r) {
               umbuchungen.push_back(
                   {TrimRight(r.Field(0).AsString()), TrimRight(r.Field(1).AsString()), r.Field(2).AsInt32()});
             });
  // Each transfer goes back from the kunde record to the lager record. With LAM, GEM and BEM at 5
  // and a transfer of 3, the first drops to 2, 2 and 2 and the second gains 3 in LAM.
  for (const TUmbuchung& x : umbuchungen) {
    Exec(u, "update T_BESTELL_LAGER set LAM=LAM-:MENGE, GEM=GEM-:MENGE, BEM=BEM-:MENGE where ID=:ID",
         {{"MENGE", x.menge}, {"ID", x.kunde}});
    Exec(u, "update T_BESTELL_LAGER set LAM=LAM+:MENGE where ID=:ID", {{"MENGE", x.menge}, {"ID", x.lager}});
  }
  // Read again on purpose: only the LAM left after the transfers, 2 in that case, goes to the
  // default store. Values read before the loop would credit 5 and count the 3 transferred pieces
  // twice.
  for (const TRecord& r : readRecords()) {
    Exec(u, defaultStore, {{"MENGE", r.lam}, {"ART_ID", r.art}});
    Exec(u, "update T_BESTELL_LAGER set LAM=LAM-:LAM, GEM=GEM-:LAM where ID=:ID", {{"LAM", r.lam}, {"ID", r.id}});
  }
}

bool TDMBL::Stornieren(const std::string& blID, const std::string& bestellnummer) {
  return Storno("blz.BL_ID=:ID", blID, bestellnummer, "", true);
}

bool TDMBL::ZeileStornieren(const std::string& zeileID, const std::string& bestellnummer) {
  return Storno("blz.ID=:ID", zeileID, bestellnummer, "Einzelstorno", false);
}

// where is one of two fixed conditions and must fit id: the BL_ID for a whole order, the line's
// own ID for a single line. Returns true only after the commit.
bool TDMBL::Storno(const std::string& where, const std::string& id, const std::string& nummer,
                   const std::string& matchcode, bool ganzeBestellung) {
  TDMMainUI& ui = dm_.UI();
  bool done = false;
  if (ui.AskYesNo(Msg(TMsg::VorgangStornierenFrage))) {
    TWaitCursor cursor(ui);
    bool refused = false;
    try {
      TDMMain::StartTransaction(&IBTStorno);
      struct TLine {
        std::string record;
        int menge = 0;
      };
      std::vector<TLine> lines;
      db::TStatement s(&IBTStorno), u(&IBTStorno);
      // Every line is checked before the first update. With BEM 10, GEM 7 and MENGE 4 only 6 would
      // stay ordered against 7 received, so the whole cancellation is refused; with GEM 6 it goes
      // through. A line without a stock record cannot cause a refusal.
      ForEachRow(s,
                 "select blz.BL_ID, blz.VORGANGZEILE_ID, blz.MENGE, vz.BESTELL_LAGER_NR, bl.BEM, bl.GEM "
                 "from T_BL_ZEILEN blz left outer join T_VORGANGSZEILEN vz on vz.ID = blz.VORGANGZEILE_ID "
                 "left outer join T_BESTELL_LAGER bl on bl.ID = vz.BESTELL_LAGER_NR where " +
                     where,
                 {{"ID", id}}, [&](db::TStatement& r) {
                   // What was received stays ordered: cancelling it would leave the
                   // ordered count below the received one.
                   if (!r.Field(3).IsNull() && r.Field(4).AsInt32() - r.Field(2).AsInt32() < r.Field(5).AsInt32())
                     refused = true;
                   lines.push_back({TrimRight(r.Field(3).AsString()), r.Field(2).AsInt32()});
                 });
      if (refused) {
        IBTStorno.Rollback();
      } else {
        for (const TLine& l : lines)
          if (!l.record.empty())
            Exec(u, "update T_BESTELL_LAGER set BEM=BEM-:MENGE where ID=:ID", {{"MENGE", l.menge}, {"ID", l.record}});
        // The lines go before the header they point to. Cancelling a single line keeps the header
        // in T_BL, even when that line was the last one.
        if (ganzeBestellung) {
          Exec(u, "delete from T_BL_ZEILEN where BL_ID=:ID", {{"ID", id}});
          Exec(u, "delete from T_BL where ID=:ID", {{"ID", id}});
        } else {
          Exec(u, "delete from T_BL_ZEILEN where ID=:ID", {{"ID", id}});
        }
        // Written in the same transaction, so the cancellation and its journal entry are stored
        // together or not at all.
        dm_.InsertStornoJournal(nummer, matchcode, "", &IBTStorno);
        IBTStorno.Commit();
        done = true;
      }
    } catch (...) {
      // The error is shown and then thrown on, so the reopening below is skipped and callers must
      // expect the exception.
      if (IBTStorno.Active()) IBTStorno.Rollback();
      ui.ShowError(Msg(TMsg::FehlerBeimStornieren));
      throw;
    }
    if (refused)
      ui.ShowError(
          _("Die Bestellung kann nicht storniert werden: Für mindestens einen Artikel wurde bereits Ware "
            "erhalten (Wareneingang). Erhaltene Mengen können nicht storniert werden."));
  }
  // Reached after a No or a refusal too. The fallback rereads only while the list's transaction is
  // active and makes the first row current again.
  if (OnListeNeuOeffnen)
    OnListeNeuOeffnen();
  else if (ListTransaction()->Active())
    OpenBL("");
  return done;
}

}  // namespace kelmoria

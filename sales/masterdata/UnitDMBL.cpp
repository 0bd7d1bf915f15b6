#include "UnitDMBL.h"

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

TBLAusgabe& Ausgabe() {
  static TBLAusgabe a;
  return a;
}

}  // namespace

void SetBLAusgabe(TBLAusgabe ausgabe) { Ausgabe() = std::move(ausgabe); }

bool TDMBL::A_AusgabeEnabled() const { return bool(Ausgabe()); }

void TDMBL::A_AusgabeExecute() {
  if (Ausgabe()) Ausgabe()(*this, reportFormID_);
}

TDMBL::TDMBL(TDMMain& dm)
    : IBT(&dm.IBDatabase1, ReadCommittedNowait()), IBTStorno(&dm.IBDatabase1, ReadCommittedNowait()), dm_(dm) {}

TDMBL::~TDMBL() {
  try {
    TDMMain::EndTransaction(&IBT, false);
    TDMMain::EndTransaction(&IBTStorno, false);
  } catch (...) {
  }
}

void TDMBL::SetTransaction(db::TTransaction* transaction, const std::string& reportFormID) {
  reportFormID_ = reportFormID;
  transaction_ = transaction ? transaction : &IBT;
}

db::TTransaction* TDMBL::WriteTransaction(db::TTransaction* given, bool& own) {
  own = !given;
  if (given) return given;
  TDMMain::StartTransaction(&IBT);
  return &IBT;
}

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
  for (const TUmbuchung& x : umbuchungen) {
    Exec(u, "update T_BESTELL_LAGER set LAM=LAM-:MENGE, GEM=GEM-:MENGE, BEM=BEM-:MENGE where ID=:ID",
         {{"MENGE", x.menge}, {"ID", x.kunde}});
    Exec(u, "update T_BESTELL_LAGER set LAM=LAM+:MENGE where ID=:ID", {{"MENGE", x.menge}, {"ID", x.lager}});
  }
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
        if (ganzeBestellung) {
          Exec(u, "delete from T_BL_ZEILEN where BL_ID=:ID", {{"ID", id}});
          Exec(u, "delete from T_BL where ID=:ID", {{"ID", id}});
        } else {
          Exec(u, "delete from T_BL_ZEILEN where ID=:ID", {{"ID", id}});
        }
        dm_.InsertStornoJournal(nummer, matchcode, "", &IBTStorno);
        IBTStorno.Commit();
        done = true;
      }
    } catch (...) {
      if (IBTStorno.Active()) IBTStorno.Rollback();
      ui.ShowError(Msg(TMsg::FehlerBeimStornieren));
      throw;
    }
    if (refused)
      ui.ShowError(
          _("Die Bestellung kann nicht storniert werden: Für mindestens einen Artikel wurde bereits Ware "
            "erhalten (Wareneingang). Erhaltene Mengen können nicht storniert werden."));
  }
  if (OnListeNeuOeffnen) OnListeNeuOeffnen();
  return done;
}

}  // namespace kelmoria

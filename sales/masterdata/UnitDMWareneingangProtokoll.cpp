/*
 * Keeps the goods-receipt log as an in-memory list and takes single receipts back. SetFilter
 * builds the where clause with its parameters, starts IBT and lets OpenProtokoll read the rows
 * into DS1, with current_ marking the selected one. Stornieren works on that row and needs IBT
 * still active, so it follows a successful SetFilter; it reloads the list with the stored filter.
 * InsertProtokoll adds log rows either in a caller's transaction or in IBT, and does not refresh
 * DS1.
 */
#include "UnitDMWareneingangProtokoll.h"

#include "UnitDMLager.h"
#include "UnitDMMain.h"
#include "UnitMasterdataDB.h"

namespace kelmoria {

using namespace masterdata;

namespace {
const int kTitleMarkers = 0;  // drawn by the log frame
}

TDMWareneingangProtokoll::TDMWareneingangProtokoll(TDMMain& dm)
    : IBT(&dm.IBDatabase1, ReadCommittedNowait()), dm_(dm), orderBy_(std::make_unique<TOrderBy>(&kTitleMarkers)) {
  // Each variant maps a column name to a complete order clause, with a second key so that rows
  // equal in the first still come in a defined sequence. OpenProtokoll reads the clause when it
  // builds its query, so a changed choice shows after the next load. The start is by date,
  // descending.
  orderBy_->AddVariant("DATUM", "order by p.DATUM, v.VORGANGSNUMMER");
  orderBy_->AddVariant("VORGANGSNUMMER", "order by v.VORGANGSNUMMER, p.DATUM");
  orderBy_->AddVariant("MATCHCODE", "order by v.MATCHCODE, p.DATUM");
  orderBy_->AddVariant("ARTIKELNUMMER_H", "order by a.ARTIKELNUMMER_H, p.DATUM");
  orderBy_->AddVariant("KURZTEXT", "order by a.KURZTEXT,p.DATUM");
  orderBy_->AddVariant("MENGE", "order by p.MENGE, p.DATUM");
  orderBy_->AddVariant("PREIS_EK", "order by a.PREIS_EK,p.DATUM");
  orderBy_->Select("DATUM");
  orderBy_->SetAscending(false);
}

TDMWareneingangProtokoll::~TDMWareneingangProtokoll() {
  // An exception leaving a destructor would end the program, so a failing rollback is swallowed
  // here.
  try {
    TDMMain::EndTransaction(&IBT, false);
  } catch (...) {
  }
}

void TDMWareneingangProtokoll::SetFilter(const std::string& eintragID, const std::string& projektID, TDateTime bis,
                                         TDateTime von) {
  projektID_ = projektID;
  std::string f;
  decltype(params_) params;
  // The first condition gets " where ", later ones " and ". The leading blank matters because the
  // text is appended directly to the last join: a project alone gives " where v.PROJ_ID =
  // :PROJ_ID".
  auto add = [&](const std::string& cond) { f += (f.empty() ? " where " : " and ") + cond; };
  if (!eintragID.empty()) {
    add("p.ID = :ID");
    params.emplace_back("ID", eintragID);
  }
  // Both dates must be set; one alone gives no period. Between includes both ends.
  if (von.Value() != 0 && bis.Value() != 0) {
    add("p.DATUM between :VON and :BIS");
    params.emplace_back("VON", TDateTime::FromSysDays(von.ToSysDays()));
    params.emplace_back("BIS", TDateTime::FromSysDays(bis.ToSysDays()));
  }
  // The project belongs to the joined document, so with this condition log rows that have no
  // document drop out despite the left joins.
  if (!projektID.empty()) {
    add("v.PROJ_ID = :PROJ_ID");
    params.emplace_back("PROJ_ID", projektID);
  }
  try {
    filter_ = f;
    params_ = params;
    TDMMain::StartTransaction(&IBT);
    OpenProtokoll({});
  } catch (const std::exception&) {
    // the list keeps what it showed
  }
}

void TDMWareneingangProtokoll::OpenProtokoll(const std::string& positionID) {
  // Rows are collected apart and moved to DS1 only after the whole read succeeded, so a failure
  // midway leaves both the list and current_ untouched.
  std::vector<TProtokollZeile> rows;
  db::TStatement s(&IBT);
  ForEachRow(s,
             "select p.ID, p.VORGANGZEILE_ID, p.MENGE, p.DATUM, a.ARTIKELNUMMER_H, a.KURZTEXT, a.PREIS_EK, "
             "v.VORGANGSNUMMER, v.MATCHCODE from T_WE_PROTOKOLL p "
             "left outer join T_VORGANGSZEILEN vz on vz.ID = p.VORGANGZEILE_ID "
             "left outer join T_ART a on a.ID = vz.ART_ID "
             "left outer join T_VORGANG v on v.ID = vz.VORGANG_ID" +
                 filter_ + " " + orderBy_->GetOrderBy(),
             params_, [&](db::TStatement& r) {
               // Fields are read by position and must follow the select list. The left joins keep
               // log rows whose order line, article or document is not found; their columns are
               // null and the defaults of TProtokollZeile stay.
               TProtokollZeile z;
               z.ID = TrimRight(r.Field(0).AsString());
               z.VORGANGZEILE_ID = TrimRight(r.Field(1).AsString());
               z.MENGE = r.Field(2).AsInt32();
               z.DATUM = r.Field(3).AsDateTime();
               if (!r.Field(4).IsNull()) z.ARTIKELNUMMER_H = TrimRight(r.Field(4).AsString());
               if (!r.Field(5).IsNull()) z.KURZTEXT = TrimRight(r.Field(5).AsString());
               if (!r.Field(6).IsNull()) z.PREIS_EK = r.Field(6).AsCurrency();
               if (!r.Field(7).IsNull()) z.VORGANGSNUMMER = TrimRight(r.Field(7).AsString());
               if (!r.Field(8).IsNull()) z.MATCHCODE = TrimRight(r.Field(8).AsString());
               rows.push_back(std::move(z));
             });
  DS1 = std::move(rows);
  // The first row is the fallback when positionID is empty or not among the rows; -1 marks an
  // empty list.
  current_ = DS1.empty() ? -1 : 0;
  if (!positionID.empty())
    for (std::size_t i = 0; i < DS1.size(); ++i)
      if (DS1[i].ID == positionID) current_ = int(i);
}

void TDMWareneingangProtokoll::CloseProtokoll(bool commit) { TDMMain::EndTransaction(&IBT, commit); }

void TDMWareneingangProtokoll::SetCurrent(int index) {
  if (index >= 0 && index < int(DS1.size())) current_ = index;
}

void TDMWareneingangProtokoll::InsertProtokoll(db::TTransaction* transaction, const std::string& vorgangzeileID,
                                               int menge) {
  if (menge <= 0) return;
  // A caller's transaction is neither committed nor rolled back here, so the log row stands or
  // falls with the caller's other writes. The exception is passed on in both cases.
  db::TTransaction* t = transaction ? transaction : &IBT;
  if (!transaction) TDMMain::StartTransaction(&IBT);
  try {
    db::TStatement s(t);
    Exec(s, "insert into T_WE_PROTOKOLL (VORGANGZEILE_ID, MENGE, DATUM) values (:VZ, :MENGE, :DATUM)",
         {{"VZ", vorgangzeileID}, {"MENGE", menge}, {"DATUM", TDateTime::Date()}});
    if (!transaction) IBT.Commit();
  } catch (...) {
    if (!transaction && IBT.Active()) IBT.Rollback();
    throw;
  }
}

void TDMWareneingangProtokoll::Stornieren() {
  if (!IBT.Active() || current_ < 0 || current_ >= int(DS1.size())) return;
  // A copy, since the reload at the end replaces DS1.
  const TProtokollZeile z = DS1[std::size_t(current_)];
  db::TStatement s(&IBT);
  try {
    std::string record, artID;
    // adrTyp stays -1 when the document has no address, which leads to the branch without a
    // default store booking.
    int bem = 0, gem = 0, zlm = 0, lam = 0, adrTyp = -1;
    if (Open(s,
             "select b.ID, b.ART_ID, b.BEM, b.GEM, b.ZLM, b.LAM, a.ADR_TYP from T_VORGANGSZEILEN vz "
             "join T_BESTELL_LAGER b on b.ID = vz.BESTELL_LAGER_NR "
             "left outer join T_VORGANG v on v.ID = vz.VORGANG_ID left outer join T_ADR a on a.ID = v.KUNDEN_ID "
             "where vz.ID=:ID",
             {{"ID", z.VORGANGZEILE_ID}})) {
      record = TrimRight(s.Field(0).AsString());
      artID = TrimRight(s.Field(1).AsString());
      bem = s.Field(2).AsInt32();
      gem = s.Field(3).AsInt32();
      zlm = s.Field(4).AsInt32();
      lam = s.Field(5).AsInt32();
      if (!s.Field(6).IsNull()) adrTyp = s.Field(6).AsInt32();
    }
    // The values are copied out first because the same statement runs the updates below.
    s.Close();
    if (!record.empty()) {
      if (adrTyp == 0) {
        // A stock order booked its goods into the default store; when the
        // receipt completed it, the record held nothing any more.
        BucheStammlager(&IBT, artID, -z.MENGE);
        // Completed means everything ordered was received and nothing is left in LAM. With BEM,
        // GEM and ZLM at 10 and LAM 0, taking back 4 gives GEM 6, ZLM 0, LAM 6. Subtracting from
        // LAM as in the other branch would give -4 here.
        const bool abgeschlossen = bem == gem && zlm == gem && lam == 0 && gem > 0;
        if (abgeschlossen)
          Exec(s, "update T_BESTELL_LAGER set GEM=GEM-:MENGE, ZLM=0, LAM=:LAM where ID=:ID",
               {{"MENGE", z.MENGE}, {"LAM", gem - z.MENGE}, {"ID", record}});
        else
          Exec(s, "update T_BESTELL_LAGER set GEM=GEM-:MENGE, LAM=LAM-:MENGE where ID=:ID",
               {{"MENGE", z.MENGE}, {"ID", record}});
      } else {
        Exec(s, "update T_BESTELL_LAGER set GEM=GEM-:MENGE, LAM=LAM-:MENGE where ID=:ID",
             {{"MENGE", z.MENGE}, {"ID", record}});
      }
    }
    // Runs also when no stock record was found; then only the log row goes. It shares the
    // transaction with the counters, so both change together or not at all.
    Exec(s, "delete from T_WE_PROTOKOLL where ID=:ID", {{"ID", z.ID}});
    // Retaining keeps IBT active, which the reload and a further cancellation need.
    IBT.CommitRetaining();
  } catch (...) {
    IBT.Rollback();
    throw;
  }
  OpenProtokoll({});
}

}  // namespace kelmoria

#include "UnitDMArtKondition.h"

#include <clocale>
#include <cstdlib>

#include "Translation.h"
#include "UnitDMMain.h"
#include "UnitMessages.h"

namespace kelmoria {

using memtable::TFieldKind;
using memtable::TRowRef;
using memtable::TUpdateStatus;
using namespace masterdata;

namespace {

// Restores the attached state of the calculated-fields handler in every case.
struct TCalcDetach {
  bool& attached;
  bool saved;
  explicit TCalcDetach(bool& a) : attached(a), saved(a) { attached = false; }
  ~TCalcDetach() { attached = saved; }
};

// A price typed with the user's decimal separator; no number gives 0.
float ParsePreis(std::string s) {
  const char sep = *std::localeconv()->decimal_point;
  for (char& c : s)
    if (c == ',' || c == '.') c = sep;
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  if (end == s.c_str()) return 0;
  while (*end == ' ') ++end;
  return *end ? 0.0f : v;
}
}  // namespace

TDMArtKondition::TDMArtKondition(TDMMain& dm, TArtKonditionDialogs* dialogs)
    : TCustomDataModul(dm), dialogs_(dialogs) {
  CDSKondition.OnNewRecord = [this](memtable::TMemTable& t) {
    if (loading_) return;
    const bool first = t.RecordCount() == 0;
    t.SetValue("ID", dm_.GetNewID());
    t.SetValue("KONDITION_ID", dm_.GetNewID());
    if (!artID_.empty()) t.SetValue("ART_ID", artID_.str());
    SetKonditionDefaults(t);
    t.SetValue("PREIS_EK", Currency());
    t.SetValue("PREIS_LISTE", Currency());
    t.SetValue("DEFAULTL", std::string(first ? "J" : "N"));
    t.SetValue("ARTIKELNUMMER", Artikelnummer.empty() ? std::string("DUMMY") : Artikelnummer);
  };
  CDSKondition.OnCalcFields = [this](memtable::TMemTable& t) {
    if (calcAttached_) CalcFields(t);
  };
  CreateFields();
}

void TDMArtKondition::CreateFields() {
  CDSKondition.ClearFields();
  for (const char* f : {"ID", "ART_ID", "KONDITION_ID", "ADR_ID"})
    CDSKondition.AddField({f, TFieldKind::String, 30, true});
  CDSKondition.AddField({"ARTIKELNUMMER", TFieldKind::String, 250, true});
  CDSKondition.AddField({"PREIS_EK", TFieldKind::Currency, 0, true, false, "0.00"});
  CDSKondition.AddField({"PREIS_LISTE", TFieldKind::Currency, 0, true, false, "0.00"});
  CDSKondition.AddField({"DEFAULTL", TFieldKind::String, 1, true});
  AddKonditionFields(CDSKondition);
  CDSKondition.AddField({"ADRESSNUMMER", TFieldKind::String, 50, false, true});
  CDSKondition.AddField({"ANSCHRIFT", TFieldKind::String, 153, false, true});
  CDSKondition.AddField({"W_FAKTOR", TFieldKind::Currency, 0, false, true});
  CDSKondition.AddField({"W_KUERZEL", TFieldKind::String, 10, false, true});
  CDSKondition.CreateDataSet();
}

void TDMArtKondition::OpenArtikel(const std::string& artID) {
  artID_ = artID;
  Load(" and (ak.ART_ID = :ART_ID)", {{"ART_ID", artID_.str()}});
}

void TDMArtKondition::OpenQuery(const std::string& filter, const std::string&) { Load(filter, {}); }

void TDMArtKondition::OpenRecord(const std::string& id) {
  currentID_ = id;
  Load(" and (ak.ID = :ID)", {{"ID", currentID_.str()}});
}

void TDMArtKondition::Load(const std::string& restriction, const TParams& params) {
  if (!CDSKondition.Active()) CDSKondition.CreateDataSet();
  loading_ = true;
  CDSKondition.DisableControls();
  try {
    if (Transaction()->Active()) {
      TCalcDetach detach(calcAttached_);
      const std::string sql =
          std::string("select ak.ID, ak.ART_ID, ak.KONDITION_ID, ak.ADR_ID, ak.ARTIKELNUMMER, ak.PREIS_EK, "
                      "ak.PREIS_LISTE, ak.DEFAULTL, ") +
          kKonditionSpalten +
          " from T_ART_KONDITIONEN ak join T_KONDITIONEN k on ak.KONDITION_ID = k.ID where (ak.ID is not null)" +
          restriction;
      AppendRows(CDSKondition, SQL, sql, params);
    }
    CDSKondition.First();
    CDSKondition.MergeChangeLog();
  } catch (...) {
    SQL.Close();
    loading_ = false;
    CDSKondition.EnableControls();
    throw;
  }
  loading_ = false;
  CDSKondition.EnableControls();
}

void TDMArtKondition::CalcFields(memtable::TMemTable& t) {
  const std::string adrID = t.AsString("ADR_ID");
  StartTransaction(&IBTEinzel);
  try {
    if (Open(SQLEinzel,
             "select a.ADRESSNUMMER, an.NAME1, an.NAME2, an.NAME3, w.FAKTOR, w.KUERZEL from T_ADR a left outer "
             "join T_ADR_ANSCHRIFTEN an on an.ADR_ID = a.ID and an.RE_ANSCHRIFT = 'J' left outer join "
             "T_ADR_WAEHRUNG w on w.ADR_ID = a.ID where a.ID = :ID",
             {{"ID", adrID}})) {
      auto v = RowValues(SQLEinzel);
      t.SetValue("ADRESSNUMMER", v[0]);
      t.SetValue("ANSCHRIFT", memtable::ValueAsString(v[1]) + " " + memtable::ValueAsString(v[2]) + " " +
                                   memtable::ValueAsString(v[3]));
      t.SetValue("W_FAKTOR", v[4]);
      t.SetValue("W_KUERZEL", v[5]);
    }
    SQLEinzel.Close();
  } catch (...) {
    SQLEinzel.Close();
    IBTEinzel.Rollback();
    throw;
  }
  IBTEinzel.Rollback();
}

void TDMArtKondition::Save(bool commit) {
  SaveAndClose(CDSKondition, commit, [this] { WriteChanges(); });
}

void TDMArtKondition::WriteChanges() {
  if (CDSKondition.ChangeCount() == 0) return;
  RequireActiveToSave(Transaction());
  const std::string updLink =
      "update T_ART_KONDITIONEN set ARTIKELNUMMER=:ARTIKELNUMMER, PREIS_EK=:PREIS_EK, PREIS_LISTE=:PREIS_LISTE, "
      "DEFAULTL=:DEFAULTL where ID=:ID";
  auto insertLink = [&](const TRowRef& r) {
    Exec(SQL,
         "insert into T_ART_KONDITIONEN (ID, ART_ID, KONDITION_ID, ADR_ID, ARTIKELNUMMER, PREIS_EK, PREIS_LISTE, "
         "DEFAULTL) values (:ID, :ART_ID, :KONDITION_ID, :ADR_ID, :ARTIKELNUMMER, :PREIS_EK, :PREIS_LISTE, "
         ":DEFAULTL)",
         {{"ID", P(r, "ID")},
          {"ART_ID", P(r, "ART_ID")},
          {"KONDITION_ID", P(r, "KONDITION_ID")},
          {"ADR_ID", P(r, "ADR_ID")},
          {"ARTIKELNUMMER", P(r, "ARTIKELNUMMER")},
          {"PREIS_EK", P(r, "PREIS_EK")},
          {"PREIS_LISTE", P(r, "PREIS_LISTE")},
          {"DEFAULTL", P(r, "DEFAULTL")}});
  };
  CDSKondition.ApplyChanges({}, [&](const TRowRef& r) {
    const TParams kondition = KonditionParams(r);
    const TParams link = {{"ID", P(r, "ID")},
                          {"ARTIKELNUMMER", P(r, "ARTIKELNUMMER")},
                          {"PREIS_EK", P(r, "PREIS_EK")},
                          {"PREIS_LISTE", P(r, "PREIS_LISTE")},
                          {"DEFAULTL", P(r, "DEFAULTL")}};
    bool update = r.Status() == TUpdateStatus::Modified;
    if (r.Status() == TUpdateStatus::Inserted) {
      // After an earlier failed save in the same transaction the condition row exists already.
      const bool exists = Open(SQL, "select ID from T_KONDITIONEN where ID=:ID", {{"ID", P(r, "KONDITION_ID")}});
      SQL.Close();
      if (exists) {
        update = true;
      } else {
        Exec(SQL, kInsertKondition, kondition);
        insertLink(r);
      }
    }
    if (update) {
      Exec(SQL, kUpdateKondition, kondition);
      // An earlier failed save may have written the condition row but not its link.
      if (Exec(SQL, updLink, link) == 0 && r.Status() == TUpdateStatus::Inserted) insertLink(r);
    }
    if (r.Status() == TUpdateStatus::Deleted)
      Exec(SQL, "delete from T_ART_KONDITIONEN where ID=:ID", {{"ID", P(r, "ID")}});
  });
}

bool TDMArtKondition::IsModified() { return CDSKondition.Active() && CDSKondition.ChangeCount() > 0; }
TUID TDMArtKondition::GetRecordID() { return CDSKondition.Active() ? TUID(CDSKondition.AsString("ID")) : TUID(); }
TUID TDMArtKondition::CopyRecord(const std::string&, const std::string&) { return {}; }
int TDMArtKondition::GetCount() const {
  return CDSKondition.Active() ? static_cast<int>(CDSKondition.RecordCount()) : -1;
}

void TDMArtKondition::SetWaehrung(const std::string& kuerzel) {
  try {
    CDSKondition.SetDisplayFormat("PREIS_EK", "0.00 " + kuerzel);
    CDSKondition.SetDisplayFormat("PREIS_LISTE", "0.00 " + kuerzel);
  } catch (...) {
  }
}

bool TDMArtKondition::HasLieferant(const std::string& adrID) {
  if (!CDSKondition.Active()) return true;
  const TUID id(adrID);
  for (std::size_t i = 0; i < CDSKondition.RecordCount(); ++i)
    if (CDSKondition.RowAt(i).AsString("ADR_ID") == id.str()) return true;
  return false;
}

void TDMArtKondition::AddLieferant(const std::string& adrID, const std::string& projID, const std::string& vorgangID,
                                   float preis, const std::string& artikelnummer) {
  if (!CDSKondition.Active() || HasLieferant(adrID)) return;
  if (preis == 0 && dialogs_) {
    if (auto text = dialogs_->InputBox(_("Grundpreis"), Msg(TMsg::ArtikelgrundpreisEingeben), "0,00"))
      preis = ParsePreis(*text);
  }
  const Currency price = Currency::FromDouble(preis);
  {
    TCalcDetach detach(calcAttached_);
    if (!projID.empty() && !vorgangID.empty()) {
      StartTransaction(Transaction());
      dm_.ExecStoredProc(Transaction(), "P_INSERT_PV_KONDITIONEN", {TUID(projID).str(), TUID(vorgangID).str(),
                                                                     TUID(adrID).str()});
    }
    // A pending edit of another row keeps its supplier: it is posted first.
    if (CDSKondition.State() == memtable::TState::Edit) CDSKondition.Post();
    if (CDSKondition.State() != memtable::TState::Insert) CDSKondition.Append();
    CDSKondition.SetValue("ADR_ID", TUID(adrID).str());
    StartTransaction(&IBTEinzel);
    try {
      if (Open(SQLEinzel,
               "select k.KALKART, k.AUFSCHLAGBASIS, k.PROZ_EK, k.PROZ_AUFSCHLAG, k.PROZ_AUFPREIS, k.PROZ_LIEFER, "
               "k.PROZ_VERTRAGEN, k.PROZ_MONTAGE from T_KONDITIONEN k join T_ADR_KONDITIONEN ak on "
               "ak.KONDITION_ID = k.ID where ak.ADR_ID = :ADR_ID",
               {{"ADR_ID", TUID(adrID).str()}})) {
        auto v = RowValues(SQLEinzel);
        const char* names[] = {"KALKART", "AUFSCHLAGBASIS", "PROZ_EK", "PROZ_AUFSCHLAG", "PROZ_AUFPREIS",
                               "PROZ_LIEFER", "PROZ_VERTRAGEN", "PROZ_MONTAGE"};
        for (std::size_t i = 0; i < 8; ++i)
          if (!db::IsNull(v[i])) CDSKondition.SetValue(names[i], v[i]);
      }
      SQLEinzel.Close();
    } catch (...) {
      SQLEinzel.Close();
      IBTEinzel.Rollback();
      CDSKondition.Cancel();
      throw;
    }
    IBTEinzel.Rollback();
    CDSKondition.SetValue("PREIS_EK", price);
    CDSKondition.SetValue("PREIS_LISTE", price);
    if (!artikelnummer.empty()) CDSKondition.SetValue("ARTIKELNUMMER", artikelnummer);
  }
  try {
    CDSKondition.Post();
  } catch (const std::exception&) {
    CDSKondition.Cancel();
    if (dialogs_)
      dialogs_->ShowError(_("Fehler beim hinzufügen eines Lieferanten zu einem Artikel! Evtl. ist der gewählte "
                            "Lieferant schon zugeordnet!"));
  }
}

void TDMArtKondition::RemoveLieferant() {
  if (!CDSKondition.Active() || CDSKondition.IsNull("ID")) return;
  if (!dialogs_ || !dialogs_->Confirm(Msg(TMsg::LieferantEntfernenFrage))) return;
  if (CDSKondition.State() == memtable::TState::Browse)
    CDSKondition.Delete();
  else
    CDSKondition.Cancel();
}

void TDMArtKondition::SetStandardLieferant() {
  CDSKondition.Post();
  CDSKondition.DisableControls();
  const std::string id = CDSKondition.AsString("ID");
  for (bool ok = CDSKondition.First(); ok; ok = CDSKondition.Next()) {
    CDSKondition.Edit();
    CDSKondition.SetValue("DEFAULTL", std::string("N"));
    CDSKondition.Post();
  }
  for (bool ok = CDSKondition.First(); ok; ok = CDSKondition.Next()) {
    if (CDSKondition.AsString("ID") == id) {
      CDSKondition.Edit();
      CDSKondition.SetValue("DEFAULTL", std::string("J"));
      CDSKondition.Post();
      break;
    }
  }
  CDSKondition.EnableControls();
}

void TDMArtKondition::CheckStandardLieferant() {
  CDSKondition.Post();
  int n = 0;
  for (std::size_t i = 0; i < CDSKondition.RecordCount(); ++i)
    if (CDSKondition.RowAt(i).AsString("DEFAULTL") == "J") ++n;
  if (n > 1) throw std::runtime_error(_("Es darf maximal ein Lieferant als Standardlieferant markiert sein!"));
}

}  // namespace kelmoria

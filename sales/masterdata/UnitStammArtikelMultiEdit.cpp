/*
 * Changes chosen columns of many articles at once and can link those articles to a supplier.
 * LoadArtikel fills MemData with all candidates, SetAlle or the user sets the CHECK marks, and
 * ApplyChanges writes to the rows marked "J". Loading and applying each run in their own span of
 * IBT, so no transaction stays open while the user selects. Updates and supplier links of one
 * ApplyChanges call are committed together or rolled back together.
 */
#include "UnitStammArtikelMultiEdit.h"

#include <algorithm>
#include <stdexcept>

#include "Translation.h"
#include "UnitDMMain.h"
#include "UnitMasterdataDB.h"

namespace kelmoria {

using memtable::TFieldKind;
using namespace masterdata;

const std::vector<std::string>& MultiEditSpalten() {
  // The list is both the set of permitted columns and the order in which UpdateSQL names them.
  static const std::vector<std::string> s = {"PROZ_AUFSCHLAG", "PROZ_EK",        "PROZ_VK",
                                             "AUFSCHLAGSBASIS", "PROZ_LIEFER",   "PROZ_VERTRAGEN",
                                             "PROZ_MONTAGE",   "PROZ_MWST",      "WARENGRUPPE"};
  return s;
}

const std::vector<std::string>& MultiEditPreisbasen() {
  static const std::vector<std::string> s = {"EK_PREIS", "LISTEN_PREIS", "ZUSCHLAG_PREIS"};
  return s;
}

TStammArtikelMultiEditDaten::TStammArtikelMultiEditDaten(TDMMain& dm)
    : IBT(&dm.IBDatabase1, db::TTransactionParams{db::TIsolation::Concurrency, false}), dm_(dm), SQL(&IBT) {
  MemData.AddField({"CHECK", TFieldKind::String, 1});
  MemData.AddField({"Artikelnummer", TFieldKind::String, 250});
  MemData.AddField({"MATCHCODE", TFieldKind::String, 30});
  MemData.AddField({"ID", TFieldKind::String, 30});
  MemData.AddField({"PREIS_LISTE", TFieldKind::Currency});
  MemData.AddField({"PREIS_EK", TFieldKind::Currency});
  MemData.CreateDataSet();
}

TStammArtikelMultiEditDaten::~TStammArtikelMultiEditDaten() {
  if (IBT.Active()) IBT.Rollback();
}

void TStammArtikelMultiEditDaten::LoadArtikel() {
  TDMMain::StartTransaction(&IBT);
  MemData.DisableControls();
  try {
    MemData.EmptyDataSet();
    ForEachRow(SQL,
               "select ID, ARTIKELNUMMER_E, MATCHCODE, PREIS_LISTE, PREIS_EK from T_ART where VORGANGZEILE_ID is "
               "null order by ARTIKELNUMMER_E",
               {}, [this](db::TStatement& s) {
                 const auto v = RowValues(s);
                 // The values are rearranged from the select order to the field order of MemData:
                 // ID is first in the select but fourth in the table. Every article starts marked
                 // with "J".
                 MemData.AppendLoaded({db::TValue(std::string("J")), v[1], v[2], v[0], v[3], v[4]});
               });
    MemData.First();
    // The rows now live in MemData, so the transaction can end.
    IBT.Commit();
  } catch (...) {
    if (IBT.Active()) IBT.Rollback();
    MemData.EnableControls();
    throw;
  }
  MemData.EnableControls();
}

void TStammArtikelMultiEditDaten::SetAlle(bool alle) {
  MemData.DisableControls();
  for (bool more = MemData.First(); more && !MemData.Eof(); more = MemData.Next()) {
    MemData.Edit();
    MemData.SetValue("CHECK", std::string(alle ? "J" : "N"));
    MemData.Post();
  }
  MemData.First();
  MemData.EnableControls();
}

std::string TStammArtikelMultiEditDaten::UpdateSQL(const TMultiEditWerte& werte) {
  // Column names become part of the SQL text, so any name outside the list is refused; the values
  // travel as parameters. PROZ_VK and PROZ_EK together give "update T_ART set
  // PROZ_EK=:PROZ_EK,PROZ_VK=:PROZ_VK where ID =:ID". Without columns the result is empty, and
  // ApplyChanges then skips the update.
  for (const auto& [name, value] : werte.Spalten)
    if (std::find(MultiEditSpalten().begin(), MultiEditSpalten().end(), name) == MultiEditSpalten().end())
      throw std::runtime_error(_("Unbekannte Spalte: ") + name);
  std::string list;
  for (const std::string& c : MultiEditSpalten())
    if (werte.Spalten.count(c)) list += (list.empty() ? "" : ",") + c + "=:" + c;
  return list.empty() ? std::string() : "update T_ART set " + list + " where ID =:ID";
}

int TStammArtikelMultiEditDaten::ApplyChanges(const TMultiEditWerte& werte) {
  // Built before the transaction starts, so an unknown column throws before anything is touched.
  const std::string sql = UpdateSQL(werte);
  int links = 0;
  TDMMain::StartTransaction(&IBT);
  MemData.DisableControls();
  try {
    std::vector<std::size_t> selected;
    for (std::size_t i = 0; i < MemData.RecordCount(); ++i)
      if (MemData.RowAt(i).AsString("CHECK") == "J") selected.push_back(i);
    if (!sql.empty()) {
      db::TStatement update(&IBT);
      update.SetSQL(sql);
      // Prepared once and run per article; only the parameter values are set anew.
      update.Prepare();
      for (std::size_t i : selected) {
        for (const auto& [name, value] : werte.Spalten) update.Param(name).SetValue(value);
        update.Param("ID").SetString(MemData.RowAt(i).AsString("ID"));
        update.Execute();
      }
    }
    if (!werte.Lieferant.empty()) {
      db::TValue kondition;  // none: the procedure makes an empty condition
      if (Open(SQL, "select KONDITION_ID from T_ADR_KONDITIONEN where ADR_ID=:ID", {{"ID", werte.Lieferant.str()}}))
        kondition = SQL.Field(0).Value();
      SQL.Close();
      for (std::size_t i : selected) {
        const auto row = MemData.RowAt(i);
        const std::string art = row.AsString("ID");
        // Reads a single number and closes SQL again, since the same statement also serves the
        // insert further down.
        auto count = [this](const std::string& q, const TParams& p) {
          std::int64_t n = 0;
          if (Open(SQL, q, p)) n = SQL.Field(0).AsInt64();
          SQL.Close();
          return n;
        };
        // An article already linked to this supplier keeps its link and prices and is not counted,
        // so a repeated run adds no second link.
        if (count("select count(*) from T_ART_KONDITIONEN where ADR_ID=:ADR_ID and ART_ID=:ART_ID",
                  {{"ADR_ID", werte.Lieferant.str()}, {"ART_ID", art}}) != 0)
          continue;
        // Has to be determined before the insert, which would itself raise the count. An article
        // without any supplier gets this one as default with "J"; one that already has another
        // supplier gets "N".
        const bool ersterLieferant = count("select count(*) from T_ART_KONDITIONEN where ART_ID=:ART_ID", {{"ART_ID", art}}) == 0;
        // Called once per article, so each link receives the condition ID of its own call instead
        // of sharing the supplier's. The new ID is taken before the procedure object is released.
        auto proc = dm_.ExecStoredProc(&IBT, "P_COPY_KONDITIONEN", {kondition});
        const db::TValue neu = proc->Field("NEU_KONDITION_ID").Value();
        proc.reset();
        Exec(SQL,
             "INSERT INTO T_ART_KONDITIONEN (ART_ID, KONDITION_ID, ADR_ID, ARTIKELNUMMER, PREIS_EK, PREIS_LISTE, "
             "DEFAULTL) VALUES ( :ART_ID, :KONDITION_ID, :ADR_ID, :ARTIKELNUMMER, :PREIS_EK, :PREIS_LISTE, :DEFAULTL)",
             {{"ART_ID", art},
              {"KONDITION_ID", neu},
              {"ADR_ID", werte.Lieferant.str()},
              {"ARTIKELNUMMER", row.Value("Artikelnummer")},
              {"PREIS_EK", row.Value("PREIS_EK")},
              {"PREIS_LISTE", row.Value("PREIS_LISTE")},
              {"DEFAULTL", std::string(ersterLieferant ? "J" : "N")}});
        ++links;
      }
    }
    IBT.Commit();
  } catch (...) {
    if (IBT.Active()) IBT.Rollback();
    MemData.EnableControls();
    throw;
  }
  MemData.EnableControls();
  // The number of newly made links, not of updated articles; without a supplier it is 0.
  return links;
}

std::vector<std::string> TStammArtikelMultiEditDaten::LieferantenEintraege() {
  std::vector<std::string> entries;
  // A separate local transaction, so the list can be read whatever state IBT is in.
  db::TTransaction tr(&dm_.IBDatabase1, masterdata::ReadCommittedNowait());
  tr.Start();
  db::TStatement s(&tr);
  masterdata::ForEachRow(s, "select ID, MATCHCODE, ADRESSNUMMER from T_ADR where ADR_TYP = :TYP order by MATCHCODE",
                         {{"TYP", std::int32_t{adLieferant}}}, [&entries](db::TStatement& r) {
                           // Each entry is the display text, a tab and then the address ID, for
                           // example "MUSTER (4711)", tab, "15". The part behind the tab
                           // identifies the supplier.
                           entries.push_back(masterdata::TrimRight(r.Field(1).AsString()) + " (" +
                                             masterdata::TrimRight(r.Field(2).AsString()) + ")\t" +
                                             masterdata::TrimRight(r.Field(0).AsString()));
                         });
  tr.Commit();
  return entries;
}

}  // namespace kelmoria

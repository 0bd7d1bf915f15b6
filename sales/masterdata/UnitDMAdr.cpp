/*
 * Keeps a list of addresses and the one being edited in memory tables and carries changes back to
 * the database. OpenQuery fills the list in packets from an open cursor; Edit takes the editor
 * lock and loads what hangs on the current address; Save writes the tables in dependency order, or
 * drops the changes, and ends the transaction when it is the module's own. Kontakte and Kondition
 * run on the same transaction and must be told of a change of transaction or address type. Windows
 * and dialogs are reached through slots that may be empty.
 */
#include "UnitDMAdr.h"

#include <QString>
#include <QStringList>

#include "Translation.h"
#include "UnitDMMain.h"
#include "UnitMessages.h"
#include "UnitNummernmaske.h"

namespace kelmoria {

using db::TValue;
using memtable::TFieldKind;
using memtable::TMemTable;
using memtable::TRowRef;
using memtable::TState;
using memtable::TUpdateStatus;
using namespace masterdata;

namespace {

const TAdressImportFactory& ImportFactory() { return SalesMasterdataSlots().AdressImport; }
const TAdressExportFactory& ExportFactory() { return SalesMasterdataSlots().AdressExport; }
const TAdressEditorRunner& EditorRunner() { return SalesMasterdataSlots().AdressEditor; }
const TAdrOptionenRunner& OptionenRunner() { return SalesMasterdataSlots().AdrOptionen; }
const TAdrExpertFilterRunner& ExpertFilterRunner() { return SalesMasterdataSlots().AdrExpertFilter; }
const TAdrDruckRunner& DruckRunner() { return SalesMasterdataSlots().AdrDruck; }

// Replaces only the first %s and puts the value in as it is, so a percent sign in a name does no
// harm. A template without %s comes back unchanged.
std::string Format(const std::string& templ, const std::string& value) {
  std::string s = templ;
  auto p = s.find("%s");
  if (p != std::string::npos) s.replace(p, 2, value);
  return s;
}

// Upper case of the letters a to z only, at most 30 characters.
std::string MatchcodeOf(const std::string& text) {
  // 30 is the size of the MATCHCODE field, so the result fits. Other letters keep their case:
  // "müller" becomes "MüLLER".
  QString s = QString::fromStdString(text).left(30);
  for (QChar& c : s)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = c.toUpper();
  return s.toStdString();
}

// Outer blanks go first. Mapping single characters keeps the length: "ß" stays as it is, where a
// whole-string conversion would make "SS" of it.
std::string UpperLocale(const std::string& text) {
  QString s = QString::fromStdString(text).trimmed();
  for (QChar& c : s) c = c.toUpper();  // one character for one, as the database's UPPER does
  return s.toStdString();
}

bool IsConflict(const db::EDatabaseError& e) {
  return e.GdsCode() == db::gds::UniqueKey || e.GdsCode() == db::gds::NoDuplicates ||
         e.GdsCode() == db::gds::LockConflict || e.GdsCode() == db::gds::UpdateConflict;
}

struct TField {
  const char* name;
  TFieldKind kind;
  int size;
  bool required;
};

void Define(TMemTable& t, std::initializer_list<TField> fields) {
  t.ClearFields();
  for (const auto& f : fields) t.AddField({f.name, f.kind, f.size, f.required});
}

// Record view of the address row for the user-defined required fields.
class TAdrRecord : public TRequiredFieldRecord {
 public:
  explicit TAdrRecord(const TMemTable& t) : t_(t) {}
  bool HasField(const std::string& name) const override { return t_.FindField(name) >= 0; }
  bool IsNull(const std::string& name) const override { return t_.IsNull(name); }

 private:
  const TMemTable& t_;
};

const char* const kMasterZahlbedSQL =
    "select ID, ZAHL_TEXT, ADR_ID, SKONTO, SKONTO_TAGE, TAGE from T_ADR_ZAHLBED where ADR_ID is null order by ZAHL_TEXT";
const char* const kMasterWaehrungenSQL =
    "select ID, KUERZEL, NAME, FAKTOR, DEFAULTW from T_ADR_WAEHRUNG where ADR_ID is null order by KUERZEL";

// These names serve both as field names of Adressen and as parameter names, so the list has to
// match the placeholders in the insert and update of PostAdresse.
const char* const kAdrColumns[] = {"ID",         "PROJ_ID",        "VORGANG_ID", "ADR_TYP",    "ADRESSNUMMER",
                                   "MATCHCODE",  "INFO1",          "INFO2",      "INFO3",      "BEARBEITER",
                                   "GESPERRT",   "SPERRBEMERKUNG", "ADR_FOS_ID", "FIBU_NUMMER"};

}  // namespace

bool RunAdressEditor(TDMMain& dm, const std::string& adrID, TAdresstyp typ) {
  return EditorRunner() && EditorRunner()(dm, adrID, typ);
}

// Registers several sort variants for a combined display column, as such a column shows several
// values; NUMMER_MATCHCODE is selected, so a query can run without a choice by the user. The two
// dependent modules are handed this module's transaction right away, so that their reads and
// writes end together with its own.
TDMAdr::TDMAdr(TDMMain& dm, TLockDialogs* lockDialogs, TAdrDialogs* dialogs)
    : TCustomDataModul(dm, lockDialogs), dialogs_(dialogs), IBQAdressen(&IBT) {
  FormularID = 0;
  OrderBy->AddVariant("NUMMER_MATCHCODE", "order by adr.MATCHCODE");
  OrderBy->AddVariant("NUMMER_MATCHCODE", "order by adr.ADRESSNUMMER");
  OrderBy->AddVariant("NAME", "order by an.NAME1");
  OrderBy->AddVariant("NAME", "order by an.NAME2");
  OrderBy->AddVariant("NAME", "order by an.NAME3");
  OrderBy->AddVariant("ANSCHRIFT", "order by an.STRASSE");
  OrderBy->AddVariant("ANSCHRIFT", "order by o.ORT");
  OrderBy->AddVariant("TELEFON", "order by an.TELEFON1");
  OrderBy->AddVariant("TELEFON", "order by an.FAX");
  OrderBy->AddVariant("TELEFON", "order by an.E_MAIL1");
  OrderBy->AddVariant("ADR_TYP", "order by ADR_TYP");
  OrderBy->Select("NUMMER_MATCHCODE");
  Kontakte = std::make_unique<TDMKontakt>(dm);
  Kondition = std::make_unique<TDMAdrKondition>(dm);
  Kontakte->SetTransaction(Transaction());
  Kondition->SetTransaction(Transaction());
  CreateFields();
}

TDMAdr::~TDMAdr() {
  IBQAdressen.Close();
  // The dependent modules run on this module's transaction: they go first.
  Kontakte.reset();
  Kondition.reset();
}

void TDMAdr::CreateFields() {
  // The stored fields have the order of the select list in OpenQuery, whose rows are appended as
  // they come. A column added to one must be added to the other at the same place.
  Define(Adressen, {{"ID", TFieldKind::String, 30, true},         {"PROJ_ID", TFieldKind::String, 30, false},
                    {"VORGANG_ID", TFieldKind::String, 30, false}, {"ADR_TYP", TFieldKind::Integer, 0, true},
                    {"ADRESSNUMMER", TFieldKind::String, 50, true}, {"MATCHCODE", TFieldKind::String, 30, true},
                    {"INFO1", TFieldKind::String, 200, false},     {"INFO2", TFieldKind::String, 200, false},
                    {"INFO3", TFieldKind::String, 200, false},     {"BEARBEITER", TFieldKind::String, 15, false},
                    {"GESPERRT", TFieldKind::String, 1, true},     {"SPERRBEMERKUNG", TFieldKind::Blob, 0, false},
                    {"ADR_FOS_ID", TFieldKind::String, 30, false}, {"FIBU_NUMMER", TFieldKind::String, 50, false},
                    {"ANREDE", TFieldKind::String, 15, false},     {"TITEL", TFieldKind::String, 15, false},
                    {"NAME1", TFieldKind::String, 50, false},      {"NAME2", TFieldKind::String, 50, false},
                    {"NAME3", TFieldKind::String, 50, false},      {"STRASSE", TFieldKind::String, 50, false},
                    {"WOHNORT", TFieldKind::String, 51, false},    {"TELEFON1", TFieldKind::String, 20, false},
                    {"TELEFON2", TFieldKind::String, 20, false},   {"MOBILFUNK", TFieldKind::String, 20, false},
                    {"FAX", TFieldKind::String, 20, false},        {"E_MAIL1", TFieldKind::String, 100, false},
                    {"E_MAIL2", TFieldKind::String, 100, false}});
  for (const char* c : {"NUMMER_MATCHCODE", "NAME", "ANSCHRIFT", "TELEFON"})
    Adressen.AddField({c, TFieldKind::String, 400, false, true});
  Adressen.OnCalcFields = [](TMemTable& t) {
    auto join = [&](std::initializer_list<const char*> fields) {
      std::string s;
      for (const char* f : fields) {
        // A break is set before each part but the first, even after empty ones, so a value keeps
        // its line: an empty NAME1 with NAME2 "B" and an empty NAME3 gives a break, B and a break.
        if (!s.empty() || f != *fields.begin()) s += '\r';
        s += t.AsString(f);
      }
      return s;
    };
    t.SetValue("NUMMER_MATCHCODE", join({"MATCHCODE", "ADRESSNUMMER"}));
    t.SetValue("NAME", join({"NAME1", "NAME2", "NAME3"}));
    t.SetValue("ANSCHRIFT", join({"STRASSE", "WOHNORT"}));
    t.SetValue("TELEFON", join({"TELEFON1", "FAX", "E_MAIL1"}));
  };
  Adressen.OnNewRecord = [this](TMemTable& t) {
    // The key is drawn before anything is stored, so postal rows, discounts and payment terms can
    // already refer to it through ADR_ID.
    t.SetValue("ID", dm_.GetNewID());
    t.SetValue("GESPERRT", std::string("N"));
    t.SetValue("MATCHCODE", Msg(TMsg::Neu));
    t.SetValue("ADR_TYP", static_cast<std::int32_t>(adKunde));
  };
  Adressen.CreateDataSet();

  Define(Anschriften, {{"ID", TFieldKind::String, 30, true},        {"ADR_ID", TFieldKind::String, 30, true},
                       {"ANREDE", TFieldKind::String, 15, true},    {"TITEL", TFieldKind::String, 15, false},
                       {"NAME1", TFieldKind::String, 50, true},     {"NAME2", TFieldKind::String, 50, false},
                       {"NAME3", TFieldKind::String, 50, false},    {"STRASSE", TFieldKind::String, 50, false},
                       {"LAND_PLZ_ORT", TFieldKind::String, 30, true}, {"POSTFACH", TFieldKind::String, 20, false},
                       {"TELEFON1", TFieldKind::String, 20, false}, {"TELEFON2", TFieldKind::String, 20, false},
                       {"MOBILFUNK", TFieldKind::String, 20, false}, {"FAX", TFieldKind::String, 20, false},
                       {"E_MAIL1", TFieldKind::String, 100, false}, {"E_MAIL2", TFieldKind::String, 100, false},
                       {"BEMERKUNG", TFieldKind::Blob, 0, false},   {"RE_ANSCHRIFT", TFieldKind::String, 1, true},
                       {"LI_ANSCHRIFT", TFieldKind::String, 1, true}});
  {
    // Phone numbers are typed through the configured edit mask.
    const std::string mask = qvoConfig ? qvoConfig->EditMaskTel() : std::string();
    // The mask is part of a field's definition, so the fields are taken out, changed and added
    // again before CreateDataSet builds the table. MOBILFUNK stays without a mask.
    std::vector<memtable::TFieldDef> defs = Anschriften.Fields();
    Anschriften.ClearFields();
    for (auto& d : defs) {
      if (d.Name == "TELEFON1" || d.Name == "TELEFON2" || d.Name == "FAX") d.EditMask = mask;
      Anschriften.AddField(d);
    }
  }
  Anschriften.OnNewRecord = [this](TMemTable& t) {
    t.SetValue("ID", dm_.GetNewID());
    t.SetValue("ADR_ID", Adressen.AsString("ID"));
    // A first row carries both marks, which is what CheckMarken demands. AddAnschrift and
    // DuplicateAnschrift set them to N again for further rows.
    t.SetValue("LI_ANSCHRIFT", std::string("J"));
    t.SetValue("RE_ANSCHRIFT", std::string("J"));
    t.SetValue("ANREDE", std::string("Firma"));
    t.SetValue("LAND_PLZ_ORT", dm_.GetDefaultOrtID().str());
  };
  Anschriften.CreateDataSet();

  Define(FOS, {{"ID", TFieldKind::String, 30, true}, {"FOS", TFieldKind::String, 160, false}});
  FOS.OnNewRecord = [this](TMemTable& t) { t.SetValue("ID", dm_.GetNewID()); };
  FOS.BeforePost = [](TMemTable& t) {
    if (!t.IsNull("FOS")) t.SetValue("FOS", UpperLocale(t.AsString("FOS")));
  };
  FOS.CreateDataSet();

  Define(Rabatte, {{"ID", TFieldKind::String, 30, true},
                   {"ADR_ID", TFieldKind::String, 30, true},
                   {"WARENGRUPPE_ID", TFieldKind::String, 30, false},
                   {"VK_RABATT", TFieldKind::Currency, 0, true}});
  Rabatte.SetDisplayFormat("VK_RABATT", "0.00");
  Rabatte.OnNewRecord = [this](TMemTable& t) {
    t.SetValue("ID", dm_.GetNewID());
    t.SetValue("ADR_ID", Adressen.AsString("ID"));
    t.SetValue("VK_RABATT", Currency());
  };
  // The count includes the posted row itself, so 2 is the first duplicate. The message does not
  // take the row back. An empty WARENGRUPPE_ID is compared like a group of its own, so two
  // discounts without a group count as duplicates.
  Rabatte.AfterPost = [this](TMemTable& t) {
    const std::string gruppe = TrimRight(t.AsString("WARENGRUPPE_ID"));
    int n = 0;
    for (std::size_t i = 0; i < t.RecordCount(); ++i)
      if (TrimRight(t.RowAt(i).AsString("WARENGRUPPE_ID")) == gruppe) ++n;
    if (n > 1 && dialogs_) dialogs_->ShowError(_("Es darf nur einen Rabatteintrag pro Warengruppe geben!"));
  };
  Rabatte.CreateDataSet();

  Define(Waehrung, {{"ID", TFieldKind::String, 30, true},     {"ADR_ID", TFieldKind::String, 30, false},
                    {"KUERZEL", TFieldKind::String, 10, false}, {"NAME", TFieldKind::String, 50, false},
                    {"FAKTOR", TFieldKind::Currency, 0, false}, {"DEFAULTW", TFieldKind::String, 1, true}});
  Waehrung.OnNewRecord = [this](TMemTable& t) {
    t.SetValue("ID", dm_.GetNewID());
    t.SetValue("ADR_ID", Adressen.AsString("ID"));
    t.SetValue("DEFAULTW", std::string("N"));
    // Preset with the code of the first master currency marked J. Without such a row KUERZEL stays
    // null, and SaveWaehrung then takes the current master row.
    for (std::size_t i = 0; i < MasterWaehrungen.RecordCount(); ++i)
      if (MasterWaehrungen.RowAt(i).AsString("DEFAULTW") == "J") {
        t.SetValue("KUERZEL", MasterWaehrungen.RowAt(i).Value("KUERZEL"));
        break;
      }
  };
  Waehrung.CreateDataSet();
  Define(MasterWaehrungen, {{"ID", TFieldKind::String, 30, true},
                            {"KUERZEL", TFieldKind::String, 10, false},
                            {"NAME", TFieldKind::String, 50, false},
                            {"FAKTOR", TFieldKind::Currency, 0, false},
                            {"DEFAULTW", TFieldKind::String, 1, false}});
  MasterWaehrungen.CreateDataSet();

  Define(Zahlbed, {{"ID", TFieldKind::String, 30, true},         {"ZAHL_TEXT", TFieldKind::String, 200, false},
                   {"ADR_ID", TFieldKind::String, 30, false},    {"SKONTO", TFieldKind::Currency, 0, false},
                   {"SKONTO_TAGE", TFieldKind::Integer, 0, false}, {"TAGE", TFieldKind::Integer, 0, false}});
  Zahlbed.OnNewRecord = [this](TMemTable& t) {
    t.SetValue("ID", dm_.GetNewID());
    t.SetValue("ADR_ID", Adressen.AsString("ID"));
  };
  Zahlbed.CreateDataSet();
  Define(MasterZahlbed, {{"ID", TFieldKind::String, 30, true},
                         {"ZAHL_TEXT", TFieldKind::String, 200, false},
                         {"ADR_ID", TFieldKind::String, 30, false},
                         {"SKONTO", TFieldKind::Currency, 0, false},
                         {"SKONTO_TAGE", TFieldKind::Integer, 0, false},
                         {"TAGE", TFieldKind::Integer, 0, false}});
  MasterZahlbed.CreateDataSet();

  // The pair of address and representative is the whole key here, so ApplyZusVertreter has to work
  // with old and new values.
  Define(ZusVertreter, {{"ADR_NR", TFieldKind::String, 30, true}, {"VERT_ID", TFieldKind::String, 30, true}});
  ZusVertreter.OnNewRecord = [this](TMemTable& t) { t.SetValue("ADR_NR", Adressen.AsString("ID")); };
  ZusVertreter.CreateDataSet();

  Define(Orte, {{"ID", TFieldKind::String, 30, true},
                {"PLZ_ORT", TFieldKind::String, 60, false},
                {"LAND", TFieldKind::String, 30, false}});
  Orte.CreateDataSet();
  Define(Warengruppen, {{"ID", TFieldKind::String, 30, true}, {"NAME", TFieldKind::String, 100, false}});
  Warengruppen.CreateDataSet();
  Define(Vertreter, {{"ID", TFieldKind::String, 30, true},     {"ANREDE", TFieldKind::String, 15, false},
                     {"TITEL", TFieldKind::String, 15, false}, {"VORNAME", TFieldKind::String, 50, false},
                     {"NAME1", TFieldKind::String, 50, false}, {"NAME2", TFieldKind::String, 50, false}});
  Vertreter.AddField({"NAME", TFieldKind::String, 0, false, true});
  Vertreter.OnCalcFields = [](TMemTable& t) {
    std::string name;
    for (const char* f : {"ANREDE", "TITEL", "VORNAME", "NAME1", "NAME2"}) {
      const std::string part = TrimRight(t.AsString(f));
      // Empty parts are left out together with their blank: "Herr", an empty title and "Max" give
      // "Herr Max".
      if (part.empty()) continue;
      if (!name.empty()) name += ' ';
      name += part;
    }
    t.SetValue("NAME", name);
  };
  Vertreter.CreateDataSet();

  for (auto* t : {&InfoTexte1, &InfoTexte2, &InfoTexte3}) {
    Define(*t, {{"INFO", TFieldKind::String, 200, false}});
    t->CreateDataSet();
  }
}

// ---- the address query

namespace {

// Inner joins give the same rows (only invoice rows are listed and every
// postal row has its place and its address) and let the optimizer start
// from a filtered postal row or place. Sorted by a column of the postal row
// or the place, that table comes first through left joins, so the first
// rows are read along its index instead of sorting every address; the
// conditions on the address and the postal row keep the rows the same.
std::string ListeFrom(const std::string& orderBy) {
  // rfind with position 0 tests the beginning only. The prefixes are those of the sort variants
  // set up in the constructor; a variant on adr or on ADR_TYP falls through to the inner joins, so
  // a new variant needs the right alias.
  if (orderBy.rfind("order by an.", 0) == 0)
    return " from T_ADR_ANSCHRIFTEN an left join T_ADR adr on adr.ID=an.ADR_ID "
           "left join T_ADR_ORT o on an.LAND_PLZ_ORT=o.ID";
  if (orderBy.rfind("order by o.", 0) == 0)
    return " from T_ADR_ORT o left join T_ADR_ANSCHRIFTEN an on an.LAND_PLZ_ORT=o.ID "
           "left join T_ADR adr on adr.ID=an.ADR_ID";
  return " from T_ADR adr join T_ADR_ANSCHRIFTEN an on adr.ID=an.ADR_ID join T_ADR_ORT o on an.LAND_PLZ_ORT=o.ID";
}

}  // namespace

void TDMAdr::OpenQuery(const std::string& filter, const std::string& id) { OpenQuery(TAdrFilter{filter, {}}, id); }

// Rebuilds the list: the old cursor is closed, the table emptied, the first packet read and, with
// an id, further packets until that row is found. OrderBy decides both the sort and the join
// order. A pending edit of the address is cancelled, not stored.
void TDMAdr::OpenQuery(const TAdrFilter& filter, const std::string& id) {
  Adressen.DisableControls();
  try {
    IBQAdressen.Close();
    Adressen.Cancel();
    Adressen.EmptyDataSet();
    // Without a configuration or the read right the first condition is turned round to adr.ID is
    // null, so no address is listed while the filter and its parameters can stay as they are.
    const bool lesen = qvoConfig && qvoConfig->AktRechte.ADR_LESEN;
    const std::string sql =
        "select adr.ID, adr.PROJ_ID, adr.VORGANG_ID, adr.ADR_TYP, adr.ADRESSNUMMER, adr.MATCHCODE, adr.INFO1, "
        "adr.INFO2, adr.INFO3, adr.BEARBEITER, adr.GESPERRT, adr.SPERRBEMERKUNG, adr.ADR_FOS_ID, adr.FIBU_NUMMER, "
        "an.ANREDE, an.TITEL, an.NAME1, an.NAME2, an.NAME3, an.STRASSE, o.PLZ || ' ' || o.ORT as WOHNORT, "
        "an.TELEFON1, an.TELEFON2, an.MOBILFUNK, an.FAX, an.E_MAIL1, an.E_MAIL2 "
        + ListeFrom(OrderBy->GetOrderBy()) +
        std::string(lesen ? " where (adr.ID is not null) " : " where (adr.ID is null) ") + filter.Conditions +
        " and (an.RE_ANSCHRIFT='J') " + OrderBy->GetOrderBy();
    // Preset for the case of an inactive transaction: the list then stays empty and FetchMore
    // finds nothing to do.
    allFetched_ = true;
    if (Transaction()->Active()) {
      IBQAdressen.SetTransaction(Transaction());
      bool row = Open(IBQAdressen, sql, filter.Params);
      allFetched_ = !row;
      // Open has already read the first row, so it is stored before FetchMore goes on with the
      // next one.
      if (row) {
        Adressen.AppendLoaded(RowValues(IBQAdressen));
        FetchMore();
      }
    }
    Adressen.First();
    if (!id.empty()) {
      const TUID key(id);
      // Locate is tried after each packet, so only as much is read as the wanted row needs. An id
      // that is not in the result makes the loop read the list to its end.
      while (!Adressen.Locate("ID", key.str()) && FetchMore()) {
      }
    }
  } catch (...) {
    Adressen.EnableControls();
    throw;
  }
  Adressen.EnableControls();
  if (Adressen.RecordCount() > 0 && !Adressen.IsNull("ADR_TYP")) {
    const auto typ = static_cast<TAdresstyp>(Adressen.AsInteger("ADR_TYP"));
    Kontakte->Adresstyp = typ;
    Kondition->Adresstyp = typ;
  }
  AnschriftScrolled();
}

// Appends the next packet and keeps the current row. The result tells whether a read was tried,
// not whether rows came: if a packet ends exactly with the last row, the next call returns true
// without adding any and only notes the end.
bool TDMAdr::FetchMore() {
  if (allFetched_) return false;
  const int pos = Adressen.RecNo();
  Adressen.DisableControls();
  // Counting from 1, the loop reads one row less than PacketRecords and the Fetch after it adds
  // the last: with 100, that is 99 and 1. If the rows ended just there, this last Fetch leads to
  // the cursor being closed.
  std::size_t n = 1;
  try {
    for (; n < PacketRecords; ++n) {
      if (!IBQAdressen.Fetch()) {
        allFetched_ = true;
        IBQAdressen.Close();
        break;
      }
      Adressen.AppendLoaded(RowValues(IBQAdressen));
    }
    if (!allFetched_ && IBQAdressen.Fetch())
      Adressen.AppendLoaded(RowValues(IBQAdressen));
    else if (!allFetched_) {
      allFetched_ = true;
      IBQAdressen.Close();
    }
  } catch (...) {
    Adressen.EnableControls();
    throw;
  }
  if (pos >= 0) Adressen.MoveTo(static_cast<std::size_t>(pos));
  Adressen.EnableControls();
  return true;
}

// Enlarges the packet only for this run; the old size is put back on the error path too, as later
// scrolling would otherwise read huge packets.
void TDMAdr::FetchAll() {
  const std::size_t packet = PacketRecords;
  PacketRecords = 100000;  // one cursor fix per big packet instead of per hundred rows
  try {
    while (FetchMore()) {
    }
  } catch (...) {
    PacketRecords = packet;
    throw;
  }
  PacketRecords = packet;
}

// The filter is kept, because adding, editing, deleting and importing reopen the list with it.
void TDMAdr::SetFilter(const TAdrFilter& filter) {
  if (OwnTransaction()) StartTransaction(&IBT);
  filter_ = filter;
  OpenQuery(filter_, "");
}

void TDMAdr::OpenRecord(const std::string& id) {
  // An empty id is the way to a new address: recordWanted_ becomes false and Edit appends a row.
  // With a key given and no row found, Edit refuses instead.
  filter_ = TAdrFilter{" and (adr.ID = :ADR_ID)", {{"ADR_ID", TUID(id).str()}}};
  recordWanted_ = !TUID(id).empty();
  if (OwnTransaction()) StartTransaction(&IBT);
  OpenQuery(filter_, "");
}

void TDMAdr::SetTransaction(db::TTransaction* transaction) {
  // The cursor belongs to the old transaction and is closed before the change. The base class goes
  // next, so Transaction() already returns the new one for the query and the dependent modules.
  IBQAdressen.Close();
  TCustomDataModul::SetTransaction(transaction);
  IBQAdressen.SetTransaction(Transaction());
  Kontakte->SetTransaction(Transaction());
  Kondition->SetTransaction(Transaction());
}

TAdresstyp TDMAdr::CurrentTyp() const {
  return Adressen.IsNull("ADR_TYP") ? adKunde : static_cast<TAdresstyp>(Adressen.AsInteger("ADR_TYP"));
}

// ---- postal addresses and dependent datasets

void TDMAdr::OpenDependent(TMemTable& table, const std::string& sql, const TParams& params) {
  // Empties and reloads one dependent table; pending input in it is lost. With no active
  // transaction it stays empty. SQL is shared by many methods of the module, so it is closed after
  // a failure instead of being left open for the next use.
  table.DisableControls();
  try {
    table.Cancel();
    table.EmptyDataSet();
    if (Transaction()->Active()) {
      AppendRows(table, SQL, sql, params);
    }
    table.First();
  } catch (...) {
    SQL.Close();
    table.EnableControls();
    throw;
  }
  table.EnableControls();
}

void TDMAdr::OpenAnschriften(const std::string& adrID) {
  OpenDependent(Anschriften,
                "select ID, ADR_ID, ANREDE, TITEL, NAME1, NAME2, NAME3, STRASSE, LAND_PLZ_ORT, POSTFACH, TELEFON1, "
                "TELEFON2, MOBILFUNK, FAX, E_MAIL1, E_MAIL2, BEMERKUNG, RE_ANSCHRIFT, LI_ANSCHRIFT from "
                "T_ADR_ANSCHRIFTEN where ADR_ID = :ADR_ID",
                {{"ADR_ID", adrID}});
  // Set only after the load has succeeded, so a failed one is tried again by AnschriftScrolled.
  // The invoice row then becomes the current one.
  anschriftenAdr_ = adrID;
  Anschriften.Locate("RE_ANSCHRIFT", std::string("J"));
}

void TDMAdr::OpenInfoTexte() {
  OpenDependent(InfoTexte1, "select distinct INFO1 from T_ADR order by INFO1", {});
  OpenDependent(InfoTexte2, "select distinct INFO2 from T_ADR order by INFO2", {});
  OpenDependent(InfoTexte3, "select distinct INFO3 from T_ADR order by INFO3", {});
}

namespace {
// Option pages the address editor opens.
constexpr int kOptWaehrung = 1, kOptZahlBed = 3, kOptWarengruppen = 7;

bool RunOptionen(TDMMain& dm, int page, TUID& key) {
  return OptionenRunner() && OptionenRunner()(dm, page, key);
}
}  // namespace

void TDMAdr::EditWarengruppen() {
  TUID key;
  if (RunOptionen(dm_, kOptWarengruppen, key)) dm_.Lookups().ClearWarengruppenCache();
  if (Warengruppen.RecordCount() > 0) OpenWarengruppen();
}

void TDMAdr::OpenWarengruppen() {
  OpenDependent(Warengruppen, "select ID, NAME from T_ART_WARENGRUPPE order by NAME", {});
}

void TDMAdr::OpenOrte() {
  OpenDependent(Orte, "select ID, PLZ || ', ' || ORT, LAND from T_ADR_ORT order by PLZ, ORT, LAND", {});
}

void TDMAdr::OpenLookups() {
  OpenWarengruppen();
  OpenDependent(Vertreter,
                "select k.ID, k.ANREDE, k.TITEL, k.VORNAME, k.NAME1, k.NAME2 from T_ADR_KONTAKT k "
                "join T_ADR_ANSCHRIFTEN an on k.ANSCHRIFT_ID=an.ID join T_ADR adr on an.ADR_ID=adr.ID "
                "where k.PROJ_ID is null and k.VORGANG_ID is null and adr.PROJ_ID is null and adr.VORGANG_ID is null "
                "and adr.ADR_TYP=:TYP order by k.NAME1, k.VORNAME",
                {{"TYP", static_cast<std::int32_t>(adMandant)}});
}

void TDMAdr::A_ZahlBed() {
  TUID key;
  const bool ok = RunOptionen(dm_, kOptZahlBed, key);
  if (ok && !key.empty() && MasterZahlbed.Locate("ID", key.str())) {
    Zahlbed.Edit();
    Zahlbed.SetValue("ZAHL_TEXT", MasterZahlbed.Value("ZAHL_TEXT"));
  }
  if (MasterZahlbed.Active() && Transaction()->Active()) {
    const TValue current = MasterZahlbed.RecordCount() > 0 ? MasterZahlbed.Value("ID") : TValue();
    OpenDependent(MasterZahlbed, kMasterZahlbedSQL, {});
    MasterZahlbed.Locate("ID", current);
  }
}

void TDMAdr::A_Waehrung() {
  TUID key;
  // The result is not looked at: the master currencies are reloaded in either case, and the row of
  // the address's own currency is made current again, as SaveWaehrung copies from the master
  // table.
  RunOptionen(dm_, kOptWaehrung, key);
  if (MasterWaehrungen.Active() && Transaction()->Active()) {
    OpenDependent(MasterWaehrungen, kMasterWaehrungenSQL, {});
    if (Waehrung.RecordCount() > 0) MasterWaehrungen.Locate("KUERZEL", Waehrung.Value("KUERZEL"));
  }
}

bool TDMAdr::A_ZusVertreter_LoeschenEnabled() {
  return ZusVertreter.RecordCount() > 0 && !ZusVertreter.IsNull("VERT_ID");
}

void TDMAdr::A_ZusVertreter_Loeschen() {
  ZusVertreter.Cancel();
  if (A_ZusVertreter_LoeschenEnabled()) ZusVertreter.Delete();
}

namespace {
// A pattern anchored at the start of the value; "%" matches any text.
bool PatternMatches(const QString& pattern, const QString& value) {
  // The first part must open the value, the others have to follow in their order without
  // overlapping. "MU%ER" fits MUSTER: MU at 0, then ER, searched from 2 on, at 4. The end is not
  // anchored, so MUSTERUNG fits as well; a leading % gives an empty first part, so the next part
  // may stand anywhere.
  const QStringList parts = pattern.split(u'%');
  if (!value.startsWith(parts.front())) return false;
  qsizetype at = parts.front().size();
  for (qsizetype i = 1; i < parts.size(); ++i) {
    if (parts[i].isEmpty()) continue;
    at = value.indexOf(parts[i], at);
    if (at < 0) return false;
    at += parts[i].size();
  }
  return true;
}
}  // namespace

bool ExpertFilterMatches(const std::string& condition, const std::string& value) {
  // Both sides are put in upper case and the value is trimmed, so case and outer blanks do not
  // matter. Splitting on blanks means that the words and, or have to stand alone; "ORT" is no
  // operator.
  const QString v = QString::fromStdString(value).trimmed().toUpper();
  const QStringList words = QString::fromStdString(condition).toUpper().split(u' ', Qt::SkipEmptyParts);
  // "and" binds closer than "or": any group whose terms all match.
  bool anyGroup = false, group = true, term = false;
  QString text;
  // Closes the term collected so far and joins it to its group. NULL asks for an empty value.
  // Without a collected term it does nothing, so the group is left as it was.
  auto endTerm = [&] {
    if (!term) return;
    const QString t = text.trimmed();
    group = group && (t == u"NULL" ? v.isEmpty() : PatternMatches(t, v));
    text.clear();
    term = false;
  };
  for (const QString& w : words) {
    if (w == u"OR") {
      endTerm();
      // An or ends the group: its result is kept and a new one begins as true. "A% or B% and %X"
      // on BOX: the first group fails, the second passes both terms, so the row is shown.
      anyGroup = anyGroup || group;
      group = true;
    } else if (w == u"AND") {
      endTerm();
    } else {
      if (term) text += u' ';
      text += w;
      term = true;
    }
  }
  endTerm();
  return anyGroup || group;
}

const std::vector<std::string>& TDMAdr::ExpertFilterFields() {
  static const std::vector<std::string> fields = {
      "MATCHCODE", "ADRESSNUMMER", "ANREDE", "TITEL",   "NAME1",    "NAME2",   "NAME3", "STRASSE", "WOHNORT", "TELEFON1",
      "TELEFON2",  "MOBILFUNK",    "FAX",    "E_MAIL1", "E_MAIL2", "GESPERRT", "INFO1", "INFO2",   "INFO3"};
  return fields;
}

void TDMAdr::SetExpertFilter(const TExpertFilterValues& values) {
  TExpertFilterValues used;
  // A blank condition is dropped, so it does not restrict the list; if none is left, the filter is
  // taken off altogether.
  for (const auto& [field, condition] : values)
    if (!QString::fromStdString(condition).trimmed().isEmpty()) used.emplace_back(field, condition);
  if (used.empty()) {
    Adressen.SetFiltered(false);
    Adressen.SetFilter({});
    return;
  }
  // The conditions are captured by value, as the filter is called after this method has returned.
  // It works on the loaded rows without a new query, and conditions on different fields must all
  // match.
  Adressen.SetFilter([used](const memtable::TRowRef& row) {
    for (const auto& [field, condition] : used)
      if (!ExpertFilterMatches(condition, row.AsString(field))) return false;
    return true;
  });
  Adressen.SetFiltered(true);
}

void TDMAdr::A_ExpertFilter() {
  if (!ExpertFilterRunner()) return;
  TExpertFilterValues values;
  if (ExpertFilterRunner()(_("Adresse suchen"), ExpertFilterFields(), values)) SetExpertFilter(values);
}

void TDMAdr::Drucken() {
  if (DruckRunner()) DruckRunner()(dm_, Adressen, FormularID, Transaction());
}

void TDMAdr::AnschriftScrolled() {
  // A half-typed postal row is posted when the address changes; one that does not pass is dropped,
  // so moving through the list is not blocked.
  if (Anschriften.State() != TState::Browse) {
    try {
      Anschriften.Post();
    } catch (const std::exception&) {
      Anschriften.Cancel();
    }
  }
  // With unsaved changes the rows are not reloaded, since that would discard them. Otherwise a
  // reload is needed only for another address, or to clear the table when there is none.
  if (Anschriften.ChangeCount() == 0) {
    const std::string id = Adressen.RecordCount() > 0 ? Adressen.AsString("ID") : std::string();
    if (id != anschriftenAdr_.str() || id.empty()) OpenAnschriften(id);
  }
  Kontakte->SetAnschriftID(Anschriften.RecordCount() > 0 ? Anschriften.AsString("ID") : std::string());
}

// ---- editing

void TDMAdr::Edit() {
  if (!Transaction()->Active() || !Adressen.Active()) return;
  NurLesen_ = false;
  if (Adressen.RecordCount() > 0) {
    if (!Adressen.IsNull("PROJ_ID")) NurLesen_ = dm_.IstProjektArchiviert(Adressen.AsString("PROJ_ID"));
    if (!Adressen.IsNull("VORGANG_ID")) NurLesen_ = dm_.IstVorgangArchiviert(Adressen.AsString("VORGANG_ID"));
  } else if (recordWanted_) {
    // The address was deleted meanwhile: no new address in its place.
    throw std::runtime_error(Msg(TMsg::KeinDatensatz));
  }
  Kontakte->SetNurLesen(NurLesen_);
  neueAdresse_ = false;
  if (!NurLesen_ && Adressen.RecordCount() > 0 && Adressen.State() == TState::Browse) {
    const std::string id = Adressen.AsString("ID");
    const std::string user = qvoConfig ? qvoConfig->AktUser.str() : std::string();
    // With its own transaction the module takes the lock through SetBearbeiter, where other
    // workstations see it at once. In a caller's transaction it tests the holder itself, lets the
    // same user through and writes the name there, so others see the lock only when the caller
    // commits.
    if (OwnTransaction()) {
      SetBearbeiter(id, "T_ADR");  // refuses with the holder's name; visible at once
    } else {
      std::string holder;
      if (GetBearbeiter(id, "T_ADR", holder) && !holder.empty() && holder != user)
        throw ERecordLocked(Format(Msg(TMsg::DatensatzGesperrt), holder), holder);
      Exec(SQL, "update T_ADR set BEARBEITER = :B where ID = :ID", {{"B", user}, {"ID", id}});
    }
    Adressen.Edit();
    lockTaking_ = true;
    Adressen.SetValue("BEARBEITER", user);
    lockTaking_ = false;
  }
  // Still browsing here means one of two cases: no row, so a new address begins, or a read-only
  // one, which is put in edit state without a lock.
  if (Adressen.State() == TState::Browse) {
    if (Adressen.RecordCount() == 0) {
      Adressen.Append();
      neueAdresse_ = true;
    } else {
      Adressen.Edit();
    }
  }
  const std::string id = Adressen.AsString("ID");
  // A new address has no contacts yet: its key finds none (no key would load every master contact).
  Kontakte->OpenKontakte("", id, "", "");
  OpenDependent(Waehrung, "select ID, ADR_ID, KUERZEL, NAME, FAKTOR, DEFAULTW from T_ADR_WAEHRUNG where ADR_ID=:ADR_ID",
                {{"ADR_ID", id}});
  OpenDependent(MasterWaehrungen, kMasterWaehrungenSQL, {});
  if (Waehrung.RecordCount() > 0) MasterWaehrungen.Locate("KUERZEL", Waehrung.Value("KUERZEL"));
  OpenDependent(Zahlbed, "select ID, ZAHL_TEXT, ADR_ID, SKONTO, SKONTO_TAGE, TAGE from T_ADR_ZAHLBED where ADR_ID=:ADR_ID",
                {{"ADR_ID", id}});
  OpenDependent(MasterZahlbed, kMasterZahlbedSQL, {});
  OpenDependent(Rabatte, "select ID, ADR_ID, WARENGRUPPE_ID, VK_RABATT from T_ADR_VK where ADR_ID=:ADR_ID",
                {{"ADR_ID", id}});
  Kondition->Adresstyp = CurrentTyp();
  Kondition->OpenKonditionen(id);
  OpenDependent(ZusVertreter, "select ADR_NR, VERT_ID from T_ADR_ZUSVERTRETER where ADR_NR=:ADR_ID", {{"ADR_ID", id}});
  OpenLookups();
  OpenDependent(FOS, "select ID, FOS from T_ADR_FOS where ID=:ID", {{"ID", Adressen.AsString("ADR_FOS_ID")}});
  // For an existing address OpenQuery has loaded these rows already; here the table is emptied and
  // tied to the new key.
  if (neueAdresse_) OpenAnschriften(id);
  // Put in edit state at once, so the form can type into them. A new row left unfilled is not
  // written: SaveWaehrung skips an insert without KUERZEL, ApplyFOS one without FOS.
  Waehrung.Edit();
  FOS.Edit();
  Kondition->CDSKondition.Edit();
}

void TDMAdr::BeforeAdresse() {
  // Clearing BEARBEITER here makes the same statement that stores the address release its lock.
  // Suppliers are not held to the user-defined required fields.
  if (!lockTaking_) {
    if (CurrentTyp() != adLieferant) dm_.GetUserDefinedRequiredFields().CheckDataSet("T_ADR", TAdrRecord(Adressen));
    Adressen.SetValue("BEARBEITER", TValue{});
  }
  if (Adressen.IsNull("MATCHCODE") && Anschriften.RecordCount() > 0 && !Anschriften.IsNull("NAME1"))
    Adressen.SetValue("MATCHCODE", MatchcodeOf(Anschriften.AsString("NAME1")));
}

// Numbers are compared within one scope: master addresses among themselves, copies among those of
// the same project and order. The record's own ID is left out, or saving an unchanged address
// would find itself.
bool TDMAdr::AdressnummerVergeben(const std::string& nummer) {
  const bool proj = !Adressen.IsNull("PROJ_ID"), vorgang = !Adressen.IsNull("VORGANG_ID");
  TParams params = {{"ID", Adressen.Value("ID")}, {"NR", nummer}};
  std::string sql = "select count(*) from T_ADR where ID <> :ID and ADRESSNUMMER = :NR";
  // null needs its own text, as a comparison with = null is never true in SQL.
  sql += proj ? " and PROJ_ID = :PROJ_ID" : " and PROJ_ID is null";
  sql += vorgang ? " and VORGANG_ID = :VORGANG_ID" : " and VORGANG_ID is null";
  if (proj) params.emplace_back("PROJ_ID", Adressen.Value("PROJ_ID"));
  if (vorgang) params.emplace_back("VORGANG_ID", Adressen.Value("VORGANG_ID"));
  const bool taken = Open(SQL, sql, params) && SQL.Field(0).AsInt64() > 0;
  SQL.Close();
  return taken;
}

void TDMAdr::CheckNummer() {
  if (AdressnummerVergeben(Adressen.AsString("ADRESSNUMMER")) && Adressen.IsNull("PROJ_ID")) {
    // The next number is put in the field before the refusal, so a second save goes through with
    // it unless it is taken as well. In a project a repeated number is accepted.
    Adressen.SetValue("ADRESSNUMMER", GetNextAdressnummer(CurrentTyp()));
    throw std::runtime_error(Msg(TMsg::AdressnummerVorhanden));
  }
}

void TDMAdr::PostAdresse() {
  if (Adressen.State() == TState::Browse) return;
  StartTransaction(Transaction());
  BeforeAdresse();
  // A new master address with the number drawn for it: when another
  // workstation stores that number meanwhile (committed or not), the next
  // one is drawn and stored without troubling the user, who never chose it.
  // The unique index on master numbers refuses the taken one.
  const bool gezogen = Adressen.State() == TState::Insert && Adressen.IsNull("PROJ_ID") &&
                       Adressen.IsNull("VORGANG_ID") && !gezogeneNummer_.empty() &&
                       Adressen.AsString("ADRESSNUMMER") == gezogeneNummer_;
  if (!gezogen) CheckNummer();
  // Placed after BeforeAdresse, which may still fill MATCHCODE, and before the address is written.
  Adressen.CheckRequiredFields();
  const std::string insertSql =
      "insert into T_ADR (ID, PROJ_ID, VORGANG_ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, INFO1, INFO2, INFO3, "
      "BEARBEITER, GESPERRT, SPERRBEMERKUNG, ADR_FOS_ID, FIBU_NUMMER) values (:ID, :PROJ_ID, :VORGANG_ID, "
      ":ADR_TYP, :ADRESSNUMMER, :MATCHCODE, :INFO1, :INFO2, :INFO3, :BEARBEITER, :GESPERRT, :SPERRBEMERKUNG, "
      ":ADR_FOS_ID, :FIBU_NUMMER)";
  // A function rather than a fixed list, as each try with a new number must read ADRESSNUMMER
  // again.
  auto columns = [&] {
    TParams params;
    for (const char* c : kAdrColumns) params.emplace_back(c, Adressen.Value(c));
    return params;
  };
  if (gezogen) {
    const TAdresstyp typ = CurrentTyp();
    // Under the lock (held until Save has ended the transaction) the draw
    // sees every number stored before: drawn again, the first try fits.
    if (OwnTransaction() && !nummernSperre_) nummernSperre_ = std::make_unique<TNummernSperre>(dm_);
    // The number lock is taken only with the own transaction, since only then does Save end the
    // transaction and may release the lock after it. The lock object is a member and so outlives
    // this method.
    const bool gesperrt = OwnTransaction() && nummernSperre_->Adressnummern(typ);
    StoreWithDrawnNumber(
        [&](const std::string& refused) {
          // An empty refused number means the first try: under the lock a fresh number, otherwise
          // the one already shown. After a refusal the refused number goes into the next draw.
          if (refused.empty()) return gesperrt ? dm_.GetNextAdressnummer(typ) : gezogeneNummer_;
          return GetNextAdressnummerNach(dm_, typ, refused);
        },
        [&](const std::string& nummer) {
          Adressen.SetValue("ADRESSNUMMER", nummer);
          Exec(SQL, insertSql, columns());
        },
        kNummernVersuche);
    // Cleared, so that a later save of this address no longer counts its number as freshly drawn.
    gezogeneNummer_.clear();
    // The memory row follows the database: a failed statement leaves it in edit state for another
    // try, and merging the change log marks it as unchanged after success.
    Adressen.Post();
    Adressen.MergeChangeLog();
    return;
  }
  const TParams params = columns();
  try {
    if (Adressen.State() == TState::Insert) {
      Exec(SQL, insertSql, params);
    } else if (Exec(SQL,
                    "update T_ADR set PROJ_ID=:PROJ_ID, VORGANG_ID=:VORGANG_ID, ADR_TYP=:ADR_TYP, "
                    "ADRESSNUMMER=:ADRESSNUMMER, MATCHCODE=:MATCHCODE, INFO1=:INFO1, INFO2=:INFO2, INFO3=:INFO3, "
                    "BEARBEITER=:BEARBEITER, GESPERRT=:GESPERRT, SPERRBEMERKUNG=:SPERRBEMERKUNG, "
                    "ADR_FOS_ID=:ADR_FOS_ID, FIBU_NUMMER=:FIBU_NUMMER where ID=:ID",
                    params) == 0) {
      throw std::runtime_error(Msg(TMsg::KeinDatensatz));  // deleted meanwhile
    }
  } catch (const db::EDatabaseError& e) {
    // Another connection stored the same number meanwhile: a new number, as the count check does.
    if (!IsConflict(e) || !Adressen.IsNull("PROJ_ID")) throw;
    // Reached for addresses without a project only. The new number stands in the field when the
    // error is shown, so the user can save again.
    Adressen.SetValue("ADRESSNUMMER", GetNextAdressnummer(CurrentTyp()));
    throw std::runtime_error(Msg(TMsg::AdressnummerVorhanden));
  }
  Adressen.Post();
  Adressen.MergeChangeLog();
}

void TDMAdr::CheckMarken() {
  // Exactly one invoice and one delivery address must exist; the same row may carry both. Save
  // calls this after the rows are written but before it ends the transaction, so a breach stops it
  // ahead of the commit.
  int re = 0, li = 0;
  for (std::size_t i = 0; i < Anschriften.RecordCount(); ++i) {
    if (Anschriften.RowAt(i).AsString("RE_ANSCHRIFT") == "J") ++re;
    if (Anschriften.RowAt(i).AsString("LI_ANSCHRIFT") == "J") ++li;
  }
  if (re == 0) throw std::runtime_error(Msg(TMsg::KeineRechnungsanschrift));
  if (re > 1) throw std::runtime_error(Msg(TMsg::MehrereRechnungsanschriften));
  if (li == 0) throw std::runtime_error(Msg(TMsg::KeineLieferanschrift));
  if (li > 1) throw std::runtime_error(Msg(TMsg::MehrereLieferanschriften));
}

void TDMAdr::ApplyAnschriften() {
  static const char* const cols[] = {"ID",       "ADR_ID",   "ANREDE",   "TITEL",     "NAME1",
                                     "NAME2",    "NAME3",    "STRASSE",  "LAND_PLZ_ORT", "POSTFACH",
                                     "TELEFON1", "TELEFON2", "MOBILFUNK", "FAX",      "E_MAIL1",
                                     "E_MAIL2",  "BEMERKUNG", "RE_ANSCHRIFT", "LI_ANSCHRIFT"};
  Anschriften.ApplyChanges({TUpdateStatus::Deleted, TUpdateStatus::Modified, TUpdateStatus::Inserted},
                           [&](const TRowRef& r) {
                             TParams p;
                             for (const char* c : cols) p.emplace_back(c, r.Value(c));
                             if (r.Status() == TUpdateStatus::Deleted) {
                               Exec(SQL, "delete from T_ADR_ANSCHRIFTEN where ID=:ID", {{"ID", r.Value("ID")}});
                             } else if (r.Status() == TUpdateStatus::Inserted) {
                               Exec(SQL,
                                    "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, TITEL, NAME1, NAME2, NAME3, "
                                    "STRASSE, LAND_PLZ_ORT, POSTFACH, TELEFON1, TELEFON2, MOBILFUNK, FAX, E_MAIL1, "
                                    "E_MAIL2, BEMERKUNG, RE_ANSCHRIFT, LI_ANSCHRIFT) values (:ID, :ADR_ID, :ANREDE, "
                                    ":TITEL, :NAME1, :NAME2, :NAME3, :STRASSE, :LAND_PLZ_ORT, :POSTFACH, :TELEFON1, "
                                    ":TELEFON2, :MOBILFUNK, :FAX, :E_MAIL1, :E_MAIL2, :BEMERKUNG, :RE_ANSCHRIFT, "
                                    ":LI_ANSCHRIFT)",
                                    p);
                             } else {
                               Exec(SQL,
                                    "update T_ADR_ANSCHRIFTEN set ADR_ID=:ADR_ID, ANREDE=:ANREDE, TITEL=:TITEL, "
                                    "NAME1=:NAME1, NAME2=:NAME2, NAME3=:NAME3, STRASSE=:STRASSE, "
                                    "LAND_PLZ_ORT=:LAND_PLZ_ORT, POSTFACH=:POSTFACH, TELEFON1=:TELEFON1, "
                                    "TELEFON2=:TELEFON2, MOBILFUNK=:MOBILFUNK, FAX=:FAX, E_MAIL1=:E_MAIL1, "
                                    "E_MAIL2=:E_MAIL2, BEMERKUNG=:BEMERKUNG, RE_ANSCHRIFT=:RE_ANSCHRIFT, "
                                    "LI_ANSCHRIFT=:LI_ANSCHRIFT where ID=:ID",
                                    p);
                             }
                           });
}

void TDMAdr::ApplyFOS() {
  FOS.ApplyChanges({}, [&](const TRowRef& r) {
    if (r.Status() == TUpdateStatus::Deleted) {
      Exec(SQL, "delete from T_ADR_FOS where ID=:ID", {{"ID", r.Value("ID")}});
    } else if (r.Status() == TUpdateStatus::Inserted) {
      if (!r.IsNull("FOS"))  // an empty code row of a new supplier stays unwritten
        Exec(SQL, "insert into T_ADR_FOS (ID, FOS) values (:ID, :FOS)", {{"ID", r.Value("ID")}, {"FOS", r.Value("FOS")}});
    } else {
      Exec(SQL, "update T_ADR_FOS set FOS=:FOS where ID=:ID", {{"ID", r.Value("ID")}, {"FOS", r.Value("FOS")}});
    }
  });
}

void TDMAdr::SaveWaehrung(bool commit) {
  // Cancel drops the row being typed, CancelUpdates the changes already posted in memory; both are
  // needed to get back to the loaded state.
  if (!commit) {
    Waehrung.Cancel();
    Waehrung.CancelUpdates();
    return;
  }
  if (Waehrung.State() != TState::Browse) {
    // With an empty KUERZEL the current master row is used; otherwise Locate moves to the master
    // with the same code as a side effect, and the three values come from there. A code unknown to
    // the masters keeps the values as they stand.
    if (MasterWaehrungen.RecordCount() > 0 &&
        (Waehrung.IsNull("KUERZEL") || MasterWaehrungen.Locate("KUERZEL", Waehrung.Value("KUERZEL")))) {
      Waehrung.SetValue("KUERZEL", MasterWaehrungen.Value("KUERZEL"));
      Waehrung.SetValue("NAME", MasterWaehrungen.Value("NAME"));
      Waehrung.SetValue("FAKTOR", MasterWaehrungen.Value("FAKTOR"));
    }
    Waehrung.Post();
  }
  Waehrung.ApplyChanges({}, [&](const TRowRef& r) {
    TParams p = {{"ID", r.Value("ID")},     {"ADR_ID", r.Value("ADR_ID")},   {"KUERZEL", r.Value("KUERZEL")},
                 {"NAME", r.Value("NAME")}, {"FAKTOR", r.Value("FAKTOR")}, {"DEFAULTW", r.Value("DEFAULTW")}};
    if (r.Status() == TUpdateStatus::Inserted) {
      if (r.IsNull("KUERZEL")) return;  // no master currency to copy
      Exec(SQL,
           "insert into T_ADR_WAEHRUNG (ID, ADR_ID, KUERZEL, NAME, FAKTOR, DEFAULTW) values (:ID, :ADR_ID, "
           ":KUERZEL, :NAME, :FAKTOR, :DEFAULTW)",
           p);
    } else if (r.Status() == TUpdateStatus::Modified) {
      Exec(SQL, "update T_ADR_WAEHRUNG set KUERZEL=:KUERZEL, NAME=:NAME, FAKTOR=:FAKTOR where ID=:ID",
           {{"ID", r.Value("ID")}, {"KUERZEL", r.Value("KUERZEL")}, {"NAME", r.Value("NAME")}, {"FAKTOR", r.Value("FAKTOR")}});
    } else if (r.Status() == TUpdateStatus::Deleted) {
      Exec(SQL, "delete from T_ADR_WAEHRUNG where ID=:ID", {{"ID", r.Value("ID")}});
    }
  });
}

void TDMAdr::SaveZahlbed(bool commit) {
  if (!commit) {
    Zahlbed.Cancel();
    Zahlbed.CancelUpdates();
    return;
  }
  if (CurrentTyp() != adLieferant && dm_.GetUserDefinedRequiredFields().Contains("T_ADR", "ZAHLBED") &&
      Zahlbed.RecordCount() == 0 && Zahlbed.State() == TState::Browse)
    throw std::runtime_error(Format(_("Feld '%s' muss einen Wert haben"), _("Zahlungsbedingungen")));
  if (Zahlbed.State() != TState::Browse) {
    // The values of the current master row are copied into the address's own row, so a later
    // change of the master does not reach this address.
    if (MasterZahlbed.RecordCount() > 0)
      for (const char* c : {"ZAHL_TEXT", "SKONTO", "SKONTO_TAGE", "TAGE"}) Zahlbed.SetValue(c, MasterZahlbed.Value(c));
    Zahlbed.Post();
  }
  Zahlbed.ApplyChanges({}, [&](const TRowRef& r) {
    TParams p = {{"ID", r.Value("ID")},         {"ZAHL_TEXT", r.Value("ZAHL_TEXT")},
                 {"ADR_ID", r.Value("ADR_ID")}, {"SKONTO", r.Value("SKONTO")},
                 {"SKONTO_TAGE", r.Value("SKONTO_TAGE")}, {"TAGE", r.Value("TAGE")}};
    if (r.Status() == TUpdateStatus::Inserted)
      Exec(SQL,
           "insert into T_ADR_ZAHLBED (ID, ZAHL_TEXT, ADR_ID, SKONTO, SKONTO_TAGE, TAGE) values (:ID, :ZAHL_TEXT, "
           ":ADR_ID, :SKONTO, :SKONTO_TAGE, :TAGE)",
           p);
    else if (r.Status() == TUpdateStatus::Modified)
      Exec(SQL,
           "update T_ADR_ZAHLBED set ZAHL_TEXT=:ZAHL_TEXT, ADR_ID=:ADR_ID, SKONTO=:SKONTO, SKONTO_TAGE=:SKONTO_TAGE, "
           "TAGE=:TAGE where ID=:ID",
           p);
    else if (r.Status() == TUpdateStatus::Deleted)
      Exec(SQL, "delete from T_ADR_ZAHLBED where ID=:ID", {{"ID", r.Value("ID")}});
  });
}

void TDMAdr::ApplyRabatte() {
  Rabatte.ApplyChanges({TUpdateStatus::Deleted, TUpdateStatus::Modified, TUpdateStatus::Inserted},
                       [&](const TRowRef& r) {
                         TParams p = {{"ID", r.Value("ID")},
                                      {"ADR_ID", r.Value("ADR_ID")},
                                      {"WARENGRUPPE_ID", r.Value("WARENGRUPPE_ID")},
                                      {"VK_RABATT", r.Value("VK_RABATT")}};
                         if (r.Status() == TUpdateStatus::Inserted)
                           Exec(SQL,
                                "insert into T_ADR_VK (ID, ADR_ID, WARENGRUPPE_ID, VK_RABATT) values (:ID, :ADR_ID, "
                                ":WARENGRUPPE_ID, :VK_RABATT)",
                                p);
                         else if (r.Status() == TUpdateStatus::Modified)
                           Exec(SQL,
                                "update T_ADR_VK set ADR_ID=:ADR_ID, WARENGRUPPE_ID=:WARENGRUPPE_ID, "
                                "VK_RABATT=:VK_RABATT where ID=:ID",
                                p);
                         else
                           Exec(SQL, "delete from T_ADR_VK where ID=:ID", {{"ID", r.Value("ID")}});
                       });
}

void TDMAdr::ApplyZusVertreter() {
  ZusVertreter.ApplyChanges({TUpdateStatus::Deleted, TUpdateStatus::Modified, TUpdateStatus::Inserted},
                            [&](const TRowRef& r) {
                              // The pair itself is the key, so a changed row is written as delete
                              // and insert: the old values find the stored pair, the new ones
                              // replace it. Deleted rows must go first, or a pair removed and
                              // added again would be deleted after its insert.
                              if (r.Status() != TUpdateStatus::Inserted)
                                Exec(SQL, "delete from T_ADR_ZUSVERTRETER where ADR_NR=:A and VERT_ID=:V",
                                     {{"A", r.OldValue("ADR_NR")}, {"V", r.OldValue("VERT_ID")}});
                              if (r.Status() != TUpdateStatus::Deleted)
                                Exec(SQL, "insert into T_ADR_ZUSVERTRETER (ADR_NR, VERT_ID) values (:A, :V)",
                                     {{"A", r.Value("ADR_NR")}, {"V", r.Value("VERT_ID")}});
                            });
}

// Writes or discards everything in one pass. What others refer to goes first: the manufacturer
// code, the address, its postal rows, then the rest. The transaction is ended only at the bottom,
// so an error on the way means that nothing has been committed here.
void TDMAdr::Save(bool commit) {
  // the lock of a new number ends with the transaction that stored it
  struct TFreigabe {
    // Released on each way out, an exception included. Held by reference, as PostAdresse creates
    // the lock only later.
    std::unique_ptr<TNummernSperre>& sperre;
    ~TFreigabe() {
      if (sperre) sperre->Freigeben();
    }
  } freigabe{nummernSperre_};
  // Taken before anything is posted or cancelled: afterwards the state is back to browsing and a
  // cancelled new row no longer gives its key.
  const TAdresstyp typ = CurrentTyp();
  const bool editing = Adressen.State() != TState::Browse;
  const bool inserting = Adressen.State() == TState::Insert;
  const std::string id = Adressen.AsString("ID");
  const bool master = Adressen.IsNull("PROJ_ID") && Adressen.IsNull("VORGANG_ID");
  if (commit || editing) StartTransaction(Transaction());
  // 1. manufacturer code
  if (commit && typ == adLieferant) {
    // Written before the address, because T_ADR refers to the code through ADR_FOS_ID. Filling
    // that field puts the address in edit state, so PostAdresse stores it even if only the code
    // was typed.
    FOS.Post();
    ApplyFOS();
    if (FOS.RecordCount() > 0 && !FOS.IsNull("FOS")) {
      Adressen.Edit();
      Adressen.SetValue("ADR_FOS_ID", FOS.Value("ID"));
    }
  } else {
    // For addresses of other types the manufacturer code is not kept, so the row opened by Edit is
    // dropped even when saving.
    FOS.Cancel();
    FOS.CancelUpdates();
  }
  // 2. the address record and its postal rows
  if (!commit) {
    Anschriften.Cancel();
    Anschriften.CancelUpdates();
  } else {
    Anschriften.Post();
    // Asked before PostAdresse, which returns the address to browsing. The marks are checked again
    // even when only the address itself was edited.
    const bool postal = Adressen.State() != TState::Browse || Anschriften.ChangeCount() > 0;
    PostAdresse();
    if (postal) {
      ApplyAnschriften();
      CheckMarken();
    }
  }
  // 3. everything that hangs on the address
  Kontakte->Save(commit);
  SaveWaehrung(commit);
  SaveZahlbed(commit);
  if (commit) {
    Rabatte.Post();
    ApplyRabatte();
    ZusVertreter.Post();
    ApplyZusVertreter();
  } else {
    Rabatte.Cancel();
    Rabatte.CancelUpdates();
    ZusVertreter.Cancel();
    ZusVertreter.CancelUpdates();
  }
  // Conditions belong to suppliers: for other types the module is told not to save, even on
  // commit.
  Kondition->Save(commit && typ == adLieferant);
  MasterWaehrungen.EmptyDataSet();
  MasterZahlbed.EmptyDataSet();
  Warengruppen.EmptyDataSet();
  Vertreter.EmptyDataSet();
  // 4. the transaction
  if (!commit) Adressen.Cancel();
  // A caller's transaction is left alone; its owner decides about it. After an own rollback the
  // lock has to be cleared separately, but only for a stored master address, as a new one was not
  // in the table before.
  if (OwnTransaction()) {
    EndTransaction(&IBT, commit);
    // The rollback leaves the committed lock in place.
    if (!commit && editing && !inserting && master && !id.empty()) ClearBearbeiter(id, "T_ADR");
  }
}

bool TDMAdr::IsModified() {
  return Adressen.State() != TState::Browse || Anschriften.ChangeCount() > 0 || Waehrung.ChangeCount() > 0 ||
         Waehrung.State() == TState::Insert || ZusVertreter.ChangeCount() > 0 || Zahlbed.ChangeCount() > 0 ||
         Kontakte->IsModified() || Kondition->IsModified();
}

TUID TDMAdr::GetRecordID() { return TUID(Adressen.AsString("ID")); }

TUID TDMAdr::CopyRecord(const std::string&, const std::string&) { return {}; }

std::string TDMAdr::GetNextAdressnummer(TAdresstyp typ) {
  // Drawing a number also settles the type for both dependent modules. The number is remembered in
  // gezogeneNummer_, so PostAdresse can tell a drawn number from a typed one.
  Kontakte->Adresstyp = typ;
  Kondition->Adresstyp = typ;
  gezogeneNummer_ = dm_.GetNextAdressnummer(typ);
  return gezogeneNummer_;
}

bool TDMAdr::IstProjektAdresse() { return !Adressen.IsNull("PROJ_ID") || !Adressen.IsNull("VORGANG_ID"); }

void TDMAdr::SetFOSKuerzel(const std::string& text) {
  if (!FOS.Active() || NurLesen_) return;
  FOS.Edit();
  FOS.SetValue("FOS", UpperLocale(text));
}

void TDMAdr::SetName(const std::string& text) {
  if (NurLesen_) return;
  if (Anschriften.Active()) {
    Anschriften.Edit();
    Anschriften.SetValue("NAME1", text);
  }
  if (Adressen.Active() && Adressen.State() != TState::Browse) Adressen.SetValue("MATCHCODE", MatchcodeOf(text));
}

// Builds the address block from the first row with the wanted mark: kind 0 is delivery, other
// values mean invoice. Without such a row the text is empty. Empty fields keep their blanks and
// breaks, so STRASSE stands in the fourth line even without a NAME3.
std::string TDMAdr::GetAnschriftText(int kind) {
  if (!Anschriften.Active()) return {};
  const char* mark = kind == 0 ? "LI_ANSCHRIFT" : "RE_ANSCHRIFT";
  for (std::size_t i = 0; i < Anschriften.RecordCount(); ++i) {
    const TRowRef r = Anschriften.RowAt(i);
    if (r.AsString(mark) != "J") continue;
    std::string ort;
    if (Open(SQL, "select PLZ, ORT from T_ADR_ORT where ID = :ID", {{"ID", r.Value("LAND_PLZ_ORT")}}))
      ort = TrimRight(SQL.Field(0).AsString()) + ", " + TrimRight(SQL.Field(1).AsString());
    SQL.Close();
    return r.AsString("ANREDE") + " " + r.AsString("TITEL") + "\r" + r.AsString("NAME1") + " " + r.AsString("NAME2") +
           "\r" + r.AsString("NAME3") + "\r" + r.AsString("STRASSE") + "\r" + ort;
  }
  return {};
}

std::vector<std::string> TDMAdr::GetEMailAdressen(const std::string& adrID) {
  std::vector<std::string> list;
  StartTransaction(Transaction());
  // distinct works on the three columns together: a postal address with two contacts whose mail
  // addresses differ gives two rows, and its own E_MAIL1 then appears twice in the list.
  for (bool row = Open(SQL,
                       "select distinct a.E_MAIL1, a.E_MAIL2, b.E_MAIL from T_ADR_ANSCHRIFTEN a left outer join "
                       "T_ADR_KONTAKT b on a.ID=b.ANSCHRIFT_ID where a.ADR_ID = :ADR_ID",
                       {{"ADR_ID", TUID(adrID).str()}});
       row; row = SQL.Fetch())
    for (std::size_t i = 0; i < 3; ++i)
      if (!SQL.Field(i).IsNull() && !TrimRight(SQL.Field(i).AsString()).empty())
        list.push_back(TrimRight(SQL.Field(i).AsString()));
  SQL.Close();
  return list;
}

// ---- from a list

void TDMAdr::NeueAdresse() { NeueAdresseTyp(adKunde); }

void TDMAdr::NeueAdresseTyp(TAdresstyp typ) {
  if (EditorRunner() && EditorRunner()(dm_, "", typ)) OpenQuery(filter_, "");
}

bool TDMAdr::BearbeiteAdresse() {
  const std::string id = Adressen.AsString("ID");
  if (id.empty()) return false;
  // The holder is tested before the editor opens. On success the list is read again up to this
  // record, so it stays the current one.
  if (!CheckBearbeiter(id, "T_ADR")) return false;
  if (!EditorRunner() || !EditorRunner()(dm_, id, CurrentTyp())) return false;
  OpenQuery(filter_, id);
  return true;
}

void TDMAdr::DeleteAdresse() {
  const std::string id = Adressen.AsString("ID");
  if (id.empty()) return;
  auto error = [&](const std::string& text) {
    if (dialogs_) dialogs_->ShowError(text);
  };
  // Each refusal returns before the delete: the own company, a held lock, copies elsewhere, use as
  // an article supplier. The question comes last, so the user is not asked about an address
  // already known to be in use.
  if (CurrentTyp() == adMandant) return error(Msg(TMsg::EigeneAdresseNichtLoeschbar));
  std::string holder;
  if (GetBearbeiter(id, "T_ADR", holder) && !holder.empty()) return error(Format(Msg(TMsg::DatensatzGesperrt), holder));
  StartTransaction(Transaction());
  // Another row with the same number is taken as a copy of this address in a project.
  bool copies = Open(SQL, "select first 1 ID from T_ADR where ADRESSNUMMER = :NR and ID <> :ID",
                     {{"NR", Adressen.Value("ADRESSNUMMER")}, {"ID", id}});
  SQL.Close();
  if (copies) return error(Msg(TMsg::AdresseInProjektVerwendet));
  // The schema has no foreign key from the article suppliers: the reference is looked up.
  bool lieferant = Open(SQL, "select first 1 ID from T_ART_KONDITIONEN where ADR_ID = :ID", {{"ID", id}});
  SQL.Close();
  if (lieferant) return error(Msg(TMsg::LieferantArtikelReferenziert));
  // Without dialogs nobody can agree, so nothing is deleted.
  if (!dialogs_ || !dialogs_->AskYesNo(Msg(TMsg::AdresseLoeschenFrage))) return;
  try {
    Exec(SQL, "delete from T_ADR where ID=:ID", {{"ID", id}});
  } catch (const db::EDatabaseError& e) {
    // Only a violation of this one constraint gets the supplier message; it is recognised by its
    // name in the error text. Other errors go on.
    if (e.GdsCode() != db::gds::ForeignKey || std::string(e.what()).find("FK_T_ART_LIEFER_ADR") == std::string::npos)
      throw;
    return error(Msg(TMsg::LieferantArtikelReferenziert));
  }
  // Save(true) commits the delete when the transaction is the module's own. That ends the
  // transaction, so a new one is needed before the list can be read.
  Save(true);
  if (OwnTransaction()) StartTransaction(&IBT);
  OpenQuery(filter_, "");
}

void TDMAdr::Importieren() {
  if (!ImportFactory()) return;
  auto dialog = ImportFactory()(dm_);
  if (dialog && dialog->Execute()) {
    Save(true);
    if (OwnTransaction()) StartTransaction(&IBT);
    OpenQuery(filter_, "");
  }
}

void TDMAdr::Exportieren() {
  if (!ExportFactory()) return;
  if (auto dialog = ExportFactory()(dm_)) dialog->Execute();
}

// ---- discounts and postal rows

void TDMAdr::AddRabatt() {
  if (!Rabatte.Active() || NurLesen_) return;
  Rabatte.Append();
}

void TDMAdr::DeleteRabatt() {
  if (!Rabatte.Active() || NurLesen_ || Rabatte.IsNull("ID")) return;
  Rabatte.Delete();
}

void TDMAdr::AddAnschrift() {
  // The row being typed is posted first, so a bad one is refused before a new row begins. The
  // marks start as N, as the existing rows already hold them.
  Anschriften.Post();
  Anschriften.Append();
  Anschriften.SetValue("LI_ANSCHRIFT", std::string("N"));
  Anschriften.SetValue("RE_ANSCHRIFT", std::string("N"));
}

void TDMAdr::DuplicateAnschrift() {
  Anschriften.Post();
  if (Anschriften.IsNull("ID")) return;
  // The values are taken out before Append, which makes the new row current. ID and ADR_ID come
  // from OnNewRecord; both marks are N, or CheckMarken would find two invoice rows.
  std::vector<std::pair<std::string, TValue>> copy;
  for (const char* c : {"ANREDE", "TITEL", "NAME1", "NAME2", "NAME3", "STRASSE", "LAND_PLZ_ORT", "POSTFACH",
                        "TELEFON1", "TELEFON2", "MOBILFUNK", "FAX", "E_MAIL1", "E_MAIL2", "BEMERKUNG"})
    copy.emplace_back(c, Anschriften.Value(c));
  Anschriften.Append();
  for (const auto& [c, v] : copy) Anschriften.SetValue(c, v);
  Anschriften.SetValue("LI_ANSCHRIFT", std::string("N"));
  Anschriften.SetValue("RE_ANSCHRIFT", std::string("N"));
}

void TDMAdr::DeleteAnschrift() {
  // A row not yet posted is simply thrown away. For a stored one at least one other must remain,
  // since CheckMarken needs an invoice and a delivery address.
  if (Anschriften.State() == TState::Insert) {
    Anschriften.Cancel();
    return;
  }
  if (Anschriften.IsNull("ID")) return;
  Anschriften.Cancel();
  if (Anschriften.RecordCount() < 2) {
    if (dialogs_) dialogs_->ShowError(Msg(TMsg::AnschriftNichtLoeschbar));
    return;
  }
  Anschriften.Delete();
}

namespace {
void SetMark(TMemTable& t, const char* field) {
  // Moves the mark to the current row: it is posted first, then all rows get N, then the chosen
  // one J, so exactly one is left. Rows already at N are skipped and so do not show up as changes
  // to be written.
  t.Post();
  const std::string id = t.AsString("ID");
  t.DisableControls();
  for (bool ok = t.First(); ok; ok = t.Next()) {
    if (t.AsString(field) == "N") continue;
    t.Edit();
    t.SetValue(field, std::string("N"));
    t.Post();
  }
  t.Locate("ID", id);
  t.Edit();
  t.SetValue(field, std::string("J"));
  t.Post();
  t.EnableControls();
}
}  // namespace

void TDMAdr::SetRechnungsanschrift() { SetMark(Anschriften, "RE_ANSCHRIFT"); }
void TDMAdr::SetLieferanschrift() { SetMark(Anschriften, "LI_ANSCHRIFT"); }

}  // namespace kelmoria

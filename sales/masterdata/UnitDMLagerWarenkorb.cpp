// The purchasing side of the stock module: the basket of customer stock
// records, the line list the purchase-order and goods-receipt wizards
// edit, and its write step.

#include "AppHooks.h"
#include "Translation.h"
#include "UnitDMBL.h"
#include "UnitDMLager.h"
#include "UnitDMMain.h"
#include "UnitDMWareneingangProtokoll.h"
#include "UnitMasterdataDB.h"

namespace kelmoria {

using namespace masterdata;
using memtable::TFieldDef;
using memtable::TFieldKind;

namespace {

// ForEachRow's callback in OpenWarenkorb reads these columns by position, 0 to 42, so a column
// added or moved here shifts the indexes there. The inner joins drop stock records that have no
// order line, delivery address or default supplier condition. The text ends inside the where
// clause because OpenWarenkorb appends further conditions with "and".
const char* const kWarenkorbSelect =
    "select b.ID, b.LAGER_ID, b.ADR_ID, b.ART_ID, b.ZBM, b.BEM, b.GEM, b.ZLM, b.LAM, "
    "ad.ADRESSNUMMER, ad.MATCHCODE, an.ANREDE, an.TITEL, an.NAME1, an.NAME2, an.NAME3, an.STRASSE, o.PLZ, o.ORT, "
    "vz.ID as VORGANGZEILE_ID, vz.P_POS, vz.ZEILENGESAMTPREIS_N, vz.ART_ID as ART_NR_VZ, "
    "v.ID as VORGANG_ID, v.VORGANGSNUMMER, v.MATCHCODE, v.LIEFERTERMIN, "
    "ar.ARTIKELNUMMER_E, ar.KURZTEXT, ar.PREIS_EK1, ar.PREIS_LISTE, ar.PROZ_EK, ar.PROZ_MWST, ar.PREIS_EK, "
    "ar.PREIS_LISTE1, ar.TEXT_STAMM, ar.TEXT_VARI, ar.TEXT_USER, "
    "al.ARTIKELNUMMER, al.PREIS_EK as PREIS_EK_LIEFERANT, al.ADR_ID as ADR_ID1, adl.ADRESSNUMMER, adl.MATCHCODE "
    "from T_BESTELL_LAGER b "
    "join T_ADR ad on ad.ID = b.ADR_ID "
    "join T_ADR_ANSCHRIFTEN an on an.ADR_ID = ad.ID and an.LI_ANSCHRIFT = 'J' "
    "left outer join T_ADR_ORT o on o.ID = an.LAND_PLZ_ORT "
    "join T_VORGANGSZEILEN vz on vz.BESTELL_LAGER_NR = b.ID "
    "join T_VORGANG v on v.ID = vz.VORGANG_ID "
    "join T_PROJ pr on pr.ID = v.PROJ_ID "
    "join T_ART ar on ar.ID = vz.ART_ID "
    "join T_ART_KONDITIONEN al on al.ART_ID = ar.ID and al.DEFAULTL = 'J' "
    "left outer join T_ADR adl on adl.ID = al.ADR_ID "
    "where b.LAGER_ID is null and (v.VORGANGSART = -3 or vz.ZEILENFOLGE is null)";

std::string Joined(std::initializer_list<std::string> parts, const char* sep) {
  std::string r;
  for (const std::string& p : parts) {
    if (!r.empty()) r += sep;
    r += p;
  }
  return r;
}

// Null becomes zero, so a missing price and a price of 0 look the same from here on.
Currency Cur(const db::TField& f) { return f.IsNull() ? Currency() : f.AsCurrency(); }
// Trailing blanks are cut so that IDs read here compare equal to those held in filters and in the
// line list, whatever padding the column adds.
std::string Str(const db::TField& f) { return f.IsNull() ? std::string() : TrimRight(f.AsString()); }

}  // namespace

// ------------------------------------------------------------ basket

std::string TDMLager::WarenkorbBedingung(int state) {
  // The tabs are not exclusive. A record with ZBM 10, BEM 4, GEM 4, ZLM 0 and LAM 4 shows under 0,
  // under 1 (10 > 4) and under 3 (4 <> 0), but not under 2 (BEM = GEM) or 4 (ZLM is 0). The texts
  // use the alias b of kWarenkorbSelect.
  switch (state) {
    case 0:
      return "not (b.ZBM = b.BEM and b.BEM = b.GEM and b.GEM = b.ZLM and b.LAM = 0)";
    case 1:
      return "b.ZBM > b.BEM";
    case 2:
      return "b.BEM > 0 and b.BEM <> b.GEM";
    case 3:
      return "b.BEM > 0 and b.GEM > 0 and b.GEM <> b.ZLM";
    case 4:
      return "b.ZLM > 0 and b.LAM <> 0";
    default:
      return {};
  }
}

// Must run before the basket is opened. A transaction passed in is only borrowed and is not
// started here; with null the module starts its own. CloseWarenkorb later tells the two apart by
// comparing the pointer with IBTWarenkorb.
void TDMLager::SetWarenkorbTransaction(db::TTransaction* transaction) {
  if (transaction) {
    warenkorbTransaction_ = transaction;
  } else {
    warenkorbTransaction_ = &IBTWarenkorb;
    TDMMain::StartTransaction(&IBTWarenkorb);
  }
}

void TDMLager::FilterWarenkorb(const std::string& projektID, const std::string& lieferantID, const std::string& orderBy,
                               int state) {
  // Both filters are stored before the reload, since OpenWarenkorb takes the supplier from the
  // member and not from a parameter.
  projektFilter_ = projektID;
  lieferantFilter_ = lieferantID;
  const TWarenkorbZeile* z = AktuelleWarenkorbZeile();
  // The conditional expression yields a copy of the ID. That matters because OpenWarenkorb clears
  // DSWarenkorb, the vector z points into, before it looks for the ID again.
  OpenWarenkorb(z ? z->ID : std::string(), projektID, orderBy, WarenkorbBedingung(state));
}

void TDMLager::OpenWarenkorb(const std::string& positionID, const std::string& projektID, const std::string& orderBy,
                             const std::string& bedingung) {
  // Also reached after CloseWarenkorb, which resets the pointer; SetWarenkorbTransaction has to
  // come first again.
  if (!warenkorbTransaction_) throw std::runtime_error(_("Der Warenkorb ist nicht geöffnet."));
  // Order, condition and project are kept so that DeleteWarenkorbZeile can repeat the same query.
  orderBy_ = orderBy;
  bedingung_ = bedingung;
  projektFilter_ = projektID;
  std::string sql = kWarenkorbSelect;
  TParams params;
  // The parentheses keep a condition containing "or" from loosening the fixed part of the where
  // clause. Condition and order go in as SQL text, while the two IDs are bound as parameters.
  if (!bedingung.empty()) sql += " and (" + bedingung + ")";
  if (!lieferantFilter_.empty()) {
    sql += " and al.ADR_ID = :LIEFERANT";
    params.emplace_back("LIEFERANT", lieferantFilter_);
  }
  if (!projektID.empty()) {
    sql += " and pr.ID = :PROJ_ID";
    params.emplace_back("PROJ_ID", projektID);
  }
  sql += " " + orderBy;
  // From here on, pointers from AktuelleWarenkorbZeile are invalid. positionID is still compared
  // after the load, so a caller must not pass a reference to an ID inside DSWarenkorb.
  DSWarenkorb.clear();
  warenkorbCurrent_ = -1;
  db::TStatement s(warenkorbTransaction_);
  ForEachRow(s, sql, params, [&](db::TStatement& r) {
    TWarenkorbZeile z;
    z.ID = Str(r.Field(0));
    z.LAGER_ID = Str(r.Field(1));
    z.ADR_ID = Str(r.Field(2));
    z.ART_ID = Str(r.Field(3));
    z.ZBM = r.Field(4).AsInt32();
    z.BEM = r.Field(5).AsInt32();
    z.GEM = r.Field(6).AsInt32();
    z.ZLM = r.Field(7).AsInt32();
    z.LAM = r.Field(8).AsInt32();
    z.ADRESSE_KUNDE = Str(r.Field(9)) + " " + Str(r.Field(10));
    z.LIEFERANSCHRIFT =
        Joined({Str(r.Field(11)), Str(r.Field(12)), Str(r.Field(13)), Str(r.Field(14)), Str(r.Field(15))}, " ") + "\r" +
        Str(r.Field(16)) + "\r" + Str(r.Field(17)) + " " + Str(r.Field(18));
    z.VORGANGZEILE_ID = Str(r.Field(19));
    z.P_POS = Str(r.Field(20));
    z.ZEILENGESAMTPREIS_N = Cur(r.Field(21));
    z.ART_NR_VZ = Str(r.Field(22));
    z.VORGANG_ID = Str(r.Field(23));
    z.VORGANGSNUMMER = Str(r.Field(24));
    z.MATCHCODE = Str(r.Field(25));
    z.VORGANG = z.VORGANGSNUMMER + " " + z.MATCHCODE;
    // A null date stays unset and reaches the line list as a null value, not as a zero date.
    if (!r.Field(26).IsNull()) z.LIEFERTERMIN = r.Field(26).AsDateTime();
    z.ARTIKELNUMMER_E = Str(r.Field(27));
    z.KURZTEXT = Str(r.Field(28));
    z.PREIS_EK1_ARTIKEL = Cur(r.Field(29));
    z.PREIS_LISTE = Cur(r.Field(30));
    z.PROZ_EK = Cur(r.Field(31));
    z.PROZ_MWST = Cur(r.Field(32));
    z.PREIS_EK_ARTIKEL = Cur(r.Field(33));
    z.PREIS_LISTE1 = Cur(r.Field(34));
    // Columns 35 to 37 are the three article texts; they are converted one by one and appended
    // without a separator. Without the callback ARTIKELTEXT stays empty.
    if (RichTextToPlain)
      for (int t = 35; t <= 37; ++t)
        if (!r.Field(t).IsNull()) z.ARTIKELTEXT += RichTextToPlain(r.Field(t).AsString());
    z.ARTIKELNUMMER = Str(r.Field(38));
    z.PREIS_EK_LIEFERANT = Cur(r.Field(39));
    z.ADR_ID1 = Str(r.Field(40));
    // The supplier address is an outer join; the null test avoids a lone blank as the supplier's
    // name.
    z.ADRESSE_LIEFERANT = r.Field(41).IsNull() ? std::string() : Str(r.Field(41)) + " " + Str(r.Field(42));
    DSWarenkorb.push_back(std::move(z));
  });
  warenkorbOffen_ = true;
  // The first row is the fallback: it stays current when positionID is empty or its record is no
  // longer in the result.
  if (!DSWarenkorb.empty()) warenkorbCurrent_ = 0;
  if (!positionID.empty())
    for (std::size_t i = 0; i < DSWarenkorb.size(); ++i)
      if (DSWarenkorb[i].ID == positionID) {
        warenkorbCurrent_ = int(i);
        break;
      }
}

void TDMLager::SetWarenkorbCurrent(int index) {
  // An index out of range is ignored and the previous row stays current.
  if (index >= 0 && index < int(DSWarenkorb.size())) warenkorbCurrent_ = index;
}

// The pointer refers into DSWarenkorb and holds only until the basket is loaded again or closed.
// Null means there is no current row.
const TDMLager::TWarenkorbZeile* TDMLager::AktuelleWarenkorbZeile() const {
  if (warenkorbCurrent_ < 0 || warenkorbCurrent_ >= int(DSWarenkorb.size())) return nullptr;
  return &DSWarenkorb[std::size_t(warenkorbCurrent_)];
}

bool TDMLager::WarenkorbZeileLoeschbar() const {
  // Judges the quantities as they were loaded. DeleteWarenkorbZeile therefore repeats the three
  // quantity tests in its SQL, against the values in the database.
  const TWarenkorbZeile* z = AktuelleWarenkorbZeile();
  return warenkorbTransaction_ && warenkorbTransaction_->Active() && warenkorbOffen_ && z && !z->ID.empty() &&
         z->BEM <= 0 && z->GEM <= 0 && z->ZLM <= 0;
}

void TDMLager::DeleteWarenkorbZeile() {
  if (!WarenkorbZeileLoeschbar()) return;
  const std::string id = AktuelleWarenkorbZeile()->ID;
  db::TStatement s(warenkorbTransaction_);
  // only unordered records: a concurrent order keeps its record
  Exec(s, "delete from T_BESTELL_LAGER where ID=:ID and BEM<=0 and GEM<=0 and ZLM<=0", {{"ID", id}});
  // Makes the deletion permanent but keeps the transaction usable for the reload below. In a
  // borrowed transaction this also commits what the caller has done in it so far.
  warenkorbTransaction_->CommitRetaining();
  // No position is passed as the record is gone, so the first row becomes current.
  OpenWarenkorb({}, projektFilter_, orderBy_, bedingung_);
}

void TDMLager::CloseWarenkorb(bool commit) {
  // The line list is built from the basket and closes with it; an edit still open is discarded,
  // not posted.
  if (CDS_BL.Active()) {
    if (CDS_BL.State() != memtable::TState::Browse) CDS_BL.Cancel();
    CDS_BL.Close();
  }
  // Only the module's own transaction is ended here. For a borrowed one the commit flag has no
  // effect and its owner decides.
  if (warenkorbTransaction_ == &IBTWarenkorb) TDMMain::EndTransaction(&IBTWarenkorb, commit);
  warenkorbTransaction_ = nullptr;
  warenkorbOffen_ = false;
  DSWarenkorb.clear();
  warenkorbCurrent_ = -1;
}

// ------------------------------------------------------------ line list

void TDMLager::InitBestellliste() {
  // The order of these fields is the order of the values in FillBestellliste's AppendLoaded call;
  // change both together.
  const std::pair<const char*, TFieldKind> felder[] = {
      {"VORGANG_ID", TFieldKind::String},      {"VORGANG", TFieldKind::String},
      {"VORGANGZEILE_ID", TFieldKind::String}, {"P_POS", TFieldKind::String},
      {"ART_ID", TFieldKind::String},          {"ARTIKELNUMMER_E", TFieldKind::String},
      {"ARTIKELNUMMER_H", TFieldKind::String}, {"KURZTEXT", TFieldKind::String},
      {"BL_ID", TFieldKind::String},           {"PREIS_EK1", TFieldKind::Currency},
      {"PREIS_EK", TFieldKind::Currency},      {"PREIS_LISTE1", TFieldKind::Currency},
      {"PROZ_EK", TFieldKind::Currency},       {"PROZ_MWST", TFieldKind::Currency},
      {"MENGE", TFieldKind::Integer},          {"MENGE_EDIT", TFieldKind::Integer},
      {"BESTELLT", TFieldKind::Integer},       {"LIEFERANT", TFieldKind::String},
      {"ART_ID_VZ", TFieldKind::String},       {"LIEFERANSCHRIFT", TFieldKind::String},
      {"ARTIKEL", TFieldKind::String},         {"LIEFERTERMIN", TFieldKind::Date},
      {"GESAMTPREIS", TFieldKind::Currency}};
  for (const auto& [name, kind] : felder) CDS_BL.AddField(TFieldDef(name, kind));
  CDS_BL.AddField(TFieldDef("ZEILENPREIS", TFieldKind::Currency, 0, false, true));
  CDS_BL.AddField(TFieldDef("ZEILENBRUTTO", TFieldKind::Currency, 0, false, true));
  // Recomputes the two line totals from the unit price and the edited quantity, with tax added per
  // unit before multiplying. Price 10.00, tax 19 and quantity 3 give 30.00 net and 11.90 * 3 =
  // 35.70 gross.
  CDS_BL.OnCalcFields = [](memtable::TMemTable& t) {
    const Currency preis = t.AsCurrency("PREIS_EK1");
    const std::int64_t menge = t.AsInteger("MENGE_EDIT");
    t.SetValue("ZEILENPREIS", preis * menge);
    t.SetValue("ZEILENBRUTTO", (preis + preis * t.AsCurrency("PROZ_MWST") / Currency(100)) * menge);
  };
  // The returned handles are what SummeNetto and SummeBrutto use to fetch the totals, so the sums
  // follow the calculated fields without a loop of their own.
  aggNetto_ = CDS_BL.AddAggregate(memtable::TAggregateKind::Sum, "ZEILENPREIS");
  aggBrutto_ = CDS_BL.AddAggregate(memtable::TAggregateKind::Sum, "ZEILENBRUTTO");
}

void TDMLager::FillBestellliste(int type) {
  CDS_BL.DisableControls();
  try {
    if (CDS_BL.Active()) CDS_BL.Close();
    // SetNurMitMenge may have left its filter on. A new receipt list starts with MENGE_EDIT 0 in
    // each row and would then appear empty.
    CDS_BL.SetFiltered(false);
    CDS_BL.SetIndex({});
    CDS_BL.CreateDataSet();
    for (const TWarenkorbZeile& z : DSWarenkorb) {
      // The purchase order proposes what is not yet ordered: proposing the
      // whole need again would order the ordered part twice.
      const int menge = type == 1 ? z.ZBM : type == 2 ? z.BEM - z.GEM : 0;
      // BESTELLT is filled for purchase orders only. For a receipt MENGE is already the open rest,
      // so PlusMenge must have nothing more to subtract: BEM 10 and GEM 3 give MENGE 7 and
      // BESTELLT 0.
      const int bestellt = type == 1 ? z.BEM : 0;
      // With ZBM 10 and BEM 4 the order proposes 6; if more was ordered than needed it proposes 0.
      // A receipt starts at 0, so the user has to enter or confirm what arrived.
      const int vorschlag = type == 1 ? std::max(0, z.ZBM - z.BEM) : 0;
      CDS_BL.AppendLoaded({z.VORGANG_ID,
                           z.VORGANG,
                           z.VORGANGZEILE_ID,
                           z.P_POS,
                           z.ART_ID,
                           z.ARTIKELNUMMER_E,
                           z.ARTIKELNUMMER,
                           z.KURZTEXT,
                           z.ID,
                           z.PREIS_EK1_ARTIKEL,
                           z.PREIS_EK_ARTIKEL,
                           z.PREIS_LISTE1,
                           z.PROZ_EK,
                           z.PROZ_MWST,
                           std::int64_t(menge),
                           std::int64_t(vorschlag),
                           std::int64_t(bestellt),
                           z.ADRESSE_LIEFERANT,
                           z.ART_NR_VZ,
                           z.LIEFERANSCHRIFT,
                           z.ARTIKELTEXT,
                           z.LIEFERTERMIN ? db::TValue(*z.LIEFERTERMIN) : db::TValue(),
                           db::TValue()});
    }
    // Orders are sorted by the customer's order, receipts by supplier.
    blIndex_ = {{type == 1 ? "VORGANG" : "LIEFERANT", false}};
    CDS_BL.SetIndex(blIndex_);
    CDS_BL.First();
  } catch (...) {
    CDS_BL.EnableControls();
    throw;
  }
  CDS_BL.EnableControls();
}

// Guard for the editing methods: they do nothing when the list is closed, empty or on a row
// without a stock record.
bool TDMLager::HatBestellzeile() const { return CDS_BL.Active() && !CDS_BL.IsEmpty() && !CDS_BL.IsNull("BL_ID"); }

void TDMLager::SetMengeEdit(int menge) {
  if (!HatBestellzeile()) return;
  // An edit already open is continued, so the Post below also stores other changes pending in that
  // row, such as a price from SetPreisEK.
  if (CDS_BL.State() == memtable::TState::Browse) CDS_BL.Edit();
  CDS_BL.SetValue("MENGE_EDIT", std::int64_t(menge));
  CDS_BL.Post();
}

// The quantity of a plus action: what is still to order, or all that is
// outstanding for a receipt.
int TDMLager::PlusMenge() const {
  // MENGE 10 with BESTELLT 4 gives 6; MENGE 5 with BESTELLT 8 is capped at 0 and not -3.
  return std::max<int>(0, int(CDS_BL.AsInteger("MENGE") - CDS_BL.AsInteger("BESTELLT")));
}

void TDMLager::SetMengeEinzeln(bool plus) {
  if (!HatBestellzeile()) return;
  // Plus sets the whole open quantity and minus sets 0; neither counts in steps of one.
  SetMengeEdit(plus ? PlusMenge() : 0);
}

void TDMLager::SetMengeGruppe(const std::string& field, bool plus) {
  if (!HatBestellzeile()) return;
  // A pending edit is posted first because the loop below leaves the current row.
  if (CDS_BL.State() != memtable::TState::Browse) CDS_BL.Post();
  // The row's ID and group value are read before the loop moves the cursor: the value selects the
  // rows, the ID brings the user back to the starting row. An empty field name means all rows.
  const std::string blID = CDS_BL.AsString("BL_ID");
  const std::string wert = field.empty() ? std::string() : CDS_BL.AsString(field);
  CDS_BL.DisableControls();
  try {
    for (bool ok = CDS_BL.First(); ok && !CDS_BL.Eof(); ok = CDS_BL.Next())
      if (field.empty() || CDS_BL.AsString(field) == wert) SetMengeEdit(plus ? PlusMenge() : 0);
    CDS_BL.Locate("BL_ID", blID);
  } catch (...) {
    CDS_BL.EnableControls();
    throw;
  }
  CDS_BL.EnableControls();
}

void TDMLager::SetProzentEK(Currency prozent) {
  if (!HatBestellzeile()) return;
  // The row stays in edit state afterwards; a later SetMengeEdit, group action or booking posts
  // it.
  if (CDS_BL.State() == memtable::TState::Browse) CDS_BL.Edit();
  const Currency liste = CDS_BL.AsCurrency("PREIS_LISTE1");
  CDS_BL.SetValue("PROZ_EK", prozent);
  // List price 200 and 15 percent give 200 - 30 = 170. SetPreisEK is the inverse.
  CDS_BL.SetValue("PREIS_EK1", liste - liste * prozent / Currency(100));
}

void TDMLager::SetPreisEK(Currency preis) {
  if (!HatBestellzeile()) return;
  const Currency liste = CDS_BL.AsCurrency("PREIS_LISTE1");
  // Tested before Edit, so a refused price leaves the row as it was and the division below never
  // sees zero.
  if (liste == Currency()) throw std::runtime_error(_("Ohne Listenpreis lässt sich kein Rabatt berechnen."));
  if (CDS_BL.State() == memtable::TState::Browse) CDS_BL.Edit();
  CDS_BL.SetValue("PREIS_EK1", preis);
  // A price of 170 on a list price of 200 gives 30 * 100 / 200 = 15 percent. Multiplying before
  // dividing keeps decimals that a rounded quotient would lose.
  CDS_BL.SetValue("PROZ_EK", (liste - preis) * Currency(100) / liste);
}

void TDMLager::SetNurMitMenge(bool on) {
  if (!CDS_BL.Active()) return;
  // Posted first so that the filter judges the quantity just typed.
  if (CDS_BL.State() != memtable::TState::Browse) CDS_BL.Post();
  if (on)
    CDS_BL.SetFilter([](const memtable::TRowRef& r) { return memtable::ValueAsInteger(r.Value("MENGE_EDIT")) > 0; });
  CDS_BL.SetFiltered(on);
}

void TDMLager::DSCDS_BLDataChange() {
  if (warenkorbOffen_ && HatBestellzeile()) {
    const std::string id = CDS_BL.AsString("BL_ID");
    // Rows are matched by ID because the list is sorted by its own index and its positions differ
    // from the basket's. Without a usable row the basket stays where it is, but the callback still
    // runs.
    for (std::size_t i = 0; i < DSWarenkorb.size(); ++i)
      if (DSWarenkorb[i].ID == id) {
        warenkorbCurrent_ = int(i);
        break;
      }
  }
  if (OnBestelllisteChange) OnBestelllisteChange();
}

Currency TDMLager::SummeNetto() const {
  // A closed list has no aggregates to ask, so an empty value is converted instead.
  const db::TValue v = CDS_BL.Active() ? CDS_BL.AggregateValue(aggNetto_) : db::TValue();
  return memtable::ValueAsCurrency(v);
}

Currency TDMLager::SummeBrutto() const {
  const db::TValue v = CDS_BL.Active() ? CDS_BL.AggregateValue(aggBrutto_) : db::TValue();
  return memtable::ValueAsCurrency(v);
}

// ------------------------------------------------------------ write step

std::string TDMLager::BestelllisteBuchen(int mode, const std::string& bestellnummer,
                                         const std::optional<std::string>& nachtext,
                                         const std::optional<std::string>& vortext) {
  // The empty result for an unknown mode or a closed list is the same as that of a successful
  // goods receipt; only mode 0 returns an ID.
  if (mode != 0 && mode != 1) return {};
  if (!CDS_BL.Active()) return {};
  if (CDS_BL.State() != memtable::TState::Browse) CDS_BL.Post();
  TDMWareneingangProtokoll protokoll(dm_);
  TDMBL bl(dm_);
  std::string blID;
  CDS_BL.DisableControls();
  TDMMain::StartTransaction(&IBT_CDS);
  try {
    // The header comes first since each line needs its ID. The supplier is taken from
    // lieferantFilter_ and not from the rows, so the basket must be filtered to that supplier
    // beforehand.
    if (mode == 0) blID = bl.InsertBL(&IBT_CDS, lieferantFilter_, bestellnummer, vortext, nachtext);
    db::TStatement s(&IBT_CDS);
    int n = 0;
    for (bool ok = CDS_BL.First(); ok && !CDS_BL.Eof(); ok = CDS_BL.Next()) {
      const int q = int(CDS_BL.AsInteger("MENGE_EDIT"));
      const std::string blz = CDS_BL.AsString("BL_ID"), vz = CDS_BL.AsString("VORGANGZEILE_ID");
      // The quantities are added in the database, not written as totals from the loaded rows, so
      // bookings made elsewhere since loading are kept. A receipt of 7 on GEM 3 and LAM 3 makes
      // both 10.
      if (q > 0) {
        if (mode == 0)
          Exec(s, "update T_BESTELL_LAGER set BEM=BEM+:MENGE where ID=:ID", {{"MENGE", q}, {"ID", blz}});
        else
          Exec(s, "update T_BESTELL_LAGER set GEM=GEM+:MENGE, LAM=LAM+:MENGE where ID=:ID",
               {{"MENGE", q}, {"ID", blz}});
      }
      // Only a discount changed since loading is written. It goes to the article itself, so it
      // outlasts this order; if two rows share an article, the later row wins.
      if (memtable::CompareValues(CDS_BL.Value("PROZ_EK"), CDS_BL.OldValue("PROZ_EK")) != 0)
        Exec(s, "update T_ART set PROZ_EK=:PROZ_EK where ID=:ID",
             {{"PROZ_EK", CDS_BL.AsCurrency("PROZ_EK")}, {"ID", CDS_BL.AsString("ART_ID_VZ")}});
      if (memtable::CompareValues(CDS_BL.Value("MENGE"), CDS_BL.OldValue("MENGE")) != 0) {
        const int menge = int(CDS_BL.AsInteger("MENGE"));
        Exec(s, "update T_BESTELL_LAGER set ZBM=:ZBM where ID=:ID", {{"ZBM", menge}, {"ID", blz}});
        Exec(s, "update T_VORGANGSZEILEN set MENGE=:MENGE where BESTELL_LAGER_NR=:ID", {{"MENGE", menge}, {"ID", blz}});
      }
      // This stands outside the q > 0 test, so lines with quantity 0 are handed on as well.
      if (mode == 1)
        protokoll.InsertProtokoll(&IBT_CDS, vz, q);
      else
        bl.InsertBLZeile(&IBT_CDS, blID, vz, CDS_BL.AsCurrency("PREIS_EK1"), q);
      // Keeps the windows responding during long lists. Handlers run here in the middle of the
      // loop and the open transaction, so they must not move or edit CDS_BL.
      if (++n % 15 == 0) ProcessMessages();
    }
    // Has to follow the loop: it walks the same cursor, and it compares BEM with the GEM values
    // just raised. Sharing the transaction lets a failure here undo the receipt too.
    if (mode == 1) LagerbestellungenEinbuchen(&IBT_CDS);
    IBT_CDS.Commit();
  } catch (...) {
    if (IBT_CDS.Active()) IBT_CDS.Rollback();
    CDS_BL.EnableControls();
    throw;
  }
  // Only after the commit do the edited values become the new old values. After a failure the
  // changes remain marked, so another attempt writes the discounts again.
  CDS_BL.MergeChangeLog();
  CDS_BL.EnableControls();
  return blID;
}

bool TDMLager::IstLagerbestellung(db::TTransaction* transaction, const std::string& vorgangzeileID) {
  db::TTransaction* t = transaction ? transaction : &IBT_CDS;
  // A transaction that is already running is neither started nor ended here. During a booking
  // IBT_CDS is active, and a rollback at the end would discard everything booked so far.
  const bool started = !t->Active();
  if (started) t->Start();
  bool result = false;
  try {
    db::TStatement s(t);
    // Address type 0 marks the dealer. A null type or an order line that is not found counts as a
    // customer order.
    if (Open(s,
             "select a.ADR_TYP from T_VORGANGSZEILEN vz join T_VORGANG v on v.ID = vz.VORGANG_ID "
             "join T_ADR a on a.ID = v.KUNDEN_ID where vz.ID=:ID",
             {{"ID", vorgangzeileID}}))
      result = !s.Field(0).IsNull() && s.Field(0).AsInt32() == 0;
    s.Close();
  } catch (...) {
    if (started) t->Rollback();
    throw;
  }
  if (started) t->Rollback();
  return result;
}

// Stock orders: the received goods go into the default store of the
// master article; a fully received stock order has nothing to deliver.
void TDMLager::LagerbestellungenEinbuchen(db::TTransaction* t) {
  db::TStatement s(t);
  for (bool ok = CDS_BL.First(); ok && !CDS_BL.Eof(); ok = CDS_BL.Next()) {
    const int q = int(CDS_BL.AsInteger("MENGE_EDIT"));
    // Lines without a received quantity are skipped before the query for the customer is made.
    if (q <= 0 || !IstLagerbestellung(t, CDS_BL.AsString("VORGANGZEILE_ID"))) continue;
    const std::string blz = CDS_BL.AsString("BL_ID");
    BucheStammlager(t, CDS_BL.AsString("ART_ID"), q);
    // The quantities are read back from the database, as the basket's copies predate this receipt.
    // With BEM 10 and GEM 3 + 7 = 10 the record is closed: ZLM becomes 10 and LAM 0, which takes
    // it off the basket's tabs 3 and 4. A partial receipt skips this step.
    if (Open(s, "select BEM, GEM from T_BESTELL_LAGER where ID=:ID", {{"ID", blz}}) &&
        s.Field(0).AsInt32() == s.Field(1).AsInt32()) {
      // The same statement object runs the update, so the select is closed first.
      s.Close();
      Exec(s, "update T_BESTELL_LAGER set ZLM=GEM, LAM=0 where ID=:ID", {{"ID", blz}});
    }
    s.Close();
  }
}

}  // namespace kelmoria

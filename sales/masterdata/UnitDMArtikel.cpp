#include "UnitDMArtikel.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "ReportText.h"
#include "Translation.h"
#include "UnitBmpToJpeg.h"
#include "UnitDMMain.h"
#include "UnitMessages.h"
#include "UnitSalesFormat.h"

namespace kelmoria {

using db::TValue;
using memtable::TFieldKind;
using memtable::TMemTable;
using memtable::TState;
using namespace masterdata;

namespace {

TArtikelFenster& Fenster() { return SalesMasterdataSlots().Artikel; }

struct TSpalte {
  const char* name;
  TFieldKind kind;
  int size;
  bool required;
};

// T_ART in table order (the copy procedures insert by position).
const TSpalte kSpalten[] = {
    {"ID", TFieldKind::String, 30, true},
    {"VORGANGZEILE_ID", TFieldKind::String, 30, false},
    {"ARTIKELNUMMER_E", TFieldKind::String, 255, true},
    {"ARTIKELNUMMER_H", TFieldKind::String, 255, true},
    {"ARTIKELTYP", TFieldKind::Integer, 0, true},
    {"WARENGRUPPE", TFieldKind::String, 30, true},
    {"ARTIKEL_BIN", TFieldKind::Blob, 0, false},
    {"MATCHCODE", TFieldKind::String, 30, true},
    {"KURZTEXT", TFieldKind::String, 255, true},
    {"TEXT_STAMM", TFieldKind::String, 0, false},
    {"TEXT_VARI", TFieldKind::String, 0, false},
    {"TEXT_USER", TFieldKind::String, 0, false},
    {"KALK_ART", TFieldKind::String, 1, true},
    {"AUFSCHLAGSBASIS", TFieldKind::String, 30, true},
    {"PROZ_AUFSCHLAG", TFieldKind::Currency, 0, true},
    {"PROZ_EK", TFieldKind::Currency, 0, true},
    {"PROZ_VK", TFieldKind::Currency, 0, true},
    {"PROZ_LIEFER", TFieldKind::Currency, 0, true},
    {"PROZ_VERTRAGEN", TFieldKind::Currency, 0, true},
    {"PROZ_MONTAGE", TFieldKind::Currency, 0, true},
    {"PROZ_MWST", TFieldKind::Currency, 0, true},
    {"PROZ_AUFPREIS", TFieldKind::Currency, 0, true},
    {"PREIS_LISTE", TFieldKind::Currency, 0, true},
    {"PREIS_LISTE1", TFieldKind::Currency, 0, true},
    {"PREIS_ZUSCHLAG", TFieldKind::Currency, 0, true},
    {"PREIS_EK", TFieldKind::Currency, 0, true},
    {"PREIS_EK1", TFieldKind::Currency, 0, true},
    {"PREIS_VK", TFieldKind::Currency, 0, true},
    {"PREIS_BRUTTO", TFieldKind::Currency, 0, true},
    {"PREIS_LIEFER", TFieldKind::Currency, 0, true},
    {"PREIS_VERTRAGEN", TFieldKind::Currency, 0, true},
    {"PREIS_MONTAGE", TFieldKind::Currency, 0, true},
    {"PREIS_MWST", TFieldKind::Currency, 0, true},
    {"PREIS_ERLOES", TFieldKind::Currency, 0, true},
    {"PREIS_ERLOES1", TFieldKind::Currency, 0, true},
    {"PREIS_AUFSCHLAG", TFieldKind::Currency, 0, true},
    {"WAEHRUNGSKUERZEL", TFieldKind::String, 10, true},
    {"WAEHRUNGSFAKTOR", TFieldKind::Currency, 0, true},
    {"ANZAHL", TFieldKind::Integer, 0, true},
    {"BILD", TFieldKind::Blob, 0, false},
    {"INFO1", TFieldKind::String, 200, false},
    {"INFO2", TFieldKind::String, 200, false},
    {"INFO3", TFieldKind::String, 200, false},
    {"M_X", TFieldKind::String, 10, false},
    {"M_Y", TFieldKind::String, 10, false},
    {"M_Z", TFieldKind::String, 10, false},
    {"GEWICHT", TFieldKind::Currency, 0, false},
    {"MENGE", TFieldKind::Currency, 0, false},
    {"MENGENEINHEIT", TFieldKind::String, 50, false},
    {"PARENT", TFieldKind::String, 30, false},
    {"BEARBEITER", TFieldKind::String, 15, false},
    {"BERECHNUNGSART", TFieldKind::String, 1, true},
    {"URSPRUNG", TFieldKind::String, 30, false},
    {"LAGERFAEHIG", TFieldKind::String, 1, true},
    {"GESPERRT", TFieldKind::String, 1, true},
    {"SPERRBEMERKUNG", TFieldKind::String, 0, false},
    {"SONDERANFERTIGUNG", TFieldKind::String, 1, true},
    {"COMQVO_HERST_ID", TFieldKind::String, 160, true},
    {"COMQVO_SERIE_ID", TFieldKind::String, 160, true},
    {"COMQVO_BASIS_ART_NR", TFieldKind::String, 250, true},
    {"COMQVO_GRAFIK_ART_NR", TFieldKind::String, 250, true},
    {"COMQVO_ART_VERSION", TFieldKind::String, 50, false},
    {"COMQVO_REINIT", TFieldKind::String, 0, false},
    {"COMQVO_SERIE_TEXT", TFieldKind::String, 80, false},
};

const char* const kProzente[] = {"PROZ_AUFSCHLAG", "PROZ_EK",      "PROZ_VK",      "PROZ_LIEFER",
                                 "PROZ_VERTRAGEN", "PROZ_MONTAGE", "PROZ_AUFPREIS"};
const char* const kPreise[] = {"PREIS_LISTE",   "PREIS_LISTE1",    "PREIS_ZUSCHLAG", "PREIS_EK",    "PREIS_EK1",
                               "PREIS_VK",      "PREIS_BRUTTO",    "PREIS_LIEFER",   "PREIS_VERTRAGEN",
                               "PREIS_MONTAGE", "PREIS_MWST",      "PREIS_ERLOES",   "PREIS_ERLOES1",
                               "PREIS_AUFSCHLAG"};
// Protected for catalogue articles that are no special make.
const char* const kGeschuetzt[] = {"TEXT_STAMM", "TEXT_VARI", "ARTIKELNUMMER_E", "MATCHCODE", "KURZTEXT",
                                   "PREIS_LISTE"};

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// with the user's decimal and group marks, as every amount on screen
std::string Betrag(Currency v, const std::string& kuerzel) { return AmountText(v, 2).toStdString() + " " + kuerzel; }

void Define(TMemTable& t, std::initializer_list<memtable::TFieldDef> fields) {
  t.ClearFields();
  for (const auto& f : fields) t.AddField(f);
  t.CreateDataSet();
}

}  // namespace

bool ArtikelPlanungVorhanden() { return SharedSlots().DMqvo && SharedSlots().BlockViewer; }

IDMqvo& ArtikelDMqvo() {
  static TNullDMqvo none;
  return SharedSlots().DMqvo ? SharedSlots().DMqvo() : none;
}

std::unique_ptr<IBlockViewer> NewArtikelBlockViewer() {
  if (SharedSlots().BlockViewer) return SharedSlots().BlockViewer();
  return std::make_unique<TNullBlockViewer>();
}

bool BildAufloesungZuGross(int width, int height) { return width > 200 || height >= 151; }

std::optional<db::TBytes> JpegVerkleinern(const db::TBytes& jpeg, int maxWidth, int maxHeight) {
  std::vector<std::uint8_t> rgb;
  int w = 0, h = 0;
  if (!JpegToRgb(jpeg, rgb, w, h) || w <= 0 || h <= 0) return std::nullopt;
  // One factor for both sides keeps the aspect ratio.
  const double f = std::min(static_cast<double>(maxWidth) / w, static_cast<double>(maxHeight) / h);
  const int nw = std::max(1, static_cast<int>(std::lround(w * f)));
  const int nh = std::max(1, static_cast<int>(std::lround(h * f)));
  std::vector<std::uint8_t> out(static_cast<std::size_t>(nw) * nh * 3);
  for (int y = 0; y < nh; ++y) {
    // Box filter: the mean of the source pixels under the target pixel.
    const int y0 = y * h / nh, y1 = std::max(y0 + 1, (y + 1) * h / nh);
    for (int x = 0; x < nw; ++x) {
      const int x0 = x * w / nw, x1 = std::max(x0 + 1, (x + 1) * w / nw);
      unsigned sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 3; ++c) sum[c] += rgb[(static_cast<std::size_t>(sy) * w + sx) * 3 + c];
      const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      for (int c = 0; c < 3; ++c)
        out[(static_cast<std::size_t>(y) * nw + x) * 3 + c] = static_cast<std::uint8_t>(sum[c] / n);
    }
  }
  return RgbToJpeg(out, nw, nh);
}

const std::vector<std::string>& TDMArtikel::Spalten() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> v;
    for (const auto& s : kSpalten) v.emplace_back(s.name);
    return v;
  }();
  return all;
}

TDMArtikel::TDMArtikel(TDMMain& dm, TLockDialogs* lockDialogs, TArtikelDialogs* dialogs,
                       TArtKonditionDialogs* konditionDialogs)
    : TCustomDataModul(dm, lockDialogs),
      IBTArtikelLoeschen(&dm.IBDatabase1, {db::TIsolation::ReadCommitted, false}),
      IBStoredProcKalkArtikel(&IBT),
      dialogs_(dialogs),
      IBQArtikel(&IBT),
      SQLLoeschen(&IBTArtikelLoeschen) {
  IBStoredProcKalkArtikel.SetStoredProcName("P_KALKULATION_ARTIKEL");
  OrderBy->AddVariant("ARTIKEL_TYP_IMAGE", "order by ARTIKELTYP");
  OrderBy->AddVariant("ART_MATCH", "order by ARTIKELNUMMER_E");
  OrderBy->AddVariant("ART_MATCH", "order by MATCHCODE");
  OrderBy->AddVariant("TEXT", "order by KURZTEXT");
  OrderBy->AddVariant("EK1", "order by PREIS_EK1");
  OrderBy->AddVariant("VK", "order by PREIS_VK");
  OrderBy->Select("ART_MATCH");
  Kondition = std::make_unique<TDMArtKondition>(dm, konditionDialogs);
  Kondition->SetTransaction(Transaction());
  CreateFields();
}

TDMArtikel::~TDMArtikel() {
  FrameqvoPlanung = nullptr;
  Artikel.RemoveListener(this);
  IBQArtikel.Close();
  Kondition.reset();
  if (OwnTransaction() && IBT.Active()) IBT.Rollback();
  if (IBTArtikelLoeschen.Active()) IBTArtikelLoeschen.Rollback();
}

void TDMArtikel::CreateFields() {
  Artikel.ClearFields();
  for (const auto& s : kSpalten) Artikel.AddField({s.name, s.kind, s.size, s.required});
  Artikel.AddField({"ARTIKEL_TYP_IMAGE", TFieldKind::Integer, 0, false, true});
  Artikel.AddField({"ART_MATCH", TFieldKind::String, 280, false, true});
  Artikel.AddField({"TEXT", TFieldKind::String, 500, false, true});
  Artikel.AddField({"EK1", TFieldKind::String, 40, false, true});
  Artikel.AddField({"VK", TFieldKind::String, 40, false, true});
  Artikel.OnCalcFields = [](TMemTable& t) {
    t.SetValue("ARTIKEL_TYP_IMAGE", static_cast<std::int32_t>(t.AsInteger("ARTIKELTYP") + 2));
    t.SetValue("ART_MATCH", t.AsString("ARTIKELNUMMER_E") + "\r" + t.AsString("MATCHCODE"));
    const std::string text = t.IsNull("TEXT_STAMM") ? std::string() : report::RtfToPlainText(t.AsString("TEXT_STAMM"));
    std::string s = t.AsString("KURZTEXT") + "\r" + text;
    // the column holds 500 characters; cut on a character boundary
    if (s.size() > 500) {
      std::size_t n = 0, chars = 0;
      while (n < s.size() && chars < 500) {
        ++n;
        while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
        ++chars;
      }
      s.resize(n);
    }
    t.SetValue("TEXT", s);
    const std::string code = t.AsString("WAEHRUNGSKUERZEL");
    t.SetValue("EK1", Betrag(t.AsCurrency("PREIS_EK1"), code));
    t.SetValue("VK", Betrag(t.AsCurrency("PREIS_VK"), code));
  };
  Artikel.OnNewRecord = [this](TMemTable&) { NewRecord(); };
  Artikel.CreateDataSet();
  Artikel.AddListener(this, [this] { Changed(); });

  VZ.ClearFields();
  for (const memtable::TFieldDef& f :
       {memtable::TFieldDef{"ALTERNATIV", TFieldKind::String, 1}, {"ART_ID", TFieldKind::String, 30},
        {"INVENTAR_NR", TFieldKind::String, 50}, {"MENGE", TFieldKind::Integer},
        {"O_ETAGE", TFieldKind::String, 50}, {"O_GEBAEUDE", TFieldKind::String, 50},
        {"O_RAUM", TFieldKind::String, 50}, {"OPTIONAL", TFieldKind::String, 1}, {"ID", TFieldKind::String, 30},
        {"RABATT", TFieldKind::Currency}, {"ZEILENGESAMTPREIS_N", TFieldKind::Currency},
        {"ZEILENGESAMTPREIS_B", TFieldKind::Currency}, {"MENGENEINHEIT", TFieldKind::String, 50},
        {"GRAFIK_ID", TFieldKind::Integer}})
    VZ.AddField(f);
  VZ.AddField({"ZEILENGESAMTPREIS_CALC", TFieldKind::Currency, 0, false, true});
  VZ.OnCalcFields = [this](TMemTable& t) {
    t.SetValue("ZEILENGESAMTPREIS_CALC", Currency(t.AsInteger("MENGE")) * Wert("PREIS_VK"));
  };
  VZ.CreateDataSet();

  Define(Waehrungen, {{"KUERZEL", TFieldKind::String, 10}, {"FAKTOR", TFieldKind::Currency}});
  Define(Mengeneinheiten, {{"MENGENEINHEIT", TFieldKind::String, 50}});
  Define(InfoTexte1, {{"INFO1", TFieldKind::String, 200}});
  Define(InfoTexte2, {{"INFO2", TFieldKind::String, 200}});
  Define(InfoTexte3, {{"INFO3", TFieldKind::String, 200}});
  Define(Unterartikel, {{"ID", TFieldKind::String, 30}, {"ARTIKELNUMMER_E", TFieldKind::String, 255},
                        {"KURZTEXT", TFieldKind::String, 255}, {"MATCHCODE", TFieldKind::String, 30}});
  Define(ArtikelInVorgaengen, {{"VORGANGSNUMMER", TFieldKind::String, 50}, {"MATCHCODE", TFieldKind::String, 50},
                               {"TITEL", TFieldKind::String, 250}});
}

void TDMArtikel::Changed() {
  if (OnDataChange) OnDataChange();
}

void TDMArtikel::IBDataSetArtikelSONDERANFERTIGUNGChange() {
  SetFeldschutz();
  Changed();
}

Currency TDMArtikel::GetZeilengesamtpreisCalc() const {
  if (!VZ.Active() || VZ.IsEmpty()) return Currency();
  return Currency(VZ.AsInteger("MENGE")) * Wert("PREIS_VK");
}

Currency TDMArtikel::Wert(const char* field) const {
  return Artikel.Active() && Artikel.RecordCount() + (Artikel.State() == TState::Insert ? 1 : 0) > 0
             ? Artikel.AsCurrency(field)
             : Currency();
}

void TDMArtikel::SetTransaction(db::TTransaction* transaction) {
  IBQArtikel.Close();
  TCustomDataModul::SetTransaction(transaction);
  IBQArtikel.SetTransaction(Transaction());
  IBStoredProcKalkArtikel.SetTransaction(Transaction());
  Kondition->SetTransaction(Transaction());
  // the deletion group keeps its own transaction
  SQLLoeschen.SetTransaction(&IBTArtikelLoeschen);
}

// ---- selection

void TDMArtikel::Open(const std::string& id, const std::string& parent, const TArtFilter& filter) {
  id_ = id;
  parent_ = parent;
  filter_ = filter;
  StartTransaction(Transaction());
  Artikel.DisableControls();
  try {
    IBQArtikel.Close();
    Artikel.Cancel();
    Artikel.EmptyDataSet();
    std::string cols;
    for (const auto& s : kSpalten) cols += std::string(cols.empty() ? "" : ", ") + s.name;
    std::string sql = "select " + cols + " from T_ART where (ID is not null) ";
    TParams params = filter.Params;
    if (!id_.empty()) {
      sql += "and (ID = :ART_ID_OPEN) ";
      params.emplace_back("ART_ID_OPEN", id_.str());
    }
    sql += filter.Conditions + " " + OrderBy->GetOrderBy();
    allFetched_ = true;
    if (masterdata::Open(IBQArtikel, sql, params)) {
      allFetched_ = false;
      Artikel.AppendLoaded(RowValues(IBQArtikel));
      FetchMore();
    } else {
      IBQArtikel.Close();
    }
    Artikel.First();
  } catch (...) {
    Artikel.EnableControls();
    throw;
  }
  Artikel.EnableControls();
  SetFeldschutz();
  Kondition->Artikelnummer = Artikel.AsString("ARTIKELNUMMER_E");
  VZ.Cancel();
  VZ.EmptyDataSet();
  if (Artikel.RecordCount() > 0 && !Artikel.IsNull("VORGANGZEILE_ID")) {
    OpenDependent(VZ,
                  "select ALTERNATIV, ART_ID, INVENTAR_NR, MENGE, O_ETAGE, O_GEBAEUDE, O_RAUM, OPTIONAL, ID, RABATT, "
                  "ZEILENGESAMTPREIS_N, ZEILENGESAMTPREIS_B, MENGENEINHEIT, GRAFIK_ID from T_VORGANGSZEILEN where "
                  "ART_ID = :ART_ID",
                  {{"ART_ID", Artikel.AsString("ID")}});
  }
  SetPreisFormate();
}

void TDMArtikel::ReOpen() {
  const TUID current = GetRecordID();
  Open(id_.str(), parent_.str(), filter_);
  if (!current.empty()) Locate(current.str());
}

bool TDMArtikel::Locate(const std::string& id) {
  while (!Artikel.Locate("ID", id))
    if (!FetchMore()) return false;
  return true;
}

bool TDMArtikel::FetchMore() {
  if (allFetched_) return false;
  if (!IBQArtikel.IsOpen()) {  // the transaction ended meanwhile
    allFetched_ = true;
    return false;
  }
  const int pos = Artikel.RecNo();
  Artikel.DisableControls();
  try {
    for (std::size_t n = 0; n < PacketRecords; ++n) {
      if (!IBQArtikel.Fetch()) {
        allFetched_ = true;
        IBQArtikel.Close();
        break;
      }
      Artikel.AppendLoaded(RowValues(IBQArtikel));
    }
  } catch (...) {
    IBQArtikel.Close();
    allFetched_ = true;
    Artikel.EnableControls();
    throw;
  }
  if (pos >= 0) Artikel.MoveTo(static_cast<std::size_t>(pos));
  Artikel.EnableControls();
  return true;
}

void TDMArtikel::FetchAll() {
  while (FetchMore()) {
  }
}

void TDMArtikel::CancelAll(bool endTransaction) {
  Artikel.Cancel();
  VZ.Cancel();
  if (endTransaction && Transaction()->Active()) Transaction()->Commit();
}

void TDMArtikel::OpenDependent(TMemTable& table, const std::string& sql, const TParams& params,
                               db::TTransaction* transaction) {
  table.DisableControls();
  try {
    table.Cancel();
    table.EmptyDataSet();
    db::TTransaction* tr = transaction ? transaction : Transaction();
    StartTransaction(tr);
    SQL.SetTransaction(tr);
    AppendRows(table, SQL, sql, params);
    SQL.SetTransaction(Transaction());
    table.MergeChangeLog();
    table.First();
  } catch (...) {
    SQL.Close();
    SQL.SetTransaction(Transaction());
    table.EnableControls();
    throw;
  }
  table.EnableControls();
}

// ---- edit cycle

void TDMArtikel::EditArtikel() {
  if (Artikel.State() != TState::Browse) return;
  if (Artikel.RecordCount() == 0) Artikel.Append();
  else Artikel.Edit();
}

void TDMArtikel::NewRecord() {
  TMemTable& t = Artikel;
  t.SetValue("ID", dm_.GetNewID());
  t.SetValue("ANZAHL", std::int32_t{1});
  t.SetValue("MENGE", Currency(1));
  for (const char* p : kProzente) t.SetValue(p, Currency());
  for (const char* p : kPreise) t.SetValue(p, Currency());
  t.SetValue("AUFSCHLAGSBASIS", std::string("EK_PREIS"));
  t.SetValue("KALK_ART", std::string("L"));
  t.SetValue("ARTIKELTYP", std::int32_t{1});
  t.SetValue("LAGERFAEHIG", std::string("J"));
  t.SetValue("GESPERRT", std::string("N"));
  t.SetValue("SONDERANFERTIGUNG", std::string("N"));
  t.SetValue("ARTIKELNUMMER_E", dm_.GetNextArtikelnummer());
  t.SetValue("MATCHCODE", std::string("Neu"));
  t.SetValue("KURZTEXT", _("Neuer Artikel"));
  t.SetValue("COMQVO_HERST_ID", std::string("XX"));
  t.SetValue("COMQVO_SERIE_ID", std::string("XX"));
  std::string name, kuerzel;
  Currency faktor;
  dm_.GetDefaultWaehrung(name, kuerzel, faktor);
  t.SetValue("WAEHRUNGSKUERZEL", kuerzel);
  t.SetValue("WAEHRUNGSFAKTOR", faktor);
  SetPreisFormate();
  SetFeldschutz();
}

void TDMArtikel::BeginEdit(const std::string& parent, bool isStueckliste, const std::string& warengruppe,
                           Currency mwstSatz) {
  parent_ = parent;
  if (!Artikel.Active()) return;
  StartTransaction(Transaction());
  const bool neu = Artikel.State() == TState::Insert || (Artikel.State() == TState::Browse && Artikel.IsEmpty());
  EditArtikel();
  if (!neu && OwnTransaction() && Artikel.IsNull("PARENT") && Artikel.IsNull("VORGANGZEILE_ID")) {
    // The lock is committed at once so that every other user sees it.
    const std::string user = qvoConfig ? qvoConfig->AktUser.str() : std::string();
    Exec(SQL, "update T_ART set BEARBEITER = :B where ID = :ID", {{"B", user}, {"ID", Artikel.AsString("ID")}});
    IBT.CommitRetaining();
    Artikel.SetValue("BEARBEITER", user);
  }
  if (neu) {
    Artikel.SetValue("PROZ_MWST", mwstSatz);
    if (isStueckliste) {
      Artikel.SetValue("BERECHNUNGSART", std::string("A"));
      Artikel.SetValue("ARTIKELTYP", std::int32_t{2});
      Artikel.SetValue("LAGERFAEHIG", std::string("N"));
    } else {
      Artikel.SetValue("BERECHNUNGSART", std::string("M"));
      Artikel.SetValue("ARTIKELTYP", std::int32_t{1});
    }
    std::string wg = Trim(warengruppe);
    if (wg.empty()) {
      dm_.Lookups().Warengruppen(false);  // fills the cache the first group comes from
      wg = dm_.Lookups().GetFirstWarengruppeID().str();
    }
    if (!Trim(wg).empty()) Artikel.SetValue("WARENGRUPPE", wg);
    Kondition->OpenArtikel(Artikel.AsString("ID"));
    SetFeldschutz();
  }
}

void TDMArtikel::BeforePost() {
  TMemTable& t = Artikel;
  for (const char* f : {"ARTIKELNUMMER_E", "MATCHCODE", "KURZTEXT"}) t.SetValue(f, Trim(t.AsString(f)));
  const std::string nr = t.AsString("ARTIKELNUMMER_E");
  for (const char* f : {"ARTIKELNUMMER_H", "COMQVO_BASIS_ART_NR", "COMQVO_GRAFIK_ART_NR"})
    if (t.IsNull(f)) t.SetValue(f, nr);
}

void TDMArtikel::PostArtikel() {
  if (Artikel.State() == TState::Browse) return;
  BeforePost();
  Artikel.CheckRequiredFields();
  TParams params;
  for (const auto& s : kSpalten) params.emplace_back(s.name, Artikel.Value(s.name));
  std::string cols, values, sets;
  for (const auto& s : kSpalten) {
    cols += std::string(cols.empty() ? "" : ", ") + s.name;
    values += std::string(values.empty() ? ":" : ", :") + s.name;
    if (std::string(s.name) != "ID") sets += std::string(sets.empty() ? "" : ", ") + s.name + " = :" + s.name;
  }
  if (Artikel.State() == TState::Insert) {
    Exec(SQL, "insert into T_ART (" + cols + ") values (" + values + ")", params);
  } else if (Exec(SQL, "update T_ART set " + sets + " where ID = :ID", params) == 0) {
    throw std::runtime_error(Msg(TMsg::KeinDatensatz));  // deleted meanwhile
  }
  Artikel.Post();
  Artikel.MergeChangeLog();
}

void TDMArtikel::PostVZ() {
  if (VZ.State() == TState::Browse || !VZ.Active()) return;
  Exec(SQL,
       "update T_VORGANGSZEILEN set ALTERNATIV = :ALTERNATIV, OPTIONAL = :OPTIONAL, MENGE = :MENGE, RABATT = "
       ":RABATT, MENGENEINHEIT = :MENGENEINHEIT, O_GEBAEUDE = :O_GEBAEUDE, O_ETAGE = :O_ETAGE, O_RAUM = :O_RAUM, "
       "INVENTAR_NR = :INVENTAR_NR where ID = :ID",
       {{"ALTERNATIV", VZ.Value("ALTERNATIV")},
        {"OPTIONAL", VZ.Value("OPTIONAL")},
        {"MENGE", VZ.Value("MENGE")},
        {"RABATT", VZ.Value("RABATT")},
        {"MENGENEINHEIT", VZ.Value("MENGENEINHEIT")},
        {"O_GEBAEUDE", VZ.Value("O_GEBAEUDE")},
        {"O_ETAGE", VZ.Value("O_ETAGE")},
        {"O_RAUM", VZ.Value("O_RAUM")},
        {"INVENTAR_NR", VZ.Value("INVENTAR_NR")},
        {"ID", VZ.Value("ID")}});
  VZ.Post();
  VZ.MergeChangeLog();
}

void TDMArtikel::Save(bool commit) {
  const bool neu = Artikel.State() == TState::Insert;
  const std::string id = Artikel.AsString("ID");
  const bool orderLine = !Artikel.IsNull("VORGANGZEILE_ID");
  if (commit) {
    StartTransaction(Transaction());
    EditArtikel();
    Artikel.SetValue("BEARBEITER", TValue{});
    PostArtikel();
    Kondition->Save(true);
    PostVZ();
    if (OwnTransaction()) EndTransaction(&IBT, true);
    if (!parent_.empty() && neu) {
      // a new article made inside a bill of materials: master and child copy
      StartTransaction(Transaction());
      dm_.CopyArtikel(id, parent_.str(), Transaction());
    }
    if (OwnTransaction() && IBT.Active()) EndTransaction(&IBT, true);
  } else {
    Kondition->Save(false);
    Artikel.Cancel();
    VZ.Cancel();
    if (OwnTransaction()) {
      if (IBT.Active()) EndTransaction(&IBT, false);
      // the lock was committed by BeginEdit
      if (!neu && !orderLine && !id.empty()) ClearBearbeiter(id, "T_ART");
    }
  }
}

bool TDMArtikel::IsModified() {
  if (Kondition->IsModified()) return true;
  if (Artikel.State() == TState::Insert) return true;
  if (Artikel.State() != TState::Edit) return Artikel.ChangeCount() > 0;
  for (const auto& s : kSpalten) {
    if (std::string(s.name) == "BEARBEITER") continue;
    if (Artikel.Value(s.name) != Artikel.RowAt(static_cast<std::size_t>(Artikel.RecNo())).Value(s.name)) return true;
  }
  return false;
}

TUID TDMArtikel::GetRecordID() {
  if (!Artikel.Active() || (Artikel.IsEmpty() && Artikel.State() != TState::Insert)) return {};
  return TUID(Artikel.AsString("ID"));
}

void TDMArtikel::SetFeldschutz() {
  readOnly_.clear();
  if (!Artikel.Active() || (Artikel.IsEmpty() && Artikel.State() != TState::Insert)) return;
  const auto typ = Artikel.AsInteger("ARTIKELTYP");
  const bool frei = Artikel.AsString("SONDERANFERTIGUNG") == "J" || typ == 1 || typ == 2;
  if (!frei)
    for (const char* f : kGeschuetzt) readOnly_.insert(f);
}

bool TDMArtikel::HatVorgangsKopien(const std::string& id) {
  StartTransaction(Transaction());
  const bool row = masterdata::Open(SQL,
                        "select first 1 ARTIKELNUMMER_E from T_ART where (URSPRUNG=:URSPRUNG) and (VORGANGZEILE_ID "
                        "is not null)",
                        {{"URSPRUNG", id}});
  const bool found = row && !SQL.Field(0).IsNull() && !SQL.Field(0).AsString().empty();
  SQL.Close();
  return found;
}

// ---- currency

std::string TDMArtikel::GetWaehrungskuerzel() {
  if (waehrungskuerzel_.empty() && !waehrungGelesen_ && Artikel.Active() &&
      (Artikel.RecordCount() > 0 || Artikel.State() == TState::Insert)) {
    waehrungGelesen_ = true;
    if (Artikel.IsNull("VORGANGZEILE_ID")) {
      waehrungskuerzel_ = Artikel.AsString("WAEHRUNGSKUERZEL");
    } else {
      StartTransaction(Transaction());
      if (masterdata::Open(SQL,
               "select distinct w.KUERZEL from T_ADR_WAEHRUNG w join T_VORGANG v on w.ADR_ID=v.KUNDEN_ID join "
               "T_VORGANGSZEILEN vz on v.ID=vz.VORGANG_ID where vz.ID=:ID",
               {{"ID", Artikel.AsString("VORGANGZEILE_ID")}}))
        waehrungskuerzel_ = TrimRight(SQL.Field(0).AsString());
      SQL.Close();
    }
  }
  return waehrungskuerzel_;
}

void TDMArtikel::SetPreisFormate() {
  const std::string format = "0.00 " + GetWaehrungskuerzel();
  Artikel.SetDisplayFormat("PREIS_LISTE", "0.00");
  for (const char* p : kPreise)
    if (std::string(p) != "PREIS_LISTE") Artikel.SetDisplayFormat(p, format);
  for (const char* p : {"ZEILENGESAMTPREIS_N", "ZEILENGESAMTPREIS_B", "ZEILENGESAMTPREIS_CALC"})
    VZ.SetDisplayFormat(p, format);
  for (const char* p : kProzente) Artikel.SetDisplayFormat(p, "0.00 %");
  Artikel.SetDisplayFormat("PROZ_MWST", "0.00 %");
  Kondition->SetWaehrung(GetWaehrungskuerzel());
}

// ---- lookups

void TDMArtikel::OpenInfoTexte(int which) {
  TMemTable* tables[3] = {&InfoTexte1, &InfoTexte2, &InfoTexte3};
  for (int i = 1; i <= 3; ++i) {
    if (which != 0 && which != i) continue;
    if (infoTr_[i - 1] == Transaction() && !tables[i - 1]->IsEmpty()) continue;
    const std::string f = "INFO" + std::to_string(i);
    OpenDependent(*tables[i - 1], "select distinct " + f + " from T_ART order by " + f, {});
    infoTr_[i - 1] = Transaction();
  }
}

void TDMArtikel::OpenMengeneinheiten(db::TTransaction* transaction) {
  db::TTransaction* tr = transaction ? transaction : &IBT;
  std::string sql = "select distinct MENGENEINHEIT from T_ART ";
  if (Artikel.IsNull("VORGANGZEILE_ID")) sql += "where VORGANGZEILE_ID is null ";
  sql += "order by MENGENEINHEIT";
  if (mengeneinheitenTr_ == tr && Mengeneinheiten.Active() && mengeneinheitenSQL_ == sql) return;
  OpenDependent(Mengeneinheiten, sql, {}, tr);
  mengeneinheitenTr_ = tr;
  mengeneinheitenSQL_ = sql;
}

void TDMArtikel::WarengruppeAuswaehlen() {
  if (!Fenster().Optionen) return;
  TUID key;
  if (Fenster().Optionen(dm_, 7, key) && !key.empty() && Artikel.State() != TState::Browse)
    Artikel.SetValue("WARENGRUPPE", key.str());
}

// ---- pictures

void TDMArtikel::StoreBild(const db::TBytes& jpeg) {
  EditArtikel();
  Artikel.SetValue("BILD", TValue{});
  Artikel.SetValue("BILD", jpeg);
}

void TDMArtikel::BildEinfuegen() {
  if (!Artikel.Active() || !dialogs_) return;
  const std::string path = dialogs_->PictureOpenFile();
  if (!path.empty()) BildEinfuegenAusDatei(path);
}

void TDMArtikel::BildEinfuegenAusDatei(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;  // a missing file: nothing happens
  db::TBytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::uint8_t> rgb;
  int w = 0, h = 0;
  if (!JpegToRgb(data, rgb, w, h)) {
    if (dialogs_) dialogs_->ShowError(_("Fehler beim öffnen der jpg Datei!"));
    return;
  }
  if (BildAufloesungZuGross(w, h)) {
    const auto antwort =
        dialogs_ ? dialogs_->AskYesNoCancel(_("Die Bildauflösung ist sehr groß. Möchten Sie die Auflösung "
                                              "automatisch verringern (empfohlen)?"))
                 : TArtikelDialogs::TAntwort::Abbrechen;
    if (antwort == TArtikelDialogs::TAntwort::Abbrechen) return;
    if (antwort == TArtikelDialogs::TAntwort::Ja) data = *JpegVerkleinern(data);
  }
  StoreBild(data);
}

void TDMArtikel::BildEntfernen() {
  if (!Artikel.Active() || Artikel.IsNull("BILD")) return;
  EditArtikel();
  Artikel.SetValue("BILD", TValue{});
  Artikel.DisableControls();
  Artikel.EnableControls();
}

void TDMArtikel::BildSpeichern() {
  if (!Artikel.Active() || Artikel.IsNull("BILD") || !dialogs_) return;
  const std::string path = dialogs_->PictureSaveFile();
  if (path.empty()) return;
  const auto* bytes = std::get_if<db::TBytes>(&Artikel.Value("BILD"));
  if (!bytes) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
}

void TDMArtikel::Bild3DAendern() {
  if (!Artikel.Active()) return;
  if (const auto* bin = std::get_if<db::TBytes>(&Artikel.Value("ARTIKEL_BIN")); bin && !bin->empty()) {
    auto viewer = NewArtikelBlockViewer();
    std::vector<int> ids;
    viewer->LoadFromBlockStream(*bin, ids);
    if (viewer->ShowModal()) {
      const db::TBytes bild = viewer->GetArticleBitmap(viewer->GetCurrentID());
      if (!bild.empty()) StoreBild(bild);
    }
    return;
  }
  if (FrameqvoPlanung && VZ.Active() && !VZ.IsEmpty() && !VZ.IsNull("GRAFIK_ID")) {
    const db::TBytes bild = FrameqvoPlanung->GetGrafikBitmap(VZ.AsString("GRAFIK_ID"));
    if (!bild.empty()) StoreBild(bild);
  }
}

void TDMArtikel::ArtikelAusKonfiguratorUebernehmen() {
  if (Artikel.State() != TState::Insert) return;
  auto viewer = NewArtikelBlockViewer();
  IDMqvo& qvo = ArtikelDMqvo();
  qvo.ArtikelAuswaehlenBlockViewer(*viewer);
  const TKonfigurierterArtikel& a = qvo.Artikel();
  if (a.ArtikelCount == 0) return;
  TMemTable& t = Artikel;
  t.SetValue("ARTIKELNUMMER_E", a.Artikelnummer);
  t.SetValue("ARTIKELNUMMER_H", a.Artikelnummer);
  t.SetValue("MATCHCODE", a.Matchcode);
  t.SetValue("KURZTEXT", a.Kurztext);
  t.SetValue("PREIS_LISTE", a.Preis);
  t.SetValue("TEXT_STAMM", a.Langtext);
  t.SetValue("TEXT_VARI", a.VarText);
  t.SetValue("COMQVO_SERIE_TEXT", a.Serie);
  t.SetValue("COMQVO_HERST_ID", a.HerstID);
  t.SetValue("COMQVO_SERIE_ID", a.SerieID);
  t.SetValue("COMQVO_ART_VERSION", a.ArtikelVersion);
  t.SetValue("COMQVO_REINIT", a.ReInitString);
  StartTransaction(Transaction());
  std::string wg;
  if (masterdata::Open(SQL, "select ID from T_ART_WARENGRUPPE where NAME='FOS Artikel (automatisch)'", {}))
    wg = TrimRight(SQL.Field(0).AsString());
  SQL.Close();
  t.SetValue("WARENGRUPPE", wg);
  const TUID lieferant = qvo.GetLieferantIDByFOS(a.HerstID);
  if (!lieferant.empty()) {
    std::string proj, vorgang;
    GetVorgangIDs(t.AsString("VORGANGZEILE_ID"), proj, vorgang);
    Kondition->AddLieferant(lieferant.str(), proj, vorgang, static_cast<float>(a.Preis.ToDouble()),
                            a.Artikelnummer);
    LieferantWerteUebernehmen(false);
  } else {
    TKalkVorgaben v;
    v.PreisListe = a.Preis;
    KalkulierenMit(nullptr, {}, v);
  }
  const int grafik = viewer->GetCurrentID();
  const db::TBytes bild = viewer->GetArticleBitmap(grafik);
  t.SetValue("BILD", bild.empty() ? TValue{} : TValue{bild});
  const db::TBytes block = viewer->SaveToBlockStream(grafik);
  t.SetValue("ARTIKEL_BIN", block.empty() ? TValue{} : TValue{block});
}

// ---- calculation

void TDMArtikel::Kalkulieren(db::TTransaction* transaction) { KalkulierenMit(transaction, {}, {}); }

void TDMArtikel::KalkulierenMit(db::TTransaction* transaction, const TKalkBehalten& behalten,
                                const TKalkVorgaben& vorgaben) {
  if (!Artikel.Active() || (Artikel.IsEmpty() && Artikel.State() != TState::Insert)) return;
  db::TTransaction* tr = transaction ? transaction : &IBT;
  StartTransaction(tr);
  IBStoredProcKalkArtikel.SetTransaction(tr);
  const TMemTable& t = Artikel;
  auto text = [&](const char* f) -> std::optional<std::string> {
    if (t.IsNull(f)) return std::nullopt;
    return t.AsString(f);
  };
  auto wert = [&](const char* f) -> std::optional<Currency> {
    if (t.IsNull(f)) return std::nullopt;
    return t.AsCurrency(f);
  };
  // -1 marks a value not given: the row's column is used
  auto oder = [&](Currency given, const char* f) -> std::optional<Currency> {
    if (given != kNichtAngegeben) return given;
    return wert(f);
  };
  TKalkEingaben in;
  in.ArtID = t.AsString("ID");
  in.KalkArt = text("KALK_ART");
  in.Aufschlagsbasis = text("AUFSCHLAGSBASIS");
  in.Berechnungsart = text("BERECHNUNGSART");
  in.Parent = text("PARENT");
  in.WFaktor = wert("WAEHRUNGSFAKTOR");
  in.ProzMwst = wert("PROZ_MWST");
  if (!t.IsNull("ANZAHL")) in.Anzahl = static_cast<std::int32_t>(t.AsInteger("ANZAHL"));
  in.PreisEK = oder(vorgaben.PreisEK, "PREIS_EK");
  in.PreisListe = oder(vorgaben.PreisListe, "PREIS_LISTE");
  in.ProzAufschlag = oder(vorgaben.ProzAufschlag, "PROZ_AUFSCHLAG");
  in.ProzEK = oder(vorgaben.ProzEK, "PROZ_EK");
  in.ProzVK = oder(vorgaben.ProzVK, "PROZ_VK");
  in.ProzAufpreis = oder(vorgaben.ProzAufpreis, "PROZ_AUFPREIS");
  in.ProzLiefer = oder(vorgaben.ProzLiefer, "PROZ_LIEFER");
  in.ProzVertragen = oder(vorgaben.ProzVertragen, "PROZ_VERTRAGEN");
  in.ProzMontage = oder(vorgaben.ProzMontage, "PROZ_MONTAGE");
  const TKalkErgebnis r = RunKalkulationArtikel(IBStoredProcKalkArtikel, in);
  IBStoredProcKalkArtikel.SetTransaction(Transaction());
  Artikel.DisableControls();
  try {
    EditArtikel();
    auto put = [&](const char* f, Currency v) { Artikel.SetValue(f, v.RoundTo(2)); };
    put("PREIS_LISTE1", r.PreisListe1);
    put("PREIS_AUFSCHLAG", r.PreisAufschlag);
    put("PREIS_ERLOES", r.PreisErloes);
    put("PREIS_ERLOES1", r.PreisErloes1);
    put("PREIS_MWST", r.PreisMwst);
    put("PREIS_BRUTTO", r.PreisBrutto);
    if (!behalten.PreisEK) {
      put("PREIS_EK", r.PreisEK);
      put("PREIS_EK1", r.PreisEK1);
    }
    if (!behalten.PreisZuschlag) put("PREIS_ZUSCHLAG", r.PreisZuschlag);
    if (!behalten.PreisVK) put("PREIS_VK", r.PreisVK);
    if (!behalten.PreisLiefer) put("PREIS_LIEFER", r.PreisLiefer);
    if (!behalten.PreisVertragen) put("PREIS_VERTRAGEN", r.PreisVertragen);
    if (!behalten.PreisMontage) put("PREIS_MONTAGE", r.PreisMontage);
    if (!behalten.PreisListe) put("PREIS_LISTE", r.PreisListe);
  } catch (...) {
    Artikel.EnableControls();
    throw;
  }
  Artikel.EnableControls();
}

void TDMArtikel::SetPreisZuschlag(Currency betrag) {
  EditArtikel();
  Artikel.SetValue("PROZ_AUFSCHLAG", ProzAufschlagAusPreis(betrag, Wert("PREIS_LISTE1")));
}

void TDMArtikel::SetPreisEK1(Currency betrag) {
  EditArtikel();
  Artikel.SetValue("PROZ_EK", ProzEKAusPreis(betrag, Wert("PREIS_LISTE1")));
}

void TDMArtikel::SetPreisVK(Currency betrag) {
  const auto anzahl = Artikel.IsNull("ANZAHL") ? 1 : static_cast<std::int32_t>(Artikel.AsInteger("ANZAHL"));
  const Currency proz = ProzVKAusPreis(betrag, anzahl, Wert("PREIS_ZUSCHLAG"));
  EditArtikel();
  Artikel.SetValue("PROZ_VK", proz);
}

namespace {
void SetAufschlag(TMemTable& t, const char* feld, Currency betrag) {
  const auto basis = Aufschlagsbasis(t.AsString("AUFSCHLAGSBASIS"), t.AsCurrency("PREIS_EK1"),
                                     t.AsCurrency("PREIS_LISTE1"), t.AsCurrency("PREIS_ZUSCHLAG"));
  if (!basis) return;  // unknown basis: nothing written
  // the surcharge percentages are kept with two decimals
  t.SetValue(feld, ProzAufschlagsbetrag(betrag, *basis).RoundTo(2));
}
}  // namespace

void TDMArtikel::SetPreisLiefer(Currency betrag) {
  EditArtikel();
  SetAufschlag(Artikel, "PROZ_LIEFER", betrag);
}

void TDMArtikel::SetPreisVertragen(Currency betrag) {
  EditArtikel();
  SetAufschlag(Artikel, "PROZ_VERTRAGEN", betrag);
}

void TDMArtikel::SetPreisMontage(Currency betrag) {
  EditArtikel();
  SetAufschlag(Artikel, "PROZ_MONTAGE", betrag);
}

void TDMArtikel::SetKalkArt(const std::string& kind) {
  EditArtikel();
  TMemTable& t = Artikel;
  t.SetValue("KALK_ART", kind);
  for (const char* p : {"PROZ_AUFSCHLAG", "PROZ_AUFPREIS", "PROZ_EK"}) t.SetValue(p, Currency());
  if (kind == "L") {
    t.SetValue("PREIS_LISTE", t.Value("PREIS_EK"));
    t.SetValue("PREIS_LISTE1", t.Value("PREIS_EK1"));
  } else if (kind == "A") {
    t.SetValue("AUFSCHLAGSBASIS", std::string("EK_PREIS"));
    t.SetValue("PREIS_EK", t.Value("PREIS_LISTE"));
    t.SetValue("PREIS_EK1", t.Value("PREIS_LISTE1"));
  }
}

void TDMArtikel::SetBerechnungsart() {
  EditArtikel();
  if (Artikel.AsString("BERECHNUNGSART") != "M")
    for (const char* p : kProzente) Artikel.SetValue(p, Currency());
}

void TDMArtikel::KalkulierenFeld(const std::string& f, Currency v) {
  TKalkVorgaben given;
  TKalkBehalten keep;
  // a typed percentage stands in for the row's one; a typed amount is kept and its percentage follows
  struct TProzent {
    const char* field;
    Currency TKalkVorgaben::*slot;
  };
  static const TProzent prozente[] = {
      {"PROZ_AUFSCHLAG", &TKalkVorgaben::ProzAufschlag}, {"PROZ_EK", &TKalkVorgaben::ProzEK},
      {"PROZ_VK", &TKalkVorgaben::ProzVK},               {"PROZ_AUFPREIS", &TKalkVorgaben::ProzAufpreis},
      {"PROZ_LIEFER", &TKalkVorgaben::ProzLiefer},       {"PROZ_VERTRAGEN", &TKalkVorgaben::ProzVertragen},
      {"PROZ_MONTAGE", &TKalkVorgaben::ProzMontage},
  };
  struct TBetrag {
    const char* field;
    void (TDMArtikel::*set)(Currency);
    bool TKalkBehalten::*keep;
  };
  static const TBetrag betraege[] = {
      {"PREIS_ZUSCHLAG", &TDMArtikel::SetPreisZuschlag, &TKalkBehalten::PreisZuschlag},
      {"PREIS_EK1", &TDMArtikel::SetPreisEK1, &TKalkBehalten::PreisEK},
      {"PREIS_VK", &TDMArtikel::SetPreisVK, &TKalkBehalten::PreisVK},
      {"PREIS_LIEFER", &TDMArtikel::SetPreisLiefer, &TKalkBehalten::PreisLiefer},
      {"PREIS_VERTRAGEN", &TDMArtikel::SetPreisVertragen, &TKalkBehalten::PreisVertragen},
      {"PREIS_MONTAGE", &TDMArtikel::SetPreisMontage, &TKalkBehalten::PreisMontage},
  };
  for (const auto& p : prozente)
    if (f == p.field) given.*p.slot = v;
  for (const auto& b : betraege)
    if (f == b.field) {
      (this->*b.set)(v);
      keep.*b.keep = true;
    }
  if (f == "PREIS_LISTE") {
    given.PreisListe = v;
    keep.PreisListe = true;
  } else if (f == "PREIS_EK") {
    given.PreisEK = v;
    keep.PreisEK = true;
  }
  KalkulierenMit(nullptr, keep, given);
}

bool TDMArtikel::KalkFeldEditierbar(const std::string& field) const {
  // the sales discount and the markup on the purchase price apply to an automatic bill too
  const bool always = field == "PROZ_VK" || field == "PROZ_AUFPREIS";
  return (Artikel.AsString("BERECHNUNGSART") == "M" || always) && !IsReadOnly(field);
}

// ---- suppliers

void TDMArtikel::OpenLieferanten(const std::string& id) { Kondition->OpenArtikel(id); }

bool TDMArtikel::HasLieferanten() { return Kondition->CDSKondition.Active() && Kondition->GetCount() > 0; }

void TDMArtikel::CheckLieferanten() { Kondition->CheckStandardLieferant(); }

void TDMArtikel::LieferantHinzufuegen() {
  if (!Fenster().AdressAuswahl) return;
  const TUID adr = Fenster().AdressAuswahl(dm_, adLieferant);
  if (adr.empty()) return;
  if (Kondition->HasLieferant(adr.str())) {
    if (dialogs_) dialogs_->ShowError(_("Lieferant bereits hinzugefügt!"));
    return;
  }
  std::string proj, vorgang;
  GetVorgangIDs(Artikel.AsString("VORGANGZEILE_ID"), proj, vorgang);
  Kondition->AddLieferant(adr.str(), proj, vorgang, 0, Artikel.AsString("ARTIKELNUMMER_E"));
  if (Kondition->CDSKondition.AsString("DEFAULTL") == "J") LieferantWerteUebernehmen(true);
}

void TDMArtikel::LieferantEntfernen() { Kondition->RemoveLieferant(); }

void TDMArtikel::SetDefaultLieferant() {
  Kondition->SetStandardLieferant();
  LieferantWerteUebernehmen(true);
}

void TDMArtikel::LieferantWerteUebernehmen(bool ask) {
  if (!Artikel.Active()) return;
  if (ask && !(dialogs_ && dialogs_->AskYesNo(Msg(TMsg::KalkulationswerteUebernehmen)))) return;
  const TMemTable& k = Kondition->CDSKondition;
  if (!k.Active() || k.IsEmpty()) return;
  EditArtikel();
  Artikel.SetValue("ARTIKELNUMMER_H", k.Value("ARTIKELNUMMER"));
  Artikel.SetValue("PREIS_EK", k.Value("PREIS_EK"));
  Artikel.SetValue("PREIS_LISTE", k.Value("PREIS_LISTE"));
  for (const char* p : kProzente)
    if (k.FindField(p) >= 0) Artikel.SetValue(p, Currency::FromDouble(k.AsFloat(p)));
  Artikel.SetValue("KALK_ART", k.Value("KALKART"));
  Artikel.SetValue("AUFSCHLAGSBASIS", k.Value("AUFSCHLAGBASIS"));
  SetPreisFormate();
  Kalkulieren(Transaction());
}

void TDMArtikel::GetVorgangIDs(const std::string& vorgangszeileID, std::string& projektID, std::string& vorgangID) {
  projektID.clear();
  vorgangID.clear();
  if (Trim(vorgangszeileID).empty()) return;
  StartTransaction(Transaction());
  if (masterdata::Open(SQL,
           "select v.ID, v.PROJ_ID from T_VORGANG v join T_VORGANGSZEILEN vz on v.ID=vz.VORGANG_ID where vz.ID=:ID",
           {{"ID", vorgangszeileID}})) {
    vorgangID = TrimRight(SQL.Field(0).AsString());
    projektID = TrimRight(SQL.Field(1).AsString());
  }
  SQL.Close();
}

// ---- list actions

bool TDMArtikel::ArtikelBearbeiten() {
  if (GetRecordID().empty()) {
    if (dialogs_) dialogs_->Information(Msg(TMsg::KeinDatensatz));
    return false;
  }
  const std::string id = Artikel.AsString("ID");
  // asks to release a lock (also the user's own) and never opens the editor then
  if (!CheckBearbeiter(id, "T_ART")) return false;
  if (!Fenster().Editor) return false;
  const bool master = Artikel.IsNull("PARENT") && Artikel.IsNull("VORGANGZEILE_ID");
  const bool ok = Fenster().Editor(dm_, id, Artikel.AsString("PARENT"), "", FrameqvoPlanung,
                                   master ? nullptr : Transaction(), !Artikel.IsNull("VORGANGZEILE_ID"), false);
  if (ok) {
    Open(id_.str(), parent_.str(), filter_);
    Locate(id);
  }
  return ok;
}

void TDMArtikel::NeuerArtikel(const std::string& warengruppe) {
  if (!Fenster().Editor) return;
  if (Fenster().Editor(dm_, "-1", parent_.str(), warengruppe, nullptr, OwnTransaction() ? nullptr : Transaction(),
                       false, false))
    ReOpen();
}

void TDMArtikel::NeueStueckliste(const std::string& warengruppe) {
  if (!Fenster().Editor) return;
  if (Fenster().Editor(dm_, "-1", "", warengruppe, nullptr, nullptr, false, true)) ReOpen();
}

void TDMArtikel::ArtikelHinzufuegen() {
  if (!Fenster().Auswahl) return;
  const bool vzArtikel = GetRecordID().empty() ? false : !Artikel.IsNull("VORGANGZEILE_ID");
  const TUID chosen = Fenster().Auswahl(dm_, vzArtikel);
  if (chosen.empty()) return;
  StartTransaction(Transaction());
  dm_.CopyArtikel(chosen.str(), parent_.str(), Transaction());
  ReOpen();
}

void TDMArtikel::ArtikelLoeschen() {
  if (GetRecordID().empty() || !Fenster().Loeschen) return;
  if (Fenster().Loeschen(dm_, Artikel.AsString("ID"))) ReOpen();
}

void TDMArtikel::Drucken() {
  if (Fenster().Drucken) Fenster().Drucken(*this);
}

void TDMArtikel::Suchen() {
  if (Fenster().Suchen) Fenster().Suchen(*this);
}

void TDMArtikel::Exportieren() {
  if (Fenster().Exportieren) Fenster().Exportieren(dm_);
}

void TDMArtikel::Importieren() {
  if (Fenster().Importieren && Fenster().Importieren(dm_)) ReOpen();
}

// ---- deletion support

void TDMArtikel::BeginLoeschen() { StartTransaction(&IBTArtikelLoeschen); }

void TDMArtikel::EndLoeschen() {
  if (IBTArtikelLoeschen.Active()) IBTArtikelLoeschen.Commit();
}

std::string TDMArtikel::GetSperrBenutzer(const std::string& id) {
  StartTransaction(&IBTArtikelLoeschen);
  std::string name;
  if (masterdata::Open(SQLLoeschen, "select BEARBEITER from T_ART where ID=:ID", {{"ID", id}}) && !SQLLoeschen.Field(0).IsNull())
    name = TrimRight(SQLLoeschen.Field(0).AsString());
  SQLLoeschen.Close();
  return name;
}

std::int64_t TDMArtikel::SummeLoeschen(const std::string& sql, const std::string& id) {
  StartTransaction(&IBTArtikelLoeschen);
  std::int64_t n = 0;  // no rows count as 0
  if (masterdata::Open(SQLLoeschen, sql, {{"ID", id}}) && !SQLLoeschen.Field(0).IsNull())
    n = SQLLoeschen.Field(0).AsInt64();
  SQLLoeschen.Close();
  return n;
}

std::int64_t TDMArtikel::GetLagerbestand(const std::string& id) {
  return SummeLoeschen("select sum(LAM) as \"SUM_LAM\" from T_BESTELL_LAGER where ART_ID=:ID and not(LAGER_ID is null)",
                       id);
}

std::int64_t TDMArtikel::GetOffeneBestellmenge(const std::string& id) {
  return SummeLoeschen("select sum(ZBM) - sum(BEM) from T_BESTELL_LAGER where (ART_ID=:ID) and (LAGER_ID is null)", id);
}

bool TDMArtikel::HatUnterartikel(const std::string& id) {
  OpenDependent(Unterartikel, "select ID, ARTIKELNUMMER_E, KURZTEXT, MATCHCODE from T_ART where PARENT=:ID",
                {{"ID", id}}, &IBTArtikelLoeschen);
  return !Unterartikel.IsEmpty();
}

bool TDMArtikel::IstInVorgaengen(const std::string& id) {
  OpenDependent(ArtikelInVorgaengen,
                "select v.VORGANGSNUMMER, v.MATCHCODE, v.TITEL from T_VORGANG v join T_VORGANGSZEILEN z on "
                "v.ID=z.VORGANG_ID join T_ART a on z.ART_ID=a.ID where a.URSPRUNG=:ID",
                {{"ID", id}}, &IBTArtikelLoeschen);
  return !ArtikelInVorgaengen.IsEmpty();
}

void TDMArtikel::Loeschen(const std::string& id) {
  StartTransaction(&IBTArtikelLoeschen);
  try {
    Exec(SQLLoeschen, "delete from T_ART where PARENT=:ID", {{"ID", id}});
    Exec(SQLLoeschen, "delete from T_ART where ID=:ID", {{"ID", id}});
    IBTArtikelLoeschen.Commit();
  } catch (...) {
    if (IBTArtikelLoeschen.Active()) IBTArtikelLoeschen.Rollback();
    throw;
  }
}

}  // namespace kelmoria

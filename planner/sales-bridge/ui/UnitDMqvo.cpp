/*
 * Runs the configurator control to choose, edit, check or refresh one article and keeps the
 * outcome in artikel_. Choosing opens the article form, reads article 0 and then checks supplier
 * and currency, either of which refuses the article by throwing. Calls on a stored article take
 * their keys from artikel_, so the setters or an earlier read must have filled it; on success the
 * record is read back from the control. Supplier and currency lookups run in IBT, on the database
 * handed to SetDatabase. GetDMqvo holds the shared module, and RegisterDMqvo connects it to the
 * rest of the program.
 */
#include "UnitDMqvo.h"

#include <QCoreApplication>
#include <QString>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "ArtivonXLibrary.h"
#include "SharedSlots.h"
#include "Sales_Interface.h"
#include "SalesCoreSlots.h"
#include "Translation.h"
#include "UnitAdressEdit.h"
#include "UnitBlanks.h"
#include "UnitDMMain.h"
#include "UnitFormArtivon.h"
#include "GLSceneImports.h"
#include "PlannerSceneSlots.h"
#include "UnitPlanerStammdaten.h"

namespace kelmoria {

namespace {

// Texts of the control are cut at 255 characters before their own limit.
std::string Cut(const std::string& text, int n) {
  // Counts UTF-16 units rather than bytes, so an umlaut counts as one. Cut(text, 30) keeps 30,
  // while Cut(text, 300) still stops at 255.
  return QString::fromStdString(text).left(std::min(n, 255)).toStdString();
}

std::string Upper(const std::string& text) { return QString::fromStdString(text).toUpper().toStdString(); }

std::string Trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

// Articles with this ID skip both the supplier and the currency check; "_z" matches too.
bool OhneHersteller(const std::string& herstID) { return Upper(herstID) == "_Z"; }

}  // namespace

TDMqvo::TDMqvo(TArtivonXFactory Control, TDMqvoDialoge Dialoge)
    : factory_(std::move(Control)), dialoge_(std::move(Dialoge)) {}

TDMqvo::~TDMqvo() {
  if (IBT.Active()) IBT.Rollback();
}

void TDMqvo::SetDatabase(db::TAttachment& Database) {
  // The open transaction belongs to the previous database, so it has to end before IBT is pointed
  // at the new one.
  if (IBT.Active()) IBT.Rollback();
  IBT.SetDatabase(&Database);
}

IArtivonX& TDMqvo::Control() {
  // Made on first use, not with the module: loaded at start, the control
  // library reports the settings store's messages before it knows the
  // user's language. Kept hidden; every dialog borrows the same control.
  if (!control_ && !triedControl_) {
    // Set before the attempt, so a failed load is not repeated: each later call raises the stored
    // error again.
    triedControl_ = true;
    try {
      control_ = factory_ ? factory_() : std::make_unique<TArtivonXLibrary>(nullptr);
    } catch (const std::exception& e) {
      controlError_ = e.what();
      spdlog::error("{}", controlError_);
    }
  }
  // A factory that returned null left controlError_ empty, which is when the general text is used.
  if (!control_)
    throw std::runtime_error(controlError_.empty() ? _("Der Konfigurator ist nicht verfügbar.") : controlError_);
  return *control_;
}

IArtivonX& TDMqvo::GetControlInterface() { return Control(); }

// ---- the chosen article

void TDMqvo::ClearArtikel() { artikel_ = {}; }

void TDMqvo::ReadArtikel() {
  // Fetched before the record is reset, so a call that throws leaves the old keys in place.
  const TArtivonArticleBasics b = Control().vqvox_ArticleBasics(0);
  TKonfigurierterArtikel& a = artikel_;
  // The callers set the count before reading; the reset below would lose it.
  const int count = a.ArtikelCount;
  a = {};
  a.ArtikelCount = count;
  a.ArticleType = b.Type == "OCD21" ? TArtikeltyp::atOFML21 : TArtikeltyp::atFOS;
  // Upper case matters later: the supplier cache compares this ID exactly.
  a.HerstID = Upper(Cut(b.ManufacturerID, 160));
  a.Hersteller = b.ManufacturerName;
  a.Konzern = Upper(b.ConcernID);
  a.SerieID = Cut(b.SeriesID, 160);
  a.Serie = b.SeriesName;
  a.Matchcode = Cut(b.BasicArticleNumber, 30);
  a.BasisArtNr = Cut(b.BasicArticleNumber, 250);
  a.GrafikArtNr = Cut(b.GraphicArticleNumber, 250);
  a.ArtikelVersion = Cut(b.Version, 50);
  a.Kurztext = Trimmed(Cut(b.ShortText, 255));
  // A blank text falls back to the matchcode, as does the number below: sales number "  " with
  // basic number "AB-100" gives Artikelnummer "AB-100".
  if (a.Kurztext.empty()) a.Kurztext = a.Matchcode;
  a.Artikelnummer = Trimmed(Cut(b.SalesNumber, 250));
  if (a.Artikelnummer.empty()) a.Artikelnummer = a.Matchcode;
  a.Langtext = b.BasicText;
  a.VarText = b.VariantText;
  a.Currency = Cut(b.CurrencyName, 10);
  // Every price type other than "GS", an empty one included, becomes "A".
  a.PriceTyp = b.PriceType == "GS" ? "L" : "A";
  a.ReInitString = b.ReInitString;
  a.Preis = b.SalesPrice;
}

// ---- choosing

void TDMqvo::ArtikelUebernehmen(TFormArtivon& Form) {
  // A cancelled dialog leaves the count at 0, because both callers cleared the record first. The
  // checks have to follow ReadArtikel, since CheckWaehrung may fill in a blank currency in the
  // record.
  const int result = dialoge_.ShowArtivon ? dialoge_.ShowArtivon(Form) : Form.exec();
  if (result != mrOk) return;
  artikel_.ArtikelCount = Control().vqvox_ArticleCount();
  if (artikel_.ArtikelCount <= 0) return;
  ReadArtikel();
  CheckHerstellerAdresse(artikel_.HerstID, artikel_.Hersteller);
  CheckWaehrung(artikel_.HerstID, artikel_.Currency);
}

void TDMqvo::ArtikelAuswaehlen(TSalesInterface* Bridge) {
  // Cleared before the control is requested, so the previous article is gone even when Control()
  // throws.
  ClearArtikel();
  IArtivonX& control = Control();
  TFormArtivon form;
  form.CoupleToPlanner(control, Bridge);
  ArtikelUebernehmen(form);
}

void TDMqvo::ArtikelAuswaehlenBlockViewer(IBlockViewer& Viewer) {
  ClearArtikel();
  IArtivonX& control = Control();
  TFormArtivon form;
  form.CoupleToBlockViewer(control, &Viewer);
  ArtikelUebernehmen(form);
}

// ---- the stored article

TArtivonArticleKeys TDMqvo::Keys() const {
  return {artikel_.HerstID, artikel_.SerieID, artikel_.BasisArtNr, artikel_.GrafikArtNr, artikel_.ReInitString};
}

// Tries the stored keys once if the re-init string already contains "ROOT", otherwise up to twice.
// With HerstID "ABC" and string "X1" the first call gets "ROOT;LOC;FOS;ABC;X1"; only if that
// returns 0 does "ROOT;NET;FOS;ABC;X1" follow. The reference writes into artikel_, which is how
// Keys() picks up the path, and the last path tried stays there.
int TDMqvo::MitReInitPfad(const std::function<int(const TArtivonArticleKeys& Keys)>& Call) {
  std::optional<std::string> netz;
  std::string& reinit = artikel_.ReInitString;
  if (reinit.find("ROOT") == std::string::npos) {
    // Built before the next line overwrites the bare string it needs.
    netz = "ROOT;NET;FOS;" + artikel_.HerstID + ";" + reinit;
    reinit = "ROOT;LOC;FOS;" + artikel_.HerstID + ";" + reinit;
  }
  int result = Call(Keys());
  if (netz && result == 0) {
    reinit = *netz;
    result = Call(Keys());
  }
  return result;
}

namespace {

// The planner draws the dialog's previews while it runs.
class TAttached {
 public:
  TAttached(TSalesInterface* bridge, IArtivonX& control) : bridge_(bridge), control_(control) {
    if (bridge_) bridge_->AttachArtivon(control_);
  }
  // As a destructor this also detaches when the control's call throws.
  ~TAttached() {
    if (bridge_) bridge_->DetachArtivon(control_);
  }
  TAttached(const TAttached&) = delete;
  TAttached& operator=(const TAttached&) = delete;

 private:
  TSalesInterface* bridge_;
  IArtivonX& control_;
};

}  // namespace

// When the control reports no article, only the count changes and the keys stay as they were.
bool TDMqvo::WiederEinlesen() {
  artikel_.ArtikelCount = Control().vqvox_ArticleCount();
  if (artikel_.ArtikelCount <= 0) return false;
  ReadArtikel();
  return true;
}

int TDMqvo::MitDialog(TSalesInterface* Bridge, TArtivonKeyCall Call) {
  // Obtained before attaching, so a missing control throws without the planner having been
  // touched.
  IArtivonX& control = Control();
  TAttached attached(Bridge, control);
  return MitReInitPfad([&](const TArtivonArticleKeys& k) { return (control.*Call)(k); });
}

int TDMqvo::ArtikelBearbeiten(TSalesInterface* Bridge) {
  const int result = MitDialog(Bridge, &IArtivonX::vqvox_ArticleEditDialog);
  if (result != 1) return result;
  // accepted, but the control calls the article not valid and the user did not go on
  return WiederEinlesen() ? 1 : 3;
}

int TDMqvo::ArtikelPruefen(TSalesInterface* Bridge) {
  // Unlike ArtikelBearbeiten, this also turns 0 (not found) into 3. The record is re-read only
  // after a result of 1.
  return MitDialog(Bridge, &IArtivonX::vqvox_ArticleCheckDialog) == 1 && WiederEinlesen() ? 1 : 3;
}

bool TDMqvo::OhneDialog(TArtivonKeyCall Call) {
  IArtivonX& control = Control();
  return MitReInitPfad([&](const TArtivonArticleKeys& k) { return (control.*Call)(k); }) == 1 && WiederEinlesen();
}

bool TDMqvo::MerkmaleAnwenden() { return OhneDialog(&IArtivonX::vqvox_ArticleCopyProfil); }

bool TDMqvo::ArtikelAktualisieren() { return OhneDialog(&IArtivonX::vqvox_ArticleRefresh); }

std::string TDMqvo::GetEditableProperties() { return Control().vqvox_GetEditablePropertiesForPlausiPruefung(0); }

bool TDMqvo::HasCopyProfil(const std::string& HerstID) { return Control().vqvox_CountCopyProfilManufID(HerstID) > 0; }

void TDMqvo::GetFOSBlockList(TArtivonBytes& BlockList, TArtivonBytes& VersionsList) {
  BlockList.clear();
  VersionsList.clear();
  Control().vqvox_ArticleFOSBlockList(0, BlockList, VersionsList);
}

void TDMqvo::GetFOSGraphicLayerExt(TArtivonBytes& GraphicLayerExt) {
  GraphicLayerExt.clear();
  GraphicLayerExt = Control().vqvox_ArticleFOSGraphicLayerExt(0);
}

void TDMqvo::GetOCDBlockXML(std::string& ODB2D, std::string& ODB3D) {
  ODB2D.clear();
  ODB3D.clear();
  Control().vqvox_ArticleOCDBlockXML(0, ODB2D, ODB3D);
}

// ---- database

template <class F>
auto TDMqvo::InTransaction(F work) {
  // The result is held until the commit is through. A commit that throws lands in the catch block
  // as well and is followed by the rollback call.
  TDMMain::StartTransaction(&IBT);
  try {
    auto result = work();
    TDMMain::EndTransaction(&IBT, true);
    return result;
  } catch (...) {
    // a failed statement leaves nothing half done behind
    TDMMain::EndTransaction(&IBT, false);
    throw;
  }
}

TUID TDMqvo::GetLieferantIDByFOS(const std::string& HerstID) {
  for (const TMatchcode& m : lieferanten_)
    if (m.HerstID == HerstID) return TUID(m.LieferantID);
  const std::string id = InTransaction([&] { return stammdaten::LieferantZuHersteller(IBT, HerstID); });
  // Misses are not cached, so a supplier created after this call is found by the next one.
  if (id.empty()) return {};
  lieferanten_.push_back({id, HerstID});
  return TUID(id);
}

bool TDMqvo::WaehrungExists(const std::string& Kuerzel) {
  // Only codes found in the database enter this list; one just inserted is looked up there on its
  // next check.
  if (std::find(waehrungen_.begin(), waehrungen_.end(), Kuerzel) != waehrungen_.end()) return true;
  if (!InTransaction([&] { return stammdaten::WaehrungVorhanden(IBT, Kuerzel); })) return false;
  waehrungen_.push_back(Kuerzel);
  return true;
}

void TDMqvo::InsertWaehrung(const std::string& Kuerzel) {
  InTransaction([&] {
    stammdaten::WaehrungAnlegen(IBT, Kuerzel);
    // InTransaction keeps the result in a variable, so the work must return a value.
    return 0;
  });
}

std::string TDMqvo::DefaultWaehrung() {
  return InTransaction([&] { return stammdaten::StandardWaehrung(IBT); });
}

// ---- manufacturer and currency

int TDMqvo::Message(const std::string& Text, TMsgDlgType Type, TMsgDlgButtons Buttons) {
  if (dialoge_.Message) return dialoge_.Message(Text, Type, Buttons);
  return MessageDlg(QString::fromStdString(Text), Type, Buttons);
}

void TDMqvo::CheckHerstellerAdresse(const std::string& HerstID, const std::string& Hersteller) {
  if (OhneHersteller(HerstID)) return;
  if (!GetLieferantIDByFOS(HerstID).empty()) return;
  const int answer = Message(_("Die Herstelleranschrift dieses Artikels wurde nicht gefunden. Möchten Sie die Adresse "
                               "jetzt anlegen?"),
                             TMsgDlgType::mtInformation, mbYes | mbNo | mbAbort);
  const std::string failed = _("Fehler beim Anlegen des Herstellers! Artikel kann nicht übernommen werden.");
  if (answer == mrYes) {
    // The lambda is called in place, and only when no replacement is set; the form needs DMMain.
    const bool saved = dialoge_.NeueHerstellerAdresse ? dialoge_.NeueHerstellerAdresse(HerstID, Hersteller) : [&] {
      if (!DMMain) throw std::runtime_error(failed);
      TFormAdressEdit form(*DMMain);
      form.Adr_Typ = adLieferant;
      form.FOS_Kuerzel = HerstID;
      form.Name = Hersteller;
      return form.exec() == mrOk;
    }();
    if (!saved) throw std::runtime_error(failed);
  } else if (answer == mrNo) {
    // The replacement returns nothing, so it can refuse only by throwing; CreateAdresse signals
    // refusal with an empty ID.
    if (dialoge_.CreateHerstellerAdresse) {
      dialoge_.CreateHerstellerAdresse(HerstID, Hersteller);
    } else if (CreateAdresse(adLieferant, HerstID, Hersteller).empty()) {
      // the similar-address check stopped the save: no supplier to take the article from
      throw std::runtime_error(failed);
    }
  } else {
    // Any answer but Yes or No ends here, not just Abort.
    throw std::runtime_error(_("Artikel kann nicht übernommen werden."));
  }
}

void TDMqvo::CheckWaehrung(const std::string& HerstID, const std::string& Currency) {
  if (OhneHersteller(HerstID)) return;
  if (Trimmed(Currency).empty()) {
    // A price without currency is one in the tenant's own currency; an
    // empty code in the currency table would match no document's currency.
    const std::string standard = DefaultWaehrung();
    if (standard.empty())
      throw std::runtime_error(_("Der Artikelpreis hat keine Währung, und der Mandant hat keine Standardwährung. "
                                 "Artikel kann nicht übernommen werden."));
    // Currency may refer to this very field, as it does when called from ArtikelUebernehmen, so it
    // must not be read as blank after this. A currency already in the record is kept.
    if (Trimmed(artikel_.Currency).empty()) artikel_.Currency = standard;
    return;
  }
  if (WaehrungExists(Currency)) return;
  Message(WithArgs(_("Der Artikelpreis ist in %1 angegeben. Bitte geben Sie den dafür passenden Faktor ein."),
                   {Currency}),
          TMsgDlgType::mtConfirmation, mbOK);
  // Inserted in its own transaction before the options open, so the row exists when the user
  // enters its factor.
  InsertWaehrung(Currency);
  if (dialoge_.ShowOptionen) dialoge_.ShowOptionen(1);
  else if (SalesCoreSlots().ShowOptionen) SalesCoreSlots().ShowOptionen(1);
}

// ---- the program's module

namespace {

std::unique_ptr<TDMqvo>& Instance() {
  static std::unique_ptr<TDMqvo> instance;
  return instance;
}

}  // namespace

TDMqvo& GetDMqvo() {
  if (!Instance()) {
    // An empty slot and a maker that returns null both end in the default module.
    const auto& make = PlannerSalesBridgeUiSlots().DMqvo;
    if (make) Instance() = make();
    if (!Instance()) Instance() = std::make_unique<TDMqvo>();
    // The control is a widget: it goes with the application object.
    qAddPostRoutine(FreeDMqvo);
  }
  return *Instance();
}

// Resetting an empty pointer does nothing, so the exit routine may run after an earlier explicit
// call.
void FreeDMqvo() { Instance().reset(); }

void RegisterDMqvo() {
  // Overwrites a maker set earlier, so a test has to put its own in after registration. Nothing is
  // created yet; the module appears when one of the slots below is called.
  PlannerSalesBridgeUiSlots().DMqvo = [] { return std::make_unique<TDMqvo>(); };
  SharedSlots().GetDMqvo = [] { GetDMqvo(); };
  // Makes the module if needed. One made anew after FreeDMqvo has no database until this is called
  // again.
  SharedSlots().DMqvoDatabaseBinder = [](db::TAttachment& database) { GetDMqvo().SetDatabase(database); };
  SharedSlots().DMqvo = []() -> IDMqvo& { return GetDMqvo(); };
  // a configurator parts list brings the blocks the pool lacks as CXF data
  PlannerSceneSlots().PartsListBlockLoader = LoadPartsListCXFBlocks;
}

}  // namespace kelmoria

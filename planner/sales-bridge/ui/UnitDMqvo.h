#pragma once
// The configurator host of the sales program: the one hidden configurator
// control, the modal article dialog it is shown in, and the article last
// chosen, edited or re-read there. It also makes sure that what a document
// line needs of the article exists in the tenant: the manufacturer's
// supplier address and the price currency. Stored re-init strings without a
// catalogue path are tried in the local catalogue first, then in the
// network one.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ArtivonXqvo_TLB.h"
#include "Database.h"
#include "DelphiTypes.h"
#include "PlannerSalesBridgeUiSlots.h"
#include "SharedSlots.h"
#include "UnitDialogHelpers.h"

namespace kelmoria {

class TDMMain;
class TFormArtivon;
class TSalesInterface;

// A supplier found for a manufacturer ID.
struct TMatchcode {
  std::string LieferantID;  // at most 30 characters
  std::string HerstID;
};
using TMatchcodeArray = std::vector<TMatchcode>;

// What the module shows and asks; each null member runs the program's own
// window. Tests fill them where a dialog would block.
struct TDMqvoDialoge {
  // The article dialog, modally; its modal result.
  std::function<int(TFormArtivon& Form)> ShowArtivon;
  // A message box; the modal result of its button.
  std::function<int(const std::string& Text, TMsgDlgType Type, TMsgDlgButtons Buttons)> Message;
  // The address editor on a new supplier with the code and name; true when it closed with OK.
  std::function<bool(const std::string& FOS, const std::string& Name)> NeueHerstellerAdresse;
  // The same supplier saved without editing.
  std::function<void(const std::string& FOS, const std::string& Name)> CreateHerstellerAdresse;
  // The options dialog on a page (1: currencies).
  std::function<void(int PageCode)> ShowOptionen;
};

// Makes the configurator control; null or throwing: none (the operations raise).
using TArtivonXFactory = std::function<std::unique_ptr<IArtivonX>()>;

class TDMqvo : public IDMqvo {
 public:
  // Control: the control's maker (empty: libArtivonX.so), called at the
  // first operation that needs the control.
  explicit TDMqvo(TArtivonXFactory Control = {}, TDMqvoDialoge Dialoge = {});
  ~TDMqvo() override;
  TDMqvo(const TDMqvo&) = delete;
  TDMqvo& operator=(const TDMqvo&) = delete;

  // The tenant database of the module's transaction.
  void SetDatabase(db::TAttachment& Database);
  db::TTransaction& Transaction() { return IBT; }
  TDMqvoDialoge& Dialoge() { return dialoge_; }

  // ---- choosing an article; afterwards ArtikelCount() > 0 means taken over
  void ArtikelAuswaehlen(TSalesInterface* Bridge);
  void ArtikelAuswaehlenBlockViewer(IBlockViewer& Viewer) override;

  // ---- the stored article of the current keys (HerstID, SerieID,
  // BasisArtNr, ReInitString; GrafikArtNr as last read)
  // Edit dialog: 1 accepted and re-read, 3 accepted without article, else
  // the control's result (0: not found in any catalogue).
  int ArtikelBearbeiten(TSalesInterface* Bridge);
  // Dialog with property check boxes: 1 accepted and re-read, else 3.
  int ArtikelPruefen(TSalesInterface* Bridge);
  // Without dialog: the copied property profile applied, or the article
  // refreshed from the catalogue; true when re-read.
  bool MerkmaleAnwenden();
  bool ArtikelAktualisieren();
  // The re-init string of the current article's editable properties.
  std::string GetEditableProperties();
  // True when the control holds a copied property profile for the manufacturer.
  bool HasCopyProfil(const std::string& HerstID);

  // ---- manufacturer, supplier and currency
  // The master supplier whose FOS code is the ID (any case); empty when none.
  TUID GetLieferantIDByFOS(const std::string& HerstID) override;
  // Raise to refuse the article.
  void CheckHerstellerAdresse(const std::string& HerstID, const std::string& Hersteller);
  void CheckWaehrung(const std::string& HerstID, const std::string& Currency);
  bool WaehrungExists(const std::string& Kuerzel);
  void InsertWaehrung(const std::string& Kuerzel);

  // ---- helpers for the planning frame, on article 0; outputs cleared first
  IArtivonX& GetControlInterface();
  void GetFOSBlockList(TArtivonBytes& BlockList, TArtivonBytes& VersionsList);
  void GetFOSGraphicLayerExt(TArtivonBytes& GraphicLayerExt);
  void GetOCDBlockXML(std::string& ODB2D, std::string& ODB3D);

  // ---- the chosen article
  const TKonfigurierterArtikel& Artikel() const override { return artikel_; }
  void ClearArtikel();
  int ArtikelCount() const { return artikel_.ArtikelCount; }
  kelmoria::Currency Preis() const { return artikel_.Preis; }
  const std::string& Artikelnummer() const { return artikel_.Artikelnummer; }
  const std::string& Matchcode() const { return artikel_.Matchcode; }
  const std::string& Kurztext() const { return artikel_.Kurztext; }
  const std::string& Langtext() const { return artikel_.Langtext; }
  const std::string& VarText() const { return artikel_.VarText; }
  const std::string& BasisArtNr() const { return artikel_.BasisArtNr; }
  void SetBasisArtNr(const std::string& Value) { artikel_.BasisArtNr = Value; }
  const std::string& GrafikArtNr() const { return artikel_.GrafikArtNr; }
  const std::string& ReInitString() const { return artikel_.ReInitString; }
  void SetReInitString(const std::string& Value) { artikel_.ReInitString = Value; }
  const std::string& HerstID() const { return artikel_.HerstID; }
  void SetHerstID(const std::string& Value) { artikel_.HerstID = Value; }
  const std::string& Hersteller() const { return artikel_.Hersteller; }
  const std::string& SerieID() const { return artikel_.SerieID; }
  void SetSerieID(const std::string& Value) { artikel_.SerieID = Value; }
  const std::string& Serie() const { return artikel_.Serie; }
  const std::string& ArtikelVersion() const { return artikel_.ArtikelVersion; }
  TArtikeltyp ArticleType() const { return artikel_.ArticleType; }
  const std::string& Currency() const { return artikel_.Currency; }
  const std::string& PriceTyp() const { return artikel_.PriceTyp; }
  const std::string& Konzern() const { return artikel_.Konzern; }

  const TMatchcodeArray& LieferantenCache() const { return lieferanten_; }

 private:
  IArtivonX& Control();
  // The dialog on the control; coupled by the caller.
  void ArtikelUebernehmen(TFormArtivon& Form);
  // Article 0 into the record (texts emptied first).
  void ReadArtikel();
  // The local catalogue first, then the network one, for a string without path.
  int MitReInitPfad(const std::function<int(const TArtivonArticleKeys& Keys)>& Call);
  TArtivonArticleKeys Keys() const;
  using TArtivonKeyCall = int (IArtivonX::*)(const TArtivonArticleKeys& Keys);
  // The control's dialog on the current keys, the planner attached meanwhile.
  int MitDialog(TSalesInterface* Bridge, TArtivonKeyCall Call);
  // True when the call found the article and it was re-read.
  bool OhneDialog(TArtivonKeyCall Call);
  // The control's article count; above 0 article 0 is read.
  bool WiederEinlesen();
  int Message(const std::string& Text, TMsgDlgType Type, TMsgDlgButtons Buttons);
  // In the module's transaction: committed after the work, rolled back when it fails.
  template <class F>
  auto InTransaction(F Work);
  // The tenant's default currency code; empty when none is marked.
  std::string DefaultWaehrung();

  db::TTransaction IBT;
  TArtivonXFactory factory_;
  TDMqvoDialoge dialoge_;
  std::unique_ptr<IArtivonX> control_;
  std::string controlError_;
  bool triedControl_ = false;
  TMatchcodeArray lieferanten_;
  std::vector<std::string> waehrungen_;
  TKonfigurierterArtikel artikel_;
};

// The program's one module, made on the first call through
// PlannerSalesBridgeUiSlots().DMqvo.
TDMqvo& GetDMqvo();
// Frees the program's module; the next GetDMqvo() makes a new one.
void FreeDMqvo();

// Fills SharedSlots().GetDMqvo, DMqvoDatabaseBinder and DMqvo, PlannerSalesBridgeUiSlots().DMqvo and
// PlannerSceneSlots().PartsListBlockLoader.
void RegisterDMqvo();

}  // namespace kelmoria

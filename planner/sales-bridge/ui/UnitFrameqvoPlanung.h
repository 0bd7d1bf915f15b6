#pragma once
// The planning frame of the document editor: the planner, embedded through
// its bridge, on one document's stored planning. It keeps the planner's
// graphics and the document's lines in step: graphics deleted or cut loose
// in the plan take their lines along, labels follow the lines, and the
// planning is stored with its previews inside the document's transaction.

#include <functional>
#include <memory>
#include <string>

#include "Sales_Interface.h"
#include "UnitDMImportqvo.h"
#include "UnitDMVZ.h"
#include "UnitDMMain.h"
#include "UnitDMPlanungen.h"
#include "UnitFrameqvoPlanungBasis.h"

namespace kelmoria {

class TDMVZ;

// The planner as the planning storage sees it.
class TSalesPlanungSzene : public IPlanungSzene {
 public:
  explicit TSalesPlanungSzene(TSalesInterface& bridge) : bridge_(bridge) {}
  // The planner redraws on demand; it has no render timers to stop.
  void SetCadencersEnabled(bool) override {}
  bool LoadSceneStream(const TPlanungBytes& stream) override;
  bool LoadqvoSceneStream(const TPlanungBytes& stream) override;
  // The user's defaults planning, else an empty one.
  void LoadDefaultScene() override;
  bool SaveSceneStream(TPlanungBytes& stream, bool withTextures) override;
  TPlanungBytes Get2DBitmap(int width, int height) override;
  bool SaveGrafikenToBlockStream(const std::vector<std::int32_t>& ids, TPlanungBytes& stream) override;
  bool LoadFromBlockStream(const TPlanungBytes& stream, std::vector<std::int32_t>& oldIDs,
                           std::vector<std::int32_t>& newIDs) override;

 private:
  TSalesInterface& bridge_;
};

class TFrameqvoPlanung : public TFrameqvoPlanungBasis {
 public:
  explicit TFrameqvoPlanung(QWidget* parent = nullptr);
  ~TFrameqvoPlanung() override;

  void LoadPlanung(TDMVZ& vz, const std::string& projID, const std::string& vorgangID) override;
  void Activate() override;
  void Deactivate() override;
  void SetShortCuts(bool on) override;
  void SetPage(int index) override;
  bool IsModified() const override;
  void SavePlanung(bool doSave, bool withTextures) override;
  void DeleteGrafiken(const TIntegerDynArray& ids) override;
  int GetGrafikTextIndex() const override;
  bool ObjectExists(std::int32_t id) const override;
  std::vector<std::int32_t> CopyGrafikenFromVorgang(const std::string& quelleProjID, const std::string& quelleVorgangID,
                                                    const std::vector<std::int32_t>& grafikIDs) override;
  // The graphic in the planner's article view; its 200 x 150 JPEG preview
  // after "Ok", else empty.
  TPlanungBytes GetGrafikBitmap(const std::string& grafikID) override;
  void SetGrafikBeschriftung(std::int32_t grafikID, const std::string& text) override;

  bool SaveToBlockStream(TPlanungBytes& stream, const TIntegerDynArray& ids, bool withTextures) override;
  // Inserted as a programmatic copy; true when the block was read.
  bool LoadFromBlockStream(const TPlanungBytes& stream, TIntegerDynArray& oldIDs, TIntegerDynArray& newIDs);
  bool LoadFromBlockStreamMode(const TPlanungBytes& stream, TIntegerDynArray& oldIDs, int mode,
                               TIntegerDynArray& newIDs) override;
  TIntegerDynArray CloneGrafiken(const TIntegerDynArray& ids, bool group) override;
  void UpdateArtikelBilder(std::int32_t grafikID, const std::string& vzID, const std::string& anchorID) override;
  // A sales block file (".qvvsb") or an older block file (".qvb", any case)
  // into plan and document, one undo step "Block laden".
  void LoadBlockFile(const std::string& fileName);
  // A placeholder graphic; 0 without planner.
  int AddPlaneObject() override;

  TSalesInterface* SalesInterface() const { return bridge_.get(); }
  TDMPlanungen* DMPlanungen() const { return storage_.get(); }

  // ---- configured catalogue articles (UnitFrameqvoPlanungArtikel.cpp);
  // each does nothing (false, empty) while no document is bound
  void ArtikelEinfuegen(bool interactive, const std::string& positionID) override;
  void FakturaeigenschaftenBearbeiten(std::int32_t grafikID, const std::string& positionID) override;
  void ArtikelBearbeitenByVZID(const std::string& vzID, const std::string& positionID) override;
  void ArtikelPruefen(std::int32_t grafikID, const std::string& positionID) override;
  bool MerkmaleAnwenden(std::int32_t grafikID, const std::string& positionID, bool& sonderanfertigung) override;
  bool ArtikelAktualisieren(std::int32_t grafikID, const std::string& positionID) override;
  std::string GetEditableProperties(const std::string& vzID) override;
  void ClearMerkmalCache() override;
  bool HasCopyProfil(const std::string& herstID) override;
  bool IsBusy() const override;
  // "Merkmale anwenden" from the plan: the copied profile on each graphic,
  // with a progress window; the lines reloaded once, failures and special
  // makes told.
  void MerkmaleAnwendenListe(const TIntegerDynArray& grafikIDs);
  // Re-init string and base article number of the last article of the
  // batch a profile (or refresh) was applied to.
  std::string MerkmalCacheReInit, MerkmalCacheBasisArtNr;

 private:
  void ConnectPlanner();
  void DisconnectPlanner();
  void Refresh();
  // The planner's configurator action and its article commands.
  void ConnectArtikel(TNachrichtenManager& m);
  // The configurator's article (in TDMqvo) as graphic: a new one, or with
  // replaceID the placed one rebuilt in place. 0 when none was placed.
  std::int32_t ArtikelPlatzieren(bool interactive, std::int32_t replaceID);
  // The edit dialog (pruefen: with property check boxes) for a line's article.
  void ArtikelDialog(std::int32_t grafikID, const TVZArtikelDaten& alt, const std::string& positionID, bool pruefen);
  // Graphic (0: none) and line rewritten from the article TDMqvo holds, one
  // undo step "Artikel bearbeiten".
  void ArtikelNeuSchreiben(std::int32_t grafikID, bool refresh, const TVZArtikelDaten& alt,
                           const std::string& positionID, const std::string& vzID);
  // The profile (profil) or the current catalogue data applied to a graphic's article.
  bool ArtikelNeuLesen(std::int32_t grafikID, const std::string& positionID, bool profil, bool& sonderanfertigung);
  // The graphic rendered alone at 200 x 150 as JPEG; empty for an unknown ID.
  TPlanungBytes Vorschau(std::int32_t grafikID);
  // A field of the dealer's own address for the planner's title blocks
  // (compared exactly); empty for any other name.
  std::string EigeneAdresse(const std::string& feld);
  // A failure of a planner action shown in the planner, which goes on.
  void Gemeldet(const std::function<void()>& work);

  std::unique_ptr<TSalesInterface> bridge_;
  std::unique_ptr<TSalesPlanungSzene> szene_;
  std::unique_ptr<TDMPlanungen> storage_;
  // fetched on the first question
  std::unique_ptr<TOnSalesGetUserDataObject> userData_;
  TDMVZ* vz_ = nullptr;
  db::TTransaction* storageTransaction_ = nullptr;
  bool shortCuts_ = false;
  std::string projID_, vorgangID_;
  // Article operations and modal views running; their dialogs let the
  // line page's keys through.
  int busy_ = 0;
  struct TBusy {
    explicit TBusy(int& n) : n_(n) { ++n_; }
    ~TBusy() { --n_; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;
    int& n_;
  };
};

// An older planning file's scene in an off-screen planner, for its import.
class TqvoPlanungImport : public IqvoPlanung {
 public:
  TqvoPlanungImport();
  ~TqvoPlanungImport() override;
  // Raises with a German message when the file cannot be read or is no planning.
  void LoadqvoPlanungFile(const std::string& FileName) override;
  bool ObjectExists(std::int32_t GrafikID) override;
  db::TBytes GetBitmap(std::int32_t GrafikID) override;
  db::TBytes SaveSceneToStream() override;

 private:
  TSalesInterface bridge_;
};

// True when the configurator holds a copied property profile for the manufacturer.
bool HasCopyProfil(const std::string& herstID);
// The graphic rendered alone at 200 x 150 as JPEG (a line's picture); empty
// for an unknown ID.
TPlanungBytes GrafikJpeg(TSalesInterface& bridge, std::int32_t grafikID);

// Fills SalesOrdersUiSlots().PlanungsFrame and SharedSlots().CopyPlanungGrafiken, qvoPlanung and ShowPlanung.
void RegisterSalesPlanung();

}  // namespace kelmoria

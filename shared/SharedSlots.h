#pragma once
// The seam between the sales part and the planning part (planner and
// configurator): what the article and document modules call of the
// planner, as small interfaces and slots. It lives here, beside the
// settings object, because both sides include it without either linking
// the other or any window library. All the planner bridge offers the
// sales part stands here, in one struct, beside the one hook of the
// settings object. The program's wiring fills the
// slots (apps/Merkant/Wiring.cpp); a null member keeps the null behaviour
// named at it, and the actions that need the planner stay disabled.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppHooks.h"
#include "DelphiTypes.h"
#include "UnitConfig.h"

class QWidget;

namespace kelmoria {

namespace db {
class TAttachment;
class TTransaction;
}
namespace qvo {
class IqvoPlanung;
}
namespace artivonx {
class IArtivonX;
}
class IVorgangExport;
class IReportVorgang;

// Picture and block data as the database layer holds them (db::TBytes).
using TPlanungBytes = std::vector<std::uint8_t>;

// The block-viewer window (caption "Artikel"), created and freed by the caller.
class IBlockViewer {
 public:
  virtual ~IBlockViewer() = default;
  // Loads a planner block stream; ids receives the ids of the graphics made.
  virtual void LoadFromBlockStream(const TPlanungBytes& stream, std::vector<int>& ids) = 0;
  // Modal; true for OK.
  virtual bool ShowModal() = 0;
  // The graphic rendered at 200 x 150, 24-bit colour, as JPEG data.
  virtual TPlanungBytes GetArticleBitmap(int grafikID) = 0;
  // The block stream of that one graphic; empty when the control failed.
  virtual TPlanungBytes SaveToBlockStream(int grafikID) = 0;
  virtual int GetCurrentID() = 0;

  // While the configurator dialog is coupled to the viewer, the configurator
  // draws its article previews through it; a viewer without control ignores them.
  virtual void ArtivonOpen(artivonx::IArtivonX* control) { (void)control; }
  virtual void ArtivonClose(artivonx::IArtivonX* control) { (void)control; }
  // Draws the configurator's article into the window; an empty type hides it.
  virtual void DrawArticle2(QWidget* window, std::string& articleType) { (void)window, (void)articleType; }
  // The window changed its size.
  virtual void UpdatePosition(QWidget* window) { (void)window; }
};

enum class TArtikeltyp { atFOS, atEigener, atStckListe, atOFML21 };

// The article the configurator handed over (the planning module's properties).
struct TKonfigurierterArtikel {
  int ArtikelCount = 0;  // 0 = none
  std::string Artikelnummer, Matchcode, Kurztext;
  kelmoria::Currency Preis;
  std::string Langtext, VarText, Serie, HerstID, SerieID, ArtikelVersion, ReInitString;
  std::string BasisArtNr, GrafikArtNr, Hersteller, Currency, PriceTyp, Konzern;
  TArtikeltyp ArticleType = TArtikeltyp::atFOS;
};

// The planning data module as the article module uses it.
class IDMqvo {
 public:
  virtual ~IDMqvo() = default;
  // Shows the configurator coupled to the viewer; a cancelled dialog leaves ArtikelCount 0.
  virtual void ArtikelAuswaehlenBlockViewer(IBlockViewer& viewer) = 0;
  virtual const TKonfigurierterArtikel& Artikel() const = 0;
  // Key of the master supplier whose manufacturer code is the id (any case); empty when none.
  virtual TUID GetLieferantIDByFOS(const std::string& herstID) = 0;
};

// The planning frame of the document whose line owns the article.
class IFrameqvoPlanung {
 public:
  virtual ~IFrameqvoPlanung() = default;
  // The preview picture of a graphic of the planner, empty when there is none.
  virtual TPlanungBytes GetGrafikBitmap(const std::string& grafikID) = 0;
  // Label text of a placed graphic (up to 255 characters).
  virtual void SetGrafikBeschriftung(std::int32_t grafikID, const std::string& text) = 0;
};

class TNullBlockViewer : public IBlockViewer {
 public:
  void LoadFromBlockStream(const TPlanungBytes&, std::vector<int>& ids) override { ids.clear(); }
  bool ShowModal() override { return false; }
  TPlanungBytes GetArticleBitmap(int) override { return {}; }
  TPlanungBytes SaveToBlockStream(int) override { return {}; }
  int GetCurrentID() override { return 0; }
};

class TNullDMqvo : public IDMqvo {
 public:
  void ArtikelAuswaehlenBlockViewer(IBlockViewer&) override { artikel_ = {}; }
  const TKonfigurierterArtikel& Artikel() const override { return artikel_; }
  TUID GetLieferantIDByFOS(const std::string&) override { return {}; }

 private:
  TKonfigurierterArtikel artikel_;
};

// A document line and the planner graphic it stands for.
struct TVZGrafikID {
  TUID VZID;
  std::int32_t GrafikID = 0;
};
using TVZGrafikIDArray = std::vector<TVZGrafikID>;

struct TSharedSlots {
  // The planning data module (configurator coupled to the block viewer). Null: a TNullDMqvo; "aus Artivon
  // übernehmen" disabled.
  std::function<IDMqvo&()> DMqvo;
  // A new block viewer. Null: a TNullBlockViewer; "3D Bild ändern" disabled.
  std::function<std::unique_ptr<IBlockViewer>()> BlockViewer;
  // The order exchange of the planner's documents (OEX). Null: the planning actions of a document do nothing.
  std::function<IVorgangExport*()> Export;
  // The document reports of the planner. Null: none.
  std::function<IReportVorgang*()> Report;
  // The lines of an older planning data file into the document, inside the transaction; appends a (new line,
  // graphic) pair per catalogue article to grafikIDs. Null: nothing imported.
  std::function<void(const std::string& fileName, const std::string& vorgangID, TVZGrafikIDArray& grafikIDs,
                     db::TTransaction& transaction)>
      ImportPlanungsZeilen;
  // The OEX order dialog "el. Bestellung (OEX)" for a document. Null: not offered.
  std::function<void(const std::string& vorgangID, db::TTransaction& transaction)> ShowOEXExport;

  // ---- what the planner bridge offers the sales part
  // The planning data module, created on first call (splash window). Null: none.
  std::function<void()> GetDMqvo;
  // Binds the planning data module's transaction to the tenant database. Null: nothing bound.
  std::function<void(db::TAttachment& database)> DMqvoDatabaseBinder;
  // The room planner's window on an empty planning. Null: "Raumplanung" disabled.
  std::function<void()> ShowPlanung;
  // The planner graphics of converted lines copied from the source document's planning into the target's
  // (each document with its own project), inside the transaction; the new graphic IDs in the same order.
  // Null: the lines keep their graphic IDs.
  std::function<std::vector<std::int32_t>(const std::string& quelleVorgangID, const std::string& quelleProjID,
                                          const std::string& zielVorgangID, const std::string& zielProjID,
                                          const std::vector<std::int32_t>& grafikIDs, db::TTransaction& transaction)>
      CopyPlanungGrafiken;
  // The off-screen planner of an older planning file's import: its scene, the previews of its graphics and the
  // scene to store. Null: the import stores lines only and no planning.
  std::function<std::unique_ptr<qvo::IqvoPlanung>()> qvoPlanung;

  // ---- the settings object
  // Messages about settings stored with another type (ReportSettingMessage); a program with windows shows them.
  // Null: only logged.
  TSettingMessageHandler SettingMessage;

  // ---- the window toolkit
  // What the settings object and the helpers need of a running application
  // (AppHooks.h); a program with windows fills them at start (shared_gui's
  // RegisterQtAppHooks), console programs leave them empty.
  TAppHooks App;
};

// The process's one set.
TSharedSlots& SharedSlots();

}  // namespace kelmoria

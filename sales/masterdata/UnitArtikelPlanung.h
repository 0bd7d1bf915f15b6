#pragma once
// What the article module needs of the configurator and the block viewer
// of the planning part: small interfaces that part fills in at start
// (SetArtikelPlanungDienste). Until then the null implementations answer:
// no configured article, no supplier of a manufacturer, a viewer that
// shows nothing and is always cancelled, no planning preview.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Database.h"
#include "DelphiTypes.h"
#include "UnitConfig.h"

namespace kelmoria {

// The block-viewer window (caption "Artikel"), created and freed by the caller.
class IBlockViewer {
 public:
  virtual ~IBlockViewer() = default;
  // Loads a planner block stream; ids receives the ids of the graphics made.
  virtual void LoadFromBlockStream(const db::TBytes& stream, std::vector<int>& ids) = 0;
  // Modal; true for OK.
  virtual bool ShowModal() = 0;
  // The graphic rendered at 200 x 150, 24-bit colour, as JPEG data.
  virtual db::TBytes GetArticleBitmap(int grafikID) = 0;
  // The block stream of that one graphic; empty when the control failed.
  virtual db::TBytes SaveToBlockStream(int grafikID) = 0;
  virtual int GetCurrentID() = 0;
};

// The article the configurator handed over (the planning module's properties).
struct TKonfigurierterArtikel {
  int ArtikelCount = 0;  // 0 = none
  std::string Artikelnummer, Matchcode, Kurztext;
  Currency Preis;
  std::string Langtext, VarText, Serie, HerstID, SerieID, ArtikelVersion, ReInitString;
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
  virtual db::TBytes GetGrafikBitmap(const std::string& grafikID) = 0;
  // Label text of a placed graphic (up to 255 characters).
  virtual void SetGrafikBeschriftung(std::int32_t grafikID, const std::string& text) = 0;
};

class TNullBlockViewer : public IBlockViewer {
 public:
  void LoadFromBlockStream(const db::TBytes&, std::vector<int>& ids) override { ids.clear(); }
  bool ShowModal() override { return false; }
  db::TBytes GetArticleBitmap(int) override { return {}; }
  db::TBytes SaveToBlockStream(int) override { return {}; }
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

struct TArtikelPlanungDienste {
  std::function<IDMqvo&()> DMqvo;                           // empty: a TNullDMqvo
  std::function<std::unique_ptr<IBlockViewer>()> BlockViewer;  // empty: a TNullBlockViewer
};
// Set by the planning part at start; an empty member keeps the null behaviour.
void SetArtikelPlanungDienste(TArtikelPlanungDienste dienste);
IDMqvo& ArtikelDMqvo();
// Whether the planning part is there (configurator and block viewer); without
// it "aus Artivon übernehmen" and "3D Bild ändern" stay disabled.
bool ArtikelPlanungVorhanden();
std::unique_ptr<IBlockViewer> NewArtikelBlockViewer();

}  // namespace kelmoria

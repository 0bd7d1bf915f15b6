// The planning frame's operations on configured catalogue articles: an
// article chosen or changed in the configurator becomes a planner graphic
// and a document line, and the two stay in step when the article is
// edited, checked, given a copied property profile or refreshed. The
// configurator side is TDMqvo, the planner the bridge, the document the
// line module; each insertion and rewrite is one step of the editor's
// history when it is set.
#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <functional>

#include "GLInteractor.h"
#include "PlannerMainWindow.h"
#include "Translation.h"
#include "UnitDMqvo.h"
#include "UnitDMVZ.h"
#include "UnitFrameqvoPlanung.h"
#include "UnitUndoVZ.h"

namespace kelmoria {

namespace {

// The line's values from the article the configurator holds.
TFOSArtikel AusKonfigurator(const TDMqvo& qvo) {
  TFOSArtikel a;
  a.Artikelnummer = qvo.Artikelnummer();
  a.Matchcode = qvo.Matchcode();
  a.Kurztext = qvo.Kurztext();
  a.Langtext = qvo.Langtext();
  a.Vartext = qvo.VarText();
  a.Listenpreis = qvo.Preis();
  a.HerstID = qvo.HerstID();
  a.SerieID = qvo.SerieID();
  a.Reinit = qvo.ReInitString();
  a.BasisArtNr = qvo.BasisArtNr();
  a.GrafikArtNr = qvo.GrafikArtNr();
  a.ArtVersion = qvo.ArtikelVersion();
  a.SerieText = qvo.Serie();
  a.Artikeltyp = static_cast<int>(qvo.ArticleType());
  a.Kalkart = qvo.PriceTyp();
  a.Waehrung = qvo.Currency();
  return a;
}

// The line's article as it was read, for its undo item.
TFOSArtikel AusZeile(const TVZArtikelDaten& d) {
  TFOSArtikel a;
  a.Artikelnummer = d.ArtikelnummerH;
  a.Matchcode = d.Matchcode;
  a.Kurztext = d.Kurztext;
  a.Langtext = d.Langtext;
  a.Vartext = d.Vartext;
  a.Listenpreis = d.Preis;
  a.HerstID = d.HerstID;
  a.SerieID = d.SerieID;
  a.Reinit = d.Reinit;
  a.BasisArtNr = d.BasisArtNr;
  a.GrafikArtNr = d.GrafikArtNr;
  a.ArtVersion = d.ArtVersion;
  a.SerieText = d.SerieText;
  if (d.Block) a.Block = *d.Block;
  if (d.Bild) a.Bild = *d.Bild;
  return a;
}

bool Leer(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// The keys the configurator looks a stored article up by.
void SchluesselSetzen(TDMqvo& qvo, const TVZArtikelDaten& d) {
  qvo.SetBasisArtNr(d.BasisArtNr);
  qvo.SetReInitString(d.Reinit);
  qvo.SetHerstID(d.HerstID);
  qvo.SetSerieID(d.SerieID);
}

// An undo step that could not be finished: what it did so far is undone
// and it leaves no entry in the history.
void SchrittZuruecknehmen(TUndo& undo) {
  if (!undo.InTransaction()) return;
  const bool aufgezeichnet = undo.CurrentTransaction->Count() > 0;
  undo.EndTransaction();
  if (aufgezeichnet) undo.Undo();
}

}  // namespace

TPlanungBytes GrafikJpeg(TSalesInterface& bridge, std::int32_t grafikID) {
  QImage bild(200, 150, QImage::Format_RGB888);
  bild.fill(Qt::white);
  if (!bridge.GetObjectBitmap(grafikID, bild)) return {};
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  if (!bild.save(&buffer, "JPG")) return {};
  return TPlanungBytes(data.begin(), data.end());
}

bool HasCopyProfil(const std::string& herstID) { return GetDMqvo().HasCopyProfil(herstID); }

bool TFrameqvoPlanung::HasCopyProfil(const std::string& herstID) {
  // without a configurator there is no profile
  try {
    return kelmoria::HasCopyProfil(herstID);
  } catch (const std::exception&) {
    return false;
  }
}

std::int32_t TFrameqvoPlanung::ArtikelPlatzieren(bool interactive, std::int32_t replaceID) {
  TDMqvo& qvo = GetDMqvo();
  if (qvo.ArticleType() == TArtikeltyp::atOFML21) {
    std::string odb2D, odb3D;
    qvo.GetOCDBlockXML(odb2D, odb3D);
    return bridge_->InsertOCDArticle(0, qvo.GetControlInterface(), interactive, odb2D, odb3D, replaceID);
  }
  TArtivonBytes blocks, versions;
  qvo.GetFOSBlockList(blocks, versions);
  // a parts-list article without blocks has no graphic (a rebuilt one stays as it was)
  if (blocks.empty()) return replaceID;
  TArtivonBytes layers;
  qvo.GetFOSGraphicLayerExt(layers);
  return bridge_->InsertFOSArticle(0, qvo.GetControlInterface(), interactive, layers, versions, blocks, replaceID);
}

void TFrameqvoPlanung::ArtikelEinfuegen(bool interactive, const std::string& positionID) {
  if (!vz_ || !bridge_) return;
  const TBusy busy(busy_);
  TDMqvo& qvo = GetDMqvo();
  qvo.ArtikelAuswaehlen(bridge_.get());
  if (qvo.ArtikelCount() == 0) return;
  TUndo* undo = UndoVerwaltung;
  if (undo) undo->BeginTransaction(_("Artikel einfügen"));
  std::int32_t grafikID = 0;
  try {
    grafikID = ArtikelPlatzieren(interactive, 0);
    TFOSArtikel a = AusKonfigurator(qvo);
    if (grafikID != 0) a.Bild = Vorschau(grafikID);
    const TUID id = vz_->InsertFOSArtikel(a, grafikID, "1", positionID);
    if (undo && !id.empty()) {
      auto r = std::make_unique<TUndoVZ>(*vz_);
      r->SetVZID(id);
      undo->AddItem(1, 0, std::move(r));
    }
    if (interactive) Refresh();
    if (undo) undo->EndTransaction();
  } catch (...) {
    // the graphic does not stay without its line
    if (undo)
      SchrittZuruecknehmen(*undo);
    else if (grafikID != 0)
      bridge_->DeleteObject(grafikID);
    throw;
  }
}

void TFrameqvoPlanung::ArtikelDialog(std::int32_t grafikID, const TVZArtikelDaten& alt, const std::string& positionID,
                                     bool pruefen) {
  if (alt.Sonderanfertigung) {
    vz_->Dialogs().Information(_("Artikel ist eine Sonderanfertigung! Fakturaeigenschaften nicht möglich."));
    return;
  }
  // no configured catalogue article
  if (alt.Reinit.empty()) return;
  const TBusy busy(busy_);
  TDMqvo& qvo = GetDMqvo();
  SchluesselSetzen(qvo, alt);
  const int ergebnis = pruefen ? qvo.ArtikelPruefen(bridge_.get()) : qvo.ArtikelBearbeiten(bridge_.get());
  if (ergebnis == 1)
    ArtikelNeuSchreiben(grafikID, true, alt, positionID, alt.VZID);
  else if (ergebnis == 0 && !pruefen)
    vz_->Dialogs().Information(
        _("Fakturaeigenschaften nicht möglich. Es wurden keine Herstellerdaten zum Artikel gefunden. Stellen Sie "
          "sicher, dass die aktuellen Daten des jeweiligen Herstellers installiert sind."));
}

void TFrameqvoPlanung::FakturaeigenschaftenBearbeiten(std::int32_t grafikID, const std::string& positionID) {
  if (!vz_) return;
  ArtikelDialog(grafikID, vz_->GetArtikelByGrafikID(grafikID), positionID, false);
}

void TFrameqvoPlanung::ArtikelBearbeitenByVZID(const std::string& vzID, const std::string& positionID) {
  if (!vz_) return;
  // a line without graphic: the planner stays as it is
  ArtikelDialog(0, vz_->GetArtikelByVZID(vzID), positionID, false);
}

void TFrameqvoPlanung::ArtikelPruefen(std::int32_t grafikID, const std::string& positionID) {
  if (!vz_) return;
  ArtikelDialog(grafikID, vz_->GetArtikelByGrafikID(grafikID), positionID, true);
}

bool TFrameqvoPlanung::ArtikelNeuLesen(std::int32_t grafikID, const std::string& positionID, bool profil,
                                       bool& sonderanfertigung) {
  sonderanfertigung = false;
  if (!vz_) return false;
  const TBusy busy(busy_);
  const TVZArtikelDaten alt = vz_->GetArtikelByGrafikID(grafikID);
  sonderanfertigung = alt.Sonderanfertigung;
  // a graphic without line is nothing to apply to
  if (Leer(alt.VZID)) return true;
  if (alt.Reinit.empty() || alt.Sonderanfertigung) return false;
  TDMqvo& qvo = GetDMqvo();
  // an identical article of the same batch was just read: the control is not asked again
  if (alt.Reinit != MerkmalCacheReInit || alt.BasisArtNr != MerkmalCacheBasisArtNr) {
    MerkmalCacheReInit = alt.Reinit;
    MerkmalCacheBasisArtNr = alt.BasisArtNr;
    SchluesselSetzen(qvo, alt);
    bool gelesen = false;
    try {
      gelesen = profil ? qvo.MerkmaleAnwenden() : qvo.ArtikelAktualisieren();
    } catch (...) {
      ClearMerkmalCache();
      throw;
    }
    if (!gelesen) {
      ClearMerkmalCache();
      return false;
    }
  }
  ArtikelNeuSchreiben(grafikID, false, alt, positionID, alt.VZID);
  return true;
}

bool TFrameqvoPlanung::MerkmaleAnwenden(std::int32_t grafikID, const std::string& positionID,
                                        bool& sonderanfertigung) {
  return ArtikelNeuLesen(grafikID, positionID, true, sonderanfertigung);
}

bool TFrameqvoPlanung::ArtikelAktualisieren(std::int32_t grafikID, const std::string& positionID) {
  bool sonderanfertigung = false;
  return ArtikelNeuLesen(grafikID, positionID, false, sonderanfertigung);
}

bool TFrameqvoPlanung::IsBusy() const {
  if (busy_ > 0) return true;
  if (!bridge_) return false;
  // a graphic hung at the mouse or being dragged is not placed yet
  const TGLInteractor& i = bridge_->MainWindow().Interactor();
  return i.ObjectLoaded != nullptr || i.DragUndoOpen();
}

void TFrameqvoPlanung::ClearMerkmalCache() {
  MerkmalCacheReInit.clear();
  MerkmalCacheBasisArtNr.clear();
}

std::string TFrameqvoPlanung::GetEditableProperties(const std::string& vzID) {
  if (!vz_ || Leer(vzID)) return {};
  const TVZArtikelKeys k = vz_->GetArtikelKeysByVZID(vzID);
  if (k.ReInit.empty()) return {};
  const TBusy busy(busy_);
  TDMqvo& qvo = GetDMqvo();
  qvo.SetBasisArtNr(k.BasisArtNr);
  qvo.SetSerieID(k.SerieID);
  qvo.SetHerstID(k.HerstID);
  qvo.SetReInitString(k.ReInit);
  return qvo.ArtikelAktualisieren() ? qvo.GetEditableProperties() : std::string();
}

void TFrameqvoPlanung::ArtikelNeuSchreiben(std::int32_t grafikID, bool refresh, const TVZArtikelDaten& alt,
                                           const std::string& positionID, const std::string& vzID) {
  TDMqvo& qvo = GetDMqvo();
  TUndo* undo = UndoVerwaltung;
  std::unique_ptr<TUndoVZ> vorher;
  if (undo) {
    undo->BeginTransaction(_("Artikel bearbeiten"));
    vorher = std::make_unique<TUndoVZ>(*vz_);
    vorher->SaveArtikel(AusZeile(alt), vzID);
  }
  try {
    TFOSArtikel a = AusKonfigurator(qvo);
    // an edit keeps the line's block and, without a new one, its picture
    if (alt.Block) a.Block = *alt.Block;
    if (alt.Bild) a.Bild = *alt.Bild;
    // a graphic gone from the plan is not built anew under the line's old ID
    if (grafikID != 0 && bridge_ && bridge_->ObjectExists(grafikID)) {
      ArtikelPlatzieren(false, grafikID);
      TPlanungBytes bild = Vorschau(grafikID);
      if (!bild.empty()) a.Bild = std::move(bild);
    }
    vz_->UpdateFOSArtikel(a, vzID, positionID, refresh);
    if (undo) {
      undo->AddItem(2, 0, std::move(vorher));
      undo->EndTransaction();
    }
  } catch (...) {
    // the graphic as it was, the line untouched
    if (undo) SchrittZuruecknehmen(*undo);
    throw;
  }
}

void TFrameqvoPlanung::ConnectArtikel(TNachrichtenManager& m) {
  // An undo from the line page may take away the graphic the planner has
  // selected or hangs at the mouse: it lets go of it first.
  if (UndoVerwaltung)
    UndoVerwaltung->OnBeforeUndo = [this] {
      if (!bridge_) return;
      TForm_Main& w = bridge_->MainWindow();
      w.Interactor().UnselectObject(nullptr);
      w.Interactor().ObjectLoaded = nullptr;
      w.ShowProperties(nullptr);
    };
  m.OnInsertArticle = [this](void*) {
    // the configurator dialog gets the keys the planner would take
    bridge_->SetShortCuts(false);
    Gemeldet([this] { ArtikelEinfuegen(true, ""); });
    bridge_->SetShortCuts(shortCuts_);
  };
  m.OnInvoiceProperties = [this](int id) { Gemeldet([&] { FakturaeigenschaftenBearbeiten(id, ""); }); };
  m.OnCopyFeatures = [this](int id) { Gemeldet([&] { ArtikelPruefen(id, ""); }); };
  m.OnApplyFeatures = [this](const TNachrichtenManager::TIDs& ids) {
    Gemeldet([&] { MerkmaleAnwendenListe(TIntegerDynArray(ids.begin(), ids.end())); });
  };
}

void TFrameqvoPlanung::MerkmaleAnwendenListe(const TIntegerDynArray& grafikIDs) {
  if (!vz_) return;
  MerkmaleAnwendenAlle(*this, *vz_, grafikIDs, "", this);
}

}  // namespace kelmoria

// The line page's actions on configured catalogue articles: they decide
// which lines go to the planning frame, in which order and with which
// anchor, and what the user is told; the planning frame does the work.
#include <QAction>
#include <QApplication>

#include "QtText.h"
#include "Translation.h"
#include "UnitArtikelPlanung.h"
#include "UnitDMVZ.h"
#include "UnitFormPlausiPruefung.h"
#include "UnitFormProgress.h"
#include "UnitFrameVorgangszeilen.h"

namespace kelmoria {

namespace {

// The text with the value in place of its marker ("%d", "%s").
std::string MitWert(std::string text, const char* marke, const std::string& wert) {
  // Only the first marker is replaced, and the length 2 fits just two-character markers such as
  // "%d"; a text without the marker comes back unchanged.
  if (const auto at = text.find(marke); at != std::string::npos) text.replace(at, 2, wert);
  return text;
}

// A progress window of one step per item, shown before the loop starts.
struct TFortschritt {
  TFortschritt(QWidget* owner, int count) : window(owner) {
    window.SetMax(count);
    window.show();
    // The loops that follow don't return to the event loop by themselves, so pending events are
    // handled here to let the window appear first.
    QApplication::processEvents();
  }
  TFormProgress window;
};

}  // namespace

// Applies the copied features to each graphic in the given order; a failure is counted and the
// loop goes on, so one bad article doesn't stop the rest.
void MerkmaleAnwendenAlle(IArtikelPlanung& planung, TDMVZ& vz, const std::vector<std::int32_t>& grafikIDs,
                          const std::string& positionID, QWidget* owner) {
  planung.ClearMerkmalCache();
  int fehler = 0, sonder = 0;
  {
    // The block ends the wait cursor and the progress window before a message opens below.
    TWaitCursor wait(vz.Dialogs());
    TFortschritt fortschritt(owner, static_cast<int>(grafikIDs.size()));
    for (std::int32_t id : grafikIDs) {
      bool sonderanfertigung = false;
      // a special make counts as failure as well
      if (!planung.MerkmaleAnwenden(id, "", sonderanfertigung)) ++fehler;
      if (sonderanfertigung) ++sonder;
      fortschritt.window.StepIt();
    }
    vz.RefreshLocate(positionID);
  }
  // The two counts can overlap: with one plain failure and two special makes that also return
  // false, fehler is 3 and sonder is 2, and both messages appear.
  if (fehler > 0)
    vz.Dialogs().Error(MitWert(_("Bei mind. %d Artikel(n) trat ein Fehler beim Zuweisen der kopierten Merkmale auf!"),
                               "%d", std::to_string(fehler)));
  if (sonder > 0)
    vz.Dialogs().Information(MitWert(
        _("Die Auswahl enthielt %d Sonderanfertigung(en). Auf diese Artikel wurden die Merkmale NICHT kopiert!"), "%d",
        std::to_string(sonder)));
}

void TFrameVorgangszeilen::SetArtikelPlanungDienste(IArtikelPlanung* dienste) { artikel_ = dienste; }

// Also false when no service is set, so a false result doesn't prove that artikel_ may be
// dereferenced.
bool TFrameVorgangszeilen::PlanungBeschaeftigt() const { return artikel_ && artikel_->IsBusy(); }

void TFrameVorgangszeilen::ArtikelEinfuegen() {
  if (vz_->Lagerbestellung() || PlanungBeschaeftigt()) return;
  int pos = 0;
  std::string anchor;
  // Fills both values, but only the anchor is used here.
  GetInsertPosition(pos, anchor);
  artikel_->ArtikelEinfuegen(false, anchor);
  pendingAnchor_ = anchor;
  DMVZDataChange();
  Reselect(1);
}

void TFrameVorgangszeilen::Fakturaeigenschaften() {
  const TVZZeile* cur = vz_->Current();
  if (!cur) return;
  // The line's values are copied out first, so nothing after the service call reads through cur.
  const std::int32_t grafik = cur->GRAFIK_ID.value_or(0);
  const std::string id = cur->ID.str();
  const std::string anchor = GetAnchorID(VisibleRows(), false, 0);
  // A line without a graphic can only be addressed by its own ID.
  if (grafik <= 0)
    artikel_->ArtikelBearbeitenByVZID(id, anchor);
  else
    artikel_->FakturaeigenschaftenBearbeiten(grafik, anchor);
  pendingAnchor_ = anchor;
  DMVZDataChange();
}

void TFrameVorgangszeilen::MerkmaleKopieren() {
  const TVZZeile* cur = vz_->Current();
  // This check also makes the dereference of GRAFIK_ID below valid.
  if (!cur || cur->GRAFIK_ID.value_or(0) == 0) return;
  const std::string anchor = GetAnchorID(VisibleRows(), false, 0);
  artikel_->ArtikelPruefen(*cur->GRAFIK_ID, anchor);
  pendingAnchor_ = anchor;
  DMVZDataChange();
}

void TFrameVorgangszeilen::KopierteMerkmaleAnwenden() {
  std::vector<std::int32_t> grafikIDs;
  // The IDs are gathered before Reselect changes the selection, in ascending row order.
  for (int r : SelectedRows()) {
    const TVZZeile& z = vz_->Zeilen()[static_cast<std::size_t>(r)];
    if (z.TYP == 0) grafikIDs.push_back(z.GRAFIK_ID.value_or(0));
  }
  Reselect(1);
  // titles and texts only: nothing to apply, nothing to tell
  if (grafikIDs.empty()) return;
  const std::string anchor = GetAnchorID(VisibleRows(), false, 0);
  MerkmaleAnwendenAlle(*artikel_, *vz_, grafikIDs, anchor, this);
  pendingAnchor_ = anchor;
  DMVZDataChange();
}

void TFrameVorgangszeilen::AlleArtikelAktualisieren() {
  const std::string aktuell = vz_->Current() ? vz_->Current()->ID.str() : std::string();
  const std::string anchor = GetAnchorID(VisibleRows(), false, 0);
  std::string fehler;
  {
    TWaitCursor wait(vz_->Dialogs());
    // A copy, so the loop doesn't depend on the module's list staying unchanged while articles are
    // updated.
    const std::vector<TVZZeile> zeilen = vz_->Zeilen();
    TFortschritt fortschritt(this, static_cast<int>(zeilen.size()));
    artikel_->ClearMerkmalCache();
    for (const TVZZeile& z : zeilen) {
      // The conditions run left to right, so GRAFIK_ID is dereferenced only when it holds a
      // nonzero value. Failed positions 2 and 5 give "2; 5; ".
      if (z.TYP == 0 && z.GRAFIK_ID.value_or(0) != 0 && z.SONDERANFERTIGUNG != "J" &&
          !artikel_->ArtikelAktualisieren(*z.GRAFIK_ID, ""))
        fehler += z.POSITION + "; ";
      // Skipped lines step too, because the maximum is the count of all lines.
      fortschritt.window.StepIt();
    }
    vz_->RefreshLocatePosition(aktuell, anchor);
  }
  pendingAnchor_ = anchor;
  DMVZDataChange();
  // Skipped lines are not failures, so a document with nothing to update also gets the success
  // message.
  if (!fehler.empty())
    vz_->Dialogs().Error(MitWert(_("Folgende Positione(n) konnte(n) nicht aktualisiert werden: %s"), "%s", fehler));
  else
    vz_->Dialogs().Information(_("Alle Artikelpositionen wurden erfolgreich aktualisiert."));
}

void TFrameVorgangszeilen::ArtikelkonfigurationenPruefen() {
  // No anchor is set here, and artikel_ is handed on without being dereferenced.
  PlausiPruefen(*vz_, this, artikel_);
  DMVZDataChange();
}

}  // namespace kelmoria

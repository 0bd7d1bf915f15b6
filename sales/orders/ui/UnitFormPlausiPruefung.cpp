/*
 * Compares the configurations of a document's article lines and lists the deviations in a single
 * window. PlausiPruefen feeds the lines to a TPlausiPruefer, runs it, and then either hands the
 * differences to ShowPlausiPruefung or reports by message. The window sits behind one shared
 * guarded pointer, which showing, closing and the window's own deletion all go through. It is not
 * modal, so it outlives the check that filled it.
 */
#include "UnitFormPlausiPruefung.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

#include "QtText.h"
#include "Translation.h"
#include "UnitArtikelPlanung.h"
#include "UnitDMVZ.h"
#include "UnitFormProgress.h"

namespace kelmoria {

namespace {
// QPointer falls back to null when the window deletes itself on closing, so a later call sees that
// it has to create a new one.
QPointer<TFormPlausiPruefung>& Fenster() {
  static QPointer<TFormPlausiPruefung> f;
  return f;
}
}  // namespace

TFormPlausiPruefung::TFormPlausiPruefung(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormPlausiPruefung"));
  setWindowTitle(T("Artikel auf gleiche Merkmale/Varianten prüfen"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* l = new QVBoxLayout(this);
  l->addWidget(new QLabel(T("Nachfolgend aufgelistete Artikel  sind unterschiedlich konfiguriert."), this));
  ListView1 = new QTableWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setColumnCount(5);
  ListView1->setHorizontalHeaderLabels({T("Pos. (Quelle)"), T("Artikel (Quelle)"), T("Pos. (Differenz)"),
                                        T("Artikel (Differenz)"), T("Merkmal")});
  const int breiten[] = {80, 200, 80, 200, 200};
  for (int c = 0; c < 5; ++c) ListView1->setColumnWidth(c, breiten[c]);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->verticalHeader()->hide();
  l->addWidget(ListView1, 1);
  auto* unten = new QLabel(T("Geprüft werden alle sichtbaren und editierbaren Merkmale/Varianten aller Artikel nach "
                             "Hersteller gruppiert. Sonderanfertigungen und FOS Artikel werden nicht geprüft!"),
                           this);
  unten->setWordWrap(true);
  l->addWidget(unten);
  resize(800, 400);
}

void TFormPlausiPruefung::Fill(const std::vector<TPlausiArticleDiff>& diffs,
                               const std::vector<std::pair<std::string, std::string>>& nichtPruefbar) {
  // The cells take copies of the texts, so the articles behind Referenz and Differenz are needed
  // only during this call. Old rows go first, because the window is reused.
  ListView1->setUpdatesEnabled(false);
  ListView1->setRowCount(0);
  auto zeile = [this](const QStringList& cells) {
    const int r = ListView1->rowCount();
    ListView1->insertRow(r);
    for (int c = 0; c < cells.size(); ++c) ListView1->setItem(r, c, new QTableWidgetItem(cells[c]));
  };
  for (const auto& d : diffs)
    zeile({Q(d.Referenz->Position), Q(d.Referenz->Artikelnummer), Q(d.Differenz->Position),
           Q(d.Differenz->Artikelnummer), Q(d.Text)});
  // Added even when one of the lists is empty: two differences and one unchecked position give
  // rows 0 and 1, the blank row 2 and row 3.
  zeile({});
  for (const auto& [pos, nr] : nichtPruefbar)
    zeile({Q(pos), Q(nr), QString(), QString(), T("Artikel konnte nicht geprüft werden")});
  ListView1->setUpdatesEnabled(true);
}

TFormPlausiPruefung* ShowPlausiPruefung(const std::vector<TPlausiArticleDiff>& diffs,
                                        const std::vector<std::pair<std::string, std::string>>& nichtPruefbar) {
  auto& f = Fenster();
  if (!f) {
    f = new TFormPlausiPruefung(QApplication::activeWindow());
    f->setAttribute(Qt::WA_DeleteOnClose);
  }
  f->Fill(diffs, nichtPruefbar);
  f->show();
  f->raise();
  return f;
}

void ClosePlausiPruefung() {
  if (Fenster()) {
    // Deletes at once instead of closing, since WA_DeleteOnClose would only delete later from the
    // event loop.
    delete Fenster().data();
    Fenster() = nullptr;
  }
}

TFormPlausiPruefung* PlausiPruefen(TDMVZ& vz, QWidget* owner, IArtikelPlanung* planung) {
  TPlausiPruefer p;
  std::vector<std::pair<std::string, std::string>> nicht;
  {
    // The block ends the wait cursor and the progress window before any result or message appears.
    TWaitCursor wait(vz.Dialogs());
    // Position and lines are taken before the loop: the planning may move the current line, so the
    // loop runs over its own copy and the old position is found again by ID.
    const TUID aktuell = vz.Current() ? vz.Current()->ID : TUID();
    const std::vector<TVZZeile> zeilen = vz.Zeilen();
    TFormProgress progress(owner);
    progress.SetMax(static_cast<int>(zeilen.size()));
    progress.show();
    QApplication::processEvents();
    for (const auto& z : zeilen) {
      if (z.TYP == 0 && z.SONDERANFERTIGUNG != "J") {
        const std::string merkmale = planung ? planung->GetEditableProperties(z.ID.str()) : z.REINIT_STRING;
        if (merkmale.empty())
          nicht.emplace_back(z.POSITION, z.ARTIKELNUMMER_H);
        else
          p.AddArticle(z.POSITION, z.ARTIKELNUMMER_H, z.HERST_ID, merkmale);
      }
      // Skipped lines count too, as the maximum is the number of all lines.
      progress.StepIt();
    }
    // reading through the configurator may have moved the lines
    if (planung) vz.RefreshLocatePosition(aktuell, "");
  }
  p.Pruefen();
  // Unchecked positions need no message here, as the window lists them.
  if (!p.Differenzen().empty()) return ShowPlausiPruefung(p.Differenzen(), nicht);
  if (nicht.empty()) {
    vz.Dialogs().Information(_("Keine Unstimmigkeiten in der Konfiguration gefunden."));
  } else {
    // Positions 1 and 4 give "1; 4; ", which takes the place of %s; a translation without %s is
    // shown unchanged.
    std::string positionen;
    for (const auto& n : nicht) positionen += n.first + "; ";
    std::string text = _("Folgende Positione(n) konnte(n) nicht geprüft werden: %s");
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, positionen);
    vz.Dialogs().Information(text + "\n" +
                             _("Bei allen anderen Artikeln wurden keine Unstimmigkeiten in der Konfiguration gefunden."));
  }
  return nullptr;
}

}  // namespace kelmoria

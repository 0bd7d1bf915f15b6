/*
 * Holds the windows around the article list: the MDI child, the modal selection, the call of the
 * deletion wizard and the search. The child reloads its list frame whenever its subwindow becomes
 * active. The search turns the conditions entered by the user into a row filter on the module's
 * article table. RegisterArtikelliste hands these functions to the article module's window hooks
 * and to the shell's view table, and has to run before either can open them.
 */
#include "UnitArtikelliste.h"
#include <QApplication>
#include "Translation.h"
#include "UnitAdressListe.h"
#include "UnitDMAdr.h"
#include "UnitDMArtikel.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "TranslateWidgets.h"
#include "Unit1Sales.h"
#include "UnitArtikelLoeschenWizzard.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameArtikelliste.h"
#include "UnitMdiChild.h"
#include "UnitSalesShellHooks.h"
#include "QtText.h"
#include "SalesCoreUiSlots.h"

namespace kelmoria {

namespace {
}  // namespace

TFormArtikelliste::TFormArtikelliste(TDMMain& dm, QMdiArea* Area) : TAbstractChildForm(Area) {
  setObjectName(QStringLiteral("FormArtikelliste"));
  setWindowTitle(T("Artikelliste"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FrameArtikelliste1 = new TFrameArtikelliste(dm, this);
  layout->addWidget(FrameArtikelliste1);
  FinishCreate();
  // The area reports each activation, also those of other windows and a null pointer when none is
  // active, hence the comparison with the own subwindow. Passing this as context ends the
  // connection with the form.
  if (QMdiSubWindow* sub = MdiFrameOf(this)) {
    if (QMdiArea* area = sub->mdiArea())
      connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* w) {
        if (w == sub) FormActivate();
      });
  }
  // Fills the list once directly, without relying on an activation signal arriving after the
  // connect.
  FormActivate();
}

TFormArtikelliste::~TFormArtikelliste() = default;

QMenuBar* TFormArtikelliste::GetMainMenu() const { return FrameArtikelliste1 ? FrameArtikelliste1->MainMenu : nullptr; }

void TFormArtikelliste::FormActivate() {
  if (QMdiSubWindow* sub = MdiFrameOf(this)) sub->showMaximized();
  if (!FrameArtikelliste1) return;
  // This also runs from a signal handler, where an exception must not escape into Qt, so a failed
  // load is shown in the frame instead.
  try {
    FrameArtikelliste1->Init("", nullptr, true, false);
  } catch (const std::exception& e) {
    FrameArtikelliste1->ShowError(QString::fromUtf8(e.what()));
  }
}

TUID ArtikelAuswahl(TDMMain& dm, bool vorgangsArtikel, QWidget* parent) {
  TFormArtikelauswahl dlg(dm, parent ? parent : Form1Sales);
  dlg.FrameArtikelliste1->Init("", nullptr, false, vorgangsArtikel);
  // Anything but accepting gives a default TUID, which callers have to treat as no choice. The id
  // is read while the dialog still exists.
  if (dlg.exec() != QDialog::Accepted) return {};
  return dlg.FrameArtikelliste1->GetArtikelID();
}

bool ArtikelLoeschenWizzard(TDMMain& dm, const std::string& id, QWidget* parent) {
  TFormArtikelLoeschenWizzard w(dm, parent ? parent : Form1Sales);
  w.Init(id);
  // The wizard stays open when the deletion fails, so true means that Loeschen ran through without
  // an exception.
  return w.exec() == mrOk;
}

// "Artikel suchen": the fields of the search the article list holds.
void ArtikelSuchen(TDMArtikel& a) {
  static const char* const felder[] = {
      "MATCHCODE",    "ARTIKELNUMMER_E", "ARTIKELNUMMER_H", "KURZTEXT",       "KALK_ART",      "AUFSCHLAGSBASIS",
      "PROZ_EK",      "PROZ_VK",         "PROZ_AUFSCHLAG",  "PROZ_AUFPREIS",  "PROZ_MWST",     "PROZ_LIEFER",
      "PROZ_VERTRAGEN", "PROZ_MONTAGE",  "PREIS_LISTE",     "PREIS_EK",       "PREIS_EK1",     "PREIS_VK",
      "PREIS_BRUTTO", "PREIS_ERLOES",    "WAEHRUNGSKUERZEL", "WAEHRUNGSFAKTOR", "INFO1",        "INFO2",
      "INFO3",        "BREITE",          "HOEHE",           "TIEFE",          "GEWICHT",       "MENGE",
      "MENGENEINHEIT", "BERECHNUNGSART", "LAGERFAEHIG",     "GESPERRT",       "SONDERANFERTIGUNG"};
  std::vector<std::string> da;
  // Offers only fields the table really has, in the order of the list above rather than that of
  // the table.
  for (const char* f : felder)
    for (const auto& def : a.Artikel.Fields())
      if (def.Name == f) da.emplace_back(f);
  static TExpertFilterValues werte;  // the last search is offered again
  // Cancelling leaves a filter set earlier in force.
  if (!ExpertSucheDialog(_("Artikel suchen"), da, werte, QApplication::activeWindow(), ArtikelSucheRunner())) return;
  TExpertFilterValues used;
  // Blank conditions do not count: with "A1" for MATCHCODE and two spaces for INFO1, only
  // MATCHCODE is kept.
  for (const auto& [field, condition] : werte)
    if (!QString::fromStdString(condition).trimmed().isEmpty()) used.emplace_back(field, condition);
  if (used.empty()) {
    a.Artikel.SetFiltered(false);
    a.Artikel.SetFilter({});
    return;
  }
  // The filter is run after this function has returned, so it holds its own copy of the
  // conditions. A row must meet all of them; the first miss rejects it.
  a.Artikel.SetFilter([used](const memtable::TRowRef& row) {
    for (const auto& [field, condition] : used)
      if (!ExpertFilterMatches(condition, row.AsString(field))) return false;
    return true;
  });
  a.Artikel.SetFiltered(true);
}

// Returns a reference to one shared function, empty at first. Whatever is assigned through it is
// passed to the dialog by the next search.
std::function<int(QDialog&)>& ArtikelSucheRunner() {
  static std::function<int(QDialog&)> run;
  return run;
}

void RegisterArtikelliste(TArtikelFenster& fenster) {
  fenster.Suchen = [](TDMArtikel& a) { ArtikelSuchen(a); };
  fenster.Auswahl = [](TDMMain& dm, bool vorgangsArtikel) { return ArtikelAuswahl(dm, vorgangsArtikel); };
  fenster.Loeschen = [](TDMMain& dm, const std::string& id) { return ArtikelLoeschenWizzard(dm, id); };
  SalesCoreUiSlots().Views["A_Artikel"] = [](TForm1Sales& main) -> TSalesView {
    // DMMain is tested when the view is opened, not at registration, so registering may come
    // before the main module exists. Until then the result is an empty view.
    if (!DMMain) return {};
    auto* f = new TFormArtikelliste(*DMMain, main.MDIArea);
    return TSalesView{f, f->GetMainMenu()};
  };
}

}  // namespace kelmoria

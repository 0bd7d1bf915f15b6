#include "UnitArtikelliste.h"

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
  if (QMdiSubWindow* sub = MdiFrameOf(this)) {
    if (QMdiArea* area = sub->mdiArea())
      connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* w) {
        if (w == sub) FormActivate();
      });
  }
  FormActivate();
}

TFormArtikelliste::~TFormArtikelliste() = default;

QMenuBar* TFormArtikelliste::GetMainMenu() const { return FrameArtikelliste1 ? FrameArtikelliste1->MainMenu : nullptr; }

void TFormArtikelliste::FormActivate() {
  if (QMdiSubWindow* sub = MdiFrameOf(this)) sub->showMaximized();
  if (!FrameArtikelliste1) return;
  try {
    FrameArtikelliste1->Init("", nullptr, true, false);
  } catch (const std::exception& e) {
    FrameArtikelliste1->ShowError(QString::fromUtf8(e.what()));
  }
}

TUID ArtikelAuswahl(TDMMain& dm, bool vorgangsArtikel, QWidget* parent) {
  TFormArtikelauswahl dlg(dm, parent ? parent : Form1Sales);
  dlg.FrameArtikelliste1->Init("", nullptr, false, vorgangsArtikel);
  if (dlg.exec() != QDialog::Accepted) return {};
  return dlg.FrameArtikelliste1->GetArtikelID();
}

bool ArtikelLoeschenWizzard(TDMMain& dm, const std::string& id, QWidget* parent) {
  TFormArtikelLoeschenWizzard w(dm, parent ? parent : Form1Sales);
  w.Init(id);
  return w.exec() == mrOk;
}

void RegisterArtikelliste(TArtikelFenster& fenster) {
  fenster.Auswahl = [](TDMMain& dm, bool vorgangsArtikel) { return ArtikelAuswahl(dm, vorgangsArtikel); };
  fenster.Loeschen = [](TDMMain& dm, const std::string& id) { return ArtikelLoeschenWizzard(dm, id); };
  SalesCoreUiSlots().Views["A_Artikel"] = [](TForm1Sales& main) -> TSalesView {
    if (!DMMain) return {};
    auto* f = new TFormArtikelliste(*DMMain, main.MDIArea);
    return TSalesView{f, f->GetMainMenu()};
  };
}

}  // namespace kelmoria

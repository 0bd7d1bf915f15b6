/*
 * Wizard that moves stock of one article between two stores. Init opens the transfer in TDMLager
 * and fills the source and target grid; the two buttons on the middle page then book through
 * Buchen, as often as the user likes. Those bookings stay pending in FLager until done closes the
 * transfer, with commit on mrOk and without it on any other result. FClosed records that the
 * transfer has been closed, so done and the destructor do not both close it.
 */
#include "UnitLagerumbuchungWizzard.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Translation.h"
#include "TranslateWidgets.h"
#include "UnitDMLager.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitMasterdataDB.h"
#include "UnitMessages.h"
#include "QtText.h"

namespace kelmoria {

namespace {

// Builds an empty grid with 200 pixels for the store name and 80 for the quantity. A single row
// can be selected, and Buchen takes the store from that row.
QTableWidget* LagerGrid(QWidget* parent, const char* name) {
  auto* g = new QTableWidget(0, 2, parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setHorizontalHeaderLabels({T("Lager"), T("Lagermenge")});
  SetGridStyle(g, false);
  // Comes after SetGridStyle, whose rows are three lines high and would otherwise stay.
  SingleLineRows(g);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->verticalHeader()->hide();
  g->setColumnWidth(0, 50 * 4);
  g->setColumnWidth(1, 10 * 8);
  return g;
}

QFrame* Page(QWidget* area, const char* name) {
  auto* p = new QFrame(area);
  p->setObjectName(QString::fromLatin1(name));
  return p;
}
}  // namespace

// Builds the pages and buttons but loads no data; the grids stay empty until Init is called with
// an article.
TFormLagerumbuchungWizzard::TFormLagerumbuchungWizzard(TDMMain& dm, QWidget* owner)
    : TFormWizzard(owner), FLager(std::make_unique<TDMLager>(dm)), FDM(dm) {
  setWindowTitle(T("Lagerumbuchung"));
  setModal(true);
  QWidget* area = StepArea();
  Panel1 = Page(area, "Panel1");
  auto* l1 = new QVBoxLayout(Panel1);
  auto* welcome = new QLabel(T("Willkommen beim Assistent für Lagerumbuchungen. Klicken Sie auf \"Weiter\" um mit der "
                               "Umbuchung zu beginnen."),
                             Panel1);
  welcome->setWordWrap(true);
  l1->addWidget(welcome);
  l1->addStretch();

  Panel2 = Page(area, "Panel2");
  auto* l2 = new QVBoxLayout(Panel2);
  LabelArtikel = new QLabel(T("Artikel:"), Panel2);
  l2->addWidget(LabelArtikel);
  auto* grids = new QHBoxLayout;
  GroupBoxUrsprung = new QGroupBox(T("Ursprungslager"), Panel2);
  (new QVBoxLayout(GroupBoxUrsprung))->addWidget(wwDBGrid1 = LagerGrid(GroupBoxUrsprung, "wwDBGrid1"));
  GroupBoxZiel = new QGroupBox(T("Ziellager"), Panel2);
  (new QVBoxLayout(GroupBoxZiel))->addWidget(wwDBGrid2 = LagerGrid(GroupBoxZiel, "wwDBGrid2"));
  auto* buttons = new QVBoxLayout;
  Button1 = new QPushButton(T("abbuchen"), Panel2);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new QPushButton(T("zubuchen"), Panel2);
  Button2->setObjectName(QStringLiteral("Button2"));
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addStretch();
  grids->addWidget(GroupBoxUrsprung, 1);
  grids->addLayout(buttons);
  grids->addWidget(GroupBoxZiel, 1);
  l2->addLayout(grids, 1);
  auto* memo = new QPlainTextEdit(T("Wählen Sie hier die Menge aus dem Ursprungslager und das Ziellager."), Panel2);
  memo->setReadOnly(true);
  memo->setFrameShape(QFrame::NoFrame);
  memo->setFixedHeight(40);
  l2->addWidget(memo);

  Panel3 = Page(area, "Panel3");
  auto* l3 = new QVBoxLayout(Panel3);
  auto* fertig =
      new QLabel(T("Klicken Sie auf \"Weiter\", um den Artikel in das neue Lager umzubuchen."), Panel3);
  fertig->setWordWrap(true);
  l3->addWidget(fertig);
  l3->addStretch();

  connect(Button1, &QPushButton::clicked, this, [this] { A_AbbuchenExecute(); });
  connect(Button2, &QPushButton::clicked, this, [this] { A_ZuBuchenExecute(); });
  // The order of the pages must match the titles in InitSteps.
  SetPages({Panel1, Panel2, Panel3});
  resize(900, 480);
  FormCreate();
  ApplyStandardLook(this);
  ShowStep();
}

// Covers a wizard destroyed without done having run: the transfer is closed without commit. FLager
// is still alive here because members go after the destructor body.
TFormLagerumbuchungWizzard::~TFormLagerumbuchungWizzard() {
  if (!FClosed) FLager->CloseLagerumbuchung(false);
}

// Call this before showing the wizard. If the article is not found, the label keeps its plain
// "Artikel:".
void TFormLagerumbuchungWizzard::Init(const std::string& artID) {
  FLager->OpenLagerumbuchung(artID);
  if (const auto artikel = FLager->UmbuchungArtikel(artID))
    LabelArtikel->setText(T("Artikel:") + QStringLiteral(" ") + Q(artikel->first) + QStringLiteral("  ") +
                          Q(artikel->second));
  FillGrids();
}

// Reloads both grids from the lists in FLager, as a booking changes the stock on either side.
void TFormLagerumbuchungWizzard::FillGrids() {
  auto fill = [](QTableWidget* g, const std::vector<TDMLager::TUmbuchungZeile>& rows) {
    // Keeps the selected row across the refill, cut to the new length: row 4 in a list now 3 long
    // gives min(4, 2) = 2. With no row selected, max(0, -1) = 0 picks the first one, so a filled
    // grid has a selection.
    const int current = std::max(0, g->currentRow());
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
      g->setItem(r, 0, ReadOnlyItem(Q(rows[r].NAME)));
      g->setItem(r, 1, ReadOnlyItem(QString::number(rows[r].LAM), Qt::AlignCenter));
    }
    if (!rows.empty()) g->selectRow(std::min(current, int(rows.size()) - 1));
  };
  fill(wwDBGrid1, FLager->DSLagerumbuchung);
  fill(wwDBGrid2, FLager->DSLagerumbuchung1);
}

// Asks for a quantity and books it between the two selected rows. With ab the stock goes from the
// left grid to the right, otherwise the other way: "5" after "abbuchen" calls Umbuchen(source,
// target, 5), after "zubuchen" Umbuchen(target, source, 5). Cancel or a missing selection books
// nothing.
void TFormLagerumbuchungWizzard::Buchen(bool ab) {
  const auto answer = InputBox(this, T("Lagerumbuchung"),
                               ab ? T("Menge die abgebucht werden soll:") : T("Menge die zugebucht werden soll:"),
                               QStringLiteral("0"));
  if (!answer) return;
  const int quelle = wwDBGrid1->currentRow(), ziel = wwDBGrid2->currentRow();
  const auto& a = FLager->DSLagerumbuchung;
  const auto& b = FLager->DSLagerumbuchung1;
  if (quelle < 0 || ziel < 0 || quelle >= int(a.size()) || ziel >= int(b.size())) return;
  try {
    // Parsed inside the try, so an entry that ParseMenge rejects is shown as a message and does
    // not leave the click handler.
    const int menge = ParseMenge(answer->toStdString());
    if (ab)
      FLager->Umbuchen(a[size_t(quelle)].ID, b[size_t(ziel)].ID, menge);
    else
      FLager->Umbuchen(b[size_t(ziel)].ID, a[size_t(quelle)].ID, menge);
  } catch (const std::exception& e) {
    ShowException(e, this);
  }
  FillGrids();
}

void TFormLagerumbuchungWizzard::A_AbbuchenExecute() { Buchen(true); }
void TFormLagerumbuchungWizzard::A_ZuBuchenExecute() { Buchen(false); }

void TFormLagerumbuchungWizzard::InitSteps() {
  FrameWizzardSteps1->SetSteps({T("Lagerumbuchung"), T("Lagerauswahl"), T("Fertigstellen")});
}

// Closes the transfer once, before the dialog itself ends.
void TFormLagerumbuchungWizzard::done(int r) {
  // Commit exactly when finished on the last step with OK.
  if (!FClosed) {
    try {
      FLager->CloseLagerumbuchung(r == mrOk);
    } catch (const std::exception& e) {
      ShowException(e, this);
      FLager->CloseLagerumbuchung(false);
      // A failed commit is shown and the transfer closed without commit; mrAbort then keeps the
      // caller from taking the run for a success.
      r = mrAbort;
    }
    FClosed = true;
  }
  TFormWizzard::done(r);
}

}  // namespace kelmoria

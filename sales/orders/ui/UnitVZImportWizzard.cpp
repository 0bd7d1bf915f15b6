/*
 * Lets the user pick another document, mark some of its lines and import them into the document
 * held by a TDMVZ. The wizard copies nothing itself: it loads the source lines into Zeilen and
 * records each choice there as "J" or "N" in WANDELN, while the grid is redrawn from that vector
 * after each change. ImportVorgangszeilen runs the wizard, and once it is accepted hands Zeilen to
 * VZImportieren. Graphics belonging to the imported lines are then copied in a second step, and
 * the new lines are pointed at the copies.
 */
#include "UnitVZImportWizzard.h"

#include "UnitFrameqvoPlanungBasis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "QtText.h"
#include "SalesOrdersSlots.h"
#include "Translation.h"
#include "UnitDMMain.h"
#include "UnitDMVZ.h"
#include "UnitSalesFormat.h"
#include "UnitVorgangAnlage.h"
#include "UnitVorgangListe.h"
#include "SharedSlots.h"

namespace kelmoria {

TFormVorgangZuVorgangImportWizzard::TFormVorgangZuVorgangImportWizzard(TDMMain& dm, const std::string& zielVorgangID,
                                                                       QWidget* owner)
    : TFormWizzard(owner), dm_(dm), vorgaenge_(std::make_unique<TDMVorgang>(dm)) {
  setObjectName(QStringLiteral("FormVorgangZuVorgangImportWizzard"));
  setWindowTitle(T("Vorgangszeilenimport"));
  setModal(true);
  QWidget* area = StepArea();
  Panel1 = WizardPage(area, "Panel1",
                      T("Vorgangszeilen aus einem anderen Vorgang importieren. Klicken Sie auf \"Weiter\"."));
  static_cast<QVBoxLayout*>(Panel1->layout())->addStretch();
  Panel2 = WizardPage(area, "Panel2", T("Wählen Sie einen Vorgang von dem Sie importieren möchten:"));
  auto* zeile = new QHBoxLayout;
  ComboVorgang = new QComboBox(Panel2);
  ComboVorgang->setObjectName(QStringLiteral("ComboVorgang"));
  BtnSuchen = new QToolButton(Panel2);
  BtnSuchen->setText(QStringLiteral("..."));
  BtnSuchen->setToolTip(T("Vorgang suchen ..."));
  zeile->addWidget(ComboVorgang, 1);
  zeile->addWidget(BtnSuchen);
  static_cast<QVBoxLayout*>(Panel2->layout())->addLayout(zeile);
  GroupZeilen = new QGroupBox(
      T("Wählen Sie hier die Vorgangszeilen aus, die in den aktuellen Vorgang kopiert werden sollen."), Panel2);
  auto* gl = new QVBoxLayout(GroupZeilen);
  auto* knoepfe = new QHBoxLayout;
  BtnAlleAbwaehlen = new QPushButton(T("Alle abwählen"), GroupZeilen);
  CheckAlle = new QCheckBox(T("Alle auswählen"), GroupZeilen);
  // Set before the toggled handler is connected, so FillGrid does not run while Grid is still
  // missing.
  CheckAlle->setChecked(true);
  knoepfe->addWidget(BtnAlleAbwaehlen);
  knoepfe->addWidget(CheckAlle);
  knoepfe->addStretch(1);
  gl->addLayout(knoepfe);
  Grid = new QTableWidget(GroupZeilen);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setColumnCount(6);
  Grid->setHorizontalHeaderLabels({QStringLiteral("~"), T("Position"), T("Artikelnummer"), T("Kurztext"), T("Menge"),
                                   T("Preis")});
  Grid->verticalHeader()->hide();
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->horizontalHeader()->setStretchLastSection(true);
  gl->addWidget(Grid, 1);
  GroupZeilen->hide();
  Panel2->layout()->addWidget(GroupZeilen);
  Panel3 = WizardPage(area, "Panel3",
                      T("Klicken Sie auf \"Weiter\", um die Vorgangszeilen aus dem gewählten Vorgang zu importieren."));
  static_cast<QVBoxLayout*>(Panel3->layout())->addStretch();
  SetPages({Panel1, Panel2, Panel3});

  // every document but the open one
  vorgaenge_->Init("", "", "", 0);
  // The result list is needed beyond this constructor: LadeZeilen searches it again for the
  // project of the chosen document.
  vorgaenge_->Open("");
  // The blank first entry carries an empty ID; choosing it makes LadeZeilen drop the source and
  // hide the lines again.
  ComboVorgang->addItem(QString(), QString());
  for (const auto& k : vorgaenge_->Liste()) {
    if (k.ID.str() == zielVorgangID) continue;
    ComboVorgang->addItem(Q(k.VORGANGSNUMMER + "  " + k.MATCHCODE + "  " + k.TITEL), Q(k.ID.str()));
  }
  Suchen = [this] {
    TFormVorgangsliste f(dm_, this);
    f.Init(0, true, "", "");
    return f.exec() == QDialog::Accepted ? f.GetVorgangID().str() : std::string();
  };
  // activated fires on a user's choice, not on setCurrentIndex, so LadeZeilen can move the combo
  // box without calling itself again.
  connect(ComboVorgang, &QComboBox::activated, this, [this] {
    LadeZeilen(ComboVorgang->currentData().toString().toStdString());
  });
  connect(BtnSuchen, &QToolButton::clicked, this, [this] {
    // An empty ID means the search was cancelled; the source chosen before and its marks then
    // stay.
    const std::string id = Suchen();
    if (id.empty()) return;
    const int i = ComboVorgang->findData(Q(id));
    if (i >= 0) ComboVorgang->setCurrentIndex(i);
    LadeZeilen(id);
  });
  // Ticking marks all lines; unticking keeps the marks and redraws, which makes the row boxes
  // editable.
  connect(CheckAlle, &QCheckBox::toggled, this, [this](bool an) {
    if (an) AlleAuswaehlen(true);
    FillGrid();
  });
  connect(BtnAlleAbwaehlen, &QPushButton::clicked, this, [this] {
    // Unticking first unlocks the rows through the toggled handler. If the box was already off no
    // signal comes, and the next call alone clears the marks and redraws.
    CheckAlle->setChecked(false);
    AlleAuswaehlen(false);
  });
  connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
    // FillGrid sets items too, and that raises itemChanged; without the filling_ check, SetMarke
    // would start another fill from within the running one.
    if (!filling_ && it->column() == 0) SetMarke(it->row(), it->checkState() == Qt::Checked);
  });
  resize(900, 560);
  FormCreate();
  ApplyStandardLook(this);
  ShowStep();
}

TFormVorgangZuVorgangImportWizzard::~TFormVorgangZuVorgangImportWizzard() {
  // The destructor is implicitly noexcept, so an exception escaping from the close would end the
  // program.
  try {
    vorgaenge_->CloseVorgang(true, false);
  } catch (...) {
  }
}

void TFormVorgangZuVorgangImportWizzard::InitSteps() {
  FrameWizzardSteps1->SetSteps({T("VZ importieren"), T("aus Vorgang"), T("Fertigstellen")});
}

void TFormVorgangZuVorgangImportWizzard::LeavingStep(int step, bool forward) {
  // Going back stays possible without a source. Going forward requires a chosen document, but not
  // a marked line.
  if (forward && step == 2 && quelle_.empty()) throw std::runtime_error(_("Kein Vorgang ausgewählt!"));
}

// Replaces the source and its lines together, so marks set earlier are lost, even when the same
// document is chosen again. An empty ID leaves no source, no project and no lines.
void TFormVorgangZuVorgangImportWizzard::LadeZeilen(const std::string& vorgangID) {
  quelle_ = TUID(vorgangID);
  quellProjekt_ = {};
  Zeilen.clear();
  if (!vorgangID.empty()) {
    for (const auto& k : vorgaenge_->Liste())
      if (k.ID.str() == vorgangID) quellProjekt_ = k.PROJ_ID;
    Zeilen = VZImportZeilen(dm_, vorgangID);
  }
  const int i = ComboVorgang->findData(Q(vorgangID));
  if (i >= 0) ComboVorgang->setCurrentIndex(i);
  GroupZeilen->setVisible(!vorgangID.empty());
  FillGrid();
}

void TFormVorgangZuVorgangImportWizzard::AlleAuswaehlen(bool an) {
  for (auto& z : Zeilen) z.WANDELN = an ? "J" : "N";
  FillGrid();
}

void TFormVorgangZuVorgangImportWizzard::SetMarke(int row, bool an) {
  if (row < 0 || std::size_t(row) >= Zeilen.size()) return;
  Zeilen[std::size_t(row)].WANDELN = an ? "J" : "N";
  // The call gets all lines and may change marks besides this row's, so the whole grid is refilled
  // afterwards.
  WandelnMarkeAbgleichen(Zeilen, std::size_t(row));
  FillGrid();
}

void TFormVorgangZuVorgangImportWizzard::FillGrid() {
  filling_ = true;
  const bool frei = !CheckAlle->isChecked();  // all rows chosen: the marks are fixed
  Grid->setRowCount(int(Zeilen.size()));
  for (int r = 0; r < int(Zeilen.size()); ++r) {
    const auto& z = Zeilen[std::size_t(r)];
    auto* check = new QTableWidgetItem;
    // Without ItemIsUserCheckable the box still shows its mark but cannot be clicked.
    check->setFlags(frei ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled : Qt::ItemIsEnabled);
    check->setCheckState(z.WANDELN == "J" ? Qt::Checked : Qt::Unchecked);
    Grid->setItem(r, 0, check);
    const QString cells[] = {Q(z.POSITION), Q(z.ARTIKELNUMMER), Q(z.KURZTEXT), QString::number(z.MENGE),
                             AmountText(Currency::FromDouble(z.PREIS))};
    // Column 0 holds the check box, so the texts shift by one: cells[3], the quantity, lands in
    // column 4.
    for (int c = 0; c < 5; ++c) Grid->setItem(r, c + 1, new QTableWidgetItem(cells[c]));
  }
  Grid->resizeColumnsToContents();
  filling_ = false;
}

// Returns false when the wizard is not accepted, otherwise true, even if no graphics had to be
// copied. vorbereiten can set up the wizard before it runs, and run replaces the modal exec.
bool ImportVorgangszeilen(TDMMain& dm, TDMVZ& vz, QWidget* owner, const std::function<int(QDialog&)>& run,
                          const std::function<void(TFormVorgangZuVorgangImportWizzard&)>& vorbereiten) {
  TFormVorgangZuVorgangImportWizzard w(dm, vz.GetVorgangID().str(), owner);
  if (vorbereiten) vorbereiten(w);
  if ((run ? run(w) : w.exec()) != QDialog::Accepted) return false;
  // Created after the wizard has closed, so it covers just the import and lasts until the function
  // returns.
  TWaitCursor wait(vz.Dialogs());
  const TVZImportErgebnis r = VZImportieren(vz, w.Zeilen);
  if (r.AlteGrafikIDs.empty()) return true;
  std::vector<std::int32_t> neu;
  // The cast also gives null when there is no planning frame, which leads to the slot below.
  if (auto* frame = dynamic_cast<TFrameqvoPlanungBasis*>(vz.FrameqvoPlanung)) {
    // the document is open in the editor: the graphics go into its shown planning, which its save stores
    neu = frame->CopyGrafikenFromVorgang(w.GetQuellProjektID().str(), w.GetQuellVorgangID().str(), r.AlteGrafikIDs);
  } else if (SharedSlots().CopyPlanungGrafiken) {
    // The target project is read through the same transaction that the copy receives.
    const std::string zielProj = VorgangProjektID(vz.Transaction(), vz.GetVorgangID().str());
    neu = SharedSlots().CopyPlanungGrafiken(w.GetQuellVorgangID().str(), w.GetQuellProjektID().str(),
                                            vz.GetVorgangID().str(), zielProj, r.AlteGrafikIDs, vz.Transaction());
  } else {
    return true;
  }
  // nothing copied (the source has no planning): the lines must not point at unrelated graphics
  if (neu.empty()) neu.assign(r.AlteGrafikIDs.size(), 0);
  // Old and new IDs are passed as parallel lists. With three old IDs and nothing copied, neu is
  // {0, 0, 0}, so each old ID still has a counterpart.
  vz.UpdateGrafikIDs(r.AlteGrafikIDs, neu, r.Paare);
  return true;
}

}  // namespace kelmoria

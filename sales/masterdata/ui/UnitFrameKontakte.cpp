#include "UnitFrameKontakte.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "Translation.h"
#include "UnitAdrUiHelpers.h"
#include "UnitDMKontakt.h"
#include "UnitStandardLook.h"

namespace kelmoria {

TFrameKontakte::TFrameKontakte(QWidget* parent) : QWidget(parent) {
  setObjectName("FrameKontakte");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* group = new QGroupBox(QStr(_("Kontakte zur Anschrift")), this);
  outer->addWidget(group);
  auto* layout = new QVBoxLayout(group);
  ToolBar = new QToolBar(group);
  ToolBar->setIconSize(QSize(kSalesImageSize, kSalesImageSize));
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  A_New = new QAction(QIcon::fromTheme("contact-new"), QStr(_("Kontakt neu")), this);
  A_New->setObjectName("A_New");
  A_New->setToolTip(QStr(_("neuen Kontakt hinzufügen")));
  A_Edit = new QAction(QIcon::fromTheme("document-edit"), QStr(_("Kontakt bearbeiten")), this);
  A_Edit->setObjectName("A_Edit");
  A_Delete = new QAction(QIcon::fromTheme("list-remove"), QStr(_("Kontakt löschen")), this);
  A_Delete->setObjectName("A_Delete");
  ToolBar->addAction(A_New);
  ToolBar->addAction(A_Edit);
  ToolBar->addSeparator();
  ToolBar->addAction(A_Delete);
  CheckGesperrte = new QCheckBox(QStr(_("gesperrte Kontakte anzeigen")), group);
  ToolBar->addSeparator();
  ToolBar->addWidget(CheckGesperrte);
  layout->addWidget(ToolBar);
  Grid = new QTableView(group);
  Grid->setObjectName("wwDBGrid1");
  SetGridStyle(Grid, false);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->verticalHeader()->hide();
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(Grid);

  connect(A_New, &QAction::triggered, this, [this] {
    RunShowingErrors(this, [this] {
      if (kontakte_) kontakte_->NewKontakt();
    });
  });
  connect(A_Edit, &QAction::triggered, this, [this] {
    RunShowingErrors(this, [this] {
      if (kontakte_ && kontakte_->CDSKontakte.RecordCount() > 0) kontakte_->EditKontakt();
    });
  });
  connect(A_Delete, &QAction::triggered, this, &TFrameKontakte::DeleteKontakt);
  connect(CheckGesperrte, &QCheckBox::toggled, this, [this](bool on) {
    RunShowingErrors(this, [&] {
      if (kontakte_) kontakte_->SetGesperrteKontakteAnzeigen(on);
    });
  });
  connect(Grid, &QTableView::doubleClicked, A_Edit, &QAction::trigger);
  connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    QMenu menu(this);
    menu.addAction(A_New);
    menu.addAction(A_Edit);
    menu.addSeparator();
    menu.addAction(A_Delete);
    menu.exec(Grid->viewport()->mapToGlobal(p));
  });
  UpdateActions();
}

TFrameKontakte::~TFrameKontakte() { Unhook(); }

void TFrameKontakte::Unhook() {
  delete model_;
  model_ = nullptr;
  if (kontakte_) kontakte_->OnDataChange = nullptr;
  kontakte_ = nullptr;
}

void TFrameKontakte::SetKontakte(TDMKontakt* kontakte) {
  Unhook();
  kontakte_ = kontakte;
  if (!kontakte_) return UpdateActions();
  model_ = new TMemTableLinesModel(kontakte_->CDSKontakte,
                                   {{QStr(_("Anrede")), {"ANREDE"}, {}, {}},
                                    {QStr(_("Name")), {"NAME1"}, {}, {}},
                                    {QStr(_("Vorname")), {"VORNAME"}, {}, {}},
                                    {QStr(_("Telefon")), {"TELEFON"}, {}, {}},
                                    {QStr(_("Mobilfunk")), {"MOBILFUNK"}, {}, {}},
                                    {QStr(_("E-Mail")), {"E_MAIL"}, {}, {}}},
                                   this);
  model_->RedWhenJ = "GESPERRT";
  Grid->setModel(model_);
  const int w = QFontMetrics(Grid->font()).averageCharWidth();
  SetGridLayout(Grid, {15 * w, 25 * w, 25 * w, 20 * w, 20 * w, 25 * w});
  LinkCursor(Grid, &kontakte_->CDSKontakte);
  CheckGesperrte->setChecked(kontakte_->GesperrteKontakteAnzeigen());
  kontakte_->OnDataChange = [this] { UpdateActions(); };
  connect(model_, &QAbstractItemModel::modelReset, this, &TFrameKontakte::UpdateActions);
  UpdateActions();
}

void TFrameKontakte::UpdateActions() {
  const bool on = kontakte_ && kontakte_->CDSKontakte.Active() && !kontakte_->NurLesen();
  A_New->setEnabled(on);
  A_Edit->setEnabled(on && kontakte_->CDSKontakte.RecordCount() > 0);
  A_Delete->setEnabled(on && kontakte_->CDSKontakte.RecordCount() > 0 && !kontakte_->CDSKontakte.IsNull("ID"));
}

void TFrameKontakte::DeleteKontakt() {
  RunShowingErrors(this, [this] {
    if (!kontakte_ || kontakte_->CDSKontakte.RecordCount() == 0) return;
    if (kontakte_->IsBearbeiter()) {
      ShowAdrError(this, _("Kontakt wird in aktiven/archivierten Projekten/Vorgängen verwendet. Löschen nicht möglich."));
      return;
    }
    kontakte_->DeleteKontakt();
  });
}

}  // namespace kelmoria

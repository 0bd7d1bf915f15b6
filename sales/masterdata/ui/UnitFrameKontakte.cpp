/*
 * Shows the contact rows of a data module in a grid and passes new, edit, delete and the
 * blocked-contacts choice on to that module. SetKontakte attaches a module: it unhooks the
 * previous one, builds a model over CDSKontakte and installs OnDataChange. From then on that
 * callback and the model's reset both lead to UpdateActions, which derives the enabled states from
 * the table. The module is not owned and may be null, so handlers test kontakte_ first.
 */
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
  const TAdrGridGroup g = AdrGridGroup(this, "Kontakte zur Anschrift", false);
  ToolBar = g.ToolBar;
  Grid = g.Grid;
  A_New = AdrAction(this, "A_New", "Kontakt neu", "neuen Kontakt hinzufügen", "contact-new");
  A_Edit = AdrAction(this, "A_Edit", "Kontakt bearbeiten", "Kontakt bearbeiten", "document-edit");
  A_Delete = AdrAction(this, "A_Delete", "Kontakt löschen", "Kontakt löschen", "list-remove");
  ToolBar->addAction(A_New);
  ToolBar->addAction(A_Edit);
  ToolBar->addSeparator();
  ToolBar->addAction(A_Delete);
  CheckGesperrte = new QCheckBox(QStr(_("gesperrte Kontakte anzeigen")), g.Group);
  ToolBar->addSeparator();
  ToolBar->addWidget(CheckGesperrte);
  AdrContextMenu(Grid, {A_New, A_Edit, nullptr, A_Delete});

  // The handlers read kontakte_ at click time, so connections made once here serve whichever
  // module is attached later.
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
  UpdateActions();
}

TFrameKontakte::~TFrameKontakte() { Unhook(); }

// The model reads the module's table, so it goes first. The callback captures this frame and has
// to be cleared, or the module would call into a destroyed widget. The module must therefore still
// be alive when it is unhooked.
void TFrameKontakte::Unhook() {
  delete model_;
  model_ = nullptr;
  if (kontakte_) kontakte_->OnDataChange = nullptr;
  kontakte_ = nullptr;
}

void TFrameKontakte::SetKontakte(TDMKontakt* kontakte) {
  Unhook();
  kontakte_ = kontakte;
  // With null the frame stays empty and UpdateActions disables its three actions.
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
  // Widths follow the grid font: at 7 pixels per average character the name column gets 25 * 7 =
  // 175 pixels. The list runs in the order of the columns above.
  const int w = QFontMetrics(Grid->font()).averageCharWidth();
  SetGridLayout(Grid, {15 * w, 25 * w, 25 * w, 20 * w, 20 * w, 25 * w});
  LinkCursor(Grid, &kontakte_->CDSKontakte);
  // If this changes the box, toggled fires and hands the module the same value that was just read
  // from it.
  CheckGesperrte->setChecked(kontakte_->GesperrteKontakteAnzeigen());
  kontakte_->OnDataChange = [this] { UpdateActions(); };
  connect(model_, &QAbstractItemModel::modelReset, this, &TFrameKontakte::UpdateActions);
  UpdateActions();
}

void TFrameKontakte::UpdateActions() {
  // A null module makes this false, and the short-circuit below then keeps the later calls from
  // dereferencing it.
  const bool on = kontakte_ && kontakte_->CDSKontakte.Active() && !kontakte_->NurLesen();
  A_New->setEnabled(on);
  A_Edit->setEnabled(on && kontakte_->CDSKontakte.RecordCount() > 0);
  A_Delete->setEnabled(on && kontakte_->CDSKontakte.RecordCount() > 0 && !kontakte_->CDSKontakte.IsNull("ID"));
}

void TFrameKontakte::DeleteKontakt() {
  RunShowingErrors(this, [this] {
    // Repeated here because this public method can be called without going through the action's
    // enabled state.
    if (!kontakte_ || kontakte_->CDSKontakte.RecordCount() == 0) return;
    if (kontakte_->IsBearbeiter()) {
      ShowAdrError(this, _("Kontakt wird in aktiven/archivierten Projekten/Vorgängen verwendet. Löschen nicht möglich."));
      return;
    }
    kontakte_->DeleteKontakt();
  });
}

}  // namespace kelmoria

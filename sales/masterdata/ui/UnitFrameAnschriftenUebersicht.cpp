#include "UnitFrameAnschriftenUebersicht.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

#include "Translation.h"
#include "UnitAdrUiHelpers.h"
#include "UnitAnschriftEdit.h"
#include "UnitDMAdr.h"
#include "UnitSalesImages.h"
#include "UnitStandardLook.h"

namespace kelmoria {

using memtable::TState;

namespace {
QVariant Mark(const memtable::TRowRef& r, const char* field, int picture) {
  const auto& list = SalesImages().ImageListRE_LI_Anschrift;
  if (r.AsString(field) != "J" || picture >= list.Count()) return {};
  return QIcon(QPixmap::fromImage(list.Image(picture)));
}
}  // namespace

TFrameAnschriftUebersicht::TFrameAnschriftUebersicht(QWidget* parent, TDMMain* dm) : QWidget(parent), dm_(dm) {
  setObjectName("FrameAnschriftUebersicht");
  const TAdrGridGroup g = AdrGridGroup(this, "Anschriften zur Adresse ", false);
  ToolBar = g.ToolBar;
  Grid = g.Grid;
  auto action = [&](const char* name, const char* caption, const char* hint, const char* icon) {
    QAction* a = AdrAction(this, name, caption, hint, icon);
    ToolBar->addAction(a);
    return a;
  };
  A_AddAdresse = action("A_AddAdresse", "neue Anschrift hinzufügen", "Neue Anschrift hinzufügen", "list-add");
  A_EditAnschrift = action("A_EditAnschrift", "Anschrift bearbeiten", "Anschrift bearbeiten", "document-edit");
  A_Dupl = action("A_Dupl", "Anschrift duplizieren", "Anschrift duplizieren", "edit-copy");
  ToolBar->addSeparator();
  A_AnschriftLoeschen = action("A_AnschriftLoeschen", "Anschrift löschen", "Anschrift löschen", "list-remove");
  ToolBar->addSeparator();
  A_ZuRE = action("A_ZuRE", "zur Rechnungsanschrift", "Adresse zur Rechnungsanschrift machen", "document-export");
  A_ZuLI = action("A_ZuLI", "zur Lieferanschrift", "Adresse zur Lieferanschrift machen.", "mail-send");

  connect(A_AddAdresse, &QAction::triggered, this, [this] { Run(&TDMAdr::AddAnschrift, true); });
  connect(A_EditAnschrift, &QAction::triggered, this, [this] { EditAnschrift(); });
  connect(A_Dupl, &QAction::triggered, this, [this] { Run(&TDMAdr::DuplicateAnschrift, true); });
  connect(A_AnschriftLoeschen, &QAction::triggered, this, [this] { Run(&TDMAdr::DeleteAnschrift, false); });
  connect(A_ZuRE, &QAction::triggered, this, [this] { Run(&TDMAdr::SetRechnungsanschrift, false); });
  connect(A_ZuLI, &QAction::triggered, this, [this] { Run(&TDMAdr::SetLieferanschrift, false); });
  connect(Grid, &QTableView::doubleClicked, this, [this] { EditAnschrift(); });
  UpdateActions();
}

TFrameAnschriftUebersicht::~TFrameAnschriftUebersicht() {
  // The model listens to the module's rows: it goes before the module may.
  delete model_;
  adr_ = nullptr;
}

void TFrameAnschriftUebersicht::SetAdr(TDMAdr* adr) {
  adr_ = adr;
  delete model_;
  model_ = nullptr;
  if (!adr_) return UpdateActions();
  auto ortText = [adr](const memtable::TRowRef& r, const std::string& field) -> QString {
    if (field != "LAND_PLZ_ORT") return QStr(r.AsString(field));
    for (std::size_t i = 0; i < adr->Orte.RecordCount(); ++i)
      if (adr->Orte.RowAt(i).AsString("ID") == r.AsString(field)) return QStr(adr->Orte.RowAt(i).AsString("PLZ_ORT"));
    return {};
  };
  model_ = new TMemTableLinesModel(
      adr_->Anschriften,
      {{"", {}, [](const memtable::TRowRef& r) { return Mark(r, "RE_ANSCHRIFT", 0); }, {}},
       {"", {}, [](const memtable::TRowRef& r) { return Mark(r, "LI_ANSCHRIFT", 1); }, {}},
       {QStr(_("Anrede~Titel")), {"ANREDE", "TITEL"}, {}, {}},
       {QStr(_("Name~")), {"NAME1", "NAME2"}, {}, {}},
       {QStr(_("Anschrift~")), {"STRASSE", "LAND_PLZ_ORT"}, {}, ortText},
       {QStr(_("Telefon~Fax")), {"TELEFON1", "FAX"}, {}, {}},
       {QStr(_("E-Mail~")), {"E_MAIL1", "E_MAIL2"}, {}, {}}},
      this);
  Grid->setModel(model_);
  SetGridLayout(Grid, {26, 26, 110, 190, 190, 130}, 2);
  LinkCursor(Grid, &adr_->Anschriften, [this] { adr_->AnschriftScrolled(); });
  connect(model_, &QAbstractItemModel::modelReset, this, &TFrameAnschriftUebersicht::UpdateActions);
  UpdateActions();
}

void TFrameAnschriftUebersicht::UpdateActions() {
  const bool on = adr_ && adr_->Anschriften.Active() && !adr_->NurLesen();
  const bool row = on && adr_->Anschriften.RecordCount() > 0;
  A_AddAdresse->setEnabled(on);
  A_EditAnschrift->setEnabled(on);
  for (QAction* a : {A_Dupl, A_AnschriftLoeschen, A_ZuRE, A_ZuLI}) a->setEnabled(row);
}

void TFrameAnschriftUebersicht::Run(void (TDMAdr::*operation)(), bool dialog) {
  if (!adr_) return;
  // Called through std::invoke: with the sanitizers GCC checks the closure
  // of a member-pointer call as if it were the frame (the vptr check
  // aborts) and warns on the call.
  RunShowingErrors(this, [this, operation, dialog] {
    std::invoke(operation, *adr_);
    if (dialog && adr_->Anschriften.State() != TState::Browse)
      EditAnschriftDialog(this, dm_, adr_->Anschriften, adr_->Orte, [this] { adr_->OpenOrte(); });
    adr_->AnschriftScrolled();
  });
}

void TFrameAnschriftUebersicht::EditAnschrift() {
  if (!adr_ || adr_->NurLesen()) return;
  RunShowingErrors(this, [&] {
    auto& t = adr_->Anschriften;
    t.Post();
    if (t.RecordCount() == 0) {
      t.Append();
      t.SetValue("LI_ANSCHRIFT", std::string("N"));
      t.SetValue("RE_ANSCHRIFT", std::string("N"));
    } else {
      t.Edit();
    }
    EditAnschriftDialog(this, dm_, t, adr_->Orte, [this] { adr_->OpenOrte(); });
    adr_->AnschriftScrolled();
  });
}

}  // namespace kelmoria

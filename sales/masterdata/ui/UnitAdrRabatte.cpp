/*
 * Shows and edits an address's discounts in a grid, with a combo box below it for the article
 * group of the current row. The grid model and the binder both work directly on the module's
 * Rabatte table, and its change notices keep them in step. The percentage is typed in the grid,
 * while the group is stored through the binder and posted at once. SetAdr connects all this to a
 * module, and until then the actions stay disabled. Errors from the module end up in a message
 * instead of leaving the slot.
 */
#include "UnitAdrRabatte.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "Translation.h"
#include "UnitAdrUiHelpers.h"
#include "UnitDMAdr.h"
#include "UnitStandardLook.h"
#include "UnitSalesFormat.h"

namespace kelmoria {

using memtable::TState;

// The discount rows: the article group by its name, the discount editable in place.
class TRabattModel : public QAbstractTableModel {
 public:
  // Listens to the article groups as well, because column 0 shows their names and a renamed group
  // has to appear without a change to the discounts.
  TRabattModel(TDMAdr& adr, QWidget* owner) : QAbstractTableModel(owner), adr_(adr), owner_(owner) {
    adr_.Rabatte.AddListener(this, [this] { Reset(); });
    adr_.Warengruppen.AddListener(this, [this] { Reset(); });
  }
  // Takes both listeners back, since their callbacks hold this model. The module therefore has to
  // outlive the model.
  ~TRabattModel() override {
    adr_.Rabatte.RemoveListener(this);
    adr_.Warengruppen.RemoveListener(this);
  }
  // The list is flat, so a valid parent has no rows; a closed table counts as empty.
  int rowCount(const QModelIndex& p = {}) const override {
    return p.isValid() || !adr_.Rabatte.Active() ? 0 : static_cast<int>(adr_.Rabatte.RecordCount());
  }
  int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 2; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto r = adr_.Rabatte.RowAt(static_cast<std::size_t>(index.row()));
    if (index.column() == 0 && role == Qt::DisplayRole) {
      const std::string id = r.AsString("WARENGRUPPE_ID");
      // Looks the name up by ID; a group that is not in the table shows its ID instead.
      for (std::size_t i = 0; i < adr_.Warengruppen.RecordCount(); ++i)
        if (adr_.Warengruppen.RowAt(i).AsString("ID") == id) return QStr(adr_.Warengruppen.RowAt(i).AsString("NAME"));
      return QStr(id);
    }
    if (index.column() == 1 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
      const db::TValue& v = r.Value("VK_RABATT");
      // A discount that is NULL shows as blank, which keeps it apart from a discount of 0.
      return db::IsNull(v) ? QString() : AmountText(memtable::ValueAsCurrency(v));
    }
    if (index.column() == 1 && role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }
  // Writes the typed percentage through the table: move, edit, set, post. It refuses other columns
  // and read-only addresses even if a view asks.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || index.column() != 1 || role != Qt::EditRole || adr_.NurLesen()) return false;
    bool ok = true;
    RunShowingErrors(owner_, [&] {
      auto& t = adr_.Rabatte;
      // Edit and SetValue act on the table's current row, so the cursor has to stand on the edited
      // one first.
      t.MoveTo(static_cast<std::size_t>(index.row()));
      t.Edit();
      try {
        t.SetValue("VK_RABATT", value.toString().trimmed().toStdString());
      } catch (...) {
        // A value the table rejects must not leave the row in edit state, so the edit is cancelled
        // and the error passed on to RunShowingErrors for display.
        ok = false;
        t.Cancel();
        throw;
      }
      t.Post();
    });
    return ok;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == 1 && !adr_.NurLesen()) f |= Qt::ItemIsEditable;
    return f;
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 0 ? QStr(_("Warengruppe")) : QStr(_("VK-Rabatt (%)"));
  }

 private:
  // The listeners are not told which row changed, so the whole model is reset. The frame relies on
  // the resulting modelReset signal for its actions, the grid cursor and the column widths.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  TDMAdr& adr_;
  QWidget* owner_;
};

// Builds the controls and connects the actions without a module; each handler therefore checks
// adr_ before using it.
TFrameAdrRabatte::TFrameAdrRabatte(QWidget* parent) : QWidget(parent) {
  setObjectName("FrameAdrRabatte");
  binder_ = new TMemTableBinder(this);
  const TAdrGridGroup g = AdrGridGroup(this, "Rabatte", true);
  QGroupBox* group = g.Group;
  ToolBar = g.ToolBar;
  Grid = g.Grid;
  auto* info = new QLabel(QStr(_("Eingabe von VK-Rabatten für die aktuelle Adresse.")) + "\n" +
                              QStr(_("VK Rabatte können hier pro Warengruppe oder global voreingestellt werden. Wird "
                                     "keine Warengruppe ausgewählt, so ist dies der Standardrabatt über alle "
                                     "Warengruppen.")) +
                              "\n" +
                              QStr(_("Wird eine Warengruppe ausgewählt, so gilt der Rabatt für diese und alle "
                                     "untergeordneten Warengruppen.")),
                          group);
  info->setWordWrap(true);
  g.Layout->insertWidget(0, info);
  A_Add = AdrAction(this, "A_Add", "Rabatt hinzufügen", "Rabatt hinzufügen", "list-add");
  A_Delete = AdrAction(this, "A_Delete", "Rabatt entfernen", "Rabatt entfernen", "list-remove");
  A_Warengruppe = AdrAction(this, "A_Warengruppe", "Warengruppen öffnen ...", "Warengruppen öffnen ...", "folder-open");
  ToolBar->addAction(A_Add);
  ToolBar->addAction(A_Delete);
  ToolBar->addSeparator();
  ToolBar->addAction(A_Warengruppe);
  // The null entry becomes a separator in the menu.
  AdrContextMenu(Grid, {A_Add, A_Delete, nullptr, A_Warengruppe});
  auto* row = new QGridLayout;
  ComboWarengruppe = new QComboBox(group);
  ComboWarengruppe->setObjectName("wwDBLookupCombo1");
  row->addWidget(AdrLabel(group, "Warengruppe:"), 0, 0);
  row->addWidget(ComboWarengruppe, 0, 1);
  row->setColumnStretch(1, 1);
  g.Layout->addLayout(row);
  // The box is not editable, so the binder stores the entry's data, the group ID, and not the name
  // shown.
  binder_->Bind(ComboWarengruppe, "WARENGRUPPE_ID", QStr(_("Warengruppe")));
  // The row is posted at once, so the one-discount-per-group check runs.
  binder_->OnStored = [this](const std::string&) {
    RunShowingErrors(this, [this] {
      if (adr_) adr_->Rabatte.Post();
    });
  };

  connect(A_Add, &QAction::triggered, this, [this] {
    RunShowingErrors(this, [this] {
      if (adr_) adr_->AddRabatt();
    });
  });
  connect(A_Delete, &QAction::triggered, this, [this] {
    RunShowingErrors(this, [this] {
      if (adr_) adr_->DeleteRabatt();
    });
  });
  // The groups may have changed in the dialog, so the combo list is filled again afterwards; an
  // error in the dialog skips that.
  connect(A_Warengruppe, &QAction::triggered, this, [this] {
    RunShowingErrors(this, [this] {
      if (adr_) adr_->EditWarengruppen();
      FillWarengruppen();
    });
  });
  UpdateActions();
}

// Both are deleted here and not left to QWidget's clean-up of children, so their table listeners
// are gone while the frame's own members still exist.
TFrameAdrRabatte::~TFrameAdrRabatte() {
  delete model_;
  delete binder_;
}

// Connects the frame to another module, or to none with null. The old model goes first, and as it
// unregisters from the old module, that one has to be still alive.
void TFrameAdrRabatte::SetAdr(TDMAdr* adr) {
  adr_ = adr;
  delete model_;
  model_ = nullptr;
  if (!adr_) return;
  model_ = new TRabattModel(*adr_, this);
  // The model has to be set before the next two calls, because both connect to the model the grid
  // has at that moment.
  Grid->setModel(model_);
  SetGridLayout(Grid, {300});
  LinkCursor(Grid, &adr_->Rabatte);
  connect(model_, &QAbstractItemModel::modelReset, this, &TFrameAdrRabatte::UpdateActions);
  binder_->ReadOnly = [this] { return adr_ && adr_->NurLesen(); };
  // The list is filled before the table is bound; otherwise the binder would look for the row's
  // group ID in an empty box.
  FillWarengruppen();
  binder_->SetTable(&adr_->Rabatte);
  UpdateActions();
}

void TFrameAdrRabatte::FillWarengruppen() {
  // The first entry has neither text nor ID and stands for the discount over all groups.
  std::vector<std::string> entries = {"\t"};
  if (adr_)
    for (std::size_t i = 0; i < adr_->Warengruppen.RecordCount(); ++i)
      entries.push_back(adr_->Warengruppen.RowAt(i).AsString("NAME") + "\t" + adr_->Warengruppen.RowAt(i).AsString("ID"));
  FillComboEntries(ComboWarengruppe, entries);
  // Refilling drops the box's choice, so the binder sets it again from the current row.
  binder_->Load();
}

// Runs after each model reset. Deleting and choosing a group also need a row, adding and opening
// the groups do not.
void TFrameAdrRabatte::UpdateActions() {
  const bool on = adr_ && adr_->Rabatte.Active() && !adr_->NurLesen();
  A_Add->setEnabled(on);
  A_Delete->setEnabled(on && adr_->Rabatte.RecordCount() > 0);
  A_Warengruppe->setEnabled(on);
  ComboWarengruppe->setEnabled(on && adr_->Rabatte.RecordCount() > 0);
}

}  // namespace kelmoria

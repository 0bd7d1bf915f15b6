/*
 * Shows a profile as a two-level tree, manufacturers above their items, and lets the user delete,
 * save and load those items. Init builds the rows from the bound TProfiles; each row carries a raw
 * TProfileItem pointer, which the delegate reads for painting and the delete code reads to find
 * its target. The pointers are borrowed, so rows and profile must change together: loading and
 * deleting all clear the tree first and rebuild it through Init, while a single deletion adjusts
 * the rows in place. Edits reach the profile at once, and ShowProfilesDialog makes them revocable
 * by copying the items beforehand.
 */
#include "FrmXProfiles.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "ArtivonXProfiles.h"
#include "IconTheme.h"
#include "QtText.h"
#include "WaitCursor.h"
#include "UnitConfig.h"

namespace kelmoria::configurator::artivonx {

namespace {

// The data role on column 0 under which a row keeps its item pointer; SetItem writes it, ItemOf
// and the delegate read it, so the three must agree on role and type.
constexpr int kItemRole = Qt::UserRole + 1;
constexpr int kPictureWidth = 50;

// Rows sort by their first column's text, case ignored.
class TProfileRow final : public QTreeWidgetItem {
 public:
  TProfileRow(TProfileItem* aItem, const QString& a0, const QString& a1) {
    setText(0, a0);
    setText(1, a1);
    SetItem(aItem);
  }
  // The pointer travels as an integer in a QVariant. The row does not own the item, and a row
  // whose item is about to be deleted needs another one first if it is to stay.
  void SetItem(TProfileItem* aItem) { setData(0, kItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(aItem))); }
  // QTreeWidget calls this when sorting, so sortItems in Init orders manufacturers and, below each
  // of them, the captions by the same rule.
  bool operator<(const QTreeWidgetItem& other) const override {
    return text(0).compare(other.text(0), Qt::CaseInsensitive) < 0;
  }
};

// Manufacturer rows in one grey, item rows in alternating tints; the value
// picture in the right-most 50 pixels of the value column.
class TProfileDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool child = index.parent().isValid();
    // The focused row gets no tint here, so the base class alone decides how it looks.
    if (!(option.state & QStyle::State_HasFocus)) {
      QColor fill(213, 213, 218);
      if (child) fill = index.row() % 2 ? QColor(240, 240, 224) : QColor(229, 229, 234);
      painter->fillRect(option.rect, fill);
    }
    QStyledItemDelegate::paint(painter, option, index);
    if (!child || index.column() != 1) return;
    // The item pointer sits on column 0, while this paints column 1, hence the step to the
    // sibling.
    const auto* item = reinterpret_cast<const TProfileItem*>(index.siblingAtColumn(0).data(kItemRole).value<quintptr>());
    QRect area = option.rect;
    // QRect::right() is the last pixel inside, hence the + 1: a cell from 300 to 499 gives 499 -
    // 50 + 1 = 450, exactly 50 pixels. In a cell narrower than that, max keeps the picture inside
    // the cell.
    area.setLeft(std::max(area.left(), area.right() - kPictureWidth + 1));
    if (item && !item->PropertyValueBitmap().isNull())
      painter->drawImage(area, item->PropertyValueBitmap());
    else
      painter->fillRect(area, option.palette.color(QPalette::Base));
  }
};

}  // namespace

TForm_XProfiles::TForm_XProfiles(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_XProfiles");
  setWindowTitle(T("Benutzerdefinierte Einstellungen"));
  resize(530, 493);

  auto action = [this](const char* name, std::initializer_list<const char*> icons, const char* hint) {
    auto* a = new QAction(ThemeIcon(icons), T(hint), this);
    a->setObjectName(name);
    a->setToolTip(T(hint));
    a->setStatusTip(T(hint));
    return a;
  };
  Action_Save = action("Action_Save", {"document-save-as", "document-save"},
                       "Benutzerdefinierte Einstellungen als Datei speichern");
  Action_Open = action("Action_Open", {"document-open"}, "Benutzerdefinierte Einstellungen von Datei laden");
  Action_DeleteAll = action("Action_DeleteAll", {"edit-clear-all", "edit-clear"},
                            "alle benutzerdefinierten Einstellungen löschen");
  Action_Delete = action("Action_Delete", {"edit-delete", "list-remove"},
                         "selektierte benutzerdefinierte Einstellung löschen");
  Action_Delete->setEnabled(false);

  auto* tools = new QToolBar(this);
  tools->addAction(Action_Save);
  tools->addAction(Action_Open);
  tools->addSeparator();
  tools->addAction(Action_DeleteAll);
  tools->addAction(Action_Delete);

  Tree = new QTreeWidget(this);
  Tree->setObjectName("Tree");
  Tree->setColumnCount(2);
  Tree->setHeaderHidden(true);
  Tree->setColumnWidth(0, 300);
  Tree->setColumnWidth(1, 200);
  Tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  Tree->setAllColumnsShowFocus(true);
  Tree->setItemDelegate(new TProfileDelegate(Tree));

  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(T("OK"), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  buttons->addButton(T("Abbrechen"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 6);
  layout->addWidget(tools);
  layout->addWidget(Tree, 1);
  layout->addWidget(StatusBar);
  layout->addWidget(buttons);

  // The default answers open real file dialogs and message boxes; a caller may replace them after
  // construction, since Save and Open go through these members.
  AskSaveFile = [this] { return AskFile(true); };
  AskOpenFile = [this] { return AskFile(false); };
  ShowError = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };

  connect(Action_Save, &QAction::triggered, this, [this] { Save(); });
  connect(Action_Open, &QAction::triggered, this, [this] { Open(); });
  connect(Action_DeleteAll, &QAction::triggered, this, [this] { DeleteAll(); });
  connect(Action_Delete, &QAction::triggered, this, [this] { DeleteSelected(); });
  connect(Tree, &QTreeWidget::itemSelectionChanged, this,
          [this] { Action_Delete->setEnabled(!Tree->selectedItems().isEmpty()); });
}

// Gives null for a null row, so callers can pass a row without testing it first.
TProfileItem* TForm_XProfiles::ItemOf(const QTreeWidgetItem* aRow) {
  return aRow ? reinterpret_cast<TProfileItem*>(aRow->data(0, kItemRole).value<quintptr>()) : nullptr;
}

void TForm_XProfiles::Init(TProfiles* aProfiles) {
  fProfiles = aProfiles;
  Tree->clear();
  if (fProfiles)
    for (TProfileItem* rep : fProfiles->ManufacturerList()) {
      // A manufacturer row has no item of its own: it borrows one of the manufacturer's items,
      // which later tells the profile which manufacturer is meant.
      auto* top = new TProfileRow(rep, Q(rep->ManufacturerLong()), {});
      Tree->addTopLevelItem(top);
      for (TProfileItem* item : fProfiles->ManufacturerItemsList(rep))
        top->addChild(new TProfileRow(item, Q(item->PropertyCaption()), Q(item->PropertyValueCaption())));
      top->setExpanded(true);
    }
  Tree->sortItems(0, Qt::AscendingOrder);
  // Set by hand because the rebuild should not depend on a selection signal arriving; after it
  // nothing is selected and the action goes off.
  Action_Delete->setEnabled(!Tree->selectedItems().isEmpty());
}

QString TForm_XProfiles::AskFile(bool save) {
  QFileDialog d(this, save ? T("Benutzerdefinierte Einstellungen als Datei speichern")
                           : T("Benutzerdefinierte Einstellungen von Datei laden"));
  d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  d.setDefaultSuffix(QStringLiteral("qvom"));
  d.setNameFilter(T("Kelmoria Artikelvoreinstellungen") + QStringLiteral(" (*.qvom)"));
  if (qvoConfig) d.setDirectory(Q(qvoConfig->PlanungenPfad()));
  // Cancelling and an empty choice both come back as an empty string, which Save and Open treat as
  // nothing to do.
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
  return d.selectedFiles().front();
}

void TForm_XProfiles::Save() {
  if (!fProfiles) return;
  const QString file = AskSaveFile();
  if (file.isEmpty()) return;
  try {
    // The cursor object lives inside the try block, so it is destroyed before the handler runs and
    // the error box appears with the normal cursor.
    TWaitCursor wait;
    fProfiles->SaveToFile(file.toStdString());
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
  }
}

void TForm_XProfiles::Open() {
  if (!fProfiles) return;
  const QString file = AskOpenFile();
  if (file.isEmpty()) return;
  try {
    TWaitCursor wait;
    // The rows go first because they point at items that DeleteAll is about to remove.
    Tree->clear();
    fProfiles->DeleteAll();
    fProfiles->LoadFromFile(file.toStdString());
  } catch (const std::exception& e) {
    // the profile stays empty: it was cleared before loading
    ShowError(Q(e.what()));
  }
  // Runs after success and after failure alike, so the tree matches whatever the profile holds
  // now.
  Init(fProfiles);
}

void TForm_XProfiles::DeleteAll() {
  if (!fProfiles) return;
  Tree->clear();
  fProfiles->DeleteAll();
  Init(fProfiles);
}

void TForm_XProfiles::DeleteSelected() {
  QTreeWidgetItem* row = Tree->currentItem();
  // The current row can be unselected in Qt, so both states are checked before anything is
  // deleted.
  if (!fProfiles || !row || !row->isSelected()) return;
  TProfileItem* item = ItemOf(row);
  QTreeWidgetItem* parent = row->parent();
  // A row without a parent stands for a manufacturer, and deleting it removes the whole group;
  // deleting the row also deletes its child rows.
  if (!parent) {
    fProfiles->DeleteManufacturerItems(item);
    delete row;
  } else if (fProfiles->ManufacturerItemsCount(item) == 1) {
    // This was the manufacturer's last item, so its heading goes too. Deleting the parent row
    // takes the child row with it, and row must not be deleted again.
    fProfiles->DeleteManufacturerItems(ItemOf(parent));
    delete parent;
  } else {
    // the manufacturer row keeps showing its manufacturer through another item
    if (ItemOf(parent) == item)
      for (TProfileItem* other : fProfiles->ManufacturerItemsList(item))
        if (other != item) {
          static_cast<TProfileRow*>(parent)->SetItem(other);
          break;
        }
    // The parent was moved to another item above; without that it would still point at the one
    // deleted here. With items A and B and a heading on A, deleting A first sets the heading to B.
    fProfiles->DeleteItem(item);
    delete row;
  }
  // Qt moves the current row to a neighbour after a removal. Clearing it keeps a second click on
  // delete from hitting a row the user never chose.
  Tree->setCurrentItem(nullptr);
  Tree->clearSelection();
  Action_Delete->setEnabled(false);
}

bool ShowProfilesDialog(TProfiles& aProfiles, QWidget* aOwner, const std::function<int(TForm_XProfiles&)>& aRun) {
  // Taken before the dialog can change anything; the copies are dropped on OK and moved back on
  // any other result, closing the window included.
  auto copies = aProfiles.CopyItems();
  TForm_XProfiles dialog(aOwner);
  dialog.Init(&aProfiles);
  const int result = aRun ? aRun(dialog) : dialog.exec();
  if (result == QDialog::Accepted) return true;
  aProfiles.SetItems(std::move(copies));
  return false;
}

}  // namespace kelmoria::configurator::artivonx

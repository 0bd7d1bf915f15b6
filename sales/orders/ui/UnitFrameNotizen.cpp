/*
 * Shows the notes of one level in a grid and has each written in a rich-text editor. Init sets
 * level and transaction and has to come first, as Refresh does nothing without a transaction. On
 * the frame's own transaction a post or delete is committed at once; on one passed in, committing
 * is left to its owner. Inserting and double-clicking both lead to EditNotiz, which opens the
 * editor and posts the result. TFormNotizen and ShowNotizen wrap the frame in a window.
 */
#include "UnitFrameNotizen.h"

#include <QAction>
#include <QBuffer>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

#include "SalesOrdersSlots.h"
#include "SalesOrdersUiSlots.h"
#include "DBGrid.h"
#include "DataSetModel.h"
#include "Translation.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitNotizen.h"
#include "UnitRichEdit.h"
#include "UnitStandardLook.h"
#include "UnitVorgangDialogs.h"
#include "UnitVorgangTypes.h"
#include "QtText.h"

namespace kelmoria {

namespace {

// The note's rich text as its plain lines, word-wrapped in the cell.
class TNotizDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The lines "a" and "b" become one string with a line separator between them, which breaks the
  // line inside the cell.
  QString displayText(const QVariant& value, const QLocale&) const override {
    QString out;
    for (const auto& l : RichTextLines(value.toString().toStdString())) {
      if (!out.isEmpty()) out += QChar::LineSeparator;
      out += QString::fromStdString(l);
    }
    return out;
  }
  QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

}  // namespace

TFrameNotizen::TFrameNotizen(TDMMain& dm, QWidget* parent)
    : QWidget(parent), IBTransaction1(&dm.IBDatabase1, masterdata::ReadCommittedNowait()), dm_(dm) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QToolBar(this);
  A_Ausgabe = new QAction(QIcon::fromTheme("document-print"), T("Drucken"), this);
  A_Ausgabe->setObjectName(QStringLiteral("A_Ausgabe"));
  bar->addAction(A_Ausgabe);
  Navigator = new db::TDBNavigator(this);
  Navigator->SetButtons({db::TNavigateButton::Insert, db::TNavigateButton::Delete, db::TNavigateButton::Edit,
                         db::TNavigateButton::Post, db::TNavigateButton::Cancel, db::TNavigateButton::Refresh});
  bar->addWidget(Navigator);
  l->addWidget(bar);
  IBDataSet1 = new db::TDataSetModel(this);
  IBDataSet1->SetInsertSQL(TNotizenSQL::Insert);
  IBDataSet1->SetModifySQL(TNotizenSQL::Modify);
  IBDataSet1->SetDeleteSQL(TNotizenSQL::Delete);
  IBDataSet1->SetColumns({db::TColumnDef("NOTIZ", T("Notiz"), db::TColumnKind::Text, true, 0, 2, false, 100,
                                         T("Notiz"))});
  // A new note gets its ID and the level it was entered on; an empty project or document ID leaves
  // that field unset.
  IBDataSet1->OnNewRecord = [this] {
    IBDataSet1->SetFieldValue("ID", dm_.GetNewID());
    if (!projID_.empty()) IBDataSet1->SetFieldValue("PROJ_ID", projID_.str());
    if (!vorgangID_.empty()) IBDataSet1->SetFieldValue("VORGANG_ID", vorgangID_.str());
  };
  // a note of the frame's own transaction is stored the moment it is posted
  IBDataSet1->AfterPost = [this] { CommitOwn(true); };
  IBDataSet1->AfterDelete = [this] { CommitOwn(true); };
  wwDBGrid1 = new db::TDBGrid(this);
  wwDBGrid1->SetDataSet(IBDataSet1);
  wwDBGrid1->setItemDelegateForColumn(0, new TNotizDelegate(wwDBGrid1));
  wwDBGrid1->setWordWrap(true);
  wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
  wwDBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  wwDBGrid1->OnError = [this](const std::exception& e) { ShowException(e, this); };
  l->addWidget(wwDBGrid1);
  Navigator->SetDataSet(IBDataSet1);
  Navigator->OnError = [this](const std::exception& e) { ShowException(e, this); };
  OnEditText = [this](const std::string& text) { return RichTextBearbeiten(this, text, T("Notiz")); };
  connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { EditNotiz(); });
  // a note is written through the rich-text editor: insert and edit open it
  connect(IBDataSet1, &db::TDataSetModel::StateChanged, this, [this](db::TDataSetState s) {
    // Queued so that the editor opens only after the insert has run to its end; the state is
    // checked again because the insert may be cancelled by then.
    if (s == db::TDataSetState::Insert && !editing_)
      QMetaObject::invokeMethod(
          this, [this] { if (IBDataSet1->State() == db::TDataSetState::Insert) EditNotiz(); }, Qt::QueuedConnection);
  });
  connect(A_Ausgabe, &QAction::triggered, this, [this] {
    if (!SalesOrdersUiSlots().NotizenDruck) return;
    ApplyStandardLook(this);
    try {
      SalesOrdersUiSlots().NotizenDruck(this, *IBDataSet1);
    } catch (const std::exception& e) {
      ShowException(e, this);
    }
  });
  // Looked up once, so the slot has to be set before the frame is created for the action to be
  // enabled.
  A_Ausgabe->setEnabled(static_cast<bool>(SalesOrdersUiSlots().NotizenDruck));
  ApplyStandardLook(this);
}

TFrameNotizen::~TFrameNotizen() {
  // IBTransaction1 is a member and is destroyed before QWidget deletes its child IBDataSet1, so
  // the data set has to be closed here, ahead of the commit.
  IBDataSet1->Close();
  CommitOwn(false);
  if (IBTransaction1.Active()) IBTransaction1.Rollback();
}

// Does nothing on a transaction that was passed in. Retaining commits but keeps the transaction
// going, so the list can stay open; a plain commit ends it and belongs after Close.
void TFrameNotizen::CommitOwn(bool retaining) {
  if (!EigeneTransaktion() || !IBTransaction1.Active()) return;
  if (retaining)
    IBTransaction1.CommitRetaining();
  else
    IBTransaction1.Commit();
}

void TFrameNotizen::Init(const std::string& projID, const std::string& vorgangID, db::TTransaction* transaction) {
  if (IBDataSet1->Active()) {
    IBDataSet1->Close();
    // Has to run before transaction_ changes, as CommitOwn compares against it.
    CommitOwn(false);
  }
  projID_ = projID;
  vorgangID_ = vorgangID;
  transaction_ = transaction ? transaction : &IBTransaction1;
  IBDataSet1->SetTransaction(transaction_);
  Refresh();
}

void TFrameNotizen::Refresh() {
  if (!transaction_) return;
  IBDataSet1->blockSignals(true);
  IBDataSet1->Close();
  std::vector<std::pair<std::string, db::TValue>> params;
  IBDataSet1->SetSelectSQL(NotizenSelect(projID_, vorgangID_, params));
  // Parameters of the level shown before must not mix with the new ones.
  IBDataSet1->ClearSelectParams();
  for (auto& [n, v] : params) IBDataSet1->SetSelectParam(n, v);
  // The own transaction is not running on the first call or after a plain commit; one passed in is
  // not started here.
  if (EigeneTransaktion() && !IBTransaction1.Active()) IBTransaction1.Start();
  IBDataSet1->blockSignals(false);
  IBDataSet1->Open();
}

void TFrameNotizen::EndEdit(bool post) {
  const auto s = IBDataSet1->State();
  if (s != db::TDataSetState::Edit && s != db::TDataSetState::Insert) return;
  if (post)
    IBDataSet1->Post();
  else
    IBDataSet1->Cancel();
}

bool TFrameNotizen::EditNotiz() {
  if (!IBDataSet1->Active() || editing_) return false;
  if (IBDataSet1->State() == db::TDataSetState::Browse && IBDataSet1->CurrentRow() < 0) return false;
  editing_ = true;
  // Clears editing_ on every way out, including an exception from OnEditText, since a flag left
  // set would block further edits.
  struct TReset {
    bool& b;
    ~TReset() { b = false; }
  } reset{editing_};
  const auto text = OnEditText ? OnEditText(IBDataSet1->FieldText("NOTIZ")) : std::nullopt;
  if (!text) {
    // Leaving the editor without OK drops a note just inserted, so no empty one stays in the list.
    if (IBDataSet1->State() == db::TDataSetState::Insert) IBDataSet1->Cancel();
    return false;
  }
  try {
    IBDataSet1->SetFieldValue("NOTIZ", *text);
    IBDataSet1->Post();
  } catch (const std::exception& e) {
    // the note stays in edit, as the required-field message says
    ShowException(e, this);
    return false;
  }
  return true;
}

TFormNotizen::TFormNotizen(TDMMain& dm, QWidget* parent) : QDialog(parent) {
  setWindowTitle(T("Notizen"));
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::WindowMaximizeButtonHint);
  auto* l = new QVBoxLayout(this);
  Frame = new TFrameNotizen(dm, this);
  l->addWidget(Frame);
  resize(763, 236);
}

void TFormNotizen::Init(const std::string& projID, const std::string& vorgangID, db::TTransaction* transaction) {
  Frame->Init(projID, vorgangID, transaction);
}

void ShowNotizen(TDMMain& dm, const std::string& projID, const std::string& vorgangID, db::TTransaction* transaction) {
  // The window lives on the stack until exec returns; its frame then closes the list and commits
  // its own transaction if it used that. A transaction passed in must outlive the call.
  TFormNotizen f(dm, nullptr);
  f.Init(projID, vorgangID, transaction);
  f.exec();
}

}  // namespace kelmoria

#include "UnitFrameWarengruppen.h"

#include <QAction>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "TranslateWidgets.h"
#include "Translation.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitMessages.h"
#include "QtText.h"

namespace kelmoria {

namespace {
constexpr int kIdRole = Qt::UserRole + 1;
}  // namespace

TFrameWarengruppen::TFrameWarengruppen(TDMMain& DM, QWidget* Owner) : TAbstractSimpleDBFrame(DM, Owner) {
  setObjectName(QStringLiteral("FrameWarengruppen"));
  IBDataSet1->SetSelectSQL("select * from T_ART_WARENGRUPPE order by NAME");
  IBDataSet1->SetDeleteSQL("delete from T_ART_WARENGRUPPE where ID = :OLD_ID");
  IBDataSet1->SetInsertSQL(
      "insert into T_ART_WARENGRUPPE (ID, NAME, PARENT, READONLY)values(:ID, :NAME, :PARENT, :READONLY)");
  IBDataSet1->SetModifySQL(
      "update T_ART_WARENGRUPPE set ID = :ID, NAME = :NAME, PARENT = :PARENT, READONLY = :READONLY where ID = :OLD_ID");
  IBDataSet1->SetColumns({db::TColumnDef("NAME", T("Warengruppe"), db::TColumnKind::Text, true, 200),
                          db::TColumnDef("READONLY", QStringLiteral("READONLY"), db::TColumnKind::Text, true, 1)});

  auto action = [this](const char* name, const char* caption, const char* hint, const char* icon,
                       QStyle::StandardPixmap fallback) {
    auto* a = new QAction(T(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(T(hint));
    a->setIcon(QIcon::fromTheme(QString::fromLatin1(icon), style()->standardIcon(fallback)));
    return a;
  };
  A_Neu = action("A_Neu", "Warengruppe anhängen (untergeordnete Ebene)", "Warengruppe anhängen (untergeordnete Ebene)",
                 "list-add", QStyle::SP_FileDialogNewFolder);
  A_Neu1 = action("A_Neu1", "Warengruppe einfügen (gleiche Ebene)", "Warengruppe einfügen (gleiche Ebene)",
                  "list-add", QStyle::SP_FileDialogNewFolder);
  A_Bearbeiten = action("A_Bearbeiten", "Bearbeiten", "Warengruppe bearbeiten", "document-edit",
                        QStyle::SP_FileDialogDetailedView);
  A_Loeschen = action("A_Loeschen", "Löschen", "Warengruppe löschen", "list-remove", QStyle::SP_TrashIcon);
  auto guard = [this](void (TFrameWarengruppen::*f)()) {
    return [this, f] {
      try {
        (this->*f)();
      } catch (const std::exception& e) {
        ShowException(e, this);
      }
    };
  };
  connect(A_Neu, &QAction::triggered, this, guard(&TFrameWarengruppen::A_NeuExecute));
  connect(A_Neu1, &QAction::triggered, this, guard(&TFrameWarengruppen::A_Neu1Execute));
  connect(A_Bearbeiten, &QAction::triggered, this, guard(&TFrameWarengruppen::A_BearbeitenExecute));
  connect(A_Loeschen, &QAction::triggered, this, guard(&TFrameWarengruppen::A_LoeschenExecute));

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setIconSize(QSize(21, 21));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  ToolBar1->addAction(A_Neu);
  ToolBar1->addAction(A_Neu1);
  ToolBar1->addAction(A_Bearbeiten);
  ToolBar1->addSeparator();
  ToolBar1->addAction(A_Loeschen);
  v->addWidget(ToolBar1);
  JvDBTreeView1 = new QTreeWidget(this);
  JvDBTreeView1->setObjectName(QStringLiteral("JvDBTreeView1"));
  JvDBTreeView1->setHeaderHidden(true);
  JvDBTreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  JvDBTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
  v->addWidget(JvDBTreeView1, 1);
  connect(JvDBTreeView1, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addAction(A_Neu);
    menu.addAction(A_Neu1);
    menu.addAction(A_Bearbeiten);
    menu.addSeparator();
    menu.addAction(A_Loeschen);
    menu.exec(JvDBTreeView1->viewport()->mapToGlobal(at));
  });
  connect(JvDBTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (FRebuilding || !item || !IBDataSet1->Active()) return;
    try {
      IBDataSet1->SetCurrentRow(IBDataSet1->Locate("ID", item->data(0, kIdRole).toString().toStdString()));
    } catch (const std::exception& e) {
      ShowException(e, this);
    }
  });

  TimerAbfrage = new QTimer(this);
  TimerAbfrage->setSingleShot(true);
  TimerAbfrage->setInterval(800);
  connect(TimerAbfrage, &QTimer::timeout, this, [this] {
    try {
      TimerAbfrageTimer();
    } catch (const std::exception& e) {
      ShowException(e, this);
    }
  });
  connect(IBDataSet1, &db::TDataSetModel::StateChanged, this, [this](db::TDataSetState s) {
    if (s == db::TDataSetState::Browse) RebuildTree();
  });
  A_Bearbeiten->setEnabled(false);
  A_Loeschen->setEnabled(false);

  AskName = [this](QString& name) {
    QInputDialog box(this);
    box.setWindowTitle(T("Warengruppen"));
    box.setLabelText(QString::fromStdString(Msg(TMsg::NeueWarengruppe)));
    box.setTextValue(name);
    box.setOkButtonText(T("OK"));
    box.setCancelButtonText(T("Abbrechen"));
    if (box.exec() != QDialog::Accepted) return false;
    name = box.textValue();
    return true;
  };
}

void TFrameWarengruppen::Open() { TimerAbfrage->start(); }

void TFrameWarengruppen::TimerAbfrageTimer() {
  TimerAbfrage->stop();
  TWaitCursorGuard wait;
  if (!Transaction().Active()) Transaction().Start();
  IBDataSet1->Open();
  RebuildTree();
}

void TFrameWarengruppen::RebuildTree() {
  if (!IBDataSet1->Active()) return;
  FRebuilding = true;
  JvDBTreeView1->clear();
  std::map<std::string, QTreeWidgetItem*> items;
  std::vector<std::pair<std::string, std::string>> parentOf;  // id, parent in name order
  for (int r = 0; r < IBDataSet1->RecordCount(); ++r) {
    const auto text = [&](const char* f) {
      const db::TValue v = IBDataSet1->Value(r, f);
      return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
    };
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(text("NAME"))});
    item->setData(0, kIdRole, QString::fromStdString(text("ID")));
    items[text("ID")] = item;
    parentOf.emplace_back(text("ID"), text("PARENT"));
  }
  for (const auto& [id, parent] : parentOf) {
    auto p = items.find(parent);
    // a group whose parent is missing (or itself) shows at the top
    if (!parent.empty() && p != items.end() && parent != id)
      p->second->addChild(items[id]);
    else
      JvDBTreeView1->addTopLevelItem(items[id]);
  }
  JvDBTreeView1->expandAll();
  const auto cur = items.find(IBDataSet1->FieldText("ID"));
  if (cur != items.end()) JvDBTreeView1->setCurrentItem(cur->second);
  FRebuilding = false;
}

void TFrameWarengruppen::SelectGroup(const TUID& ID) {
  const int row = IBDataSet1->Locate("ID", ID.str());
  if (row < 0) return;
  IBDataSet1->SetCurrentRow(row);
  RebuildTree();
}

void TFrameWarengruppen::IBDataSet1NewRecord() {
  TAbstractSimpleDBFrame::IBDataSet1NewRecord();
  IBDataSet1->SetFieldValue("READONLY", std::string("N"));
}

void TFrameWarengruppen::DataSource1DataChange() {
  TAbstractSimpleDBFrame::DataSource1DataChange();
  const db::TValue id = IBDataSet1->FieldValue("ID");
  if (db::IsNull(id)) {
    A_Bearbeiten->setEnabled(false);
    A_Loeschen->setEnabled(false);
  } else {
    const bool has = !IBDataSet1->FieldText("ID").empty();
    A_Bearbeiten->setEnabled(has);
    A_Loeschen->setEnabled(has);
    A_Neu->setEnabled(has);
  }
}

void TFrameWarengruppen::InsertGroup(const std::string& Parent) {
  QString name;
  if (!AskName(name)) return;
  IBDataSet1->Insert();
  IBDataSet1->SetFieldValue("NAME", name.toStdString());
  IBDataSet1->SetFieldValue("PARENT", Parent.empty() ? db::TValue{} : db::TValue(Parent));
  IBDataSet1->Post();  // an empty name is refused; the row stays in insert
}

void TFrameWarengruppen::A_NeuExecute() { InsertGroup(IBDataSet1->FieldText("ID")); }

void TFrameWarengruppen::A_Neu1Execute() { InsertGroup(IBDataSet1->FieldText("PARENT")); }

void TFrameWarengruppen::A_BearbeitenExecute() {
  if (QString::fromStdString(GetCurrentKey().str()).trimmed() == QLatin1String("-1")) {
    MessageDlg(T("Die Standardwarengruppe kann nicht geändert werden."), TMsgDlgType::mtInformation, mbOK, this);
    return;
  }
  QString name = QString::fromStdString(IBDataSet1->FieldText("NAME"));
  if (!AskName(name)) return;
  IBDataSet1->Edit();
  IBDataSet1->SetFieldValue("NAME", name.toStdString());
  IBDataSet1->Post();
}

void TFrameWarengruppen::A_LoeschenExecute() {
  if (IBDataSet1->CurrentRow() < 0) return;
  QString text = T("Möchten Sie die Warengruppe %s wirklich löschen? Achtung! Es werden auch alle untergeordneten "
                   "Warengruppen gelöscht!");
  text.replace(QStringLiteral("%s"), QString::fromStdString(IBDataSet1->FieldText("NAME")));
  if (MessageDlg(text, TMsgDlgType::mtWarning, mbYes | mbNo, this) != mrYes) return;
  // the groups below go too, as the question says: deepest first
  std::vector<std::string> order;
  std::vector<std::string> todo{IBDataSet1->FieldText("ID")};
  while (!todo.empty()) {
    const std::string id = todo.back();
    todo.pop_back();
    if (std::find(order.begin(), order.end(), id) != order.end()) continue;  // a damaged tree with a loop
    order.push_back(id);
    for (int r = 0; r < IBDataSet1->RecordCount(); ++r) {
      const db::TValue p = IBDataSet1->Value(r, "PARENT");
      const db::TValue child = IBDataSet1->Value(r, "ID");
      if (std::holds_alternative<std::string>(p) && std::get<std::string>(p) == id &&
          std::get<std::string>(child) != id)
        todo.push_back(std::get<std::string>(child));
    }
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const int row = IBDataSet1->Locate("ID", *it);
    if (row < 0) continue;
    IBDataSet1->SetCurrentRow(row);
    IBDataSet1->Delete();
  }
  RebuildTree();
}

}  // namespace kelmoria

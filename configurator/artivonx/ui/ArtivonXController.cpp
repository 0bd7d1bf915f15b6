/*
 * Keeps a tree, a node list, a path tool bar and a search panel in step with the one node that the
 * root has selected. Clicks in the tree, list or path bar and the root's OnGotoNode callback first
 * call Select on the root and then Show, which loads the level and refreshes the views. Items and
 * menu entries hold bare node pointers, so they have to go before the nodes they point to. A
 * worker thread asks the server for manufacturer dates and hands the parsed result back through
 * the event queue, because widgets may be touched on the GUI thread only.
 */
#include "ArtivonXController.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ArtivonXNodes.h"
#include "ArtivonXRootNode.h"
#include "ArtivonXToolBarMenu.h"
#include "FrmOCDSearch.h"
#include "Katalia_TLB.h"
#include "Translation.h"
#include "WaitCursor.h"
#include "convert_OCD.h"
#include "zqUtilsGraphics.h"

namespace kelmoria::configurator::artivonx {

namespace {

// Tree and list items keep their node pointer under this role. The two roles after it are taken as
// well: +2 for the state of a list item, +3 for the mark on a tree item.
constexpr int kNodeRole = Qt::UserRole + 1;

// an item without a text line shows its number rather than an empty row
QString Caption(const TCustomNode* aNode) {
  std::string caption = aNode->GetCaption();
  if (caption.empty()) caption = aNode->GetName();
  return QString::fromStdString(caption).replace('\n', ' ');
}

// The pointer goes in as void* made from TCustomNode*, and NodeOf must read it back by exactly
// that route. Storing a derived pointer directly could give a wrong address after the cast. The
// item does not own the node.
void SetNode(QTreeWidgetItem* aItem, TCustomNode* aNode) {
  aItem->setData(0, kNodeRole, QVariant::fromValue(static_cast<void*>(aNode)));
}

// Climbs to the nearest folder: a folder yields itself, an article the folder it lies in. The
// result is null when no folder is found on the way up.
TCustomNode* ShownLevel(TCustomNode* aNode) {
  TCustomNode* level = aNode;
  while (level && !level->IsFolder()) level = level->GetPrevLevel();
  return level;
}

// Walks the tree with a stack of its own instead of recursion. Children are pushed last to first
// so that they pop in display order: A with children B and C, followed by D, gives A, B, C, D.
std::vector<QTreeWidgetItem*> AllItems(QTreeWidget* aTree) {
  std::vector<QTreeWidgetItem*> items;
  std::vector<QTreeWidgetItem*> todo;
  for (int i = aTree->topLevelItemCount() - 1; i >= 0; --i) todo.push_back(aTree->topLevelItem(i));
  while (!todo.empty()) {
    QTreeWidgetItem* item = todo.back();
    todo.pop_back();
    items.push_back(item);
    for (int i = item->childCount() - 1; i >= 0; --i) todo.push_back(item->child(i));
  }
  return items;
}

// A missing list or an index out of range gives a null pixmap, which callers test with isNull
// before they set an icon.
QPixmap Picture(const TImageList* aList, int aIndex) {
  if (!aList || aIndex < 0 || aIndex >= aList->Count()) return {};
  return QPixmap::fromImage(aList->Image(aIndex));
}

}  // namespace

bool IsHiddenManufacturer(const TCustomNode* aNode) {
  auto* m = dynamic_cast<const TOCDManufNode*>(aNode);
  if (!m) return false;
  const std::string& id = m->GetManufacturerID();
  return id == "H0" || id == "H4" || id == "H6" || id == "H8" || id == "MATR";
}

// Takes the answer apart line by line and drops a line it cannot use without giving up the rest.
// "AB;2024-03-05T10:00;x" becomes AB with 5 March 2024; the time and the third field are ignored.
std::map<std::string, TDateTime> ParseManufacturerDates(const std::string& aAnswer) {
  std::map<std::string, TDateTime> dates;
  std::size_t start = 0;
  // The test is <= so that a last line without a line break is still read; after it start is size
  // + 1, which ends the loop. An empty answer makes one pass and yields nothing.
  while (start <= aAnswer.size()) {
    std::size_t end = aAnswer.find('\n', start);
    std::string line = aAnswer.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Moved on before the first continue below, otherwise a skipped line would be read again for
    // ever.
    start = end == std::string::npos ? aAnswer.size() + 1 : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t semi = line.find(';');
    if (semi == std::string::npos) continue;
    const std::string id = line.substr(0, semi);
    std::string date = line.substr(semi + 1);
    if (const std::size_t more = date.find(';'); more != std::string::npos) date.resize(more);
    // The length test keeps the fixed positions below inside the string: year at 0, month at 5,
    // day at 8, ten characters in all.
    if (date.empty() || date == "null" || date.size() < 10) continue;
    try {
      const int year = std::stoi(date.substr(0, 4));
      const int month = std::stoi(date.substr(5, 2));
      const int day = std::stoi(date.substr(8, 2));
      // When an ID occurs twice, the later usable line wins.
      dates[id] = TDateTime(year, month, day);
    } catch (const std::exception&) {
      // a date the server garbled marks nothing
    }
  }
  return dates;
}

// The widgets and image lists are borrowed. The widgets must outlive the controller, because its
// destructor still empties them.
TArtivonXController::TArtivonXController(QTreeWidget* aTreeView, QListWidget* aListView, TImageList* aImageListDefault,
                                         TImageList* aImageListCurrent, QToolBar* aToolBar, QWidget* aPanel,
                                         std::unique_ptr<TRootNode> aRoot)
    : FToolBar(aToolBar),
      FRootNode(aRoot ? std::move(aRoot) : std::make_unique<TRootNode>()),
      FTreeView(aTreeView),
      FListView(aListView),
      FPanel(aPanel),
      FImageListDefault(aImageListDefault),
      FImageListCurrent(aImageListCurrent) {
  // numbers with "." and dates as dd.mm.yyyy: the C++ side never reads the
  // user's locale, so nothing has to be switched here
  FRootNode->SetImageLists(FImageListDefault, FImageListCurrent);
  // The callbacks capture this, so the destructor has to clear them before the root goes.
  FRootNode->OnGotoNode = [this](TCustomNode* node, bool logic) { DoGotoNode(node, logic); };
  // the node list holds copies of the image list's pictures: a picture
  // loaded in the background replaces the default one in its item
  FRootNode->OnNodePicture = [this](TCustomNode* node) {
    if (!FListView || !FImageListCurrent) return;
    for (int i = 0; i < FListView->count(); ++i)
      if (NodeOf(FListView->item(i)) == node)
        if (QPixmap p = Picture(FImageListCurrent, node->ImageListID()); !p.isNull()) FListView->item(i)->setIcon(p);
  };
  if (FTreeView) {
    auto* top = new QTreeWidgetItem({Caption(FRootNode.get())});
    SetNode(top, FRootNode.get());
    FTreeView->addTopLevelItem(top);
  }
  // Select comes before Show here as in the click handlers, since Show asks the root for the
  // selected article.
  FRootNode->Select(FRootNode.get());
  if (FListView) {
    auto* item = new QListWidgetItem(Caption(FRootNode.get()), FListView);
    item->setData(kNodeRole, QVariant::fromValue(static_cast<void*>(FRootNode.get())));
  }
  Show(FRootNode.get(), true);
  // itemClicked comes from the user's mouse, not from setCurrentItem or setCurrentRow. Show can
  // therefore move the current row without starting another click.
  if (FTreeView) connect(FTreeView, &QTreeWidget::itemClicked, this, [this] { TreeClick(); });
  if (FListView) connect(FListView, &QListWidget::itemClicked, this, [this] { ListClick(); });
  if (FToolBar) {
    FToolBar->installEventFilter(this);
  }
  if (FTreeView) {
    FTreeView->setCurrentItem(FTreeView->topLevelItem(0));
    // Two calls fill two levels. In the first the top item has no children and is filled itself;
    // in the second its new children are the ones that receive items.
    TreeClick();
    TreeClick();
  }
}

// The order matters: the worker is joined first, then the forms, items and path buttons that refer
// to nodes are removed, and the root is freed last. The forms are children of the panel, so the
// panel must still exist here, or they would be deleted twice.
TArtivonXController::~TArtivonXController() {
  StopDatesQuery();
  qDeleteAll(fDialogList);
  fDialogList.clear();
  if (FTreeView) {
    // Disconnected before clearing, so that no signal reaches a controller that is being taken
    // down.
    FTreeView->disconnect(this);
    FTreeView->clear();
  }
  if (FListView) {
    FListView->disconnect(this);
    FListView->clear();
  }
  if (FToolBar) BuildNodePathToolBar(nullptr, FToolBar, {});
  FRootNode->OnGotoNode = {};
  FRootNode->OnNodePicture = {};
  FRootNode.reset();
}

// Gives null for a null item and also for an item that never had a node stored.
TCustomNode* TArtivonXController::NodeOf(const QTreeWidgetItem* aItem) {
  return aItem ? static_cast<TCustomNode*>(aItem->data(0, kNodeRole).value<void*>()) : nullptr;
}

TCustomNode* TArtivonXController::NodeOf(const QListWidgetItem* aItem) {
  return aItem ? static_cast<TCustomNode*>(aItem->data(kNodeRole).value<void*>()) : nullptr;
}

// Searches the items built so far one by one, so the cost grows with the filled part of the tree.
QTreeWidgetItem* TArtivonXController::TreeItemOf(const TCustomNode* aNode) const {
  if (!FTreeView) return nullptr;
  for (QTreeWidgetItem* item : AllItems(FTreeView))
    if (NodeOf(item) == aNode) return item;
  return nullptr;
}

bool TArtivonXController::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == FToolBar && aEvent->type() == QEvent::MouseButtonDblClick)
    QMessageBox::information(FToolBar->window(), QStringLiteral("ArtivonX"),
                             QString::fromStdString(FRootNode->GetSelectedCaptionPath()));
  // The double click is not swallowed; the tool bar still gets the event after the message is
  // closed.
  return QObject::eventFilter(aWatched, aEvent);
}

void TArtivonXController::Refresh() { Show(FRootNode->SelectedNode(), true); }

// Works on the current item rather than on a signal argument, so the constructor and DoGotoNode
// can call it without a click.
void TArtivonXController::TreeClick() {
  if (!FTreeView) return;
  TCustomNode* node = NodeOf(FTreeView->currentItem());
  if (!node) return;
  TWaitCursor wait;
  FRootNode->Select(node);
  Show(node, true);
}

void TArtivonXController::ListClick() {
  if (!FListView) return;
  // The node is fetched before Show, which may clear the list and delete the clicked item. The
  // ".." row carries the node of the level above, so clicking it goes up with no special case.
  TCustomNode* node = NodeOf(FListView->currentItem());
  if (!node) return;
  TWaitCursor wait;
  FRootNode->Select(node);
  Show(node, true);
}

// With Logic set, the branch below Sender is rebuilt; otherwise the node is just selected and
// shown.
void TArtivonXController::DoGotoNode(TCustomNode* Sender, bool Logic) {
  if (!Sender) return;
  TWaitCursor wait;
  if (Logic) {
    // the manufacturers were made anew: forms of the old search nodes go
    qDeleteAll(fDialogList);
    fDialogList.clear();
  }
  FRootNode->Select(Sender);
  // Makes Sender's tree item the current one where the tree has it; the code below relies on that
  // when it empties the current item.
  Show(Sender, true);
  if (Logic && FTreeView) {
    if (FListView) FListView->clear();
    // takeChildren hands the items over to the caller, so they are deleted here. This happens
    // before ReloadChildNode, so that no item is left pointing to a node the reload replaces.
    if (QTreeWidgetItem* item = FTreeView->currentItem()) qDeleteAll(item->takeChildren());
    Sender->ReloadChildNode();
    TreeClick();
  }
}

std::string TArtivonXController::GetSelectedNamePath() const { return FRootNode->GetSelectedNamePath(); }

void TArtivonXController::GotoNamePath(const std::string& aPath) {
  if (!aPath.empty()) FRootNode->GotoNamePath(aPath);
}

// Brings the views in line with aNode, working on the folder level that contains it. PathClick
// passes false for aPathBar because it has already trimmed the bar, and a rebuild would delete the
// button or entry whose signal is still running.
void TArtivonXController::Show(TCustomNode* aNode, bool aPathBar) {
  if (!aNode) return;
  TCustomNode* level = ShownLevel(aNode);
  if (!level) return;
  // a level reached sideways (path bar, stored path) may not be loaded yet
  level->LoadChildNodes();
  if (FTreeView) {
    QTreeWidgetItem* item = FTreeView->currentItem();
    // An article has no tree item of its own, so the item of its folder becomes current. Without a
    // current item, as during construction, the tree is left alone; a level that is not in the
    // tree yet gives a null item and skips the filling.
    if (item && NodeOf(item) != aNode) {
      item = TreeItemOf(level);
      FTreeView->setCurrentItem(item);
    }
    if (item) {
      // the tree is filled one level ahead of what is shown
      QTreeWidgetItem* parent = item->childCount() > 0 ? item : item->parent();
      // The items to be given children: the current item's children if it has some, otherwise the
      // item and its siblings, or the item alone when it is at the top.
      std::vector<QTreeWidgetItem*> run;
      if (item->childCount() > 0) {
        for (int i = 0; i < item->childCount(); ++i) run.push_back(item->child(i));
      } else if (parent) {
        for (int i = 0; i < parent->childCount(); ++i) run.push_back(parent->child(i));
      } else {
        run.push_back(item);
      }
      for (QTreeWidgetItem* sibling : run) {
        // An item that already has children is passed over, which keeps repeated clicks from
        // adding them twice.
        if (sibling->childCount() > 0) continue;
        TCustomNode* n = NodeOf(sibling);
        for (TCustomNode* c = n ? n->GetChildNode() : nullptr; c; c = c->GetNextNode()) {
          if (!c->IsFolder() || IsHiddenManufacturer(c)) continue;
          auto* child = new QTreeWidgetItem(sibling, {Caption(c)});
          SetNode(child, c);
        }
      }
      item->setExpanded(true);
    }
    FTreeView->viewport()->update();
  }
  if (FListView) {
    // Choosing an article that is already in the list leaves the list as it is; a folder always
    // has it filled again.
    bool listed = false;
    if (!aNode->IsFolder())
      for (int i = 0; i < FListView->count() && !listed; ++i) listed = NodeOf(FListView->item(i)) == aNode;
    if (!listed) {
      // Emptied before the SetImageList calls below, whose return values serve as indexes into the
      // list for this filling.
      if (FImageListCurrent) FImageListCurrent->Clear();
      FListView->setUpdatesEnabled(false);
      FListView->clear();
      auto add = [this](TCustomNode* n, const QString& text, int picture, int state) {
        auto* item = new QListWidgetItem(text, FListView);
        item->setData(kNodeRole, QVariant::fromValue(static_cast<void*>(n)));
        item->setData(Qt::UserRole + 2, state);
        item->setToolTip(QString::fromStdString(n->GetCaptionSubItem1() + " " + n->GetCaptionSubItem2() + " " +
                                                n->GetCaptionSubItem3())
                             .trimmed());
        if (QPixmap p = Picture(FImageListCurrent, picture); !p.isNull()) item->setIcon(p);
      };
      if (TCustomNode* up = level->GetPrevLevel())
        add(up, QStringLiteral(".."), level->SetImageList(FImageListDefault, FImageListCurrent), 0);
      for (TCustomNode* c = level->GetChildNode(); c; c = c->GetNextNode()) {
        if (IsHiddenManufacturer(c)) continue;
        add(c, Caption(c), c->SetImageList(FImageListDefault, FImageListCurrent), c->ImageListStateID());
      }
      FListView->setUpdatesEnabled(true);
    }
    // Without a selected article this is null and no row is made current, which is why the loop
    // tests it as well.
    TCustomNode* selected = FRootNode->SelectedArticle();
    for (int i = 0; i < FListView->count(); ++i)
      if (NodeOf(FListView->item(i)) == selected && selected) FListView->setCurrentRow(i);
  }
  if (aPathBar && FToolBar)
    BuildNodePathToolBar(aNode, FToolBar, [this](QObject* sender) { PathClick(sender); });
  if (dynamic_cast<TCustomSearchNode*>(level)) {
    ShowSearchForm(level);
  } else if (FPanel) {
    FPanel->hide();
  }
  // The flag is set at the first catalogue node shown, so later visits do not ask the server
  // again.
  if (dynamic_cast<TOCDCatalogNode*>(aNode) && !fDatesStarted) {
    fDatesStarted = true;
    StartDatesQuery();
  }
}

// Handles both kinds of sender. In a bar A, B, C, an entry chosen from A's menu removes C and then
// B, and A shows the new entry; a click on B removes just C and goes to the entry B already shows.
void TArtivonXController::PathClick(QObject* aSender) {
  if (!FToolBar) return;
  QList<QToolButton*> buttons = NodePathButtons(FToolBar);
  // TMenuDataItem has no Q_OBJECT macro, so it takes dynamic_cast where the button can use
  // qobject_cast.
  if (auto* entry = dynamic_cast<TMenuDataItem*>(aSender)) {
    QToolButton* owner = nullptr;
    for (QToolButton* b : buttons)
      if (b->menu() && b->menu()->actions().contains(entry)) owner = b;
    // An entry whose button is no longer on the bar is ignored.
    if (!owner) return;
    while (!buttons.isEmpty() && buttons.back() != owner) RemoveNodePathButton(FToolBar, buttons.takeLast());
    SetCurrentEntry(owner, entry);
    FRootNode->Select(entry->Data());
    Show(entry->Data(), false);
  } else if (auto* button = qobject_cast<QToolButton*>(aSender)) {
    const int at = static_cast<int>(buttons.indexOf(button));
    if (at < 0) return;
    while (buttons.size() > at + 1) RemoveNodePathButton(FToolBar, buttons.takeLast());
    if (TMenuDataItem* entry = CurrentEntry(button)) {
      FRootNode->Select(entry->Data());
      Show(entry->Data(), false);
    }
  }
}

// Forms are kept and matched by their cache manager, so returning to a manufacturer shows the same
// form again. The others are hidden, leaving one visible at a time.
void TArtivonXController::ShowSearchForm(TCustomNode* aSearchNode) {
  if (!FPanel) return;
  auto* search = dynamic_cast<TOCDSearchNode*>(aSearchNode);
  auto* manuf = search ? dynamic_cast<TOCDManufNode*>(search->GetManufNode()) : nullptr;
  if (!manuf) return;
  TFormOCDSearch* form = nullptr;
  for (TFormOCDSearch* f : fDialogList) {
    if (f->Cache_ManagerOCD() == manuf->CacheManagerOCD()) form = f;
    else f->hide();
  }
  if (!form) {
    form = new TFormOCDSearch(FPanel);
    form->Init(search, manuf->CacheManagerOCD());
    fDialogList.push_back(form);
    // A second layout cannot be set on a widget that has one, so it is made with the first form
    // and shared by later ones.
    if (!FPanel->layout()) {
      auto* layout = new QVBoxLayout(FPanel);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    FPanel->layout()->addWidget(form);
  }
  FPanel->setFixedHeight(185);
  FPanel->show();
  form->show();
}

// ---- the manufacturer dates ------------------------------------------------

void TArtivonXController::StopDatesQuery() {
  // The worker looks at the flag between its steps only, so the join can block until a running
  // server call returns.
  if (fDatesStop) *fDatesStop = true;
  if (fDatesThread.joinable()) fDatesThread.join();
}

void TArtivonXController::WaitForDatesQuery() {
  // The stop flag stays untouched here, so the query runs to its end instead of being dropped.
  if (fDatesThread.joinable()) fDatesThread.join();
  QCoreApplication::sendPostedEvents(this);
}

void TArtivonXController::StartDatesQuery() {
  // Assigning to a std::thread that is still joinable ends the program, so the earlier one is
  // joined first.
  StopDatesQuery();
  // Settings and token are copied on the calling thread, so the worker never reaches into the
  // root.
  const TCon_Properties props = FRootNode->Con_Properties();
  const std::string token = FRootNode->LoginToken();
  // Each run has a flag of its own. A result still queued from an earlier run finds its flag set
  // and is dropped, even though a new run has begun.
  auto stop = std::make_shared<std::atomic_bool>(false);
  fDatesStop = stop;
  QPointer<TArtivonXController> self(this);
  fDatesThread = std::thread([props, token, stop, self] {
    // The first enabled way wins, in the order socket, local, web; with none enabled the thread
    // ends without asking.
    TConType type = props.Network_Enabled    ? TConType::ctSocket
                    : props.Local_Enabled    ? TConType::ctLocal
                    : props.Internet_Enabled ? TConType::ctWeb
                                             : TConType::ctNone;
    if (type == TConType::ctNone) return;
    std::string answer;
    try {
      // a connection of the thread's own, freed before it ends
      TComConnection con(TConInterf::ciOCD, type, props);
      std::string trimmed = token;
      // For a token of blanks only the search gives npos, and the erase then empties the string.
      // The trimmed copy serves the test alone; the token is sent as it was.
      trimmed.erase(0, trimmed.find_first_not_of(" \t"));
      if (trimmed.empty() || *stop || !con.Connected()) return;
      auto result = CallOCD(&con, katalia::dispid::ocdGetManufacturerDates, {token, rpc::TRpcValue{}});
      if (!result) return;
      answer = AnswerText(*result, 1);
    } catch (const std::exception&) {
      return;  // no marks when the server cannot be asked
    }
    if (*stop) return;
    std::map<std::string, TDateTime> dates = ParseManufacturerDates(answer);
    if (*stop) return;
    QMetaObject::invokeMethod(
        qApp,
        [self, stop, dates = std::move(dates)] {
          // Tested when the queued call runs, since the controller may have gone or the query may
          // have been stopped after posting.
          if (self && !*stop) self->MarkManufacturers(dates);
        },
        Qt::QueuedConnection);
  });
}

// Marks the manufacturer items that are in the tree at this moment.
void TArtivonXController::MarkManufacturers(const std::map<std::string, TDateTime>& aDates) {
  if (!FTreeView) return;
  for (QTreeWidgetItem* item : AllItems(FTreeView)) {
    auto* m = dynamic_cast<TOCDManufNode*>(NodeOf(item));
    if (!m) continue;
    auto it = aDates.find(m->GetManufacturerID());
    // The server's date must be strictly later. With 5 March from the server, a CONVERT_DATE of 4
    // March gets the mark and one of 5 March does not.
    if (it == aDates.end() || !(it->second > m->ManufacturOCD().CONVERT_DATE)) continue;
    item->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation));
    item->setData(0, Qt::UserRole + 3, true);
  }
  FTreeView->viewport()->update();
}

}  // namespace kelmoria::configurator::artivonx

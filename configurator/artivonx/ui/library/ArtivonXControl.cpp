/*
 * Builds the article browser widget and answers the host's interface calls, with the node tree on
 * the left, the node list in the middle and the property editor on the right. TArtivonXController
 * owns the root node and fills the views; the root reports selection and graphic changes through
 * callbacks set in the constructor, and these lead to SelectionChange and DrawArticle. Events for
 * the host go out through FEvents, which may be null and is tested before use. Interface methods
 * run their work inside Guarded, so an exception becomes a result code. The editor borrows
 * articles and profiles from the root, so the destructor detaches and deletes it before the
 * controller.
 */
#include "ArtivonXControl.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <spdlog/spdlog.h>

#include "ArtivonXController.h"
#include "ArtivonXRootNode.h"
#include "FormIterateNodes.h"
#include "FrmPropertyEditorOCD.h"
#include "OCDArticle.h"
#include "OCDArticleDiagnostics.h"
#include "Translation.h"
#include "UnitConfig.h"
#include "WaitCursor.h"

namespace kelmoria::configurator::artivonx {

namespace ax = kelmoria::artivonx;
using ax::E_FAIL;
using ax::S_OK;

namespace {

// T looks its text up for translation, whereas Q and S only convert between std::string and
// QString; data such as article numbers must go through Q, not T.
QString T(const char* aText) { return QString::fromStdString(_(aText)); }
QString Q(const std::string& aText) { return QString::fromStdString(aText); }
std::string S(const QString& aText) { return aText.toStdString(); }

// Exceptions end at the interface: the control stays usable.
template <class F>
ax::HRESULT Guarded(F&& aCall) {
  // Runs the call and turns the outcome into a result code: S_OK when it returns, E_FAIL when it
  // throws. Standard exceptions are logged with their text, others give the code alone. Output
  // arguments keep whatever they held at the moment of the throw, which is why many callers reset
  // them beforehand.
  try {
    aCall();
    return S_OK;
  } catch (const std::exception& e) {
    spdlog::warn("ArtivonX: {}", e.what());
    return E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}

std::vector<std::uint8_t> Bytes(const QByteArray& aBytes) {
  return std::vector<std::uint8_t>(aBytes.begin(), aBytes.end());
}

// The text after a marker in a dump line, trimmed; empty without the marker.
std::string AfterMarker(const QStringList& aLines, int aIndex, const QString& aMarker) {
  // A file with fewer lines than expected gives an empty text instead of an access past the end.
  if (aIndex >= aLines.size()) return {};
  const QString& line = aLines[aIndex];
  const qsizetype at = line.indexOf(aMarker);
  // With the marker "ManufID : " a line "ManufID : ABC" gives at = 0 and skips 10 characters,
  // leaving "ABC". The trim also takes off a carriage return left at the end of the line by the
  // split.
  return at < 0 ? std::string() : S(line.mid(at + aMarker.size()).trimmed());
}

// The default pictures of the node kinds, by the indexes the nodes name.
void FillDefaultPictures(TImageList& aList) {
  // The position in this array is the picture index, so the order is fixed and "folder" stands
  // twice, at 0 and at 5. Removing the double would shift the entries behind it.
  static const char* const kIcons[] = {"folder",           "drive-harddisk", "network-server", "network-workgroup",
                                       "folder-documents", "folder",         "package-x-generic", "edit-find"};
  for (const char* name : kIcons) {
    // A new QImage holds undefined pixels, so it is made transparent before the icon is painted
    // over it.
    QImage picture(aList.Width(), aList.Height(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    QPainter painter(&picture);
    // A theme without this icon still gets a picture, a grey square set in 8 pixels from each
    // edge, so the list never loses an index.
    if (!icon.isNull())
      icon.paint(&painter, picture.rect());
    else
      painter.fillRect(picture.rect().adjusted(8, 8, -8, -8), QColor(0xC0, 0xC0, 0xC0));
    // The painter must be finished before the image is handed on, as an image should not be copied
    // while it is being painted.
    painter.end();
    aList.Add(picture);
  }
}

}  // namespace

TArtivonX::TArtivonX(QWidget* aParent, std::unique_ptr<TRootNode> aRoot) : QWidget(aParent) {
  setObjectName(QStringLiteral("ArtivonX"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* toolBar = new QToolBar(this);
  toolBar->setObjectName(QStringLiteral("ToolBarMain"));
  toolBar->setFixedHeight(29);
  // Creates an action owned by this widget; the caption is translated once for the menu text and
  // once for the tool tip, while the object name stays untranslated so that code can look it up.
  auto action = [this](const char* name, const char* caption, const char* icon) {
    auto* a = new QAction(QIcon::fromTheme(QString::fromLatin1(icon)), T(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(T(caption));
    return a;
  };
  Action_PrevSelected = action("Action_PrevSelected", "Zurück", "go-previous");
  Action_NextSelected = action("Action_NextSelected", "Vor", "go-next");
  Action_PrevLevel = action("Action_PrevLevel", "Aufwärts", "go-up");
  Action_ListView_NodesReport = action("Action_ListView_NodesReport", "Details", "view-list-details");
  Action_ListView_NodesList = action("Action_ListView_NodesList", "Liste", "view-list-text");
  Action_ListView_NodesSmallIcon = action("Action_ListView_NodesSmallIcon", "Kleine Symbole", "view-list-icons");
  Action_ListView_NodesIcon = action("Action_ListView_NodesIcon", "Grosse Symbole", "view-preview");
  Action_Search = action("Action_Search", "Artikel Suche", "edit-find");
  Action_ConDefaults = action("Action_ConDefaults", "Verbindungseinstellungen", "network-connect");
  Action_IterateNodes = action("Action_IterateNodes", "Artikel testen", "run-build");
  Action_LoadDumpFile = action("Action_LoadDumpFile", "Artikel-Dump laden", "document-open");
  // The two test tools start hidden; the editor's debug action, connected at the end of the
  // constructor, brings them out.
  Action_IterateNodes->setVisible(false);
  Action_LoadDumpFile->setVisible(false);
  Action_LoadDumpFile->setEnabled(false);
  toolBar->addAction(Action_PrevSelected);
  toolBar->addAction(Action_NextSelected);
  toolBar->addAction(Action_PrevLevel);
  toolBar->addSeparator();
  auto* views = new QToolButton(toolBar);
  views->setObjectName(QStringLiteral("ToolButtonViews"));
  views->setIcon(Action_ListView_NodesIcon->icon());
  views->setPopupMode(QToolButton::InstantPopup);
  auto* viewMenu = new QMenu(views);
  viewMenu->addActions({Action_ListView_NodesReport, Action_ListView_NodesList, Action_ListView_NodesSmallIcon,
                        Action_ListView_NodesIcon});
  views->setMenu(viewMenu);
  toolBar->addWidget(views);
  toolBar->addAction(Action_Search);
  toolBar->addSeparator();
  toolBar->addAction(Action_ConDefaults);
  toolBar->addAction(Action_IterateNodes);
  toolBar->addAction(Action_LoadDumpFile);
  layout->addWidget(toolBar);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  auto* left = new QWidget(splitter);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  TreeView = new QTreeWidget(left);
  TreeView->setObjectName(QStringLiteral("TreeView"));
  TreeView->setHeaderHidden(true);
  TreeView->setIndentation(23);
  TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  leftLayout->addWidget(TreeView);
  auto* hint = new QWidget(left);
  hint->setFixedHeight(22);
  auto* hintLayout = new QHBoxLayout(hint);
  hintLayout->setContentsMargins(2, 0, 2, 0);
  auto* hintPicture = new QLabel(hint);
  hintPicture->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
  auto* hintText = new QLabel(T("Für Hersteller mit diesem Symbol sind neuere Daten verfügbar! "), hint);
  hintText->setObjectName(QStringLiteral("LabelNewerData"));
  hintLayout->addWidget(hintPicture);
  hintLayout->addWidget(hintText, 1);
  leftLayout->addWidget(hint);
  left->resize(393, left->height());

  auto* middle = new QWidget(splitter);
  auto* middleLayout = new QVBoxLayout(middle);
  middleLayout->setContentsMargins(0, 0, 0, 0);
  SearchPanel = new QWidget(middle);
  SearchPanel->setObjectName(QStringLiteral("PanelSearch"));
  SearchPanel->hide();
  ListView_Nodes = new QListWidget(middle);
  ListView_Nodes->setObjectName(QStringLiteral("ListView_Nodes"));
  // Icon mode with 96 pixels equals mode 3 of SetListMode, so the list starts as if large icons
  // had been chosen.
  ListView_Nodes->setViewMode(QListView::IconMode);
  ListView_Nodes->setIconSize(QSize(96, 96));
  ListView_Nodes->setResizeMode(QListView::Adjust);
  ListView_Nodes->setWordWrap(true);
  middleLayout->addWidget(SearchPanel);
  middleLayout->addWidget(ListView_Nodes, 1);

  auto* right = new QWidget(splitter);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  fFrmMEdit = new TForm_PropertyEditor(right);
  // A QDialog is a window of its own by default. Plain widget flags make it a child that the
  // layout on the right can hold; changing the flags hides it, hence the show() further down.
  fFrmMEdit->setWindowFlags(Qt::Widget);
  fFrmMEdit->SetEmbedded(true);
  rightLayout->addWidget(fFrmMEdit);
  right->setMinimumWidth(350);
  splitter->addWidget(left);
  splitter->addWidget(middle);
  splitter->addWidget(right);
  splitter->setSizes({393, 500, 350});
  layout->addWidget(splitter, 1);

  ToolBarPath = new QToolBar(this);
  ToolBarPath->setObjectName(QStringLiteral("ToolBarPath"));
  // at least the 21 pixels of the form; a fixed height would push the
  // drop-down buttons into the overflow menu
  ToolBarPath->setMinimumHeight(21);
  ToolBarPath->setToolButtonStyle(Qt::ToolButtonTextOnly);
  layout->addWidget(ToolBarPath);

  // The default pictures are in place before the controller receives the list's address.
  FillDefaultPictures(fImageListDefault);
  // The controller takes over the root node, and root pointers used from here on are borrowed from
  // it. It gets the addresses of both image lists, so these members must outlive it and may only
  // be changed in place.
  FController = std::make_unique<TArtivonXController>(TreeView, ListView_Nodes, &fImageListDefault, &fImageListCurrent,
                                                      ToolBarPath, SearchPanel, std::move(aRoot));
  TRootNode* root = FController->RootNode();
  // The callbacks capture this control, so the destructor empties them before the control is gone.
  root->OnArticleSelectionChange = [this](TCustomArticleNode* node) { SelectionChange(node); };
  // The arguments arrive as void pointers and the casts check nothing: whoever calls this must
  // pass exactly a TCustomArticle* and a QWidget*, not a pointer to a derived class converted
  // directly to void*.
  root->OnArticleGraphicChange = [this](void* article, void* panel) {
    DrawArticle(static_cast<TCustomArticle*>(article), static_cast<QWidget*>(panel));
  };
  root->OnArticleBitmap3D = [this](int width, int height) {
    QByteArray bitmap;
    // Without a connected host the byte array stays empty, which the editor takes as no picture.
    if (FEvents) FEvents->vqvox_GetBitmap3D(width, height, bitmap);
    return Bytes(bitmap);
  };
  root->OnClearBlockPool = [this] {
    if (FEvents) FEvents->vqvox_ClearBlockPool();
  };
  // The editor gets a copy of the function set on the root just above, so this line has to come
  // after that assignment.
  fFrmMEdit->OnArticleBitmap3D = root->OnArticleBitmap3D;
  fFrmMEdit->SetProfiles(&root->Profiles(), &root->UserProfiles());
  fFrmMEdit->Init(nullptr, false, nullptr);
  fFrmMEdit->show();
  // Drawing goes to the embedded editor's panel until DrawArticle is given another one. The filter
  // lets the control notice when this panel is resized.
  FGLViewPanel = fFrmMEdit->Panel4;
  FGLViewPanel->installEventFilter(this);
  // Brings editor and graphic into the state for no article before the first selection arrives.
  SelectionChange(nullptr);

  connect(ListView_Nodes, &QListWidget::itemDoubleClicked, this, [this] { ListDoubleClick(); });
  // The navigation actions first move the root's selection and then refresh the controller, so
  // that the views show the new place.
  connect(Action_PrevSelected, &QAction::triggered, this, [this] {
    FController->RootNode()->SetPrevHistoryItem();
    FController->Refresh();
  });
  connect(Action_NextSelected, &QAction::triggered, this, [this] {
    FController->RootNode()->SetNextHistoryItem();
    FController->Refresh();
  });
  connect(Action_PrevLevel, &QAction::triggered, this, [this] {
    FController->RootNode()->SetPrevLevel();
    FController->Refresh();
  });
  connect(Action_ListView_NodesReport, &QAction::triggered, this, [this] { SetListMode(0); });
  connect(Action_ListView_NodesList, &QAction::triggered, this, [this] { SetListMode(1); });
  connect(Action_ListView_NodesSmallIcon, &QAction::triggered, this, [this] { SetListMode(2); });
  connect(Action_ListView_NodesIcon, &QAction::triggered, this, [this] { SetListMode(3); });
  connect(Action_Search, &QAction::triggered, this, [this] {
    // A return value of 1 is the case in which no manufacturer has been chosen yet; other values
    // need no message.
    if (FController->RootNode()->GotoSearchNode() == 1)
      QMessageBox::information(this, QStringLiteral("ArtivonX"), T("Wählen Sie bitte zuerst einen Hersteller aus!"));
  });
  connect(Action_ConDefaults, &QAction::triggered, this, [this] { FController->RootNode()->ShowConnectionDialog(); });
  connect(Action_IterateNodes, &QAction::triggered, this, [this] { RunIterateNodes(*FController->RootNode(), this); });
  connect(Action_LoadDumpFile, &QAction::triggered, this, [this] { LoadDumpFiles(); });
  // the editor's debug action shows the test tools
  connect(fFrmMEdit->Action_ShowDebugg, &QAction::triggered, this, [this] {
    // The first action is toggled and the second follows its new state, so the two cannot drift
    // apart: the first trigger shows both, the next one hides both.
    Action_IterateNodes->setVisible(!Action_IterateNodes->isVisible());
    Action_LoadDumpFile->setVisible(Action_IterateNodes->isVisible());
    Action_LoadDumpFile->setEnabled(Action_IterateNodes->isVisible());
  });
  hintText->installEventFilter(this);
  // Labels have no click signal, so the label is marked with a property that eventFilter looks for
  // when the mouse button is released.
  hintText->setProperty("kelmoriaRestartsDates", true);
}

// The order matters here. The host is told first, while the widgets still exist, and FEvents is
// cleared so that nothing below calls it again. The editor is then unbound from its article and
// the root's callbacks are emptied, before the objects they refer to go away.
TArtivonX::~TArtivonX() {
  if (FEvents) FEvents->OnDestroy();
  FEvents = nullptr;
  if (FController) {
    TRootNode* root = FController->RootNode();
    fFrmMEdit->Init(nullptr, false, nullptr);
    root->OnArticleSelectionChange = {};
    root->OnArticleGraphicChange = {};
    root->OnArticleBitmap3D = {};
    root->OnClearBlockPool = {};
  }
  // Deleted by hand, ahead of the normal removal of child widgets, because the editor holds
  // pointers to profiles owned by the root. Qt takes a deleted child off its parent's list, so it
  // is not deleted twice.
  delete fFrmMEdit;
  fFrmMEdit = nullptr;
  // The controller holds raw pointers to the tree, list and tool bar; those are children of this
  // widget and are destroyed later, by the QWidget destructor.
  FController.reset();
}

void TArtivonX::SelectionChange(TCustomArticleNode* aNode) {
  TCustomArticle* article = aNode ? aNode->GetArticle() : nullptr;
  // The cast gives null both for no article and for an article of another kind, so both end in the
  // empty editor.
  if (auto* ocd = dynamic_cast<TOCDArticle*>(article)) {
    // The commercial data is set up before Init, which binds the editor to the article's tree
    // manager.
    ocd->InitCommercial();
    // The check box state is carried over from one article to the next; the branch for no article
    // turns it off.
    fFrmMEdit->Init(ocd, fFrmMEdit->ShowCheckBox(), ocd->TreeViewManager());
    DrawArticle(ocd, nullptr);
  } else {
    fFrmMEdit->Init(nullptr, false, nullptr);
    DrawArticle(nullptr, nullptr);
  }
}

void TArtivonX::DrawArticle(TCustomArticle* aArticle, QWidget* aPanel) {
  QString type = aArticle ? Q(aArticle->Get_ArticleTyp()) : QString();
  // A null panel means the last one stays in use, and a given panel becomes the target of later
  // calls as well.
  if (aPanel) FGLViewPanel = aPanel;
  // A null article is reported with an empty type text, so the host is called in that case too.
  if (FEvents) FEvents->vqvox_GLArtivonDraw2(FGLViewPanel, type);
}

void TArtivonX::ListDoubleClick() {
  // Double clicks count only while the root has at least one article to offer; on a folder level
  // the host hears nothing.
  if (FController->RootNode()->vqvox_ArticleCount() > 0 && FEvents) FEvents->vqvox_LoadArticle();
}

// aMode must be 0 to 3, as it indexes the size table without a check: 0 details with 20 pixels, 1
// list with 32, 2 small icons with 48, 3 large icons with 96. Modes 0 and 1 share the list view
// and differ in picture size.
void TArtivonX::SetListMode(int aMode) {
  fImageListCurrent.Clear();
  static constexpr int kSizes[] = {20, 32, 48, 96};
  // Assigned into the same member whose address the controller holds, so the controller works with
  // the new size. The new list starts empty, and the refresh at the end follows it.
  fImageListCurrent = TImageList(kSizes[aMode], kSizes[aMode]);
  ListView_Nodes->setViewMode(aMode <= 1 ? QListView::ListMode : QListView::IconMode);
  ListView_Nodes->setIconSize(QSize(kSizes[aMode], kSizes[aMode]));
  FController->Refresh();
}

// ---- form events ----------------------------------------------------------------

bool TArtivonX::eventFilter(QObject* aWatched, QEvent* aEvent) {
  // The host is told that the panel has changed, but the event is not consumed and still reaches
  // the panel.
  if (aWatched == FGLViewPanel && aEvent->type() == QEvent::Resize && FEvents)
    FEvents->vqvox_GLArtivonUpdatePosition(FGLViewPanel);
  // The property is read from any watched object, so a further widget can start the same check by
  // carrying the property and installing this filter.
  if (aWatched->property("kelmoriaRestartsDates").toBool() && aEvent->type() == QEvent::MouseButtonRelease) {
    QMessageBox::information(this, QStringLiteral("ArtivonX"), T("Starte Prüfung"));
    FController->StartfTocdGetManufacturerDatesThreadExtern();
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

bool TArtivonX::event(QEvent* aEvent) {
  // Tells the host and then passes the event on, since the base class still has to handle
  // activation itself.
  if (FEvents) {
    if (aEvent->type() == QEvent::WindowActivate) FEvents->OnActivate();
    if (aEvent->type() == QEvent::WindowDeactivate) FEvents->OnDeactivate();
  }
  return QWidget::event(aEvent);
}

void TArtivonX::keyPressEvent(QKeyEvent* aEvent) {
  // Keys without a character, such as the arrows, and keys pressed without a host take the normal
  // Qt path.
  if (!FEvents || aEvent->text().isEmpty()) return QWidget::keyPressEvent(aEvent);
  // The host gets a signed 16-bit code that it may change. Characters from 0x8000 upwards become
  // negative here, and the cast to char16_t below brings them back: 0x8A00 turns into -30208 and
  // returns as 0x8A00.
  std::int16_t key = static_cast<std::int16_t>(aEvent->text().at(0).unicode());
  const std::int16_t before = key;
  FEvents->OnKeyPress(key);
  // An unchanged code passes the original event on, which keeps its details such as auto repeat.
  if (key == before) return QWidget::keyPressEvent(aEvent);
  // the form goes on with the host's key
  const QString text(QChar(static_cast<char16_t>(key)));
  // A new event is built because the text of a QKeyEvent cannot be replaced. If the host turns "a"
  // (97) into "b" (98), the text is "b" and the key code that of B. A code of 0 gets key code 0
  // without asking QKeySequence.
  QKeyEvent changed(aEvent->type(), key == 0 ? 0 : QKeySequence(text)[0].key(), aEvent->modifiers(), text);
  QWidget::keyPressEvent(&changed);
}

void TArtivonX::mousePressEvent(QMouseEvent* aEvent) {
  if (FEvents) FEvents->OnClick();
  QWidget::mousePressEvent(aEvent);
}

void TArtivonX::mouseDoubleClickEvent(QMouseEvent* aEvent) {
  if (FEvents) FEvents->OnDblClick();
  QWidget::mouseDoubleClickEvent(aEvent);
}

void TArtivonX::paintEvent(QPaintEvent* aEvent) {
  // The host is called before the base class paints, and this happens on every repaint, so its
  // handler must not trigger one itself.
  if (FEvents) FEvents->OnPaint();
  QWidget::paintEvent(aEvent);
}

// ---- standard properties --------------------------------------------------------

ax::HRESULT TArtivonX::get_Visible(bool& Value) { return Guarded([&] { Value = isVisible(); }); }
// Reading back may differ from what was set: Qt's isVisible also needs the parents to be shown, so
// the getter can answer false right after true was put.
ax::HRESULT TArtivonX::put_Visible(bool Value) { return Guarded([&] { setVisible(Value); }); }
ax::HRESULT TArtivonX::get_AutoScroll(bool& Value) { return Guarded([&] { Value = fAutoScroll; }); }
// The value is kept for the getter; setting it does not change the widget here. Border style, key
// preview and print scale are handled in the same way.
ax::HRESULT TArtivonX::put_AutoScroll(bool Value) { return Guarded([&] { fAutoScroll = Value; }); }
ax::HRESULT TArtivonX::get_AxBorderStyle(ax::TxActiveFormBorderStyle& Value) {
  return Guarded([&] { Value = fBorderStyle; });
}
ax::HRESULT TArtivonX::put_AxBorderStyle(ax::TxActiveFormBorderStyle Value) {
  return Guarded([&] { fBorderStyle = Value; });
}
ax::HRESULT TArtivonX::get_Caption(QString& Value) { return Guarded([&] { Value = windowTitle(); }); }
ax::HRESULT TArtivonX::put_Caption(const QString& Value) { return Guarded([&] { setWindowTitle(Value); }); }
ax::HRESULT TArtivonX::get_Color(std::uint32_t& Value) {
  return Guarded([&] {
    const QColor c = palette().color(QPalette::Window);
    // Red sits in the lowest byte, then green, then blue. Orange with red 255, green 128 and blue
    // 0 gives 255 + 128 * 256 = 33023, or 0x0080FF.
    Value = static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
            (static_cast<std::uint32_t>(c.blue()) << 16);
  });
}
ax::HRESULT TArtivonX::put_Color(std::uint32_t Value) {
  return Guarded([&] {
    QPalette p = palette();
    // Unpacks in the order used by get_Color; the highest byte is ignored.
    p.setColor(QPalette::Window, QColor(Value & 0xFF, (Value >> 8) & 0xFF, (Value >> 16) & 0xFF));
    setPalette(p);
    // A child widget does not fill its own background by default, so the new colour would not show
    // without this.
    setAutoFillBackground(true);
  });
}
ax::HRESULT TArtivonX::get_KeyPreview(bool& Value) { return Guarded([&] { Value = fKeyPreview; }); }
ax::HRESULT TArtivonX::put_KeyPreview(bool Value) { return Guarded([&] { fKeyPreview = Value; }); }
ax::HRESULT TArtivonX::get_PrintScale(ax::TxPrintScale& Value) { return Guarded([&] { Value = fPrintScale; }); }
ax::HRESULT TArtivonX::put_PrintScale(ax::TxPrintScale Value) { return Guarded([&] { fPrintScale = Value; }); }
ax::HRESULT TArtivonX::get_Active(bool& Value) { return Guarded([&] { Value = isActiveWindow(); }); }
ax::HRESULT TArtivonX::get_DoubleBuffered(bool& Value) { return Guarded([&] { Value = true; }); }
ax::HRESULT TArtivonX::put_DoubleBuffered(bool) { return S_OK; }  // Qt paints double-buffered always
ax::HRESULT TArtivonX::get_Enabled(bool& Value) { return Guarded([&] { Value = isEnabled(); }); }
ax::HRESULT TArtivonX::put_Enabled(bool Value) { return Guarded([&] { setEnabled(Value); }); }

ax::HRESULT TArtivonX::AboutBox() {
  return Guarded([&] {
    // The dialog lives on the stack and exec blocks, so the interface call returns only after the
    // box is closed.
    QDialog about;
    about.setObjectName(QStringLiteral("ArtivonXAbout"));
    about.setWindowTitle(T("Info"));
    auto* layout = new QVBoxLayout(&about);
    layout->addWidget(new QLabel(QStringLiteral("ArtivonX"), &about));
    layout->addWidget(new QLabel(T("Kelmoria visual article interface"), &about));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
    buttons->button(QDialogButtonBox::Ok)->setText(T("OK"));
    connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    layout->addWidget(buttons);
    about.exec();
  });
}

// ---- the configurator methods -----------------------------------------------------

ax::HRESULT TArtivonX::vqvox_ArticleCount(std::int32_t& ArticleCount) {
  // Set before the guarded part, so a failed call leaves the caller with 0 and not with an old
  // value. The other methods with pure output arguments do the same.
  ArticleCount = 0;
  return Guarded([&] { ArticleCount = FController->RootNode()->vqvox_ArticleCount(); });
}

ax::HRESULT TArtivonX::vqvox_ArticleBasics(std::int32_t ArticleIndex, ax::TArtivonXBasics& Basics) {
  Basics = {};
  return Guarded([&] {
    // The root's answer is fetched completely before the first field is filled, so a throw in that
    // call leaves Basics empty, not half filled.
    const TArticleBasics b = FController->RootNode()->vqvox_ArticleBasics(ArticleIndex);
    Basics.ArticleTyp = Q(b.ArticleTyp);
    Basics.ArticleManufacturID = Q(b.ArticleManufacturID);
    Basics.ArticleManufacturName = Q(b.ArticleManufacturName);
    Basics.ArticleConcernID = Q(b.ArticleConcernID);
    Basics.ArticleSerieID = Q(b.ArticleSerieID);
    Basics.ArticleSerieName = Q(b.ArticleSerieName);
    Basics.ArticleNumberBasic = Q(b.ArticleNumberBasic);
    Basics.ArticleNumberGraphic = Q(b.ArticleNumberGraphic);
    Basics.ArticleVersion = Q(b.ArticleVersion);
    Basics.ArticleTextShort = Q(b.ArticleTextShort);
    Basics.ArticleNumberSales = Q(b.ArticleNumberSales);
    Basics.ArticleTextBasic = Q(b.ArticleTextBasic);
    Basics.ArticleTextVariant = Q(b.ArticleTextVariant);
    Basics.ArticleCurrency = Q(b.ArticleCurrency);
    Basics.ArticlePriceType = Q(b.ArticlePriceType);
    Basics.ArticleReinit = Q(b.ArticleReinit);
    Basics.ArticlePriceSales = b.ArticlePriceSales;
  });
}

// Loads the described article into the root, edits it in a modal dialog and returns 0 when there
// was nothing to edit, 1 for OK and 2 for any other ending. The 2 is needed because
// QDialog::Rejected is itself 0 and would look like a missing article.
int TArtivonX::EditArticle(bool aCheckBoxes, const QString& ManufacturID, const QString& SerieID,
                           const QString& NumberBasic, const QString& Reinit) {
  TRootNode* root = FController->RootNode();
  root->vqvox_ArticleEdit(false, S(ManufacturID), S(SerieID), S(NumberBasic), S(Reinit));
  auto* article = dynamic_cast<TOCDArticle*>(root->CurrentArticle());
  int result = 0;
  // An article of another kind, or one without a version, counts as not found and leaves the
  // result at 0.
  if (article && !article->Get_ArticleVersion().empty()) {
    result = ShowPropertyEditorDialog(*article, &root->Profiles(), &root->UserProfiles(), this,
                                      [&](TForm_PropertyEditor& editor) {
                                        // Binds the editor again just before it is shown, this
                                        // time with the wanted check box setting; that setting is
                                        // the one difference between the edit and the check
                                        // dialog.
                                        editor.Init(article, aCheckBoxes, article->TreeViewManager());
                                        return editor.exec();
                                      });
    // a cancelled dialog is the modal result "Abbrechen", never "not found"
    if (result != QDialog::Accepted) result = 2;
  }
  // The embedded editor and the graphic return to the node selected in the tree, whether or not a
  // dialog was shown.
  SelectionChange(root->SelectedArticle());
  return result;
}

ax::HRESULT TArtivonX::vqvox_ArticleEditDialog(const QString& ManufacturID, const QString& SerieID,
                                               const QString& NumberBasic, const QString&, const QString& Reinit,
                                               std::int32_t& Result) {
  Result = 0;
  return Guarded([&] { Result = EditArticle(false, ManufacturID, SerieID, NumberBasic, Reinit); });
}

ax::HRESULT TArtivonX::vqvox_ArticleCheckDialog(const QString& ManufacturID, const QString& SerieID,
                                                const QString& NumberBasic, const QString&, const QString& Reinit,
                                                std::int32_t& Result) {
  Result = 0;
  return Guarded([&] { Result = EditArticle(true, ManufacturID, SerieID, NumberBasic, Reinit); });
}

ax::HRESULT TArtivonX::vqvox_ArticleCopyProfil(const QString& ManufacturID, const QString& SerieID,
                                               const QString& NumberBasic, const QString&, const QString& Reinit,
                                               std::int32_t& Result) {
  Result = 0;
  return Guarded([&] {
    // No dialog here: true is passed as the first argument, where vqvox_ArticleRefresh passes
    // false, and the root's return value is the answer.
    Result = FController->RootNode()->vqvox_ArticleEdit(true, S(ManufacturID), S(SerieID), S(NumberBasic), S(Reinit));
  });
}

ax::HRESULT TArtivonX::vqvox_ArticleRefresh(const QString& ManufacturID, const QString& SerieID,
                                            const QString& NumberBasic, const QString&, const QString& Reinit,
                                            std::int32_t& Result) {
  Result = 0;
  return Guarded([&] {
    Result = FController->RootNode()->vqvox_ArticleEdit(false, S(ManufacturID), S(SerieID), S(NumberBasic), S(Reinit));
  });
}

// The parts-list article kind has no source here: the four answers stay empty.
ax::HRESULT TArtivonX::vqvox_ArticleFOSBlockList(std::int32_t, QByteArray& BlockList, QByteArray& VersionsList) {
  BlockList.clear();
  VersionsList.clear();
  // The result of the call is dropped; it affects the answer only by throwing, which gives E_FAIL
  // instead of S_OK.
  return Guarded([&] { FController->RootNode()->CurrentArticle(); });
}
ax::HRESULT TArtivonX::vqvox_ArticleFOScxfGraphic(std::int32_t, const QByteArray&, QByteArray& cxfGraphic) {
  cxfGraphic.clear();
  return Guarded([&] { FController->RootNode()->CurrentArticle(); });
}
ax::HRESULT TArtivonX::vqvox_ArticleFOSGraphicLayerExt(std::int32_t, QByteArray& GraphicLayerExt) {
  GraphicLayerExt.clear();
  return Guarded([&] { FController->RootNode()->CurrentArticle(); });
}
ax::HRESULT TArtivonX::vqvox_ArticleFOSMaterial(std::int32_t, const QString&, QByteArray& JPeg) {
  JPeg.clear();
  return Guarded([&] { FController->RootNode()->CurrentArticle(); });
}

ax::HRESULT TArtivonX::vqvox_ArticleOCDBlockXML(std::int32_t ArticleIndex, QString& ODB2d, QString& ODB3d) {
  ODB2d.clear();
  ODB3d.clear();
  return Guarded([&] {
    // Collected in locals first, so both outputs stay empty if the root throws halfway.
    std::string a, b;
    FController->RootNode()->vqvox_ArticleOCDBlockXML(ArticleIndex, a, b);
    ODB2d = Q(a);
    ODB3d = Q(b);
  });
}

ax::HRESULT TArtivonX::vqvox_ArticleOCDGraphicXML(std::int32_t ArticleIndex, QString& GraphicXML) {
  return Guarded([&] {
    // The argument goes both ways: the caller's text is handed to the root and replaced by what
    // comes back. It is therefore not cleared at the start, and a failed call leaves it as it was.
    // The bitmap and layer methods below work alike.
    std::string xml = S(GraphicXML);
    FController->RootNode()->vqvox_ArticleOCDGraphicXML(ArticleIndex, xml);
    GraphicXML = Q(xml);
  });
}

ax::HRESULT TArtivonX::vqvox_ArticleOCDBitmapXML(std::int32_t ArticleIndex, QString& BitmapXML) {
  return Guarded([&] {
    std::string xml = S(BitmapXML);
    FController->RootNode()->vqvox_ArticleOCDBitmapXML(ArticleIndex, xml);
    BitmapXML = Q(xml);
  });
}

ax::HRESULT TArtivonX::vqvox_ArticleOCDLayerXML(std::int32_t ArticleIndex, QString& LayerXML) {
  return Guarded([&] {
    std::string xml = S(LayerXML);
    FController->RootNode()->vqvox_ArticleOCDLayerXML(ArticleIndex, xml);
    LayerXML = Q(xml);
  });
}

ax::HRESULT TArtivonX::vqvox_CountCopyProfilManufID(const QString& ManufacturerID, std::int32_t& ExistsCopyProfil) {
  ExistsCopyProfil = 0;
  return Guarded([&] {
    ExistsCopyProfil = static_cast<std::int32_t>(FController->RootNode()->Profiles().CountForManufID(S(ManufacturerID)));
  });
}

ax::HRESULT TArtivonX::vqvox_GetEditablePropertiesForPlausiPruefung(std::int32_t aArticleIndex, QString& aReInitString) {
  aReInitString.clear();
  return Guarded(
      [&] { aReInitString = Q(FController->RootNode()->vqvox_GetEditablePropertiesForPlausiPruefung(aArticleIndex)); });
}

ax::HRESULT TArtivonX::vqvox_GotoNamePath(const QString& aPath) {
  // Goes through the controller, not straight to the root, as does the reading of the path below.
  return Guarded([&] { FController->GotoNamePath(S(aPath)); });
}

ax::HRESULT TArtivonX::vqvox_GetLastSelectedNamePath(QString& aPath) {
  aPath.clear();
  return Guarded([&] { aPath = Q(FController->GetSelectedNamePath()); });
}

// ---- the dump comparison ------------------------------------------------------------

void TArtivonX::LoadDumpFiles() {
  // Compares saved article dumps with freshly made ones: the article is rebuilt from the
  // identifiers in the file, dumped again, and the two texts are compared. Without a configuration
  // the dialog starts with no given folder.
  const QString folder = qvoConfig ? Q(qvoConfig->DebugOutPutPath()) : QString();
  const QStringList files = QFileDialog::getOpenFileNames(this, QString(), folder, T("Kelmoria Artivon Dump (*.dump)"));
  int differences = 0;
  {
    // The inner block ends before the summary box, so the user reads the summary with the normal
    // cursor.
    TWaitCursor wait;
    TRootNode* root = FController->RootNode();
    for (const QString& name : files) {
      QFile file(name);
      // Files that have vanished or cannot be opened are passed over and the run goes on with the
      // next one.
      if (!file.exists() || !file.open(QIODevice::ReadOnly)) continue;
      const QString whole = QString::fromUtf8(file.readAll());
      const QStringList lines = whole.split('\n');
      // The indexes count from 0, so the identifiers stand on the third, fourth, sixth and seventh
      // line. They depend on the line order of the dump, and a change there has to be followed
      // here.
      const std::string manuf = AfterMarker(lines, 2, "ManufID : ");
      const std::string serie = AfterMarker(lines, 3, "SerieID : ");
      const std::string reinit = AfterMarker(lines, 5, "ReInit : ");
      const std::string basic = AfterMarker(lines, 6, "ArticleBasicID : ");
      root->vqvox_ArticleEdit(false, manuf, serie, basic, reinit);
      auto* article = dynamic_cast<TOCDArticle*>(root->CurrentArticle());
      if (article && !article->Get_ArticleVersion().empty()) {
        // The article is bound to the embedded editor and drawn before its dump is made, so the
        // window shows the article being compared.
        fFrmMEdit->Init(article, false, article->TreeViewManager());
        DrawArticle(article, nullptr);
        std::vector<std::string> dump;
        CreateDumpFile(*article, dump);
        std::string text;
        // A line break follows every line, the last one too: "a" and "b" become "a\nb\n". As whole
        // texts are compared, a file without that final break counts as different.
        for (const auto& l : dump) text += l + "\n";
        if (Q(text) != whole) {
          ++differences;
          // The new dump goes beside the old one under a longer name, "x.dump" giving
          // "x.dump.NotMatching". The old file stays untouched, while an earlier result of the
          // same name is overwritten.
          QFile out(name + ".NotMatching");
          if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(QByteArray::fromStdString(text));
        }
      } else {
        QMessageBox::warning(this, QStringLiteral("ArtivonX"),
                             T("Artikel nicht gefunden bzw. Fehler beim Laden des Artikels! ") + Q(basic));
      }
      // Lets the window repaint between files, as the loop runs on the user interface thread.
      QCoreApplication::processEvents();
    }
  }
  // A cancelled file dialog gives an empty list and ends without a summary.
  if (files.isEmpty()) return;
  if (differences > 0)
    QMessageBox::warning(this, QStringLiteral("ArtivonX"),
                         T("Artikel-Dump-Vergleich mit %d Unterschiede abgeschlossen. Neue Dumpdateien wurden im selben "
                           "Verzeichnis gespeichert.")
                             .replace(QStringLiteral("%d"), QString::number(differences)));
  else
    QMessageBox::information(this, QStringLiteral("ArtivonX"), T("Artikel-Dump-Vergleich ohne Unterschiede abgeschlossen."));
}

}  // namespace kelmoria::configurator::artivonx

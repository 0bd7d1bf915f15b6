/*
 * Shows an article's properties as a two-column tree and lets the user change them in place, with
 * price, end article number and long texts below. Init takes an article and a tree manager,
 * BuildTree turns the managers' nodes into rows, and Output fills texts, colours and fields. Rows
 * carry raw manager pointers, so the managers must outlive them. An edit runs from BeginEditNode
 * through one TPropertyEditLink to EndEditNode, which gives the input to the row's manager,
 * recalculates the article and calls Output again. Display switches change fOptions, which
 * BuildTree and Output hand to the managers, and then call Reinit.
 */
#include "FrmPropertyEditorOCD.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <fstream>

#include "ArtivonXProfiles.h"
#include "FrmXProfiles.h"
#include "IconTheme.h"
#include "OCDArticle.h"
#include "OCDArticleDiagnostics.h"
#include "QtText.h"
#include "WaitCursor.h"
#include "TreeViewManagerOCD.h"
#include "UnitConfig.h"

namespace kelmoria::configurator::artivonx {

using Opt = TPropertyEditorOption;

namespace {

constexpr int kManagerRole = Qt::UserRole + 1;  // the row's own manager
constexpr int kOwnerRole = Qt::UserRole + 2;    // the manager that answers for the row
constexpr int kIndexRole = Qt::UserRole + 3;    // the row's index among its siblings
// Shared by the delegate and the combo's icon size, so a value picture has the same width in the
// cell and in the drop-down list.
constexpr int kPictureWidth = 50;

// Reads the pointer back as the same base type AddRows stored it from. A cast from the number
// straight to a derived manager could give a wrong address, so callers narrow it with dynamic_cast
// afterwards.
TCustomTreeViewManager* OwnerOf(const QTreeWidgetItem* aNode) {
  return reinterpret_cast<TCustomTreeViewManager*>(aNode->data(0, kOwnerRole).value<quintptr>());
}

// Group rows tinted, a property's value picture in the value cell's
// right-most 50 pixels.
class TPropertyDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Paints in layers: tint first, then the standard cell with its text, then the picture, so each
  // lies over the one before.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Runs once for each cell, but the manager pointer and the children hang on column 0, so the
    // value column has to look there too.
    const QModelIndex first = index.siblingAtColumn(0);
    const bool group = first.model()->hasChildren(first);
    // A group inside another group gets the darker tint, a top-level group the lighter one. A
    // focused row keeps its standard look.
    if (group && !(option.state & QStyle::State_HasFocus))
      painter->fillRect(option.rect, index.parent().isValid() ? QColor(213, 213, 218) : QColor(229, 229, 234));
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() != 1) return;
    // A null pointer and a manager of another kind both come out as null here, so such rows get no
    // picture.
    auto* manager = dynamic_cast<TOCDPropertyTreeViewManager*>(
        reinterpret_cast<TCustomTreeViewManager*>(first.data(kManagerRole).value<quintptr>()));
    if (!manager) return;
    if (const QImage* picture = manager->CellPicture(); picture && !picture->isNull()) {
      // QRect::right() is the last pixel inside, hence the + 1. In a cell with x from 0 to 199 the
      // picture starts at 199 - 50 + 1 = 150 and fills 150 to 199.
      QRect area(option.rect.right() - kPictureWidth + 1, option.rect.top(), kPictureWidth, 18);
      painter->drawImage(area, *picture);
    }
  }
};

}  // namespace

// Null for a null row and for a row stored without a manager of its own; such a row has its texts
// answered by OwnerOf.
TCustomTreeViewManager* ManagerOf(const QTreeWidgetItem* aNode) {
  return aNode ? reinterpret_cast<TCustomTreeViewManager*>(aNode->data(0, kManagerRole).value<quintptr>()) : nullptr;
}

// The in-place editor of one row: the control the row's manager asked for,
// handed back to the manager when the edit ends.
class TPropertyEditLink {
 public:
  // Creates no control yet. PrepareEdit must have returned true before BeginEdit is called, as
  // that one uses FEdit unchecked.
  TPropertyEditLink(QTreeWidget* aTree, QTreeWidgetItem* aNode, TCustomTreeViewManager* aManager)
      : FTree(aTree), FNode(aNode), fManager(aManager) {}
  // Drops the control without asking the manager, so destroying a link cancels the edit unless
  // EndEdit ran before. FNode must still be in the tree at this point. After a refused PrepareEdit
  // FEdit is null and nothing is removed.
  ~TPropertyEditLink() {
    if (FEdit) {
      FEdit->hide();
      FTree->removeItemWidget(FNode, FColumn);  // frees the control
      FEdit = nullptr;
    }
  }
  // Two links with the same control would both remove it from the row.
  TPropertyEditLink(const TPropertyEditLink&) = delete;
  TPropertyEditLink& operator=(const TPropertyEditLink&) = delete;

  // False when the manager has no editor for the row.
  bool PrepareEdit(TForm_PropertyEditor* aForm) {
    const TEditRequest r = fManager->PrepareEdit(FColumn);
    if (r.Kind == TEditRequest::TKind::Combo) {
      auto* combo = new QComboBox;
      combo->setObjectName("PropertyCombo");
      combo->setEditable(r.Editable);
      combo->setInsertPolicy(QComboBox::NoInsert);
      combo->setMaxVisibleItems(10);
      for (const TEditItem& item : r.Items) {
        QIcon icon;
        // Pictures are shown only if the manager asked for an owner-drawn list; an item with a
        // missing or empty picture keeps a blank icon.
        if (r.OwnerDrawn && item.Picture && !item.Picture->isNull()) icon = QIcon(QPixmap::fromImage(*item.Picture));
        combo->addItem(icon, Q(item.Text));
      }
      combo->setIconSize(QSize(kPictureWidth, 16));
      // Must come before setEditText: choosing an index writes that item's text into an editable
      // combo and would overwrite r.Text.
      combo->setCurrentIndex(r.Selected);
      if (r.Editable) {
        combo->setEditText(Q(r.Text));
        // A limit of 0 or less means none is set. QLineEdit also cuts text it already holds, so a
        // longer r.Text is shortened here.
        if (r.MaxLength > 0) combo->lineEdit()->setMaxLength(r.MaxLength);
        // Event filters work per object, so the line edit inside the combo needs one of its own
        // beside the combo's.
        combo->lineEdit()->installEventFilter(aForm);
      }
      // The starting choice, against which EndEdit tells a new pick from an untouched one.
      FCurrentComboIndex = combo->currentIndex();
      combo->installEventFilter(aForm);
      // the close-up with a valid choice ends the edit
      QObject::connect(combo, &QComboBox::activated, aForm,
                       [aForm](int) { QMetaObject::invokeMethod(aForm, [aForm] { aForm->EndEditNode(); }, Qt::QueuedConnection); });
      FEdit = combo;
    } else if (r.Kind == TEditRequest::TKind::Memo) {
      // Has no signal that ends the edit, and Return makes a new line in it, so the edit lasts
      // until another row is edited, Escape is pressed or code calls EndEditNode.
      auto* memo = new QPlainTextEdit;
      memo->setObjectName("PropertyMemo");
      memo->setPlainText(Q(r.Text));
      memo->setReadOnly(false);
      memo->installEventFilter(aForm);
      FEdit = memo;
    } else {
      return false;
    }
    // The control was created without a parent; from here on the tree owns it and the link's
    // pointer is a plain reference.
    FTree->setItemWidget(FNode, FColumn, FEdit);
    return true;
  }
  void BeginEdit() {
    FEdit->setFocus();
    // The list drops down at once, so one click on a row leads to the choice. In a tree that is
    // not visible there is no place for a popup.
    if (auto* combo = qobject_cast<QComboBox*>(FEdit); combo && FTree->isVisible()) combo->showPopup();
  }
  // The manager takes the control's content; its exception passes on.
  void EndEdit() {
    TEditResult result;
    if (auto* combo = qobject_cast<QComboBox*>(FEdit)) {
      result.Text = combo->currentText().toStdString();
      const int i = combo->currentIndex();
      const bool picked = i >= 0 && combo->itemText(i) == combo->currentText();
      // In an editable combo, Selected names an item only if it was newly picked; otherwise it is
      // -1 and Text counts. Starting at index 2, picking item 4 gives 4, while typing a text that
      // differs from the current item's, or leaving item 2 as it was, gives -1. A fixed list hands
      // over its index as it is.
      result.Selected = combo->isEditable() ? (picked && i != FCurrentComboIndex ? i : -1) : i;
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(FEdit)) {
      result.Text = memo->toPlainText().toStdString();
    }
    fManager->EndEdit(result);
  }
  QWidget* Edit() const { return FEdit; }
  QTreeWidgetItem* Node() const { return FNode; }

 private:
  QWidget* FEdit = nullptr;  // owned by the tree while placed there
  QTreeWidget* FTree;
  QTreeWidgetItem* FNode;
  // The value column; the same 1 is passed to Editing in BeginEditNode.
  int FColumn = 1;
  int FCurrentComboIndex = -1;
  TCustomTreeViewManager* fManager;
};

TForm_PropertyEditor::TForm_PropertyEditor(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_PropertyEditor");
  setWindowTitle(QStringLiteral("OCD"));
  resize(538, 723);
  // These options and the check marks set on the actions below must agree from the start:
  // setChecked does not emit triggered, so no handler brings them into line.
  fOptions = {Opt::peShowPropertyValueText, Opt::peShowDisabledProperties};

  // The hint serves as both menu text and tool tip. The form is the parent of each action and
  // deletes it.
  auto action = [this](const char* name, std::initializer_list<const char*> icons, const char* hint,
                       bool checkable = false) {
    auto* a = new QAction(ThemeIcon(icons), T(hint), this);
    a->setObjectName(name);
    a->setToolTip(T(hint));
    a->setCheckable(checkable);
    return a;
  };
  Action_ShowDisabledProperties = action("Action_ShowDisabledProperties", {"view-hidden", "view-visible"},
                                         "nicht editierbare Eigenschaften anzeigen", true);
  Action_ShowDisabledProperties->setChecked(true);
  Action_ShowCheckBoxProperties =
      action("Action_ShowCheckBoxProperties", {"checkbox", "dialog-ok-apply"}, "Checkbox anzeigen", true);
  Action_SelectAllCheckBoxes =
      action("Action_SelectAllCheckBoxes", {"edit-select-all"}, "alle Eigenschaften auswählen");
  Action_CopyCheckedProperties =
      action("Action_CopyCheckedProperties", {"edit-copy"}, "ausgewählte Eigenschaften kopieren");
  Action_ApplyCopiedProperties =
      action("Action_ApplyCopiedProperties", {"edit-paste"}, "kopierte Eigenschaften anwenden");
  Action_ProfilCheckedProperty = action("Action_ProfilCheckedProperty", {"document-save"},
                                        "ausgewählte Eigenschaften als eigenen Standard speichern");
  Action_ApplyProfil = action("Action_ApplyProfil", {"user-identity", "emblem-favorite"},
                              "Herstellervoreinstellungen des Artikels mit eigenem Standard überschreiben", true);
  Action_Dialog = action("Action_Dialog", {"document-properties", "configure"}, "Benutzerdefinierte Einstellungen");
  Action_Errors = action("Action_Errors", {"dialog-error", "dialog-warning"}, "Fehler");
  Action_Errors->setToolTip(T("es sind Fehler aufgetreten"));
  Action_ShowDebugg = action("Action_ShowDebugg", {}, "Debug");
  Action_ShowDebugg->setShortcut(QKeySequence(Qt::ALT | Qt::Key_I));
  Action_ShowDebugg->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  Action_PropertyValueViewOption =
      action("Action_PropertyValueViewOption", {"view-list-text", "view-list-details"}, "Anzeige Eigenschaftswerte");
  Action_ValueText = action("Action_ValueText", {}, "Eigenschaftswerte als Text", true);
  Action_ValueCode = action("Action_ValueCode", {}, "Eigenschaftswerte als Code", true);
  Action_ValueCodeAndText = action("Action_ValueCodeAndText", {}, "Eigenschaftswerte als Code und Text", true);
  Action_ValueText->setChecked(true);
  Action_SaveDump = action("Action_SaveDump", {"document-save-as"}, "Artikel-Dump speichern unter ...");
  Action_SaveDump->setVisible(false);
  Action_SaveDump->setEnabled(false);
  Action_OK = action("Action_OK", {}, "OK");
  // Disabled until there is something to work on: SetProfiles and SetCheckBoxOption switch most of
  // them on, UpdateApplyCopied the paste action.
  for (QAction* a : {Action_SelectAllCheckBoxes, Action_CopyCheckedProperties, Action_ProfilCheckedProperty,
                     Action_ApplyCopiedProperties, Action_ApplyProfil, Action_Dialog})
    a->setEnabled(false);

  // top panel: the hidden mode group and the graphic's area
  auto* top = new QWidget(this);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  ModeGroup = new QGroupBox(QStringLiteral("Mode"), top);
  ModeGroup->setObjectName("RadioGroup_Mode");
  auto* modeLayout = new QHBoxLayout(ModeGroup);
  UserMode = new QRadioButton(QStringLiteral("Usermode"), ModeGroup);
  DebugMode = new QRadioButton(QStringLiteral("Debugmode"), ModeGroup);
  UserMode->setChecked(true);
  modeLayout->addWidget(UserMode);
  modeLayout->addWidget(DebugMode);
  ModeGroup->setVisible(false);
  // An empty area for the article's graphic; showEvent hands it to the article's
  // OnArticleGraphicChange.
  Panel4 = new QWidget(top);
  Panel4->setObjectName("Panel4");
  topLayout->addWidget(ModeGroup);
  topLayout->addWidget(Panel4, 1);
  top->setMinimumHeight(0);

  // tool bar row
  ToolBarRow = new QWidget(this);
  auto* rowLayout = new QHBoxLayout(ToolBarRow);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  MainToolBar = new QToolBar(ToolBarRow);
  MainToolBar->setIconSize(QSize(16, 16));
  MainToolBar->addAction(Action_ShowDisabledProperties);
  MainToolBar->addAction(Action_ShowCheckBoxProperties);
  MainToolBar->addSeparator();
  MainToolBar->addAction(Action_SelectAllCheckBoxes);
  MainToolBar->addAction(Action_CopyCheckedProperties);
  MainToolBar->addAction(Action_ApplyCopiedProperties);
  MainToolBar->addSeparator();
  MainToolBar->addAction(Action_ProfilCheckedProperty);
  MainToolBar->addAction(Action_ApplyProfil);
  MainToolBar->addAction(Action_Dialog);
  MainToolBar->addSeparator();
  auto* valueMenu = new QMenu(this);
  valueMenu->addAction(Action_ValueText);
  valueMenu->addAction(Action_ValueCode);
  valueMenu->addAction(Action_ValueCodeAndText);
  Action_PropertyValueViewOption->setMenu(valueMenu);
  MainToolBar->addAction(Action_PropertyValueViewOption);
  // Splits the button in two: a click on it steps to the next display mode, the arrow beside it
  // opens the menu with all three.
  if (auto* b = qobject_cast<QToolButton*>(MainToolBar->widgetForAction(Action_PropertyValueViewOption)))
    b->setPopupMode(QToolButton::MenuButtonPopup);
  MainToolBar->addAction(Action_SaveDump);
  ErrorToolBar = new QToolBar(ToolBarRow);
  ErrorToolBar->setIconSize(QSize(16, 16));
  ErrorToolBar->addAction(Action_Errors);
  Action_Errors->setVisible(false);
  rowLayout->addWidget(MainToolBar, 1);
  rowLayout->addWidget(ErrorToolBar);
  ToolBarRow->setFixedHeight(28);

  Tree = new QTreeWidget(this);
  Tree->setObjectName("Tree");
  Tree->setColumnCount(2);
  Tree->setHeaderLabels({T("Eigenschaft"), T("Wert")});
  Tree->setColumnWidth(0, 140);
  Tree->header()->setStretchLastSection(true);
  Tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  Tree->setAllColumnsShowFocus(true);
  // Needed because AddRows gives each row the height its manager asks for.
  Tree->setUniformRowHeights(false);
  Tree->setItemDelegate(new TPropertyDelegate(Tree));
  Tree->addAction(Action_ShowDebugg);

  auto* bottom = new QWidget(this);
  auto* bottomLayout = new QVBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  EndArticleNumber = new QLineEdit(bottom);
  EndArticleNumber->setObjectName("Edit_EndArticleNumber");
  EndArticleNumber->setReadOnly(true);
  Price = new QLineEdit(bottom);
  Price->setObjectName("Edit_Price");
  Price->setReadOnly(true);
  LongText = new QPlainTextEdit(bottom);
  LongText->setObjectName("Memo_LongText");
  LongText->setReadOnly(true);
  bottomLayout->addWidget(EndArticleNumber);
  bottomLayout->addWidget(Price);
  bottomLayout->addWidget(LongText, 1);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  auto* middle = new QWidget(splitter);
  auto* middleLayout = new QVBoxLayout(middle);
  middleLayout->setContentsMargins(0, 0, 0, 0);
  middleLayout->setSpacing(0);
  middleLayout->addWidget(ToolBarRow);
  middleLayout->addWidget(Tree, 1);
  splitter->addWidget(top);
  splitter->addWidget(middle);
  splitter->addWidget(bottom);
  // The three heights add up to 201 + 393 + 129 = 723, the form's own height. The splitter fits
  // them to the space it really gets, as the button panel takes its share.
  splitter->setSizes({201, 393, 129});
  // Part 1 is the middle one, so extra height goes to the tree.
  splitter->setStretchFactor(1, 1);

  ButtonPanel = new QWidget(this);
  auto* buttons = new QHBoxLayout(ButtonPanel);
  buttons->addStretch(1);
  auto* ok = new QPushButton(T("OK"), ButtonPanel);
  ok->setObjectName("Button_OK");
  ok->setDefault(true);
  auto* cancel = new QPushButton(T("Abbrechen"), ButtonPanel);
  cancel->setObjectName("Button_Cancel");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  ButtonPanel->setFixedHeight(41);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter, 1);
  layout->addWidget(ButtonPanel);

  // Makes the error button blink by flipping its check mark every 600 ms while it is visible.
  // setChecked emits toggled but not triggered, so the blinking never opens the report.
  ErrorTimer = new QTimer(this);
  ErrorTimer->setInterval(600);
  connect(ErrorTimer, &QTimer::timeout, this, [this] {
    if (Action_Errors->isVisible()) Action_Errors->setChecked(!Action_Errors->isChecked());
  });
  Action_Errors->setCheckable(true);
  ErrorTimer->start();

  // The form talks to the user through these four function members, so replacing one changes the
  // dialogue without touching the code that asks.
  ShowError = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
  ShowInfo = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
  AskYesNo = [this](const QString& text) {
    return QMessageBox::information(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  AskDumpFile = [this](const QString& proposal) {
    QFileDialog d(this, T("Artikel-Dump speichern unter ..."), proposal);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(QStringLiteral("dump"));
    d.setNameFilter(QStringLiteral("Kelmoria Artivon Dump (*.dump)"));
    d.selectFile(proposal);
    // An empty string stands for a cancelled dialog; SaveDump tests for it.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return QString();
    return d.selectedFiles().front();
  };

  connect(Action_ShowDisabledProperties, &QAction::triggered, this, [this](bool on) {
    if (on)
      fOptions.insert(Opt::peShowDisabledProperties);
    else
      fOptions.erase(Opt::peShowDisabledProperties);
    Reinit();
  });
  connect(Action_ShowCheckBoxProperties, &QAction::triggered, this, [this](bool on) {
    SetCheckBoxOption(on);
    Reinit();
  });
  connect(Action_SelectAllCheckBoxes, &QAction::triggered, this, [this] { SelectAll(); });
  connect(Action_CopyCheckedProperties, &QAction::triggered, this, [this] { CopyCheckedProperties(); });
  connect(Action_ApplyCopiedProperties, &QAction::triggered, this, [this] { ApplyCopiedProperties(); });
  connect(Action_ProfilCheckedProperty, &QAction::triggered, this, [this] { SaveCheckedAsOwnStandard(); });
  // Only sets the flag in the profile: the rows are not rebuilt and the profile is not written to
  // its file here.
  connect(Action_ApplyProfil, &QAction::triggered, this, [this](bool on) {
    if (fUserProfile) fUserProfile->UseProfile = on;
  });
  connect(Action_Dialog, &QAction::triggered, this, [this] { ShowProfileDialog(); });
  connect(Action_Errors, &QAction::triggered, this, [this] { ShowErrorReport(); });
  connect(Action_ShowDebugg, &QAction::triggered, this, [this] {
    // isVisibleTo asks whether the group would show once the form does, so the switch also works
    // while the form itself is hidden. The two lines after it read the state just set.
    ModeGroup->setVisible(!ModeGroup->isVisibleTo(this));
    Action_SaveDump->setVisible(ModeGroup->isVisibleTo(this));
    Action_SaveDump->setEnabled(ModeGroup->isVisibleTo(this));
  });
  // One connection covers both directions, because the radio buttons exclude each other: choosing
  // Usermode switches this one off and calls the handler with false.
  connect(DebugMode, &QRadioButton::toggled, this, [this](bool on) {
    if (on)
      fOptions.insert(Opt::peDebug);
    else
      fOptions.erase(Opt::peDebug);
    Reinit();
  });
  // Steps round the modes: text (0), code (1), both (2), then 0 again.
  connect(Action_PropertyValueViewOption, &QAction::triggered, this, [this] { SetValueDisplay((fValueMode + 1) % 3); });
  connect(Action_ValueText, &QAction::triggered, this, [this] { SetValueDisplay(0); });
  connect(Action_ValueCode, &QAction::triggered, this, [this] { SetValueDisplay(1); });
  connect(Action_ValueCodeAndText, &QAction::triggered, this, [this] { SetValueDisplay(2); });
  connect(Action_SaveDump, &QAction::triggered, this, [this] { SaveDump(); });
  connect(Action_OK, &QAction::triggered, this, [this] { CopyCheckedProperties(); });
  connect(ok, &QPushButton::clicked, this, [this] {
    // Copies the checked properties before the dialog closes; with the check boxes off,
    // CopyCheckedProperties returns at once.
    Action_OK->trigger();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // a new selection opens the editor once the selection change is through
  connect(Tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
    if (!current) return;
    QMetaObject::invokeMethod(this, [this, current] { BeginEditNode(current); }, Qt::QueuedConnection);
  });
  // Clicking the row that is already current changes no selection, so after an ended or cancelled
  // edit this is what opens the editor again.
  connect(Tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
    if (!fLink) BeginEditNode(item);
  });
}

// Closes an open editor while Tree still exists, since the link's destructor calls into it. Qt
// deletes the child widgets later, in the base class. An unfinished input is dropped.
TForm_PropertyEditor::~TForm_PropertyEditor() { fLink.reset(); }

// Keeps the bare pointers and never deletes them, so the profiles must outlive the form. Either
// may be null, which leaves the actions that need it disabled. The pointers are set first because
// SetCheckBoxOption reads them.
void TForm_PropertyEditor::SetProfiles(TProfiles* aCopyProfile, TProfiles* aUserProfile) {
  fCopyProfile = aCopyProfile;
  fUserProfile = aUserProfile;
  Action_Dialog->setEnabled(fUserProfile != nullptr);
  Action_ApplyProfil->setEnabled(fUserProfile != nullptr);
  SetCheckBoxOption(ShowCheckBox());
}

// An embedded form has no OK and Cancel, and showEvent does not offer its graphic panel to the
// article.
void TForm_PropertyEditor::SetEmbedded(bool aEmbedded) {
  fEmbedded = aEmbedded;
  ButtonPanel->setVisible(!aEmbedded);
}

// Null while no row is being edited.
QWidget* TForm_PropertyEditor::Editor() const { return fLink ? fLink->Edit() : nullptr; }

// Keeps option, check mark and buttons in step. Copying and saving need the matching profile as
// well as visible check boxes. The rows themselves stay as they are, so the caller has to rebuild
// them.
void TForm_PropertyEditor::SetCheckBoxOption(bool aOn) {
  if (aOn)
    fOptions.insert(Opt::peShowPropertyCheckBox);
  else
    fOptions.erase(Opt::peShowPropertyCheckBox);
  Action_ShowCheckBoxProperties->setChecked(aOn);
  Action_SelectAllCheckBoxes->setEnabled(aOn);
  Action_CopyCheckedProperties->setEnabled(aOn && fCopyProfile);
  Action_ProfilCheckedProperty->setEnabled(aOn && fUserProfile);
}

// The order matters: the open link goes first, as its destructor needs the row that clear()
// deletes, and the check box option is set before BuildTree, which passes the options to the
// managers. Without a manager the tree stays empty; without an article Output clears the fields
// and hides the tool bar.
void TForm_PropertyEditor::Init(TCustomArticle* aArticle, bool aShowCheckBox, TCustomTreeViewManager* aTVMan) {
  fLink.reset();
  Tree->clear();
  fTVMan = aTVMan;
  fArticle = aArticle;
  SetCheckBoxOption(aShowCheckBox);
  if (fTVMan) BuildTree();
  Output();
}

void TForm_PropertyEditor::BuildTree() {
  // Keeps Tree silent while rows go in, so that no insert can start an edit through the
  // currentItemChanged handler.
  const QSignalBlocker block(Tree);
  const int count = fTVMan->SetRootNodeCount(fOptions);
  AddRows(nullptr, fTVMan, count, true);
}

// Adds the rows of one level and calls itself for the level below, where the row's own manager
// becomes the owner. aTop decides whether the owner is asked for root nodes or for its children.
void TForm_PropertyEditor::AddRows(QTreeWidgetItem* aParent, TCustomTreeViewManager* aOwner, int aCount, bool aTop) {
  for (int i = 0; i < aCount; ++i) {
    const TTreeNodeInit n = aTop ? aOwner->InitRootNode(i, fOptions) : aOwner->InitNode(i, fOptions);
    auto* item = new QTreeWidgetItem;
    item->setData(0, kManagerRole, QVariant::fromValue(reinterpret_cast<quintptr>(n.Manager)));
    item->setData(0, kOwnerRole, QVariant::fromValue(reinterpret_cast<quintptr>(aOwner)));
    item->setData(0, kIndexRole, i);
    item->setSizeHint(0, QSize(-1, n.Height));
    // Only these rows get a check state at all. EndEditNode and GetCheckedProperties take a valid
    // state as the sign that a row has a check box.
    if (n.CheckBox) item->setCheckState(0, Qt::Unchecked);
    if (aParent)
      aParent->addChild(item);
    else
      Tree->addTopLevelItem(item);
    if (n.Manager && n.HasChildren) AddRows(item, n.Manager, n.Manager->InitChildren(fOptions), false);
    // The expanded state belongs to the view, so the item must already be in the tree; that is why
    // it is added above and not after its children.
    if (n.Expanded) item->setExpanded(true);
  }
}

// Refills one row and then all rows below it from the managers' present state, without creating or
// removing any.
void TForm_PropertyEditor::RefreshItem(QTreeWidgetItem* aItem) {
  TCustomTreeViewManager* own = ManagerOf(aItem);
  for (int column = 0; column < 2; ++column) {
    // A manager asked about itself gets index -1; a row without one is answered by its owner,
    // which needs the row's index among its siblings.
    std::string text = own ? own->GetText(-1, column) : OwnerOf(aItem)->GetText(aItem->data(0, kIndexRole).toInt(), column);
    if (column == 1)
      if (auto* p = dynamic_cast<TOCDPropertyTreeViewManager*>(own)) text = p->PaintedValueText();
    aItem->setText(column, Q(text));
  }
  // Decided anew on each refresh, so a row hidden by one edit can come back after the next. A row
  // without a manager is always shown.
  aItem->setHidden(own && own->HideNodes(fOptions));
  QFont font = aItem->font(0);
  font.setBold(aItem->childCount() > 0);
  aItem->setFont(0, font);
  // Left empty for normal text, which takes back a colour set by an earlier refresh.
  QBrush brush;
  switch (own ? own->PaintText(fOptions) : TTreeTextColor::Normal) {
    case TTreeTextColor::Disabled: brush = palette().brush(QPalette::Disabled, QPalette::Text); break;
    case TTreeTextColor::Warning: brush = QBrush(Qt::red); break;
    case TTreeTextColor::Relevant: brush = QBrush(Qt::darkGreen); break;
    case TTreeTextColor::Normal: break;
  }
  for (int column = 0; column < 2; ++column) aItem->setForeground(column, brush);
  for (int i = 0; i < aItem->childCount(); ++i) RefreshItem(aItem->child(i));
}

// Runs after each Init and each finished edit. The fields are cleared before the first return, so
// nothing of a previous article stays visible.
void TForm_PropertyEditor::Output() {
  Tree->setUpdatesEnabled(false);
  for (int i = 0; i < Tree->topLevelItemCount(); ++i) RefreshItem(Tree->topLevelItem(i));
  Tree->setUpdatesEnabled(true);
  EndArticleNumber->clear();
  Price->clear();
  LongText->clear();
  ToolBarRow->setVisible(fArticle != nullptr);
  if (!fArticle) return;
  UpdateApplyCopied();
  if (fUserProfile) Action_ApplyProfil->setChecked(fUserProfile->UseProfile);
  // Shows the blinking error button while the article's check fails and hides it again once the
  // check passes.
  Action_Errors->setVisible(!fArticle->IsCommercialValid(true));
  // Other kinds of article leave number, price and long text empty.
  if (auto* ocd = dynamic_cast<TOCDArticle*>(fArticle)) {
    EndArticleNumber->setText(Q(ocd->Get_EndArticleNumber()));
    Price->setText(Q(ocd->ARPrices().GetPriceAsString()));
    QStringList lines;
    for (const auto& l : ocd->StaticLongText()) lines << Q(l);
    for (const auto& l : ocd->VariantLongText()) lines << Q(l);
    LongText->setPlainText(lines.join('\n'));
  }
}

// Moving to another row throws away an input still open in the old one; its manager is not told.
// The row already in edit is left alone, so a late queued call does not disturb the input.
void TForm_PropertyEditor::BeginEditNode(QTreeWidgetItem* aNode) {
  if (!aNode || (fLink && fLink->Node() == aNode)) return;
  fLink.reset();
  TCustomTreeViewManager* manager = ManagerOf(aNode);
  if (!manager || !manager->Editing(1)) return;
  TWaitCursor wait;
  // Held locally until the manager has supplied an editor. If it declines, the link is destroyed
  // here and fLink stays empty.
  auto link = std::make_unique<TPropertyEditLink>(Tree, aNode, manager);
  if (!link->PrepareEdit(this)) return;
  fLink = std::move(link);
  fLink->BeginEdit();
}

void TForm_PropertyEditor::EndEditNode() {
  // Several queued calls may arrive for one edit; the first closes the link, the later ones end
  // here.
  if (!fLink) return;
  QTreeWidgetItem* node = fLink->Node();
  try {
    fLink->EndEdit();
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));  // the edit stays open
    return;
  }
  // an edited property counts as chosen for copying
  if (node->data(0, Qt::CheckStateRole).isValid()) node->setCheckState(0, Qt::Checked);
  fLink.reset();
  if (auto* ocd = dynamic_cast<TOCDArticle*>(fArticle)) ocd->InitConfiguration(nullptr);
  node->setSelected(false);
  // Refreshes the whole tree, since one new value can change the texts, colours and visibility of
  // other rows as well as the price.
  Output();
}

// The link's destructor removes the control and the manager keeps its old value.
void TForm_PropertyEditor::CancelEditNode() { fLink.reset(); }

bool TForm_PropertyEditor::eventFilter(QObject* watched, QEvent* event) {
  if (fLink && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool memo = qobject_cast<QPlainTextEdit*>(fLink->Edit()) != nullptr;
    // A memo keeps Return for new lines. For a combo the key is swallowed, as the dialog would
    // otherwise take it as a press of its default button OK.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !memo) {
      // Queued because ending the edit removes the very control whose key event is still being
      // handled.
      QMetaObject::invokeMethod(this, [this] { EndEditNode(); }, Qt::QueuedConnection);
      return true;
    }
    // Swallowed too, so that Escape cancels the edit and not the whole dialog.
    if (key == Qt::Key_Escape) {
      QMetaObject::invokeMethod(this, [this] { CancelEditNode(); }, Qt::QueuedConnection);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Appends in tree order and does not empty aList first. Hidden rows count as well, and checked
// rows that are not properties are passed over.
void TForm_PropertyEditor::GetCheckedProperties(std::vector<TOCDArticleProperty*>& aList) const {
  for (QTreeWidgetItemIterator it(Tree); *it; ++it)
    if ((*it)->data(0, Qt::CheckStateRole).isValid() && (*it)->checkState(0) == Qt::Checked)
      if (auto* p = dynamic_cast<TOCDPropertyTreeViewManager*>(ManagerOf(*it))) aList.push_back(p->OCDArticleProperty());
}

// Takes only properties that are visible and enabled; check marks already set on other rows stay.
void TForm_PropertyEditor::SelectAll() {
  for (QTreeWidgetItemIterator it(Tree); *it; ++it)
    if (auto* p = dynamic_cast<TOCDPropertyTreeViewManager*>(ManagerOf(*it)))
      if (p->OCDArticleProperty()->IsVisible() && p->OCDArticleProperty()->IsEnabled())
        (*it)->setCheckState(0, Qt::Checked);
}

// Called on every Output with an article and after each copy. Without a copy profile the action
// stays disabled.
void TForm_PropertyEditor::UpdateApplyCopied() {
  Action_ApplyCopiedProperties->setEnabled(fCopyProfile && fCopyProfile->CountForManufID("") > 0);
}

void TForm_PropertyEditor::CopyCheckedProperties() {
  if (!ShowCheckBox() || !fCopyProfile) return;
  std::vector<TOCDArticleProperty*> list;
  GetCheckedProperties(list);
  // Going on with nothing checked is allowed if the user agrees; AddList then gets an empty list.
  if (list.empty() && !AskYesNo(T("Keine Eigenschaften zum Kopieren ausgewählt! Fortsetzen?"))) return;
  fCopyProfile->AddList(fArticle, &list, true);
  UpdateApplyCopied();
}

void TForm_PropertyEditor::ApplyCopiedProperties() {
  if (!fArticle || !fCopyProfile) return;
  // The copied values are fetched for this article's manufacturer and reach the article as one
  // string.
  const std::string reInit = fCopyProfile->GetReInit(fArticle->Get_ArticleManufactur());
  if (dynamic_cast<TOCDArticle*>(fArticle)) fArticle->ReInitCommercial(reInit);
  Reinit();
}

void TForm_PropertyEditor::SaveUserProfile() {
  // Without a loaded configuration there is no file name, so nothing is written and no message
  // appears.
  if (fUserProfile && qvoConfig) fUserProfile->SaveToFile(qvoConfig->ArtivonUserPropertieDefaultFileName());
}

void TForm_PropertyEditor::SaveCheckedAsOwnStandard() {
  if (!ShowCheckBox() || !fUserProfile) return;
  std::vector<TOCDArticleProperty*> list;
  GetCheckedProperties(list);
  // Unlike copying, saving with nothing checked is not offered as a choice: the user is told and
  // the profile stays untouched.
  if (list.empty()) {
    ShowInfo(T("Keine Eigenschaften ausgewählt!"));
    return;
  }
  fUserProfile->AddList(fArticle, &list, false);
  SaveUserProfile();
}

void TForm_PropertyEditor::ShowProfileDialog() {
  if (!fUserProfile) return;
  ShowProfilesDialog(*fUserProfile, this);
  // Read back because the flag may have changed in the dialog. The profile is then saved however
  // the dialog was closed.
  Action_ApplyProfil->setChecked(fUserProfile->UseProfile);
  SaveUserProfile();
}

// Sets two flags from one mode: 0 shows text only, 1 code only, 2 both. Each flag is removed in
// exactly one mode, so at least one is always on.
void TForm_PropertyEditor::SetValueDisplay(int aMode) {
  fValueMode = aMode;
  if (aMode == 1)
    fOptions.erase(Opt::peShowPropertyValueText);
  else
    fOptions.insert(Opt::peShowPropertyValueText);
  if (aMode == 0)
    fOptions.erase(Opt::peShowPropertyValueCode);
  else
    fOptions.insert(Opt::peShowPropertyValueCode);
  // The three menu entries do not exclude each other on their own. Clicking the active one would
  // uncheck it, and this sets its mark again.
  Action_ValueText->setChecked(aMode == 0);
  Action_ValueCode->setChecked(aMode == 1);
  Action_ValueCodeAndText->setChecked(aMode == 2);
  Reinit();
}

void TForm_PropertyEditor::ShowErrorReport() {
  auto* ocd = dynamic_cast<TOCDArticle*>(fArticle);
  if (!ocd) return;
  QDialog report;
  report.setWindowTitle(T("Error Report"));
  report.resize(500, 250);
  auto* memo = new QPlainTextEdit(&report);
  memo->setReadOnly(true);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setPlainText(Q(GetErrorLogReport(*ocd)));
  auto* layout = new QVBoxLayout(&report);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(memo);
  report.exec();
}

void TForm_PropertyEditor::SaveDump() {
  auto* ocd = dynamic_cast<TOCDArticle*>(fArticle);
  if (!ocd) return;
  std::string name = ocd->Get_ArticleManufactur() + "_" + ocd->Get_ArticleSerie() + "_" +
                     QString::fromStdString(ocd->Get_EndArticleNumber()).trimmed().toStdString() + ".dump";
  // Replaces characters that file names cannot hold on common systems. Manufacturer AB, series S/1
  // and number 12:3 give AB_S_1_12_3.dump. It must happen before the folder is put in front, whose
  // slashes have to stay.
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
      c = '_';
  const std::string folder = qvoConfig ? qvoConfig->DebugOutPutPath() : std::string();
  // With no folder configured the bare name is proposed.
  const QString file = AskDumpFile(Q(folder.empty() ? name : folder + "/" + name));
  if (file.isEmpty()) return;
  TWaitCursor wait;
  std::vector<std::string> lines;
  CreateDumpFile(*ocd, lines);
  // Binary mode keeps each line end a single \n on every platform; an existing file is replaced.
  std::ofstream out(file.toStdString(), std::ios::binary | std::ios::trunc);
  for (const auto& l : lines) out << l << "\n";
  // The picture is an extra: with no supplier set, or with empty data from it, the text dump
  // stands alone.
  if (!OnArticleBitmap3D) return;
  // the picture's bytes go to the file as they came, with no text conversion
  const std::vector<std::uint8_t> picture = OnArticleBitmap3D(100, 100);
  if (picture.empty()) return;
  // The ending is added to the full name, so a.dump gets its picture in a.dump.bmp.
  std::ofstream bmp((file + QStringLiteral(".bmp")).toStdString(), std::ios::binary | std::ios::trunc);
  bmp.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
}

// Builds the form, fills it with the check boxes off and returns the dialog's result. A given aRun
// takes the place of exec(); it must not keep the reference, as the form is destroyed on return.
int ShowPropertyEditorDialog(TOCDArticle& aArticle, TProfiles* aCopyProfile, TProfiles* aUserProfile, QWidget* aOwner,
                             const std::function<int(TForm_PropertyEditor&)>& aRun) {
  TForm_PropertyEditor editor(aOwner);
  editor.setWindowTitle(T("Fakturaeigenschaften (OCD)"));
  editor.SetProfiles(aCopyProfile, aUserProfile);
  editor.Init(&aArticle, false, aArticle.TreeViewManager());
  return aRun ? aRun(editor) : editor.exec();
}

void TForm_PropertyEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Gives the article the panel to draw in once the form is being shown.
  if (!fEmbedded && fArticle && fArticle->OnArticleGraphicChange) fArticle->OnArticleGraphicChange(fArticle, Panel4);
}

void TForm_PropertyEditor::done(int aResult) {
  // Accept and reject both come through here. The two nulls tell the receiver to let go of Panel4
  // before the form closes and is destroyed.
  if (fArticle && fArticle->OnArticleGraphicChange) fArticle->OnArticleGraphicChange(nullptr, nullptr);
  QDialog::done(aResult);
}

}  // namespace kelmoria::configurator::artivonx

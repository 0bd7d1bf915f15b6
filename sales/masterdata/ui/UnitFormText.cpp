/*
 * Builds an editor for reusable text blocks, with an icon list of folders and texts on the left
 * and a rich text editor on the right. FData holds the entries, the current folder and the entry
 * being edited; list items carry just an index into FData->Items(). Code that changes the entries
 * therefore has to call ShowItems afterwards, or the indexes go stale. The same form runs as a
 * modal dialog with a button panel or as an MDI child without it. Loading is started by a timer
 * after construction, and the edited text is saved when another entry is opened or the form
 * closes.
 */
#include "UnitFormText.h"

#include <QAction>
#include <QBuffer>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

#include "IconTheme.h"
#include "Rtf.h"
#include "Translation.h"
#include "Unit1Sales.h"
#include "UnitDMMain.h"
#include "UnitFrameRichEdit.h"
#include "UnitSalesImages.h"
#include "UnitSalesShellHooks.h"
#include "UnitStandardLook.h"
#include "QtText.h"
#include "SalesCoreUiSlots.h"

namespace kelmoria {

namespace {
// A function and not a constant, so the translation is looked up at the time of use and not during
// static initialisation.
QString Title() { return T("Textbausteine"); }
// The item data role that stores the entry's position in FData->Items().
constexpr int kItemIndex = Qt::UserRole;

}  // namespace

TFormText::TFormText(TDMMain& dm, QWidget* owner) : TFrmModalMDI(owner), dm_(dm) { Build(true); }

TFormText::TFormText(TDMMain& dm, TAsMDIChild tag, QMdiArea* area) : TFrmModalMDI(tag, area), dm_(dm) {
  Build(false);
}

TFormText::~TFormText() = default;

// Shared by both constructors. The modal flag affects just the visibility of the bottom panel; its
// buttons are created and connected in both cases.
void TFormText::Build(bool modal) {
  setObjectName("FormText");
  setWindowTitle(Title());
  FData = std::make_unique<TTextbausteine>(dm_);

  // Creates an action owned by the form, with a fixed object name and translated texts; the hint
  // serves as tooltip and status text.
  auto action = [this](const char* name, const char* caption, const char* hint, const char* icon) {
    auto* a = new QAction(ThemeIcon({icon}), T(caption), this);
    a->setObjectName(name);
    a->setToolTip(T(hint));
    a->setStatusTip(T(hint));
    return a;
  };
  A_Close = action("A_Close", "Schließen", "Formular schließen", "window-close");
  A_NewFolder = action("A_NewFolder", "Neuen Ordner anlegen", "Neuen Ordner anlegen", "folder-new");
  A_NewTextbaustein =
      action("A_NewTextbaustein", "Neuen Textbaustein anlegen", "Neuen Textbaustein anlegen", "document-new");
  A_Rename = action("A_Rename", "Umbenennen", "Umbenennen", "edit-rename");
  A_Delete = action("A_Delete", "Löschen", "Löschen", "edit-delete");
  A_Copy = action("A_Copy", "Kopieren", "Kopieren", "edit-copy");
  A_Cut = action("A_Cut", "Ausschneiden", "Ausschneiden", "edit-cut");
  A_Paste = action("A_Paste", "Einfügen", "Einfügen", "edit-paste");

  auto* layout = new QVBoxLayout(this);
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setIconSize(QSize(kSalesImageSize, kSalesImageSize));
  ToolBar1->addAction(A_Close);
  ToolBar1->addSeparator();
  for (QAction* a : {A_NewFolder, A_NewTextbaustein, A_Rename, A_Delete}) ToolBar1->addAction(a);
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName("MainMenu1");
  QMenu* edit = MainMenu1->addMenu(T("Bearbeiten"));
  for (QAction* a : {A_NewFolder, A_NewTextbaustein, A_Rename, A_Delete}) edit->addAction(a);
  MainMenu1->setVisible(false);  // merged into the main window's menu
  PopupMenu1 = new QMenu(this);
  for (QAction* a : {A_NewFolder, A_NewTextbaustein, A_Rename, A_Delete}) PopupMenu1->addAction(a);
  PopupMenu1->addSeparator();
  for (QAction* a : {A_Copy, A_Cut, A_Paste}) PopupMenu1->addAction(a);
  layout->addWidget(ToolBar1);

  auto* splitter = new QSplitter(this);
  ListView1 = new QListWidget(splitter);
  ListView1->setObjectName("ListView1");
  ListView1->setViewMode(QListView::IconMode);
  ListView1->setIconSize(QSize(32, 32));
  ListView1->setResizeMode(QListView::Adjust);
  ListView1->setMovement(QListView::Static);
  ListView1->setWordWrap(true);
  ListView1->setGridSize(QSize(96, 72));
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  // Editing in place starts with the platform's edit key and not with a double click, which is
  // left free to open an entry. A finished edit arrives through itemChanged below.
  ListView1->setEditTriggers(QAbstractItemView::EditKeyPressed);
  auto* right = new QWidget(splitter);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  FrameRichEdit1 = new TFrameRichEdit(right);
  rightLayout->addWidget(FrameRichEdit1, 1);
  auto* editButtons = new QHBoxLayout;
  ButtonSaveRichEdit = new QPushButton(T("Speichern"), right);
  ButtonSaveRichEdit->setObjectName("ButtonSaveRichEdit");
  ButtonSaveRichEdit->setToolTip(T("Änderungen am Text speichern"));
  ButtonCancelRichEdit = new QPushButton(T("Verwerfen"), right);
  ButtonCancelRichEdit->setObjectName("ButtonCancelRichEdit");
  ButtonCancelRichEdit->setToolTip(T("Änderungen am Text verwerfen"));
  editButtons->addStretch(1);
  editButtons->addWidget(ButtonSaveRichEdit);
  editButtons->addWidget(ButtonCancelRichEdit);
  rightLayout->addLayout(editButtons);
  splitter->addWidget(ListView1);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 2);
  splitter->setSizes({240, 760});
  // the bars stay whole: the editor side is never narrower than they are
  right->setMinimumWidth(std::max(FrameRichEdit1->ToolBar->sizeHint().width(),
                                  FrameRichEdit1->FormatBar->sizeHint().width()) + 8);
  layout->addWidget(splitter, 1);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto* bottom = new QHBoxLayout(Panel1);
  bottom->addStretch(1);
  BitBtn1 = new QPushButton(SalesGlyph("OKBITMAP2"), T("Übernehmen"), Panel1);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn2 = new QPushButton(SalesGlyph("CANCELBITMAP2"), T("Abbrechen"), Panel1);
  BitBtn2->setObjectName("BitBtn2");
  bottom->addWidget(BitBtn1);
  bottom->addWidget(BitBtn2);
  layout->addWidget(Panel1);
  // As an MDI child the form has no result to hand back, so the accept and cancel buttons are
  // hidden.
  Panel1->setVisible(modal);

  // The value is both preset and result. It is overwritten only on OK, so a cancelled prompt
  // leaves the caller's string as it was.
  InputQuery = [this](const QString& prompt, QString& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(this, Title(), prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = text;
    return ok;
  };
  Ask = [this](const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    return MessageDlg(text, type, buttons, this);
  };

  connect(A_Close, &QAction::triggered, this, [this] { CloseForm(this); });
  connect(A_NewFolder, &QAction::triggered, this, [this] {
    Guarded([this] {
      QString name;
      if (!InputQuery(T("Geben Sie den Namen der neuen Kategorie ein:"), name)) return;
      FData->NewFolder(name.toStdString());
      ShowItems();
    });
  });
  connect(A_NewTextbaustein, &QAction::triggered, this, [this] {
    Guarded([this] {
      // Texts cannot be created at the top level, where there is no current folder, so this is
      // tested before the name is asked for.
      if (!FData->CurrentFolder()) {
        Ask(T("Textbausteine können nur innerhalb eines Ordner erstellt werden."), TMsgDlgType::mtConfirmation, mbOK);
        return;
      }
      QString name;
      if (!InputQuery(T("Name des Textbausteins:"), name)) return;
      FData->NewText(name.toStdString());
      ShowItems();
    });
  });
  connect(A_Rename, &QAction::triggered, this, [this] {
    Guarded([this] {
      const TTxtItem* item = SelectedItem();
      // The entry that leads up a level is not renamed here, just as it is not editable in the
      // list.
      if (!item || item->Up) return;
      QString name = Q(item->Data->Name);
      if (!InputQuery(T("Neuer Name:"), name)) return;
      FData->Rename(item->Data, name.toStdString());
      ShowItems();
    });
  });
  connect(A_Delete, &QAction::triggered, this, [this] {
    Guarded([this] {
      const TTxtItem* item = SelectedItem();
      if (!item) return;
      TTxtData* data = item->Data;
      const QString text =
          data->IsFolder ? T("Möchten Sie die Kategorie %s wirklich löschen? Achtung! Es werden auch alle "
                             "untergeordneten Kategorien gelöscht!")
                         : T("Möchten Sie den Textbaustein %s wirklich löschen?");
      if (Ask(QString(text).replace("%s", Q(data->Name)), TMsgDlgType::mtWarning, mbYes | mbNo) != mrYes) return;
      // The comparison is made before Delete, while the pointer still refers to an existing entry.
      // Afterwards the editor is cleared if this entry was being edited or if nothing is being
      // edited any more, as may happen when a folder is deleted.
      const bool wasEdited = FData->Edited() == data;
      FData->Delete(data);
      if (wasEdited || !FData->Edited()) SetEditing(false);
      ShowItems();
    });
  });
  connect(A_Copy, &QAction::triggered, this, [this] {
    const TTxtItem* item = SelectedItem();
    // Copy reports false for an entry it does not take over, and the user is told that folders
    // cannot be copied.
    if (item && !FData->Copy(item->Data))
      Ask(T("Ordner Kopieren nicht implementiert."), TMsgDlgType::mtInformation, mbOK);
  });
  connect(A_Cut, &QAction::triggered, this, [this] {
    const TTxtItem* item = SelectedItem();
    if (!item) return;
    // Determined before Cut, since the entry may no longer be the edited one afterwards. If it
    // was, the editor is cleared and disabled.
    const bool wasEdited = FData->Edited() == item->Data;
    FData->Cut(item->Data);
    if (wasEdited) SetEditing(false);
    ShowItems();
  });
  connect(A_Paste, &QAction::triggered, this, [this] {
    Guarded([this] {
      const TTxtItem* item = SelectedItem();
      // A copy of the selected entry is passed on, so the argument does not point into the list
      // that Paste may change. Without a selection, Paste receives a null pointer.
      const TTxtItem selected = item ? *item : TTxtItem{};
      if (FData->Paste(item ? &selected : nullptr) == TTextbausteine::TPaste::NeedsFolder)
        Ask(T("Textbausteine können nur innerhalb eines Ordner erstellt werden."), TMsgDlgType::mtInformation, mbOK);
      ShowItems();
    });
  });
  connect(ListView1, &QListWidget::itemActivated, this, [this] { Guarded([this] { OpenSelected(); }); });
  connect(ListView1, &QListWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(p)); });
  connect(ListView1, &QListWidget::itemChanged, this, [this](QListWidgetItem* w) {
    // Setting data or flags on an item emits itemChanged too. Without this test, filling the list
    // would be taken for renaming by the user.
    if (FFilling) return;
    Guarded([this, w] {
      const int index = w->data(kItemIndex).toInt();
      const auto& items = FData->Items();
      // The index is checked against the present list, and the entry leading up is skipped. The
      // new text is read from the item before ShowItems clears the list and destroys it.
      if (index < 0 || size_t(index) >= items.size() || items[size_t(index)].Up) return;
      FData->Rename(items[size_t(index)].Data, w->text().toStdString());
      ShowItems();
    });
  });
  connect(ButtonSaveRichEdit, &QPushButton::clicked, this, [this] { Guarded([this] { SaveText(); }); });
  connect(ButtonCancelRichEdit, &QPushButton::clicked, this, [this] {
    Guarded([this] {
      // Puts the stored text back into the editor, which discards what was typed since the last
      // save. The entry stays open for editing.
      if (TTxtData* edited = FData->Edited(); edited && !edited->IsFolder) FrameRichEdit1->SetRichText(edited->Text);
    });
  });
  // This button and the cancel button both save the open text first; they differ in the dialog
  // result. Discarding changes is the job of ButtonCancelRichEdit.
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    Guarded([this] { SaveText(); });
    accept();
  });
  connect(BitBtn2, &QPushButton::clicked, this, [this] {
    Guarded([this] { SaveText(); });
    reject();
  });

  ApplyStandardLook(this);
  SetEditing(false);
  // Loading waits for a single shot after 200 ms, which needs a running event loop. The
  // constructor thus returns quickly and the window can appear before the entries are read.
  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setInterval(200);
  connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { LoadTexte(); }); });
  Timer1->start();
  resize(900, 560);
  Loaded();
}

// Shows a std::exception as a message so that it does not pass through Qt's event loop. The rest
// of the wrapped work is skipped, but statements after the Guarded call still run.
void TFormText::Guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    ShowException(e, this);
  }
}

// Switches the editor and its two buttons together. Switching off also empties the editor, so a
// text still to be kept must be saved beforehand; switching on leaves filling it to the caller.
void TFormText::SetEditing(bool on) {
  if (!on) FrameRichEdit1->SetRichText("");
  FrameRichEdit1->setEnabled(on);
  ButtonSaveRichEdit->setEnabled(on);
  ButtonCancelRichEdit->setEnabled(on);
}

// Loads the entries, then resets the editor and fills the list, in this order because ShowItems
// reads what Load has provided. The wait cursor guard covers the whole function.
void TFormText::LoadTexte() {
  TWaitCursorGuard wait;
  Timer1->stop();
  FData->Load();
  SetEditing(false);
  ShowItems();
}

// Rebuilds the list for the entries FData currently offers. FFilling is set meanwhile so that the
// itemChanged handler ignores the signals caused here. The old selection is lost, so SelectedItem
// returns null until something is selected again.
void TFormText::ShowItems() {
  FFilling = true;
  ListView1->clear();
  const auto& items = FData->Items();
  for (size_t i = 0; i < items.size(); ++i) {
    const TTxtItem& item = items[i];
    auto* w = new QListWidgetItem(
        ThemeIcon({item.Data->IsFolder ? "folder" : "text-x-generic"}),
        Q(item.Caption), ListView1);
    w->setData(kItemIndex, int(i));
    if (!item.Up) w->setFlags(w->flags() | Qt::ItemIsEditable);  // "..." keeps its caption
  }
  FFilling = false;
}

// Translates the selected list item into its entry, or null if nothing is selected. An item can be
// current without being selected, hence the second test. The pointer refers into FData->Items()
// and must not be used after that list has changed.
const TTxtItem* TFormText::SelectedItem() const {
  const QListWidgetItem* w = ListView1->currentItem();
  if (!w || !w->isSelected()) return nullptr;
  const int index = w->data(kItemIndex).toInt();
  const auto& items = FData->Items();
  return index >= 0 && size_t(index) < items.size() ? &items[size_t(index)] : nullptr;
}

void TFormText::OpenSelected() {
  const TTxtItem* selected = SelectedItem();
  if (!selected) return;
  // Copied because saving and opening may change the list that the pointer refers to.
  const TTxtItem item = *selected;
  // Must run before Open: SaveText writes the editor's content to the entry edited at that moment.
  // After Open this could already be the new entry, which would then receive the old text.
  SaveText();
  FData->Open(item);
  if (item.Up || item.Data->IsFolder) {
    SetEditing(false);
    ShowItems();
    return;
  }
  SetEditing(true);
  try {
    FrameRichEdit1->SetRichText(item.Data->Text);
  } catch (const rtf::ERtfError&) {
    // a stored text that cannot be read is neither shown nor overwritten
    FData->StopEditing();
    SetEditing(false);
    // Passed on so that the Guarded wrapper around the activation handler can show the message.
    throw;
  }
}

// Writes the editor's content back to the edited entry. It does nothing when no entry or a folder
// is being edited, so callers may use it without checking first.
void TFormText::SaveText() {
  TTxtData* edited = FData->Edited();
  if (!edited || edited->IsFolder) return;
  FData->SaveText(FrameRichEdit1->GetRichText());
}

void TFormText::SaveTextToStream(QBuffer* stream) {
  if (!stream) return;
  // A selected folder or the entry leading up writes nothing. With no selection at all, the
  // editor's present content is still written, as RTF bytes and including unsaved changes.
  if (const TTxtItem* item = SelectedItem(); item && (item->Up || item->Data->IsFolder)) return;
  const std::string rtf = FrameRichEdit1->GetRichText();
  stream->write(rtf.data(), qint64(rtf.size()));
}

// Returns an empty ID when nothing is selected, or when the selection is a folder or the entry
// leading up.
TUID TFormText::GetTextID() const {
  const TTxtItem* item = SelectedItem();
  if (!item || item->Up || item->Data->IsFolder) return {};
  return item->Data->ID;
}

void TFormText::closeEvent(QCloseEvent* event) {
  // The text is saved before the base class handles the event, while the editor and FData are
  // still in place.
  Guarded([this] { SaveText(); });
  TFrmModalMDI::closeEvent(event);
}

// Registers a factory under the action's name; the form itself is created when the factory is
// called. Without a data module it returns an empty view. Otherwise the form's menu bar is
// returned along with the form, which keeps the bar itself hidden.
void RegisterTextbausteine() {
  SalesCoreUiSlots().Views["A_Textbausteine"] = [](TForm1Sales& main) -> TSalesView {
    if (!DMMain) return {};
    auto* form = new TFormText(*DMMain, TFrmModalMDI::TAsMDIChild{}, main.MDIArea);
    return {form, form->MainMenu1};
  };
}

}  // namespace kelmoria

/*
 * Edits one article in a dialog with tabbed pages and registers that dialog in the slots of the
 * master data. TFormArtikelEdit wraps TFrameArtikelEdit, which owns the data module and lends it
 * to the page frames; these bind their fields to the module's in-memory tables. Init opens the
 * row, the pages write into it, and Beenden commits pending input, then saves or discards. Once
 * Beenden has succeeded, further calls do nothing until the next Init. The frames must release the
 * module before it is destroyed. Messages and questions go through slots first, with message boxes
 * as the fallback.
 */
#include "UnitArtikelEdit.h"

#include "Rtf.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "MemTableModel.h"
#include "ReportText.h"
#include "TranslateWidgets.h"
#include "Translation.h"
#include "Unit1Sales.h"
#include "UnitAdrUiHelpers.h"
#include "UnitChoiceModel.h"
#include "UnitDMArtikel.h"
#include "UnitDMLookups.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameArtikelkalkulation.h"
#include "UnitFrameArtikelliste.h"
#include "UnitFrameBestellLager.h"
#include "UnitMasterdataDB.h"
#include "UnitMessages.h"
#include "UnitOptionen.h"
#include "UnitSalesImages.h"
#include "UnitStandardLook.h"
#include "UnitWarenkorb.h"
#include "UnitNumberFields.h"
#include "UnitSalesFormat.h"
#include "SalesMasterdataUiSlots.h"

namespace kelmoria {

using memtable::TState;

namespace {

// Options page of the info texts.
constexpr int kOptInfotexte = 6;

// Without a configuration object this counts as sales mode; only ForceSalesLight switches it off.
bool SalesMode() { return !(qvoConfig && qvoConfig->ForceSalesLight); }

void ShowEditError(QWidget* parent, const std::string& text) {
  if (SalesMasterdataUiSlots().ArtikelEdit.ShowError)
    SalesMasterdataUiSlots().ArtikelEdit.ShowError(parent, text);
  else
    MessageDlg(QStr(text), TMsgDlgType::mtError, mbOK, parent);
}

bool AskEdit(QWidget* parent, const std::string& text) {
  if (SalesMasterdataUiSlots().ArtikelEdit.AskYesNo) return SalesMasterdataUiSlots().ArtikelEdit.AskYesNo(parent, text);
  // Closing the box without an answer counts as no.
  return MessageDlg(QStr(text), TMsgDlgType::mtConfirmation, mbYes | mbNo, parent) == mrYes;
}

// A new row in an otherwise empty table need not be counted as a record before it is posted, so
// the insert state counts as a row too.
bool HasRow(const memtable::TMemTable& t) {
  return t.Active() && (t.RecordCount() > 0 || t.State() == TState::Insert);
}

QDoubleSpinBox* Zahl(QWidget* parent, int decimals, double min = -1e9, double max = 1e9) {
  auto* s = new QDoubleSpinBox(parent);
  s->setGroupSeparatorShown(true);  // "1.250,00" as in the grids
  SelectAllOnFocus(s);
  // The decimals come before the range because the spin box rounds its bounds to the decimals in
  // force. The range has to be set in any case: Qt's default would stop at 99.99.
  s->setDecimals(decimals);
  s->setRange(min, max);
  s->setAlignment(Qt::AlignRight);
  return s;
}

// The three article texts are RTF in the tenant; the editor shows them with
// their formatting and writes RTF back, and leaves a text untouched unless
// it is typed in. Loads block the edit's signals, so only typing arrives here.
void BindText(QTextEdit* edit, memtable::TMemTable* table, const std::string& field) {
  // The edit is the context object, so the connection ends with it. The table is captured as a
  // pointer and has to live as long as the edit can still change.
  QObject::connect(edit, &QTextEdit::textChanged, edit, [edit, table, field] {
    if (!HasRow(*table)) return;
    // The first keystroke takes a row that is only being shown into edit state; the value is set
    // after that.
    if (table->State() == TState::Browse) table->Edit();
    // An emptied text is stored as null, because even an empty document written as RTF is not an
    // empty string.
    table->SetValue(field, edit->document()->isEmpty() ? db::TValue{} : db::TValue{rtf::WriteRtf(*edit->document())});
  });
}

void LoadText(QTextEdit* edit, const std::string& text) {
  // The same edit is used for one record after another. A damaged text may have locked it earlier,
  // so the lock is lifted before each load.
  edit->setReadOnly(false);
  if (rtf::IsRtf(text)) {
    try {
      rtf::ReadRtf(text, *edit->document());
      return;
    } catch (const rtf::ERtfError&) {
      // a damaged text is shown as it is stored and not written over
      edit->setPlainText(QString::fromStdString(text));
      edit->setReadOnly(true);
      return;
    }
  }
  // Stored text without RTF is shown as it is. It turns into RTF in the row with the first change
  // the user types.
  edit->setPlainText(QString::fromStdString(text));
}

}  // namespace

// The module's boxes as message boxes of the editor.
class TArtikelEditDialogs : public TArtikelDialogs, public TLockDialogs, public TArtKonditionDialogs {
 public:
  explicit TArtikelEditDialogs(QWidget* owner) : owner_(owner) {}
  void ShowError(const std::string& text) override { ShowEditError(owner_, text); }
  void Information(const std::string& text) override {
    // Information shares the hook for errors, so a hook sees no difference between the two.
    if (SalesMasterdataUiSlots().ArtikelEdit.ShowError)
      SalesMasterdataUiSlots().ArtikelEdit.ShowError(owner_, text);
    else
      MessageDlg(QStr(text), TMsgDlgType::mtInformation, mbOK, owner_);
  }
  bool AskYesNo(const std::string& text) override { return AskEdit(owner_, text); }
  TAntwort AskYesNoCancel(const std::string& text) override {
    // The hook knows yes and no only: false becomes Nein, and Abbrechen cannot come back on this
    // path.
    if (SalesMasterdataUiSlots().ArtikelEdit.AskYesNo)
      return SalesMasterdataUiSlots().ArtikelEdit.AskYesNo(owner_, text) ? TAntwort::Ja : TAntwort::Nein;
    const int r = MessageDlg(QStr(text), TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel, owner_);
    // Closing the box falls into the last case and is treated as a cancel, not as a no.
    return r == mrYes ? TAntwort::Ja : r == mrNo ? TAntwort::Nein : TAntwort::Abbrechen;
  }
  // A cancelled file dialog gives an empty path.
  std::string PictureOpenFile() override {
    return QFileDialog::getOpenFileName(owner_, QStr(_("Bild einfügen")), {},
                                        QStr(_("Bilder")) + QStringLiteral(" (*.jpg *.jpeg *.bmp)"))
        .toStdString();
  }
  std::string PictureSaveFile() override {
    return QFileDialog::getSaveFileName(owner_, QStr(_("Bild speichern unter...")), {},
                                        QStringLiteral("JPEG (*.jpg)"))
        .toStdString();
  }
  bool Confirm(const std::string& text) override { return AskEdit(owner_, text); }
  bool WarnYesNo(const std::string& text) override { return AskEdit(owner_, text); }
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& text) override {
    if (SalesMasterdataUiSlots().ArtikelEdit.InputBox)
      return SalesMasterdataUiSlots().ArtikelEdit.InputBox(owner_, caption, prompt, text);
    bool ok = false;
    const QString v = QInputDialog::getText(owner_, QStr(caption), QStr(prompt), QLineEdit::Normal, QStr(text), &ok);
    // Cancel is told apart from an empty input: nullopt means the user backed out, an empty string
    // means OK on an empty field.
    if (!ok) return std::nullopt;
    return v.toStdString();
  }

 private:
  QWidget* owner_;
};

// Lets the host fill the list just before it opens. A failing fill is reported and the popup then
// opens with the rows it already has, so no exception escapes into Qt's event handling.
void TDropDownCombo::showPopup() {
  if (BeforeDropDown) {
    try {
      // The guard lives inside the try block, so the wait cursor has ended before the catch shows
      // its message.
      TWaitCursorGuard wait;
      BeforeDropDown();
    } catch (const std::exception& e) {
      ShowEditError(this, e.what());
    }
  }
  QComboBox::showPopup();
}

// ------------------------------------------------------------------ head

TFrameArtikelkopf::TFrameArtikelkopf(TDMMain& dm, QWidget* parent)
    : TAbstractFrame(parent), dm_(dm), binder_(new TMemTableBinder(this)) {
  setObjectName(QStringLiteral("FrameArtikelkopf"));
  auto* outer = new QVBoxLayout(this);
  GroupBox1 = new QGroupBox(QStr(_("Artikelkopf ")), this);
  outer->addWidget(GroupBox1);
  auto* g = new QGridLayout(GroupBox1);
  EditArtikelnummer = new QLineEdit(GroupBox1);
  EditArtikelnummer->setObjectName(QStringLiteral("DBEditArtikelnummer"));
  EditMatchcode = new QLineEdit(GroupBox1);
  EditMatchcode->setObjectName(QStringLiteral("DBEditMatchcode"));
  EditKurztext = new QLineEdit(GroupBox1);
  EditKurztext->setObjectName(QStringLiteral("DBEditKurztext"));
  ComboWarengruppe = new QComboBox(GroupBox1);
  ComboWarengruppe->setObjectName(QStringLiteral("wwDBComboBoxWarengruppe"));
  auto* buttonWg = new QPushButton(QStr(_("...")), GroupBox1);
  buttonWg->setObjectName(QStringLiteral("ButtonWarengruppe"));
  buttonWg->setToolTip(QStr(_("Warengruppeneingabe öffnen")));
  buttonWg->setFixedWidth(28);
  g->addWidget(AdrLabel(GroupBox1, "Artikelnummer:", true), 0, 0);
  g->addWidget(EditArtikelnummer, 0, 1);
  g->addWidget(AdrLabel(GroupBox1, "Matchcode:", true), 1, 0);
  g->addWidget(EditMatchcode, 1, 1);
  g->addWidget(AdrLabel(GroupBox1, "Kurztext:", true), 2, 0);
  g->addWidget(EditKurztext, 2, 1);
  g->addWidget(AdrLabel(GroupBox1, "Warengruppe:"), 3, 0);
  auto* wg = new QHBoxLayout;
  wg->addWidget(ComboWarengruppe, 1);
  wg->addWidget(buttonWg);
  g->addLayout(wg, 3, 1);

  // info fields beside the head
  auto* buttonInfo = new QPushButton(QStr(_("...")), GroupBox1);
  buttonInfo->setObjectName(QStringLiteral("ButtonInfoText"));
  buttonInfo->setFixedWidth(28);
  for (int i = 0; i < 3; ++i) {
    const char* caption[3] = {"Info1:", "Info2:", "Info3:"};
    LabelInfo[i] = new QLabel(QStr(_(caption[i])), GroupBox1);
    ComboInfo[i] = new TDropDownCombo(GroupBox1);
    ComboInfo[i]->setEditable(true);
    ComboInfo[i]->setObjectName(QStringLiteral("wwDBLookupComboInfoText%1").arg(i + 1));
    ComboInfo[i]->view()->setMinimumWidth(400);
    g->addWidget(LabelInfo[i], i, 2);
    g->addWidget(ComboInfo[i], i, 3);
    const int which = i + 1;
    // Refills the suggestions from the module on each drop-down. which counts from 1 and the
    // arrays from 0: for which = 2 the rows come from InfoTexte2, field INFO2, and go into
    // ComboInfo[1].
    ComboInfo[i]->BeforeDropDown = [this, which] {
      if (!modul_) return;
      modul_->OpenInfoTexte(which);
      const memtable::TMemTable* t[3] = {&modul_->InfoTexte1, &modul_->InfoTexte2, &modul_->InfoTexte3};
      // clear() also empties the edit line of an editable combo. The text is put back afterwards,
      // and the blocked signals keep the refill from looking like an input.
      const QString current = ComboInfo[which - 1]->currentText();
      const QSignalBlocker block(ComboInfo[which - 1]);
      ComboInfo[which - 1]->clear();
      for (std::size_t r = 0; r < t[which - 1]->RecordCount(); ++r)
        ComboInfo[which - 1]->addItem(QStr(t[which - 1]->RowAt(r).AsString("INFO" + std::to_string(which))));
      ComboInfo[which - 1]->setCurrentText(current);
    };
  }
  g->addWidget(buttonInfo, 0, 4);
  ButtonArtivon = new QPushButton(QStr(_("aus Artivon übernehmen")), GroupBox1);
  ButtonArtivon->setObjectName(QStringLiteral("ButtonArtivon"));
  g->addWidget(ButtonArtivon, 3, 3);

  // description and picture
  g->addWidget(new QLabel(QStr(_("Artikelbeschreibung:")), GroupBox1), 4, 0, 1, 2);
  auto* texte = new QHBoxLayout;
  // Pointers to the members, so that the loop can create the edits and assign them in one go. The
  // three arrays belong together by index. Pasted text loses its formatting, while formatted text
  // from the row keeps it.
  QTextEdit** edits[3] = {&TextStamm, &TextVari, &TextUser};
  const char* titel[3] = {"Allgemein", "Variantentext", "Eigener Text"};
  const char* namen[3] = {"TEXT_STAMM", "TEXT_VARI", "TEXT_USER"};
  for (int i = 0; i < 3; ++i) {
    auto* box = new QGroupBox(QStr(_(titel[i])), GroupBox1);
    auto* l = new QVBoxLayout(box);
    *edits[i] = new QTextEdit(box);
    (*edits[i])->setObjectName(QString::fromLatin1(namen[i]));
    (*edits[i])->setAcceptRichText(false);
    l->addWidget(*edits[i]);
    texte->addWidget(box, 1);
  }
  auto* bild = new QVBoxLayout;
  ToolBarBild = new QToolBar(GroupBox1);
  ToolBarBild->setObjectName(QStringLiteral("ToolBarBild"));
  ToolBarBild->setIconSize(QSize(21, 21));
  A_Add_Image = AdrAction(this, "A_Add_Image", "Bild einfügen", "Bild einfügen", "insert-image");
  A_Save_Image = AdrAction(this, "A_Save_Image", "Bild speichern unter...", "Bild speichern unter...", "document-save-as");
  A_GL = AdrAction(this, "A_GL", "3D Bild ändern", "3D Bild ändern", "view-preview");
  A_Delete_Image = AdrAction(this, "A_Delete_Image", "Bild entfernen", "Bild entfernen", "edit-delete");
  for (QAction* a : {A_Add_Image, A_Save_Image, A_GL, A_Delete_Image}) ToolBarBild->addAction(a);
  A_Add_Artivon_Article = new QAction(QStr(_("aus Artivon übernehmen")), this);
  A_Add_Artivon_Article->setObjectName(QStringLiteral("A_Add_Artivon_Article"));
  A_Info_Text = new QAction(QStr(_("...")), this);
  A_Info_Text->setObjectName(QStringLiteral("A_Info_Text"));
  A_OpenWarengruppen = new QAction(QStr(_("...")), this);
  A_OpenWarengruppen->setObjectName(QStringLiteral("A_OpenWarengruppen"));
  ScrollBild = new QScrollArea(GroupBox1);
  ScrollBild->setObjectName(QStringLiteral("ScrollBox1"));
  DBImage1 = new QLabel(ScrollBild);
  DBImage1->setObjectName(QStringLiteral("DBImage1"));
  DBImage1->setAlignment(Qt::AlignCenter);
  ScrollBild->setWidget(DBImage1);
  ScrollBild->setWidgetResizable(true);
  ScrollBild->setMinimumSize(220, 170);
  ScrollBild->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (QAction* a : {A_Add_Image, A_Save_Image, A_GL, A_Delete_Image, A_Add_Artivon_Article})
    ScrollBild->addAction(a);
  // A QLabel has no signal for a double click, so the frame watches the label's events itself.
  DBImage1->installEventFilter(this);
  bild->addWidget(ToolBarBild);
  bild->addWidget(ScrollBild, 1);
  texte->addLayout(bild, 1);
  g->addLayout(texte, 5, 0, 1, 5);
  g->setRowStretch(5, 1);
  g->setColumnStretch(1, 2);
  g->setColumnStretch(3, 2);

  connect(A_Add_Image, &QAction::triggered, this, [this] { A_Add_ImageExecute(); });
  connect(A_Save_Image, &QAction::triggered, this, [this] { A_Save_ImageExecute(); });
  connect(A_GL, &QAction::triggered, this, [this] { A_GLExecute(); });
  connect(A_Delete_Image, &QAction::triggered, this, [this] { A_Delete_ImageExecute(); });
  connect(A_Add_Artivon_Article, &QAction::triggered, this, [this] { A_Add_Artivon_ArticleExecute(); });
  connect(A_Info_Text, &QAction::triggered, this, [this] { A_Info_TextExecute(); });
  connect(A_OpenWarengruppen, &QAction::triggered, this, [this] { A_OpenWarengruppenExecute(); });
  // each button is its action: enabled as it is
  const std::pair<QPushButton*, QAction*> knoepfe[] = {
      {ButtonArtivon, A_Add_Artivon_Article}, {buttonInfo, A_Info_Text}, {buttonWg, A_OpenWarengruppen}};
  for (const auto& knopf : knoepfe) {
    QPushButton* button = knopf.first;
    QAction* action = knopf.second;
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // The buttons are not bound to their actions by Qt, so the enabled state is copied over at
    // each change. Visibility is not copied; UpdateActions sets it on the button itself.
    connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
  }
  // Has to follow the connections above: an action reports only changes, and a button connected
  // later would miss the first one.
  UpdateActions();

  ApplyStandardLook(this);
  ShowInfoCaptions();
  FillWarengruppen();
}

// The module holds a callback that captures this frame, so it has to be taken back before the
// frame goes.
TFrameArtikelkopf::~TFrameArtikelkopf() { ReleaseDataModul(); }

bool TFrameArtikelkopf::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBImage1 && event->type() == QEvent::MouseButtonDblClick) {
    // With the action disabled the double click does nothing, but it is still consumed here.
    if (A_GL->isEnabled()) A_GLExecute();
    return true;
  }
  return TAbstractFrame::eventFilter(watched, event);
}

void TFrameArtikelkopf::SetDataModul(TDMArtikel* modul) {
  // Null is refused and does not mean detach; ReleaseDataModul does that.
  if (!modul) throw std::runtime_error(_("Übergebenes Objekt nicht initialisiert!"));
  modul_ = modul;
  binder_->SetTable(&modul_->Artikel);
  binder_->Bind(EditArtikelnummer, "ARTIKELNUMMER_E", QStr(_("Artikelnummer:")));
  binder_->Bind(EditMatchcode, "MATCHCODE", QStr(_("Matchcode:")));
  binder_->Bind(EditKurztext, "KURZTEXT", QStr(_("Kurztext:")));
  binder_->Bind(ComboWarengruppe, "WARENGRUPPE", QStr(_("Warengruppe:")));
  // The captions are taken from the labels, which the constructor has already set to the user's
  // own names for these fields where it could read them.
  for (int i = 0; i < 3; ++i) binder_->Bind(ComboInfo[i], "INFO" + std::to_string(i + 1), LabelInfo[i]->text());
  BindText(TextStamm, &modul_->Artikel, "TEXT_STAMM");
  BindText(TextVari, &modul_->Artikel, "TEXT_VARI");
  BindText(TextUser, &modul_->Artikel, "TEXT_USER");
  // This is a plain assignment: a second head frame on the same module would displace this one's
  // handler.
  modul_->OnDataChange = [this] { UpdateActions(); };
}

// May be called repeatedly. The editor calls it before the module is destroyed, and the destructor
// then calls it again with modul_ already null.
void TFrameArtikelkopf::ReleaseDataModul() {
  if (modul_) modul_->OnDataChange = nullptr;
  binder_->SetTable(nullptr);
  modul_ = nullptr;
}

void TFrameArtikelkopf::Load() {
  binder_->Load();
  if (!modul_) return;
  const auto& t = modul_->Artikel;
  QTextEdit* edits[3] = {TextStamm, TextVari, TextUser};
  const char* namen[3] = {"TEXT_STAMM", "TEXT_VARI", "TEXT_USER"};
  for (int i = 0; i < 3; ++i) {
    // BindText listens to textChanged. Without the block, showing a record would count as typing,
    // put the row into edit state and write the text back.
    const QSignalBlocker block(edits[i]);
    if (HasRow(t))
      LoadText(edits[i], t.AsString(namen[i]));
    else
      edits[i]->clear();
  }
  ShowBild();
  UpdateActions();
}

// Starts from an empty pixmap, so a missing row, an empty field or bytes that Qt cannot decode
// clear the picture of the record before.
void TFrameArtikelkopf::ShowBild() {
  QPixmap p;
  if (modul_ && HasRow(modul_->Artikel)) {
    const std::string bytes = modul_->Artikel.AsString("BILD");
    if (!bytes.empty()) p.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), uint(bytes.size()));
  }
  DBImage1->setPixmap(p);
}

// Sets the actions from the filled slots and the state of the article row. It runs after each load
// and on each data change the module reports, so it must not change the row itself.
void TFrameArtikelkopf::UpdateActions() {
  // the windows of other parts: disabled while theirs is not there
  A_Info_Text->setEnabled(bool(SalesMasterdataUiSlots().ArtikelEdit.ShowOptionen));
  A_OpenWarengruppen->setEnabled(bool(SalesMasterdataSlots().Artikel.Optionen));
  const bool planung = ArtikelPlanungVorhanden();
  if (!modul_ || !HasRow(modul_->Artikel)) {
    A_Add_Artivon_Article->setEnabled(false);
    A_GL->setEnabled(false);
    return;
  }
  const auto& t = modul_->Artikel;
  // Taking an article over from the configurator is offered while the row is being inserted; for a
  // stored article both the action and its button are hidden.
  const bool neu = t.State() == TState::Insert;
  A_Add_Artivon_Article->setVisible(neu);
  A_Add_Artivon_Article->setEnabled(neu && planung);
  // Set by hand because the connection in the constructor passes on the enabled state only.
  ButtonArtivon->setVisible(neu);
  // showing the stored graphic needs the viewer alone, not the configurator
  A_GL->setEnabled(bool(SharedSlots().BlockViewer) && !t.AsString("ARTIKEL_BIN").empty());
  const bool bild = !t.AsString("BILD").empty();
  A_Save_Image->setEnabled(bild);
  A_Delete_Image->setEnabled(bild);
}

void TFrameArtikelkopf::ShowInfoCaptions() {
  std::string l1, l2, l3;
  try {
    // The texts go into local strings first. If the call throws, none of the three labels has been
    // touched.
    dm_.ShowInfoFelder(l1, l2, l3, "ART");
  } catch (const std::exception&) {
    return;  // no tenant: the captions stay
  }
  LabelInfo[0]->setText(QStr(l1));
  LabelInfo[1]->setText(QStr(l2));
  LabelInfo[2]->setText(QStr(l3));
}

void TFrameArtikelkopf::FillWarengruppen() {
  TChoiceModel wg;
  try {
    // The entries are collected in a model of their own, so a failed lookup leaves the combo with
    // the groups it had.
    dm_.Lookups().FillWarengruppenCombo(&wg, false);
  } catch (const std::exception&) {
    return;
  }
  const QSignalBlocker block(ComboWarengruppe);
  FillComboEntries(ComboWarengruppe, wg.Entries());
  // Replacing the entries loses the combo's selection; the binder sets it again from the row.
  binder_->Load();
}

// Common frame of the actions that work on the module: an error is shown instead of thrown into
// Qt, and the page is reloaded either way, since the work may have changed the row before it
// failed. The work passed in uses modul_ unchecked, so a module has to be set.
void TFrameArtikelkopf::Run(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    ShowEditError(this, e.what());
  }
  if (modul_) Load();
}

void TFrameArtikelkopf::A_Add_Artivon_ArticleExecute() {
  Run([this] { modul_->ArtikelAusKonfiguratorUebernehmen(); });
}
void TFrameArtikelkopf::A_GLExecute() {
  Run([this] { modul_->Bild3DAendern(); });
}
void TFrameArtikelkopf::A_Add_ImageExecute() {
  // Taking the focus away ends the input in a field that is being typed in. Run reloads the fields
  // from the row afterwards, which would overwrite text not yet handed over. The actions for
  // removing and saving the picture do the same.
  DBImage1->setFocus();
  Run([this] { modul_->BildEinfuegen(); });
}
void TFrameArtikelkopf::A_Delete_ImageExecute() {
  DBImage1->setFocus();
  Run([this] { modul_->BildEntfernen(); });
}
void TFrameArtikelkopf::A_Save_ImageExecute() {
  DBImage1->setFocus();
  Run([this] { modul_->BildSpeichern(); });
}
void TFrameArtikelkopf::A_Info_TextExecute() {
  if (!SalesMasterdataUiSlots().ArtikelEdit.ShowOptionen) return;
  TUID key;
  try {
    SalesMasterdataUiSlots().ArtikelEdit.ShowOptionen(dm_, kOptInfotexte, key);
  } catch (const std::exception& e) {
    ShowEditError(this, e.what());
  }
  // The info fields can be renamed on the options page, so the captions are read again, after an
  // error too.
  ShowInfoCaptions();
}
void TFrameArtikelkopf::A_OpenWarengruppenExecute() {
  Run([this] {
    modul_->WarengruppeAuswaehlen();
    // The cache has to be emptied before the refill; otherwise the combo could get the old list
    // without a group just added.
    dm_.Lookups().ClearWarengruppenCache();
    FillWarengruppen();
  });
}

// ------------------------------------------------------------- suppliers

// The supplier grid: "Standard" as a check box over "J"/"N"; the prices
// shown and typed with the user's marks.
class TKonditionModel : public memtable::TMemTableModel {
 public:
  // Column numbers are positions in the field list that TFrameArtAdr passes: 0 is DEFAULTL, 4 and
  // 5 are the two prices. A change of that order has to be carried into the tests on column()
  // below.
  TKonditionModel(memtable::TMemTable& table, std::vector<std::string> fields, QWidget* owner)
      : memtable::TMemTableModel(table, std::move(fields), owner), table_(table), owner_(owner) {}
  QVariant data(const QModelIndex& index, int role) const override {
    if (index.column() == 0) {
      if (role == Qt::CheckStateRole)
        return memtable::TMemTableModel::data(index, Qt::DisplayRole).toString() == u"J" ? Qt::Checked : Qt::Unchecked;
      // Without this the cell would show the letter "J" or "N" next to its check box.
      if (role == Qt::DisplayRole || role == Qt::EditRole) return {};
    }
    if (index.column() >= 4 && (role == Qt::DisplayRole || role == Qt::EditRole) && index.row() < rowCount()) {
      const db::TValue& v = table_.RowAt(static_cast<std::size_t>(index.row())).Value(FieldOf(index.column()));
      // A missing price stays blank and is not shown as a zero amount.
      if (db::IsNull(v)) return QString();
      try {
        return FormatBetrag(memtable::ValueAsCurrency(v));
      } catch (const std::exception&) {
        // a stored value that is no amount is shown as it is
        return QStr(memtable::ValueAsString(v));
      }
    }
    if (index.column() >= 4 && role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    return memtable::TMemTableModel::data(index, role);
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    // The check box delivers a check state, the table stores a letter. The value is therefore
    // passed on as an edit of the text, and anything but Checked becomes "N".
    if (index.column() == 0 && role == Qt::CheckStateRole)
      return memtable::TMemTableModel::setData(
          index, value.toInt() == Qt::Checked ? QStringLiteral("J") : QStringLiteral("N"), Qt::EditRole);
    if (index.column() >= 4 && role == Qt::EditRole) {
      const QString text = value.toString();
      // Three outcomes: an amount is stored in its neutral text form, an empty or blank input
      // passes an empty text on, and something like "abc" is reported and refused.
      const auto betrag = ParseBetrag(text, 2);
      if (!betrag && !text.trimmed().isEmpty()) {
        // refused once; the old value stays
        ShowEditError(owner_, FillText(_("'%s' ist kein gültiger Währungswert"), {text.trimmed().toStdString()}));
        return false;
      }
      return memtable::TMemTableModel::setData(index, betrag ? QStr(betrag->ToString()) : QString(), role);
    }
    return memtable::TMemTableModel::setData(index, value, role);
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = memtable::TMemTableModel::flags(index);
    // The column is ticked, not typed in. Leaving it editable would open a text editor on the
    // letter behind the box.
    if (index.column() == 0) f = (f & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
    return f;
  }

 private:
  memtable::TMemTable& table_;
  QWidget* owner_;
};


TFrameArtAdr::TFrameArtAdr(QWidget* parent) : TAbstractFrame(parent), binder_(new TMemTableBinder(this)) {
  setObjectName(QStringLiteral("FrameArtAdr"));
  auto grid = AdrGridGroup(this, "Lieferanten ", true);
  GroupBox1 = grid.Group;
  ToolBar1 = grid.ToolBar;
  wwDBGrid1 = grid.Grid;
  wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
  A_Add = AdrAction(this, "A_Add", "Lieferant hinzufügen", "Lieferant hinzufügen", "list-add");
  A_Delete = AdrAction(this, "A_Delete", "Lieferant entfernen", "Lieferant entfernen", "list-remove");
  A_Default = AdrAction(this, "A_Default", "Lieferant ist Default", "Lieferant als Default markieren.", "emblem-default");
  for (QAction* a : {A_Add, A_Delete, A_Default}) ToolBar1->addAction(a);
  AdrContextMenu(wwDBGrid1, {A_Add, A_Delete, nullptr, A_Default});

  auto* details = new QGroupBox(GroupBox1);
  auto* g = new QGridLayout(details);
  int row = 0;
  // Fills two column pairs of six rows each. The seventh field, "Montageaufschlag", has row = 6
  // and so lands in grid row 6 % 6 = 0, with its label in column (6 / 6) * 2 = 2 and its input in
  // column 3.
  auto add = [&](const char* caption, QWidget* w) {
    auto* l = AdrLabel(details, caption);
    l->setWordWrap(true);
    g->addWidget(l, row % 6, (row / 6) * 2);
    g->addWidget(w, row % 6, (row / 6) * 2 + 1);
    // Collected so that SetDetailsEnabled can switch the inputs together.
    details_.push_back(w);
    ++row;
  };
  EditArtikelnummer = new QLineEdit(details);
  SpinProzEK = Zahl(details, 2, -1000, 1000);
  SpinProzAufpreis = Zahl(details, 2, -1000, 1000);
  SpinProzAufschlag = Zahl(details, 2, -1000, 1000);
  ComboAufschlagbasis = new QComboBox(details);
  SpinProzLiefer = Zahl(details, 2, -1000, 1000);
  SpinProzMontage = Zahl(details, 2, -1000, 1000);
  SpinProzVertragen = Zahl(details, 2, -1000, 1000);
  ComboKalkart = new QComboBox(details);
  SpinPreisEK = Zahl(details, 2, 0, 1e11);
  SpinPreisListe = Zahl(details, 2, 0, 1e11);
  SpinProzVK = Zahl(details, 2, -1000, 1000);
  add("Artikelnummer des Lieferanten:", EditArtikelnummer);
  add("Einkaufsrabatt in Prozent auf Listenpreis bei Listenpreiskalkulationsart:", SpinProzEK);
  add("Prozentualer Aufschlag auf EK bei Aufschlagskalkulation:", SpinProzAufpreis);
  add("Aufschlag auf Listenpreis in Prozent bei Listenpreiskalkulationsart:", SpinProzAufschlag);
  add("Preisbasis für Aufschläge:", ComboAufschlagbasis);
  add("Anlieferungsaufschlag [%]:", SpinProzLiefer);
  add("Montageaufschlag [%]:", SpinProzMontage);
  add("Vertragsaufschlag [%]:", SpinProzVertragen);
  add("Kalkulationsart:", ComboKalkart);
  add("Preis EK:", SpinPreisEK);
  add("Preis Liste:", SpinPreisListe);
  add("VK Rabatt [%]:", SpinProzVK);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);
  grid.Layout->addWidget(details);

  TChoiceModel basis, kalkart;
  FillAufschlagbasisCombo(&basis, "L");
  FillKalkArtCombo(&kalkart);
  FillComboEntries(ComboAufschlagbasis, basis.Entries());
  FillComboEntries(ComboKalkart, kalkart.Entries());

  connect(A_Add, &QAction::triggered, this, [this] { A_AddExecute(); });
  connect(A_Delete, &QAction::triggered, this, [this] { A_DeleteExecute(); });
  connect(A_Default, &QAction::triggered, this, [this] { A_DefaultExecute(); });
  ApplyStandardLook(this);
  // There is no supplier row before a module is set, so the details start disabled.
  SetDetailsEnabled(false);
}

TFrameArtAdr::~TFrameArtAdr() { ReleaseDataModul(); }

void TFrameArtAdr::SetDataModul(TDMArtikel* modul) {
  if (!modul) throw std::runtime_error(_("Übergebenes Objekt nicht initialisiert!"));
  modul_ = modul;
  auto& k = modul_->Kondition->CDSKondition;
  // TKonditionModel treats these fields by position: the check box has to stay first and the
  // prices from the fifth place on.
  model_ = new TKonditionModel(k, {"DEFAULTL", "ADRESSNUMMER", "ANSCHRIFT", "ARTIKELNUMMER", "PREIS_LISTE", "PREIS_EK"},
                               this);
  const char* titel[6] = {"Standard", "Adressenummer", "Lieferant", "Artikelnummer", "Preis Liste", "Preis EK"};
  for (int c = 0; c < 6; ++c) model_->SetTitle(c, QStr(_(titel[c])));
  wwDBGrid1->setModel(model_);
  // widths in characters as the grid gives them, at least the title
  SetGridLayout(wwDBGrid1, {70, 10 * 10, 25 * 10, 25 * 10, 10 * 10, 10 * 10});
  // Moving through the grid reports to KonditionDataChange here, and changes of the table itself
  // report to it through the listener added at the end.
  LinkCursor(wwDBGrid1, &k, [this] { KonditionDataChange(); });
  binder_->SetTable(&k);
  binder_->Bind(EditArtikelnummer, "ARTIKELNUMMER", QStr(_("Artikelnummer des Lieferanten:")));
  binder_->Bind(SpinProzEK, "PROZ_EK");
  binder_->Bind(SpinProzAufpreis, "PROZ_AUFPREIS");
  binder_->Bind(SpinProzAufschlag, "PROZ_AUFSCHLAG");
  binder_->Bind(ComboAufschlagbasis, "AUFSCHLAGBASIS", QStr(_("Preisbasis für Aufschläge:")));
  binder_->Bind(SpinProzLiefer, "PROZ_LIEFER");
  binder_->Bind(SpinProzMontage, "PROZ_MONTAGE");
  binder_->Bind(SpinProzVertragen, "PROZ_VERTRAGEN");
  binder_->Bind(ComboKalkart, "KALKART", QStr(_("Kalkulationsart:")));
  binder_->Bind(SpinPreisEK, "PREIS_EK");
  binder_->Bind(SpinPreisListe, "PREIS_LISTE");
  binder_->Bind(SpinProzVK, "PROZ_VK");
  // Registered under this frame's address, the same key ReleaseDataModul uses to remove it.
  k.AddListener(this, [this] { KonditionDataChange(); });
}

// The listener is removed while modul_ is still set, as the table is reached through it. Left in
// place, it would call into a destroyed frame at the next change.
void TFrameArtAdr::ReleaseDataModul() {
  if (modul_) modul_->Kondition->CDSKondition.RemoveListener(this);
  binder_->SetTable(nullptr);
  modul_ = nullptr;
}

void TFrameArtAdr::KonditionDataChange() {
  // Disabling a field that has the focus can make it hand over its input, which changes the row
  // and leads back here. The flag ends that loop.
  if (!modul_ || changing_) return;
  changing_ = true;
  // Without a current supplier there is no row that could take the values, so the inputs are
  // locked.
  SetDetailsEnabled(!modul_->Kondition->GetRecordID().empty());
  changing_ = false;
}

void TFrameArtAdr::SetDetailsEnabled(bool enabled) {
  // A_Add does not follow the flag: an article without suppliers has its details disabled, and
  // adding is the way to get the first one.
  for (QWidget* w : details_) w->setEnabled(enabled);
  // the supplier choice is another part's window
  A_Add->setEnabled(bool(SalesMasterdataSlots().Artikel.AdressAuswahl));
}

// Shows a failure and then reads the fields from the row again in both cases, because the work may
// have moved to another supplier or removed the current one.
void TFrameArtAdr::Run(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    ShowEditError(this, e.what());
  }
  binder_->Load();
  KonditionDataChange();
}

void TFrameArtAdr::A_AddExecute() {
  Run([this] { modul_->LieferantHinzufuegen(); });
}
void TFrameArtAdr::A_DeleteExecute() {
  Run([this] { modul_->LieferantEntfernen(); });
}
void TFrameArtAdr::A_DefaultExecute() {
  Run([this] { modul_->SetDefaultLieferant(); });
}

// ----------------------------------------------------------------- extra

TFrameArtikelZusatz::TFrameArtikelZusatz(QWidget* parent)
    : TAbstractFrame(parent), binder_(new TMemTableBinder(this)), binderVZ_(new TMemTableBinder(this)) {
  setObjectName(QStringLiteral("FrameArtikelZusatz"));
  auto* outer = new QVBoxLayout(this);
  GroupBox1 = new QGroupBox(QStr(_("Zusatzdaten ")), this);
  outer->addWidget(GroupBox1);
  outer->addStretch();
  auto* g = new QGridLayout(GroupBox1);
  ComboArtikeltyp = new QComboBox(GroupBox1);
  ComboArtikeltyp->setObjectName(QStringLiteral("wwDBComboBoxArtikeltyp"));
  SpinGewicht = Zahl(GroupBox1, 3, 0);
  ComboMengeneinheit = new TDropDownCombo(GroupBox1);
  ComboMengeneinheit->setObjectName(QStringLiteral("wwDBLookupCombo3"));
  ComboMengeneinheit->setEditable(true);
  SpinMenge = Zahl(GroupBox1, 2, 0);
  SpinAnzahl = Zahl(GroupBox1, 0, 0, 1e6);
  SpinAnzahl->setObjectName(QStringLiteral("DBEditAnzahl"));
  EditInventar = new QLineEdit(GroupBox1);
  EditVersion = new QLineEdit(GroupBox1);
  EditVersion->setReadOnly(true);
  SpinX = Zahl(GroupBox1, 2);
  SpinY = Zahl(GroupBox1, 2);
  SpinZ = Zahl(GroupBox1, 2);
  EditGebaeude = new QLineEdit(GroupBox1);
  EditEtage = new QLineEdit(GroupBox1);
  EditRaum = new QLineEdit(GroupBox1);
  int row = 0;
  // Does not advance the row itself, so a second call with col = 2 puts its field beside the first
  // one. The label is returned because some captions are hidden together with their input.
  auto add = [&](const char* caption, QWidget* w, int col = 0) -> QLabel* {
    auto* l = AdrLabel(GroupBox1, caption);
    g->addWidget(l, row, col);
    g->addWidget(w, row, col + 1);
    return l;
  };
  add("Artikeltyp:", ComboArtikeltyp);
  add("Länge (X):", SpinX, 2);
  ++row;
  add("Masse:", SpinGewicht);
  add("Breite (Y):", SpinY, 2);
  ++row;
  add("Mengeneinheit:", ComboMengeneinheit);
  add("Höhe (Z):", SpinZ, 2);
  ++row;
  add("Menge:", SpinMenge);
  LabelGebaeude = add("Gebäude:", EditGebaeude, 2);
  ++row;
  add("Anzahl bei Stücklistenartikel:", SpinAnzahl);
  LabelEtage = add("Etage:", EditEtage, 2);
  ++row;
  LabelInventar = add("Inventarnummer:", EditInventar);
  LabelRaum = add("Raum:", EditRaum, 2);
  ++row;
  LabelVersion = add("Artikelversion:", EditVersion);
  ++row;
  CheckLagerfaehig = new QCheckBox(QStr(_("Ist Artikel Lagerfähig?")), GroupBox1);
  CheckLagerfaehig->setObjectName(QStringLiteral("DBCheckBoxLagerfaehig"));
  CheckGesperrt = new QCheckBox(QStr(_("Ist Artikel gesperrt?")), GroupBox1);
  CheckGesperrt->setObjectName(QStringLiteral("DBCheckBoxArtikelSperren"));
  MemoSperrbemerkung = new QPlainTextEdit(GroupBox1);
  MemoSperrbemerkung->setObjectName(QStringLiteral("DBMemoSperrbemerkung"));
  MemoSperrbemerkung->setToolTip(QStr(_("Bemerkung zur Sperre")));
  MemoSperrbemerkung->setMaximumHeight(70);
  CheckSonderanfertigung = new QCheckBox(QStr(_("Sonderanfertigung?")), GroupBox1);
  CheckSonderanfertigung->setObjectName(QStringLiteral("DBCheckBoxSonderanfertigung"));
  g->addWidget(CheckLagerfaehig, row++, 0, 1, 2);
  g->addWidget(CheckGesperrt, row++, 0, 1, 2);
  g->addWidget(MemoSperrbemerkung, row++, 0, 1, 4);
  g->addWidget(CheckSonderanfertigung, row++, 0, 1, 2);
  ComboWaehrung = new QComboBox(GroupBox1);
  SpinFaktor = Zahl(GroupBox1, 4);
  // These two are bound to the row like the others but have no place in the layout and are not
  // shown.
  ComboWaehrung->hide();
  SpinFaktor->hide();
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);

  TChoiceModel typen;
  FillArtikeltypCombo(&typen);
  FillComboEntries(ComboArtikeltyp, typen.Entries());
  // Stock, lock and special make are subjects of the sales mode. Init decides once more on
  // CheckSonderanfertigung when the article type is known.
  const bool sales = SalesMode();
  CheckLagerfaehig->setVisible(sales);
  CheckGesperrt->setVisible(sales);
  MemoSperrbemerkung->setVisible(sales);
  CheckSonderanfertigung->setVisible(sales);
  // clicked comes from the user alone, while toggled would also fire when Load sets the box and
  // would then write a new lock remark for an article just being shown.
  connect(CheckGesperrt, &QCheckBox::clicked, this, [this] { DBCheckBoxArtikelSperrenClick(); });
  ApplyStandardLook(this);
  // The fields of a document line stay hidden until Init asks for them.
  ShowVorgangszeile(false);
}

TFrameArtikelZusatz::~TFrameArtikelZusatz() { ReleaseDataModul(); }

void TFrameArtikelZusatz::SetDataModul(TDMArtikel* modul) {
  if (!modul) throw std::runtime_error(_("Übergebenes Objekt nicht initialisiert!"));
  modul_ = modul;
  binder_->SetTable(&modul_->Artikel);
  binder_->Bind(ComboArtikeltyp, "ARTIKELTYP", QStr(_("Artikeltyp:")));
  binder_->Bind(SpinGewicht, "GEWICHT");
  binder_->Bind(ComboMengeneinheit, "MENGENEINHEIT", QStr(_("Mengeneinheit:")));
  binder_->Bind(SpinMenge, "MENGE");
  binder_->Bind(SpinAnzahl, "ANZAHL");
  binder_->Bind(EditVersion, "COMQVO_ART_VERSION", QStr(_("Artikelversion:")));
  binder_->Bind(SpinX, "M_X");
  binder_->Bind(SpinY, "M_Y");
  binder_->Bind(SpinZ, "M_Z");
  binder_->Bind(CheckLagerfaehig, "LAGERFAEHIG");
  binder_->Bind(CheckGesperrt, "GESPERRT");
  binder_->Bind(MemoSperrbemerkung, "SPERRBEMERKUNG", QStr(_("Bemerkung zur Sperre")));
  binder_->Bind(CheckSonderanfertigung, "SONDERANFERTIGUNG");
  binder_->Bind(ComboWaehrung, "WAEHRUNGSKUERZEL", QString());
  binder_->Bind(SpinFaktor, "WAEHRUNGSFAKTOR");
  // Inventory number and place are fields of another table than the article, hence the second
  // binder. Whoever loads or commits this page has to call both.
  binderVZ_->SetTable(&modul_->VZ);
  binderVZ_->Bind(EditInventar, "INVENTAR_NR", QStr(_("Inventarnummer:")));
  binderVZ_->Bind(EditGebaeude, "O_GEBAEUDE", QStr(_("Gebäude:")));
  binderVZ_->Bind(EditEtage, "O_ETAGE", QStr(_("Etage:")));
  binderVZ_->Bind(EditRaum, "O_RAUM", QStr(_("Raum:")));
  // Reads the units anew at each drop-down. As with the info fields, the typed text survives the
  // refill and the combo's signals are held back meanwhile.
  ComboMengeneinheit->BeforeDropDown = [this] {
    if (!modul_) return;
    modul_->OpenMengeneinheiten(nullptr);
    const QString current = ComboMengeneinheit->currentText();
    const QSignalBlocker block(ComboMengeneinheit);
    ComboMengeneinheit->clear();
    for (std::size_t r = 0; r < modul_->Mengeneinheiten.RecordCount(); ++r)
      ComboMengeneinheit->addItem(QStr(modul_->Mengeneinheiten.RowAt(r).AsString("MENGENEINHEIT")));
    ComboMengeneinheit->setCurrentText(current);
  };
  // The module has its own reaction to a change of this field, so it is told once the value is
  // stored. After a release modul_ is null and the callback does nothing.
  binder_->OnStored = [this](const std::string& field) {
    if (field == "SONDERANFERTIGUNG" && modul_) modul_->IBDataSetArtikelSONDERANFERTIGUNGChange();
  };
}

void TFrameArtikelZusatz::ReleaseDataModul() {
  binder_->SetTable(nullptr);
  binderVZ_->SetTable(nullptr);
  modul_ = nullptr;
}

void TFrameArtikelZusatz::Load() {
  binder_->Load();
  binderVZ_->Load();
  if (!modul_ || !HasRow(modul_->Artikel)) return;
  // The version is shown for article types 0 and 3. Without a row the visibility stays as it was.
  const auto typ = modul_->Artikel.AsInteger("ARTIKELTYP");
  LabelVersion->setVisible(typ == 0 || typ == 3);
  EditVersion->setVisible(typ == 0 || typ == 3);
}

void TFrameArtikelZusatz::ShowVorgangszeile(bool visible) {
  for (QWidget* w : std::initializer_list<QWidget*>{LabelGebaeude, EditGebaeude, LabelEtage, EditEtage, LabelRaum,
                                                    EditRaum, LabelInventar, EditInventar})
    w->setVisible(visible);
}

// Keeps the lock remark in step with the check box: locking makes the field required and adds a
// line with user and time, unlocking lifts the requirement and clears the field.
void TFrameArtikelZusatz::DBCheckBoxArtikelSperrenClick() {
  if (!modul_) return;
  auto& t = modul_->Artikel;
  // A row in browse state is not being edited, so nothing may be written into it.
  if (t.State() == TState::Browse) return;
  try {
    const int f = t.FindField("SPERRBEMERKUNG");
    if (CheckGesperrt->isChecked()) {
      if (f >= 0) t.SetFieldRequired(std::size_t(f), true);
      std::string text = _("Gesperrt von: %s am: %s");
      const QString when = DateTimeText(QDateTime::currentDateTime());
      const std::string user = qvoConfig ? qvoConfig->AktUser.str() : std::string();
      // Each call replaces the first "%s" still in the text, so user comes before time: with user
      // "u1" the text starts "Gesperrt von: u1 am: ". A translation without both marks makes
      // replace throw, and the catch below then leaves the remark as it was.
      text.replace(text.find("%s"), 2, user);
      text.replace(text.find("%s"), 2, when.toStdString());
      std::string memo = t.AsString("SPERRBEMERKUNG");
      // Earlier remarks are kept; the new one goes on a line of its own.
      if (!memo.empty()) memo += "\n";
      t.SetValue("SPERRBEMERKUNG", memo + text);
    } else {
      if (f >= 0) t.SetFieldRequired(std::size_t(f), false);
      // Clears the whole remark, including text the user has typed in.
      t.SetValue("SPERRBEMERKUNG", db::TValue{});
    }
  } catch (...) {
    // the remark is a help only
  }
  // The value was set in the row past the memo, so the fields are read again to show it.
  binder_->Load();
}

// ------------------------------------------------------------- children

namespace {

// The children page: the article list frame on the bill's children, with
// "Artikel hinzufügen" through the article selection.
class TUnterartikelFrame : public TUnterartikelListe {
 public:
  TUnterartikelFrame(QWidget* parent, TDMMain& dm) : TUnterartikelListe(parent) {
    setObjectName(QStringLiteral("Unterartikel"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    Frame = new TFrameArtikelliste(dm, this);
    // Errors of the list take the same way as those of the editor, through the slot if one is set.
    Frame->ShowError = [this](const QString& text) { ShowEditError(this, text.toStdString()); };
    l->addWidget(Frame);
  }
  void Init(const std::string& parentID, db::TTransaction* transaction, bool vorgangsArtikel) override {
    // no bills inside a bill
    Frame->Init(parentID, transaction, false, vorgangsArtikel);
  }
  void Refresh() override { Frame->Refresh(); }
  TFrameArtikelliste* Frame;
};

}  // namespace

// ---------------------------------------------------------------- editor

TFrameArtikelEdit::TFrameArtikelEdit(TDMMain& dm, QWidget* parent) : TAbstractFrame(parent), dm_(dm) {
  TWaitCursorGuard wait;
  setObjectName(QStringLiteral("FrameArtikelEdit"));
  dialogs_ = std::make_unique<TArtikelEditDialogs>(this);
  // One object serves the three dialog interfaces, which is why it is passed three times. It is
  // created before the module, which keeps using it, and has to outlive it.
  modul_ = std::make_unique<TDMArtikel>(dm_, dialogs_.get(), dialogs_.get(), dialogs_.get());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  JvPageControl1 = new QTabWidget(this);
  JvPageControl1->setObjectName(QStringLiteral("JvPageControl1"));
  outer->addWidget(JvPageControl1);
  auto page = [this](const char* name, const char* caption) {
    auto* w = new QWidget(JvPageControl1);
    w->setObjectName(QString::fromLatin1(name));
    // The layout belongs to the widget it is created on and is reached later through layout().
    new QVBoxLayout(w);
    JvPageControl1->addTab(w, QStr(_(caption)));
    return w;
  };
  TabKopf = page("TabSheetKopf", "Kopfdaten");
  TabLieferanten = page("TabSheetLieferanten", "Lieferanten");
  TabKalkulation = page("TabSheetKalkulation", "Kalkulation");
  TabZusatz = page("TabSheetZusatz", "Zusatz");
  TabUnterartikel = page("TabSheetUnterartikel", "Unterartikel");
  TabLager = page("TabSheetLager", "Lager");

  FrameArtikelkopf1 = new TFrameArtikelkopf(dm_, TabKopf);
  TabKopf->layout()->addWidget(FrameArtikelkopf1);
  FrameArtAdr1 = new TFrameArtAdr(TabLieferanten);
  TabLieferanten->layout()->addWidget(FrameArtAdr1);
  FrameArtikelkalkulation1 = new TFrameArtikelkalkulation(dm_, TabKalkulation);
  FrameArtikelkalkulation1->ShowError = [this](const QString& t) { ShowEditError(this, t.toStdString()); };
  FrameArtikelkalkulation1->AskYesNo = [this](const QString& t) { return AskEdit(this, t.toStdString()); };
  TabKalkulation->layout()->addWidget(FrameArtikelkalkulation1);
  FrameArtikelZusatz1 = new TFrameArtikelZusatz(TabZusatz);
  TabZusatz->layout()->addWidget(FrameArtikelZusatz1);
  GroupBoxUnterartikel = new QGroupBox(QStr(_("Artikel der Stückliste")), TabUnterartikel);
  auto* ug = new QVBoxLayout(GroupBoxUnterartikel);
  // A factory in the slot can supply another list; the editor uses it through Init and Refresh of
  // the base class only.
  FrameArtikelliste1 = SalesMasterdataUiSlots().ArtikelEdit.UnterartikelListe
                           ? SalesMasterdataUiSlots().ArtikelEdit.UnterartikelListe(GroupBoxUnterartikel, dm_)
                           : new TUnterartikelFrame(GroupBoxUnterartikel, dm_);
  ug->addWidget(FrameArtikelliste1);
  TabUnterartikel->layout()->addWidget(GroupBoxUnterartikel);
  FrameBestellLager1 = new TFrameBestellLager(dm_, TabLager);
  TabLager->layout()->addWidget(FrameBestellLager1);

  // These frames bind to the tables at once, before a row is open. The calculation frame gets the
  // module later, in Init.
  FrameArtAdr1->SetDataModul(modul_.get());
  FrameArtikelkopf1->SetDataModul(modul_.get());
  FrameArtikelZusatz1->SetDataModul(modul_.get());
  // Connected after the pages are built, because adding the first tab already emits
  // currentChanged.
  connect(JvPageControl1, &QTabWidget::currentChanged, this, [this] { JvPageControl1Change(); });
  ApplyStandardLook(this);
}

TFrameArtikelEdit::~TFrameArtikelEdit() {
  // Takes the callbacks and bindings back first. The child widgets are then deleted by hand, since
  // Qt would delete them only in its base destructor, when the member modul_ is already gone.
  FrameArtikelkopf1->ReleaseDataModul();
  FrameArtAdr1->ReleaseDataModul();
  FrameArtikelZusatz1->ReleaseDataModul();
  // Frames and models listen to the module's rows: they go first.
  while (!children().isEmpty()) delete children().first();
  modul_.reset();
}

void TFrameArtikelEdit::SetPageVisible(QWidget* page, bool visible) {
  // Hides the tab without removing the page, so its frame, its bindings and its index stay valid.
  JvPageControl1->setTabVisible(JvPageControl1->indexOf(page), visible);
}

bool TFrameArtikelEdit::PageVisible(QWidget* page) const {
  return JvPageControl1->isTabVisible(JvPageControl1->indexOf(page));
}

// Opens an article for editing, or a new one, and sets the pages to its type. The order matters:
// the transaction is set before Open, BeginEdit brings the row into edit or insert state, the
// switches below are read from that row, and the fields are filled last. An error at some step is
// shown in one message and ends the set-up there.
void TFrameArtikelEdit::Init(const std::string& artikelID, const std::string& parentID,
                             const std::string& warengruppe, IFrameqvoPlanung* planung,
                             db::TTransaction* transaction, bool vorgangszeile, bool neueStueckliste) {
  TWaitCursorGuard wait;
  try {
    modul_->SetTransaction(transaction);
    modul_->FormularID = dm_.Lookups().GetFormularID("TFrameArtikelEdit");
    modul_->Open(artikelID, parentID);
    modul_->FrameqvoPlanung = planung;
    modul_->BeginEdit(parentID, neueStueckliste, warengruppe, FrameArtikelkalkulation1->DefaultMwst());
    // The editor counts as open from here on, so Beenden takes effect again.
    beendet_ = false;
    // Given to the calculation frame only now, when the article row is open and in its editing
    // state.
    FrameArtikelkalkulation1->SetDataModul(modul_.get());
    auto& t = modul_->Artikel;
    const std::string id = t.AsString("ID");
    const bool neu = t.State() == TState::Insert;
    modul_->OpenLieferanten(id);
    FrameBestellLager1->OpenLager(modul_->Transaction(), id);
    // Stock is shown for a stored, stockable article in sales mode. The later conditions can only
    // hide the page again: for type 2, and for types 0 and 3 that belong to a document line.
    SetPageVisible(TabLager, !neu && t.AsString("LAGERFAEHIG") == "J" && SalesMode());
    const bool inVorgang = !t.IsNull("VORGANGZEILE_ID");
    // Whether an article is kept in stock can be changed while it is new, or as long as it neither
    // belongs to a document line nor has copies in documents. The copies are looked up only when
    // the first two tests leave it open.
    FrameArtikelZusatz1->CheckLagerfaehig->setEnabled(neu || (!inVorgang && !modul_->HatVorgangsKopien(id)));
    FrameArtikelZusatz1->ComboArtikeltyp->setEnabled(false);
    // The number counts inside a parent article, so it is locked without one.
    FrameArtikelZusatz1->SpinAnzahl->setEnabled(!parentID.empty());
    FrameArtikelZusatz1->ShowVorgangszeile(vorgangszeile);
    FrameArtikelkalkulation1->ShowVorgangszeile(vorgangszeile);
    // Two kinds are known here: "A" stays "A", and anything else, an empty field included, becomes
    // "L".
    FrameArtikelkalkulation1->SetKalkArt(t.AsString("KALK_ART") == "A" ? "A" : "L");
    const auto typ = t.AsInteger("ARTIKELTYP");
    // Type 2 is the article with children. It gets the page for them and a choice of how it is
    // calculated, but no stock of its own; for the other types both are switched off.
    if (typ == 2) {
      FrameArtikelkalkulation1->ComboBoxBerechnungsart->setEnabled(true);
      SetPageVisible(TabUnterartikel, true);
      FrameArtikelZusatz1->CheckLagerfaehig->setEnabled(false);
      SetPageVisible(TabLager, false);
      FrameArtikelliste1->Init(id, modul_->Transaction(), inVorgang);
      QApplication::processEvents();
      FrameArtikelliste1->Refresh();
    } else {
      FrameArtikelkalkulation1->ComboBoxBerechnungsart->setEnabled(false);
      SetPageVisible(TabUnterartikel, false);
    }
    if ((typ == 0 || typ == 3) && inVorgang) SetPageVisible(TabLager, false);
    FrameArtikelZusatz1->CheckSonderanfertigung->setVisible(SalesMode() && (typ == 0 || typ == 3));
    FrameArtikelkopf1->Load();
    FrameArtAdr1->Binder()->Load();
    // Called by hand so that the supplier details are enabled or locked correctly from the start,
    // without waiting for a change of the row.
    FrameArtAdr1->KonditionDataChange();
    FrameArtikelZusatz1->Load();
    FrameArtikelkalkulation1->UpdateControls();
    FrameArtikelkalkulation1->ShowVorschau(artikelID, t.AsString("WAEHRUNGSKUERZEL"));
  } catch (const std::exception& e) {
    ShowEditError(this, _("Fehler beim Holen der Daten!") + std::string("\r") + e.what());
  }
}

void TFrameArtikelEdit::JvPageControl1Change() {
  // Only the calculation page needs work on a change of tab: other pages edit the same article, so
  // its figures are refreshed when it comes to the front.
  if (JvPageControl1->currentWidget() != TabKalkulation) return;
  // Edit can return null for a field the frame does not show.
  if (auto* e = FrameArtikelkalkulation1->Edit("PREIS_LISTE")) e->setEnabled(!modul_->IsReadOnly("PREIS_LISTE"));
  FrameArtikelkalkulation1->Refresh();
}

// Ends the editing. True means finished, also when it had been finished before; false means that
// input failed a check or the user declined to save, and the editor stays open; a refused save
// comes out as an exception.
bool TFrameArtikelEdit::Beenden(bool save) {
  if (beendet_) return true;
  if (save) {
    // Fields still being typed in hand their values over first, because the checks and the save
    // read the row and not the widgets.
    FrameArtikelkopf1->Binder()->Commit();
    FrameArtAdr1->Binder()->Commit();
    FrameArtikelZusatz1->Binder()->Commit();
    FrameArtikelZusatz1->BinderVZ()->Commit();
    if (!FrameArtikelkalkulation1->CheckEingaben()) return false;
    // Existing suppliers are checked by the module. An article without any can be saved, but only
    // after the user has agreed.
    if (modul_->HasLieferanten())
      modul_->CheckLieferanten();
    else if (!AskEdit(this, _("Für den Artikel wurde kein Lieferant ausgewählt! Trotzdem speichern?")))
      return false;
  }
  FrameBestellLager1->CloseLager(save);
  try {
    modul_->Save(save);
  } catch (...) {
    // a refused save keeps the editor with its stock page
    try {
      FrameBestellLager1->OpenLager(modul_->Transaction(), modul_->Artikel.AsString("ID"));
    } catch (...) {
    }
    // Passes on the error of the save itself. A failure while reopening the stock page is
    // swallowed above so that it cannot take its place.
    throw;
  }
  // Reached only when saving or discarding has gone through; after an exception the editor still
  // counts as open and can be ended again.
  beendet_ = true;
  return true;
}

// More than a query: it commits the pending input into the row, since text still standing in a
// field would otherwise go unnoticed.
bool TFrameArtikelEdit::IsModified() {
  if (beendet_) return false;
  try {
    // the field being typed in hands its value over first
    FrameArtikelkopf1->Binder()->Commit();
    FrameArtAdr1->Binder()->Commit();
    FrameArtikelZusatz1->Binder()->Commit();
    FrameArtikelZusatz1->BinderVZ()->Commit();
  } catch (const std::exception&) {
    return true;  // input the row refuses is input all the same
  }
  return modul_->IsModified();
}

// A row being inserted already has its ID, even if the table still counts as empty. With no table
// open or no row the result is an empty ID.
TUID TFrameArtikelEdit::GetArtikelID() {
  const auto& t = modul_->Artikel;
  if (!t.Active() || (t.IsEmpty() && t.State() != TState::Insert)) return {};
  return TUID(t.AsString("ID"));
}

void TFrameArtikelEdit::RefreshUnterartikel() { FrameArtikelliste1->Refresh(); }

// ---------------------------------------------------------------- dialog

TFormArtikelEdit::TFormArtikelEdit(TDMMain& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("FormArtikelEdit"));
  setWindowTitle(QStr(_("Artikel - bearbeiten")));
  setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  resize(1100, 720);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  // the pages are taller than a 800 pixel screen: they scroll, the buttons stay in sight
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("ScrollArtikelEdit"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  FrameArtikelEdit1 = new TFrameArtikelEdit(dm_, scroll);
  scroll->setWidget(FrameArtikelEdit1);
  layout->addWidget(scroll, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BitBtn1 = new QPushButton(SalesGlyph("OKBITMAP"), QStr(_("OK")), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(SalesGlyph("CANCELBITMAP"), QStr(_("Abbrechen")), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  layout->addLayout(buttons);
  connect(BitBtn1, &QPushButton::clicked, this, &TFormArtikelEdit::BitBtn1Click);
  // Cancel goes through done with a result other than mrOk, which is where the input is discarded.
  connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrAbort); });
  MarkAsForm(this);
  ApplyStandardLook(this);
  TranslateComponent(this);
}

TFormArtikelEdit::~TFormArtikelEdit() {
  // destroyed without a close: discard all the same
  try {
    // After a normal close this call does nothing, because the editor is already marked as
    // finished. Exceptions are swallowed since none may leave a destructor. The frame is still
    // alive here, as child widgets are deleted after this body.
    FrameArtikelEdit1->Beenden(false);
  } catch (...) {
  }
}

void TFormArtikelEdit::Init(const std::string& artikelID, const std::string& parentID,
                            const std::string& warengruppe, IFrameqvoPlanung* planung,
                            db::TTransaction* transaction, bool vorgangszeile, bool neueStueckliste) {
  // An empty ID stands for a new article and selects the other half of the title.
  setWindowTitle(QStr(_("Artikel")) + QStr(Msg(artikelID.empty() ? TMsg::TrennerNeu : TMsg::TrennerBearbeiten)));
  FrameArtikelEdit1->Init(artikelID, parentID, warengruppe, planung, transaction, vorgangszeile, neueStueckliste);
}

TUID TFormArtikelEdit::GetArtikelID() { return FrameArtikelEdit1->GetArtikelID(); }

void TFormArtikelEdit::BitBtn1Click() {
  // When Enter triggers the button, the cursor is still in a field; moving the focus ends that
  // input before the row is saved.
  BitBtn1->setFocus();
  bool ok = false;
  try {
    // The dialog closes only on true. After an exception or a false the user stays in the editor
    // with the input intact.
    ok = FrameArtikelEdit1->Beenden(true);
  } catch (const std::exception& e) {
    ShowEditError(this, e.what());
    return;
  }
  if (ok) done(mrOk);
}

void TFormArtikelEdit::keyPressEvent(QKeyEvent* e) {
  // Plain Escape is taken out of QDialog's hands, which would close at once. Other keys go to the
  // base class, so Enter still presses the default button.
  if (e->key() != Qt::Key_Escape || e->modifiers() != Qt::NoModifier) {
    QDialog::keyPressEvent(e);
    return;
  }
  switch (EscapeFrage(this, FrameArtikelEdit1->IsModified())) {
    case TEscapeAntwort::Speichern:
      // Takes the same path as the OK button, so a failed check keeps the dialog open here too.
      BitBtn1Click();
      break;
    case TEscapeAntwort::Verwerfen:
      done(mrAbort);
      break;
    case TEscapeAntwort::Weiter:
      break;
  }
}

// Common exit of the dialog. The window's close button also ends here, through reject, with a
// result other than mrOk, so its input is discarded; with mrOk the row has been saved already by
// BitBtn1Click.
void TFormArtikelEdit::done(int result) {
  // every way out other than OK discards
  if (result != mrOk) {
    try {
      FrameArtikelEdit1->Beenden(false);
    } catch (const std::exception& e) {
      // A failing discard is reported but does not keep the window open.
      ShowEditError(this, e.what());
    }
  }
  QDialog::done(result);
}

bool ShowArtikelEditor(TDMMain& dm, const std::string& id, const std::string& parent, const std::string& warengruppe,
                       IFrameqvoPlanung* planung, db::TTransaction* transaction, bool vorgangszeile,
                       bool neueStueckliste, QWidget* owner) {
  TFormArtikelEdit form(dm, owner);
  form.Init(id, parent, warengruppe, planung, transaction, vorgangszeile, neueStueckliste);
  // A runner in the slot replaces exec() and has to return mrOk for a saved article.
  const int r = SalesMasterdataUiSlots().ArtikelEdit.RunDialog ? SalesMasterdataUiSlots().ArtikelEdit.RunDialog(&form) : form.exec();
  return r == mrOk;
}

void RegisterArtikelEditor() {
  auto& hooks = SalesMasterdataUiSlots().ArtikelEdit;
  // A hook that is already set stays in place, while the slots below are overwritten at each
  // registration.
  if (!hooks.ShowOptionen)
    hooks.ShowOptionen = [](TDMMain& dm, int page, TUID& key) {
      return ShowOptionen(dm, Form1Sales, page, key) == mrOk;
    };
  // the article groups' page of the options and the supplier choice
  SalesMasterdataSlots().Artikel.Optionen = [](TDMMain& dm, int page, TUID& key) {
    // Form1Sales is read when the lambda is called, not when it is registered. A filled slot also
    // has an effect on the pages: the head enables its button for the article groups only if this
    // one is set, and the supplier page its A_Add only if AdressAuswahl is.
    return ShowOptionen(dm, Form1Sales, page, key) == mrOk;
  };
  SalesMasterdataSlots().Artikel.AdressAuswahl = [](TDMMain& dm, TAdresstyp typ) {
    // Only suppliers can be chosen through this slot; other address types get an empty ID without
    // a dialog.
    return typ == adLieferant ? LieferantAuswaehlen(dm, QApplication::activeWindow()) : TUID();
  };
  SalesMasterdataSlots().Artikel.Editor = [](TDMMain& dm, const std::string& id, const std::string& parent,
                                        const std::string& warengruppe, IFrameqvoPlanung* planung,
                                        db::TTransaction* transaction, bool vorgangszeile, bool neueStueckliste) {
    // The active window is looked up at each call, so the editor opens over the window the user is
    // working in.
    return ShowArtikelEditor(dm, id, parent, warengruppe, planung, transaction, vorgangszeile, neueStueckliste,
                             QApplication::activeWindow());
  };
}

}  // namespace kelmoria
